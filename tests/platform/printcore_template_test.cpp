// Printing Manager templates: entries, defaults, the two kinds of constraint, the XML form and
// bad input.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CFTestSupport.h"
#include "platform/PrintCoreTestSupport.h"

namespace testing_pc = qwplatform::testing;

namespace {

const CFStringRef kKey = CFSTR("com.qw.test.Entry");

// Takes the vector by value because the cast to a pointer to non-const elements needs a vector
// that is not const. The array retains its strings, so it can outlive the vector. An empty vector
// gives an empty array.
CFOwned<CFArrayRef> Strings(std::vector<CFStringRef> values) {
    return CFOwned<CFArrayRef>(CFArrayCreate(nullptr, reinterpret_cast<const void**>(values.data()),
                                             static_cast<CFIndex>(values.size()),
                                             &kCFTypeArrayCallBacks));
}

// CFDataCreate copies the bytes, so the text may be a temporary.
CFOwned<CFDataRef> Bytes(const std::string& text) {
    return CFOwned<CFDataRef>(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                           static_cast<CFIndex>(text.size())));
}

// An entry has to be made before a default can be set. kPMItemNotFound stands for two states here:
// no entry at all, and an entry that has no default yet. Making the same entry again drops the
// default it held.
TEST(PrintCoreTemplate, EntriesNeedMakingAndLoseWhatTheyHeldWhenRemade) {
    ATemplateOwner tpl = NewTemplate();
    CFTypeRef value = CFSTR("untouched");
    EXPECT_EQ(kPMItemNotFound, PMTemplateSetCFDefaultValue(tpl.get(), kKey, CFSTR("x")));
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetCFDefaultValue(tpl.get(), kKey, &value));
    EXPECT_EQ(kPMItemNotFound, PMTemplateRemoveEntry(tpl.get(), kKey));
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), kKey, 3, 4));
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetCFDefaultValue(tpl.get(), kKey, &value));
    ASSERT_EQ(noErr, PMTemplateSetCFDefaultValue(tpl.get(), kKey, CFSTR("x")));
    ASSERT_EQ(noErr, PMTemplateGetCFDefaultValue(tpl.get(), kKey, &value));
    EXPECT_EQ("x", Text(static_cast<CFStringRef>(value)));
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), kKey, 3, 4));
    value = CFSTR("untouched");
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetCFDefaultValue(tpl.get(), kKey, &value));
    EXPECT_EQ("untouched", Text(static_cast<CFStringRef>(value)));
    EXPECT_EQ(noErr, PMTemplateRemoveEntry(tpl.get(), kKey));
    // A template deleted is gone: its address answers paramErr.
    PMTemplateRef raw = tpl.release();
    // PMTemplateDelete takes the address of the pointer and clears it. The owner has to let go of
    // the template first, or it would delete it a second time.
    ASSERT_EQ(noErr, PMTemplateDelete(&raw));
    EXPECT_EQ(nullptr, raw);
}

// An entry holds one constraint at a time, either an array or a list ticket. Setting one kind
// drops the other and gives back its reference, which the ticket's count shows: 1, 2 while held,
// then 1 again.
TEST(PrintCoreTemplate, ArrayAndListTicketConstraintsReplaceEachOther) {
    ATemplateOwner tpl = NewTemplate();
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), kKey, 1, 2));
    ATicketOwner list = NewTicket(CFSTR("com.apple.print.ListTicket"));

    // The array's owner is a temporary that goes at the end of this statement, so the read below
    // works only if the template keeps the array alive itself.
    ASSERT_EQ(noErr, PMTemplateSetCFArrayConstraintValue(tpl.get(), kKey,
                                                         Strings({CFSTR("a")}).get()));
    CFArrayRef array = nullptr;
    PMTicketRef got = nullptr;
    ASSERT_EQ(noErr, PMTemplateGetCFArrayConstraintValue(tpl.get(), kKey, &array));
    EXPECT_EQ(1, CFArrayGetCount(array));
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetListTicketConstraintValue(tpl.get(), kKey, &got));

    ASSERT_EQ(noErr, PMTemplateSetPMTicketListConstraint(tpl.get(), kKey, list.get()));
    EXPECT_EQ(2, testing_pc::RetainCount(list.get()));
    ASSERT_EQ(noErr, PMTemplateGetListTicketConstraintValue(tpl.get(), kKey, &got));
    EXPECT_EQ(list.get(), got);
    array = nullptr;
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetCFArrayConstraintValue(tpl.get(), kKey, &array));
    EXPECT_EQ(nullptr, array);

    ASSERT_EQ(noErr, PMTemplateSetCFArrayConstraintValue(tpl.get(), kKey,
                                                         Strings({CFSTR("b"), CFSTR("c")}).get()));
    EXPECT_EQ(1, testing_pc::RetainCount(list.get()));  // the list ticket was given back
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetListTicketConstraintValue(tpl.get(), kKey, &got));
    // Deleting the template releases a list ticket it holds.
    ASSERT_EQ(noErr, PMTemplateSetPMTicketListConstraint(tpl.get(), kKey, list.get()));
    // The ticket's count is 2 before this, the test's and the template's. Deleting the template
    // must bring it back to 1.
    tpl.reset();
    EXPECT_EQ(1, testing_pc::RetainCount(list.get()));
}

