// AOstrelTicket's plain typed operations: each write read back with the stand-in's getter,
// writer and lock; attribute values by type; lists; the string read; the two sub-tickets.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "attributes/AAttribVal.h"
#include "foundation/ValuePick.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/TicketTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
namespace pc = qwplatform::testing;

namespace {

// Writes through AOstrelTicket handles and reads the results back through PrintCore calls and the
// testing hooks, so a write is not judged by the class's own getter alone. The tests reuse one
// key, and a later write replaces the item an earlier one left, whatever its type. Handles built
// with kCustom should stamp that writer on their items, while those built without it stamp a
// default. Failures are compared as the text Raised returns, which pins both the exception's kind
// and its code.
const AQWString kKey("com.qw.test.Key");
const AQWString kSettings(kPMPrintSettingsTicket);
const AQWString kCustom("com.qw.test.custom");

// The caller owns the new number, and a pointer taken with get() from a temporary lasts only to
// the end of the full expression; anything that keeps the number longer needs its own reference.
CF_auto_ptr<CFNumberRef> Integer(SInt32 value) {
    return CF_auto_ptr<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
}

CF_auto_ptr<CFNumberRef> Float(double value) {
    return CF_auto_ptr<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
}

// kCFTypeArrayCallBacks makes the array retain its values, so temporaries passed in as
// Integer(1).get() can go away once the array exists.
CF_auto_ptr<CFArrayRef> Array(std::vector<CFTypeRef> values) {
    return CF_auto_ptr<CFArrayRef>(
        CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()),
                      &kCFTypeArrayCallBacks));
}

// The caller gets the item without a reference to release. EXPECT_EQ records a failed lookup but
// doesn't stop the test, so the result can still be null.
CFTypeRef ItemOf(AOstrelTicket const& ticket) {
    CFTypeRef item = nullptr;
    EXPECT_EQ(noErr, PMTicketGetItem(ticket.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &item));
    return item;
}

TEST(OstrelTicket, PlainWritesCarryTheWriterAndTheLock) {
    AOstrelTicket ticket(kSettings, &kCustom);
    ticket.Add(kKey, AQWString("text"), true);
    CFStringRef s = nullptr;
    ASSERT_EQ(noErr, PMTicketGetCFString(ticket.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &s));
    EXPECT_EQ(AQWString("text"), AQWString(s));
    EXPECT_EQ("com.qw.test.custom", pc::ItemWriter(ticket.GetPMTicketRef(), kKey.GetCFString()));
    EXPECT_TRUE(pc::IsItemLocked(ticket.GetPMTicketRef(), kKey.GetCFString()));

    // PMRect's fields run top, left, bottom, right, so 774 is the bottom and 594 the right;
    // checking the right edge would expose a swap of the two.
    ticket.Add(kKey, PMRect{-18, -18, 774, 594}, false);
    PMRect rect{};
    ASSERT_EQ(noErr, PMTicketGetPMRect(ticket.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &rect));
    EXPECT_EQ(-18, rect.top);
    EXPECT_EQ(594, rect.right);
    // The first write locked this key. Writing again still succeeds and clears the lock, so the
    // flag follows the latest write.
    EXPECT_FALSE(pc::IsItemLocked(ticket.GetPMTicketRef(), kKey.GetCFString()));

    // The two resolutions differ so that exchanged axes would show.
    ticket.Add(kKey, PMResolution{360, 720}, true);
    PMResolution res{};
    ASSERT_EQ(noErr,
              PMTicketGetPMResolution(ticket.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &res));
    EXPECT_EQ(360, res.hRes);
    EXPECT_EQ(720, res.vRes);

    AQWString read("before");
    ticket.Add(kKey, AQWString("again"), false);
    ticket.Get(kKey, &read);
    EXPECT_EQ(AQWString("again"), read);
    // The string read: a missing item or another kind raises its status, the output stays.
    ticket.Add(kKey, PMRect{0, 0, 1, 1}, false);
    // The key holds a rectangle at this point, which gives -9583 for the wrong kind; the absent
    // key gives -9589.
    EXPECT_EQ("Exception -9583", Raised([&] { ticket.Get(kKey, &read); }));
    EXPECT_EQ("Exception -9589", Raised([&] { ticket.Get(AQWString("absent"), &read); }));
    EXPECT_EQ(AQWString("again"), read);
    EXPECT_EQ("BadParameter -50", Raised([&] { ticket.Get(kKey, nullptr); }));

    AOstrelTicket none(static_cast<AQWString const*>(nullptr));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Add(kKey, AQWString("x"), false); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Add(kKey, PMRect{}, false); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Add(kKey, PMResolution{}, false); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Get(kKey, &read); }));
    // With both faults present, the null output is reported ahead of the missing ticket.
    EXPECT_EQ("BadParameter -50", Raised([&] { none.Get(kKey, nullptr); }));
    // Makes the underlying set call fail with -108, which has to reach the caller unchanged as the
    // exception's code.
    pc::InjectFailure(pc::ACall::kTicketSetItem, -108);
    EXPECT_EQ("Exception -108", Raised([&] { ticket.Add(kKey, AQWString("x"), false); }));
}

