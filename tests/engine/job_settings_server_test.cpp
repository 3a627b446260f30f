// AJobSettingsServer over small hand-made jobs: presets and fallbacks, support tests by
// enabled state, the media and the colour queries.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AJobSettings.h"
#include "engine/AJobSettingsServer.h"
#include "engine/ASetting.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWException.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperType.h"
#include "values/ASettingValue.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

// A colour profile as the facade sees one: an id and a mask of pixel formats.
class ATestProfile : public ASettingValue {
public:
    // Profile() creates its values by this name, and the profile search test registers sFactory
    // before it calls Profile().
    static constexpr char kTypeName[] = "ATestProfileForServer";
    static AClassFactory<ATestProfile> sFactory;

    // Copies the two fields when the parameter carries a source, which has to be an ATestProfile
    // as well. Without a source they keep their initial 0 until the test sets them.
    void FinalConstruct(AConstructParam* param) {
        ASettingValue::FinalConstruct(param);
        if (param == nullptr || param->fSource == nullptr) return;
        auto const* source = dynamic_cast<ATestProfile const*>(param->fSource);
        fID = source->fID;
        fPixelFormats = source->fPixelFormats;
    }
    AQWString GetTypeName() const override { return AQWString(kTypeName); }
    // Answers the two tags that the profile queries are tested with and passes any other tag on to
    // the base class.
    bool GetIntegerForKey(AQWString const& tag, int& out) const override {
        if (tag == kProfileIDTag) {
            out = fID;
            return true;
        }
        if (tag == kProfileAllowedPixelFormatTag) {
            out = fPixelFormats;
            return true;
        }
        return ASettingValue::GetIntegerForKey(tag, out);
    }

    int fID = 0;
    int fPixelFormats = 0;
};
ATestProfile::AClassFactory<ATestProfile> ATestProfile::sFactory(ATestProfile::kTypeName);

}  // namespace com_qw_dropwell_util_2_3_3

