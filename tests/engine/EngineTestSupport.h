// Test support for the engine: plain values by code name and small heuristic classes of
// every kind, registered by the tests that use them.
#ifndef QW_TESTS_ENGINE_ENGINETESTSUPPORT_H
#define QW_TESTS_ENGINE_ENGINETESTSUPPORT_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/IJSGAVVHeuristic.h"
#include "engine/IJSGVHeuristic.h"
#include "engine/IJSGVVHeuristic.h"
#include "engine/IJSRFJTHeuristic.h"
#include "engine/IJSSVHeuristic.h"
#include "foundation/AQWString.h"
#include "heuristics/AJSBaseHeuristic.h"
#include "values/ACRSettingValue.h"
#include "values/ASettingValue.h"
#include "values/ASettingValueResource.h"

namespace engine_test {

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValue;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// A base value with the given code name (and user name), one reference held by the handle.
inline ASettingValueResource Value(char const* codeName) {
    // Create is asked by type name and its result is used as an ASettingValue, hence the cast.
    auto* value = static_cast<ASettingValue*>(
        com_qw_dropwell_util_2_3_3::ACRSettingValue::Create(ASettingValue::kTypeName));
    value->SetCodeName(AQWString(codeName));
    value->SetUserName(AQWString(codeName));
    return ASettingValueResource(value);
}

// An empty handle gives an empty string, so callers can print a missing value without a check.
inline std::string Code(ASettingValueResource const& value) {
    return value.empty() ? std::string() : std::string(value.ToCodeString().GetCString());
}

// What the test heuristics do when run; set by each test before it runs them.
struct HeuristicHooks {
    // A hook left unset makes the matching Execute do nothing. The first argument is the heuristic
    // being run, so one hook can tell several apart.
    std::function<void(IJSHeuristic*, ASettingValueResource&)> getValue;
    std::function<void(IJSHeuristic*, ValuePick<unsigned int>&)> getValidValues;
    std::function<void(IJSHeuristic*, std::map<unsigned int, ASettingValueResource>&)>
        getAllValidValues;
    std::function<void(IJSHeuristic*, ASettingValueResource&)> readFromJobTicket;
    std::function<void(IJSSVHeuristic*, ASettingValueResource, ASettingValueResource)> setValue;
    // Live test heuristics, to see that every one is released.
    int live = 0;
};

inline HeuristicHooks& Hooks() {
    // One object shared by all files that include this header. It outlives the single test, so
    // hooks stay set until a test replaces them.
    static HeuristicHooks sHooks;
    return sHooks;
}

// A test heuristic of kind I with one setting of its own ("Tag"), copied by Clone.
template <class I>
class ATestHeuristicBase : public AJSBaseHeuristic<I> {
public:
    // Copies made from a prototype are counted here as well, so live returns to its earlier value
    // only when originals and clones are both gone.
    ATestHeuristicBase() { ++Hooks().live; }
    ~ATestHeuristicBase() override { --Hooks().live; }

    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) {
        AJSBaseHeuristic<I>::FinalConstruct(param);
        // Without a param or a prototype this is a fresh object and the tag stays empty. With one,
        // the tag is copied, and the prototype must be of the same kind, since the result of the
        // cast is used directly.
        if (param != nullptr && param->fPrototype != nullptr) {
            fTag = dynamic_cast<ATestHeuristicBase const*>(param->fPrototype)->fTag;
        }
    }
    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override {
        com_qw_dropwell_util_2_3_3::ADictionary dictionary = AJSBaseHeuristic<I>::GetDictionary();
        // An empty tag is left out, so a heuristic without one adds no key of its own to the
        // dictionary.
        if (!fTag.IsEmpty()) dictionary.SetData(AQWString("Tag"), fTag);
        return dictionary;
    }
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override {
        AJSBaseHeuristic<I>::ReadDictionary(dictionary);
        // The key is optional; when it is missing, the tag keeps the value it had.
        if (dictionary.ContainsKey(AQWString("Tag"))) {
            dictionary.GetData(AQWString("Tag"), &fTag);
        }
        // The tag "fail" lets a test make the reading of a dictionary throw. It happens after the
        // base class has read its part.
        if (fTag == AQWString("fail")) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }

    AQWString fTag;
};

class ATestGVHeuristic : public ATestHeuristicBase<IJSGVHeuristic> {
public:
    void Execute(ASettingValueResource& value) override {
        if (Hooks().getValue) Hooks().getValue(this, value);
    }
    static AClassFactory<ATestGVHeuristic> sFactory;
};
// Defined inline, so that several test files can include this header and still share one factory;
// the same holds for the factories below.
inline ATestGVHeuristic::AClassFactory<ATestGVHeuristic> ATestGVHeuristic::sFactory(
    "ATestGVHeuristic");