TEST(OstrelTicket, AttributeValuesByType) {
    // One value to write and a check on the raw item read back; the check receives null when
    // nothing was written.
    struct ACase {
        const char* name;
        AAttribVal value;
        std::function<void(CFTypeRef)> check;
    };
    const std::vector<ACase> cases = {
        {"FLOAT", AAttribVal(Float(2.5).get()),
         [](CFTypeRef item) {
             double d = 0;
             CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberFloat64Type, &d);
             EXPECT_EQ(2.5, d);
             EXPECT_EQ(kCFNumberFloat64Type, CFNumberGetType(static_cast<CFNumberRef>(item)));
         }},
        {"INTEGER", AAttribVal(Integer(-3).get()),
         [](CFTypeRef item) {
             // The number type is checked apart from the value, since CFEqual can accept equal
             // numbers of different types.
             EXPECT_EQ(kCFNumberSInt32Type, CFNumberGetType(static_cast<CFNumberRef>(item)));
             EXPECT_TRUE(CFEqual(item, Integer(-3).get()));
         }},
        {"STRING", AAttribVal(CFSTR("s")),
         [](CFTypeRef item) { EXPECT_TRUE(CFEqual(item, CFSTR("s"))); }},
        {"BOOLEAN", AAttribVal(kCFBooleanTrue),
         [](CFTypeRef item) { EXPECT_EQ(kCFBooleanTrue, item); }},
        {"ARRAY of integers", AAttribVal(Array({Integer(1).get(), Integer(2).get()}).get()),
         [](CFTypeRef item) {
             EXPECT_TRUE(CFEqual(item, Array({Integer(1).get(), Integer(2).get()}).get()));
         }},
        {"empty ARRAY", AAttribVal(std::vector<AAttribVal>{}), [](CFTypeRef item) {
             EXPECT_EQ(nullptr, item);  // nothing written
         }},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        AOstrelTicket ticket(kSettings);
        ticket.Add(kKey, c.value, true);
        CFTypeRef item = nullptr;
        // The status is ignored on purpose: the empty array leaves no item to find, and ItemOf
        // would count that as a failure.
        PMTicketGetItem(ticket.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &item);
        c.check(item);
        if (item != nullptr) {
            EXPECT_EQ("com.qw.print.ostrel",
                      pc::ItemWriter(ticket.GetPMTicketRef(), kKey.GetCFString()));
            EXPECT_TRUE(pc::IsItemLocked(ticket.GetPMTicketRef(), kKey.GetCFString()));
        }
    }
    const UInt8 bytes[] = {1, 2};
    CF_auto_ptr<CFDataRef> data(CFDataCreate(nullptr, bytes, 2));
    // Value types that Add refuses for a single item, each tried on a handle with a ticket and on
    // one without.
    const std::vector<std::pair<const char*, AAttribVal>> refused = {
        {"none", AAttribVal()},
        {"PICK", AAttribVal(ValuePick<AAttribVal>({AAttribVal(CFSTR("a"))}, AAttribVal(CFSTR("a"))))},
        {"DATA", AAttribVal(data.get())},
    };
    AOstrelTicket ticket(kSettings);
    AOstrelTicket none(static_cast<AQWString const*>(nullptr));
    for (const auto& [name, value] : refused) {
        EXPECT_EQ("Internal -30870", Raised([&] { ticket.Add(kKey, value, false); })) << name;
        // The type is judged before the ticket, so this raises Internal and not NotReady. The
        // string further down has an accepted type and does get as far as NotReady.
        EXPECT_EQ("Internal -30870", Raised([&] { none.Add(kKey, value, false); })) << name;
    }
    EXPECT_FALSE(ticket.IsItemPresent(kKey));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Add(kKey, AAttribVal(CFSTR("s")), false); }));
}

