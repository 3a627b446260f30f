// ATicket and ATicketImpl: the state table with exact counts, the order of checks, client
// identifiers, shallow and deep copies, sub-ticket handles and the mended Destroy.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tickets/ATicket.h"
#include "tickets/ATicketImpl.h"
#include "tickets/TicketTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
namespace pc = qwplatform::testing;

namespace {

// An arbitrary item key that belongs to no setting, so the tests see plain item handling.
const AQWString kKey("com.qw.test.Key");
const AQWString kSettings(kPMPrintSettingsTicket);
const AQWString kPaperInfo(kPMPaperInfoTicket);
// A typed null, so that it selects the constructor taking a client identifier. A handle made with
// it is empty, and its later writes carry the default identifier.
const AQWString* const kNoClient = nullptr;

// Writes an item through the handle (the writer is the handle's client identifier).
void WriteThrough(ATicket& handle) {
    // The item is first written into a ticket of its own under the name "src". If the copy then
    // shows another writer, that name can only come from the handle under test.
    ATicket source(kSettings);
    // A failed assertion returns from this helper but lets the calling test go on.
    ASSERT_EQ(noErr, PMTicketSetSInt32(source.GetPMTicketRef(), CFSTR("src"), kKey.GetCFString(),
                                       1, false));
    handle.CopyItem(kKey, source, false);
}

TEST(Ticket, EmptyHandleRaisesNotReadyAndCreateOwns) {
    ATicket handle(kNoClient);
    // Asking for the reference is allowed without a ticket and gives null, both by name and by
    // conversion. The operations in the table below raise instead.
    EXPECT_EQ(nullptr, handle.GetPMTicketRef());
    EXPECT_EQ(nullptr, static_cast<PMTicketRef>(handle));
    ATicket other(kSettings);
    ATicket out(kNoClient);
    // The lambdas capture the handles by reference and run later, in the loop. None of them may
    // put a ticket into `handle`, since the next entry relies on it being empty.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"IsItemPresent", [&] { handle.IsItemPresent(kKey); }},
        {"IsItemLocked", [&] { handle.IsItemLocked(kKey); }},
        {"LockItem", [&] { handle.LockItem(kKey); }},
        {"UnlockItem", [&] { handle.UnlockItem(kKey); }},
        {"DeleteItem", [&] { handle.DeleteItem(kKey); }},
        {"ReleaseItem", [&] { handle.ReleaseItem(kKey); }},
        {"CopyItem", [&] { handle.CopyItem(kKey, other, false); }},
        {"Destroy", [&] { handle.Destroy(); }},
        {"Release", [&] { handle.Release(); }},
        {"GetXML", [&] { handle.GetXML(); }},
        {"AddTicket", [&] { handle.AddTicket(other.GetPMTicketRef(), 0); }},
        {"RemoveTicket", [&] { handle.RemoveTicket(kPaperInfo, 0); }},
        {"IsTicketPresent", [&] { handle.IsTicketPresent(kPaperInfo, 0); }},
        {"GetTicket", [&] { handle.GetTicket(kPaperInfo, 0, &out); }},
        {"ShallowCopy", [&] { handle.ShallowCopy(&out); }},
        {"Copy", [&] { handle.Copy(&out); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_EQ("NotReady -30896", Raised(operation)) << name;
    }
    handle.Create(kSettings);
    const PMTicketRef first = handle.GetPMTicketRef();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, Count(first));
    // Create demands an empty handle. It refuses a second ticket with NotReady and keeps the first
    // one, so a ticket cannot be dropped by mistake.
    EXPECT_EQ("NotReady -30896", Raised([&] { handle.Create(kPaperInfo); }));
    EXPECT_EQ(first, handle.GetPMTicketRef());
    EXPECT_EQ(kSettings, handle.GetType());
    // The item does not exist. Asking for its lock gives false, and locking or unlocking it raises
    // nothing, unlike DeleteItem and ReleaseItem on a missing item.
    EXPECT_FALSE(handle.IsItemLocked(kKey));
    handle.LockItem(kKey);
    handle.UnlockItem(kKey);
    // Here the null is the ticket itself and not the client identifier, and wrapping no ticket is
    // refused at once.
    EXPECT_EQ("BadParameter -50", Raised([] { ATicket(nullptr, true, nullptr); }));
}

TEST(Ticket, StateTableWithExactCounts) {
    // Owning: Destroy gives the reference back.
    {
        ATicket owning(kSettings);
        const PMTicketRef t = owning.GetPMTicketRef();
        ASSERT_EQ(noErr, PMTicketRetain(t));  // the test's own reference, to watch the count
        EXPECT_EQ(2, Count(t));
        // The count falls from 2 to 1: the handle gives back its own reference and the one taken
        // by the test remains.
        owning.Destroy();
        EXPECT_EQ(nullptr, owning.GetPMTicketRef());
        EXPECT_EQ(1, Count(t));
        owning.Create(kSettings);  // empty again: Create works
        EXPECT_EQ(1, Count(owning.GetPMTicketRef()));
        PMTicketRelease(t);
    }
    // Owning: Release hands the reference over; the end of the handle gives nothing back.
    PMTicketRef released = nullptr;
    {
        ATicket owning(kSettings);
        // From here on the test holds the one reference. The count of 1 after the block shows that
        // the handle's destructor did not give it back a second time.
        released = owning.Release();
        EXPECT_EQ(nullptr, owning.GetPMTicketRef());
        EXPECT_EQ("NotReady -30896", Raised([&] { owning.Release(); }));
    }
    EXPECT_EQ(1, Count(released));
    // Owning taken over from the caller: the end of the last share gives it back.
    {
        // With true the handle takes over the reference the caller has, without retaining again.
        // Copying and assigning handles shares one implementation, so three handles still mean a
        // count of 1.
        ATicket owning(released, true);
        ATicket copy(owning);
        ATicket assigned(kNoClient);
        assigned = copy;
        EXPECT_EQ(1, Count(released));
    }
    EXPECT_EQ(0, Count(released));
    // Borrowing: neither Release nor the end touches the owner's count.
    const PMTicketRef owned = NewPMTicket(kPMPrintSettingsTicket);
    {
        // With false the handle uses the ticket without a reference of its own, so the caller has
        // to keep the ticket alive for as long as the handle is used.
        ATicket borrowing(owned, false);
        EXPECT_EQ(owned, borrowing.Release());
        EXPECT_EQ(1, Count(owned));
    }
    {
        ATicket borrowing(owned, false);
        ATicket second(kNoClient);
        // The shared implementation brings the borrowing state with it. If the assigned handle
        // counted as an owner, the owner's only reference would be gone after this block.
        second = borrowing;
    }
    EXPECT_EQ(1, Count(owned));
    PMTicketRelease(owned);
}

TEST(Ticket, DestroyOnABorrowingHandleLeavesTheOwnersReference) {
    const PMTicketRef owned = NewPMTicket(kPMPrintSettingsTicket);
    {
        ATicket borrowing(owned, false);
        // Destroy on a borrowed ticket empties the handle and leaves the count alone. Releasing
        // here would free a ticket that its owner still uses.
        borrowing.Destroy();
        EXPECT_EQ(nullptr, borrowing.GetPMTicketRef());
        EXPECT_EQ(1, Count(owned));
        // Ownership belongs to the ticket now held and not to the handle: after borrowing, the
        // same handle owns the ticket it creates and releases it at the end of the block.
        borrowing.Create(kSettings);  // the handle is empty and owns what it makes
        EXPECT_EQ(1, Count(borrowing.GetPMTicketRef()));
    }
    EXPECT_EQ(1, Count(owned));
    // A sub-ticket handle: Destroy leaves the parent's sub-ticket alive.
    ATicket parent(AQWString(kPMPageFormatTicket));
    const PMTicketRef sub = NewPMTicket(kPMPaperInfoTicket);
    parent.AddTicket(sub, 0);
    // The test gives up its reference straight away, so the count of 1 checked after Destroy is
    // the parent's alone.
    PMTicketRelease(sub);
    ATicket child(kNoClient);
    parent.GetTicket(kPaperInfo, 0, &child);
    child.Destroy();
    EXPECT_EQ(1, Count(sub));
    EXPECT_TRUE(parent.IsTicketPresent(kPaperInfo, 0));
    PMTicketRelease(owned);
}

TEST(Ticket, SharedHandlesSeeOneRelease) {
    ATicket a(kSettings);
    ATicket b(kNoClient);
    b = a;
    // Assigned handles share one implementation, so a Release through `b` empties `a` too. The
    // reference is handed out once and now belongs to the test, which must release it.
    const PMTicketRef t = b.Release();
    EXPECT_EQ(nullptr, a.GetPMTicketRef());
    EXPECT_EQ(1, Count(t));
    PMTicketRelease(t);
}

TEST(Ticket, OrderOfChecks) {
    ATicket empty(kNoClient);
    ATicket held(kSettings);
    ATicket out(kNoClient);
    struct ACase {
        const char* name;
        std::function<void()> operation;
        std::string expected;
    };
    // GetItem and AddItem are tried on the implementation directly, once without a ticket and once
    // with one, to cover the same three stages of checks.
    ATicketImpl emptyImpl(kNoClient);
    ATicketImpl heldImpl(kSettings, kNoClient);
    AQWString string;
    bool flags[] = {true, false};
    // The rows go by stage: null arguments, then the missing ticket, then the status of the call.
    // The first rows break two rules at once, a null argument on an empty handle, and BadParameter
    // instead of NotReady shows which check comes first.
    const std::vector<ACase> cases = {
        // Null arguments first, even without a ticket.
        {"GetTicket null out", [&] { empty.GetTicket(kPaperInfo, 0, nullptr); }, "BadParameter -50"},
        {"ShallowCopy null out", [&] { empty.ShallowCopy(nullptr); }, "BadParameter -50"},
        {"Copy null out", [&] { empty.Copy(nullptr); }, "BadParameter -50"},
        {"GetItem null out", [&] { emptyImpl.GetItem(kKey, nullptr); }, "BadParameter -50"},
        {"AddItem null values", [&] { emptyImpl.AddItem(kKey, nullptr, 0, false); },
         "BadParameter -50"},
        {"Create null data", [&] { emptyImpl.Create(static_cast<CFDataRef>(nullptr)); },
         "BadParameter -50"},
        // Then the ticket.
        {"GetItem", [&] { emptyImpl.GetItem(kKey, &string); }, "NotReady -30896"},
        {"AddItem", [&] { emptyImpl.AddItem(kKey, flags, 2, false); }, "NotReady -30896"},
        // Then the status.
        {"GetItem missing", [&] { heldImpl.GetItem(kKey, &string); }, "Exception -9589"},
        {"DeleteItem missing", [&] { held.DeleteItem(kKey); }, "Exception -9589"},
        {"ReleaseItem missing", [&] { held.ReleaseItem(kKey); }, "Exception -9589"},
        {"CopyItem missing", [&] { held.CopyItem(kKey, ATicket(kSettings), false); },
         "Exception -9589"},
        {"CopyItem from no ticket", [&] { held.CopyItem(kKey, empty, false); }, "Exception -50"},
        {"RemoveTicket missing", [&] { held.RemoveTicket(kPaperInfo, 0); }, "Exception -9589"},
        {"GetTicket missing", [&] { held.GetTicket(kPaperInfo, 0, &out); }, "Exception -9589"},
        {"AddTicket past the end",
         [&] { held.AddTicket(ATicket(kPaperInfo).GetPMTicketRef(), 1); }, "Exception -50"},
        // Tolerated statuses.
        {"IsTicketPresent missing", [&] { EXPECT_FALSE(held.IsTicketPresent(kPaperInfo, 0)); },
         "none"},
        // A missing ticket passed on: the Printing Manager's status.
        {"GetType without ticket", [&] { empty.GetType(); }, "Exception -50"},
        {"GetEnumType without ticket", [&] { emptyImpl.GetEnumType(); }, "Exception -50"},
    };
    for (const ACase& c : cases) EXPECT_EQ(c.expected, Raised(c.operation)) << c.name;
    EXPECT_EQ(kPMPrintSettingsTicketType, heldImpl.GetEnumType());
    // The failed calls in the table had `string` and `out` as targets, and neither may have been
    // touched.
    EXPECT_TRUE(string.IsEmpty());
    EXPECT_EQ(nullptr, out.GetPMTicketRef());

    // Injected failures: a failing call raises its status; Create leaves no ticket.
    pc::InjectFailure(pc::ACall::kTicketCreate, -108);
    EXPECT_EQ("Exception -108", Raised([&] { empty.Create(kSettings); }));
    EXPECT_EQ(nullptr, empty.GetPMTicketRef());
    pc::InjectFailure(pc::ACall::kTicketToXML, -108);
    EXPECT_EQ("Exception -108", Raised([&] { held.GetXML(); }));
    // Copy tolerates the status: a copy that did not come about raises BadParameter and leaves
    // the out handle as it was.
    ATicket kept(kSettings);
    const PMTicketRef keptTicket = kept.GetPMTicketRef();
    pc::InjectFailure(pc::ACall::kTicketCopy, -108);
    // The status -108 is lost on this path. The caller sees BadParameter because there is no
    // copied ticket to wrap, and `kept` still holds its old ticket.
    EXPECT_EQ("BadParameter -50", Raised([&] { held.Copy(&kept); }));
    EXPECT_EQ(keptTicket, kept.GetPMTicketRef());
    // ShallowCopy does not examine the retain's status.
    pc::InjectFailure(pc::ACall::kTicketRetain, -108);
    EXPECT_EQ("none", Raised([&] { held.ShallowCopy(&out); }));
    EXPECT_EQ(held.GetPMTicketRef(), out.GetPMTicketRef());
    // Two handles now hold the ticket as owners, but the failed retain left the count at 1. Each
    // will give back one reference at the end of the test, so the count has to be raised by hand.
    EXPECT_EQ(1, Count(held.GetPMTicketRef()));
    PMTicketRetain(held.GetPMTicketRef());  // the reference `out` will give back
}

TEST(Ticket, ClientIdentifiersPerConstructor) {
    const AQWString custom("com.qw.test.custom");
    CFDataRef xml = nullptr;
    {
        ATicket source(kSettings);
        ASSERT_EQ(noErr, PMTicketToXML(source.GetPMTicketRef(), &xml));
    }
    // Gives back the XML at the end of the test. The lambdas below use the raw pointer, so this
    // holder must outlive the loop.
    CF_auto_ptr<CFDataRef> xmlOwner(xml);
    CF_auto_ptr<CFPropertyListRef> dictionary(
        CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr));
    struct ACase {
        const char* name;
        // A function instead of a finished handle, so each case builds its own ticket when its
        // turn comes. The handle is returned by value and must keep its identifier on the way out.
        std::function<ATicket()> make;
        std::string writer;
    };
    const std::vector<ACase> cases = {
        {"wrapped, no client", [] { return ATicket(NewPMTicket(kPMPrintSettingsTicket), true); },
         "com.qw.print.ostrel"},
        {"wrapped, custom",
         [&] { return ATicket(NewPMTicket(kPMPrintSettingsTicket), true, &custom); },
         "com.qw.test.custom"},
        {"typed, no client", [] { return ATicket(kSettings); }, "com.qw.print.ostrel"},
        {"typed, custom", [&] { return ATicket(kSettings, &custom); }, "com.qw.test.custom"},
        {"empty then created",
         [&] {
             ATicket t(&custom);
             t.Create(kSettings);
             return t;
         },
         "com.qw.test.custom"},
        {"from a dictionary",
         [&] { return ATicket(static_cast<CFDictionaryRef>(dictionary.get())); }, ""},
        {"from XML", [&] { return ATicket(xml); }, ""},
    };
    for (const ACase& c : cases) {
        ATicket handle = c.make();
        WriteThrough(handle);
        EXPECT_EQ(c.writer, pc::ItemWriter(handle.GetPMTicketRef(), kKey.GetCFString())) << c.name;
        // Copies keep the identifier.
        ATicket shallow(kNoClient), deep(kNoClient);
        // ShallowCopy gives a second handle on the same ticket, while Copy makes a ticket of its
        // own. Both take over the identifier, although their targets were made without one.
        handle.ShallowCopy(&shallow);
        handle.Copy(&deep);
        // Removes the item from the ticket shared by `handle` and `shallow`. Without this, the
        // last check could find the item written earlier through `handle` and would say nothing
        // about `shallow`.
        ASSERT_EQ(noErr, PMTicketDeleteItem(handle.GetPMTicketRef(), nullptr, kKey.GetCFString()));
        WriteThrough(deep);
        EXPECT_EQ(c.writer, pc::ItemWriter(deep.GetPMTicketRef(), kKey.GetCFString())) << c.name;
        WriteThrough(shallow);
        EXPECT_EQ(c.writer, pc::ItemWriter(handle.GetPMTicketRef(), kKey.GetCFString()))
            << c.name;
    }
    // A sub-ticket handle names the default writer whatever its parent's identifier.
    ATicket parent(AQWString(kPMPageFormatTicket), &custom);
    const PMTicketRef sub = NewPMTicket(kPMPaperInfoTicket);
    parent.AddTicket(sub, 0);
    PMTicketRelease(sub);
    // The child is given the custom identifier as well, so the default writer found below shows
    // that GetTicket replaces what the handle had before.
    ATicket child(&custom);
    parent.GetTicket(kPaperInfo, 0, &child);
    EXPECT_EQ(sub, child.GetPMTicketRef());
    WriteThrough(child);
    EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(sub, kKey.GetCFString()));
}

