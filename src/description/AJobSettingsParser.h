// AJobSettingsParser: builds a job's settings from the printer's job-settings description, and
// holds what the readers of the description and the rule language share during a build.
#ifndef QW_DESCRIPTION_AJOBSETTINGSPARSER_H
#define QW_DESCRIPTION_AJOBSETTINGSPARSER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "description/AJSRule.h"
#include "foundation/AQWString.h"
#include "foundation/ValuePick.h"
#include "values/ASettingValueResource.h"

class IPrinterInformation;

namespace com_qw_dropwell_util_2_3_3 {

class AAttribute;
class AJobSettings;
class ASetting;

class AJobSettingsParser {
public:
    // One value of one setting: the value and its two rules (empty rules always hold).
    struct SettingValueData {
        ASettingValueResource value;
        AJSRule validRule;
        AJSRule defaultRule;
    };

    // Value names are byte strings in the default encoding, ordered byte by byte.
    typedef std::map<std::string, SettingValueData> ValueMap;
    typedef std::map<unsigned int, std::string> ValueNameMap;

    // What the parser knows of one setting during a build.
    struct SettingData {
        SettingData()
            : element(nullptr), singleValidValue(false), hasInitFunction(false), isMatrix(false) {}

        AAttribute* element;  // the description element; not owned
        ValueMap values;
        ValueNameMap valueNames;  // document index (from 0) to value name
        bool singleValidValue;
        std::vector<ValueMap::iterator> validOrder;
        std::vector<ValueMap::iterator> defaultOrder;
        bool hasInitFunction;
        bool isMatrix;
    };

    typedef std::map<ASetting*, SettingData> SettingDataMap;

    // For each dependency, the name of one of its values: one combination.
    typedef AJSRule::DependencyValues DependencyValues;
    // The names of the valid values of one combination, in the order found, and the default.
    typedef ValuePick<std::string> ValidValuesResult;

    // At most this many dependencies per setting, and at most this many combinations of
    // their values.
    static constexpr unsigned int kMaxDependencies = 9;
    static constexpr uint64_t kMaxCombinations = 1000000;

    // Limits on a whole build, each checked before the work it bounds; a description beyond
    // one is refused with AQWBadParameterException. Rule evaluations: for every setting with
    // rules, its dependencies' combinations times its own values, summed over the description
    // and checked before the first evaluation.
    static constexpr uint64_t kMaxEvaluations = 1000000;
    // Bytes of rule text those evaluations walk: each rule's text once per combination.
    static constexpr uint64_t kMaxEvaluatedRuleText = 32u * 1024u * 1024u;
    // Values of one setting (a full range of 16-bit numbers fits) and of the whole description,
    // counted before they are made.
    static constexpr uint64_t kMaxValuesPerSetting = 65536;
    static constexpr uint64_t kMaxValuesPerDescription = 100000;
    // Bytes of rule text parsed into trees: a text that several values share counts once, one
    // that a quoted "*" makes differ per value counts once per value.
    static constexpr uint64_t kMaxRuleText = 4u * 1024u * 1024u;

    AJobSettingsParser();
    // Deletes a job that a failed build left behind.
    ~AJobSettingsParser();
    AJobSettingsParser(AJobSettingsParser const&) = delete;
    AJobSettingsParser& operator=(AJobSettingsParser const&) = delete;

    // CreateJobSettings raises AQWNotFoundException (-43) for a missing "job-settings" element,
    // "user-name" or "value-type", an enabled-state element naming no setting and an unregistered
    // initialisation function; AQWBadParameterException (-50) for an empty initialisation
    // function name, values elements that yield no value and a setting over the dependency
    // or combination limits; AQWNotReadyException (-30896) for a child of the wrong element
    // type. Flaws it builds around are in GetBuildDiagnostics afterwards.
    //
    // Builds a new job from the printer's job-settings description; the caller owns it. A
    // failed build leaves its job with the parser until the next build or the parser's end.
    // Each build starts with empty look-up caches (the "job-settings" element, the
    // possible-values elements and the rules' path look-ups), so one parser may build for one
    // printer after another, also after the tree of an earlier build has been destroyed.
    // Builds on several threads at once are safe when each has its own parser, job and
    // printer information: the parser's state and caches are its own, and it takes no lock.
    std::unique_ptr<AJobSettings> CreateJobSettings(IPrinterInformation& info);

