// Printing Manager tickets: typed items read back, statuses, bad addresses, sub-tickets, deep
// copies and the property-list form (checked with python3's plistlib).
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/CFTestSupport.h"
#include "platform/PrintCoreTestSupport.h"
#include "platform/TempFolder.h"

namespace testing_pc = qwplatform::testing;

namespace {

// The tests in this file mostly use one key, so a new ticket, or an item that is replaced, keeps
// one case from reading the value of another.
const CFStringRef kKey = CFSTR("com.qw.test.Key");
// Setters record this name as the item's writer, which ItemWriter reads back and the XML form
// carries.
const CFStringRef kClient = CFSTR("com.qw.test.client");

// One row of the setter table: `set` stores a value under kKey and passes on the status, and
// `check` reads it back. `check` returns void because gtest's ASSERT macros need that; a failed
// one leaves only the lambda, not the test.
struct ASetCase {
    const char* name;
    std::function<OSStatus(PMTicketRef)> set;
    std::function<void(PMTicketRef)> check;
};

// Where a setter has a typed getter, the row reads through it. Bytes, arrays and dictionaries are
// read with PMTicketGetItem and taken apart with CoreFoundation calls.
TEST(PrintCoreTicket, EveryTypedSetterIsReadBackByItsGetter) {
    const std::vector<ASetCase> cases = {
        {"CFString",
         [](PMTicketRef t) { return PMTicketSetCFString(t, kClient, kKey, CFSTR("abc"), false); },
         [](PMTicketRef t) {
             CFStringRef s = nullptr;
             ASSERT_EQ(noErr, PMTicketGetCFString(t, 0, 0, kKey, &s));
             EXPECT_EQ("abc", Text(s));
         }},
        {"SInt32",
         [](PMTicketRef t) { return PMTicketSetSInt32(t, kClient, kKey, -7, false); },
         [](PMTicketRef t) {
             // One stored number is read through three getters. As an unsigned value, -7 becomes
             // 4294967296 - 7 = 4294967289, which is 0xFFFFFFF9. The stored object must keep its
             // 32-bit type and not be widened.
             SInt32 i = 0;
             UInt32 u = 0;
             double d = 0;
             ASSERT_EQ(noErr, PMTicketGetSInt32(t, 0, 0, kKey, &i));
             ASSERT_EQ(noErr, PMTicketGetUInt32(t, 0, 0, kKey, &u));
             ASSERT_EQ(noErr, PMTicketGetDouble(t, 0, 0, kKey, &d));
             EXPECT_EQ(-7, i);
             EXPECT_EQ(0xFFFFFFF9u, u);  // the same 32 bits
             EXPECT_EQ(-7.0, d);
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             EXPECT_EQ(kCFNumberSInt32Type, CFNumberGetType(static_cast<CFNumberRef>(item)));
         }},
        {"Double",
         [](PMTicketRef t) { return PMTicketSetDouble(t, kClient, kKey, 2.75, false); },
         [](PMTicketRef t) {
             // 2.75 has an exact binary form, so it can be compared with ==. The integer getter
             // drops the fraction and still answers noErr; rounding would give 3.
             double d = 0;
             SInt32 i = 0;
             ASSERT_EQ(noErr, PMTicketGetDouble(t, 0, 0, kKey, &d));
             ASSERT_EQ(noErr, PMTicketGetSInt32(t, 0, 0, kKey, &i));
             EXPECT_EQ(2.75, d);
             EXPECT_EQ(2, i);
         }},
        {"Boolean",
         [](PMTicketRef t) { return PMTicketSetBoolean(t, kClient, kKey, true, false); },
         [](PMTicketRef t) {
             Boolean b = false;
             ASSERT_EQ(noErr, PMTicketGetBoolean(t, 0, 0, kKey, &b));
             EXPECT_TRUE(b);
         }},
        {"PMRect",
         [](PMTicketRef t) {
             // The rectangle is a local that ends with the lambda, so the ticket has to copy its
             // values. The four numbers differ, so two swapped sides would show: the order is top,
             // left, bottom, right.
             const PMRect r{1, 2, 3, 4};
             return PMTicketSetPMRect(t, kClient, kKey, &r, false);
         },
         [](PMTicketRef t) {
             PMRect r{};
             ASSERT_EQ(noErr, PMTicketGetPMRect(t, 0, 0, kKey, &r));
             EXPECT_EQ(1, r.top);
             EXPECT_EQ(2, r.left);
             EXPECT_EQ(3, r.bottom);
             EXPECT_EQ(4, r.right);
         }},
        {"PMResolution",
         [](PMTicketRef t) {
             const PMResolution r{300, 600};
             return PMTicketSetPMResolution(t, kClient, kKey, &r, false);
         },
         [](PMTicketRef t) {
             PMResolution r{};
             ASSERT_EQ(noErr, PMTicketGetPMResolution(t, 0, 0, kKey, &r));
             EXPECT_EQ(300, r.hRes);
             EXPECT_EQ(600, r.vRes);
         }},
        {"Bytes",
         [](PMTicketRef t) {
             // The zero in the middle shows that the length decides how much is stored: reading up
             // to a terminator would keep one byte instead of three.
             const UInt8 bytes[] = {1, 0, 1};
             return PMTicketSetBytes(t, kClient, kKey, bytes, 3, false);
         },
         [](PMTicketRef t) {
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(item));
             const CFDataRef data = static_cast<CFDataRef>(item);
             ASSERT_EQ(3, CFDataGetLength(data));
             EXPECT_EQ(1, CFDataGetBytePtr(data)[0]);
             EXPECT_EQ(0, CFDataGetBytePtr(data)[1]);
         }},
        {"no Bytes",
         [](PMTicketRef t) { return PMTicketSetBytes(t, kClient, kKey, nullptr, 0, false); },
         [](PMTicketRef t) {
             // A null pointer with length 0 is accepted and stores empty data. The item exists,
             // which is not the same as having no item.
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             EXPECT_EQ(0, CFDataGetLength(static_cast<CFDataRef>(item)));
         }},
        {"SInt32Array",
         [](PMTicketRef t) {
             // The two values have different signs, and the second is the one checked, so both the
             // position and the sign must survive. Each element is stored as a CFNumber.
             const SInt32 values[] = {5, -6};
             return PMTicketSetSInt32Array(t, kClient, kKey, values, 2, false);
         },
         [](PMTicketRef t) {
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             const CFArrayRef array = static_cast<CFArrayRef>(item);
             ASSERT_EQ(2, CFArrayGetCount(array));
             SInt32 second = 0;
             CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 1)),
                              kCFNumberSInt32Type, &second);
             EXPECT_EQ(-6, second);
         }},
        {"DoubleArray",
         [](PMTicketRef t) {
             // Three fractions with exact binary forms; reading the last one shows that the whole
             // count was stored and nothing was cut to an integer.
             const double values[] = {0.5, 1.5, 2.5};
             return PMTicketSetDoubleArray(t, kClient, kKey, values, 3, false);
         },
         [](PMTicketRef t) {
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             const CFArrayRef array = static_cast<CFArrayRef>(item);
             ASSERT_EQ(3, CFArrayGetCount(array));
             double last = 0;
             CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, 2)),
                              kCFNumberFloat64Type, &last);
             EXPECT_EQ(2.5, last);
         }},
        {"CFArray",
         [](PMTicketRef t) {
             const void* strings[] = {CFSTR("a"), CFSTR("b")};
             // The owner gives up its reference when the lambda returns. The read in `check`
             // therefore works only if the ticket holds the array, or a copy of it, by itself.
             CFOwned<CFArrayRef> array(CFArrayCreate(nullptr, strings, 2, &kCFTypeArrayCallBacks));
             return PMTicketSetCFArray(t, kClient, kKey, array.get(), false);
         },
         [](PMTicketRef t) {
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             const CFArrayRef array = static_cast<CFArrayRef>(item);
             ASSERT_EQ(2, CFArrayGetCount(array));
             EXPECT_EQ("b", Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, 1))));
         }},
        {"SetItem of a dictionary with NaN",
         [](PMTicketRef t) {
             // NaN sits inside a container here, so the check that a value fits a property list
             // has to accept it below the top level too. This is also the row that sets the lock
             // flag.
             const void* keys[] = {CFSTR("n")};
             const void* values[] = {kCFNumberNaN};
             CFOwned<CFDictionaryRef> d(CFDictionaryCreate(nullptr, keys, values, 1,
                                                           &kCFTypeDictionaryKeyCallBacks,
                                                           &kCFTypeDictionaryValueCallBacks));
             return PMTicketSetItem(t, kClient, kKey, d.get(), true);
         },
         [](PMTicketRef t) {
             CFTypeRef item = nullptr;
             ASSERT_EQ(noErr, PMTicketGetItem(t, 0, 0, kKey, &item));
             const CFTypeRef n =
                 CFDictionaryGetValue(static_cast<CFDictionaryRef>(item), CFSTR("n"));
             EXPECT_TRUE(CFEqual(n, kCFNumberNaN));
             EXPECT_TRUE(testing_pc::IsItemLocked(t, kKey));
         }},
    };
    // Each case gets a new ticket, because they all write to the same key and a leftover item
    // could hide a setter that stored nothing. The trace adds the case's name to any failure.
    for (const ASetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
        // A failed setter ends the test here, since the reads below would only report the same
        // fault again.
        ASSERT_EQ(noErr, c.set(ticket.get()));
        EXPECT_TRUE(PMTicketContainsItem(ticket.get(), 0, 0, kKey));
        EXPECT_EQ("com.qw.test.client", testing_pc::ItemWriter(ticket.get(), kKey));
        c.check(ticket.get());
    }
}