TEST(Ticket, ShallowCopyAndCopyCountsAndVisibility) {
    ATicket first(kSettings);
    const PMTicketRef t = first.GetPMTicketRef();
    ATicket second(kNoClient);
    first.ShallowCopy(&second);
    EXPECT_EQ(t, second.GetPMTicketRef());
    // Unlike assignment, ShallowCopy retains the ticket for a separate implementation, so two
    // handles mean a count of 2.
    EXPECT_EQ(2, Count(t));
    WriteThrough(second);
    EXPECT_TRUE(first.IsItemPresent(kKey));  // seen through the other handle
    // Destroy empties `first` alone. `second` has its own reference and can still read the item,
    // whereas two assigned handles would both have become empty.
    first.Destroy();
    EXPECT_EQ(1, Count(t));
    EXPECT_TRUE(second.IsItemPresent(kKey));

    ATicket deep(kNoClient);
    second.Copy(&deep);
    EXPECT_NE(t, deep.GetPMTicketRef());
    EXPECT_EQ(1, Count(deep.GetPMTicketRef()));
    // Deleting in the deep copy must leave the original alone, which shows that the items were
    // copied and not shared.
    deep.DeleteItem(kKey);
    EXPECT_TRUE(second.IsItemPresent(kKey));  // not seen
    EXPECT_FALSE(deep.IsItemPresent(kKey));
    // The out handle gives up its previous implementation: the end of its last share.
    const PMTicketRef deepTicket = deep.GetPMTicketRef();
    // `deep` was the sole owner of its ticket, so filling it with something else frees that ticket
    // at once, and the count of the shared one goes back up to 2.
    second.ShallowCopy(&deep);
    EXPECT_EQ(0, Count(deepTicket));
    EXPECT_EQ(2, Count(t));
}

