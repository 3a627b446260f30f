// AOstrelTicket's setting-level operations: the items, key translation and dispatch through the
// handler tables, and the handlers of the settings that live under the print system's keys.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/JobSetting.h"
#include "foundation/ADictionary.h"
#include "tickets/AFunctionRegistry.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/TicketTestSupport.h"
#include "values/ABooleanValue.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AResolutionValue.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;
namespace pc = qwplatform::testing;

namespace {

// The tests below work at two levels: they go through AOstrelTicket with setting keys, and they
// look at the same ticket directly with the PMTicket calls and the print system's keys named here.
// Comparing the two shows whether a handler translated a setting or the default item was used.
const AQWString kSettings(kPMPrintSettingsTicket);
const CFStringRef kDuplexing = CFSTR("com.apple.print.PrintSettings.PMDuplexing");
const CFStringRef kSides = CFSTR("com.apple.print.PrintSettings.PMTotalSidesImaged");
const CFStringRef kRows = CFSTR("com.apple.print.PrintSettings.PMLayoutRows");
const CFStringRef kColumns = CFSTR("com.apple.print.PrintSettings.PMLayoutColumns");
const CFStringRef kBeginPages = CFSTR("com.apple.print.PrintSettings.PMTotalBeginPages");
const CFStringRef kJobName = CFSTR("com.apple.print.JobInfo.PMJobName");
const CFStringRef kColorMatchingMode = CFSTR("AP_ColorMatchingMode");

AQWString ItemKeyOf(JobSetting setting) {
    // The code name is looked up by using the setting's number as an index into kSettingCodeNames,
    // so the two must stay in the same order. For kQWPaperType the result is
    // "com.qw.print.PrintSettingsST.QWPaperType".
    return AOstrelTicket::ItemKey(AQWString(kSettingCodeNames[setting]));
}

// Copies the characters into a std::string, so the result outlives a temporary AQWString such as
// the one passed in Text(value.type()), and so gtest compares contents rather than pointers.
std::string Text(AQWString const& text) {
    return text.GetCString();
}

// Builds a value through the factory by type name, then fills it through a typed pointer. T must
// therefore have a type name that Create knows and that yields a T, because the result of the cast
// is used at once.
template <class T>
ASettingValueResource Fresh(char const* codeName, int ordinal = 0) {
    ASettingValueResource handle(ACRSettingValue::Create(T::kTypeName));
    T* value = value_cast<T>(handle);
    value->SetCodeName(AQWString(codeName));
    value->SetUserName(AQWString("Shown"));
    // The ordinal setter is compiled in just for AOrdinalValue and the classes derived from it.
    // For another T the ordinal argument is silently dropped.
    if constexpr (std::is_base_of<AOrdinalValue, T>::value) value->SetOrdinalValue(ordinal);
    return handle;
}

// Supplies one value of each of eight classes for the round-trip test. A new value class has to be
// added here to be covered there.
std::vector<ASettingValueResource> OneOfEach() {
    std::vector<ASettingValueResource> values;
    values.emplace_back(ABooleanValue::CreateFromParameters(true));
    values.emplace_back(AStringValue::CreateFromParameters(AQWString("Fine")));
    values.emplace_back(AIntegerValue::CreateFromParameters(-42));
    values.emplace_back(AResolutionValue::CreateFromParameters(PMResolution{600, 1200}));
    values.push_back(Fresh<AOrdinalValue>("third", 3));
    ASettingValueResource size = Fresh<APaperSize>("a4", 4);
    // PMRect lists top, left, bottom, right. The page starts at 0,0, so the sheet starts at
    // -18,-18: it is 774 + 18 = 792 high and 594 + 18 = 612 wide, with a margin of 18 on each side
    // of the 756 by 576 page.
    value_cast<APaperSize>(size)->SetPaperRect(PMRect{-18, -18, 774, 594});
    value_cast<APaperSize>(size)->SetPageRect(PMRect{0, 0, 756, 576});
    values.push_back(size);
    values.push_back(Fresh<APaperSource>("tray", 5));
    values.push_back(Fresh<APaperType>("photo", 6));
    return values;
}

// Stores a 64-bit number, so figures beyond the range of SInt32 can be put into a ticket. The
// helper returns void because ASSERT_EQ needs that. A failed assertion leaves this helper but does
// not stop the calling test.
void SetNumber(PMTicketRef ticket, CFStringRef key, int64_t number) {
    // CFNumberCreate hands over a reference, which the holder gives back at the end of the
    // function. The item has to live on in the ticket after that.
    CF_auto_ptr<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt64Type, &number));
    ASSERT_EQ(noErr, PMTicketSetItem(ticket, CFSTR("test"), key, n.get(), false));
}

