// A small job for the media tests: a paper-type setting of real paper types and the black-ink
// and borderless settings, whose valid values are conditioned on the paper type.
#ifndef QW_TESTS_MEDIA_MEDIAJOBSUPPORT_H
#define QW_TESTS_MEDIA_MEDIAJOBSUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/APaperType.h"
#include "values/ASettingValueResource.h"

namespace mediatest {

using com_qw_dropwell_util_2_3_3::ABooleanValue;
using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::APaperType;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

inline ASettingValueResource PaperType(std::string const& code, std::string const& printerID,
                                       int ordinal) {
    ASettingValueResource value(
        com_qw_dropwell_util_2_3_3::ACRSettingValue::Create(APaperType::kTypeName));
    APaperType* paper = value_cast<APaperType>(value);
    paper->SetCodeName(AQWString(code.c_str()));
    paper->SetUserName(AQWString(("Paper " + code).c_str()));
    paper->SetPrinterID(AQWString(printerID.c_str()));
    paper->SetOrdinalValue(ordinal);
    return value;
}

inline ASettingValueResource Bool(bool b) {
    return ASettingValueResource(ABooleanValue::CreateFromParameters(b));
}

// Paper types "plain" (printer id PLAIN), "glossy" (GLOSSY) and "matte" (MATTE). Black ink is
// valid ("true" and "false") except on glossy ("false" only); borderless only on glossy
// ("true" and "false"), elsewhere "false" only.
struct AMediaJob {
    std::unique_ptr<AJobSettings> job;
    ASetting* paperType = nullptr;
    ASettingValueResource plain, glossy, matte;

    explicit AMediaJob(bool withConditionedSettings = true) : job(new AJobSettings(false)) {
        plain = PaperType("plain", "PLAIN", 0);
        glossy = PaperType("glossy", "GLOSSY", 1);
        matte = PaperType("matte", "MATTE", 2);
        paperType = AddSetting("QWPaperType", "APaperType");
        paperType->SetDefaultValidValues(
            ValuePick<ASettingValueResource>({plain, glossy, matte}, plain));
        if (!withConditionedSettings) return;
        ASettingValueResource yes = Bool(true), no = Bool(false);
        AddConditioned("QWPaperTypeSupportsBlackInk", {yes, no}, {no});
        AddConditioned("QWPaperTypeSupportsBorderless", {no}, {yes, no});
    }

    // A job whose "QWPaperType" holds just these values (of any one class).
    explicit AMediaJob(std::vector<ASettingValueResource> const& paperTypes)
        : job(new AJobSettings(false)) {
        paperType = AddSetting("QWPaperType", "APaperType");
        paperType->SetDefaultValidValues(
            ValuePick<ASettingValueResource>(paperTypes, paperTypes.front()));
    }

    ASetting* AddSetting(std::string const& code, std::string const& typeTag) {
        auto setting =
            std::make_unique<ASetting>(AQWString(code.c_str()), AQWString(code.c_str()), false);
        setting->SetTypeTag(AQWString(typeTag.c_str()));
        ASetting* raw = setting.get();
        job->AddSetting(setting.release());
        return raw;
    }

    // A boolean setting depending on the paper type: `others` by default, `onGlossy` when the
    // paper type is glossy.
    void AddConditioned(std::string const& code, std::vector<ASettingValueResource> const& others,
                        std::vector<ASettingValueResource> const& onGlossy) {
        ASetting* setting = AddSetting(code, "ABooleanValue");
        job->AddDependency(paperType, setting);
        setting->SetDefaultValidValues(ValuePick<ASettingValueResource>(others, others.front()));
        ValueRefSet onGlossySet;
        onGlossySet[paperType] = paperType->MakeValueReferenceNoAdd(glossy);
        setting->SetValidValues(onGlossySet,
                                ValuePick<ASettingValueResource>(onGlossy, onGlossy.front()));
    }
};

}  // namespace mediatest

#endif