    // The printer's root element, from the printer information.
    AAttribute* GetPrinterRootTag() const;
    // The "job-settings" element below it, kept once found; AQWNotFoundException when absent.
    // The look-up caches belong to the printer root that filled them: a call over another
    // root, a build or other printer information empties them first.
    AAttribute* GetJobSettingsRootTag() const;
    // AQWNotFoundException for a setting the current build has not recorded.
    SettingData& GetSettingData(ASetting* setting) const;

    // Setting values from the description.
    AAttribute* GetSettingValuesTag(AQWString const& codeName) const;
    void MakeSettingValues(std::vector<AAttribute*> const& valueTags, AQWString const& codeName,
                           std::string const& typeName, ValueMap& values, ValueNameMap& valueNames);
    static bool IsRangeValueTag(AAttribute const& tag);
    static SettingValueData& FindValueMapEntry(ValueMap& values, std::string const& name);

    // Attaches the heuristics the element's "heuristics" child declares: four kinds to the
    // setting, any other name as a set-value heuristic of the job with the setting as target.
    void CreateSettingHeuristics(AAttribute* element, ASetting* setting);

    // Valid-value lists from the rules: one combination, its storage, and all combinations of
    // a setting (the most frequent result unconditional, the others conditional).
    void ComputeValidValuesList(ASetting* setting, DependencyValues const& dependencyValues,
                                ValidValuesResult& result);
    void SetSettingValidValuesList(ASetting* setting, DependencyValues const& dependencyValues,
                                   ValidValuesResult const& result, bool unconditional);
    void CreateValidValuesListsForSetting(ASetting* setting);
    // Valid-value lists from the cells of the setting's "matrix-values".
    void CreateValidValuesListsForMatrixSetting(ASetting* setting);

    // Rules evaluated (rules without text are not counted) since the parser was made.
    uint64_t GetRuleEvaluationCount() const { return ruleEvaluations; }
    // Counts `bytes` of rule text about to be parsed; AQWBadParameterException when the
    // build's parsed text would pass kMaxRuleText.
    void ChargeRuleText(uint64_t bytes) const;
    // The evaluations that the valid-value lists of every setting with rules will take, as
    // counted against kMaxEvaluations and kMaxEvaluatedRuleText (and each setting's table
    // against kMaxCombinations);
    // AQWBadParameterException beyond them.
    uint64_t CheckEvaluationBudget() const;

    // --- what a build left out

    // One part of the description that the last build dropped or could not resolve. The build
    // stays lenient (a rule block with an error is dropped whole, an unknown value type makes
    // generic values, a set member naming no value never matches); these say what happened.
    struct BuildDiagnostic {
        enum Kind {
            kRuleSyntaxError = 1,  // the rule block is dropped: its values get no rules
            kRuleUnknownSetting,   // the rule names no setting of the job: the block is dropped
            kUnknownValueType,     // "value-type" names no registered class: generic values
            kRuleUnknownValue,     // a set member or an entry names no value of its setting: the
                                   // test never holds, the entry's rule is given to no value
            kRuleEvaluationError,  // a rule cannot be judged (a non-boolean operand, say): its
                                   // value is offered but never the default
            kMatrixAxisWithoutValues,  // a matrix axis names a setting without values of the
                                       // description: the build is refused
                                       // (AQWBadParameterException), this names the setting
        };
        Kind kind;
        // The code name of the setting whose element holds the text.
        AQWString setting;
        // The element holding the text: "valid-values", "single-valid-value",
        // "default-value" or "value-type".
        std::string element;
        // The rule parser's own message, or the parser's for the other kinds.
        std::string message;
        // Offsets into the element's text (0-based, end inclusive); 0 for a value type.
        uint64_t start;
        uint64_t end;

        // "QWColorMode valid-values [12, 15]: Unknown setting name "QWNoSuch"".
        std::string ToString() const;
    };
    typedef std::vector<BuildDiagnostic> BuildDiagnostics;