namespace {

using namespace com_qw_dropwell_util_2_3_3;

std::string Text(AQWString const& text) {
    return text.GetCString();
}

// The setting serves directly as an index into the name table, so it has to lie in 0 to 124.
AQWString Code(JobSetting setting) {
    return AQWString(kSettingCodeNames[setting]);
}

// The code name of such a value is "i" followed by the number. The tests rely on it: Int(1) reads
// as "i1" in the fallback table, and FindValue finds Int(-1) as "i-1".
ASettingValueResource Int(int n) {
    return QWSettingValue::SInt32ToValue(n);
}
ASettingValueResource Bool(bool b) {
    return QWSettingValue::BoolToValue(b);
}
ASettingValueResource Str(char const* text) {
    return QWSettingValue::StringToValue(AQWString(text));
}

ASettingValueResource Ordinal(char const* codeName) {
    ASettingValueResource value(ACRSettingValue::Create(AOrdinalValue::kTypeName));
    // value_cast gives a pointer into the value that the resource holds, so the name set here
    // belongs to the value returned.
    value_cast<AOrdinalValue>(value)->SetCodeName(AQWString(codeName));
    return value;
}

ASettingValueResource Profile(char const* codeName, int id, int pixelFormats) {
    ASettingValueResource value(ACRSettingValue::Create(ATestProfile::kTypeName));
    // The pointer is borrowed from `value`, and the fields are written through it before the
    // resource goes back to the caller.
    ATestProfile* const profile = value_cast<ATestProfile>(value);
    profile->SetCodeName(AQWString(codeName));
    profile->fID = id;
    profile->fPixelFormats = pixelFormats;
    return value;
}

// A paper size whose paper rectangle is `paper` and imageable rectangle `page` (points).
ASettingValueResource Paper(char const* codeName, PMRect paper, PMRect page) {
    ASettingValueResource value = QWSettingValue::CreateMediaSizeValue();
    // `size` points into `value`, so the name and both rectangles set through it belong to the
    // value returned.
    APaperSize* const size = QWSettingValue::ValueToPaperSize(value);
    size->SetCodeName(AQWString(codeName));
    size->SetPaperRect(paper);
    size->SetPageRect(page);
    return value;
}

// Writes top, left, bottom, right, the same order as the PMRect initialisers in these tests, so
// expected texts and rectangles can be compared by eye.
std::string RectText(PMRect const& r) {
    std::ostringstream out;
    // Adding 0.0 turns a negated zero into a plain one.
    out << r.top + 0.0 << "," << r.left + 0.0 << "," << r.bottom + 0.0 << "," << r.right + 0.0;
    return out.str();
}

// A mutable job built setting by setting.
class Job {
public:
    // A setting whose valid values are `values` (default the first); current value the one
    // at `current`, none when it is negative.
    ASetting* Add(JobSetting setting, std::vector<ASettingValueResource> const& values,
                  int current = 0) {
        auto made = std::make_unique<ASetting>(Code(setting), Code(setting), false);
        if (!values.empty()) {
            ValuePick<ASettingValueResource> pick;
            pick.values() = values;
            // The default stays the first value even when `current` picks another one. The level
            // tests use this to tell default getters from current ones.
            pick.defaultVal() = values.front();
            made->SetDefaultValidValues(pick);
            if (current >= 0)
                made->SetValue(values[static_cast<std::size_t>(current)], false, false);
        }
        // release() follows AddSetting, so the unique_ptr still frees the setting if AddSetting
        // throws. Callers use the returned pointer for later changes and do not delete it.
        fJob.AddSetting(made.get());
        return made.release();
    }
    // A setting without valid values holding `value` (none when empty).
    ASetting* Hold(JobSetting setting, ASettingValueResource const& value) {
        // Unlike Add, this sets no valid values and hence no default, so a query for a default
        // finds nothing to read here.
        auto made = std::make_unique<ASetting>(Code(setting), Code(setting), false);
        if (!value.empty()) made->SetValue(value, false, false);
        fJob.AddSetting(made.get());
        return made.release();
    }
    // Gives the setting a companion in `state`.
    void SetState(JobSetting setting, EnabledState state) {
        // The setting must already be in the job, because the result of the name lookup is used at
        // once. Call Add or Hold first.
        ASetting* const companion =
            fJob.SettingFromCodeName(Code(setting))->GetEnabledStateSetting(true);
        // The state travels as a plain integer value, so the enumerator is stored by its number.
        ASettingValueResource const value(AIntegerValue::CreateFromParameters(
            AQWString("state"), AQWString("state"), static_cast<int>(state)));
        ValuePick<ASettingValueResource> pick;
        // The companion gets this one state as its whole list of valid values. A test can call
        // SetState again to move the same setting to another state.
        pick.values() = {value};
        pick.defaultVal() = value;
        companion->SetDefaultValidValues(pick);
        companion->SetValue(value, false, false);
    }
    AJobSettings& get() { return fJob; }
    // Changes made to the job after this call show up in the server's answers, and a test keeps
    // the Job alive for as long as it uses the server.
    AJobSettingsServer Server() const { return AJobSettingsServer(fJob); }

private:
    AJobSettings fJob{false};
};

// "throws <code>" for a library exception, else the answer.
template <class Query>
std::string Answer(Query const& query) {
    // Turns a number, a bool or a string into text, so one table can compare queries of different
    // result types. An exception with code -43 becomes "throws -43"; exceptions outside
    // AQWException pass through and fail the test.
    try {
        std::ostringstream out;
        out << std::boolalpha << query();
        return out.str();
    } catch (AQWException const& failure) {
        return "throws " + std::to_string(failure.GetCode());
    }
}

// --- presets and fallbacks

TEST(JobSettingsServer, PresetsAndFallbacksAsOneTable) {
    // Three jobs: every setting missing; every setting present without a value; every
    // setting holding a value of another class than its query expects.
    Job missing;
    Job unset;
    Job foreign;
    // The settings behind the queries in the table below. A query whose setting is not listed
    // finds it missing in all three jobs, as happens to GetGrayBalanceSupport, whose gray level
    // settings are left out.
    JobSetting const read[] = {kQWPrintQuality,      kQWDuplex,
                               kQWDocumentName,      kQWPageOrientation,
                               kQWImageLayout,       kQWGlossEnhancer,
                               kQWCropLines,         kQWPaperType,
                               kQWPhysicalPaperSize, kQWSelectedPhysicalPaperSize,
                               kQW_AP_ColorMatching, kQWBrightness,
                               kQWOversprayScaling,  kQWEmulatedPrinter,
                               kQWPaperInfo,         kQWColorSyncProfile};
    for (JobSetting setting : read) {
        // The empty resource makes Hold skip SetValue: the setting exists, but it has no current
        // value.
        unset.Hold(setting, ASettingValueResource());
        // An ordinal value for integer queries, an integer for the others.
        bool const integerQuery = setting == kQWPrintQuality || setting == kQWPageOrientation ||
                                  setting == kQWImageLayout || setting == kQWGlossEnhancer ||
                                  setting == kQW_AP_ColorMatching || setting == kQWBrightness ||
                                  setting == kQWOversprayScaling;
        // Int(1) has the code name "i1", which is why the queries for code names answer "i1" in
        // the last column instead of failing.
        foreign.Hold(setting, integerQuery ? Ordinal("ordinal") : Int(1));
    }

    PMResolution const res = {300, 300};
    // One query with its expected text for each of the three jobs. A missing setting often gives
    // another answer than one without a value: GetImageLayoutMode falls back to 5 for the first
    // and reads 0 for the second.
    struct Row {
        char const* query;
        std::function<std::string(AJobSettingsServer const&)> ask;
        std::string whenMissing, whenUnset, whenForeign;
    } const rows[] = {
        {"GetPrintQuality", [](auto& s) { return Answer([&] { return s.GetPrintQuality(); }); },
         "throws -43", "0", "0"},
        {"GetOversprayScale", [](auto& s) { return Answer([&] { return s.GetOversprayScale(); }); },
         "throws -43", "0", "0"},
        {"GetDuplex", [](auto& s) { return Answer([&] { return s.GetDuplex(); }); }, "throws -43",
         "false", "false"},
        {"GetDocumentName",
         [](auto& s) { return Answer([&] { return Text(s.GetDocumentName()); }); }, "throws -43",
         "", ""},
        {"GetPageOrientation",
         [](auto& s) { return Answer([&] { return s.GetPageOrientation(); }); }, "0", "0", "0"},
        {"GetImageLayoutMode",
         [](auto& s) { return Answer([&] { return s.GetImageLayoutMode(); }); }, "5", "0", "0"},
        {"GetGlossEnhancer", [](auto& s) { return Answer([&] { return s.GetGlossEnhancer(); }); },
         "3", "0", "0"},
        {"GetCropLines", [](auto& s) { return Answer([&] { return s.GetCropLines(); }); }, "false",
         "false", "false"},
        {"IsCropLinesSupport",
         [](auto& s) { return Answer([&] { return s.IsCropLinesSupport(); }); }, "false", "true",
         "true"},
        {"GetDefaultBrightnessLevel",
         [](auto& s) { return Answer([&] { return s.GetDefaultBrightnessLevel(); }); },
         "throws -43", "0", "0"},
        {"GetColorMatchingMode",
         [](auto& s) { return Answer([&] { return s.GetColorMatchingMode(); }); }, "-1", "0", "0"},
        {"GetManualBorderlessResolutionAdjustment",
         [](auto& s) {
             // Ten extra points on both axes would enlarge a real paper, yet without usable paper
             // sizes the factor stays at the neutral 1.
             return Answer([&] { return s.GetManualBorderlessResolutionAdjustment(10, 10); });
         },
         "1", "1", "1"},
        {"IsMediaTypeCustom", [](auto& s) { return Answer([&] { return s.IsMediaTypeCustom(); }); },
         "false", "false", "false"},
        {"GetMediaTypeID", [](auto& s) { return Answer([&] { return Text(s.GetMediaTypeID()); }); },
         "throws -43", "", ""},
        {"GetMediaTypeMarginLimitRect",
         [](auto& s) { return Answer([&] { return RectText(s.GetMediaTypeMarginLimitRect()); }); },
         "throws -43", "0,0,0,0", "0,0,0,0"},
        {"GetPhysicalMediaSizePageRect(res)",
         [res](auto& s) {
             return Answer([&] { return RectText(s.GetPhysicalMediaSizePageRect(res)); });
         },
         "throws -43", "0,0,0,0", "0,0,0,0"},
        {"IsLogicalMediaSizeCustom",
         [](auto& s) { return Answer([&] { return s.IsLogicalMediaSizeCustom(); }); }, "throws -43",
         "false", "false"},
        {"GetLogicalMediaSizeCodeName",
         [](auto& s) { return Answer([&] { return Text(s.GetLogicalMediaSizeCodeName()); }); },
         "throws -43", "throws -30896", "i1"},
        {"GetPhysicalMediaSizeSetting(limits, margins)",
         [](auto& s) {
             // The result is a resource and has no text form, so the row asks whether it is empty.
             // In these three jobs the call throws before that question is reached.
             return Answer([&] {
                 return s.GetPhysicalMediaSizeSetting(PMRect{0, 0, 1000, 1000}, PMRect{}).empty();
             });
         },
         "throws -43", "throws -50", "throws -50"},
        {"GetMediaTypeCodeName",
         [](auto& s) { return Answer([&] { return Text(s.GetMediaTypeCodeName()); }); },
         "throws -43", "throws -30896", "i1"},
        {"GetPhysicalMediaSizePageRect(res, limits, margins)",
         [res](auto& s) {
             return Answer([&] {
                 return RectText(
                     s.GetPhysicalMediaSizePageRect(res, PMRect{0, 0, 1000, 1000}, PMRect{}));
             });
         },
         "throws -43", "throws -50", "throws -50"},
        {"GetColorSyncProfileID",
         [](auto& s) { return Answer([&] { return s.GetColorSyncProfileID(); }); }, "throws -43",
         "0", "0"},
        {"GetEmulatedPrinter",
         [](auto& s) { return Answer([&] { return Text(s.GetEmulatedPrinter()); }); }, "", "",
         "i1"},
        {"GetGrayBalanceSupport",
         [](auto& s) { return Answer([&] { return s.GetGrayBalanceSupport(); }); }, "false",
         "false", "false"},
        {"GetSettingES", [](auto& s) { return Answer([&] { return s.GetSettingES(kQWDuplex); }); },
         "throws -43", "65537", "65537"},
    };
    // Each question goes to a newly made server, so no row depends on one asked before it. The
    // trace names the query when one of the three columns differs.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(row.whenMissing, row.ask(missing.Server()));
        EXPECT_EQ(row.whenUnset, row.ask(unset.Server()));
        EXPECT_EQ(row.whenForeign, row.ask(foreign.Server()));
    }
}

