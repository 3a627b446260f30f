// AJobSettingsParser: building a job's settings from the printer's job-settings description,
// and the heuristics its elements declare.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attributes/AAttribVal.h"
#include "attributes/AAttribute.h"
#include "description/ACRJSInitFunction.h"
#include "description/AJSRule.h"
#include "description/AJobSettingsParser.h"
#include "description/IPrinterInformation.h"
#include "description/JSRuleText.h"
#include "description/JobSettingsTags.h"
#include "description/ParseException.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "foundation/AQWExceptions.h"
#include "foundation/AutoResource.h"
#include "values/AAttributeValueDecoder.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Turns the children of the job-settings element into a complete job, in passes that each rely on
// the ones before. Settings and their enabled-state companions are made first, then initialisation
// functions run, then each element's setting gets a record with its values, and only then are rule
// blocks read, because rules name other settings and their values. The records in settingDataMap
// carry element, values and rules from pass to pass, and the valid-value lists are computed from
// them before the job is made valid and handed out. An exception ends the build, except that a
// syntax error in a rule block costs only that block.
AAttribute* Child(AAttribute const* element, CFStringRef name) {
    return element->GetNamedChildNoThrow(AQWString(name), true);
}

// A child's text: its value read as a STRING (AQWNotReadyException for any other type).
AQWString Text(AAttribute const* child) {
    return child->GetValue(true).GetString();
}

// Where Child returns null for a missing element, GetNamedChild throws, so a description without a
// required text ends the build.
AQWString RequiredText(AAttribute const* element, CFStringRef name) {
    return Text(element->GetNamedChild(AQWString(name), true));
}

// The eight enabled states, their names in document order with their integers.
struct EnabledStateEntry {
    // The table holds the addresses of the name constants and reads the strings only when
    // MakeEnabledStateTable runs, so it does not depend on the order in which those constants are
    // initialised.
    char const* const* name;
    CFStringRef const* codeName;
    EnabledState state;
};

const EnabledStateEntry kEnabledStateTable[] = {
    {&kMutableEnabledStateName, &kMutableEnabledStateCodeName, kMutableEnabledState},
    {&kMutableDisabledStateName, &kMutableDisabledStateCodeName, kMutableDisabledState},
    {&kMutableHiddenStateName, &kMutableHiddenStateCodeName, kMutableHiddenState},
    {&kLockedEnabledStateName, &kLockedEnabledStateCodeName, kLockedEnabledState},
    {&kLockedDisabledStateName, &kLockedDisabledStateCodeName, kLockedDisabledState},
    {&kLockedHiddenStateName, &kLockedHiddenStateCodeName, kLockedHiddenState},
    {&kNotApplicableDisabledStateName, &kNotApplicableDisabledStateCodeName,
     kNotApplicableDisabledState},
    {&kNotApplicableHiddenStateName, &kNotApplicableHiddenStateCodeName, kNotApplicableHiddenState},
};

void MakeEnabledStateTable(AJobSettingsParser::ValueMap& values,
                           AJobSettingsParser::ValueNameMap& names) {
    // The value map sorts by name, so this index is what keeps the order of the table: 0 for the
    // first entry, 7 for the last.
    unsigned int index = 0;
    for (EnabledStateEntry const& entry : kEnabledStateTable) {
        AJobSettingsParser::SettingValueData& data = values[*entry.name];
        data.value = ASettingValueResource(AIntegerValue::CreateFromParameters(
            AQWString(*entry.codeName), AQWString(), static_cast<int>(entry.state)));
        names[index++] = *entry.name;
    }
}

// The block of `name`, read by `reader` into a fresh map; a syntax error gives no rule.
template <class Reader>
AJSRule::RulesMap ReadRuleBlock(AAttribute const* block, Reader reader,
                                AJobSettingsParser const& parser, ASetting* setting) {
    AJSRule::RulesMap rules;
    // Read outside the try block: a block whose value is not a string ends the build, while a
    // ParseException from the reader is handled below.
    std::string const text = JSRuleText::ToBytes(Text(block));
    try {
        reader(text, rules, parser, setting);
    } catch (ParseException const& failure) {
        // The reader may have stored rules before it met the error; clearing them keeps half a
        // block from taking effect.
        rules.clear();
        parser.TakeRuleBlockNotes(setting, block->GetName(), &failure);
        return rules;
    }
    // Needed after success too: it files the notes gathered while reading under this setting and
    // element, before the next block adds its own.
    parser.TakeRuleBlockNotes(setting, block->GetName(), nullptr);
    return rules;
}

