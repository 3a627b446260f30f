// AOstrelTemplate: setting values as template defaults and lists, the failures of each
// operation, the variant pick and the sharing of copies.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/AArray.h"
#include "tickets/AOstrelTemplate.h"
#include "tickets/TicketTestSupport.h"
#include "values/AIntegerValue.h"
#include "values/AStringValue.h"

using namespace com_qw_dropwell_util_2_3_3;
namespace pc = qwplatform::testing;

namespace {

const AQWString kKey("com.qw.test.Entry");
// The reader names the type it wants when it reads an entry; these are the two names the tests ask
// for.
const AQWString kInteger("AIntegerValue");
const AQWString kString("AStringValue");

// The resource takes over the object that CreateFromParameters makes.
ASettingValueResource Integer(int n) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(n));
}

// Turns a list into one comparable string with a space after each value, so 1 and 3 give "i1 i3 "
// including the trailing space. Empty values are tested for first and shown as "<empty>", which
// keeps their position visible.
std::string Codes(std::vector<ASettingValueResource> const& values) {
    std::string text;
    for (ASettingValueResource const& value : values) {
        text +=
            value.empty() ? std::string("<empty>") : std::string(value.ToCodeString().GetCString());
        text += ' ';
    }
    return text;
}

// Returns an adapter that owns a new template holding the entry kKey but no default and no list
// for it. FailedReads depends on that bare state.
AOstrelTemplate NewTemplate() {
    PMTemplateRef pmTemplate = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(noErr, PMTemplateCreate(&pmTemplate));
    AOstrelTemplate adapter(pmTemplate, true);
    adapter.Add(kKey, 0, 0);
    // Returning by value is fine for ownership because copies of an adapter share one template.
    return adapter;
}

TEST(TemplateAdapter, WithoutATemplate) {
    AOstrelTemplate adapter;
    // An empty list does nothing at all.
    EXPECT_EQ("none",
              Raised([&] { adapter.SetConstraint(kKey, std::vector<ASettingValueResource>()); }));
    // A non-empty one raises exactly the base class with the not-ready code.
    try {
        adapter.SetConstraint(kKey, std::vector<ASettingValueResource>{Integer(1)});
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below cannot swallow it.
        FAIL() << "nothing raised";
    } catch (AQWException const& e) {
        // The handler would also take a subclass, so typeid on the reference is what shows that
        // the object is exactly AQWException.
        EXPECT_TRUE(typeid(e) == typeid(AQWException)) << typeid(e).name();
        EXPECT_EQ(AQWNotReadyException::kCode, e.GetCode());
    }
    CFArrayRef array = nullptr;
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.GetConstraint(kKey, &array); }));
    // array is still null after the failed read above. Being a typed variable it selects the
    // CFArrayRef overload, and the missing template is what gets reported.
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.SetConstraint(kKey, array); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.Add(kKey, 0, 0); }));
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.SetDefault(kKey, Integer(1)); }));
    ASettingValueResource value;
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.GetDefault(kKey, &value, kInteger); }));
    ValuePick<ASettingValueResource> pick;
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.GetVariantPick(kKey, &pick, kInteger); }));
    // A real ticket, so that the missing template is the one thing wrong with the call. Raised
    // catches the exception, so the release below is reached.
    PMTicketRef listTicket = NewPMTicket(kPMPrintSettingsTicket);
    EXPECT_EQ("NotReady -30896", Raised([&] { adapter.SetConstraint(kKey, listTicket); }));
    PMTicketRelease(listTicket);
    // Null outputs.
    AOstrelTemplate full = NewTemplate();
    // With a template present, a null array output still raises NotReady, while the other null
    // outputs below raise a bad-parameter exception. The cast selects between the two overloads
    // that take a pointer.
    EXPECT_EQ("NotReady -30896",
              Raised([&] { full.GetConstraint(kKey, static_cast<CFArrayRef*>(nullptr)); }));
    EXPECT_THROW(full.GetDefault(kKey, nullptr, kInteger), AQWBadParameterException);
    EXPECT_THROW(full.GetConstraint(kKey, static_cast<std::vector<ASettingValueResource>*>(nullptr),
                                    kInteger),
                 AQWBadParameterException);
    EXPECT_THROW(full.GetVariantPick(kKey, nullptr, kInteger), AQWBadParameterException);
    // A null template is refused even when the adapter would not own it.
    EXPECT_THROW(AOstrelTemplate(nullptr, false), AQWBadParameterException);
}