// Position 124, the last in the table, is still answered, while -1 and 125 lie just outside its
// two ends and must be refused by every kind of getter.
TEST(JobSettingsServer, OutOfTableSettingsAreRefused) {
    Job job;
    job.Add(kQWSupportedCustomMedia, {Int(4)});
    AJobSettingsServer const server = job.Server();
    EXPECT_EQ(4, server.GetSettingIntegerVal(kQWSupportedCustomMedia));
    for (int outside : {-1, 125, 1000}) {
        SCOPED_TRACE(outside);
        JobSetting const setting = static_cast<JobSetting>(outside);
        EXPECT_THROW(server.GetSettingIntegerVal(setting), AQWBadParameterException);
        EXPECT_THROW(server.GetSettingBoolVal(setting), AQWBadParameterException);
        EXPECT_THROW(server.GetSettingStringVal(setting), AQWBadParameterException);
        EXPECT_THROW(server.GetSettingES(setting), AQWBadParameterException);
        // Starting from 7 shows that GetMinMax sets both bounds to zero even when it goes on to
        // throw for a setting outside the table.
        short min = 7, max = 7;
        EXPECT_THROW(server.GetMinMax(setting, min, max), AQWBadParameterException);
        EXPECT_EQ(0, min);
        EXPECT_EQ(0, max);
    }
}

