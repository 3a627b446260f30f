// AJobSettingsParser: a setting's valid-value lists, from its rules over every combination of
// its dependencies' values, or from the cells of its matrix.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attributes/AAttribVal.h"
#include "attributes/AAttribute.h"
#include "description/AJobSettingsParser.h"
#include "description/JSRuleText.h"
#include "description/JobSettingsTags.h"
#include "description/ParseException.h"
#include "description/multi_vector.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The value of a name in a values map; an empty handle for a name it lacks.
ASettingValueResource ValueNamed(AJobSettingsParser::ValueMap const& values,
                                 std::string const& name) {
    auto found = values.find(name);
    return found != values.end() ? found->second.value : ASettingValueResource();
}

}  // namespace

// Runs in two passes: the valid rules in validOrder build the list, then the default rules in
// defaultOrder choose among the values whose valid rule held. If B and C hold out of A, B and C,
// and C's default rule is the first to hold, the result is B, C with default C. A value whose rule
// has no tree passes without evaluation.
void AJobSettingsParser::ComputeValidValuesList(ASetting* setting,
                                                DependencyValues const& dependencyValues,
                                                ValidValuesResult& result) {
    SettingData& data = (*settingDataMap)[setting];
    AQWString const codeName = setting->GetCodeName();
    std::set<std::string> valid;
    for (ValueMap::iterator slot : data.validOrder) {
        // An end iterator marks a place in the order that has no value, and it must not be
        // dereferenced.
        if (slot == data.values.end()) continue;
        AJSRule const& rule = slot->second.validRule;
        bool holds = true;
        try {
            if (rule.HasTree()) {
                // Counted before the call, so an evaluation that throws is counted too.
                ++ruleEvaluations;
                holds = rule.Evaluate(dependencyValues, codeName, slot->first);
            }
        } catch (ParseException const& failure) {
            NoteRuleEvaluationFailure(setting, rule, true, failure);
            // Listed all the same, but neither a default candidate nor the single value.
            result.values().push_back(slot->first);
            continue;
        }
        if (!holds) continue;
        result.values().push_back(slot->first);
        valid.insert(slot->first);
        // For a single-value setting the first rule that holds ends the search, and the default
        // pass below is skipped.
        if (data.singleValidValue) break;
    }
    if (!data.singleValidValue) {
        for (ValueMap::iterator slot : data.defaultOrder) {
            if (slot == data.values.end() || valid.count(slot->first) == 0) continue;
            AJSRule const& rule = slot->second.defaultRule;
            bool holds = true;
            try {
                if (rule.HasTree()) {
                    ++ruleEvaluations;
                    holds = rule.Evaluate(dependencyValues, codeName, slot->first);
                }
            } catch (ParseException const& failure) {
                NoteRuleEvaluationFailure(setting, rule, false, failure);
                // A default rule that cannot be judged is passed over.
                continue;
            }
            if (holds) {
                result.defaultVal() = slot->first;
                break;
            }
        }
    }
    // Without a chosen default the first listed value serves. An empty list leaves the default
    // empty as well.
    if (result.defaultVal().empty() && !result.values().empty()) {
        result.defaultVal() = result.values().front();
    }
}

// Turns names into value handles and stores them on the setting, either as its default lists or
// under a condition. Both the rule path and the matrix path end here. With unconditional set,
// dependencyValues is not read.
void AJobSettingsParser::SetSettingValidValuesList(ASetting* setting,
                                                   DependencyValues const& dependencyValues,
                                                   ValidValuesResult const& result,
                                                   bool unconditional) {
    SettingData& data = (*settingDataMap)[setting];
    ASetting::VariantValueSet condition;
    if (!unconditional) {
        for (auto const& entry : dependencyValues) {
            ValueMap const& dependencyValuesMap = (*settingDataMap)[entry.first].values;
            // Conditions are keyed by the dependency's code name, and a name its values map lacks
            // yields an empty handle.
            condition[entry.first->GetCodeName()] = ValueNamed(dependencyValuesMap, entry.second);
        }
    }
    ValuePick<ASettingValueResource> pick;
    // An empty result still goes on to be stored, as an empty pick, so the condition gets a list
    // without values rather than no list.
    if (!result.empty()) {
        for (std::string const& name : result.values()) {
            ASettingValueResource value = ValueNamed(data.values, name);
            // A name without a value (one that could not be decoded) names nothing to offer.
            if (!value.empty()) pick.values().push_back(value);
        }
        pick.defaultVal() = ValueNamed(data.values, result.defaultVal());
    }
    if (unconditional) {
        setting->SetDefaultValidValues(pick);
    } else {
        ValueRefSet references;
        setting->FromVariantType(condition, &references, true);
        setting->SetValidValues(references, pick);
    }
}