TEST(TemplateAdapter, DefaultsAndListsRoundTripAsTheTypeNamed) {
    AOstrelTemplate adapter = NewTemplate();
    adapter.SetDefault(kKey, Integer(3));
    // Uses the vector overload, which converts the values for storage; the CFArrayRef overload
    // further down takes the array as it is.
    adapter.SetConstraint(kKey, std::vector<ASettingValueResource>{Integer(1), Integer(3)});
    ASettingValueResource value;
    adapter.GetDefault(kKey, &value, kInteger);
    // The code string of an integer value is "i" followed by the number.
    EXPECT_EQ("i3", std::string(value.ToCodeString().GetCString()));
    EXPECT_EQ("AIntegerValue", std::string(value.type().GetCString()));
    // One entry read as two type names gives two types.
    ValuePick<ASettingValueResource> asIntegers, asStrings;
    adapter.GetVariantPick(kKey, &asIntegers, kInteger);
    adapter.GetVariantPick(kKey, &asStrings, kString);
    // ASSERT, because element 1 is indexed below.
    ASSERT_EQ(2u, asIntegers.values().size());
    ASSERT_EQ(2u, asStrings.values().size());
    EXPECT_EQ("AIntegerValue", std::string(asIntegers.values()[1].type().GetCString()));
    EXPECT_EQ("AStringValue", std::string(asStrings.values()[1].type().GetCString()));
    EXPECT_EQ("AStringValue", std::string(asStrings.defaultVal().type().GetCString()));
    EXPECT_EQ("i1 i3 ", Codes(asIntegers.values()));

    // An empty value is stored as NaN and reads back empty with any type name.
    adapter.SetDefault(kKey, ASettingValueResource());
    CFTypeRef stored = nullptr;
    // The stored object stays the template's: it is not released here. It is appended to the mixed
    // list further down, so the default must not be replaced before then.
    ASSERT_EQ(noErr, PMTemplateGetCFDefaultValue(adapter.get(), kKey.GetCFString(), &stored));
    double number = 0;
    // Checks the type before the cast to CFNumberRef, which itself verifies nothing.
    ASSERT_EQ(CFNumberGetTypeID(), CFGetTypeID(stored));
    CFNumberGetValue(static_cast<CFNumberRef>(stored), kCFNumberFloat64Type, &number);
    EXPECT_TRUE(std::isnan(number));
    for (AQWString const& type : {kInteger, kString}) {
        // Starts as 9 so that an empty result proves GetDefault overwrote it.
        ASettingValueResource back = Integer(9);
        adapter.GetDefault(kKey, &back, type);
        EXPECT_TRUE(back.empty());
    }
    // Elements that are not dictionaries read as empty values in their places.
    AArray mixed;
    // A string and the NaN number are both non-dictionaries. The typed read must give two empty
    // values, not a shorter list, and the raw array read must still count 2.
    mixed.Append(CFSTR("text"));
    mixed.Append(stored);
    adapter.SetConstraint(kKey, mixed.Get());
    std::vector<ASettingValueResource> list;
    adapter.GetConstraint(kKey, &list, kInteger);
    EXPECT_EQ("<empty> <empty> ", Codes(list));
    CFArrayRef array = nullptr;
    adapter.GetConstraint(kKey, &array);
    EXPECT_EQ(2, CFArrayGetCount(array));
}

