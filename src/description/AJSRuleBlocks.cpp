// AJSRule: rule blocks, the texts that give each value of a setting its rule.
#include <vector>

#include "description/AJSRule.h"
#include "description/AJobSettingsParser.h"
#include "description/JSRuleText.h"

using namespace JSRuleText;
using com_qw_dropwell_util_2_3_3::AJobSettingsParser;

namespace {

// Gives the entry's rule to one of its names: "*" to every value without a rule yet, in
// document order; a value of the setting to itself; any other name to nobody. Every value the
// entry gives its rule to shares the entry's text and, where it can, its tree.
void GiveRule(std::string const& name, AJSRule& entryRule, unsigned long ruleStart,
              unsigned int& position, AJSRule::RulesMap& rules,
              AJobSettingsParser::SettingData const& data, AJobSettingsParser const& parser) {
    // The wildcard only fills gaps, so its effect depends on where it stands in the block. A value
    // with an earlier entry of its own keeps that rule, while a later entry naming a value
    // replaces the rule the wildcard gave it. The position advances once per value served, so
    // skipped values leave no gap in the numbering.
    if (name == kAnyValue) {
        for (auto const& entry : data.valueNames) {
            if (rules.find(entry.second) != rules.end()) continue;
            AJSRule::AddRuleToRulesMap(entry.second, entryRule, position, ruleStart, rules, parser);
            ++position;
        }
        return;
    }
    // A name that is not a value of the setting uses up no position. It was already reported
    // through NoteUnknownEntryName while the entry was being read.
    if (data.values.find(name) == data.values.end()) return;
    AJSRule::AddRuleToRulesMap(name, entryRule, position, ruleStart, rules, parser);
    ++position;
}

}  // namespace

// Reads entries made of comma-separated names, a colon, a rule and a full stop, replacing whatever
// the map held. Positions start at 1 and run on across entries. For a setting with values A, B and
// C, an entry for "A,B" followed by one for "*" gives A position 1, B position 2 and C position 3.
void AJSRule::ParseValidValuesRuleBlock(std::string const& text, RulesMap& rules,
                                        AJobSettingsParser const& parser, ASetting* setting) {
    rules.clear();
    AJobSettingsParser::SettingData const& data = parser.GetSettingData(setting);
    unsigned int position = 1;
    std::string::size_type read = 0;
    std::vector<std::string> names;
    while (read < text.size()) {
        std::string::size_type const start = SkipWhitespaceAndComments(text, read);
        if (start == std::string::npos) return;
        std::string::size_type const w = FindWord(text, start);
        std::string::size_type const colon = text.find(':', start);
        // The colon has to lie inside the entry's first word, so a blank between the names and the
        // colon is an error, reported at the end of that word.
        if (colon == std::string::npos || colon >= w) throw ParseException("Expected ':'", w, w);
        SplitText(text.substr(start, colon - start), ',', names);
        // Recovers each name's place in the text from the lengths of the names before it, plus one
        // for each comma. If "A,BC:" starts at offset 10, A covers 10 to 10 and BC covers 12 to
        // 13. An empty name is reported as the single character at its place.
        for (std::string::size_type at = start, k = 0; k < names.size();
             at += names[k++].size() + 1) {
            std::string::size_type const last = names[k].empty() ? at : at + names[k].size() - 1;
            parser.NoteUnknownEntryName(setting, names[k], at, last);
        }
        // Every name of the entry takes the same rule text; nothing after the colon ends the
        // block without a rule for them.
        std::string::size_type const ruleStart = SkipWhitespaceAndComments(text, colon + 1);
        if (ruleStart == std::string::npos) return;
        // The first full stop after the rule's start ends the rule, so rule text never contains
        // one, and the next entry is read from just behind it.
        std::string::size_type const dot = text.find('.', ruleStart);
        if (dot == std::string::npos)
            throw ParseException("Expected '.'", text.size(), text.size());
        read = dot + 1;
        // Created anew for each entry, so a tree is shared only among the values of that entry.
        // Its position 0 is a placeholder that AddRuleToRulesMap replaces in every copy.
        AJSRule entryRule(text.substr(ruleStart, dot - ruleStart), 0, &parser);
        for (std::string const& name : names) {
            GiveRule(name, entryRule, ruleStart, position, rules, data, parser);
        }
    }
}