    // In the order found; emptied when a build has found its "job-settings" element, kept
    // after the build (also a failed one).
    BuildDiagnostics const& GetBuildDiagnostics() const { return buildDiagnostics; }
    // Records one diagnostic (a repeat of one already recorded is dropped).
    void NoteBuildDiagnostic(BuildDiagnostic const& diagnostic) const;
    // For the rule-block reader: notes every set member of the rule's "in" tests that names
    // no value of its setting; ruleStart is the rule's offset in its block.
    void NoteUnknownRuleValues(AJSRule const& rule, uint64_t ruleStart) const;
    // For the rule-block reader: notes an entry's value name that names no value of the
    // setting (its rule is given to nobody); "*" names every value. Offsets into the block.
    void NoteUnknownEntryName(ASetting const* setting, std::string const& name, uint64_t start,
                              uint64_t end) const;
    // For the valid-value lists: a rule of the setting that could not be judged (once per
    // rule and failure, with the rule's offsets shifted into its block).
    void NoteRuleEvaluationFailure(ASetting const* setting, AJSRule const& rule, bool validRule,
                                   ParseException const& failure) const;
    // For the rule-block reader: the notes of one block go to the list, with its setting and
    // element; a block that failed keeps only its failure, whose kind its message tells.
    void TakeRuleBlockNotes(ASetting const* setting, AQWString const& element,
                            ParseException const* failure) const;

    // Enters in the job the settings that the setting's rules (or matrix axes) name as its
    // dependencies; nothing is entered unless every name is found.
    void AddDependencies(AJobSettings* job, ASetting* setting);

    // The state a build sets up and the rule language reads.
    IPrinterInformation* GetPrinterInformation() const { return printerInfo; }
    // Other printer information empties the look-up caches.
    void SetPrinterInformation(IPrinterInformation* info);
    AJobSettings* GetJob() const { return job.get(); }
    // Takes the new job over and deletes the one held before.
    void SetJob(std::unique_ptr<AJobSettings> newJob);
    // Hands the job to the caller; the parser holds none afterwards.
    std::unique_ptr<AJobSettings> ReleaseJob();
    std::shared_ptr<SettingDataMap> const& GetSettingDataMap() const { return settingDataMap; }
    // Starts a new, empty map of records; the previous map is released.
    void ResetSettingDataMap();

    // The job's setting of that code name; AQWNotFoundException when there is none (or no job).
    ASetting* SettingFromCodeName(AQWString const& codeName) const;

    // The path look-ups of the rules' has-attribute tests (start node and expanded components
    // to the node found and its value text), kept until the next build or ClearLookUpCaches.
    AJSRule::AttributesCache& GetPathCache() const { return pathCache; }
    // Empties the element look-ups and the path look-ups.
    void ClearLookUpCaches() const;

private:
    std::shared_ptr<SettingDataMap> settingDataMap;
    IPrinterInformation* printerInfo;  // the caller's
    std::unique_ptr<AJobSettings> job;
    mutable AAttribute* jobSettingsTag;  // in the caller's tree
    // Code name to "possible-values" element, in the caller's tree.
    mutable std::map<AQWString, AAttribute*> possibleValuesCache;
    // The printer root whose tree the caches point into.
    mutable AAttribute* cachedRoot = nullptr;
    mutable AJSRule::AttributesCache pathCache;
    uint64_t ruleEvaluations = 0;

    // What the last build left out, and the notes of the rule block being read (moved into
    // the list with the block's setting and element once the block is read).
    mutable BuildDiagnostics buildDiagnostics;
    mutable BuildDiagnostics pendingRuleNotes;
    // The rules (by tree) and failure offsets already noted, so that a rule failing in every
    // combination is looked at once.
    mutable std::set<std::pair<void const*, uint64_t> > notedEvaluationFailures;
    // What the current build has used of its limits.
    uint64_t valuesMade = 0;
    mutable uint64_t ruleTextParsed = 0;

    // Whether a setting holding `settingValues` values may take `more`.
    bool HasRoomForValues(std::size_t settingValues, uint64_t more) const;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