TEST(OstrelTicket, ListsByTheFirstValuesType) {
    AOstrelTicket ticket(kSettings, &kCustom);
    std::vector<AAttribVal> integers = {AAttribVal(Integer(4).get()), AAttribVal(Integer(5).get())};
    ticket.Add(kKey, integers.data(), 2, true);
    EXPECT_TRUE(CFEqual(ItemOf(ticket), Array({Integer(4).get(), Integer(5).get()}).get()));
    EXPECT_EQ("com.qw.test.custom", pc::ItemWriter(ticket.GetPMTicketRef(), kKey.GetCFString()));
    EXPECT_TRUE(pc::IsItemLocked(ticket.GetPMTicketRef(), kKey.GetCFString()));

    std::vector<AAttribVal> floats = {AAttribVal(Float(0.5).get()), AAttribVal(Float(1.5).get())};
    ticket.Add(kKey, floats.data(), 1, false);  // only the first `count`
    EXPECT_TRUE(CFEqual(ItemOf(ticket), Array({Float(0.5).get()}).get()));

    std::vector<AAttribVal> flags = {AAttribVal(kCFBooleanTrue), AAttribVal(kCFBooleanFalse)};
    ticket.Add(kKey, flags.data(), 2, false);
    const CFTypeRef bytes = ItemOf(ticket);
    // Booleans are stored as data with one byte per flag, not as an array: two flags give length
    // 2, and the leading true gives byte 1. The assertion stops the test before a wrong type is
    // cast to CFDataRef.
    ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(bytes));
    EXPECT_EQ(2, CFDataGetLength(static_cast<CFDataRef>(bytes)));
    EXPECT_EQ(1, CFDataGetBytePtr(static_cast<CFDataRef>(bytes))[0]);
    EXPECT_EQ("com.qw.test.custom", pc::ItemWriter(ticket.GetPMTicketRef(), kKey.GetCFString()));

    std::vector<AAttribVal> strings = {AAttribVal(CFSTR("a")), AAttribVal(CFSTR("b"))};
    ticket.Add(kKey, strings.data(), 2, false);
    EXPECT_TRUE(CFEqual(ItemOf(ticket), Array({CFSTR("a"), CFSTR("b")}).get()));

    // A mixed list writes nothing.
    ASSERT_EQ(noErr, PMTicketDeleteItem(ticket.GetPMTicketRef(), nullptr, kKey.GetCFString()));
    // The first value makes this an integer list, and the float in second place is rejected even
    // though 2 is a whole number. The code matches the one for a missing ticket, although this
    // handle has one.
    std::vector<AAttribVal> mixed = {AAttribVal(Integer(1).get()), AAttribVal(Float(2).get())};
    EXPECT_EQ("NotReady -30896", Raised([&] { ticket.Add(kKey, mixed.data(), 2, false); }));
    std::vector<AAttribVal> picks = {
        AAttribVal(ValuePick<AAttribVal>({AAttribVal(CFSTR("a"))}, AAttribVal(CFSTR("a"))))};
    EXPECT_EQ("Internal -30870", Raised([&] { ticket.Add(kKey, picks.data(), 1, false); }));
    // The key was deleted before the two rejected lists, so an item found here could only have
    // come from one of them.
    EXPECT_FALSE(ticket.IsItemPresent(kKey));

    // Count 0 on a handle without a ticket returns quietly; a null list with a count does not.
    AOstrelTicket none(static_cast<AQWString const*>(nullptr));
    none.Add(kKey, static_cast<AAttribVal*>(nullptr), 0, false);
    // The null list is reported before the missing ticket; with a real list, the calls below reach
    // the NotReady check for integers and booleans alike.
    EXPECT_EQ("BadParameter -50",
              Raised([&] { none.Add(kKey, static_cast<AAttribVal*>(nullptr), 1, false); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Add(kKey, integers.data(), 2, false); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.Add(kKey, flags.data(), 2, false); }));
}