// Evaluates the rules for every combination of dependency values, stores the most frequent result
// as the unconditional list and only the differing ones under conditions. With dependencies of 2
// and 3 values there are 6 cells; if four give the same result, one default and two conditional
// lists are stored.
void AJobSettingsParser::CreateValidValuesListsForSetting(ASetting* setting) {
    SettingData& data = (*settingDataMap)[setting];
    if (data.values.empty()) return;

    std::vector<ASetting*> dependencies;
    setting->GetDependencies(dependencies);
    if (dependencies.empty()) {
        ValidValuesResult result;
        ComputeValidValuesList(setting, DependencyValues(), result);
        SetSettingValidValuesList(setting, DependencyValues(), result, true);
        return;
    }
    if (dependencies.size() > kMaxDependencies) throw AQWBadParameterException();

    // Every dependency must have values of its own, and the table must stay small. Each
    // dependency's names by index, so that a cell finds its names directly.
    std::vector<std::vector<std::string const*> > names;
    multi_vector<std::pair<DependencyValues, ValidValuesResult> >::Indices sizes;
    for (ASetting* dependency : dependencies) {
        ValueNameMap const& dependencyNames = (*settingDataMap)[dependency].valueNames;
        // A dependency without names would give the table a dimension of size zero, and so no
        // cells at all.
        if (dependencyNames.empty()) throw AQWBadParameterException();
        // The names are numbered from 0 without gaps in document order.
        std::vector<std::string const*> byIndex;
        // These are pointers into the dependency's valueNames, so that map must not change until
        // the table has been filled.
        byIndex.reserve(dependencyNames.size());
        for (auto const& entry : dependencyNames) byIndex.push_back(&entry.second);
        names.push_back(std::move(byIndex));
        sizes.push_back(static_cast<uint32_t>(dependencyNames.size()));
    }
    multi_vector<std::pair<DependencyValues, ValidValuesResult> > table;
    table.Resize(sizes, kMaxCombinations);

    // Each combination once, the first dependency varying fastest.
    for (auto cell = table.begin(); cell != table.end(); ++cell) {
        auto const& indices = cell.GetIndices();
        // The cell's k-th index picks the name of the k-th dependency. For sizes 2 and 3 the
        // indices run (0,0), (1,0), (0,1) and so on up to (1,2).
        for (std::size_t k = 0; k < dependencies.size(); ++k) {
            cell->first[dependencies[k]] = *names[k][indices[k]];
        }
        ComputeValidValuesList(setting, cell->first, cell->second);
    }

    std::map<ValidValuesResult, unsigned int> counts;
    for (auto cell = table.begin(); cell != table.end(); ++cell) ++counts[cell->second];
    // Each dependency has at least one name, so the table has a cell and counts is not empty here.
    // The strict comparison below leaves a tie with the result that sorts first, whatever the
    // order of the cells.
    auto best = counts.begin();
    for (auto entry = counts.begin(); entry != counts.end(); ++entry) {
        if (entry->second > best->second) best = entry;
    }
    ValidValuesResult const unconditional = best->first;

    for (auto cell = table.begin(); cell != table.end(); ++cell) {
        // Combinations with the most frequent result need no entry of their own, as the
        // unconditional list stored last covers them.
        if (cell->second != unconditional) {
            SetSettingValidValuesList(setting, cell->first, cell->second, false);
        }
    }
    SetSettingValidValuesList(setting, DependencyValues(), unconditional, true);
}

// Works out the cost of the rule evaluation from sizes alone, without evaluating anything, and
// throws as soon as a limit is passed. The return value sums combinations times values over the
// settings counted: dependencies of 10 and 20 values and a setting of 5 give 200 * 5 = 1000.
uint64_t AJobSettingsParser::CheckEvaluationBudget() const {
    if (!settingDataMap) return 0;
    uint64_t evaluations = 0;
    uint64_t evaluatedText = 0;
    for (auto const& record : *settingDataMap) {
        SettingData const& data = record.second;
        // These settings have no rules evaluated per combination: matrix lists come from cells,
        // and a setting without values gets no lists.
        if (data.isMatrix || data.hasInitFunction || data.values.empty()) continue;
        std::vector<ASetting*> dependencies;
        record.first->GetDependencies(dependencies);
        if (dependencies.size() > kMaxDependencies) throw AQWBadParameterException();
        uint64_t combinations = 1;
        for (ASetting* dependency : dependencies) {
            auto found = settingDataMap->find(dependency);
            if (found == settingDataMap->end() || found->second.valueNames.empty()) {
                throw AQWBadParameterException();
            }
            combinations *= found->second.valueNames.size();
            // Checked after each factor, so the product is within the limit before the next
            // multiplication and cannot grow unnoticed over many dependencies.
            if (combinations > kMaxCombinations) throw AQWBadParameterException();
        }
        evaluations += combinations * data.values.size();
        if (evaluations > kMaxEvaluations) throw AQWBadParameterException();
        // An evaluation's work grows with its rule: the text of every rule, once per
        // combination.
        uint64_t text = 0;
        for (auto const& value : data.values) {
            AJSRule const& valid = value.second.validRule;
            AJSRule const& preferred = value.second.defaultRule;
            // Rules without a tree are never evaluated, so their text costs nothing. Rule texts of
            // 300 characters in total over 200 combinations add 60000.
            if (valid.HasTree()) text += valid.GetText().size();
            if (preferred.HasTree()) text += preferred.GetText().size();
        }
        evaluatedText += combinations * text;
        if (evaluatedText > kMaxEvaluatedRuleText) throw AQWBadParameterException();
    }
    return evaluations;
}

