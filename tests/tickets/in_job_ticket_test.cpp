// ASetting::IsInJobTicket: synthetic settings and companions never ask the ticket; other
// settings ask for their item key as the ticket translates it.
#include <PrintCore/PrintCore.h>
#include <gtest/gtest.h>

#include "engine/ASetting.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/TicketTestSupport.h"
#include "values/AIntegerValue.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Checks when a setting reports that a ticket holds it. One test puts a synthetic setting, a
// companion and an ordinary setting through the same handles, adding items between the questions.
// The other writes a translated key and asks again on a handle rebuilt from that ticket's XML.
const AQWString kSettings(kPMPrintSettingsTicket);

TEST(InJobTicket, SyntheticSettingsAndCompanionsAnswerFalseWithoutAsking) {
    ASetting base(AQWString("QWPaperType"), AQWString("Paper type"), false);
    ASetting synthetic(AQWString("QWTotalSidesImaged"), AQWString("Sides"), false);
    synthetic.SetSynthetic();
    ASetting companion(AQWString("QWPaperTypeEnabledState"), AQWString(""), ASettingValueResource(),
                       ValuePick<ASettingValueResource>(), &base);
    AOstrelTicket noTicket(static_cast<AQWString const*>(nullptr));
    // This handle holds no ticket, so false without a raise shows that these two answer before the
    // ticket is reached; the ordinary setting raises.
    EXPECT_FALSE(synthetic.IsInJobTicket(&noTicket));
    EXPECT_FALSE(companion.IsInJobTicket(&noTicket));
    EXPECT_NE("none", Raised([&] { base.IsInJobTicket(&noTicket); }));

    AOstrelTicket ticket(kSettings);
    const ASettingValueResource one(AIntegerValue::CreateFromParameters(1));
    // Items now stand under both settings' own keys, so the false answers below can't come from a
    // missing item.
    ticket.Add(AOstrelTicket::ItemKey(AQWString("QWTotalSidesImaged")), one, false);
    ticket.Add(AOstrelTicket::ItemKey(AQWString("QWPaperTypeEnabledState")), one, false);
    EXPECT_FALSE(synthetic.IsInJobTicket(&ticket));
    EXPECT_FALSE(companion.IsInJobTicket(&ticket));
    EXPECT_FALSE(base.IsInJobTicket(&ticket));
    ticket.Add(AOstrelTicket::ItemKey(AQWString("QWPaperType")), one, false);
    EXPECT_TRUE(base.IsInJobTicket(&ticket));
}

TEST(InJobTicket, TheTumbleModeAnswersThroughTranslation) {
    ASetting tumble(AQWString("QWTumbleMode"), AQWString("Tumble"), false);
    AOstrelTicket ticket(kSettings);
    EXPECT_FALSE(tumble.IsInJobTicket(&ticket));
    // Written through PrintCore under the duplexing key, not QWTumbleMode, so the true answer
    // below has to come through translation.
    ASSERT_EQ(noErr,
              PMTicketSetSInt32(ticket.GetPMTicketRef(), CFSTR("w"),
                                CFSTR("com.apple.print.PrintSettings.PMDuplexing"), 2, false));
    EXPECT_TRUE(tumble.IsInJobTicket(&ticket));
    // A handle read from XML has no tables: only the setting's own item counts.
    CF_auto_ptr<CFDataRef> xml = ticket.GetXML();
    AOstrelTicket plain(xml.get());
    EXPECT_FALSE(tumble.IsInJobTicket(&plain));
    EXPECT_THROW(tumble.IsInJobTicket(nullptr), AQWBadParameterException);
}

}  // namespace