// The ticket holds one item of each kind, and getters are pointed at the wrong one or at a missing
// key. A wrong kind answers kPMItemTypeMismatch, a missing item kPMItemNotFound, and in both cases
// the caller's variable keeps its preset value.
TEST(PrintCoreTicket, AnotherKindOrAnAbsentItemLeavesTheOutputAlone) {
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    const CFStringRef kString = CFSTR("s"), kNumber = CFSTR("n"), kBool = CFSTR("b"),
                      kRect = CFSTR("r"), kMissing = CFSTR("missing");
    const PMRect rect{1, 2, 3, 4};
    ASSERT_EQ(noErr, PMTicketSetCFString(ticket.get(), kClient, kString, CFSTR("x"), false));
    ASSERT_EQ(noErr, PMTicketSetSInt32(ticket.get(), kClient, kNumber, 1, false));
    ASSERT_EQ(noErr, PMTicketSetBoolean(ticket.get(), kClient, kBool, true, false));
    ASSERT_EQ(noErr, PMTicketSetPMRect(ticket.get(), kClient, kRect, &rect, false));

    // A key to read and the status it should give. The expected status depends on the getter as
    // well, so each loop below lists its own pairs.
    struct ARead {
        CFStringRef key;
        OSStatus expected;
    };
    // Each getter over keys of the wrong kind and a missing key.
    for (const ARead& r : {ARead{kNumber, kPMItemTypeMismatch}, ARead{kMissing, kPMItemNotFound}}) {
        CFStringRef s = CFSTR("untouched");
        EXPECT_EQ(r.expected, PMTicketGetCFString(ticket.get(), 0, 0, r.key, &s));
        EXPECT_EQ("untouched", Text(s));
    }
    // A boolean item does not read as a number, although a number does read as a boolean further
    // down. The conversion goes one way only.
    for (const ARead& r : {ARead{kString, kPMItemTypeMismatch}, ARead{kBool, kPMItemTypeMismatch},
                           ARead{kMissing, kPMItemNotFound}}) {
        SInt32 i = 42;
        UInt32 u = 42;
        double d = 42;
        EXPECT_EQ(r.expected, PMTicketGetSInt32(ticket.get(), 0, 0, r.key, &i));
        EXPECT_EQ(r.expected, PMTicketGetUInt32(ticket.get(), 0, 0, r.key, &u));
        EXPECT_EQ(r.expected, PMTicketGetDouble(ticket.get(), 0, 0, r.key, &d));
        EXPECT_EQ(42, i);
        EXPECT_EQ(42u, u);
        EXPECT_EQ(42, d);
    }
    for (const ARead& r : {ARead{kString, kPMItemTypeMismatch}, ARead{kMissing, kPMItemNotFound}}) {
        // 7 is neither true nor false, so a write of either value would show.
        Boolean b = 7;
        EXPECT_EQ(r.expected, PMTicketGetBoolean(ticket.get(), 0, 0, r.key, &b));
        EXPECT_EQ(7, b);
    }
    for (const ARead& r : {ARead{kString, kPMItemTypeMismatch}, ARead{kNumber, kPMItemTypeMismatch},
                           ARead{kMissing, kPMItemNotFound}}) {
        // The four sides are preset to 9, a value that the stored rectangle does not hold, so a
        // copied side could not be taken for the preset.
        PMRect out{9, 9, 9, 9};
        EXPECT_EQ(r.expected, PMTicketGetPMRect(ticket.get(), 0, 0, r.key, &out));
        EXPECT_EQ(9, out.top);
    }
    // A rectangle is not a resolution.
    PMResolution res{9, 9};
    // Both are stored as groups of numbers, so the getter has to tell them apart and must not take
    // the first two sides of the rectangle as a resolution.
    EXPECT_EQ(kPMItemTypeMismatch, PMTicketGetPMResolution(ticket.get(), 0, 0, kRect, &res));
    EXPECT_EQ(9, res.hRes);
    // A number reads as a boolean by its value.
    Boolean b = false;
    // The stored number is 1, which reads as true; `b` starts out false, so the getter must really
    // have written it.
    EXPECT_EQ(noErr, PMTicketGetBoolean(ticket.get(), 0, 0, kNumber, &b));
    EXPECT_TRUE(b);
    // Other node indices name no item.
    CFTypeRef item = nullptr;
    // Items are found only with both node indices at 0. The two calls change one index each, so
    // each index is shown to count.
    EXPECT_EQ(kPMItemNotFound, PMTicketGetItem(ticket.get(), 1, 0, kString, &item));
    EXPECT_EQ(nullptr, item);
    EXPECT_FALSE(PMTicketContainsItem(ticket.get(), 0, 1, kString));
    // Deleting: absent answers -9589.
    EXPECT_EQ(noErr, PMTicketDeleteItem(ticket.get(), kClient, kString));
    // The second delete of the same key shows that the first one really removed the item.
    // PMTicketReleaseItem removes items in the same way, but takes no client name.
    EXPECT_EQ(kPMItemNotFound, PMTicketDeleteItem(ticket.get(), kClient, kString));
    EXPECT_EQ(noErr, PMTicketReleaseItem(ticket.get(), kNumber));
    EXPECT_EQ(kPMItemNotFound, PMTicketReleaseItem(ticket.get(), kNumber));
    // A value a property list cannot hold is refused.
    CFOwned<CFURLRef> url = StringURL("file:///tmp/");
    // A null item is refused too and does not delete, unlike a null value in
    // PMPrintSettingsSetValue. After both refusals the key must still be absent.
    EXPECT_EQ(paramErr, PMTicketSetItem(ticket.get(), kClient, kKey, url.get(), false));
    EXPECT_EQ(paramErr, PMTicketSetItem(ticket.get(), kClient, kKey, nullptr, false));
    EXPECT_FALSE(PMTicketContainsItem(ticket.get(), 0, 0, kKey));
}

