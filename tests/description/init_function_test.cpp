// The initialisation-function registry and the four registered functions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DescriptionTestSupport.h"
#include "description/ACRJSInitFunction.h"
#include "description/AJSInitFunctions.h"
#include "engine/EnabledState.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWExceptions.h"
#include "foundation/AutoResource.h"
#include "runtime/ACRJSHeuristic.h"
#include "values/ABooleanValue.h"
#include "values/AIntegerValue.h"
#include "values/AStringValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Code;
using qwtest::PicksText;
using qwtest::RecordingPrinterInformation;
using qwtest::Text;

namespace {

// Holds the function returned by Create, which arrives with a retain count of one belonging to the
// caller.
typedef AutoResource<IJSInitFunction*> FunctionOwner;

ASettingValueResource Integer(int n) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(n));
}

// The code is the plain text itself, and the same text is the key into printQualities and
// mediaNumbers below.
ASettingValueResource Paper(char const* code) {
    return ASettingValueResource(AStringValue::CreateFromParameters(AQWString(code)));
}

// The first value becomes the default. With no values the default is an empty resource, because
// front() must not be called on an empty vector.
ValuePick<ASettingValueResource> PickOf(std::vector<ASettingValueResource> const& values) {
    return ValuePick<ASettingValueResource>(
        values, values.empty() ? ASettingValueResource() : values.front());
}

// A job of the settings the resolution functions use, and a printer with two paper types of
// three print qualities each.
struct ResolutionJob {
    ResolutionJob() : job(false) {
        // The functions look up other settings by name and throw when one is missing, so they must
        // exist before Run. The user name starts out equal to the code name, which makes a later
        // renaming visible.
        for (char const* name : {"QWPaperType", "QWPrintQuality", "QWMaximumDetail",
                                 "QWInputColorResolution", "QWInputKResolution",
                                 "QWOutputResolution", "QWAppVersionNumber"}) {
            job.AddSetting(new ASetting(AQWString(name), AQWString(name), false));
        }
        // This 7 reappears as the last argument of the recorded media number and resolution calls.
        info.resolutionSelector = Integer(7);
        info.paperTypes = PickOf({Paper("plain"), Paper("photo")});
        // The two papers share qualities 1 and 2, so a pick keyed on the quality alone would mix
        // up their resolutions.
        info.printQualities["plain"] = PickOf({Integer(0), Integer(1), Integer(2)});
        info.printQualities["photo"] = PickOf({Integer(1), Integer(2), Integer(3)});
        info.mediaNumbers["plain"] = 10;
        info.mediaNumbers["photo"] = 20;
        // The fraction separates cutting from rounding: media 10 with quality 1 gives 101.6, which
        // AJSResolutionInitFunction turns into 101 and the simplified function into 102.
        info.outputResolution = [](int media, int quality, int) {
            return PMResolution{media * 10.0 + quality + 0.6, 1.0};
        };
        // Media and quality become the two resolution numbers, so a code such as i20x3 shows which
        // paper and quality produced it.
        info.inputColorResolution = [](int media, int quality, int) {
            return PMResolution{double(media), double(quality)};
        };
        // Joins the quality code and the resolution code, so i1 and 101 give i1@101.
        info.outputResolutionName = [](int, int, std::vector<AQWString> const& codes) {
            return AQWString((Text(codes[0]) + "@" + Text(codes[1])).c_str());
        };
    }
    ASetting* Setting(char const* name) { return job.SettingFromCodeName(AQWString(name)); }
    // Makes a new function for each call, while job and info stay the same. A second Run therefore
    // works on the job as the first one left it.
    void Run(char const* function, char const* setting) {
        FunctionOwner owner(ACRJSInitFunction::Create(AQWString(function)));
        (*owner.get())(*Setting(setting), job, info);
    }
    // Lists code names, each followed by a space. The tests search this text for a name, so they
    // do not depend on the order.
    std::string Dependencies(char const* name) {
        std::vector<ASetting*> list;
        Setting(name)->GetDependencies(list);
        std::string out;
        for (ASetting* s : list) out += Text(s->GetCodeName()) + " ";
        return out;
    }

    AJobSettings job;
    RecordingPrinterInformation info;
};

// Each call is followed by a space, the last one included, so expected texts end with a space too.
std::string Calls(RecordingPrinterInformation const& info) {
    std::string out;
    for (std::string const& call : info.calls) out += call + " ";
    return out;
}

}  // namespace

