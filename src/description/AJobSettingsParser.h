// AJobSettingsParser: builds a job's settings from the printer's job-settings description, and
// holds what the readers of the description and the rule language share during a build.
#ifndef QW_DESCRIPTION_AJOBSETTINGSPARSER_H
#define QW_DESCRIPTION_AJOBSETTINGSPARSER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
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

    // Builds a new job from the printer's job-settings description; the caller owns it. A
    // failed build leaves its job with the parser until the next build or the parser's end.
    std::unique_ptr<AJobSettings> CreateJobSettings(IPrinterInformation& info);

    // The printer's root element, from the printer information.
    AAttribute* GetPrinterRootTag() const;
    // The "job-settings" element below it, kept once found; AQWNotFoundException when absent.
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

    // Enters in the job the settings that the setting's rules (or matrix axes) name as its
    // dependencies; nothing is entered unless every name is found.
    void AddDependencies(AJobSettings* job, ASetting* setting);

    // The state a build sets up and the rule language reads.
    IPrinterInformation* GetPrinterInformation() const { return printerInfo; }
    void SetPrinterInformation(IPrinterInformation* info) { printerInfo = info; }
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

private:
    std::shared_ptr<SettingDataMap> settingDataMap;
    IPrinterInformation* printerInfo;  // the caller's
    std::unique_ptr<AJobSettings> job;
    mutable AAttribute* jobSettingsTag;  // in the caller's tree
    // Code name to "possible-values" element, in the caller's tree.
    mutable std::map<AQWString, AAttribute*> possibleValuesCache;
    uint64_t ruleEvaluations = 0;
    // What the current build has used of its limits.
    uint64_t valuesMade = 0;
    mutable uint64_t ruleTextParsed = 0;

    // Whether a setting holding `settingValues` values may take `more`.
    bool HasRoomForValues(std::size_t settingValues, uint64_t more) const;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