void SetString(PMTicketRef ticket, CFStringRef key, CFStringRef text) {
    ASSERT_EQ(noErr, PMTicketSetCFString(ticket, CFSTR("test"), key, text, false));
}

// The integer a value answers, with its code name: "duplex-tumble 3".
std::string IntegerOf(ASettingValueResource const& value) {
    AIntegerValue const* integer = value_cast<AIntegerValue>(value);
    // Returning a text here turns a wrong value class into a readable comparison failure instead
    // of a null dereference.
    if (integer == nullptr) return "not an integer";
    return Text(value.ToCodeString()) + " " + std::to_string(integer->GetValue());
}

// A paper-info sub-ticket holding a letter paper.
void AddPaperInfo(AOstrelTicket& ticket) {
    // The local handle owns the sub-ticket just until the function ends. After that it lives by
    // the reference that AddTicket took for the parent.
    AOstrelTicket paper(AQWString(kPMPaperInfoTicket));
    const PMTicketRef t = paper.GetPMTicketRef();
    SetString(t, CFSTR("com.apple.print.PaperInfo.PMPaperName"), CFSTR("na-letter"));
    // The two names differ on purpose: the paper size test expects "Letter", so it shows that the
    // code name comes from this item and not from "na-letter".
    SetString(t, CFSTR("com.apple.print.PaperInfo.ppd.PMPaperName"), CFSTR("Letter"));
    const PMRect page{0, 0, 756, 576};
    const PMRect sheet{-18, -18, 774, 594};
    PMTicketSetPMRect(t, CFSTR("w"), CFSTR("com.apple.print.PaperInfo.PMUnadjustedPageRect"), &page,
                      false);
    PMTicketSetPMRect(t, CFSTR("w"), CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect"),
                      &sheet, false);
    ticket.AddTicket(t, 0);
}

TEST(FunctionRegistry, KeysAreLiteralAndLookupOfAMissingKeyRaises) {
    AFunctionRegistry<std::function<int()>> registry;
    registry.Register(AQWString("Key"), [] { return 1; });
    registry.Register(AQWString("key"), [] { return 2; });
    registry.Register(AQWString("Key"), [] { return 3; });
    // Lookup returns the callable and the second pair of parentheses runs it. The answer 3 rather
    // than 1 shows that registering a key again replaces the earlier entry, while "key" keeps its
    // own.
    EXPECT_EQ(3, registry.Lookup(AQWString("Key"))());
    EXPECT_EQ(2, registry.Lookup(AQWString("key"))());
    EXPECT_FALSE(registry.IsRegistered(AQWString("KEY")));
    EXPECT_THROW(registry.Lookup(AQWString("KEY")), AQWNotFoundException);
    static_assert(!std::is_copy_constructible<AFunctionRegistry<std::function<int()>>>::value,
                  "a registry is not copied");
}

TEST(TicketSettings, EveryValueClassRoundTripsAsTheTypeNamedWithWriterAndLock) {
    const AQWString writer("com.qw.test.writer");
    // The second argument is the client identifier. The ticket records it as the writer of the
    // items added through this handle, and that is what ItemWriter reads back below.
    AOstrelTicket ticket(kSettings, &writer);
    const AQWString key = ItemKeyOf(kQWPaperType);
    EXPECT_EQ("com.qw.print.PrintSettingsST.QWPaperType", Text(key));
    // The same key is used in each pass, so from the second pass on Add writes over an item that
    // the previous pass locked. The lock must not stop the handle from replacing its item.
    for (ASettingValueResource const& value : OneOfEach()) {
        const std::string type = Text(value.type());
        ticket.Add(key, value, true);
        EXPECT_EQ("com.qw.test.writer", pc::ItemWriter(ticket.GetPMTicketRef(), key.GetCFString()));
        EXPECT_TRUE(pc::IsItemLocked(ticket.GetPMTicketRef(), key.GetCFString()));
        CFTypeRef item = nullptr;
        ASSERT_EQ(noErr, PMTicketGetItem(ticket.GetPMTicketRef(), 0, 0, key.GetCFString(), &item));
        // Whatever the class, a value is stored as a dictionary. An item of another kind reads
        // back as an empty value, as the next test shows.
        ASSERT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(item)) << type;
        ASettingValueResource back;
        ticket.Get(key, &back, value.type());
        EXPECT_TRUE(back == value) << type;
        // The type is compared as well as the value, because Get is told which class to build and
        // must come back with exactly that one.
        EXPECT_EQ(type, Text(back.type()));
    }
    ticket.Add(key, ASettingValueResource(AStringValue::CreateFromParameters(AQWString("x"))),
               false);
    // Writing the item again with false clears the lock left by the loop, so the flag describes
    // the latest write and does not add up over writes.
    EXPECT_FALSE(pc::IsItemLocked(ticket.GetPMTicketRef(), key.GetCFString()));
}