// Reads entries of one value name, then 'if' with a rule or 'otherwise' without one, each closed
// by a full stop. Numbering and wildcard handling are the same as in ParseValidValuesRuleBlock,
// because both hand their names to GiveRule.
void AJSRule::ParseSingleValidValueRuleBlock(std::string const& text, RulesMap& rules,
                                             AJobSettingsParser const& parser, ASetting* setting) {
    rules.clear();
    AJobSettingsParser::SettingData const& data = parser.GetSettingData(setting);
    unsigned int position = 1;
    std::string::size_type read = 0;
    while (read < text.size()) {
        std::string::size_type const start = SkipWhitespaceAndComments(text, read);
        if (start == std::string::npos) return;
        std::string::size_type const nameEnd = FindWord(text, start);
        std::string const name = text.substr(start, nameEnd - start);
        parser.NoteUnknownEntryName(setting, name, start, nameEnd - 1);
        if (name.back() == ':') {
            throw ParseException(
                "Unexpected ':' - the <single-valid-value> and <default-value> tags do not "
                "include colons after the value name",
                nameEnd - 1, nameEnd - 1);
        }

        std::string::size_type const keywordStart = SkipWhitespaceAndComments(text, nameEnd);
        if (keywordStart == std::string::npos) {
            throw ParseException("Unexpected end of rule (expected 'if' or 'otherwise')",
                                 text.size(), text.size());
        }
        std::string::size_type keywordEnd = FindWord(text, keywordStart);
        // A keyword written directly before the full stop is still read.
        if (text[keywordEnd - 1] == '.') --keywordEnd;
        std::string const keyword = text.substr(keywordStart, keywordEnd - keywordStart);
        if (keyword != kIf && keyword != kOtherwise) {
            throw ParseException("Expected 'if' or 'otherwise' (got '" + keyword + "')",
                                 keywordStart, keyword.empty() ? keywordStart : keywordEnd - 1);
        }

        std::string::size_type const ruleStart = SkipWhitespaceAndComments(text, keywordEnd);
        if (ruleStart == std::string::npos) {
            throw ParseException(
                "Unexpected end of rule (expected something in the form 'valueName if rule.' or "
                "'valuename otherwise.')",
                text.size(), text.size());
        }
        // For "otherwise." the keyword was cut back before the full stop, so the dot is found at
        // ruleStart itself and the rule text comes out empty, as the check below demands.
        std::string::size_type const dot = text.find('.', ruleStart);
        if (dot == std::string::npos) {
            throw ParseException("Expected '.'", text.size(), text.size());
        }
        read = dot + 1;
        std::string const ruleText = text.substr(ruleStart, dot - ruleStart);
        if (keyword == kOtherwise && !ruleText.empty()) {
            throw ParseException("'otherwise' cannot be followed by a rule", ruleStart, dot - 1);
        }
        AJSRule entryRule(ruleText, 0, &parser);
        GiveRule(name, entryRule, ruleStart, position, rules, data, parser);
    }
}

// Wraps the text in an entry used for this one value, so the rule is parsed here and its tree is
// shared with no other value.
void AJSRule::AddRuleToRulesMap(std::string const& valueName, std::string const& ruleText,
                                unsigned int& position, unsigned long ruleStart, RulesMap& rules,
                                AJobSettingsParser const& parser) {
    AJSRule entry(ruleText, 0, &parser);
    AddRuleToRulesMap(valueName, entry, position, ruleStart, rules, parser);
}

// Stores a copy of the entry's rule under the value and parses it unless the entry already has a
// tree. The caller must add one to the position after each call, since a replacement lowers it
// here first.
void AJSRule::AddRuleToRulesMap(std::string const& valueName, AJSRule& entry,
                                unsigned int& position, unsigned long ruleStart, RulesMap& rules,
                                AJobSettingsParser const& parser) {
    AJSRule rule(entry);
    rule.fPosition = position;
    rule.fParser = &parser;
    // Read before parsing, because the entry may receive its tree at the end of this very call.
    bool const shared = entry.fTree != nullptr;
    auto found = rules.find(valueName);
    if (found == rules.end()) {
        found = rules.emplace(valueName, rule).first;
    } else {
        // The value's rule leaves its old place and takes the last one.
        unsigned int const old = found->second.fPosition;
        found->second = rule;
        // Closes the gap left by the old place; the moved rule is lowered too. With A=1, B=2, C=3
        // and position 4, a new rule for A first gets 4, then B becomes 1, C 2 and A 3. The
        // position drops to 3 and the caller raises it to 4 again.
        for (auto& other : rules) {
            if (other.second.fPosition > old) --other.second.fPosition;
        }
        --position;
    }
    if (shared) return;
    // Only text about to be parsed is charged, so values that take over the entry's tree add
    // nothing.
    parser.ChargeRuleText(found->second.GetText().size());
    try {
        found->second.Parse(valueName);
        parser.NoteUnknownRuleValues(found->second, ruleStart);
    } catch (ParseException& failure) {
        // Parse reports offsets within the rule text, while callers expect offsets within the
        // whole block. A failure at 4 in a rule starting at 20 is passed on as 24.
        failure.start += ruleStart;
        failure.end += ruleStart;
        throw;
    }
    // The first value parsed gives the entry its tree; a tree holding the value's name stays
    // that value's own.
    if (!found->second.fNamesValue) entry.fTree = found->second.fTree;
}