TEST(InitFunctionRegistry, TheFourNamesMakeNewFunctions) {
    for (char const* name : {"AJSResolutionInitFunction", "AJSResolutionSimplifiedInitFunction",
                             "AJSDruselResolutionSimplifiedInitFunction",
                             "AJSAppVersionInitFunction"}) {
        // Two calls with one name must give two separate objects, each with a single reference, so
        // one holder cannot affect the other's count.
        FunctionOwner first(ACRJSInitFunction::Create(AQWString(name)));
        FunctionOwner second(ACRJSInitFunction::Create(AQWString(name)));
        ASSERT_NE(nullptr, first.get()) << name;
        EXPECT_EQ(1u, first.get()->GetRetainCount()) << name;
        EXPECT_NE(first.get(), second.get()) << name;
    }
    // The cast accepts this class or one derived from it. The temporary owner lives until the end
    // of the full expression, so the pointer is still valid when it is compared.
    EXPECT_NE(nullptr, dynamic_cast<AJSResolutionSimplifiedInitFunction*>(
                           FunctionOwner(ACRJSInitFunction::Create(
                                             AQWString("AJSDruselResolutionSimplifiedInitFunction")))
                               .get()));
    // An empty name is a bad parameter, whereas a name that is merely unknown is reported as not
    // found.
    EXPECT_THROW(ACRJSInitFunction::Create(AQWString("")), AQWBadParameterException);
    EXPECT_THROW(ACRJSInitFunction::Create(AQWString("AJSNoSuchInitFunction")),
                 AQWNotFoundException);
    // Lookup is case-sensitive: a registered name in lower case is not found.
    EXPECT_THROW(ACRJSInitFunction::Create(AQWString("ajsappversioninitfunction")),
                 AQWNotFoundException);
}

TEST(InitFunctionPicks, AnEmptyListLosesItsDefault) {
    ValuePick<ASettingValueResource> pick;
    // Sets a default with no value behind it. MakeVariantPick drops it, so an empty pick never
    // offers a default outside its list.
    pick.defaultVal() = Integer(3);
    ValuePick<ASettingValueResource> const variant = MakeVariantPick(pick);
    EXPECT_TRUE(variant.empty());
    EXPECT_TRUE(variant.defaultVal().empty());
    ValuePick<ASettingValueResource> const one = MakeValuePick(Integer(4));
    ASSERT_EQ(1u, one.values().size());
    // Compares pointers, not contents: the single value and the default are the same object.
    EXPECT_EQ(one.values()[0].get(), one.defaultVal().get());
}

TEST(AppVersionFunction, GivesThePrivateVersionSetting) {
    ResolutionJob r;
    r.info.appVersionNumber = 20303;
    r.Run("AJSAppVersionInitFunction", "QWAppVersionNumber");
    ASetting* s = r.Setting("QWAppVersionNumber");
    EXPECT_EQ("i20303", Code(s->GetValue()));
    EXPECT_EQ(20303, value_cast<AIntegerValue>(s->GetValue())->GetValue());
    EXPECT_TRUE(s->GetUsedByApplication());
    EXPECT_NE(nullptr, s->GetEnabledStateSetting(false));
    EXPECT_EQ("AIntegerValue", Text(s->GetTypeTag()));
    EXPECT_EQ(kPrivateSettingType, s->GetSettingType());
    EXPECT_TRUE(s->IsUnconstrained());
    // The version is the only thing this function asks of the printer information.
    EXPECT_EQ("GetAppVersionNumber ", Calls(r.info));
}