TEST(TicketSettings, EmptyValuesAndItemsOfOtherKinds) {
    AOstrelTicket ticket(kSettings);
    const AQWString key = ItemKeyOf(kQWPaperType);
    // An empty value is not skipped or refused on the default path: it is stored as a NaN number,
    // so the key is present although there is nothing to read.
    ticket.Add(key, ASettingValueResource(), false);
    CFTypeRef item = nullptr;
    ASSERT_EQ(noErr, PMTicketGetItem(ticket.GetPMTicketRef(), 0, 0, key.GetCFString(), &item));
    ASSERT_EQ(CFNumberGetTypeID(), CFGetTypeID(item));
    // Starting from 0 means that a failed read cannot pass the NaN check by accident.
    double number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberFloat64Type, &number);
    EXPECT_TRUE(std::isnan(number));
    EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(ticket.GetPMTicketRef(), key.GetCFString()));
    for (char const* type : {"AStringValue", "APaperType", "NoSuchType"}) {
        // The output starts out full, so finding it empty proves that Get cleared it. Even the
        // unknown name "NoSuchType" leads to an empty value and not to an exception, because no
        // value has to be built.
        ASettingValueResource back(AIntegerValue::CreateFromParameters(1));
        ticket.Get(key, &back, AQWString(type));
        EXPECT_TRUE(back.empty()) << type;
    }
    // A string, a number and an array read as empty values.
    SetString(ticket.GetPMTicketRef(), key.GetCFString(), CFSTR("text"));
    SetNumber(ticket.GetPMTicketRef(), CFSTR("number"), 7);
    const SInt32 numbers[] = {1, 2};
    PMTicketSetSInt32Array(ticket.GetPMTicketRef(), CFSTR("w"), CFSTR("array"), numbers, 2, false);
    // The three keys hold items of three kinds that are not value dictionaries. Asking for
    // AIntegerValue does not convert the number 7 either: the result is empty, not 7.
    for (AQWString const& k : {key, AQWString("number"), AQWString("array")}) {
        ASettingValueResource back(AIntegerValue::CreateFromParameters(1));
        ticket.Get(k, &back, AQWString("AIntegerValue"));
        EXPECT_TRUE(back.empty()) << Text(k);
    }
    // A missing item raises the stand-in's status and leaves the output alone.
    ASettingValueResource kept(AIntegerValue::CreateFromParameters(5));
    // A missing item is kept apart from an unreadable one. Here the call raises and `kept` must
    // still be 5, whereas an item of the wrong kind clears the output without raising.
    EXPECT_EQ("Exception -9589",
              Raised([&] { ticket.Get(AQWString("missing"), &kept, AQWString("AIntegerValue")); }));
    EXPECT_EQ("i5", Text(kept.ToCodeString()));
    EXPECT_THROW(ticket.Get(key, nullptr, AQWString("AIntegerValue")), AQWBadParameterException);
}

TEST(TicketSettings, WithoutATicketTheOperationsAreNotReady) {
    // The cast picks the constructor that takes a client identifier. A bare nullptr would not say
    // which of the pointer constructors is meant.
    AOstrelTicket empty(static_cast<AQWString const*>(nullptr));
    const AQWString key = ItemKeyOf(kQWPaperType);
    ASettingValueResource value(AIntegerValue::CreateFromParameters(3));
    EXPECT_EQ("NotReady -30896", Raised([&] { empty.Add(key, value, false); }));
    EXPECT_EQ("NotReady -30896",
              Raised([&] { empty.Get(key, &value, AQWString("AIntegerValue")); }));
    // The tumble mode key goes through the handler tables instead of the default item, and must
    // report the absent ticket in the same way.
    EXPECT_EQ("NotReady -30896",
              Raised([&] { empty.Add(ItemKeyOf(kQWTumbleMode), value, false); }));
}