TEST(JobSettingsServer, SixteenBitGettersKeepTheLowBitsAndEveryQueryReadsAfresh) {
    Job job;
    ASetting* const overspray = job.Add(kQWOversprayScaling, {Int(70000), Int(-1)});
    job.Add(kQWPrintQuality, {Int(70000)});
    AJobSettingsServer const server = job.Server();
    // A copy made before the value changes. It has to see the later change as well, so neither
    // server may keep an answer it has read.
    AJobSettingsServer const copy = server;
    // 70000 is 0x11170, and its low 16 bits, 0x1170, are 4464.
    EXPECT_EQ(4464, server.GetOversprayScale());
    EXPECT_EQ(70000, server.GetPrintQuality());  // 32-bit getters are whole
    // Selects the second valid value by its code name. The copied server then answers -1, which
    // fits into 16 bits unchanged.
    overspray->SetValue(overspray->FindValue(AQWString("i-1")), false, false);
    EXPECT_EQ(-1, copy.GetOversprayScale());
}

// --- GetMinMax

TEST(JobSettingsServer, MinMaxKeepsZeroInsideAndSaturatesWholeBounds) {
    // Both bounds begin at zero and can only widen: 3, 7, 9 give 0 to 9, and -10, -2 give -10 to
    // 0. Values beyond 16 bits stop at the limit, so 40000 gives 32767 and not the -25536 that
    // dropping high bits would give. The same two large values in either order show that a later,
    // smaller value does not pull the bound back.
    struct Case {
        std::vector<int> values;
        short min, max;
    } const cases[] = {
        {{3, 7, 9}, 0, 9},          {{}, 0, 0},
        {{1, 5, 10}, 0, 10},        {{-10, -2}, -10, 0},
        {{40000}, 0, 32767},        {{40000, 30000}, 0, 32767},
        {{30000, 40000}, 0, 32767}, {{-40000, 40000}, -32768, 32767},
        {{70000, 5}, 0, 32767},
    };
    for (Case const& c : cases) {
        std::ostringstream trace;
        for (int v : c.values) trace << v << " ";
        SCOPED_TRACE(trace.str());
        Job job;
        std::vector<ASettingValueResource> values;
        for (int v : c.values) values.push_back(Int(v));
        // For the case without numbers, Add leaves out the valid values: the setting is present,
        // and both bounds come back as zero instead of an exception.
        job.Add(kQWBrightness, values);
        // Starting from 1 shows that a zero result was written by GetMinMax and not left over from
        // here.
        short min = 1, max = 1;
        job.Server().GetMinMax(kQWBrightness, min, max);
        EXPECT_EQ(c.min, min);
        EXPECT_EQ(c.max, max);
    }

    // Values that answer no "IntValue" change no bound.
    Job mixed;
    // Even the text "12" is not converted to a number, so both bounds stay at zero.
    mixed.Add(kQWSaturation, {Str("12"), Str("x")});
    short min = 1, max = 1;
    mixed.Server().GetMinMax(kQWSaturation, min, max);
    EXPECT_EQ(0, min);
    EXPECT_EQ(0, max);

    Job none;
    EXPECT_THROW(none.Server().GetMinMax(kQWSaturation, min, max), AQWNotFoundException);
    EXPECT_EQ(0, min);
    EXPECT_EQ(0, max);
}

// --- support tests

TEST(JobSettingsServer, SupportTestsByEnabledState) {
    using Test = bool (AJobSettingsServer::*)() const;
    struct Support {
        char const* name;
        JobSetting setting;
        Test test;
        // True when the query answers false for a job without the setting; otherwise the query
        // lets AQWNotFoundException through.
        bool swallows;
    } const supports[] = {
        {"emulated printer", kQWEmulatedPrinter, &AJobSettingsServer::IsEmulatedPrinterSupport,
         true},
        {"crop lines", kQWCropLines, &AJobSettingsServer::IsCropLinesSupport, true},
        {"more passes", kQWMorePasses, &AJobSettingsServer::IsMorePassesSupport, true},
        {"minimize bottom margin", kQWMinimizeBottomMargin,
         &AJobSettingsServer::IsMinimizeBottomMarginSupport, false},
        {"mirror flip", kQWMirrorFlip, &AJobSettingsServer::IsMirrorFlipSupport, false},
        {"quiet mode", kQWQuietMode, &AJobSettingsServer::IsQuietModeSupport, false},
        {"media width sensor", kQWAutoWidthSensor, &AJobSettingsServer::IsMediaWidthSensorSupport,
         false},
    };
    // Of the states tried here, kNotApplicableHiddenState alone takes support away. A disabled
    // state, or the locked hidden one, still counts as supported, and so does a setting without a
    // companion.
    struct State {
        EnabledState state;  // 0: no companion
        bool supported;
    } const states[] = {
        {static_cast<EnabledState>(0), true}, {kMutableEnabledState, true},
        {kMutableDisabledState, true},        {kLockedHiddenState, true},
        {kNotApplicableDisabledState, true},  {kNotApplicableHiddenState, false},
    };
    // Seven support queries times six states make 42 cases, each on a new job, so no companion is
    // carried over from the state before.
    for (Support const& support : supports) {
        SCOPED_TRACE(support.name);
        for (State const& state : states) {
            SCOPED_TRACE(std::to_string(state.state));
            Job job;
            // The same bool values serve every setting, the emulated printer included, because
            // these answers follow the companion's state and not the value.
            job.Add(support.setting, {Bool(true), Bool(false)});
            if (state.state != 0) job.SetState(support.setting, state.state);
            EXPECT_EQ(state.supported, (job.Server().*support.test)());
        }
        // Without the setting there is no state to judge, and here the queries part ways: some
        // answer false, others throw.
        Job empty;
        if (support.swallows)
            EXPECT_FALSE((empty.Server().*support.test)());
        else
            EXPECT_THROW((empty.Server().*support.test)(), AQWNotFoundException);
    }
}

