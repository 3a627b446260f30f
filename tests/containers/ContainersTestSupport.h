// Helpers of the settings-container tests: owned references, a small job with one setting of
// every value class, and a counting fake container.
#ifndef QW_TESTS_CONTAINERS_CONTAINERSTESTSUPPORT_H
#define QW_TESTS_CONTAINERS_CONTAINERSTESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "containers/ASharedObject.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/ISettingsContainer.h"
#include "foundation/CF_auto_ptr.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AResolutionValue.h"
#include "values/AStringValue.h"

namespace containertest {

using namespace com_qw_dropwell_util_2_3_3;

// Adopts a reference fresh from a Create function.
template <class T>
ASharedObjectPtr<T> Adopt(T* object) {
    ASharedObjectPtr<T> handle;
    handle.Reset(object);
    return handle;
}

// Both callback sets retain what is put in and release it when the dictionary goes, so a caller
// still releases its own reference to anything it created for it. Capacity 0 sets no limit on
// growth.
inline CF_auto_ptr<CFMutableDictionaryRef> NewDictionary() {
    return CF_auto_ptr<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// An empty handle has no object to ask, so it is tested first and gets a text of its own, which
// lets a test compare empty and filled handles alike.
inline std::string Code(ASettingValueResource const& value) {
    return value.empty() ? std::string("(empty)") : std::string(value.ToCodeString().GetCString());
}

// T supplies the type name, and the one codeName serves as code and user name. The ordinal takes
// effect just for AOrdinalValue and classes derived from it; for others the call is discarded at
// compile time, so T needs no SetOrdinalValue.
template <class T>
ASettingValueResource Named(char const* codeName, int ordinal = 0) {
    ASettingValueResource handle(ACRSettingValue::Create(T::kTypeName));
    T* value = value_cast<T>(handle);
    value->SetCodeName(AQWString(codeName));
    value->SetUserName(AQWString(codeName));
    if constexpr (std::is_base_of<AOrdinalValue, T>::value) value->SetOrdinalValue(ordinal);
    return handle;
}

// A mutable job of one setting per value class ("S.<class>"), each with two values.
struct AEveryClassJob {
    std::unique_ptr<AJobSettings> job{new AJobSettings(false)};
    // Borrowed pointers: the job takes each setting over in Add, so they are good only while job
    // keeps them.
    std::vector<ASetting*> settings;
    // The first value of each setting, in the order of settings.
    std::vector<ASettingValueResource> firsts;
    // Runs parallel to settings and firsts: index 3 is "S.AIntegerValue" with 7 in firsts and -3
    // here.
    std::vector<ASettingValueResource> seconds;

    AEveryClassJob() {
        Add("ASettingValue", Named<ASettingValue>("plain"), Named<ASettingValue>("other"));
        Add("ABooleanValue", ASettingValueResource(ABooleanValue::CreateFromParameters(true)),
            ASettingValueResource(ABooleanValue::CreateFromParameters(false)));
        Add("AStringValue",
            ASettingValueResource(AStringValue::CreateFromParameters(AQWString("x"))),
            ASettingValueResource(AStringValue::CreateFromParameters(AQWString("y"))));
        Add("AIntegerValue", ASettingValueResource(AIntegerValue::CreateFromParameters(7)),
            ASettingValueResource(AIntegerValue::CreateFromParameters(-3)));
        // The first value has unequal axes, so swapping them gives a different value.
        Add("AResolutionValue",
            ASettingValueResource(AResolutionValue::CreateFromParameters(PMResolution{300, 600})),
            ASettingValueResource(AResolutionValue::CreateFromParameters(PMResolution{720, 720})));
        Add("AOrdinalValue", Named<AOrdinalValue>("first", 1), Named<AOrdinalValue>("second", 2));
        ASettingValueResource a4 = Named<APaperSize>("a4", 1);
        // The paper reaches 18 beyond the page on each side: 806 + 18 = 824 down and 559 + 18 =
        // 577 across, with the page's origin at 0, 0.
        value_cast<APaperSize>(a4)->SetPaperRect(PMRect{-18, -18, 824, 577});
        value_cast<APaperSize>(a4)->SetPageRect(PMRect{0, 0, 806, 559});
        Add("APaperSize", a4, Named<APaperSize>("letter", 2));
        Add("APaperSource", Named<APaperSource>("tray", 1), Named<APaperSource>("roll", 2));
        ASettingValueResource photo = Named<APaperType>("photo", 1);
        // Only "photo" gets a category here; "plain" keeps what Create gave it.
        value_cast<APaperType>(photo)->SetCategory(AQWString("photo-papers"));
        Add("APaperType", photo, Named<APaperType>("plain", 2));
    }

    // The returned pointer is borrowed from the job. A tag "APaperSize" gives the setting the code
    // "S.APaperSize".
    ASetting* Add(char const* typeTag, ASettingValueResource const& first,
                  ASettingValueResource const& second) {
        const std::string code = std::string("S.") + typeTag;
        auto setting =
            std::make_unique<ASetting>(AQWString(code.c_str()), AQWString(code.c_str()), false);
        setting->SetTypeTag(AQWString(typeTag));
        setting->SetDefaultValidValues(ValuePick<ASettingValueResource>({first, second}, first));
        // Taken before release(), which leaves the unique_ptr null.
        ASetting* raw = setting.get();
        job->AddSetting(setting.release());
        settings.push_back(raw);
        firsts.push_back(first);
        seconds.push_back(second);
        return raw;
    }
};

// A setting outside any job, of the given code name and value class.
inline std::unique_ptr<ASetting> LoneSetting(char const* codeName, char const* typeTag) {
    // The caller owns the result, and unlike AEveryClassJob::Add this sets no valid values.
    auto setting = std::make_unique<ASetting>(AQWString(codeName), AQWString(codeName), false);
    setting->SetTypeTag(AQWString(typeTag));
    return setting;
}

// A counted fake container: answers and side effects set per test, calls recorded in a shared
// log as "<name>.<op>", its destruction too.
class AFakeContainer : public ISettingsContainer {
public:
    // The log is borrowed and must outlive the container, since the destructor still writes to it.
    AFakeContainer(std::string name, std::vector<std::string>* log) : fName(name), fLog(log) {}
    ~AFakeContainer() override { Note("gone"); }

    bool IsSettingPresent(ASetting const&) const override {
        // Logged before the throw, so a failing call shows up in the log too.
        Note("present");
        if (fail) throw std::runtime_error("member failed");
        return present;
    }
    bool ReadSettingValue(ASetting const&, ASettingValueResource& value) const override {
        Note("read");
        if (fail) throw std::runtime_error("member failed");
        // Independent of readAnswer: with the defaults value stays as the caller passed it, even
        // if readAnswer is true. Set readEmpties to have an empty readGives overwrite it.
        if (!readGives.empty() || readEmpties) value = readGives;
        return readAnswer;
    }
    bool WriteSettingValue(ASetting const&, ASettingValueResource const& value) override {
        Note("write");
        if (fail) throw std::runtime_error("member failed");
        // Recorded even when writeAnswer is false; a throwing call leaves the previous value here.
        written = value;
        return writeAnswer;
    }
    IKeyValueAccessor* QueryKeyValueAccessor() const override {
        Note("accessor");
        // The caller gets a reference of its own to give back, while the member keeps its own.
        // Without an accessor the answer is null.
        if (accessor) accessor->AddRef();
        return accessor.get();
    }

    bool present = false;
    bool readAnswer = false;
    bool readEmpties = false;
    ASettingValueResource readGives;
    bool writeAnswer = true;
    // Makes the presence, read and write calls throw; QueryKeyValueAccessor ignores it.
    bool fail = false;
    ASettingValueResource written;
    ASharedObjectPtr<IKeyValueAccessor> accessor;

private:
    // Can be const because it changes the vector fLog points to, not the container, so the const
    // queries can log as well.
    void Note(char const* op) const { fLog->push_back(fName + "." + op); }
    std::string fName;
    std::vector<std::string>* fLog;
};

}  // namespace containertest

#endif
