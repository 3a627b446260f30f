// AJobSettingsParser: the list of what a build dropped from the description or could not
// resolve, with the rule parser's messages and the offsets of the text they concern.
#include <string>
#include <vector>

#include "attributes/AAttribute.h"
#include "description/AJSRule.h"
#include "description/AJobSettingsParser.h"
#include "description/JSRuleText.h"
#include "description/JobSettingsTags.h"
#include "engine/ASetting.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The rule parser's message for a rule naming a setting the job lacks begins so.
char const kUnknownSettingMessage[] = "Unknown setting name";

// Two notes count as the same only when all six fields agree, so the same message at another
// offset stays a separate entry.
bool SameDiagnostic(AJobSettingsParser::BuildDiagnostic const& a,
                    AJobSettingsParser::BuildDiagnostic const& b) {
    return a.kind == b.kind && a.start == b.start && a.end == b.end && a.element == b.element &&
           a.message == b.message && a.setting == b.setting;
}

// Drops the first and last characters without checking what they are: the six characters "a, b"
// become a, b. Text shorter than two characters gives an empty string.
std::string Unquoted(std::string const& text) {
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

}  // namespace

// With offsets the text reads like "S E [4, 9]: message". The two kinds tested here are printed
// without offsets; a matrix axis note, for one, never has any set.
std::string AJobSettingsParser::BuildDiagnostic::ToString() const {
    std::string text = JSRuleText::ToBytes(setting) + " " + element;
    if (kind != kUnknownValueType && kind != kMatrixAxisWithoutValues) {
        text += " [" + std::to_string(start) + ", " + std::to_string(end) + "]";
    }
    return text + ": " + message;
}

// Keeps the first of equal notes and the order in which they came. The search is linear, so its
// cost grows with the number of distinct notes.
void AJobSettingsParser::NoteBuildDiagnostic(BuildDiagnostic const& diagnostic) const {
    for (BuildDiagnostic const& known : buildDiagnostics) {
        if (SameDiagnostic(known, diagnostic)) return;
    }
    buildDiagnostics.push_back(diagnostic);
}

// Searches the rule's tree for "in" tests with a setting on the left and a set on the right, and
// looks up each member among that setting's values. Notes go to pendingRuleNotes without a setting
// or element, which TakeRuleBlockNotes fills in later.
void AJobSettingsParser::NoteUnknownRuleValues(AJSRule const& rule, uint64_t ruleStart) const {
    if (!rule.HasTree()) return;
    std::vector<JSParseTree const*> nodes{rule.GetTree().get()};
    while (!nodes.empty()) {
        JSParseTree const* node = nodes.back();
        nodes.pop_back();
        // An explicit stack replaces recursion, so a deeply nested rule does not use up the call
        // stack. The last child is taken first, so later tests in a rule are noted before earlier
        // ones.
        for (JSParseTree const& child : node->children) nodes.push_back(&child);
        if (node->value.kind != kInToken || node->children.size() != 2) continue;
        JSParseToken const& tested = node->children[0].value;
        JSParseToken const& set = node->children[1].value;
        if (tested.kind != kIdentifierToken || tested.subkind != kSettingIdentifier ||
            tested.setting == nullptr || set.kind != kSetToken || !settingDataMap) {
            continue;
        }
        auto record = settingDataMap->find(tested.setting);
        // A setting whose values the description does not list cannot be judged here.
        if (record == settingDataMap->end() || record->second.values.empty()) continue;
        std::vector<std::string> members;
        // The set's text a, b is split at the comma into "a" and " b", so each member must be
        // trimmed before it is looked up.
        JSRuleText::SplitText(Unquoted(rule.GetTokenText(set)), ',', members);
        for (std::string const& member : members) {
            std::string const name = JSRuleText::Trim(member);
            if (name.empty() || name == JSRuleText::kCurrentValueName) continue;
            if (record->second.values.count(name) != 0) continue;
            BuildDiagnostic note;
            note.kind = BuildDiagnostic::kRuleUnknownValue;
            note.message = "Unknown value \"" + name + "\" of setting \"" +
                           JSRuleText::ToBytes(tested.setting->GetCodeName()) +
                           "\" (the test never holds for it)";
            // Token offsets count from the rule's start: with ruleStart 40 and a set at 12, the
            // note starts at 52. The range covers the whole set, so two unknown members differ
            // only in their message.
            note.start = ruleStart + set.start;
            note.end = ruleStart + set.end;
            pendingRuleNotes.push_back(note);
        }
    }
}

