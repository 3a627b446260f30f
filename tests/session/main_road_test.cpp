// The library's main road over the sample printer: a session over the printer's PPD, the job
// built from the description and changed, written through the session's print-settings
// container, read into a freshly built job, and the same job restored from the printer
// module's cache. The cache is found through the bundle locator, which keeps its first answer:
// each test is a process of its own.
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "containers/ASharedObject.h"
#include "containers/LocatedDriverTestSupport.h"
#include "containers/StorageTestSupport.h"
#include "description/DescriptionTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "engine/ISettingsContainer.h"
#include "session/APrintSessionImplFactory.h"
#include "session/SessionTestSupport.h"

// The driver's anchor: the main bundle's code is this program.
extern "C" __attribute__((visibility("default"), used)) void _QW_AnchorModule_Dropwell_2_3_3() {}

using namespace com_qw_dropwell_util_2_3_3;
using namespace qwplatform::testing;
using namespace sessiontest;
using qwtest::Code;
using qwtest::Text;

namespace {

// The sample printer's PPD, naming a cache file beside the printer module's descriptions.
std::string SamplePPD(std::string const& cacheName) {
    std::string text = filetest::ReadFile(QW_FIXTURES_DIR "/ppd/qw-sample.ppd");
    std::string const key = "*QWSettingsCache: \"";
    std::string::size_type const start = text.find(key);
    EXPECT_NE(start, std::string::npos);
    if (start == std::string::npos) return text;
    std::string::size_type const value = start + key.size();
    return text.replace(value, text.find('"', value) - value, cacheName);
}

void Choose(AJobSettings& job, char const* codeName, char const* value) {
    ASetting* setting = job.SettingFromCodeName(AQWString(codeName));
    ASSERT_NE(setting, nullptr) << codeName;
    ASettingValueResource const found = setting->FindValueMatchingCodeName(AQWString(value));
    ASSERT_FALSE(found.empty()) << codeName << " " << value;
    setting->SetValue(found, false, true);
    setting->SetWeight(20);
}

}  // namespace