// Each call gets addresses that are not live tickets and must refuse them without reading through
// them. The outputs are preset, and the counts at the end show that nothing was retained, freed or
// leaked.
TEST(PrintCoreTicket, BadAddressesAnswerParamErrAndAreNeverUsed) {
    ATicketOwner good = NewTicket(kPMPrintSettingsTicket);
    // Gives `good` the item that is copied below, so a refused copy can only be due to the other
    // ticket.
    ASSERT_EQ(noErr, PMTicketSetSInt32(good.get(), kClient, kKey, 1, false));
    ATemplateOwner tpl = NewTemplate();
    // The entry must exist, because a missing one would answer kPMItemNotFound. With it in place,
    // the refusal of a list ticket can only be due to the ticket.
    ASSERT_EQ(noErr, PMTemplateMakeEntry(tpl.get(), kKey, 1, 1));
    APMOwned<PMPrintSession> session(testing_pc::CreateSession());
    PMTicketRef freed = nullptr;
    // Creates and frees a ticket to get an address that once was valid. The pointer keeps its
    // value after PMTicketRelease, which takes it by value.
    ASSERT_EQ(noErr, PMTicketCreate(nullptr, kPMPrintSettingsTicket, &freed));
    ASSERT_EQ(noErr, PMTicketRelease(freed));
    // This memory can be read but holds no ticket, so checking that an address is readable would
    // not be enough to refuse it.
    long onStack[4] = {0, 0, 0, 0};
    // The addresses fall into three groups: null or freed, objects of another kind, and memory
    // that never held an object. The made-up address 0x1234 would most likely crash if it were
    // read.
    const std::vector<std::pair<const char*, PMTicketRef>> bad = {
        {"null", nullptr},
        {"freed", freed},
        {"a string", reinterpret_cast<PMTicketRef>(const_cast<void*>(
                         static_cast<const void*>(MakeString("x").get())))},
        {"a template", reinterpret_cast<PMTicketRef>(tpl.get())},
        {"a session", reinterpret_cast<PMTicketRef>(session.get())},
        {"made up", reinterpret_cast<PMTicketRef>(static_cast<uintptr_t>(0x1234))},
        {"on the stack", reinterpret_cast<PMTicketRef>(onStack)},
    };
    const long liveBefore = testing_pc::LivePrintCoreObjectCount();
    for (const auto& [name, t] : bad) {
        SCOPED_TRACE(name);
        CFStringRef s = nullptr;
        PMTicketType e = 5;
        SInt32 i = 3;
        PMRect r{};
        CFDataRef xml = nullptr;
        PMTicketRef out = nullptr;
        const PMResolution res{1, 1};
        EXPECT_EQ(paramErr, PMTicketGetType(t, &s));
        EXPECT_EQ(paramErr, PMTicketGetEnumType(t, &e));
        EXPECT_EQ(5, e);
        EXPECT_FALSE(PMTicketContainsItem(t, 0, 0, kKey));
        EXPECT_EQ(paramErr, PMTicketSetSInt32(t, kClient, kKey, 1, false));
        EXPECT_EQ(paramErr, PMTicketSetPMResolution(t, kClient, kKey, &res, false));
        EXPECT_EQ(paramErr, PMTicketGetSInt32(t, 0, 0, kKey, &i));
        EXPECT_EQ(3, i);
        EXPECT_EQ(paramErr, PMTicketGetPMRect(t, 0, 0, kKey, &r));
        EXPECT_EQ(paramErr, PMTicketDeleteItem(t, kClient, kKey));
        // The bad ticket is tried once as the target and once as the source, as it is for
        // sub-tickets below, so both arguments must be checked.
        EXPECT_EQ(paramErr, PMTicketCopyItem(good.get(), t, kClient, kKey, false));
        EXPECT_EQ(paramErr, PMTicketCopyItem(t, good.get(), kClient, kKey, false));
        EXPECT_EQ(paramErr, PMTicketSetTicket(good.get(), t, 0));
        EXPECT_EQ(paramErr, PMTicketSetTicket(t, good.get(), 0));
        EXPECT_EQ(paramErr, PMTicketGetTicket(t, kPMPaperInfoTicket, 0, &out));
        EXPECT_EQ(paramErr, PMTicketRemoveTicket(t, kPMPaperInfoTicket, 0));
        EXPECT_EQ(paramErr, PMTicketCopy(nullptr, t, &out));
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ(paramErr, PMTicketToXML(t, &xml));
        EXPECT_EQ(nullptr, xml);
        EXPECT_EQ(paramErr, PMTicketRetain(t));
        EXPECT_EQ(paramErr, PMTicketRelease(t));
        // Works on a copy of the pointer: a refused release must not clear it, which a successful
        // one would do.
        PMTicketRef cleared = t;
        EXPECT_EQ(paramErr, PMTicketReleaseAndClear(&cleared));
        EXPECT_EQ(t, cleared);
        EXPECT_EQ(paramErr, PMTemplateSetPMTicketListConstraint(tpl.get(), kKey, t));
        // The session is a live object with a count of its own, so it is left out here and checked
        // after the loop. For the other addresses RetainCount answers 0, even for the live
        // template.
        if (static_cast<const void*>(t) != session.get()) {
            EXPECT_EQ(0, testing_pc::RetainCount(t));
        }
    }
    EXPECT_EQ(1, testing_pc::RetainCount(session.get()));
    EXPECT_EQ(liveBefore, testing_pc::LivePrintCoreObjectCount());
    // `good` was offered as parent, sub-ticket, source and target. A refusal that kept a reference
    // would leave this count above 1.
    EXPECT_EQ(1, testing_pc::RetainCount(good.get()));
    // Null out pointers are refused too.
    EXPECT_EQ(paramErr, PMTicketGetItem(good.get(), 0, 0, kKey, nullptr));
    // Creating a ticket without a place to put it must fail, or the new object would have no
    // owner. The line after leaves out both the key and the output.
    EXPECT_EQ(paramErr, PMTicketCreate(nullptr, kPMPrintSettingsTicket, nullptr));
    EXPECT_EQ(paramErr, PMTicketGetSInt32(good.get(), 0, 0, nullptr, nullptr));
}