// Builds three entries, one for each thing an entry can hold: a default, an array constraint and a
// list ticket. They are written, loaded into a new template, read back and written again.
TEST(PrintCoreTemplate, XMLFormRoundTripsEntriesWithANaNDefault) {
    ATemplateOwner tpl = NewTemplate();
    // The types 7 and -8 are not read back by a getter here. Only the byte comparison at the end
    // covers them, so that comparison must stay.
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), CFSTR("nan"), 7, -8));
    ASSERT_EQ(noErr, PMTemplateSetCFDefaultValue(tpl.get(), CFSTR("nan"), kCFNumberNaN));
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), CFSTR("array"), 1, 1));
    ASSERT_EQ(noErr, PMTemplateSetCFArrayConstraintValue(tpl.get(), CFSTR("array"),
                                                         Strings({CFSTR("x")}).get()));
    ATicketOwner list = NewTicket(CFSTR("com.apple.print.ListTicket"));
    // The item has a writer and a lock, so the loaded ticket can be checked for more than its
    // value.
    ASSERT_EQ(noErr, PMTicketSetSInt32(list.get(), CFSTR("w"), CFSTR("k"), 5, true));
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), CFSTR("list"), 2, 2));
    ASSERT_EQ(noErr, PMTemplateSetPMTicketListConstraint(tpl.get(), CFSTR("list"), list.get()));

    CFDataRef made = nullptr;
    ASSERT_EQ(noErr, PMTemplateCreateXML(tpl.get(), &made));
    // `made` is used again for the second writing, so the first data needs its owner now.
    CFOwned<CFDataRef> xml(made);
    PMTemplateRef loaded = nullptr;
    ASSERT_EQ(noErr, PMTemplateLoadFromXML(xml.get(), &loaded));
    ATemplateOwner back(loaded);

    CFTypeRef value = nullptr;
    ASSERT_EQ(noErr, PMTemplateGetCFDefaultValue(back.get(), CFSTR("nan"), &value));
    EXPECT_TRUE(CFEqual(value, kCFNumberNaN));
    CFArrayRef array = nullptr;
    ASSERT_EQ(noErr, PMTemplateGetCFArrayConstraintValue(back.get(), CFSTR("array"), &array));
    EXPECT_EQ(1, CFArrayGetCount(array));
    PMTicketRef backList = nullptr;
    ASSERT_EQ(noErr, PMTemplateGetListTicketConstraintValue(back.get(), CFSTR("list"), &backList));
    // Loading builds a ticket of its own instead of finding the old one, so the address must
    // differ.
    EXPECT_NE(list.get(), backList);
    EXPECT_EQ("w", testing_pc::ItemWriter(backList, CFSTR("k")));
    EXPECT_TRUE(testing_pc::IsItemLocked(backList, CFSTR("k")));
    // Written again, the same bytes.
    ASSERT_EQ(noErr, PMTemplateCreateXML(back.get(), &made));
    CFOwned<CFDataRef> again(made);
    EXPECT_TRUE(CFEqual(xml.get(), again.get()));
}