TEST(Ticket, AddItemWritesBytesOrAnEmptyItem) {
    ATicketImpl impl(kSettings, kNoClient);
    bool flags[] = {true, false, true};
    // The array is stored as raw data with one byte per bool: true, false, true become the bytes
    // 1, 0, 1.
    impl.AddItem(kKey, flags, 3, true);
    CFTypeRef item = nullptr;
    ASSERT_EQ(noErr, PMTicketGetItem(impl.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &item));
    ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(item));
    const CFDataRef data = static_cast<CFDataRef>(item);
    ASSERT_EQ(3, CFDataGetLength(data));
    // The explicit length 3 is needed on both sides, because a string built without it would stop
    // at the zero byte in the middle.
    EXPECT_EQ(std::string("\x01\x00\x01", 3),
              std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), 3));
    EXPECT_TRUE(pc::IsItemLocked(impl.GetPMTicketRef(), kKey.GetCFString()));
    EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(impl.GetPMTicketRef(), kKey.GetCFString()));
    // A count of 0 writes an item with empty data instead of removing the item or raising. It also
    // replaces the item that was locked a moment ago.
    impl.AddItem(kKey, flags, 0, false);
    ASSERT_EQ(noErr, PMTicketGetItem(impl.GetPMTicketRef(), 0, 0, kKey.GetCFString(), &item));
    EXPECT_EQ(0, CFDataGetLength(static_cast<CFDataRef>(item)));
    pc::InjectFailure(pc::ACall::kTicketSetItem, -108);
    EXPECT_EQ("Exception -108", Raised([&] { impl.AddItem(kKey, flags, 1, false); }));
}