TEST(JobSettingsServer, GuardedGettersReadOnlyWhatIsSupported) {
    for (JobSetting setting : {kQWCropLines, kQWMorePasses}) {
        // Lets the same steps run against both guarded getters, with the setting choosing which
        // one is called.
        auto const get = [setting](AJobSettingsServer const& server) {
            return setting == kQWCropLines ? server.GetCropLines() : server.GetMorePasses();
        };
        Job job;
        job.Add(setting, {Bool(true), Bool(false)});
        EXPECT_TRUE(get(job.Server()));
        // The stored value is still true; the state alone turns the answer to false. The next
        // state brings true back without a new SetValue.
        job.SetState(setting, kNotApplicableHiddenState);
        EXPECT_FALSE(get(job.Server()));
        job.SetState(setting, kNotApplicableDisabledState);
        EXPECT_TRUE(get(job.Server()));
        // A guarded getter answers false for a missing setting, where an unguarded one such as
        // GetDuplex throws.
        Job empty;
        EXPECT_FALSE(get(empty.Server()));
    }
    // The plain getters read the value whatever the state.
    Job job;
    job.Add(kQWMirrorFlip, {Bool(true)});
    job.SetState(kQWMirrorFlip, kNotApplicableHiddenState);
    EXPECT_FALSE(job.Server().IsMirrorFlipSupport());
    EXPECT_TRUE(job.Server().GetMirrorFlip());
}

// --- media

PMRect const kLetterPaper = {-9, -9, 783, 603};
// The imageable area starts at the origin, so the sheet reaches into negative coordinates: 9
// points beyond it at the top, left and right, and 36 at the bottom. The sheet is 792 points high
// and 612 wide.
PMRect const kLetterPage = {0, 0, 747, 594};

// `limits` holds the least height and width in top and left, the greatest in bottom and right. The
// sheet is clamped to them and the margins are then taken off. In the second case the height of
// 792 rises to 900, so the paper runs from -9 to 891 and the page is 900 - 9 - 36 = 855 high. In
// the last case the least height of 800 beats the greatest of 600, leaving 800 - 10 - 30 = 760.
TEST(JobSettingsServer, ClampAndRefitLeaveTheJobsValueUnchanged) {
    Job job;
    job.Add(kQWPhysicalPaperSize, {Paper("letter", kLetterPaper, kLetterPage)});
    AJobSettingsServer const server = job.Server();
    struct Case {
        PMRect limits, margins;
        std::string paper, page;
    } const cases[] = {
        {{252, 216, 1296, 612}, {9, 9, 36, 9}, "-9,-9,783,603", "0,0,747,594"},
        {{900, 216, 1296, 612}, {9, 9, 36, 9}, "-9,-9,891,603", "0,0,855,594"},
        // Greatest bounds below the sheet; a least bound above the greatest one wins.
        {{100, 100, 500, 300}, {0, 0, 0, 0}, "0,0,500,300", "0,0,500,300"},
        {{800, 700, 600, 650}, {10, 20, 30, 40}, "-10,-20,790,680", "0,0,760,640"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.paper);
        // The fitted paper is a separate value that keeps the code name "letter". The pointer
        // comparison below confirms that it is not the job's own value.
        ASettingValueResource const fitted =
            server.GetPhysicalMediaSizeSetting(c.limits, c.margins);
        APaperSize const* const size = QWSettingValue::ValueToPaperSize(fitted);
        EXPECT_EQ(c.paper, RectText(size->GetPaperRect()));
        EXPECT_EQ(c.page, RectText(size->GetPageRect()));
        EXPECT_EQ("letter", Text(fitted.ToCodeString()));
        EXPECT_NE(server.GetPhysicalMediaSizeSetting().get(), fitted.get());
    }
    // Read after all the fits above, these still show the original rectangles, so none of the fits
    // wrote into the job.
    EXPECT_EQ("-9,-9,783,603", RectText(server.GetPhysicalMediaSizePaperRect()));
    EXPECT_EQ("0,0,747,594", RectText(server.GetPhysicalMediaSizePageRect()));
    // Its imageable size at a resolution.
    EXPECT_EQ("0,0,8550,5940",
              RectText(server.GetPhysicalMediaSizePageRect(
                  PMResolution{720, 360}, PMRect{900, 216, 1296, 612}, PMRect{9, 9, 36, 9})));
}

TEST(JobSettingsServer, PaperThatCannotBeCopiedIsRefused) {
    Job job;
    job.Hold(kQWPhysicalPaperSize, Paper("", kLetterPaper, kLetterPage));
    EXPECT_THROW(job.Server().GetPhysicalMediaSizeSetting(PMRect{0, 0, 1000, 1000}, PMRect{}),
                 AQWBadParameterException);
}

