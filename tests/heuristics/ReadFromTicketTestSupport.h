// Test support for the read-from-ticket heuristics: paper sizes with every name and flag,
// enabled states by number, and one setting read from the engine's container double.
#ifndef QW_TESTS_HEURISTICS_READFROMTICKETTESTSUPPORT_H
#define QW_TESTS_HEURISTICS_READFROMTICKETTESTSUPPORT_H

#include <string>

#include "HeuristicTestSupport.h"
#include "engine/ContainerTestSupport.h"
#include "foundation/FileTestSupport.h"

namespace heuristic_test {

using com_qw_dropwell_util_2_3_3::APaperSize;

struct SizeSpec {
    char const* code;
    double width;
    double height;
    char const* ppd = "";
    char const* alt = "";
    char const* user = nullptr;  // null: the code name
    bool autoDuplex = false;
    bool banner = false;
};

inline ASettingValueResource Size(SizeSpec const& spec) {
    ASettingValueResource value = PaperSize(spec.code, spec.width, spec.height);
    APaperSize* size = value_cast<APaperSize>(value);
    size->SetPPDName(AQWString(spec.ppd));
    size->SetAltCodeName(AQWString(spec.alt));
    size->SetUserName(AQWString(spec.user != nullptr ? spec.user : spec.code));
    size->SetAutoDuplex(spec.autoDuplex);
    size->SetBanner(spec.banner);
    return value;
}

inline APaperSize const& AsSize(ASettingValueResource const& value) {
    return *value_cast<APaperSize>(value);
}

// An enabled-state value of any number.
inline ASettingValueResource StateNumber(char const* codeName, int number) {
    return ASettingValueResource(com_qw_dropwell_util_2_3_3::AIntegerValue::CreateFromParameters(
        AQWString(codeName), AQWString(codeName), number));
}

// Gives the setting the enabled state (a companion holding just that state).
inline void SetState(ASetting* setting, char const* codeName, int number) {
    ASetting* companion = setting->GetEnabledStateSetting(true);
    const ASettingValueResource state = StateNumber(codeName, number);
    companion->SetDefaultValidValues(ValuePick<ASettingValueResource>({state}, state));
    companion->SetValue(state, false, false);
}

// Reads the job from a container that holds value for the setting alone.
inline void ReadOne(AJobSettings& job, char const* codeName, ASettingValueResource const& value,
                    bool raiseWeights = false) {
    engine_test::AMapContainer container;
    container.entries[codeName] = value;
    job.ReadFromContainer(container, raiseWeights);
}

// Makes the fixture print framework bundle known to the process (bundles stay for its life).
inline void LoadPrintFrameworkFixture() {
    CF_auto_ptr<CFBundleRef> bundle(CFBundleCreate(
        nullptr,
        filetest::Url(std::string(QW_FIXTURES_DIR) + "/bundles/PrintFramework.bundle", true)
            .get()));
    ASSERT_NE(bundle.get(), nullptr);
}

}  // namespace heuristic_test

#endif