TEST(Ticket, GetTicketBorrowsAndItsEndReleasesNothing) {
    ATicket parent(AQWString(kPMPageFormatTicket));
    const PMTicketRef sub = NewPMTicket(kPMPaperInfoTicket);
    parent.AddTicket(sub, 0);
    // One reference is the test's and one the parent's. Borrowing through the child must not
    // change this figure.
    EXPECT_EQ(2, Count(sub));
    {
        ATicket child(kNoClient);
        parent.GetTicket(kPaperInfo, 0, &child);
        EXPECT_EQ(2, Count(sub));
        // The write reaches the parent's sub-ticket itself and is still there after the child has
        // ended, so the handle is a view and not a copy.
        WriteThrough(child);
    }
    EXPECT_EQ(2, Count(sub));
    EXPECT_TRUE(PMTicketContainsItem(sub, 0, 0, kKey.GetCFString()));
    // Removing the sub-ticket gives back the parent's reference. A child handle still in use would
    // depend on some other owner from then on.
    parent.RemoveTicket(kPaperInfo, 0);
    EXPECT_EQ(1, Count(sub));
    EXPECT_FALSE(parent.IsTicketPresent(kPaperInfo, 0));
    PMTicketRelease(sub);
}

TEST(Ticket, ImplementationSwapAndBorrowingAssignment) {
    const PMTicketRef borrowed = NewPMTicket(kPMPrintSettingsTicket);
    ATicketImpl impl(kSettings, nullptr);
    const PMTicketRef owned = impl.GetPMTicketRef();
    // A second reference keeps the old ticket alive after the assignment, so that its count can be
    // read.
    ASSERT_EQ(noErr, PMTicketRetain(owned));
    impl = borrowed;  // the old, owned ticket is given back
    EXPECT_EQ(1, Count(owned));
    EXPECT_EQ(borrowed, impl.GetPMTicketRef());
    // A null ticket is refused before the held one is touched, so a failed assignment leaves the
    // implementation as it was.
    EXPECT_EQ("BadParameter -50", Raised([&] { impl = static_cast<PMTicketRef>(nullptr); }));
    EXPECT_EQ(borrowed, impl.GetPMTicketRef());
    {
        // `other` takes over the reference that the test retained above, so the test does not
        // release `owned` itself.
        ATicketImpl other(owned, true, nullptr);
        // The swap has to exchange the ownership together with the tickets. If it moved the
        // tickets alone, `other` would release the borrowed ticket at the end of the block and
        // nobody would release the owned one.
        other.swap(impl);
        EXPECT_EQ(owned, impl.GetPMTicketRef());
    }  // `other` now borrowed: nothing given back
    EXPECT_EQ(1, Count(borrowed));
    PMTicketRelease(borrowed);
}