// A point is 1/72 inch, so lengths are multiplied by the horizontal resolution over 72 on both
// axes. At 600 by 300 the page height is 747 * 600 / 72 = 6225, and the vertical 300 has no part
// in it. At 720 by 1440 the factor is 10, which takes -9 to -90 and 783 to 7830.
TEST(JobSettingsServer, DeviceUnitsScaleBothAxesByTheHorizontalResolution) {
    Job job;
    job.Add(kQWPhysicalPaperSize, {Paper("letter", kLetterPaper, kLetterPage)});
    AJobSettingsServer const server = job.Server();
    EXPECT_EQ("0,0,6225,4950",
              RectText(server.GetPhysicalMediaSizePageRect(PMResolution{600, 300})));
    EXPECT_EQ("-90,-90,7830,6030",
              RectText(server.GetPhysicalMediaSizePaperRect(PMResolution{720, 1440})));
    // An imageable rectangle away from the origin gives its size at the origin.
    Job moved;
    // This page spans 72 points each way, from 72 to 144 and from 36 to 108. At a horizontal 72
    // the units are points, so the result is 72 by 72 with the offset dropped.
    moved.Add(kQWPhysicalPaperSize,
              {Paper("moved", PMRect{-9, -9, 783, 603}, PMRect{72, 36, 144, 108})});
    EXPECT_EQ("0,0,72,72",
              RectText(moved.Server().GetPhysicalMediaSizePageRect(PMResolution{72, 1})));
}

// The factor is the larger of the height and width ratios, physical plus extra over selected, and
// never falls below 1. Without extras the height wins, 792/747 = 1.060 against 612/594 = 1.030.
// With 36 points of extra width, 648/594 = 1.091 wins instead.
TEST(JobSettingsServer, ManualBorderlessFactorAndItsFallbacks) {
    PMRect const selectedPage = {0, 0, 747, 594};
    PMRect const physicalPage = {0, 0, 792, 612};
    // The paper rectangles stay all zero, so the result can come from the imageable rectangles
    // alone.
    auto const factor = [](PMRect selected, PMRect physical, double extraWidth,
                           double extraHeight) {
        Job job;
        job.Add(kQWSelectedPhysicalPaperSize, {Paper("selected", PMRect{}, selected)});
        job.Add(kQWPhysicalPaperSize, {Paper("physical", PMRect{}, physical)});
        return job.Server().GetManualBorderlessResolutionAdjustment(extraWidth, extraHeight);
    };
    EXPECT_DOUBLE_EQ(792.0 / 747.0, factor(selectedPage, physicalPage, 0, 0));
    EXPECT_DOUBLE_EQ(648.0 / 594.0, factor(selectedPage, physicalPage, 36, 0));  // width wins
    EXPECT_DOUBLE_EQ(1.0, factor(physicalPage, selectedPage, 0, 0));             // physical smaller
    // A selected page without height or width has no ratio to offer, so the factor falls back to 1
    // instead of dividing by zero.
    EXPECT_DOUBLE_EQ(1.0, factor(PMRect{}, physicalPage, 0, 0));  // selected of no size

    // The selected size holds an integer and not a paper size. This too leads to the factor 1 and
    // not to an exception.
    Job wrongClass;
    wrongClass.Add(kQWSelectedPhysicalPaperSize, {Int(1)});
    wrongClass.Add(kQWPhysicalPaperSize, {Paper("physical", PMRect{}, physicalPage)});
    EXPECT_DOUBLE_EQ(1.0, wrongClass.Server().GetManualBorderlessResolutionAdjustment(0, 0));
}

TEST(JobSettingsServer, CustomMediaTypeReportsItsFactoryMedia) {
    ASettingValueResource const plain = QWSettingValue::CreateMediaTypeValue();
    APaperType* const plainType = QWSettingValue::ValueToPaperType(plain);
    plainType->SetCodeName(AQWString("plain"));
    plainType->SetPrinterID(AQWString("PT-1"));
    // Four different numbers, so a margin read from the wrong side would show in the expected
    // text.
    plainType->SetMarginLimitation(PMRect{3, 4, 5, 6});
    ASettingValueResource const custom = QWSettingValue::CreateMediaTypeValue();
    APaperType* const customType = QWSettingValue::ValueToPaperType(custom);
    customType->SetCodeName(AQWString("custom-glossy-1"));
    // The custom flag and the original media name work together: once this type is selected, the
    // code name query reports "glossy" and not the type's own name.
    customType->SetCustomMedia(true);
    customType->SetOriginalMediaName(AQWString("glossy"));

    Job job;
    // The plain type comes first and is therefore current. The pointer is kept so that the test
    // can switch to the custom type later.
    ASetting* const type = job.Add(kQWPaperType, {plain, custom});
    job.Add(kQWPaperSource, {Ordinal("tray-1")});
    AJobSettingsServer const server = job.Server();
    EXPECT_FALSE(server.IsMediaTypeCustom());
    EXPECT_EQ("plain", Text(server.GetMediaTypeCodeName()));
    EXPECT_EQ("PT-1", Text(server.GetMediaTypeID()));
    EXPECT_EQ("3,4,5,6", RectText(server.GetMediaTypeMarginLimitRect()));
    EXPECT_EQ("tray-1", Text(server.GetPaperSourceCodeName()));

    // The server made earlier is asked again after the switch and has to answer for the custom
    // type.
    type->SetValue(custom, false, false);
    EXPECT_TRUE(server.IsMediaTypeCustom());
    EXPECT_EQ("glossy", Text(server.GetMediaTypeCodeName()));
    // The setting query hands out the selected value itself, so its own code name is still visible
    // here, unlike in the code name query above.
    EXPECT_EQ("custom-glossy-1", Text(server.GetMediaTypeSetting().ToCodeString()));
}