// Translation and dispatch over a handle with tables, one read from a dictionary (none), and a
// copy of that one (its own tables).
TEST(TicketSettings, TranslationAndDispatchDependOnTheHandlesTables) {
    AOstrelTicket withTables(kSettings);
    // The temporary ticket is gone after this statement. The XML data stands on its own and serves
    // as the source of two separate tickets below.
    CF_auto_ptr<CFDataRef> xml = AOstrelTicket(kSettings).GetXML();
    AOstrelTicket fromXML(xml.get());
    // A second handle is read from the same XML instead of copying fromXML. The loop writes the
    // untranslated tumble item through fromXML, and if the copy shared that ticket, the check for
    // that item's absence at the end would fail.
    AOstrelTicket copySource(xml.get());
    AOstrelTicket copyOfXML(copySource);
    const AQWString tumbleKey = ItemKeyOf(kQWTumbleMode);
    const ASettingValueResource three(AIntegerValue::CreateFromParameters(3));

    struct Case {
        // A pointer, because the cases are copied into the initializer list. Copying the handle
        // itself would give the copy tables of its own and spoil the "from XML" case.
        AOstrelTicket* ticket;
        // Whether this handle is expected to translate setting keys. The expectations in the loop
        // follow from this one flag.
        bool tables;
        char const* name;
    };
    for (Case const& c : {Case{&withTables, true, "tables"}, Case{&fromXML, false, "from XML"},
                          Case{&copyOfXML, true, "copy"}}) {
        AOstrelTicket& t = *c.ticket;
        const PMTicketRef ref = t.GetPMTicketRef();
        EXPECT_FALSE(t.IsPresent(tumbleKey)) << c.name;
        t.Add(tumbleKey, three, false);
        // With tables the number lands under the duplexing key and the tumble key stays unused.
        // Without them it is the other way round, so exactly one of the two items exists after the
        // Add.
        EXPECT_EQ(c.tables, PMTicketContainsItem(ref, 0, 0, kDuplexing) != 0) << c.name;
        EXPECT_EQ(!c.tables, PMTicketContainsItem(ref, 0, 0, tumbleKey.GetCFString()) != 0)
            << c.name;
        // IsPresent must translate in the same way as Add did, or the handles with tables would
        // look for an item that was written under another key.
        EXPECT_TRUE(t.IsPresent(tumbleKey)) << c.name;
        ASettingValueResource back;
        t.Get(tumbleKey, &back, AQWString("AIntegerValue"));
        // The handler names the number 3 "duplex-tumble". The default item gives back the plain
        // integer value, whose code name is "i3".
        EXPECT_EQ(c.tables ? "duplex-tumble 3" : "i3 3", IntegerOf(back)) << c.name;
        if (c.tables) {
            EXPECT_EQ("", Text(back.ToUserString())) << c.name;
            // The duplexing key itself reaches the same adder and getter.
            t.Add(AQWString(kDuplexing),
                  ASettingValueResource(AIntegerValue::CreateFromParameters(2)), false);
            t.Get(AQWString(kDuplexing), &back, AQWString("AIntegerValue"));
            EXPECT_EQ("duplex 2", IntegerOf(back));
        }
        // A key that differs in letter case is an item of its own.
        const AQWString other("com.qw.print.PrintSettingsST.qwTumbleMode");
        // Only the letters "qw" differ from the real tumble key. The key is not found in the
        // tables, so the value is stored under this very spelling, even on a handle that
        // translates.
        t.Add(other, three, false);
        EXPECT_TRUE(PMTicketContainsItem(ref, 0, 0, other.GetCFString())) << c.name;
    }
    // The copy's tables wrote into the ticket it shares with its source, which has none.
    EXPECT_TRUE(PMTicketContainsItem(copySource.GetPMTicketRef(), 0, 0, kDuplexing));
    EXPECT_FALSE(PMTicketContainsItem(copySource.GetPMTicketRef(), 0, 0, tumbleKey.GetCFString()));
    // The duplexing item is there, but this handle has no tables to lead from the tumble key to
    // it, so it looks for the key as written and finds nothing.
    EXPECT_TRUE(copySource.IsPresent(tumbleKey) == false);
}