// Given the ticket it already holds, the implementation keeps it as it held it: an owned ticket
// stays owned and alive, and is given back once, when the implementation goes.
TEST(Ticket, AssigningTheHeldTicketChangesNothing) {
    // The number of live objects at the start serves as the baseline. It reveals a ticket that was
    // not given back, even where its count can no longer be read.
    const long live = pc::LivePrintCoreObjectCount();
    const AQWString client("com.qw.test.client");
    {
        ATicketImpl impl(kSettings, &client);
        const PMTicketRef owned = impl.GetPMTicketRef();
        // Ordinary assignment gives back the old ticket and borrows the new one. With the same
        // ticket on both sides that would free the sole reference and leave a dead pointer, so
        // this case must be a no-op.
        impl = owned;
        EXPECT_EQ(owned, impl.GetPMTicketRef());
        EXPECT_EQ(1, Count(owned));
        bool values[] = {true};
        impl.AddItem(kKey, values, 1, false);
        // The client identifier must survive the assignment too, which the writer of a new item
        // shows.
        EXPECT_EQ("com.qw.test.client", pc::ItemWriter(owned, kKey.GetCFString()));
    }
    EXPECT_EQ(live, pc::LivePrintCoreObjectCount());

    const PMTicketRef borrowed = NewPMTicket(kPMPrintSettingsTicket);
    {
        ATicketImpl impl(borrowed, false, nullptr);
        // The opposite mistake would be to become an owner here. The count of 1 after the block
        // shows that the implementation went on borrowing.
        impl = borrowed;
        EXPECT_EQ(borrowed, impl.GetPMTicketRef());
    }
    EXPECT_EQ(1, Count(borrowed));
    PMTicketRelease(borrowed);
    EXPECT_EQ(live, pc::LivePrintCoreObjectCount());
}