// Checks two things: which number stands for each ticket type, and what an item takes with it when
// it is copied.
TEST(PrintCoreTicket, TypesAndCopiedItems) {
    struct AType {
        CFStringRef type;
        PMTicketType expected;
    };
    // The three known types answer 1, 2 and 3, and any other string answers 0. Since 0 is a real
    // answer, the output is preset to -1.
    for (const AType& c : {AType{kPMPrintSettingsTicket, 1}, AType{kPMPageFormatTicket, 2},
                           AType{kPMPaperInfoTicket, 3}, AType{CFSTR("com.qw.Other"), 0}}) {
        ATicketOwner t = NewTicket(c.type);
        PMTicketType e = -1;
        CFStringRef type = nullptr;
        ASSERT_EQ(noErr, PMTicketGetEnumType(t.get(), &e));
        ASSERT_EQ(noErr, PMTicketGetType(t.get(), &type));
        EXPECT_EQ(c.expected, e);
        EXPECT_TRUE(CFEqual(type, c.type));
    }
    ATicketOwner from = NewTicket(kPMPrintSettingsTicket);
    ATicketOwner to = NewTicket(kPMPrintSettingsTicket);
    ASSERT_EQ(noErr, PMTicketSetCFString(from.get(), CFSTR("first"), kKey, CFSTR("v"), false));
    // The copy takes its writer and its lock from this call, not from the source item. The source
    // keeps "first" and stays unlocked, while the target gets "second" and is locked.
    ASSERT_EQ(noErr, PMTicketCopyItem(from.get(), to.get(), CFSTR("second"), kKey, true));
    EXPECT_EQ("second", testing_pc::ItemWriter(to.get(), kKey));
    EXPECT_TRUE(testing_pc::IsItemLocked(to.get(), kKey));
    EXPECT_EQ("first", testing_pc::ItemWriter(from.get(), kKey));
    EXPECT_FALSE(testing_pc::IsItemLocked(from.get(), kKey));
    EXPECT_EQ(kPMItemNotFound,
              PMTicketCopyItem(from.get(), to.get(), kClient, CFSTR("absent"), false));
    // Locks are recorded, never enforced: a locked item is replaced and deleted like any other.
    ASSERT_EQ(noErr, PMTicketSetSInt32(to.get(), kClient, kKey, 3, false));
    // The new call's flag replaces the old one, so the lock is gone after this set. The next set
    // locks the item again, so that the delete is tried on a locked item.
    EXPECT_FALSE(testing_pc::IsItemLocked(to.get(), kKey));
    ASSERT_EQ(noErr, PMTicketSetSInt32(to.get(), kClient, kKey, 4, true));
    EXPECT_EQ(noErr, PMTicketDeleteItem(to.get(), kClient, kKey));
}