// Slot p - 1 for a rule at block position p; the values without a position follow in name order.
void FillOrder(AJobSettingsParser::ValueMap& values,
               std::vector<AJobSettingsParser::ValueMap::iterator>& order, bool valid) {
    // values.end() marks a free slot. There is one slot per value, so the values left over below
    // are exactly as many as the slots still free.
    order.assign(values.size(), values.end());
    std::vector<AJobSettingsParser::ValueMap::iterator> rest;
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        AJSRule const& rule = valid ? entry->second.validRule : entry->second.defaultRule;
        unsigned int const position = rule.GetPosition();
        // Position 0, a position beyond the number of values and one already taken all send the
        // value to the rest. Of two values with the same position, the first in name order keeps
        // the slot.
        if (position != 0 && position <= order.size() && order[position - 1] == values.end()) {
            order[position - 1] = entry;
        } else {
            rest.push_back(entry);
        }
    }
    auto next = rest.begin();
    // The rest fills the gaps from the front, not just the end. With values A, B and C at
    // positions 0, 3 and 1, C takes slot 0 and B slot 2, then A fills slot 1, giving C, A, B.
    for (auto& slot : order) {
        if (slot == values.end() && next != rest.end()) slot = *next++;
    }
}

// Every tag is optional. A missing one, or a text that matches none of the known names, leaves
// that property of the setting as it was.
void ReadTags(AAttribute const* element, ASetting* setting) {
    if (AAttribute* used = Child(element, kUsedByApplicationTag)) {
        // This tag can only switch the property on; a false value changes nothing, unlike the
        // installable option below, which is set either way.
        if (used->GetValue(true).GetBoolean()) setting->SetUsedByApplication();
    }
    if (AAttribute* type = Child(element, kSettingTypeTag)) {
        AQWString const text = Text(type);
        if (text == kPublicTypeName) setting->SetSettingType(kPublicSettingType);
        if (text == kPrivateTypeName) setting->SetSettingType(kPrivateSettingType);
    }
    if (AAttribute* ui = Child(element, kSettingUITypeTag)) {
        AQWString const text = Text(ui);
        if (text == kSettingBooleanUITypeName) setting->SetSettingUIType(kBooleanSettingUIType);
        if (text == kSettingListUITypeName) setting->SetSettingUIType(kListSettingUIType);
        if (text == kSettingRangeUITypeName) setting->SetSettingUIType(kRangeSettingUIType);
    }
    if (AAttribute* access = Child(element, kTicketAccessTag)) {
        AQWString const text = Text(access);
        if (text == kTicketReadWriteName) setting->SetTicketAccess(kTicketReadWrite);
        if (text == kTicketReadOnlyName) setting->SetTicketAccess(kTicketReadOnly);
        if (text == kTicketWriteOnlyName) setting->SetTicketAccess(kTicketWriteOnly);
        if (text == kTicketNoAccessName) setting->SetTicketAccess(kTicketNoAccess);
    }
    if (AAttribute* weight = Child(element, kTicketWeightTag)) {
        setting->SetTicketWeight(static_cast<unsigned int>(weight->GetValue(true).GetInteger()));
    }
    if (AAttribute* option = Child(element, kInstallableOptionTag)) {
        setting->SetInstallableOption(option->GetValue(true).GetBoolean());
    }
}

}  // namespace

