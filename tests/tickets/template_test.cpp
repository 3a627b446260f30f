// ATemplate and ATemplateImpl: the state table, shared implementations, XML, the
// implementation's entry and constraint calls, and the order of checks.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tickets/ATemplate.h"
#include "tickets/ATemplateImpl.h"
#include "tickets/ATicket.h"
#include "tickets/TicketTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
namespace pc = qwplatform::testing;

namespace {

const AQWString kKey("com.qw.test.Entry");

// Uses the XML call as a probe, reading just its status.
bool IsLiveTemplate(PMTemplateRef pmTemplate) {
    // A live template answers its entries' calls; a deleted one answers paramErr.
    CFDataRef xml = nullptr;
    const OSStatus status = PMTemplateCreateXML(pmTemplate, &xml);
    // The probe owns the data it was given and must release it. CFRelease does not accept null,
    // which is what a failed call leaves.
    if (xml != nullptr) CFRelease(xml);
    return status == noErr;
}

// The caller owns the result and must delete it or hand it to an owner; it is null if creation
// fails.
PMTemplateRef NewPMTemplate() {
    PMTemplateRef made = nullptr;
    PMTemplateCreate(&made);
    return made;
}

TEST(Template, EmptyHandleRaisesNotReadyAndCreateOwns) {
    ATemplate handle;
    EXPECT_EQ(nullptr, handle.get());
    ATemplateImpl impl;
    // The lambdas capture by reference, so they act on the same empty handle and implementation,
    // and those must still be empty after the failures for the steps below.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"Remove", [&] { handle.Remove(kKey); }},
        {"GetXML", [&] { handle.GetXML(); }},
        {"Destroy", [&] { handle.Destroy(); }},
        {"Release", [&] { handle.Release(); }},
        {"Add", [&] { impl.Add(kKey, 1, 1); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_EQ("NotReady -30896", Raised(operation)) << name;
    }
    handle.Create();
    const PMTemplateRef first = handle.get();
    ASSERT_NE(nullptr, first);
    // A second Create is refused and does not replace the template, which would lose the first
    // one.
    EXPECT_EQ("NotReady -30896", Raised([&] { handle.Create(); }));
    EXPECT_EQ(first, handle.get());
    EXPECT_EQ("BadParameter -50", Raised([] { ATemplate(nullptr, true); }));
    pc::InjectFailure(pc::ACall::kTemplateCreate, -108);
    // impl is still empty because its Add above failed. A failing PrintCore call raises that
    // call's own status, here -108, and leaves nothing held.
    EXPECT_EQ("Exception -108", Raised([&] { impl.Create(); }));
    EXPECT_EQ(nullptr, impl.get());
}

TEST(Template, StateTable) {
    // Owning: the end of the last share deletes.
    PMTemplateRef owned = nullptr;
    {
        ATemplate handle;
        handle.Create();
        // Keeps the raw reference so the template can be probed after the handles are gone.
        owned = handle.get();
        ATemplate copy(handle);
        ATemplate assigned;
        // Now three handles share one implementation, so the template must be deleted once, by the
        // last of them to end.
        assigned = copy;
        assigned = assigned;  // the same implementation: nothing changes
        EXPECT_TRUE(IsLiveTemplate(owned));
    }
    EXPECT_FALSE(IsLiveTemplate(owned));
    // Release hands the template over; the end deletes nothing.
    PMTemplateRef released = nullptr;
    {
        ATemplate handle;
        handle.Create();
        // Ownership passes to the test, which uses this template for the borrowing and Destroy
        // cases that follow.
        released = handle.Release();
        EXPECT_EQ(nullptr, handle.get());
        EXPECT_EQ("NotReady -30896", Raised([&] { handle.Release(); }));
    }
    EXPECT_TRUE(IsLiveTemplate(released));
    // Borrowing: the end deletes nothing.
    {
        ATemplate handle(released, false);
    }
    EXPECT_TRUE(IsLiveTemplate(released));
    // Destroy deletes even a borrowed template, and the end deletes nothing more.
    {
        ATemplate handle(released, false);
        // Destroy ignores the borrowed state, so it must not be called on a template that someone
        // else will still use or delete.
        handle.Destroy();
        EXPECT_EQ(nullptr, handle.get());
    }
    EXPECT_FALSE(IsLiveTemplate(released));
    // A failing delete keeps the template.
    ATemplate handle;
    handle.Create();
    pc::InjectFailure(pc::ACall::kTemplateDelete, -108);
    EXPECT_EQ("Exception -108", Raised([&] { handle.Destroy(); }));
    // The handle still owns the template after the failed delete, so it can still be deleted
    // later.
    EXPECT_TRUE(IsLiveTemplate(handle.get()));
}

// Handles share the implementation, not just the template. Releasing or assigning a raw template
// through one handle therefore changes what the other one returns.
TEST(Template, SharedImplementationsSeeReleaseAndAssignment) {
    ATemplate first;
    first.Create();
    ATemplate second;
    // Assigning a handle joins its implementation, whereas assigning a PMTemplateRef, as below,
    // changes the content of the shared implementation.
    second = first;
    const PMTemplateRef made = second.Release();
    EXPECT_EQ(nullptr, first.get());
    // Assigning a template through one handle changes what the other holds.
    second = made;  // borrowed now: the caller keeps `made`
    EXPECT_EQ(made, first.get());
    const PMTemplateRef other = NewPMTemplate();
    first = other;
    EXPECT_EQ(other, second.get());
    EXPECT_TRUE(IsLiveTemplate(made));  // it was borrowed: not deleted
    // The cast selects the assignment from a raw template. The null is refused before anything
    // changes, so the previous template stays.
    EXPECT_EQ("BadParameter -50", Raised([&] { first = static_cast<PMTemplateRef>(nullptr); }));
    EXPECT_EQ(other, first.get());
    // An owned template is deleted when another takes its place.
    ATemplate owning;
    owning.Create();
    const PMTemplateRef owningTemplate = owning.get();
    // Replaces an owned template with a borrowed one: the old one is deleted, and made remains the
    // test's to delete.
    owning = made;
    EXPECT_FALSE(IsLiveTemplate(owningTemplate));
    // PMTemplateDelete takes the address of its argument, and made and other are const, so copies
    // are passed. The handles still hold these references but only borrow them, so their ends do
    // not delete them again.
    PMTemplateRef a = made, b = other;
    PMTemplateDelete(&a);
    PMTemplateDelete(&b);
}

// Given the template it already holds, a handle keeps it as it held it: an owned template stays
// owned and alive, and is deleted once, when the last handle goes.
TEST(Template, AssigningTheHeldTemplateChangesNothing) {
    // Counts before any handle exists, so a template that is leaked shows up as a difference at
    // the end.
    const long live = pc::LivePrintCoreObjectCount();
    {
        ATemplate owning;
        owning.Create();
        ATemplate sharing = owning;
        const PMTemplateRef held = owning.get();
        // Deleting the old template before taking the new one would leave both handles with a dead
        // reference, and marking it as borrowed would leak it. The probe catches the first and the
        // count the second.
        owning = held;
        EXPECT_EQ(held, owning.get());
        EXPECT_EQ(held, sharing.get());
        EXPECT_TRUE(IsLiveTemplate(held));
    }
    EXPECT_EQ(live, pc::LivePrintCoreObjectCount());

    PMTemplateRef borrowed = NewPMTemplate();
    {
        ATemplate handle;
        handle = borrowed;
        // Assigning it again must not turn the borrowed template into an owned one, or the end of
        // the block would delete it.
        handle = borrowed;
        EXPECT_EQ(borrowed, handle.get());
    }
    EXPECT_TRUE(IsLiveTemplate(borrowed));
    PMTemplateDelete(&borrowed);
    EXPECT_EQ(live, pc::LivePrintCoreObjectCount());
}

TEST(Template, XMLReadIntoAnEmptyHandleOnly) {
    ATemplate source;
    source.Create();
    // Borrows the template that source owns, so an entry can be added through the implementation
    // without a second owner deleting it.
    ATemplateImpl impl(source.get(), false);
    impl.Add(kKey, 3, 4);
    CF_auto_ptr<CFDataRef> xml = source.GetXML();
    // A count of 1 means the caller holds the sole reference, which CF_auto_ptr releases.
    EXPECT_EQ(1, CFGetRetainCount(xml.get()));

    ATemplate loaded;
    loaded.ReadXML(xml.get());
    ASSERT_NE(nullptr, loaded.get());
    CFTypeRef value = nullptr;
    // The entry was loaded but has no default, so reading one reports not found. That the entry
    // itself is there is shown by the first Remove below succeeding and the second failing.
    EXPECT_EQ(kPMItemNotFound, PMTemplateGetCFDefaultValue(loaded.get(), kKey.GetCFString(), &value));
    const PMTemplateRef kept = loaded.get();
    // The XML is good here; it is refused because the handle already holds a template, and that
    // template is kept.
    EXPECT_EQ("NotReady -30896", Raised([&] { loaded.ReadXML(xml.get()); }));
    EXPECT_EQ(kept, loaded.get());
    loaded.Remove(kKey);
    EXPECT_EQ("Exception -9589", Raised([&] { loaded.Remove(kKey); }));

    ATemplate empty;
    // A property list whose root is an array and not a dictionary. The status comes back as a
    // plain Exception, and the handle must stay empty.
    const std::string text = "<plist><array/></plist>";
    CF_auto_ptr<CFDataRef> bad(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                            static_cast<CFIndex>(text.size())));
    EXPECT_EQ("Exception -50", Raised([&] { empty.ReadXML(bad.get()); }));
    EXPECT_EQ(nullptr, empty.get());
}

TEST(Template, ConstraintCallsPassTheTemplateOnAndListTicketsAreBorrowed) {
    ATemplateImpl empty;
    CFArrayRef array = nullptr;
    ATicket out(static_cast<AQWString const*>(nullptr));
    const PMTicketRef list = NewPMTicket(CFSTR("com.apple.print.ListTicket"));
    CF_auto_ptr<CFArrayRef> values(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    // These calls do not check for a template first: they raise the status -50 that comes back, so
    // the text is "Exception -50". Compare Add on an empty implementation, which raises NotReady.
    const std::vector<std::pair<const char*, std::function<void()>>> withoutTemplate = {
        {"SetCFArrayConstraintValue", [&] { empty.SetCFArrayConstraintValue(kKey, values.get()); }},
        {"GetCFArrayConstraintValue", [&] { empty.GetCFArrayConstraintValue(kKey, &array); }},
        {"SetPMTicketListConstraint", [&] { empty.SetPMTicketListConstraint(kKey, list); }},
        {"GetListTicketConstraintValue", [&] { empty.GetListTicketConstraintValue(kKey, &out); }},
        {"ReadXML of null", [&] { empty.ReadXML(nullptr); }},
    };
    for (const auto& [name, operation] : withoutTemplate) {
        EXPECT_EQ("Exception -50", Raised(operation)) << name;
    }
    // The null output is checked first, so this is BadParameter although the implementation has no
    // template either.
    EXPECT_EQ("BadParameter -50", Raised([&] { empty.GetListTicketConstraintValue(kKey, nullptr); }));

    ATemplateImpl impl;
    impl.Create();
    impl.Add(kKey, 1, 2);
    EXPECT_EQ("Exception -9589", Raised([&] { impl.GetCFArrayConstraintValue(kKey, &array); }));
    // An empty array is still a list: the same read raised -9589 before this call and now gives an
    // array with a count of 0.
    impl.SetCFArrayConstraintValue(kKey, values.get());
    impl.GetCFArrayConstraintValue(kKey, &array);
    EXPECT_EQ(0, CFArrayGetCount(array));
    impl.SetPMTicketListConstraint(kKey, list);
    // The template keeps a reference of its own next to the test's, so the count goes from 1 to 2.
    EXPECT_EQ(2, Count(list));
    {
        ATicket borrowed(static_cast<AQWString const*>(nullptr));
        // The ticket is handed out without a further retain, so the count stays at 2 here and
        // again after the borrowing ATicket has ended.
        impl.GetListTicketConstraintValue(kKey, &borrowed);
        EXPECT_EQ(list, borrowed.GetPMTicketRef());
        EXPECT_EQ(2, Count(list));
        ATicket source(AQWString(kPMPrintSettingsTicket));
        PMTicketSetSInt32(source.GetPMTicketRef(), CFSTR("x"), kKey.GetCFString(), 1, false);
        borrowed.CopyItem(kKey, source, false);
        // The copied item is found in the list ticket itself, so writing through the borrowed
        // ticket changes what the template holds. Its writer is the library's own client name and
        // not the "x" it had in the source.
        EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(list, kKey.GetCFString()));
    }
    EXPECT_EQ(2, Count(list));
    pc::InjectFailure(pc::ACall::kTemplateMakeEntry, -108);
    EXPECT_EQ("Exception -108", Raised([&] { impl.Add(AQWString("other"), 1, 1); }));
    // Gives up the test's own reference; the template still has the one it took above.
    PMTicketRelease(list);
}

}  // namespace