TEST(PrintCoreTemplate, BadTemplatesAndFormsAnswerParamErr) {
    ATemplateOwner good = NewTemplate();
    ASSERT_EQ(noErr, PMTemplateMakeEntry(good.get(), kKey, 1, 1));
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    PMTemplateRef freed = nullptr;
    ASSERT_EQ(noErr, PMTemplateCreate(&freed));
    // Deleting clears `freed`, so the address is saved beforehand to serve as the stale one.
    PMTemplateRef gone = freed;
    ASSERT_EQ(noErr, PMTemplateDelete(&freed));
    // Null, a deleted template and a live ticket are each refused before any use. The ticket shows
    // that a live object of another kind does not pass as a template.
    for (PMTemplateRef bad : {static_cast<PMTemplateRef>(nullptr), gone,
                              reinterpret_cast<PMTemplateRef>(ticket.get())}) {
        CFTypeRef value = nullptr;
        CFArrayRef array = nullptr;
        PMTicketRef list = nullptr;
        CFDataRef xml = nullptr;
        EXPECT_EQ(paramErr, PMTemplateMakeEntry(bad, kKey, 1, 1));
        EXPECT_EQ(paramErr, PMTemplateRemoveEntry(bad, kKey));
        EXPECT_EQ(paramErr, PMTemplateSetCFDefaultValue(bad, kKey, CFSTR("x")));
        EXPECT_EQ(paramErr, PMTemplateGetCFDefaultValue(bad, kKey, &value));
        EXPECT_EQ(paramErr, PMTemplateSetCFArrayConstraintValue(bad, kKey, Strings({}).get()));
        EXPECT_EQ(paramErr, PMTemplateGetCFArrayConstraintValue(bad, kKey, &array));
        EXPECT_EQ(paramErr, PMTemplateSetPMTicketListConstraint(bad, kKey, ticket.get()));
        EXPECT_EQ(paramErr, PMTemplateGetListTicketConstraintValue(bad, kKey, &list));
        EXPECT_EQ(paramErr, PMTemplateCreateXML(bad, &xml));
        // The delete gets a copy of the pointer. A refused delete must leave it unchanged, while a
        // successful one sets it to null.
        PMTemplateRef deleted = bad;
        EXPECT_EQ(paramErr, PMTemplateDelete(&deleted));
        EXPECT_EQ(bad, deleted);
        EXPECT_EQ(nullptr, value);
        EXPECT_EQ(nullptr, xml);
    }
    // The ticket was offered both as a template and as a constraint. No refused call may have kept
    // a reference to it.
    EXPECT_EQ(1, testing_pc::RetainCount(ticket.get()));

    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    // Both type numbers are required, so the cases about constraints start from this valid pair
    // and can fail only because of the constraint.
    const std::string entry = "<key>ValueType</key><integer>1</integer>"
                              "<key>ConstraintType</key><integer>1</integer>";
    // Each form breaks one rule. The value type that is too wide is 4294967296, or 2 to the power
    // of 32: it does not fit in 32 bits, and cutting it down would silently give 0. The last form
    // holds two constraints that are valid alone but may not share an entry.
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"not a property list", "<<<"},
        {"an array root", head + "<array/></plist>"},
        {"entries not a dictionary", head + "<dict><key>Entries</key><string/></dict></plist>"},
        {"an entry not a dictionary",
         head + "<dict><key>Entries</key><dict><key>k</key><true/></dict></dict></plist>"},
        {"no value type",
         head + "<dict><key>Entries</key><dict><key>k</key><dict>"
                "<key>ConstraintType</key><integer>1</integer></dict></dict></dict></plist>"},
        {"a value type too wide",
         head + "<dict><key>Entries</key><dict><key>k</key><dict>"
                "<key>ValueType</key><integer>4294967296</integer>"
                "<key>ConstraintType</key><integer>1</integer></dict></dict></dict></plist>"},
        {"a string constraint type",
         head + "<dict><key>Entries</key><dict><key>k</key><dict>"
                "<key>ValueType</key><integer>1</integer>"
                "<key>ConstraintType</key><string>1</string></dict></dict></dict></plist>"},
        {"an array constraint not an array",
         head + "<dict><key>Entries</key><dict><key>k</key><dict>" + entry +
             "<key>ArrayConstraint</key><dict/></dict></dict></dict></plist>"},
        {"a list ticket that is no ticket",
         head + "<dict><key>Entries</key><dict><key>k</key><dict>" + entry +
             "<key>ListTicket</key><dict/></dict></dict></dict></plist>"},
        {"both constraints",
         head + "<dict><key>Entries</key><dict><key>k</key><dict>" + entry +
             "<key>ArrayConstraint</key><array/><key>ListTicket</key><dict>"
             "<key>TicketType</key><string>L</string></dict></dict></dict></dict></plist>"},
    };
    // Some forms fail only after part of a template could have been built. The same live count
    // after the loop shows that nothing is left behind.
    const long liveBefore = testing_pc::LivePrintCoreObjectCount();
    for (const auto& [name, text] : forms) {
        SCOPED_TRACE(name);
        PMTemplateRef loaded = nullptr;
        EXPECT_EQ(paramErr, PMTemplateLoadFromXML(Bytes(text).get(), &loaded));
        EXPECT_EQ(nullptr, loaded);
    }
    EXPECT_EQ(liveBefore, testing_pc::LivePrintCoreObjectCount());
    PMTemplateRef empty = nullptr;
    // A form without "Entries" is valid and gives an empty template, so only a wrong type under
    // that key is an error.
    ASSERT_EQ(noErr, PMTemplateLoadFromXML(Bytes(head + "<dict/></plist>").get(), &empty));
    ATemplateOwner owner(empty);
}

}  // namespace