// Unlike NoteUnknownRuleValues, this also notes a name when the setting's record has no values at
// all. The offsets are stored as given, with nothing added.
void AJobSettingsParser::NoteUnknownEntryName(ASetting const* setting, std::string const& name,
                                              uint64_t start, uint64_t end) const {
    if (name == JSRuleText::kAnyValue || !settingDataMap) return;
    auto record = settingDataMap->find(const_cast<ASetting*>(setting));
    if (record == settingDataMap->end() || record->second.values.count(name) != 0) return;
    BuildDiagnostic note;
    note.kind = BuildDiagnostic::kRuleUnknownValue;
    note.message = "Unknown value \"" + name + "\" of setting \"" +
                   JSRuleText::ToBytes(setting->GetCodeName()) +
                   "\" (the entry's rule is given to no value)";
    note.start = start;
    note.end = end;
    pendingRuleNotes.push_back(note);
}

void AJobSettingsParser::NoteRuleEvaluationFailure(ASetting const* setting, AJSRule const& rule,
                                                   bool validRule,
                                                   ParseException const& failure) const {
    // A rule is evaluated again for each combination of dependency values, so one failure can
    // recur many times. The pair of tree and offset lets only the first through, before the costly
    // text search below.
    if (!notedEvaluationFailures.emplace(rule.GetTree().get(), failure.start).second) return;
    // The block the rule came from: the one the build read for this kind of rule.
    AAttribute* element = nullptr;
    if (settingDataMap) {
        auto record = settingDataMap->find(const_cast<ASetting*>(setting));
        if (record != settingDataMap->end()) element = record->second.element;
    }
    AAttribute* block = nullptr;
    // The first tag found wins. A default rule has just one possible tag, so its second turn
    // merely repeats the lookup.
    for (CFStringRef name : {validRule ? kValidValuesTag : kDefaultValueTag,
                             validRule ? kSingleValidValueTag : kDefaultValueTag}) {
        if (block == nullptr && element != nullptr) {
            block = element->GetNamedChildNoThrow(AQWString(name), true);
        }
    }
    BuildDiagnostic note;
    note.kind = BuildDiagnostic::kRuleEvaluationError;
    note.setting = setting != nullptr ? setting->GetCodeName() : AQWString();
    note.message = failure.message;
    note.start = failure.start;
    note.end = failure.end;
    if (block != nullptr) {
        note.element = JSRuleText::ToBytes(block->GetName());
        // Failure offsets count from the rule's own text and are moved to the block's: a rule
        // found at 30 with a failure at 5 to 8 is noted at 35 to 38. If the text is not found, the
        // offsets stay relative to the rule.
        std::string::size_type const at =
            JSRuleText::ToBytes(block->GetValue(true).GetString()).find(rule.GetText());
        if (at != std::string::npos) {
            note.start += at;
            note.end += at;
        }
    }
    NoteBuildDiagnostic(note);
}

void AJobSettingsParser::TakeRuleBlockNotes(ASetting const* setting, AQWString const& element,
                                            ParseException const* failure) const {
    BuildDiagnostics notes;
    // The swap empties the pending list, so notes of this block cannot be credited to the next
    // one.
    notes.swap(pendingRuleNotes);
    if (failure != nullptr) {
        BuildDiagnostic note;
        // sizeof counts the terminating zero, so one is taken off to compare just the 20
        // characters of the prefix.
        note.kind = failure->message.compare(0, sizeof kUnknownSettingMessage - 1,
                                             kUnknownSettingMessage) == 0
                        ? BuildDiagnostic::kRuleUnknownSetting
                        : BuildDiagnostic::kRuleSyntaxError;
        note.message = failure->message;
        note.start = failure->start;
        note.end = failure->end;
        // A block that failed to parse reports its failure alone; the pending notes taken from it
        // are dropped.
        notes.assign(1, note);
    }
    for (BuildDiagnostic& note : notes) {
        note.setting = setting != nullptr ? setting->GetCodeName() : AQWString();
        note.element = JSRuleText::ToBytes(element);
        NoteBuildDiagnostic(note);
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