TEST(ResolutionFunction, FillsEachResolutionPerPaperTypeAndQuality) {
    ResolutionJob r;
    r.Run("AJSResolutionInitFunction", "QWOutputResolution");
    // The order shows the nesting: papers outside, qualities inside. The selector is fetched once,
    // the media number once per paper, and each resolution is followed at once by its name. For
    // plain and quality 0 the resolution is 10 * 10 + 0 + 0.6 = 100.6, passed on as 100.
    EXPECT_EQ(
        "SupportsResolutionSettings GetPaperTypeValues GetResolutionSelector "
        "GetPrintQualityValues(plain) GetMediaNumber(plain,7) "
        "GetOutputResolution(10,0,7) GetOutputResolutionName(10,0,i0|100) "
        "GetOutputResolution(10,1,7) GetOutputResolutionName(10,1,i1|101) "
        "GetOutputResolution(10,2,7) GetOutputResolutionName(10,2,i2|102) "
        "GetPrintQualityValues(photo) GetMediaNumber(photo,7) "
        "GetOutputResolution(20,1,7) GetOutputResolutionName(20,1,i1|201) "
        "GetOutputResolution(20,2,7) GetOutputResolutionName(20,2,i2|202) "
        "GetOutputResolution(20,3,7) GetOutputResolutionName(20,3,i3|203) ",
        Calls(r.info));
    ASetting* s = r.Setting("QWOutputResolution");
    // Each pick is shown as its values, a slash and its default. The dummy value comes first and
    // belongs to no condition; then follow three picks for plain and three for photo.
    EXPECT_EQ("dummy value / dummy value | i0@100 / i0@100 | i1@101 / i1@101 | i2@102 / i2@102 | "
              "i1@201 / i1@201 | i2@202 / i2@202 | i3@203 / i3@203",
              PicksText(*s));
    EXPECT_EQ("AStringValue", Text(s->GetTypeTag()));
    EXPECT_EQ(kPublicSettingType, s->GetSettingType());
    EXPECT_EQ(kTicketNoAccess, s->GetTicketAccess());
    // The picks are conditional on paper type and print quality, so both become dependencies.
    std::string const deps = r.Dependencies("QWOutputResolution");
    EXPECT_NE(std::string::npos, deps.find("QWPaperType"));
    EXPECT_NE(std::string::npos, deps.find("QWPrintQuality"));
    // The conditions' values joined the tables of the paper type and print quality.
    EXPECT_FALSE(r.Setting("QWPaperType")->FindValue(AQWString("photo")).empty());

    // Runs on the same job, for another setting. The unconditional pick is now the resolution 0x0
    // instead of the dummy text, and the values are resolutions rather than names.
    r.Run("AJSResolutionInitFunction", "QWInputColorResolution");
    EXPECT_EQ("i0x0 / i0x0 | i10x0 / i10x0 | i10x1 / i10x1 | i10x2 / i10x2 | i20x1 / i20x1 | "
              "i20x2 / i20x2 | i20x3 / i20x3",
              PicksText(*r.Setting("QWInputColorResolution")));
    EXPECT_EQ("AResolutionValue", Text(r.Setting("QWInputColorResolution")->GetTypeTag()));
}

// The output resolution's number given to the printer information is the horizontal
// resolution cut toward zero, saturating at the ends of the 32-bit range, NaN as 0.
TEST(ResolutionFunction, TheOutputResolutionNumberSaturates) {
    struct Case {
        double hRes;
        char const* number;
    };
    // Converting a double outside the int range is undefined in C++, so the limits need explicit
    // handling. 2147483648.0 is one above the maximum and is clamped, while 2147483646.9 is in
    // range and only loses its fraction.
    Case const cases[] = {
        {1e300, "2147483647"},        {-1e300, "-2147483648"},        {NAN, "0"},
        {2147483648.0, "2147483647"}, {-2147483649.5, "-2147483648"}, {-7.9, "-7"},
        {2147483646.9, "2147483646"}};
    for (Case const& c : cases) {
        // A new job for each case keeps picks and recorded calls of earlier cases out of the
        // comparison.
        ResolutionJob r;
        r.info.paperTypes = PickOf({Paper("plain")});
        r.info.printQualities["plain"] = PickOf({Integer(0)});
        double const hRes = c.hRes;
        r.info.outputResolution = [hRes](int, int, int) { return PMResolution{hRes, 1.0}; };
        r.Run("AJSResolutionInitFunction", "QWOutputResolution");
        EXPECT_NE(
            std::string::npos,
            Calls(r.info).find(std::string("GetOutputResolutionName(10,0,i0|") + c.number + ")"))
            << c.hRes << ": " << Calls(r.info);
        // The name is built from the same number, so the clamped value also reaches the setting's
        // pick.
        EXPECT_EQ(std::string("dummy value / dummy value | i0@") + c.number + " / i0@" + c.number,
                  PicksText(*r.Setting("QWOutputResolution")));
    }
}

TEST(ResolutionFunction, WithoutResolutionSettingsTheSettingIsNotApplicable) {
    ResolutionJob r;
    r.info.supportsResolutionSettings = false;
    r.Run("AJSResolutionInitFunction", "QWInputKResolution");
    // The function stops after this one question and never asks for papers or qualities.
    EXPECT_EQ("SupportsResolutionSettings ", Calls(r.info));
    ASetting* s = r.Setting("QWInputKResolution");
    EXPECT_EQ("i0x0 / i0x0", PicksText(*s));
    EXPECT_EQ("notapplicable-hidden / notapplicable-hidden",
              PicksText(*s->GetEnabledStateSetting(false)));
    // The enabled state's default carries the enumerator's integer, and its code is the readable
    // text checked above.
    EXPECT_EQ(static_cast<int>(kNotApplicableHiddenState),
              value_cast<AIntegerValue>(s->GetEnabledStateSetting(false)->GetDefaultValue())
                  ->GetValue());
    // Only the unconditional pick was added, so there is no condition to depend on.
    EXPECT_EQ("", r.Dependencies("QWInputKResolution"));
    EXPECT_EQ(kPublicSettingType, s->GetSettingType());
    EXPECT_EQ(kTicketNoAccess, s->GetTicketAccess());
}

