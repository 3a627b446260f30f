// AJSRule: one valid-value or default-value rule of a job-settings description: its text, its
// parsed tree (shared by copies), its position in its block and the parser it belongs to.
#ifndef QW_DESCRIPTION_AJSRULE_H
#define QW_DESCRIPTION_AJSRULE_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "description/JSParseToken.h"
#include "description/ParseException.h"
#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {
class AAttribute;
class AJobSettingsParser;
}  // namespace com_qw_dropwell_util_2_3_3

class AJSRule {
public:
    typedef com_qw_dropwell_util_2_3_3::AAttribute AAttribute;
    typedef com_qw_dropwell_util_2_3_3::AJobSettingsParser AJobSettingsParser;
    typedef com_qw_dropwell_util_2_3_3::ASetting ASetting;
    typedef com_qw_dropwell_util_2_3_3::AQWString AQWString;

    // For every setting a rule names, the name of its value in the combination judged.
    typedef std::map<ASetting*, std::string> DependencyValues;
    typedef std::map<std::string, AJSRule> RulesMap;
    typedef std::vector<JSParseToken>::iterator TokenIterator;

    // A cached path lookup: the node found (null when none) and its value text. The lookups of
    // has-attribute tests are kept by the rule's parser (AJobSettingsParser::GetPathCache), so
    // builds with parsers of their own may run on several threads at once.
    typedef std::pair<AAttribute*, std::string> CachedAttribute;
    typedef std::map<std::vector<std::string>, CachedAttribute> PathCache;
    typedef std::map<AAttribute const*, PathCache> AttributesCache;

    // Path keyword kinds.
    enum { kAttributeMgrKeyword = 0, kMatrixCellKeyword = 1, kSettingKeyword = 2 };

    // Trees deeper than this many nodes are refused while they are parsed, so that copying,
    // evaluating and destroying them stays within a small stack.
    static constexpr unsigned int kMaxTreeDepth = 256;

    AJSRule();
    AJSRule(std::string const& text, unsigned int position, AJobSettingsParser const* parser);

    std::string const& GetText() const;
    std::shared_ptr<JSParseTree> const& GetTree() const { return fTree; }
    bool HasTree() const { return fTree != nullptr; }
    unsigned int GetPosition() const { return fPosition; }
    void SetPosition(unsigned int position) { fPosition = position; }
    AJobSettingsParser const* GetParser() const { return fParser; }

    // Reading (the "*" of quoted strings stands for valueName). A failure leaves the tree.
    void Parse(std::string const& valueName);
    void Tokenize(std::string const& valueName, std::vector<JSParseToken>& tokens);
    JSParseToken ParseOperator(JSParseToken const& op, TokenIterator first, TokenIterator last);
    std::string GetTokenText(JSParseToken const& token) const;

    // Rule blocks.
    static void ParseValidValuesRuleBlock(std::string const& text, RulesMap& rules,
                                          AJobSettingsParser const& parser, ASetting* setting);
    static void ParseSingleValidValueRuleBlock(std::string const& text, RulesMap& rules,
                                               AJobSettingsParser const& parser, ASetting* setting);
    static void AddRuleToRulesMap(std::string const& valueName, std::string const& ruleText,
                                  unsigned int& position, unsigned long ruleStart, RulesMap& rules,
                                  AJobSettingsParser const& parser);
    // The same for a rule that one block entry gives to several values: `entry` holds the
    // entry's text (shared by every value's rule) and, once parsed for one value, the tree
    // that every value shares unless a quoted "*" makes the trees differ.
    static void AddRuleToRulesMap(std::string const& valueName, AJSRule& entry,
                                  unsigned int& position, unsigned long ruleStart, RulesMap& rules,
                                  AJobSettingsParser const& parser);

    // Evaluation for one value of the setting `codeName` in one combination.
    bool Evaluate(DependencyValues const& values, AQWString const& codeName,
                  std::string const& valueName) const;
    JSParseToken EvaluateSubTree(JSParseTree const& node, DependencyValues const& values,
                                 AQWString const& codeName, std::string const& valueName) const;
    AAttribute* FindIdentifierAttribute(JSParseToken const& subject, DependencyValues const& values,
                                        AQWString const& codeName,
                                        std::string const& valueName) const;

    // Path keywords.
    static std::vector<std::string> ExpandPathKeywords(std::string const& path,
                                                       AAttribute const& start,
                                                       DependencyValues const& values,
                                                       AJobSettingsParser const& parser);
    static void ExpandPathKeyword(std::vector<std::string>& components, std::string const& word,
                                  AAttribute const& start, DependencyValues const& values,
                                  AJobSettingsParser const& parser);
    static int GetPathKeywordType(std::string const& keyword, AJobSettingsParser const& parser);

    // The code names of the settings the rule names.
    void ExtractDependencies(std::set<AQWString>& names) const;
    void ExtractSubTreeDependencies(JSParseTree const& node, std::set<AQWString>& names) const;

private:
    JSParseToken Result(bool value, uint64_t start, uint64_t end) const;
    CachedAttribute const& LookUpPath(AAttribute* start,
                                      std::vector<std::string> const& components) const;
    std::string const& DependencyValue(ASetting* setting, DependencyValues const& values) const;
    void Classify(JSParseToken& token, std::vector<JSParseToken> const& tokens) const;

    // Shared by the copies of a rule and by the values one block entry gives it to.
    std::shared_ptr<std::string const> fText;
    std::shared_ptr<JSParseTree> fTree;
    // Whether a quoted "*" was read as the value's name, so that the tree holds that name.
    bool fNamesValue = false;
    unsigned int fPosition;
    AJobSettingsParser const* fParser;  // not owned
};

#endif