TEST(TicketSettings, PaperSizesComeFromThePaperInfoTicketButAreNotPresent) {
    AOstrelTicket ticket(kSettings);
    AddPaperInfo(ticket);
    for (JobSetting setting : {kQWPaperInfo, kQWPhysicalPaperSize, kQWSelectedPhysicalPaperSize}) {
        const AQWString key = ItemKeyOf(setting);
        // IsPresent looks for an item in the ticket itself and not in the sub-ticket, so it
        // answers false although the Get that follows succeeds. A caller cannot use it to decide
        // whether a paper size can be read.
        EXPECT_FALSE(ticket.IsPresent(key));
        ASettingValueResource size;
        // AStringValue is asked for and APaperSize comes back: on a key with a getter of its own,
        // the requested type has no influence on the class of the result.
        ticket.Get(key, &size, AQWString("AStringValue"));
        ASSERT_FALSE(size.empty()) << Text(key);
        EXPECT_EQ("APaperSize", Text(size.type()));
        EXPECT_EQ("Letter", Text(size.ToCodeString()));
    }
    // Without the sub-ticket the getter's failure passes on and the output stays.
    AOstrelTicket bare(kSettings);
    ASettingValueResource kept(AIntegerValue::CreateFromParameters(1));
    // This checks just that something is raised, not which exception, so the test does not depend
    // on how the missing sub-ticket is reported.
    EXPECT_NE("none",
              Raised([&] { bare.Get(ItemKeyOf(kQWPaperInfo), &kept, AQWString("APaperSize")); }));
    EXPECT_EQ("i1", Text(kept.ToCodeString()));
    // Writing goes to the default item.
    ticket.Add(ItemKeyOf(kQWPaperInfo), kept, false);
    // The value written was a plain integer, and it was accepted, because these settings have a
    // getter but no adder. Once the default item exists, IsPresent finds it.
    EXPECT_TRUE(ticket.IsPresent(ItemKeyOf(kQWPaperInfo)));
}

TEST(TicketSettings, AssignedHandlesKeepHandlersBoundToThemselves) {
    AOstrelTicket a(kSettings);
    AOstrelTicket b(kSettings);
    {
        AOstrelTicket scratch(kSettings);
        a = scratch;  // a's handlers must not follow scratch, which goes now
    }
    // Assignment makes `a` share the ticket of `b`. The handlers of `a` have to work on whatever
    // ticket `a` holds at the time of the call, which the read through `b` below confirms.
    a = b;
    a.Add(ItemKeyOf(kQWTumbleMode), ASettingValueResource(AIntegerValue::CreateFromParameters(4)),
          false);
    SInt32 number = 0;
    // Reading through `b` proves both points at once: the key was translated, and the write went
    // to the shared ticket rather than to the one `a` was made with.
    ASSERT_EQ(noErr, PMTicketGetSInt32(b.GetPMTicketRef(), 0, 0, kDuplexing, &number));
    EXPECT_EQ(4, number);
    ASettingValueResource back;
    a.Get(ItemKeyOf(kQWTumbleMode), &back, AQWString("AIntegerValue"));
    EXPECT_EQ("simplex-tumble 4", IntegerOf(back));
    // A handle returned by value (a sub-ticket) has working tables of its own.
    AddPaperInfo(a);
    // The handle comes back by value, so its handlers must be bound to the object in this scope
    // and not to one inside GetPaperInfoTicket.
    AOstrelTicket paper = a.GetPaperInfoTicket();
    paper.Add(ItemKeyOf(kQWTumbleMode),
              ASettingValueResource(AIntegerValue::CreateFromParameters(2)), false);
    EXPECT_TRUE(PMTicketContainsItem(paper.GetPMTicketRef(), 0, 0, kDuplexing));
}