std::unique_ptr<AJobSettings> AJobSettingsParser::CreateJobSettings(IPrinterInformation& info) {
    // 1, 2: the description and a new, mutable job. Nothing looked up before this build is
    // trusted: the tree it pointed into may be gone, or belong to another printer.
    printerInfo = &info;
    // Done without comparing, even when info is the same object as last time: a new tree could
    // have its root at the old address, and the comparison in GetJobSettingsRootTag would then see
    // no change.
    ClearLookUpCaches();
    valuesMade = 0;
    ruleTextParsed = 0;
    // Throws when the element is missing, before the job and the diagnostics of the previous build
    // are touched.
    AAttribute* root = GetJobSettingsRootTag();
    SetJob(std::unique_ptr<AJobSettings>(new AJobSettings(false)));
    // What this build leaves out, from nothing.
    buildDiagnostics.clear();
    // A build that ended inside a rule block can leave notes here, which would otherwise be filed
    // under the first block of this one.
    pendingRuleNotes.clear();
    // The keys hold addresses of rule trees. A new tree may get an old address, and a stale entry
    // would then suppress its note.
    notedEvaluationFailures.clear();

    // Ordinary elements in document order, followed by the enabled-state elements in the order of
    // their parents' names. Passes 8 and 10 both walk this list.
    std::vector<AAttribute*> elements;
    std::map<AQWString, AQWString> initFunctions;
    std::map<AQWString, AAttribute*> enabledStates;

    // 3: the settings of ordinary and initialisation-function elements.
    std::vector<AAttribute*> children;
    root->GetChildrenByOrder(children);
    for (AAttribute* child : children) {
        if (AAttribute* parent = Child(child, kEnabledStateSettingTag)) {
            // Held back because the parent may come later in the document. emplace keeps the first
            // element for a parent; a further one for the same parent enters no list and is
            // ignored from here on.
            enabledStates.emplace(Text(parent), child);
            continue;
        }
        AQWString const codeName = child->GetName();
        AQWString const userName = RequiredText(child, kSettingUserNameTag);
        std::unique_ptr<ASetting> setting(new ASetting(codeName, userName, false));
        job->AddSetting(setting.get());
        // The pointer is given up only after AddSetting has returned, so that a setting is still
        // deleted if adding it throws.
        setting.release();
        elements.push_back(child);
        if (AAttribute* function = Child(child, kInitializationFunctionTag)) {
            initFunctions.emplace(codeName, Text(function));
        }
    }

    // 4: the companions, in the code-name order of their parents.
    for (auto const& entry : enabledStates) {
        ASetting* parent = nullptr;
        // A library exception from the look-up and a null result both end as the same
        // AQWNotFoundException, so the caller sees one error for an enabled-state element without
        // a parent.
        try {
            parent = job->SettingFromCodeName(entry.first);
        } catch (AQWException const&) {
            parent = nullptr;
        }
        if (parent == nullptr) throw AQWNotFoundException();
        ASetting* companion = parent->GetEnabledStateSetting(true);
        elements.push_back(entry.second);
        if (AAttribute* function = Child(entry.second, kInitializationFunctionTag)) {
            // Stored under the companion's own code name, because pass 5 looks the setting up by
            // this key and pass 8 compares the key with the element's name.
            initFunctions.emplace(companion->GetCodeName(), Text(function));
        }
    }

    // 5: the initialisation functions, in the code-name order of their settings.
    for (auto const& entry : initFunctions) {
        ASetting* setting = job->SettingFromCodeName(entry.first);
        // A function receives the whole job, so it runs only when every described setting and
        // companion is in place. Its setting later gets heuristics from the description, but no
        // values, rules or tags.
        AutoResource<IJSInitFunction*> function(ACRJSInitFunction::Create(entry.second));
        (*function.get())(*setting, *job, info);
    }

    // 6, 7: this build's enabled-state values and a new map of records.
    ValueMap enabledStateValues;
    ValueNameMap enabledStateNames;
    MakeEnabledStateTable(enabledStateValues, enabledStateNames);
    // Earlier records are keyed by the settings of an earlier job, and a new setting could lie at
    // the address of an old one.
    ResetSettingDataMap();

    // 8: values, initial values and heuristics.
    for (AAttribute* element : elements) {
        AQWString const name = element->GetName();
        ASetting* setting = nullptr;
        // Tested before the enabled-state case, so a companion listed with an initialisation
        // function gets a record without the enabled-state table.
        if (initFunctions.count(name) != 0) {
            setting = job->SettingFromCodeName(name);
            SettingData& data = (*settingDataMap)[setting];
            data.element = element;
            data.hasInitFunction = true;
        } else if (AAttribute* parentTag = Child(element, kEnabledStateSettingTag)) {
            ASetting* parent = job->SettingFromCodeName(Text(parentTag));
            setting = parent->GetEnabledStateSetting(true);
            SettingData& data = (*settingDataMap)[setting];
            data.element = element;
            // Each companion needs its own copy, since pass 10 writes the rules of that one
            // setting into the entries.
            data.values = enabledStateValues;
            data.valueNames = enabledStateNames;
            // Stands unless pass 10 finds a valid-values block, which sets it to false.
            data.singleValidValue = true;
        } else {
            setting = job->SettingFromCodeName(name);
            SettingData& data = (*settingDataMap)[setting];
            data.element = element;
            AQWString const typeTag = RequiredText(element, kValueTypeTag);
            std::vector<AAttribute*> valueTags;
            // Tells an element with no values child, which is allowed, from one whose values child
            // yields nothing, which is refused below.
            bool described = false;
            // This child wins when matrix values are present as well; isMatrix then stays false
            // and the setting is treated as one with rules.
            if (AAttribute* possible = Child(element, kValuesTag)) {
                described = true;
                possible->GetChildrenByOrder(valueTags);
            } else if (AAttribute* matrix = Child(element, kMatrixValuesTag)) {
                described = true;
                data.isMatrix = true;
                // The first child met under each name, taken in name order.
                std::map<AQWString, AAttribute*> byName;
                std::vector<AAttribute*> cells;
                matrix->GetChildren(cells);
                for (AAttribute* cell : cells) {
                    std::vector<AAttribute*> cellChildren;
                    cell->GetChildren(cellChildren);
                    // emplace ignores a name already present, so a value repeated in many cells is
                    // made once. Cells with the children B, A and then B, C give the tags A, B, C,
                    // with B taken from the first cell.
                    for (AAttribute* child : cellChildren) byName.emplace(child->GetName(), child);
                }
                for (auto const& entry : byName) valueTags.push_back(entry.second);
            }
            if (!ACRSettingValue::IsTypeRegistered(JSRuleText::ToBytes(typeTag).c_str())) {
                BuildDiagnostic note{BuildDiagnostic::kUnknownValueType,
                                     name,
                                     JSRuleText::ToBytes(AQWString(kValueTypeTag)),
                                     "Unknown value type \"" + JSRuleText::ToBytes(typeTag) +
                                         "\" (its values are made as generic setting values)",
                                     0,
                                     0};
                // Noted before the values are made, so that the note survives if making them ends
                // the build.
                NoteBuildDiagnostic(note);
            }
            MakeSettingValues(valueTags, name, JSRuleText::ToBytes(typeTag), data.values,
                              data.valueNames);
            if (described && data.values.empty()) throw AQWBadParameterException();
            data.singleValidValue = false;
            setting->SetTypeTag(typeTag);
            // A setting with values but no initial value gets none here; pass 13 supplies one if
            // it is still empty by then.
            if (AAttribute* initial = Child(element, kInitialValueTag)) {
                AAttributeValueDecoder decoder(*initial, 0);
                setting->SetValue(ASettingValueResource(typeTag, &decoder), false, true);
            } else if (data.values.empty()) {
                // Neither values nor a first value: a new value of the setting's class, so
                // that the repair of the whole job finds a setting with a value.
                std::string const type = JSRuleText::ToBytes(typeTag);
                setting->SetValue(ASettingValueResource(ACRSettingValue::Create(type.c_str())),
                                  false, true);
            }
        }
        CreateSettingHeuristics(element, setting);
    }

    // 9: rules look attributes up afresh.
    pathCache.clear();

    // 10: rule blocks, dependencies and tags.
    for (AAttribute* element : elements) {
        // Found by element name for companions as well, so an enabled-state element has to bear
        // the code name of its companion.
        ASetting* setting = job->SettingFromCodeName(element->GetName());
        SettingData& data = GetSettingData(setting);
        // Such a setting has no values to attach rules to, and what its function set up is not
        // overwritten by tags.
        if (data.hasInitFunction) continue;
        if (!data.isMatrix) {
            // With neither block present this stays empty, and singleValidValue keeps what pass 8
            // gave it. A valid-values block wins over a single-valid-value block.
            AJSRule::RulesMap validRules;
            if (AAttribute* block = Child(element, kValidValuesTag)) {
                validRules =
                    ReadRuleBlock(block, &AJSRule::ParseValidValuesRuleBlock, *this, setting);
                data.singleValidValue = false;
            } else if (AAttribute* single = Child(element, kSingleValidValueTag)) {
                validRules =
                    ReadRuleBlock(single, &AJSRule::ParseSingleValidValueRuleBlock, *this, setting);
                data.singleValidValue = true;
            }
            // A value that the block does not mention keeps its empty rule, which always holds.
            for (auto const& rule : validRules) {
                FindValueMapEntry(data.values, rule.first).validRule = rule.second;
            }
            if (AAttribute* block = Child(element, kDefaultValueTag)) {
                // Default values are read with the reader for single valid values; only the field
                // that receives the rules differs.
                AJSRule::RulesMap const defaultRules =
                    ReadRuleBlock(block, &AJSRule::ParseSingleValidValueRuleBlock, *this, setting);
                for (auto const& rule : defaultRules) {
                    FindValueMapEntry(data.values, rule.first).defaultRule = rule.second;
                }
            }
            // Both orders hold iterators into data.values and one slot per value, so they are made
            // after the rules are in place. Adding a value later would leave it out of them, and
            // removing one would leave a dangling iterator.
            FillOrder(data.values, data.validOrder, true);
            FillOrder(data.values, data.defaultOrder, false);
        }
        // Must follow the merging of the rules, since the dependency names are taken from the
        // record. A matrix setting comes here directly and contributes its axes instead.
        AddDependencies(job.get(), setting);
        ReadTags(element, setting);
    }

    // 11: valid-value lists, in code-name order, once the whole build's evaluations are known
    // to stay within their limit.
    CheckEvaluationBudget();
    for (ASetting* setting : *job) {
        // operator[] instead of GetSettingData: a setting of the job that no element describes
        // gets an empty record here, not an exception.
        SettingData& data = (*settingDataMap)[setting];
        if (data.isMatrix) {
            CreateValidValuesListsForMatrixSetting(setting);
        } else if (!data.hasInitFunction) {
            CreateValidValuesListsForSetting(setting);
        }
    }

    // 12: a valid job; locked settings may change.
    job->MakeValid(false, true);

    // 13: a value for every setting still without one.
    for (ASetting* setting : *job) {
        // Tries three sources in turn: the setting's default, its first valid value, and a new
        // value of its type. A setting that already has a value is left alone.
        if (!setting->GetValue().empty()) continue;
        ASettingValueResource value = setting->GetDefaultValue();
        if (value.empty()) {
            std::map<unsigned int, ASettingValueResource> const all =
                setting->GetAllValidValues(true);
            // The map is sorted by its index, so begin() is the valid value with the lowest one.
            if (!all.empty()) value = all.begin()->second;
        }
        if (value.empty()) {
            std::string const type = JSRuleText::ToBytes(setting->GetTypeTag());
            // The last resort, reached when the setting offers neither a default nor a valid
            // value.
            value = ASettingValueResource(ACRSettingValue::Create(type.c_str()));
        }
        setting->SetValue(value, false, true);
    }

    // 14
    return ReleaseJob();
}