TEST(OstrelTicket, ConstructorsCopiesAndAssignmentShareTheTicket) {
    AOstrelTicket a(kSettings, &kCustom);
    AOstrelTicket b(a);
    EXPECT_EQ(a.GetPMTicketRef(), b.GetPMTicketRef());
    AOstrelTicket c(static_cast<AQWString const*>(nullptr));
    c = a;
    // Written through c and looked up through a, which shows that assignment shares the ticket and
    // also takes over the writer.
    c.Add(kKey, AQWString("x"), false);
    EXPECT_TRUE(a.IsItemPresent(kKey));
    EXPECT_EQ("com.qw.test.custom", pc::ItemWriter(a.GetPMTicketRef(), kKey.GetCFString()));
    // Three handles now refer to this ticket and its count is still 1, so copying a handle adds no
    // reference to the ticket itself.
    EXPECT_EQ(1, Count(a.GetPMTicketRef()));

    CF_auto_ptr<CFDataRef> xml = a.GetXML();
    AOstrelTicket fromXML(xml.get());
    fromXML.Add(kKey, AQWString("y"), false);
    EXPECT_EQ("", pc::ItemWriter(fromXML.GetPMTicketRef(), kKey.GetCFString()));
    // Parses the same XML into a property list, so the dictionary constructor starts from the same
    // content as the data constructor above.
    CF_auto_ptr<CFPropertyListRef> form(
        CFPropertyListCreateFromXMLData(nullptr, xml.get(), kCFPropertyListImmutable, nullptr));
    AOstrelTicket fromDictionary(static_cast<CFDictionaryRef>(form.get()));
    fromDictionary.Add(kKey, AQWString("z"), false);
    EXPECT_EQ("", pc::ItemWriter(fromDictionary.GetPMTicketRef(), kKey.GetCFString()));
    // A copy of a handle made from a dictionary keeps its writer.
    AOstrelTicket copy(fromDictionary);
    copy.Add(kKey, AQWString("w"), false);
    EXPECT_EQ("", pc::ItemWriter(fromDictionary.GetPMTicketRef(), kKey.GetCFString()));

    const PMTicketRef raw = NewPMTicket(kPMPrintSettingsTicket);
    {
        // True hands over the reference made by NewPMTicket, and false only borrows. The borrowing
        // handle is destroyed first and must leave the count alone, so that the owning one takes
        // it from 1 to 0.
        AOstrelTicket owning(raw, true);
        AOstrelTicket borrowing(owning.GetPMTicketRef(), false);
    }
    EXPECT_EQ(0, Count(raw));
}

TEST(OstrelTicket, SubTicketsCarryTheDefaultWriter) {
    AOstrelTicket parent(AQWString(kPMPageFormatTicket), &kCustom);
    // Until a sub-ticket is added, its getter raises the same code as a read of an absent item.
    EXPECT_EQ("Exception -9589", Raised([&] { parent.GetPaperInfoTicket(); }));
    EXPECT_EQ("Exception -9589", Raised([&] { parent.GetPrintSettingsTicket(); }));
    const PMTicketRef paperInfo = NewPMTicket(kPMPaperInfoTicket);
    const PMTicketRef settings = NewPMTicket(kPMPrintSettingsTicket);
    parent.AddTicket(paperInfo, 0);
    parent.AddTicket(settings, 0);
    // The parent took its own references in AddTicket, so the creator's can be dropped here;
    // releasing before adding would destroy the tickets.
    PMTicketRelease(paperInfo);
    PMTicketRelease(settings);
    {
        AOstrelTicket paper = parent.GetPaperInfoTicket();
        // The getter wraps the very ticket that was added, not a copy, so the write below lands in
        // the parent's sub-ticket.
        EXPECT_EQ(paperInfo, paper.GetPMTicketRef());
        paper.Add(kKey, AQWString("p"), false);
        AOstrelTicket print = parent.GetPrintSettingsTicket();
        EXPECT_EQ(settings, print.GetPMTicketRef());
        print.Add(kKey, PMRect{}, false);
    }
    // Both sub-ticket handles are gone by now, and the one reference left on each ticket is the
    // parent's. The parent must therefore outlive the writer checks that follow.
    EXPECT_EQ(1, Count(paperInfo));
    EXPECT_EQ(1, Count(settings));
    // The parent was built with kCustom, yet items written through its sub-ticket handles carry
    // the default writer.
    EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(paperInfo, kKey.GetCFString()));
    EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(settings, kKey.GetCFString()));
    AOstrelTicket none(static_cast<AQWString const*>(nullptr));
    EXPECT_EQ("NotReady -30896", Raised([&] { none.GetPaperInfoTicket(); }));
}

}  // namespace