// --- colour

TEST(JobSettingsServer, LevelsCurrentAndDefaultNarrowedToSixteenBits) {
    Job job;
    // The default is the first value, 10, and the index 1 makes 25 the current one, so the two
    // getters cannot be mistaken for each other.
    job.Add(kQWBrightness, {Int(10), Int(25)}, 1);
    // Both numbers lose their high bits: 70000 - 65536 = 4464 for the default and -70000 + 65536 =
    // -4464 for the current value. Levels wrap in this way, whereas GetMinMax stops at the limit.
    job.Add(kQWSaturation, {Int(70000), Int(-70000)}, 1);
    job.Hold(kQWColorTone, ASettingValueResource());  // no value, no valid values
    AJobSettingsServer const server = job.Server();
    EXPECT_EQ(10, server.GetDefaultBrightnessLevel());
    EXPECT_EQ(25, server.GetBrightnessLevel());
    EXPECT_EQ(4464, server.GetDefaultSaturationLevel());
    EXPECT_EQ(-4464, server.GetSaturationLevel());
    EXPECT_EQ(0, server.GetDefaultColorToneLevel());
    EXPECT_EQ(0, server.GetColorToneLevel());

    // Each pair reads its own setting.
    using Level = short (AJobSettingsServer::*)() const;
    // Ties a setting to its getter for the current level and its getter for the default one. A new
    // slider needs a row here to be covered.
    struct Slider {
        JobSetting setting;
        Level current, initial;
    } const sliders[] = {
        {kQWCyanAdjustment, &AJobSettingsServer::GetCyanAdjustmentLevel,
         &AJobSettingsServer::GetDefaultCyanAdjustmentLevel},
        {kQWMagentaAdjustment, &AJobSettingsServer::GetMagentaAdjustmentLevel,
         &AJobSettingsServer::GetDefaultMagentaAdjustmentLevel},
        {kQWYellowAdjustment, &AJobSettingsServer::GetYellowAdjustmentLevel,
         &AJobSettingsServer::GetDefaultYellowAdjustmentLevel},
        {kQWBlackAdjustment, &AJobSettingsServer::GetBlackAdjustmentLevel,
         &AJobSettingsServer::GetDefaultBlackAdjustmentLevel},
        {kQWRedAdjustment, &AJobSettingsServer::GetRedAdjustmentLevel,
         &AJobSettingsServer::GetDefaultRedAdjustmentLevel},
        {kQWGreenAdjustment, &AJobSettingsServer::GetGreenAdjustmentLevel,
         &AJobSettingsServer::GetDefaultGreenAdjustmentLevel},
        {kQWBlueAdjustment, &AJobSettingsServer::GetBlueAdjustmentLevel,
         &AJobSettingsServer::GetDefaultBlueAdjustmentLevel},
        {kQWColorTone, &AJobSettingsServer::GetColorToneLevel,
         &AJobSettingsServer::GetDefaultColorToneLevel},
    };
    Job sliderJob;
    int n = 1;
    for (Slider const& slider : sliders) {
        // Every slider gets numbers of its own: the first has default 1 and current 101, the
        // eighth 8 and 108. A getter that read another slider's setting would return a wrong
        // number.
        sliderJob.Add(slider.setting, {Int(n), Int(n + 100)}, 1);
        n += 1;
    }
    // The count starts again at 1 so that the second loop expects the numbers in the order in
    // which the first one handed them out.
    n = 1;
    for (Slider const& slider : sliders) {
        SCOPED_TRACE(n);
        EXPECT_EQ(n + 100, (sliderJob.Server().*slider.current)());
        EXPECT_EQ(n, (sliderJob.Server().*slider.initial)());
        n += 1;
    }
}

// Support depends on the presence of the highlight, midtone and shadow settings, not on what they
// hold. With two of them it is false, although one of those has a value.
TEST(JobSettingsServer, GrayBalanceSupportNeedsTheThreeLevelSettings) {
    Job job;
    job.Hold(kQWGrayHighlightLevel, Int(70000));
    job.Hold(kQWGrayMidtoneLevel, ASettingValueResource());
    EXPECT_FALSE(job.Server().GetGrayBalanceSupport());
    // A text gives no integer, so this level reads 0 further down, yet its presence completes the
    // three.
    job.Hold(kQWGrayShadowLevel, Str("not a level"));
    job.SetState(kQWGrayShadowLevel, kNotApplicableHiddenState);
    EXPECT_TRUE(job.Server().GetGrayBalanceSupport());  // neither states nor X and Y count
    EXPECT_EQ(4464, job.Server().GetGrayHighlightLevel());
    EXPECT_EQ(0, job.Server().GetGrayMidtoneLevel());
    EXPECT_EQ(0, job.Server().GetGrayShadowLevel());
    // The X setting was never added. Its getter throws even though support has just been reported,
    // so that answer does not promise X and Y values.
    EXPECT_THROW(job.Server().GetGrayShadowX(), AQWNotFoundException);
}