// Each injected failure comes with a check that the ticket or the output is unchanged, because
// callers have to be able to rely on a failed call having no effect.
TEST(PrintCoreTicket, InjectedFailuresChangeNothing) {
    ATicketOwner t = NewTicket(kPMPrintSettingsTicket);
    // The last argument makes the next two calls fail. PMTicketSetSInt32 uses up the first failure
    // and PMTicketSetItem the second, which shows that typed setters go through the same hook. The
    // third set works again.
    testing_pc::InjectFailure(testing_pc::ACall::kTicketSetItem, -9999, 2);
    EXPECT_EQ(-9999, PMTicketSetSInt32(t.get(), kClient, kKey, 1, false));
    EXPECT_EQ(-9999, PMTicketSetItem(t.get(), kClient, kKey, CFSTR("x"), false));
    EXPECT_FALSE(PMTicketContainsItem(t.get(), 0, 0, kKey));
    EXPECT_EQ(noErr, PMTicketSetSInt32(t.get(), kClient, kKey, 1, false));
    testing_pc::InjectFailure(testing_pc::ACall::kTicketDeleteItem, -1);
    EXPECT_EQ(-1, PMTicketDeleteItem(t.get(), kClient, kKey));
    EXPECT_TRUE(PMTicketContainsItem(t.get(), 0, 0, kKey));
    // The failure set for PMTicketGetItem reaches the typed getter as well, and the output keeps
    // its 8.
    testing_pc::InjectFailure(testing_pc::ACall::kTicketGetItem, -2);
    SInt32 value = 8;
    EXPECT_EQ(-2, PMTicketGetSInt32(t.get(), 0, 0, kKey, &value));
    EXPECT_EQ(8, value);
}

// Sub-tickets are kept in one list per type. An index below the length replaces, an index equal to
// it appends, and a larger one is refused so that a list never has gaps.
TEST(PrintCoreTicket, SubTicketListsAppendReplaceAndRefuse) {
    ATicketOwner parent = NewTicket(kPMPageFormatTicket);
    ATicketOwner first = NewTicket(kPMPaperInfoTicket);
    ATicketOwner second = NewTicket(kPMPaperInfoTicket);
    ATicketOwner third = NewTicket(kPMPaperInfoTicket);

    // The list is empty here, so only index 0 can be used. Later it holds two tickets, so index 2
    // would append and index 3 is refused.
    EXPECT_EQ(paramErr, PMTicketSetTicket(parent.get(), first.get(), 1));  // past the end
    ASSERT_EQ(noErr, PMTicketSetTicket(parent.get(), first.get(), 0));    // append
    ASSERT_EQ(noErr, PMTicketSetTicket(parent.get(), second.get(), 1));   // append
    EXPECT_EQ(2, testing_pc::RetainCount(first.get()));
    EXPECT_EQ(paramErr, PMTicketSetTicket(parent.get(), third.get(), 3));
    // Replacing gives back the parent's reference to `first`, whose count drops from 2 to 1, and
    // takes one to `third`. The list is now `third`, `second`.
    ASSERT_EQ(noErr, PMTicketSetTicket(parent.get(), third.get(), 0));  // replaces `first`
    EXPECT_EQ(1, testing_pc::RetainCount(first.get()));
    EXPECT_EQ(2, testing_pc::RetainCount(third.get()));

    PMTicketRef got = nullptr;
    ASSERT_EQ(noErr, PMTicketGetTicket(parent.get(), kPMPaperInfoTicket, 1, &got));
    EXPECT_EQ(second.get(), got);
    EXPECT_EQ(2, testing_pc::RetainCount(second.get()));  // borrowed
    PMTicketRef none = nullptr;
    // Index 2 is past the end of this type's list. The next call asks for a type that has no list
    // at all, and both cases answer kPMItemNotFound.
    EXPECT_EQ(kPMItemNotFound, PMTicketGetTicket(parent.get(), kPMPaperInfoTicket, 2, &none));
    EXPECT_EQ(kPMItemNotFound, PMTicketGetTicket(parent.get(), kPMPrintSettingsTicket, 0, &none));
    EXPECT_EQ(nullptr, none);

    // Cycles: a ticket under itself, or under one of its own sub-tickets.
    EXPECT_EQ(paramErr, PMTicketSetTicket(parent.get(), parent.get(), 0));
    // Builds the chain parent, second, grand. Putting either of the first two under `grand` would
    // close a loop, so the check must look further down than the direct sub-tickets. With a loop,
    // the tickets would keep each other alive and a deep copy would not end.
    ATicketOwner grand = NewTicket(CFSTR("com.qw.Grand"));
    ASSERT_EQ(noErr, PMTicketSetTicket(second.get(), grand.get(), 0));
    EXPECT_EQ(paramErr, PMTicketSetTicket(grand.get(), parent.get(), 0));
    EXPECT_EQ(paramErr, PMTicketSetTicket(grand.get(), second.get(), 0));

    // Remove: later ones move down.
    ASSERT_EQ(noErr, PMTicketRemoveTicket(parent.get(), kPMPaperInfoTicket, 0));
    // The parent's reference to `third` is given back, and `second` moves from index 1 to 0. That
    // leaves one ticket, so index 1 names nothing any more.
    EXPECT_EQ(1, testing_pc::RetainCount(third.get()));
    ASSERT_EQ(noErr, PMTicketGetTicket(parent.get(), kPMPaperInfoTicket, 0, &got));
    EXPECT_EQ(second.get(), got);
    EXPECT_EQ(kPMItemNotFound, PMTicketRemoveTicket(parent.get(), kPMPaperInfoTicket, 1));

    // The parent keeps its sub-ticket alive after the caller's reference goes.
    PMTicketRef kept = second.release();
    PMTicketRelease(kept);
    EXPECT_EQ(1, testing_pc::RetainCount(kept));
    ASSERT_EQ(noErr, PMTicketGetTicket(parent.get(), kPMPaperInfoTicket, 0, &got));
    EXPECT_EQ(noErr, PMTicketSetSInt32(got, kClient, kKey, 5, false));
    // The parent held the last reference to `kept`, so both go together, and `kept` in turn gives
    // back its reference to `grand`. RetainCount answers 0 for the freed address, and `grand` is
    // left with the test's reference alone.
    parent.reset();
    EXPECT_EQ(0, testing_pc::RetainCount(kept));
    EXPECT_EQ(1, testing_pc::RetainCount(grand.get()));
}