TEST(TicketSettings, TumbleModeNumbersBothWays) {
    AOstrelTicket ticket(kSettings);
    const AQWString key = ItemKeyOf(kQWTumbleMode);
    // Only 2, 3 and 4 have names of their own. Other numbers are called "simplex" but keep their
    // value, so 7 reads back as "simplex 7" and nothing is clamped or lost.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "simplex 1"},        {2, "duplex 2"},    {3, "duplex-tumble 3"},
        {4, "simplex-tumble 4"}, {7, "simplex 7"},   {9, "simplex 9"},
        {0, "simplex 0"},        {-1, "simplex -1"}, {32767, "simplex 32767"}};
    for (auto const& c : cases) {
        ticket.Add(key, ASettingValueResource(AIntegerValue::CreateFromParameters(c.first)), true);
        SInt32 stored = 0;
        ASSERT_EQ(noErr, PMTicketGetSInt32(ticket.GetPMTicketRef(), 0, 0, kDuplexing, &stored));
        EXPECT_EQ(c.first, stored);
        // The lock asked for on the setting must arrive at the translated item. Later passes then
        // write over a locked item, as in the round-trip test.
        EXPECT_TRUE(pc::IsItemLocked(ticket.GetPMTicketRef(), kDuplexing));
        ASettingValueResource back;
        // The getter answers with an integer value although a string was named, so IntegerOf can
        // read it.
        ticket.Get(key, &back, AQWString("AStringValue"));
        EXPECT_EQ(c.second, IntegerOf(back));
    }
    // Any 32-bit number in the ticket reads back as itself.
    SetNumber(ticket.GetPMTicketRef(), kDuplexing, std::numeric_limits<SInt32>::min());
    ASettingValueResource back;
    ticket.Get(key, &back, AQWString("AIntegerValue"));
    EXPECT_EQ("simplex " + std::to_string(std::numeric_limits<SInt32>::min()), IntegerOf(back));

    // An empty value is refused before anything is written.
    AOstrelTicket fresh(kSettings);
    // An empty value is accepted by the default item, where it becomes NaN, but the duplexing item
    // needs a number, so this adder raises instead. The new ticket makes the absence of the item
    // meaningful.
    EXPECT_THROW(fresh.Add(key, ASettingValueResource(), false), AQWBadParameterException);
    EXPECT_FALSE(PMTicketContainsItem(fresh.GetPMTicketRef(), 0, 0, kDuplexing));
    // A value without an integer is refused too.
    EXPECT_NE("none", Raised([&] {
                  fresh.Add(
                      key,
                      ASettingValueResource(AStringValue::CreateFromParameters(AQWString("x"))),
                      false);
              }));
    EXPECT_FALSE(PMTicketContainsItem(fresh.GetPMTicketRef(), 0, 0, kDuplexing));
    // A missing duplexing item raises its status; another kind of item the mismatch.
    ASettingValueResource kept(AIntegerValue::CreateFromParameters(8));
    EXPECT_EQ("Exception -9589",
              Raised([&] { fresh.Get(key, &kept, AQWString("AIntegerValue")); }));
    SetString(fresh.GetPMTicketRef(), kDuplexing, CFSTR("2"));
    // The text "2" is not parsed as a number. The status differs from that of a missing item, and
    // in both cases the caller's value 8 is left alone.
    EXPECT_EQ("Exception -9583",
              Raised([&] { fresh.Get(key, &kept, AQWString("AIntegerValue")); }));
    EXPECT_EQ("i8", Text(kept.ToCodeString()));
}

TEST(TicketSettings, DocumentNameIsEmptyWithoutTheJobName) {
    AOstrelTicket ticket(kSettings);
    const AQWString key = ItemKeyOf(kQWDocumentName);
    ASettingValueResource name;
    // With no job name in the ticket the getter still delivers a string value, with empty text. A
    // caller gets a value to show and does not have to handle an exception, unlike with the tumble
    // mode.
    ticket.Get(key, &name, AQWString("AIntegerValue"));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ("AStringValue", Text(name.type()));
    EXPECT_EQ("", Text(value_cast<AStringValue>(name)->GetValue()));
    // A job name that is not a string counts as no name: the number 3 is not turned into text.
    SetNumber(ticket.GetPMTicketRef(), kJobName, 3);
    ticket.Get(key, &name, AQWString("AStringValue"));
    EXPECT_EQ("", Text(value_cast<AStringValue>(name)->GetValue()));
    SetString(ticket.GetPMTicketRef(), kJobName, CFSTR("Holiday photos"));
    ticket.Get(key, &name, AQWString("AStringValue"));
    EXPECT_EQ("Holiday photos", Text(value_cast<AStringValue>(name)->GetValue()));
    EXPECT_EQ("Holiday photos", Text(name.ToCodeString()));
    // No ticket at all: still an empty name.
    AOstrelTicket empty(static_cast<AQWString const*>(nullptr));
    // `name` still holds "Holiday photos" here, so the empty text shows that the getter replaced
    // it and did not just leave the call early.
    empty.Get(key, &name, AQWString("AStringValue"));
    EXPECT_EQ("", Text(value_cast<AStringValue>(name)->GetValue()));
}