TEST(SimplifiedResolutionFunction, RoundsDoublesAndAttachesTheResetHeuristic) {
    ResolutionJob r;
    r.info.maximumDetail = true;
    engine_test::ATestSVHeuristic::sFactory.Register();
    // Registers the test factory a second time, under the name the simplified function looks up,
    // so the attached heuristic is a test one.
    ACRJSHeuristic<IJSSVHeuristic>::CRRegister("AJSSetValueSetDefaultHeuristic",
                                               &engine_test::ATestSVHeuristic::sFactory);
    r.info.paperTypes = PickOf({Paper("plain")});
    r.info.printQualities["plain"] = PickOf({Integer(0), Integer(1)});
    r.info.outputResolution = [](int, int quality, int) {
        // Chosen so that the order of doubling and rounding shows: 600.4 doubled is 1200.8, giving
        // 1201, while doubling the rounded 600 would give 1200. Likewise 300.6 gives 601, not 602.
        return PMResolution{quality == 0 ? 600.4 : 300.6, 0};
    };
    r.Run("AJSResolutionSimplifiedInitFunction", "QWOutputResolution");
    // Unlike the full function, this one asks about maximum detail and does not request resolution
    // names.
    EXPECT_EQ("SupportsResolutionSettings HasMaximumDetail GetPaperTypeValues "
              "GetResolutionSelector GetPrintQualityValues(plain) GetMediaNumber(plain,7) "
              "GetOutputResolution(10,0,7) GetOutputResolution(10,1,7) ",
              Calls(r.info));
    ASetting* s = r.Setting("QWOutputResolution");
    // "%0.0f" rounds, and with maximum detail the doubled resolution follows each pick.
    EXPECT_EQ("dummy value / dummy value | 600 / 600 | 1201 / 1201 | 301 / 301 | 601 / 601",
              PicksText(*s));
    EXPECT_EQ(kPrivateSettingType, s->GetSettingType());
    EXPECT_EQ(kTicketNoAccess, s->GetTicketAccess());
    // Each quality now has a normal and a doubled pick, and QWMaximumDetail decides between them,
    // so it becomes a dependency as well.
    EXPECT_NE(std::string::npos, r.Dependencies("QWOutputResolution").find("QWMaximumDetail"));
    ASSERT_EQ(1u, r.job.GetSetValueHeuristics().size());
    IJSSVHeuristic* heuristic = r.job.GetSetValueHeuristics()[0].get();
    // A change of print quality is the trigger, and the output resolution is what gets reset.
    EXPECT_EQ("QWPrintQuality", Text(heuristic->GetSourceCodeName()));
    EXPECT_EQ("QWOutputResolution", Text(heuristic->GetTargetCodeName()));
}

TEST(SimplifiedResolutionFunction, ANewPrintQualityResetsTheOutputResolution) {
    ResolutionJob r;
    engine_test::ATestSVHeuristic::sFactory.Register();
    ACRJSHeuristic<IJSSVHeuristic>::CRRegister("AJSSetValueSetDefaultHeuristic",
                                               &engine_test::ATestSVHeuristic::sFactory);
    // Stands for the set-value heuristic of that name: the target takes its default.
    engine_test::Hooks().setValue = [&](IJSSVHeuristic* heuristic, ASettingValueResource,
                                        ASettingValueResource) {
        r.job.SettingFromCodeName(heuristic->GetTargetCodeName())->MakeValid(true);
    };
    // An empty list of papers leaves the loop over papers with nothing to do.
    r.info.paperTypes = PickOf({});
    r.Run("AJSResolutionSimplifiedInitFunction", "QWOutputResolution");
    // No paper type: no pick, but the heuristic all the same.
    EXPECT_EQ("dummy value / dummy value", PicksText(*r.Setting("QWOutputResolution")));
    EXPECT_EQ(1u, r.job.GetSetValueHeuristics().size());

    ResolutionJob q;
    q.info.paperTypes = PickOf({Paper("plain")});
    q.info.printQualities["plain"] = PickOf({Integer(0), Integer(1)});
    q.Run("AJSResolutionSimplifiedInitFunction", "QWOutputResolution");
    ASetting* paper = q.Setting("QWPaperType");
    ASetting* quality = q.Setting("QWPrintQuality");
    ASetting* output = q.Setting("QWOutputResolution");
    // Replaces the hook set above, which looks up its target in r's job. The heuristic now has to
    // act on q's job.
    engine_test::Hooks().setValue = [&](IJSSVHeuristic* heuristic, ASettingValueResource,
                                        ASettingValueResource) {
        q.job.SettingFromCodeName(heuristic->GetTargetCodeName())->MakeValid(true);
    };
    // Paper and quality are set first because the picks for the output resolution are conditional
    // on both.
    paper->SetValue(paper->FindValue(AQWString("plain")), false, true);
    quality->SetValue(quality->FindValue(AQWString("i0")), false, true);
    output->MakeValid(false);
    // Media 10 with quality 0 gives 100.6, which rounds to 101.
    EXPECT_EQ("101", Code(output->GetValue()));
    // The test does not call MakeValid itself after this change, so the move from 101 to 102
    // (101.6 rounded) has to come through the heuristic.
    quality->SetValue(quality->FindValue(AQWString("i1")), true, true);
    EXPECT_EQ("102", Code(output->GetValue()));
}