// The source and its sub-ticket hold different numbers, 1 and 10. The copies are set to 2 and 20,
// and then the originals are read again; a shared ticket at either level would show the new
// number.
TEST(PrintCoreTicket, DeepCopyChangesApartFromItsSource) {
    ATicketOwner source = NewTicket(kPMPageFormatTicket);
    ATicketOwner sub = NewTicket(kPMPaperInfoTicket);
    ASSERT_EQ(noErr, PMTicketSetSInt32(source.get(), kClient, kKey, 1, true));
    ASSERT_EQ(noErr, PMTicketSetSInt32(sub.get(), kClient, kKey, 10, false));
    ASSERT_EQ(noErr, PMTicketSetTicket(source.get(), sub.get(), 0));

    PMTicketRef made = nullptr;
    ASSERT_EQ(noErr, PMTicketCopy(nullptr, source.get(), &made));
    ATicketOwner copy(made);
    // The caller owns the new ticket with a single reference. Writer and lock come over unchanged,
    // unlike with PMTicketCopyItem, which takes them from its arguments.
    EXPECT_EQ(1, testing_pc::RetainCount(copy.get()));
    EXPECT_EQ("com.qw.test.client", testing_pc::ItemWriter(copy.get(), kKey));
    EXPECT_TRUE(testing_pc::IsItemLocked(copy.get(), kKey));

    PMTicketRef copiedSub = nullptr;
    ASSERT_EQ(noErr, PMTicketGetTicket(copy.get(), kPMPaperInfoTicket, 0, &copiedSub));
    // A copy that only retained the sub-ticket would give the same address here.
    EXPECT_NE(sub.get(), copiedSub);
    ASSERT_EQ(noErr, PMTicketSetSInt32(copy.get(), kClient, kKey, 2, false));
    ASSERT_EQ(noErr, PMTicketSetSInt32(copiedSub, kClient, kKey, 20, false));
    SInt32 value = 0;
    ASSERT_EQ(noErr, PMTicketGetSInt32(source.get(), 0, 0, kKey, &value));
    EXPECT_EQ(1, value);
    ASSERT_EQ(noErr, PMTicketGetSInt32(sub.get(), 0, 0, kKey, &value));
    EXPECT_EQ(10, value);
    ASSERT_EQ(noErr, PMTicketGetSInt32(copiedSub, 0, 0, kKey, &value));
    EXPECT_EQ(20, value);
}

// Returns the written form with its ownership. If the writing fails, the failure is recorded and
// the owner is empty, so a caller can test it before use.
CFOwned<CFDataRef> TicketXML(PMTicketRef ticket) {
    CFDataRef xml = nullptr;
    EXPECT_EQ(noErr, PMTicketToXML(ticket, &xml));
    return CFOwned<CFDataRef>(xml);
}

// Loads a ticket and checks the status in one step. The owner is empty when loading was refused,
// so callers assert on it before they read items. The error string is not asked for, which the
// null argument allows.
ATicketOwner TicketFromXML(CFDataRef xml, OSStatus expected = noErr) {
    PMTicketRef ticket = nullptr;
    EXPECT_EQ(expected, PMXMLToTicket(nullptr, xml, &ticket, nullptr));
    return ATicketOwner(ticket);
}