TEST(TicketSettings, ColorMatchingTexts) {
    // The code name is not always the text in the ticket: "AP_ColorSyncColorMatching" is answered
    // as "AP_ColorSyncMatching", and that shorter form is itself unsupported as input. The
    // comparison is exact, so a lower-case spelling or an empty text gives number 0.
    const std::vector<std::pair<CFStringRef, std::string>> cases = {
        {CFSTR("AP_ColorSyncColorMatching"), "AP_ColorSyncMatching 1"},
        {CFSTR("AP_VendorColorMatching"), "AP_VendorColorMatching 2"},
        {CFSTR("AP_ApplicationColorMatching"), "AP_ApplicationColorMatching 3"},
        {CFSTR("ap_vendorcolormatching"), "AP_Unsupported 0"},
        {CFSTR("AP_ColorSyncMatching"), "AP_Unsupported 0"},
        {CFSTR(""), "AP_Unsupported 0"},
    };
    // Two settings and the print system's own key must give the same answers, as they read the
    // same item.
    for (AQWString const& key : {ItemKeyOf(kQW_AP_ColorMatching), ItemKeyOf(kQWSystemColorMatching),
                                 AQWString(kColorMatchingMode)}) {
        for (auto const& c : cases) {
            AOstrelTicket ticket(kSettings);
            SetString(ticket.GetPMTicketRef(), kColorMatchingMode, c.first);
            ASettingValueResource value;
            ticket.Get(key, &value, AQWString("AStringValue"));
            EXPECT_EQ(c.second, IntegerOf(value)) << Text(key);
            EXPECT_EQ("", Text(value.ToUserString()));
        }
        // Absent or not a string: the caller's value stays.
        AOstrelTicket ticket(kSettings);
        ASettingValueResource kept(AIntegerValue::CreateFromParameters(6));
        // An absent item neither raises nor clears the output here, so a caller must fill in a
        // default before the call if it wants to tell "absent" from "unsupported".
        ticket.Get(key, &kept, AQWString("AIntegerValue"));
        EXPECT_EQ("i6 6", IntegerOf(kept));
        SetNumber(ticket.GetPMTicketRef(), kColorMatchingMode, 1);
        ticket.Get(key, &kept, AQWString("AIntegerValue"));
        EXPECT_EQ("i6 6", IntegerOf(kept));
    }
}

// A layout figure of the total-sides table: absent, a number, or an item of another kind.
struct Figure {
    enum Kind { kAbsent, kNumber, kText } kind;
    // Used just when kind is kNumber. It has 64 bits so that 0xFFFFFFFF can be written as a
    // positive number.
    int64_t number;
};
const Figure kNone{Figure::kAbsent, 0};
Figure N(int64_t n) {
    return Figure{Figure::kNumber, n};
}
const Figure kWrongKind{Figure::kText, 0};

// One row of the table. The rows are filled in by position, so the order of the fields must not
// change without changing the rows.
struct SidesCase {
    char const* name;
    Figure sides, rows, columns, beginPages;
    char const* pageSet;  // null: absent; "#": a number item
    char const* ranges;
    int64_t expected;
};

// An absent figure writes nothing. The wrong kind is the text "12", which looks like a number on
// purpose: for the sides item the expected result is 0, not 12.
void Put(PMTicketRef ticket, CFStringRef key, Figure figure) {
    if (figure.kind == Figure::kNumber) SetNumber(ticket, key, figure.number);
    if (figure.kind == Figure::kText) SetString(ticket, key, CFSTR("12"));
}

void PutText(PMTicketRef ticket, CFStringRef key, char const* text) {
    if (text == nullptr) return;
    if (std::string(text) == "#") {
        SetNumber(ticket, key, 1);
        return;
    }
    // The temporary AQWString lives until the end of the whole statement, so its CFString stays
    // valid during the call.
    SetString(ticket, key, AQWString(text).GetCFString());
}