// Failed reads treat their outputs differently: the list is cleared, while a default or a pick
// keeps what it held. A pick fails only when its default cannot be read; an unreadable list just
// leaves it without values.
TEST(TemplateAdapter, FailedReads) {
    AOstrelTemplate adapter = NewTemplate();
    // No list yet: the list read empties the caller's list and raises the status.
    std::vector<ASettingValueResource> list{Integer(1), Integer(2)};
    EXPECT_EQ("Exception -9589", Raised([&] { adapter.GetConstraint(kKey, &list, kInteger); }));
    EXPECT_TRUE(list.empty());
    // A default that cannot be read raises and leaves the pick.
    ValuePick<ASettingValueResource> pick(std::vector<ASettingValueResource>{Integer(5)},
                                          Integer(5));
    EXPECT_EQ("Exception -9589", Raised([&] { adapter.GetVariantPick(kKey, &pick, kInteger); }));
    // The pick still has its old 5, so nothing was written to it before the default was known to
    // be readable.
    EXPECT_EQ("i5 ", Codes(pick.values()));
    ASettingValueResource kept = Integer(4);
    EXPECT_EQ("Exception -9589", Raised([&] { adapter.GetDefault(kKey, &kept, kInteger); }));
    EXPECT_EQ("i4", std::string(kept.ToCodeString().GetCString()));
    // A readable default with an unreadable list: the default and no values.
    adapter.SetDefault(kKey, Integer(2));
    // The entry now has a default of 2 and still no list, and that is not an error for a pick.
    EXPECT_EQ("none", Raised([&] { adapter.GetVariantPick(kKey, &pick, kInteger); }));
    EXPECT_TRUE(pick.values().empty());
    EXPECT_EQ("i2", std::string(pick.defaultVal().ToCodeString().GetCString()));
    adapter.SetConstraint(kKey, std::vector<ASettingValueResource>{Integer(7)});
    // The list holds 7 at this point, so the injected status alone explains the empty values, and
    // it must not reach the caller.
    pc::InjectFailure(pc::ACall::kTemplateGetConstraint, -9583);
    EXPECT_EQ("none", Raised([&] { adapter.GetVariantPick(kKey, &pick, kInteger); }));
    EXPECT_TRUE(pick.values().empty());
    // A failing list write reaches the caller as the base class with the status.
    pc::InjectFailure(pc::ACall::kTemplateSetConstraint, -9583);
    try {
        adapter.SetConstraint(kKey, std::vector<ASettingValueResource>{Integer(8)});
        FAIL() << "nothing raised";
    } catch (AQWException const& e) {
        EXPECT_TRUE(typeid(e) == typeid(AQWException));
        EXPECT_EQ(-9583, e.GetCode());
    }
    // The refused write left the earlier list in the template. This read also succeeds, so the
    // injected read failure above applied to one call.
    adapter.GetConstraint(kKey, &list, kInteger);
    EXPECT_EQ("i7 ", Codes(list));
    pc::InjectFailure(pc::ACall::kTemplateSetCFDefaultValue, -9583);
    EXPECT_EQ("Exception -9583", Raised([&] { adapter.SetDefault(kKey, Integer(1)); }));
}

TEST(TemplateAdapter, CopiesShareTheTemplate) {
    AOstrelTemplate first = NewTemplate();
    // Copying shares the same PMTemplateRef and makes no second template, so a default set through
    // one adapter is read through the other.
    AOstrelTemplate copy(first);
    EXPECT_EQ(first.get(), copy.get());
    copy.SetDefault(kKey, Integer(6));
    ASettingValueResource value;
    first.GetDefault(kKey, &value, kInteger);
    EXPECT_EQ("i6", std::string(value.ToCodeString().GetCString()));
    AOstrelTemplate other = NewTemplate();
    // Assignment makes the copy leave the first template and share the other; later writes through
    // it reach the other one.
    copy = other;
    EXPECT_EQ(other.get(), copy.get());
    EXPECT_NE(first.get(), copy.get());
    copy.SetDefault(kKey, Integer(1));
    other.GetDefault(kKey, &value, kInteger);
    EXPECT_EQ("i1", std::string(value.ToCodeString().GetCString()));
    // List tickets reach the template too.
    PMTicketRef listTicket = NewPMTicket(kPMPrintSettingsTicket);
    // The PMTicketRef argument selects the overload that stores a list ticket.
    EXPECT_EQ("none", Raised([&] { copy.SetConstraint(kKey, listTicket); }));
    // Drops the reference the test got from NewPMTicket.
    PMTicketRelease(listTicket);
}

}  // namespace