// Checks the form in three ways: by loading it again, by comparing the bytes of a second writing
// and by having Python's plistlib read it. The last way catches a mistake that the writer and the
// loader share.
TEST(PrintCoreTicket, XMLFormRoundTripsItemsAndSubTickets) {
    ATicketOwner source = NewTicket(kPMPageFormatTicket);
    ATicketOwner sub = NewTicket(kPMPaperInfoTicket);
    // This item combines the edge cases: a NaN value, an empty writer and a lock. The empty writer
    // must come back as an empty string.
    ASSERT_EQ(noErr, PMTicketSetItem(source.get(), CFSTR(""), CFSTR("nan"), kCFNumberNaN, true));
    ASSERT_EQ(noErr, PMTicketSetCFString(source.get(), kClient, CFSTR("s"), CFSTR("v"), false));
    // Two sides are negative, so the signs have to survive as well. The Python check sees them as
    // -18.0, which shows that they are written as real numbers.
    const PMRect rect{-18, -18, 774, 594};
    ASSERT_EQ(noErr, PMTicketSetPMRect(sub.get(), kClient, CFSTR("r"), &rect, false));
    ASSERT_EQ(noErr, PMTicketSetTicket(source.get(), sub.get(), 0));

    CFOwned<CFDataRef> xml = TicketXML(source.get());
    ATicketOwner back = TicketFromXML(xml.get());
    ASSERT_TRUE(back);
    CFTypeRef nan = nullptr;
    ASSERT_EQ(noErr, PMTicketGetItem(back.get(), 0, 0, CFSTR("nan"), &nan));
    EXPECT_TRUE(CFEqual(nan, kCFNumberNaN));
    EXPECT_TRUE(testing_pc::IsItemLocked(back.get(), CFSTR("nan")));
    EXPECT_EQ("", testing_pc::ItemWriter(back.get(), CFSTR("nan")));
    EXPECT_EQ("com.qw.test.client", testing_pc::ItemWriter(back.get(), CFSTR("s")));
    EXPECT_FALSE(testing_pc::IsItemLocked(back.get(), CFSTR("s")));
    PMTicketRef backSub = nullptr;
    ASSERT_EQ(noErr, PMTicketGetTicket(back.get(), kPMPaperInfoTicket, 0, &backSub));
    PMRect r{};
    ASSERT_EQ(noErr, PMTicketGetPMRect(backSub, 0, 0, CFSTR("r"), &r));
    EXPECT_EQ(594, r.right);
    // The second writing gives the same bytes.
    CFOwned<CFDataRef> again = TicketXML(back.get());
    // Equal bytes also mean that items are written in a stable order and that the loader loses
    // nothing that the writer puts out.
    EXPECT_TRUE(CFEqual(xml.get(), again.get()));

    // An independent reader sees the documented layout.
    const ATempFolder folder;
    const std::string path = folder / "ticket.plist";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(xml.get())),
               CFDataGetLength(xml.get()));
    // The script stops at the first wrong value with an assertion error and prints "ok" only after
    // all the checks. Each assertion carries the data that it looked at.
    const std::string script = folder / "check.py";
    std::ofstream(script) << R"(import math, plistlib, sys
t = plistlib.load(open(sys.argv[1], 'rb'))
assert t['TicketType'] == 'com.apple.print.PageFormatTicket', t
n = t['Items']['nan']
assert math.isnan(n['Value']) and n['Writer'] == '' and n['Locked'] is True, n
s = t['Items']['s']
assert s == {'Value': 'v', 'Writer': 'com.qw.test.client', 'Locked': False}, s
subs = t['SubTickets']['com.apple.print.PaperInfoTicket']
assert len(subs) == 1 and subs[0]['TicketType'] == 'com.apple.print.PaperInfoTicket', subs
assert subs[0]['Items']['r']['Value'] == [-18.0, -18.0, 774.0, 594.0], subs
print('ok')
)";
    // Standard error is joined to the output, so a Python traceback shows up in the message of the
    // failed test.
    FILE* pipe = popen(("python3 " + script + " " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[256];
    // Reads in chunks until nothing is left. The pipe must be emptied before pclose, which waits
    // for the script: a script blocked on a full pipe would never finish.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(0, pclose(pipe)) << output;
    EXPECT_EQ("ok\n", output);
}

// The data holds its own copy of the text, so it can be made from a temporary string.
CFOwned<CFDataRef> Bytes(const std::string& text) {
    return CFOwned<CFDataRef>(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                     static_cast<CFIndex>(text.size())));
}

// Wraps a body in the XML header and the plist element, so that the cases spell out only the part
// that they break.
std::string Plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>";
}

