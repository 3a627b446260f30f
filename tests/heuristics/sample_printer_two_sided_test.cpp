// Two-sided printing of the sample printer along the print path: CUPS "sides" read into the
// job through the PPD-dictionary container, the facade's answers, and a custom size the
// duplexer cannot turn, after which repairing the job prints one-sided and says so in the
// options and the ticket it writes.
#include <PrintCore/PrintCore.h>
#include <gtest/gtest.h>

#include <string>

#include "containers/ASharedObject.h"
#include "containers/ATicketSettingsContainer.h"
#include "description/DescriptionTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "engine/AJobSettingsServer.h"
#include "engine/EnabledState.h"
#include "engine/ISettingsContainer.h"
#include "foundation/CF_auto_ptr.h"
#include "platform/PrintCoreTestSupport.h"
#include "ppd/APPDDictionarySettingsContainer.h"
#include "tickets/AOstrelTicket.h"
#include "values/APaperSize.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Code;

namespace {

CF_auto_ptr<CFStringRef> CFText(char const* text) {
    return CF_auto_ptr<CFStringRef>(
        CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

// CUPS options in a dictionary, and the container that reads and writes the job there.
struct AOptions {
    AOptions() {
        container.Reset(APPDDictionarySettingsContainer::Create(dictionary.get()));
        EXPECT_TRUE(container);
    }
    void Set(char const* key, char const* value) {
        // The dictionary was made with the CFType callbacks, so it retains key and value itself
        // and the two temporaries may go at the end of this line. An entry already under the key
        // is replaced.
        CFDictionarySetValue(dictionary.get(), CFText(key).get(), CFText(value).get());
    }
    // Answers "-" both for a missing key and for a value that is not a string. The type check has
    // to come before the cast, since the dictionary may hold any CF type.
    std::string Get(char const* key) const {
        CFTypeRef value = CFDictionaryGetValue(dictionary.get(), CFText(key).get());
        if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return "-";
        return qwtest::Text(AQWString(static_cast<CFStringRef>(value)));
    }
    // Declared before the container because the constructor builds the container over this
    // dictionary; members are destroyed in reverse order, so the container goes first.
    CF_auto_ptr<CFMutableDictionaryRef> dictionary{CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)};
    ASharedObjectPtr<ISettingsContainer> container;
};

std::string ValueOf(AJobSettings const& job, char const* codeName) {
    return Code(job.GetSettingValue(AQWString(codeName)));
}

// Makes the custom size the job's paper, in points: 612 by 1000 gives a rectangle from 0,0 to
// bottom 1000, right 612. An ASSERT failure here leaves this helper but not the calling test.
void ChooseSize(AJobSettings& job, double width, double height) {
    ASetting* physical = job.SettingFromCodeName(AQWString("QWPhysicalPaperSize"));
    // Changes go to a clone, so the custom value in the setting's own list keeps its size.
    ASettingValueResource custom = physical->FindValueMatchingCodeName(AQWString("custom")).Clone();
    ASSERT_FALSE(custom.empty());
    // PMRect runs top, left, bottom, right, which is why height comes before width. Paper and page
    // rectangles are equal, so the size has no margins.
    value_cast<APaperSize>(custom)->SetPaperRect(PMRect{0, 0, height, width});
    value_cast<APaperSize>(custom)->SetPageRect(PMRect{0, 0, height, width});
    physical->SetValue(custom, false, false);
    // Gives the size the same weight that the duplexer test gives its setting by hand. The repair
    // that follows is expected to keep the size and give up two-sided printing.
    physical->SetWeight(20);
}

}  // namespace

TEST(SamplePrinterTwoSided, CUPSSidesReadIntoTheJob) {
    // The facade numbers go with the code names: binding booklet is 3 and tablet 2, tumble simplex
    // is 1, duplex 2 and duplex-tumble 3.
    struct Row {
        char const* sides;
        char const* duplex;
        char const* binding;
        char const* tumble;
        bool facadeDuplex;
        int facadeBinding;
        int facadeTumble;
    } const rows[] = {
        // One-sided reads no binding: it stays at its default.
        {"one-sided", "false", "booklet", "simplex", false, 3, 1},
        {"two-sided-long-edge", "true", "booklet", "duplex", true, 3, 2},
        {"two-sided-short-edge", "true", "tablet", "duplex-tumble", true, 2, 3},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.sides);
        // From a job whose own answer differs, so that each read shows.
        for (char const* before : {"false", "true"}) {
            SCOPED_TRACE(before);
            qwtest::SamplePrinter printer;
            AJobSettings& job = printer.Build();
            ASetting* duplex = job.SettingFromCodeName(AQWString("QWDuplex"));
            duplex->SetValue(duplex->FindValueMatchingCodeName(AQWString(before)), false, true);
            job.MakeValid(false, false);
            // Guards the setup: if the job did not start from this answer, the checks after the
            // read could pass without the read doing anything.
            ASSERT_EQ(before, ValueOf(job, "QWDuplex"));

            AOptions options;
            options.Set("sides", row.sides);
            job.ReadFromContainer(*options.container.get(), true);
            // No MakeValid stands between the read and this check, so the read itself has to leave
            // the job consistent.
            EXPECT_TRUE(job.IsValid());
            EXPECT_EQ(row.duplex, ValueOf(job, "QWDuplex"));
            EXPECT_EQ(row.binding, ValueOf(job, "QWBindingMode"));
            EXPECT_EQ(row.tumble, ValueOf(job, "QWTumbleMode"));
            AJobSettingsServer const server(job);
            EXPECT_EQ(row.facadeDuplex, server.GetDuplex());
            EXPECT_EQ(row.facadeBinding, server.GetBindingMode());
            EXPECT_EQ(row.facadeTumble, server.GetTumbleMode());
        }
    }
}