void AJobSettingsParser::CreateSettingHeuristics(AAttribute* element, ASetting* setting) {
    if (element == nullptr || setting == nullptr) throw AQWBadParameterException();
    AAttribute* heuristics = Child(element, kHeuristicsTag);
    // Having no heuristics is normal and leaves the setting unchanged.
    if (heuristics == nullptr) return;
    unsigned int const count = heuristics->GetNumChildren(true);
    for (unsigned int index = 0; index < count; ++index) {
        AAttribute* declaration = heuristics->GetIndexedChild(index, true);
        // Declarations that are not available are passed over without a diagnostic.
        if (declaration == nullptr || !declaration->IsAvailable()) continue;
        std::unique_ptr<ADictionary> const dictionary = declaration->GetChildValues();
        AQWString const kind = declaration->GetName();
        if (kind == kGetValueHeuristic) {
            setting->AddGetValueHeuristic(*dictionary);
        } else if (kind == kGetValidValuesHeuristic) {
            setting->AddGetValidValuesHeuristic(*dictionary);
        } else if (kind == kGetAllValidValuesHeuristic) {
            setting->AddGetAllValidValuesHeuristic(*dictionary);
        } else if (kind == kReadFromJobTicketHeuristic) {
            setting->AddReadFromJobTicketHeuristic(*dictionary);
        } else {
            // Only this branch needs a job, because the heuristic is stored there under the
            // setting's code name; the four kinds above work on the setting alone.
            if (!job) throw AQWNotFoundException();
            job->AddSetValueHeuristic(*dictionary, setting->GetCodeName());
        }
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