TEST(PrintCoreTicket, StringsTheXMLFormCannotHoldAreRefusedWhenSet) {
    // U+0000 and unpaired surrogates, as values, inside arrays and dictionaries, and as keys;
    // each is refused with paramErr, and the ticket stays writable.
    auto text = [](std::u16string const& units) {
        // The length is passed along with the units, so a zero unit in the middle stays part of
        // the string.
        std::vector<UniChar> const copy(units.begin(), units.end());
        return CFOwned<CFStringRef>(
            CFStringCreateWithCharacters(nullptr, copy.data(), static_cast<CFIndex>(copy.size())));
    };
    // The first string needs its length of 3, because without it the literal would end at the
    // zero. The others are a high surrogate at the end, a low one without a high one before it,
    // and a high one followed by an ordinary letter.
    std::u16string const bad[] = {std::u16string(u"a\0b", 3), u"\xD800", u"x\xDC00",
                                  std::u16string(u"\xD800") + u"y"};
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    // This value stays in place during the loop and is read at the end, which shows that none of
    // the refused calls replaced it.
    ASSERT_EQ(noErr, PMTicketSetCFString(ticket.get(), kClient, kKey, CFSTR("kept"), false));
    for (std::u16string const& units : bad) {
        CFOwned<CFStringRef> string = text(units);
        EXPECT_EQ(paramErr, PMTicketSetCFString(ticket.get(), kClient, kKey, string.get(), false));
        EXPECT_EQ(paramErr,
                  PMTicketSetCFString(ticket.get(), kClient, string.get(), CFSTR("v"), false));
        // The same one-element array supplies the CFArray's element and both the key and the value
        // of the dictionary.
        CFTypeRef one[] = {string.get()};
        CFOwned<CFArrayRef> array(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
        EXPECT_EQ(paramErr, PMTicketSetItem(ticket.get(), kClient, kKey, array.get(), false));
        CFOwned<CFDictionaryRef> keyed(
            CFDictionaryCreate(nullptr, reinterpret_cast<const void**>(one),
                               reinterpret_cast<const void**>(one), 1,
                               &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        EXPECT_EQ(paramErr, PMTicketSetItem(ticket.get(), kClient, kKey, keyed.get(), false));
    }
    // A surrogate pair is a character like any other.
    CFOwned<CFStringRef> paired = text(u"\xD83D\xDE00");
    // The pair stands for one character: 0xD83D gives 0x3D times 0x400, or 0xF400, and 0xDE00
    // gives 0x200. Adding 0x10000 makes U+1F600. A check that refused every surrogate would fail
    // here.
    EXPECT_EQ(noErr, PMTicketSetCFString(ticket.get(), kClient, CFSTR("pair"), paired.get(), false));
    // Writing goes through the whole ticket, so a bad string that had slipped in would make it
    // fail here.
    CFOwned<CFDataRef> xml = TicketXML(ticket.get());
    ASSERT_TRUE(xml);
    CFStringRef kept = nullptr;
    ASSERT_EQ(noErr, PMTicketGetCFString(ticket.get(), 0, 0, kKey, &kept));
    EXPECT_TRUE(CFEqual(kept, CFSTR("kept")));
}

// Each case breaks one rule at one level: the root, the type, the items, one item's fields or the
// sub-tickets. The loader must refuse the form as a whole and not keep the parts that were right.
TEST(PrintCoreTicket, MalformedFormsAreRefusedWithParamErr) {
    // A valid type, so that the cases below fail for the reason in their name and not for a
    // missing type.
    const std::string kType = "<key>TicketType</key><string>T</string>";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not a property list", "garbage"},
        {"an array root", Plist("<array/>")},
        {"no type", Plist("<dict/>")},
        {"a number type", Plist("<dict><key>TicketType</key><integer>1</integer></dict>")},
        {"items not a dictionary", Plist("<dict>" + kType + "<key>Items</key><array/></dict>")},
        {"an item not a dictionary",
         Plist("<dict>" + kType + "<key>Items</key><dict><key>k</key><string/></dict></dict>")},
        {"an item without value",
         Plist("<dict>" + kType +
               "<key>Items</key><dict><key>k</key><dict><key>Writer</key><string/></dict></dict>"
               "</dict>")},
        {"a writer not a string",
         Plist("<dict>" + kType +
               "<key>Items</key><dict><key>k</key><dict><key>Value</key><true/>"
               "<key>Writer</key><integer>1</integer></dict></dict></dict>")},
        {"a lock not a boolean",
         Plist("<dict>" + kType +
               "<key>Items</key><dict><key>k</key><dict><key>Value</key><true/>"
               "<key>Locked</key><string>yes</string></dict></dict></dict>")},
        {"sub-tickets not a dictionary",
         Plist("<dict>" + kType + "<key>SubTickets</key><array/></dict>")},
        {"a sub-ticket list not an array",
         Plist("<dict>" + kType + "<key>SubTickets</key><dict><key>S</key><dict/></dict></dict>")},
        {"a sub-ticket list holding a string",
         Plist("<dict>" + kType +
               "<key>SubTickets</key><dict><key>S</key><array><string/></array></dict></dict>")},
        {"a sub-ticket of another type than its key",
         Plist("<dict>" + kType +
               "<key>SubTickets</key><dict><key>S</key><array><dict>" + kType +
               "</dict></array></dict></dict>")},
    };
    const long liveBefore = testing_pc::LivePrintCoreObjectCount();
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // 8 is only a marker and is never used as an address. A refused load must leave the
        // caller's pointer as it was, not even setting it to null.
        PMTicketRef ticket = reinterpret_cast<PMTicketRef>(static_cast<uintptr_t>(8));
        CFStringRef error = nullptr;
        EXPECT_EQ(paramErr, PMXMLToTicket(nullptr, Bytes(text).get(), &ticket, &error));
        EXPECT_EQ(reinterpret_cast<PMTicketRef>(static_cast<uintptr_t>(8)), ticket);
        EXPECT_NE(nullptr, error);
        // The error string belongs to the caller, so it is released in each round.
        if (error != nullptr) CFRelease(error);
    }
    // Some cases fail inside a sub-ticket, when the outer ticket may already exist. The live count
    // shows that it was freed again.
    EXPECT_EQ(liveBefore, testing_pc::LivePrintCoreObjectCount());
    // Defaults: no writer is "", no lock is false; empty lists are dropped.
    ATicketOwner minimal = TicketFromXML(Bytes(Plist(
        "<dict>" + kType +
        "<key>Items</key><dict><key>k</key><dict><key>Value</key><real>1.5</real></dict></dict>"
        "<key>SubTickets</key><dict><key>S</key><array/></dict></dict>")).get());
    ASSERT_TRUE(minimal);
    EXPECT_EQ("", testing_pc::ItemWriter(minimal.get(), CFSTR("k")));
    EXPECT_FALSE(testing_pc::IsItemLocked(minimal.get(), CFSTR("k")));
}

// A form that nests too deeply must be refused as a whole, because a loader that calls itself for
// each level could run out of stack.
TEST(PrintCoreTicket, DeepNestingIsRefusedWithoutCrashing) {
    std::string nested = "<dict><key>TicketType</key><string>S</string></dict>";
    // Each round puts the text so far into a new ticket as its only sub-ticket, which makes 151
    // tickets inside each other. The key S matches the inner type each time, so the depth is the
    // only thing wrong with the form.
    for (int i = 0; i < 150; ++i) {
        nested = "<dict><key>TicketType</key><string>S</string><key>SubTickets</key><dict>"
                 "<key>S</key><array>" + nested + "</array></dict></dict>";
    }
    PMTicketRef ticket = nullptr;
    EXPECT_EQ(paramErr, PMXMLToTicket(nullptr, Bytes(Plist(nested)).get(), &ticket, nullptr));
    EXPECT_EQ(nullptr, ticket);
}

}  // namespace