TEST(SamplePrinterTwoSided, WithoutADuplexerATicketsTumbleModeIsReadAsOneSided) {
    qwtest::SamplePrinter printer;
    AJobSettings& job = printer.Build();
    ASetting* installed = job.SettingFromCodeName(AQWString("QWAutoDuplexerInstalled"));
    installed->SetValue(installed->FindValueMatchingCodeName(AQWString("false")), false, true);
    installed->SetWeight(20);
    job.MakeValid(false, false);
    ASSERT_EQ("false", ValueOf(job, "QWDuplex"));
    EXPECT_NE(0u, job.GetSettingEnabledState(AQWString("QWTumbleMode")) &
                      static_cast<unsigned int>(kEnabledStateNotApplicableBit));

    AOptions options;
    options.Set("sides", "two-sided-short-edge");
    job.ReadFromContainer(*options.container.get(), true);
    // One option is split in two here: the tumble half falls back to simplex, while the binding
    // half, tablet for the short edge, is still taken.
    EXPECT_EQ("simplex", ValueOf(job, "QWTumbleMode"));
    EXPECT_EQ("tablet", ValueOf(job, "QWBindingMode"));
    // The ticket's two-sided printing weighs less than the user's duplexer: the repair prints
    // one-sided.
    job.MakeValid(false, false);
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ("false", ValueOf(job, "QWAutoDuplexerInstalled"));
    EXPECT_EQ("false", ValueOf(job, "QWDuplex"));
    EXPECT_FALSE(AJobSettingsServer(job).GetDuplex());
}

TEST(SamplePrinterTwoSided, ASizeTheDuplexerCannotTurnPrintsOneSided) {
    qwtest::SamplePrinter printer;
    AJobSettings& job = printer.Build();
    AOptions read;
    read.Set("sides", "two-sided-short-edge");
    job.ReadFromContainer(*read.container.get(), true);
    ASSERT_EQ("true", ValueOf(job, "QWDuplex"));
    ASSERT_EQ("duplex-tumble", ValueOf(job, "QWTumbleMode"));

    // 8.5 × 13.9 inches: longer than the duplexer turns, within the main tray.
    ChooseSize(job, 612, 1000);
    // The conflict has to be there before the repair, or the checks after MakeValid would prove
    // nothing about it.
    EXPECT_FALSE(job.SettingFromCodeName(AQWString("QWDuplex"))->IsValid());
    job.MakeValid(false, false);
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ("custom", ValueOf(job, "QWPhysicalPaperSize"));
    EXPECT_EQ("false", ValueOf(job, "QWDuplex"));
    EXPECT_EQ("simplex", ValueOf(job, "QWTumbleMode"));
    EXPECT_EQ("manual", ValueOf(job, "QWDuplexFeed"));
    EXPECT_EQ("main-tray", ValueOf(job, "QWPaperSource"));
    EXPECT_EQ(kMutableDisabledState, job.GetSettingEnabledState(AQWString("QWDuplex")));
    AJobSettingsServer const server(job);
    EXPECT_FALSE(server.GetDuplex());
    EXPECT_EQ(1, server.GetTumbleMode());

    // The CUPS options it writes say one-sided, over what they said before.
    AOptions written;
    // Both keys start with two-sided values, so the expected answers show that the write replaces
    // them. Had it skipped or removed a key, Get would return the old text or "-".
    written.Set("sides", "two-sided-short-edge");
    written.Set("QWDuplex", "QWDuplexOnTop");
    job.WriteToContainer(false, *written.container.get(), nullptr, nullptr);
    EXPECT_EQ("one-sided", written.Get("sides"));
    EXPECT_EQ("None", written.Get("QWDuplex"));

    // So does the print-settings ticket: the print system's duplexing number is one-sided,
    // and the job read back from the ticket prints one-sided.
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    AQWString const client("com.qw.test.client");
    AOstrelTicket handle(ticket.get(), false, &client);
    ASharedObjectPtr<ISettingsContainer> tickets;
    tickets.Reset(ATicketSettingsContainer::Create(handle));
    ASSERT_TRUE(tickets);
    job.WriteToContainer(false, *tickets.get(), nullptr, nullptr);
    // Starts at 0, which differs from the expected 1, so a call that left the variable alone would
    // be noticed.
    SInt32 duplexing = 0;
    ASSERT_EQ(noErr,
              PMTicketGetSInt32(ticket.get(), 0, 0,
                                CFSTR("com.apple.print.PrintSettings.PMDuplexing"), &duplexing));
    EXPECT_EQ(1, duplexing);
    // A second job from the same description starts two-sided, as the next check confirms, so a
    // one-sided result after the read has to come from the ticket.
    std::unique_ptr<AJobSettings> fresh = printer.parser.CreateJobSettings(*printer.info);
    ASSERT_EQ("true", ValueOf(*fresh, "QWDuplex"));
    fresh->ReadFromContainer(*tickets.get(), true);
    EXPECT_EQ("false", ValueOf(*fresh, "QWDuplex"));
    EXPECT_EQ("simplex", ValueOf(*fresh, "QWTumbleMode"));
}