TEST(SimplifiedResolutionFunction, OtherSettingsAndPrintersWithoutResolutions) {
    ResolutionJob r;
    // For a setting other than the output resolution the simplified function asks no more than
    // whether resolutions are supported, and leaves the single pick 0x0, although the fixture
    // offers papers and qualities.
    r.Run("AJSResolutionSimplifiedInitFunction", "QWInputKResolution");
    EXPECT_EQ("SupportsResolutionSettings ", Calls(r.info));
    ASetting* k = r.Setting("QWInputKResolution");
    EXPECT_EQ("i0x0 / i0x0", PicksText(*k));
    EXPECT_EQ("AResolutionValue", Text(k->GetTypeTag()));
    EXPECT_EQ(kPrivateSettingType, k->GetSettingType());
    // Ticket access is read-write here, while the output resolution has none.
    EXPECT_EQ(kTicketReadWrite, k->GetTicketAccess());

    ResolutionJob none;
    none.info.supportsResolutionSettings = false;
    none.Run("AJSDruselResolutionSimplifiedInitFunction", "QWOutputResolution");
    ASetting* output = none.Setting("QWOutputResolution");
    EXPECT_EQ("SupportsResolutionSettings ", Calls(none.info));
    EXPECT_EQ("dummy value / dummy value", PicksText(*output));
    EXPECT_EQ("notapplicable-hidden / notapplicable-hidden",
              PicksText(*output->GetEnabledStateSetting(false)));
    // The renamed public variant, also without resolution settings.
    EXPECT_EQ(kPublicSettingType, output->GetSettingType());
    // The setting was created with its code name as user name, so this text was put there by the
    // function.
    EXPECT_EQ("Rendering Resolution (ppi)", Text(output->GetUserName()));
    EXPECT_EQ(kTicketNoAccess, output->GetTicketAccess());
    // Without resolution settings the reset heuristic is not attached either, so it need not be
    // registered for this path.
    EXPECT_TRUE(none.job.GetSetValueHeuristics().empty());
}

TEST(SimplifiedResolutionFunction, WithoutTheResetHeuristicTheBuildFails) {
    // The library registers the reset heuristic at load; take it away for this process.
    ACRJSHeuristic<IJSSVHeuristic>::CRUnregister("AJSSetValueSetDefaultHeuristic");
    ResolutionJob r;
    EXPECT_THROW(r.Run("AJSResolutionSimplifiedInitFunction", "QWOutputResolution"),
                 AQWNotFoundException);
    // The picks stay.
    EXPECT_EQ(6u, r.Setting("QWOutputResolution")->GetConditionalValidValues().size());
}

TEST(InitFunctions, AMissingWellKnownSettingFails) {
    AJobSettings job(false);
    // The job holds the output resolution alone, so the function's lookup of the other settings it
    // needs has to fail.
    job.AddSetting(new ASetting(AQWString("QWOutputResolution"), AQWString("o"), false));
    RecordingPrinterInformation info;
    FunctionOwner owner(ACRJSInitFunction::Create(AQWString("AJSResolutionInitFunction")));
    EXPECT_THROW((*owner.get())(*job.SettingFromCodeName(AQWString("QWOutputResolution")), job,
                                info),
                 AQWNotFoundException);
    // The unconditional pick is set before the failing lookup and remains after the exception.
    EXPECT_EQ("dummy value / dummy value",
              PicksText(*job.SettingFromCodeName(AQWString("QWOutputResolution"))));
}