class ATestGVVHeuristic : public ATestHeuristicBase<IJSGVVHeuristic> {
public:
    void Execute(ValuePick<unsigned int>& pick) override {
        if (Hooks().getValidValues) Hooks().getValidValues(this, pick);
    }
    static AClassFactory<ATestGVVHeuristic> sFactory;
};
inline ATestGVVHeuristic::AClassFactory<ATestGVVHeuristic> ATestGVVHeuristic::sFactory(
    "ATestGVVHeuristic");

class ATestGAVVHeuristic : public ATestHeuristicBase<IJSGAVVHeuristic> {
public:
    void Execute(std::map<unsigned int, ASettingValueResource>& values) override {
        if (Hooks().getAllValidValues) Hooks().getAllValidValues(this, values);
    }
    static AClassFactory<ATestGAVVHeuristic> sFactory;
};
inline ATestGAVVHeuristic::AClassFactory<ATestGAVVHeuristic> ATestGAVVHeuristic::sFactory(
    "ATestGAVVHeuristic");

class ATestRFJTHeuristic : public ATestHeuristicBase<IJSRFJTHeuristic> {
public:
    void Execute(ASettingValueResource& value) override {
        if (Hooks().readFromJobTicket) Hooks().readFromJobTicket(this, value);
    }
    static AClassFactory<ATestRFJTHeuristic> sFactory;
};
inline ATestRFJTHeuristic::AClassFactory<ATestRFJTHeuristic> ATestRFJTHeuristic::sFactory(
    "ATestRFJTHeuristic");

// A set-value heuristic with a source: "SourceSettingName" in its dictionary.
class ATestSVHeuristic : public ATestHeuristicBase<IJSSVHeuristic> {
public:
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) {
        // The base class goes first and copies the tag; the source is then added, so a clone has
        // both.
        ATestHeuristicBase<IJSSVHeuristic>::FinalConstruct(param);
        if (param != nullptr && param->fPrototype != nullptr) {
            fSource = dynamic_cast<ATestSVHeuristic const*>(param->fPrototype)->fSource;
        }
    }
    void Execute(ASettingValueResource oldValue, ASettingValueResource newValue) override {
        if (Hooks().setValue) Hooks().setValue(this, oldValue, newValue);
    }
    void SetSourceCodeName(AQWString const& codeName) override { fSource = codeName; }
    AQWString const& GetSourceCodeName() const override { return fSource; }
    // The target is no field of its own: it is the code name of the setting the heuristic belongs
    // to, kept by the base class, so changing one changes the other.
    void SetTargetCodeName(AQWString const& codeName) override { SetSettingCodeName(codeName); }
    AQWString const& GetTargetCodeName() const override { return GetSettingCodeName(); }
    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override {
        com_qw_dropwell_util_2_3_3::ADictionary dictionary =
            ATestHeuristicBase<IJSSVHeuristic>::GetDictionary();
        // Unlike the tag, the source is written even when it is empty, and ReadDictionary asks for
        // it without looking for the key first.
        dictionary.SetData(AQWString("SourceSettingName"), fSource);
        return dictionary;
    }
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override {
        ATestHeuristicBase<IJSSVHeuristic>::ReadDictionary(dictionary);
        dictionary.GetData(AQWString("SourceSettingName"), &fSource);
    }

    AQWString fSource;
    static AClassFactory<ATestSVHeuristic> sFactory;
};
inline ATestSVHeuristic::AClassFactory<ATestSVHeuristic> ATestSVHeuristic::sFactory(
    "ATestSVHeuristic");

// Has to be called before a test has one of these heuristics created by its class name.
inline void RegisterTestHeuristics() {
    ATestGVHeuristic::sFactory.Register();
    ATestGVVHeuristic::sFactory.Register();
    ATestGAVVHeuristic::sFactory.Register();
    ATestRFJTHeuristic::sFactory.Register();
    ATestSVHeuristic::sFactory.Register();
}

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::ASetting;

// A pick of base values; the default is the first name unless given.
inline ValuePick<ASettingValueResource> Pick(std::vector<char const*> const& names,
                                             char const* defaultName = nullptr) {
    ValuePick<ASettingValueResource> pick;
    for (char const* name : names) pick.values().push_back(Value(name));
    if (defaultName != nullptr) {
        // The default is a separate value with the given code name; nothing checks that the name
        // is among names.
        pick.defaultVal() = Value(defaultName);
    } else if (!names.empty()) {
        // With no names and no default given, the default stays as the pick was constructed.
        pick.defaultVal() = Value(names.front());
    }
    return pick;
}