// Stores one list per matrix cell without evaluating rules: the cell's coordinates form the
// condition and its children name the values. All axes are resolved first, since coordinates match
// them by position.
void AJobSettingsParser::CreateValidValuesListsForMatrixSetting(ASetting* setting) {
    SettingData& data = (*settingDataMap)[setting];
    if (data.values.empty()) return;
    if (data.element == nullptr) throw AQWNotFoundException();
    AAttribute* matrix = data.element->GetNamedChild(AQWString(kMatrixValuesTag), true);
    std::vector<ASetting*> axes;
    for (AQWString const& axis : matrix->GetMatrixAxes()) {
        ASetting* axisSetting = job->SettingFromCodeName(axis);
        // An axis without values of the description (filled by an initialisation function,
        // or a companion made for the application) has no names for the cells to match:
        // refused here, as a rule that depends on such a setting is, before any cell is
        // stored.
        if ((*settingDataMap)[axisSetting].valueNames.empty()) {
            BuildDiagnostic note{};
            note.kind = BuildDiagnostic::kMatrixAxisWithoutValues;
            note.setting = setting->GetCodeName();
            note.element = JSRuleText::ToBytes(AQWString(kMatrixValuesTag));
            note.message = "Matrix axis \"" + JSRuleText::ToBytes(axis) +
                           "\" has no values of the description (the build is refused)";
            // Noted before the throw, so that the reason for the refusal is in the list when the
            // exception leaves.
            NoteBuildDiagnostic(note);
            throw AQWBadParameterException();
        }
        axes.push_back(axisSetting);
    }
    AQWString const defaultName(kDefaultTag);
    std::map<std::vector<AQWString>, AAttribute*> const cells = matrix->GetMatrixElements();
    for (auto const& cell : cells) {
        std::vector<AQWString> const& coordinates = cell.first;
        if (coordinates.size() != axes.size()) throw AQWBadParameterException();
        DependencyValues condition;
        bool unconditional = true;
        bool possible = true;
        for (std::size_t k = 0; k < axes.size(); ++k) {
            // An empty coordinate leaves its axis out of the condition. With axes A and B, the
            // coordinates (x, empty) apply for A = x whatever B is, and a cell with both empty
            // becomes the unconditional list.
            if (coordinates[k].IsEmpty()) continue;
            std::string const name = JSRuleText::ToBytes(coordinates[k]);
            // A coordinate naming no value of its axis (one filtered out on this system, say)
            // names a combination that cannot occur: the cell applies nowhere.
            ValueMap const& axisValues = (*settingDataMap)[axes[k]].values;
            if (axisValues.find(name) == axisValues.end()) possible = false;
            condition[axes[k]] = name;
            unconditional = false;
        }
        if (!possible) continue;
        ValidValuesResult result;
        unsigned int const count = cell.second->GetNumChildren(true);
        for (unsigned int index = 0; index < count; ++index) {
            AAttribute* child = cell.second->GetIndexedChild(index, true);
            if (child == nullptr || !child->IsAvailable()) continue;
            AQWString const childName = child->GetName();
            if (childName == defaultName) {
                // The first default child with a non-empty value wins. The default is read from
                // the child's value, while the other children are listed by their names.
                if (result.defaultVal().empty()) {
                    result.defaultVal() = JSRuleText::ToBytes(child->GetValue(true).GetString());
                }
            } else {
                result.values().push_back(JSRuleText::ToBytes(childName));
            }
        }
        // Names that match no value of the setting are dropped inside this call, so a cell may
        // list values that were left out of the description's map.
        SetSettingValidValuesList(setting, condition, result, unconditional);
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
