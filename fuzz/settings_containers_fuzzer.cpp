// Bytes read as a ticket's XML and as a property-list dictionary: every setting of a small
// fixed job (one per value class, and a paper type able to learn a custom media) is read
// through the ticket container and the dictionary container; each value read is written to a
// fresh store of the same kind and reads back equal.
#include "FuzzSupport.h"

#include <PrintCore/PrintCore.h>

#include <memory>
#include <vector>

#include "containers/ADictionarySettingsContainer.h"
#include "containers/ASharedObject.h"
#include "containers/ATicketSettingsContainer.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWException.h"
#include "tickets/AOstrelTicket.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperType.h"
#include "values/ASettingValue.h"
#include "values/ASettingValueResource.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using qwfuzz::Owned;

const char* const kTypeNames[] = {"ABooleanValue", "AIntegerValue",    "AOrdinalValue",
                                  "APaperSize",    "APaperSource",     "AResolutionValue",
                                  "ASettingValue", "AStringValue"};

ASettingValueResource Named(const char* typeName, const char* codeName) {
    ASettingValueResource value(ACRSettingValue::Create(typeName));
    static_cast<ASettingValue*>(value.get())->SetCodeName(AQWString(codeName));
    return value;
}

ValuePick<ASettingValueResource> Pick(std::vector<ASettingValueResource> const& values) {
    return ValuePick<ASettingValueResource>(values, values.front());
}

// The fixed job: "F.<class>" settings of one plain value each, and "QWPaperType" (plain,
// dummy-1, glossy) with "QWColorSyncProfile" and "QWPaperTypeSupportsBorderless" depending on
// it, so that a custom media naming dummy-1 and glossy can be learnt.
struct AJob {
    std::unique_ptr<AJobSettings> job{new AJobSettings(false)};
    std::vector<ASetting*> settings;

    AJob() {
        for (const char* type : kTypeNames) {
            ASetting* setting = Add((std::string("F.") + type).c_str(), type);
            setting->SetDefaultValidValues(Pick({Named(type, "one")}));
        }
        ASettingValueResource dummy = Named("APaperType", "dummy-1");
        ASettingValueResource glossy = Named("APaperType", "glossy");
        ASetting* paper = Add("QWPaperType", "APaperType");
        paper->SetDefaultValidValues(Pick({Named("APaperType", "plain"), dummy, glossy}));
        ASetting* profile = Add("QWColorSyncProfile", "ASettingValue");
        job->AddDependency(paper, profile);
        profile->SetDefaultValidValues(Pick({Named("ASettingValue", "a")}));
        profile->SetValidValues({{paper, paper->MakeValueReferenceNoAdd(dummy)}},
                                Pick({Named("ASettingValue", "d")}));
        ASetting* borderless = Add("QWPaperTypeSupportsBorderless", "ABooleanValue");
        job->AddDependency(paper, borderless);
        borderless->SetDefaultValidValues(
            Pick({ASettingValueResource(ABooleanValue::CreateFromParameters(false))}));
        borderless->SetValidValues(
            {{paper, paper->MakeValueReferenceNoAdd(glossy)}},
            Pick({ASettingValueResource(ABooleanValue::CreateFromParameters(true))}));
    }
    ASetting* Add(const char* codeName, const char* typeName) {
        auto setting = std::make_unique<ASetting>(AQWString(codeName), AQWString(codeName), false);
        setting->SetTypeTag(AQWString(typeName));
        ASetting* raw = setting.get();
        job->AddSetting(setting.release());
        settings.push_back(raw);
        return raw;
    }
};

ASharedObjectPtr<ISettingsContainer> Adopt(ISettingsContainer* container) {
    ASharedObjectPtr<ISettingsContainer> handle;
    handle.Reset(container);
    return handle;
}

// Reads every setting from `source`; each value read goes to `fresh` and reads back equal.
void ReadAll(AJob& job, ISettingsContainer const& source, ISettingsContainer& fresh) {
    for (ASetting* setting : job.settings) {
        ASettingValueResource value;
        try {
            source.IsSettingPresent(*setting);
            if (!source.ReadSettingValue(*setting, value) || value.empty()) continue;
        } catch (AQWException const&) {
            continue;
        }
        qwfuzz::Check(fresh.WriteSettingValue(*setting, value), "a value read writes");
        ASettingValueResource back;
        qwfuzz::Check(fresh.ReadSettingValue(*setting, back), "a value written reads");
        qwfuzz::Check(back == value, "a value written reads back equal");
    }
}

void FromTicket(CFDataRef bytes) {
    std::unique_ptr<AOstrelTicket> ticket;
    try {
        ticket.reset(new AOstrelTicket(bytes));
    } catch (AQWException const&) {
        return;
    }
    auto container = Adopt(ATicketSettingsContainer::Create(*ticket));
    qwfuzz::Check(static_cast<bool>(container), "a ticket read makes a container");
    AOstrelTicket freshTicket{AQWString(kPMPrintSettingsTicket)};
    auto fresh = Adopt(ATicketSettingsContainer::Create(freshTicket));
    qwfuzz::Check(static_cast<bool>(fresh), "a new ticket makes a container");
    AJob job;
    ReadAll(job, *container, *fresh);
    // A second read teaches the job nothing more.
    ReadAll(job, *container, *fresh);
}

void FromDictionary(CFDataRef bytes) {
    Owned<CFPropertyListRef> form(CFPropertyListCreateFromXMLData(
        nullptr, bytes, kCFPropertyListMutableContainersAndLeaves, nullptr));
    if (!form || CFGetTypeID(form.get()) != CFDictionaryGetTypeID()) return;
    Owned<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutableCopy(
        nullptr, 0, static_cast<CFDictionaryRef>(form.get())));
    Owned<CFMutableDictionaryRef> empty(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    auto container = Adopt(ADictionarySettingsContainer::Create(dictionary.get()));
    auto fresh = Adopt(ADictionarySettingsContainer::Create(empty.get()));
    qwfuzz::Check(container && fresh, "dictionaries make containers");
    AJob job;
    ReadAll(job, *container, *fresh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    if (!bytes) return 0;
    FromTicket(bytes.get());
    FromDictionary(bytes.get());
    return 0;
}