// Modes 0, 1, 5 and 6 are colour, 2, 3 and 4 are gray, and 7 and -1 are neither. The two queries
// are therefore not opposites: a false from one does not imply a true from the other.
TEST(JobSettingsServer, ColorModeClassification) {
    struct Case {
        int mode;
        bool color, gray;
    } const cases[] = {{0, true, false}, {1, true, false},  {5, true, false},
                       {6, true, false}, {2, false, true},  {3, false, true},
                       {4, false, true}, {7, false, false}, {-1, false, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        Job job;
        job.Add(kQWColorMode, {Int(c.mode)});
        EXPECT_EQ(c.mode, job.Server().GetColorMode());
        EXPECT_EQ(c.color, job.Server().IsColorModeColor());
        EXPECT_EQ(c.gray, job.Server().IsColorModeGray());
    }
    // Without the setting there is no default mode to classify, so both queries throw.
    Job none;
    EXPECT_THROW(none.Server().IsColorModeColor(), AQWNotFoundException);
    EXPECT_THROW(none.Server().IsColorModeGray(), AQWNotFoundException);
}

// Versions are written in hexadecimal digits, so 0x1040 is 10.4.0. From there on the setting's
// value, 2, is reported; below it the answer is -1 even when the job has the setting.
TEST(JobSettingsServer, ColorMatchingIsGatedByTheSystemVersion) {
    Job with;
    with.Add(kQW_AP_ColorMatching, {Int(2)});
    Job without;
    struct Case {
        SInt32 version;  // 0: Gestalt fails
        int withSetting, withoutSetting;
    } const cases[] = {
        {0x1058, 2, -1},  // the stand-in's default
        {0x1039, -1, -1}, {0x103F, -1, -1},
        {0x1040, 2, -1},  {0, -1, -1},  // a failed Gestalt counts as 10.2
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version);
        // The version and the failure are shared by the whole process, so they are cleared before
        // each case; otherwise one case could decide the next.
        qwplatform::testing::ResetCoreServices();
        if (c.version != 0)
            qwplatform::testing::SetSystemVersion(c.version);
        else
            qwplatform::testing::SetGestaltFailure(-5551);
        EXPECT_EQ(c.withSetting, with.Server().GetColorMatchingMode());
        // A job without the setting answers -1 for every version, the same answer that an older
        // system gives.
        EXPECT_EQ(c.withoutSetting, without.Server().GetColorMatchingMode());
    }
}

TEST(JobSettingsServer, ProfileSearchByPixelFormat) {
    // Must come before the first Profile() call, because Profile() creates its values through the
    // type name.
    ATestProfile::sFactory.Register();
    // The handle is kept so that later checks can compare pointers and prove that this very value
    // is returned and stays selected.
    ASettingValueResource const current = Profile("current", 1, 2);
    Job job;
    // The masks are 2 for "current", 1 for "a" and 6, that is 2 and 4, for "b". Bit 2 is thus
    // shared by two profiles and bit 8 belongs to none.
    ASetting* const setting =
        job.Add(kQWColorSyncProfile, {current, Profile("a", 5, 1), Profile("b", 9, 6)});
    AJobSettingsServer const server = job.Server();
    EXPECT_EQ(1, server.GetColorSyncProfileID());
    EXPECT_EQ(current.get(), server.GetColorSyncProfileSetting().get());
    // Of the three masks, the 6 of "b" alone contains the bit 4, so its id 9 is the answer.
    EXPECT_EQ(9, server.GetColorSyncProfileID(4));
    // Both "current" and "b" allow the format 2. The answer is 1, the id of the selected profile,
    // which is also the first in the list.
    EXPECT_EQ(1, server.GetColorSyncProfileID(2));
    // One shared bit is enough: "a" has bit 1 but not bit 8 and is still found.
    EXPECT_EQ(5, server.GetColorSyncProfileID(1 | 8));
    // No profile has bit 8, and a mask of 0 shares a bit with nothing, so both searches end in an
    // exception rather than in a fallback to the current profile.
    EXPECT_THROW(server.GetColorSyncProfileID(8), AQWInternalException);
    EXPECT_THROW(server.GetColorSyncProfileID(0), AQWInternalException);
    EXPECT_EQ(current.get(), setting->GetValue().get());  // the search selects nothing

    // A missing setting raises another exception than a search without a match, so callers can
    // tell the two apart.
    Job missing;
    EXPECT_THROW(missing.Server().GetColorSyncProfileID(1), AQWNotFoundException);
}

// The printer's name is given out when the setting is supported and has a value. Here the value is
// "model-a", but the hidden state keeps it back.
TEST(JobSettingsServer, EmulatedPrinterByState) {
    Job hidden;
    hidden.Add(kQWEmulatedPrinter, {Ordinal("model-a")});
    hidden.SetState(kQWEmulatedPrinter, kNotApplicableHiddenState);
    EXPECT_EQ("", Text(hidden.Server().GetEmulatedPrinter()));

    // The state allows the setting, but no value is held. The getter still returns normally and
    // does not throw.
    Job unset;
    unset.Hold(kQWEmulatedPrinter, ASettingValueResource());
    unset.SetState(kQWEmulatedPrinter, kMutableEnabledState);
    EXPECT_EQ("", Text(unset.Server().GetEmulatedPrinter()));

    // Same value as in the first job, with an enabled state this time, so the difference in the
    // answer comes from the state alone.
    Job set;
    set.Add(kQWEmulatedPrinter, {Ordinal("model-a")});
    set.SetState(kQWEmulatedPrinter, kMutableEnabledState);
    EXPECT_EQ("model-a", Text(set.Server().GetEmulatedPrinter()));
}

}  // namespace