TEST(Ticket, ReadingAMalformedFormRaisesItsStatus) {
    // This is a well-formed property list but not a complete ticket, so the failure comes from
    // reading the ticket and not from parsing the XML.
    const std::string text = "<plist><dict><key>TicketType</key><integer>3</integer></dict></plist>";
    CF_auto_ptr<CFDataRef> bad(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                            static_cast<CFIndex>(text.size())));
    EXPECT_EQ("Exception -50", Raised([&] { ATicket ticket(bad.get()); }));
    CF_auto_ptr<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // An empty dictionary gets as far as the conversion and raises its status, while a null one is
    // stopped earlier as a bad argument. The number is -50 both times, so the exception class is
    // what tells them apart.
    EXPECT_EQ("Exception -50",
              Raised([&] { ATicket ticket(static_cast<CFDictionaryRef>(dictionary.get())); }));
    EXPECT_EQ("BadParameter -50",
              Raised([&] { ATicket ticket(static_cast<CFDictionaryRef>(nullptr)); }));
    // A ticket's own XML form reads back.
    ATicket source(kSettings);
    WriteThrough(source);
    CF_auto_ptr<CFDataRef> xml = source.GetXML();
    ATicket back(xml.get());
    EXPECT_TRUE(back.IsItemPresent(kKey));
    // `back` is still alive here, so a count of 1 shows that the handle read from the XML kept no
    // reference to the data, and that GetXML passed on a single one.
    EXPECT_EQ(1, CFGetRetainCount(xml.get()));
}

}  // namespace