TEST(TicketSettings, TotalSidesImaged) {
    const int64_t big = 0xFFFFFFFFll;
    // With 20 sides, 2 by 1 pages per sheet and 10 pages, the figures work out as 10 / 2 = 5
    // sheets per copy and 20 / 5 = 4 copies. Odd takes 3 of the 5 sheets, 3 * 4 = 12; even takes
    // 2, giving 8. Ranges "1-3" fill 2 sheets, 2 * 4 = 8, and with odd just one of them, 4. The
    // wrapping rows fit 32-bit rounding up: 2 + 0xFFFFFFFF - 1 is 0, which leaves the 20 sides as
    // they were.
    const std::vector<SidesCase> cases = {
        {"no sides item", kNone, N(2), N(1), N(10), "odd", "1-3", 0},
        {"sides of another kind", kWrongKind, N(2), N(1), N(10), "odd", nullptr, 0},
        {"zero sides", N(0), N(2), N(1), N(10), "odd", "1-3", 0},
        {"neither set nor ranges", N(12), N(2), N(1), N(10), nullptr, nullptr, 12},
        {"another page set", N(20), N(2), N(1), N(10), "all", nullptr, 20},
        {"odd", N(20), N(2), N(1), N(10), "odd", nullptr, 12},
        {"ODD", N(20), N(2), N(1), N(10), "ODD", nullptr, 12},
        {"even", N(20), N(2), N(1), N(10), "even", nullptr, 8},
        {"Even", N(20), N(2), N(1), N(10), "Even", nullptr, 8},
        {"ranges without a set", N(20), N(2), N(1), N(10), nullptr, "1-3", 8},
        {"ranges with odd", N(20), N(2), N(1), N(10), "odd", "1-3", 4},
        {"ranges with even", N(20), N(2), N(1), N(10), "even", "1-3,5", 4},
        {"no rows item", N(20), kNone, N(1), N(10), "odd", "1-3", 20},
        {"no columns item", N(20), N(2), kNone, N(10), nullptr, "1-3", 20},
        {"rows of another kind", N(20), kWrongKind, N(1), N(10), "odd", nullptr, 20},
        {"no begin pages", N(20), N(2), N(1), kNone, "odd", nullptr, 20},
        {"zero begin pages", N(20), N(2), N(1), N(0), "odd", nullptr, 20},
        // Ranges that count no pages leave one copy at its sheets.
        {"ranges counting nothing", N(20), N(2), N(1), N(10), nullptr, "abc", 20},
        {"ranges counting nothing, even", N(20), N(2), N(1), N(10), "even", "0", 8},
        {"ranges not a string", N(20), N(2), N(1), N(10), nullptr, "#", 20},
        {"ranges not a string, odd", N(20), N(2), N(1), N(10), "odd", "#", 12},
        {"page set not a string", N(20), N(2), N(1), N(10), "#", "1-3", 8},
        // Figures near 2^32.
        {"sheets per copy wrap to 0", N(20), N(big), N(1), N(2), "odd", nullptr, 20},
        {"begin pages wrap to 0", N(20), N(2), N(1), N(big), "odd", nullptr, 20},
        {"pages per sheet wrap to 0", N(20), N(65536), N(65536), N(10), "odd", nullptr, 20},
        {"huge pages per sheet", N(20), N(big - 15), N(1), N(10), nullptr, "1-9,1-9", 20},
        {"huge sides", N(big), N(1), N(1), N(1), nullptr, "1", -1},
    };
    for (SidesCase const& c : cases) {
        // Each case needs a new ticket, because absent figures are made by writing nothing and an
        // item from the previous case would show through.
        AOstrelTicket ticket(kSettings);
        const PMTicketRef t = ticket.GetPMTicketRef();
        Put(t, kSides, c.sides);
        Put(t, kRows, c.rows);
        Put(t, kColumns, c.columns);
        Put(t, kBeginPages, c.beginPages);
        PutText(t, CFSTR("page-set"), c.pageSet);
        PutText(t, CFSTR("page-ranges"), c.ranges);
        ASettingValueResource value;
        ticket.Get(ItemKeyOf(kQWTotalSidesImaged), &value, AQWString("AStringValue"));
        const std::string n = std::to_string(c.expected);
        // The code name, the number and the user text must agree. In the "huge sides" case
        // 0xFFFFFFFF is answered as -1, the same 32 bits read as a signed number.
        EXPECT_EQ("i" + n + " " + n, IntegerOf(value)) << c.name;
        EXPECT_EQ(n, Text(value.ToUserString())) << c.name;
    }
    // No ticket behind the handle: zero sides.
    AOstrelTicket empty(static_cast<AQWString const*>(nullptr));
    ASettingValueResource value;
    // This getter takes a missing ticket for zero sides, like a missing sides item, where the
    // tumble mode raises NotReady.
    empty.Get(ItemKeyOf(kQWTotalSidesImaged), &value, AQWString("AIntegerValue"));
    EXPECT_EQ("i0 0", IntegerOf(value));
}

}  // namespace