// A new setting added to job, whose values (references 1, 2, ... in order) form its default
// pick, current value the first.
inline ASetting* AddSetting(AJobSettings& job, char const* codeName,
                            std::vector<char const*> const& values) {
    // The handle frees the setting if one of the steps below throws before the job has it.
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(codeName), AQWString(codeName), false));
    // An empty list leaves the setting without valid values and without a current value.
    if (!values.empty()) {
        setting->SetDefaultValidValues(Pick(values));
        setting->SetValue(Value(values.front()), false, false);
    }
    job.AddSetting(setting.get());
    // Released only after AddSetting has returned, as the job then owns the setting; the pointer
    // given back is for use, not for deleting.
    return setting.release();
}

// The names of a pick's values, "default:a,b".
inline std::string Names(ASetting const& setting, ValuePick<unsigned int> const& pick) {
    // References are resolved through the setting the pick belongs to, since the bare numbers mean
    // nothing without it. A pick of references 1 and 2 with default 1 over the values a and b
    // gives "a:a,b".
    std::string text = Code(setting.ResolveValueReference(pick.defaultVal())) + ":";
    for (std::size_t i = 0; i < pick.values().size(); ++i) {
        if (i != 0) text += ",";
        text += Code(setting.ResolveValueReference(pick.values()[i]));
    }
    return text;
}

// A CoreFoundation array of numbers and strings as "[1,[a]]".
inline std::string Dump(CFTypeRef object) {
    if (object == nullptr) return "null";
    if (CFGetTypeID(object) == CFNumberGetTypeID()) {
        long long number = 0;
        // Read as a whole number, so a fraction would be lost in the text.
        CFNumberGetValue(static_cast<CFNumberRef>(object), kCFNumberLongLongType, &number);
        return std::to_string(number);
    }
    if (CFGetTypeID(object) == CFStringGetTypeID()) {
        return AQWString(static_cast<CFStringRef>(object)).GetCString();
    }
    if (CFGetTypeID(object) == CFArrayGetTypeID()) {
        CFArrayRef array = static_cast<CFArrayRef>(object);
        std::string text = "[";
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            if (i != 0) text += ",";
            // Recursion writes nested arrays with their own brackets.
            text += Dump(CFArrayGetValueAtIndex(array, i));
        }
        return text + "]";
    }
    // Anything else ends here, booleans included: they have a type of their own in CoreFoundation,
    // so a parsed "true" is dumped as a question mark.
    return "?";
}

// The reverse of Dump: "[1,[QWPaperType,2]]" as CoreFoundation arrays of numbers and
// strings (a word is a string, "true" the boolean); one reference for the caller.
inline CFTypeRef ParseForm(std::string const& text, std::size_t& at) {
    // at is a cursor shared by all levels of the recursion, and each call leaves it just behind
    // what it read. For "[1,[a]]" the 1 ends at position 2, the comma is skipped, the inner call
    // starts at 3 and leaves the cursor at 6, on the outer bracket.
    if (text[at] == '[') {
        CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        ++at;
        while (at < text.size() && text[at] != ']') {
            CFTypeRef element = ParseForm(text, at);
            CFArrayAppendValue(array, element);
            // The array has retained the element through its callbacks, so the reference from
            // ParseForm must be given up here or it would leak.
            CFRelease(element);
            if (text[at] == ',') ++at;
        }
        // Steps over the closing bracket, so the level above sees the comma or bracket that
        // follows.
        ++at;
        return array;
    }
    // A word runs up to the next comma or closing bracket; spaces are not skipped and become part
    // of it.
    std::size_t end = at;
    while (end < text.size() && text[end] != ',' && text[end] != ']') ++end;
    const std::string word = text.substr(at, end - at);
    at = end;
    // Retained although the constant is shared, so that the caller can release any result in the
    // same way.
    if (word == "true") return CFRetain(kCFBooleanTrue);
    // The first character alone decides: "-5" and "12" become numbers, and a word that merely
    // starts with a digit is cut to its leading digits by stoll.
    if (!word.empty() && (word[0] == '-' || (word[0] >= '0' && word[0] <= '9'))) {
        const long long number = std::stoll(word);
        return CFNumberCreate(nullptr, kCFNumberLongLongType, &number);
    }
    return CFStringCreateWithCString(nullptr, word.c_str(), kCFStringEncodingUTF8);
}

inline com_qw_dropwell_util_2_3_3::ACFTypeResource Parse(std::string const& text) {
    // Only the first form is read; text behind it is ignored, so "1,2" gives the number 1.
    std::size_t at = 0;
    return com_qw_dropwell_util_2_3_3::ACFTypeResource(ParseForm(text, at));
}

}  // namespace engine_test

#endif