TEST(SessionMainRoad, SamplePrinterThroughPrintSettingsAndTheCache) {
    locatedtest::LocatedDriver driver;
    qwtest::SamplePrinter printer;
    AJobSettings& built = printer.Build();
    locatedtest::LocatedDriver::Plant(driver.cache + "/qw9000.jtz",
                                      storagetest::StoredBytes(built).get());
    std::string const ppdPath = driver.folder / "QW9000.ppd";
    filetest::WriteFile(ppdPath, SamplePPD("qw9000.jtz"));

    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrintSettings> settings(CreatePrintSettings());
    APMOwned<PMPrinter> pmPrinter(
        CreatePrinter(PrinterSpec{"QW_9000", "QW 9000", "usb://QW/9000", ppdPath}));
    SetCurrentPrinter(pm.get(), pmPrinter.get());
    APrintSession session =
        Wrap(APrintSessionImplFactory::Create(pm.get(), settings.get(), nullptr, nullptr));
    EXPECT_EQ("2.3.3", Text(session.GetPrinterVersion()));

    // The cache the PPD names holds the job as built.
    std::unique_ptr<AJobSettings> cached(session.CreateJobSettingsFromCache());
    ASSERT_NE(cached, nullptr);
    storagetest::ExpectSameJobs(built, *cached);

    // A user's choices, the job made valid around them.
    Choose(built, "QWPaperType", "photo-glossy");
    Choose(built, "QWPrintQuality", "i2");
    Choose(built, "QWColorMode", "grayscale");
    Choose(built, "QWSaturation", "i4");
    Choose(built, "QWPaperSource", "rear-tray");
    Choose(built, "QWDuplexFeed", "manual");
    built.MakeValid(false, false);
    ASSERT_TRUE(built.IsValid());
    EXPECT_EQ("photo-glossy", Code(built.GetSettingValue(AQWString("QWPaperType"))));
    EXPECT_EQ("i2", Code(built.GetSettingValue(AQWString("QWPrintQuality"))));

    ASharedObjectPtr<ISettingsContainer> container;
    container.Reset(session.QueryPrintSettingsContainer());
    ASSERT_TRUE(container);
    built.WriteToContainer(false, *container.get(), nullptr, nullptr);

    // The options under their print-system keys, the rest under their code names.
    auto option = [&](char const* key) {
        CFTypeRef value = nullptr;
        CF_auto_ptr<CFStringRef> name(
            CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
        if (PMPrintSettingsGetValue(settings.get(), name.get(), &value) != noErr ||
            value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
            return std::string("-");
        return filetest::String(static_cast<CFStringRef>(value));
    };
    // Settings read-only, used by the application only, or without a store of their own are
    // not written.
    std::pair<char const*, char const*> const options[] = {
        {"MediaType", "photo-glossy"},    {"OutputMode", "i2"},  {"QWColorMode", "grayscale"},
        {"QWAutoDuplexerInstalled", "-"}, {"QWDuplexFeed", "-"}, {"QWDuplexEnabledState", "-"},
        // Two-sided printing off: the tumble mode writes the duplex options.
        {"sides", "one-sided"},           {"QWDuplex", "None"},  {"QWTumbleMode", "-"},
    };
    for (auto const& row : options) EXPECT_EQ(row.second, option(row.first)) << row.first;

    std::unique_ptr<AJobSettings> fresh = printer.parser.CreateJobSettings(*printer.info);
    std::map<std::string, std::string> defaults;
    for (ASetting* setting : *fresh)
        defaults[Text(setting->GetCodeName())] = Code(setting->GetValue());
    fresh->ReadFromContainer(*container.get(), true);

    for (ASetting* setting : *fresh) {
        std::string const name = Text(setting->GetCodeName());
        SCOPED_TRACE(name);
        ASetting const* written = built.SettingFromCodeName(setting->GetCodeName());
        bool const stored = (written->GetTicketAccess() & kTicketWriteOnly) != 0 &&
                            !written->GetUsedByApplication() &&
                            container->IsSettingPresent(*written);
        if (name == "QWAutoDuplexerInstalled") {
            EXPECT_EQ("true", defaults[name]);
            EXPECT_EQ("false", Code(setting->GetValue()));  // the PPD's default choice
        } else if (name == "QWTumbleMode") {
            // Written as the "sides" and "QWDuplex" options, and read back from them: one-sided
            // on glossy photo paper, which the duplexer does not take.
            EXPECT_EQ("simplex", Code(written->GetValue()));
            EXPECT_EQ("simplex", Code(setting->GetValue()));
        } else if (stored && (setting->GetTicketAccess() & kTicketReadOnly) != 0) {
            EXPECT_EQ(Code(written->GetValue()), Code(setting->GetValue()));
        } else {
            EXPECT_EQ(defaults[name], Code(setting->GetValue()));
        }
    }
    // Every setting the user chose came back, but the one used by the application only.
    for (char const* name :
         {"QWPaperType", "QWPrintQuality", "QWColorMode", "QWSaturation", "QWPaperSource"}) {
        EXPECT_EQ(Code(built.GetSettingValue(AQWString(name))),
                  Code(fresh->GetSettingValue(AQWString(name))))
            << name;
    }
    EXPECT_EQ("automatic", Code(fresh->GetSettingValue(AQWString("QWDuplexFeed"))));

    // Without a duplexer the job prints on one side.
    fresh->MakeValid(false, false);
    EXPECT_EQ("false", Code(fresh->GetSettingValue(AQWString("QWDuplex"))));
    EXPECT_EQ("simplex", Code(fresh->GetSettingValue(AQWString("QWTumbleMode"))));
    EXPECT_EQ("photo-glossy", Code(fresh->GetSettingValue(AQWString("QWPaperType"))));
}
