// Counted objects: the count of every wrapped class, the handle, creation that never throws,
// and clones that outlive their source.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "ContainersTestSupport.h"
#include "containers/ACompoundSettingsContainer.h"
#include "containers/ADictionaryKeyValueAccessor.h"
#include "containers/ADictionarySettingsContainer.h"
#include "containers/AKeyValueAccessorFactory.h"
#include "containers/APrintSettingsKeyValueAccessor.h"
#include "containers/ASharedObject.h"
#include "containers/ATicketKeyValueAccessor.h"
#include "containers/ATicketSettingsContainer.h"
#include "platform/PrintCoreTestSupport.h"

// These tests read an object's count by taking and dropping a reference while other references
// are held; optimizing GCC cannot see that the count stays above zero and reports a use after
// the delete that the last release would do.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

using namespace containertest;
namespace pc = qwplatform::testing;

namespace {

// Objects alive now: each AProbe constructor that finishes adds one, the destructor takes one
// away.
int gLive = 0;
// Nothing sets this back to zero between tests, so expectations of exact totals, such as 0 in the
// first test and 1 in the handle test, hold only in a process where no probe was destroyed
// earlier.
int gDestroyed = 0;
// While true, copying a probe throws. The test that sets it must clear it again, or later clones
// in the same process come back null.
bool gFailCopy = false;

// A counted class of the test's own: its constructions and destructions are counted.
class AProbe : public IKeyValueAccessor {
public:
    AProbe() { ++gLive; }
    explicit AProbe(int failing) {
        // Throws before the live count is raised. The destructor doesn't run for an object whose
        // constructor threw, so raising the count first would leave gLive one too high for good.
        if (failing != 0) throw std::runtime_error("no");
        ++gLive;
    }
    AProbe(int a, int b) : fSum(a + b) { ++gLive; }
    AProbe(AProbe const& other) : IKeyValueAccessor(other), fSum(other.fSum) {
        // The base is already copied here, so a failing clone has to unwind a partly built object,
        // not just refuse to start one.
        if (gFailCopy) throw std::runtime_error("no copy");
        ++gLive;
    }
    ~AProbe() override {
        --gLive;
        ++gDestroyed;
    }
    // The accessor methods are stubs: tests with this class look only at counts and at fSum.
    bool HasKey(CFStringRef) const override { return false; }
    CFTypeRef GetValue(CFStringRef) const override { return nullptr; }
    bool SetValue(CFStringRef, CFTypeRef, bool) override { return false; }
    bool RemoveValue(CFStringRef) override { return false; }
    int fSum = 0;
};

// Every check of the count on one object made by a Create function: count 1 when new, AddRef
// 2, Release 1 and 0 (gone, its store given back), a clone of count 1 that still works after
// its source is released.
template <class Concrete, class Interface>
void CheckCounting(std::string const& name, Interface* made,
                   std::function<bool(Interface*)> const& works,
                   std::function<long()> const& storeCount) {
    SCOPED_TRACE(name);
    ASSERT_NE(nullptr, made);
    // Taken while the new object still holds its store, as the mark that the count must fall below
    // once both object and clone are gone.
    const long storeBefore = storeCount();
    // AddRef and Release return the count after the change, so taking and dropping one reference
    // reads the count and leaves it as it was.
    EXPECT_EQ(2, made->AddRef());
    EXPECT_EQ(1, made->Release());
    // Clone is reached through the counted wrapper, not the interface. The cast also shows that
    // the Create function made a wrapped object of exactly this concrete class.
    auto* shared = dynamic_cast<ASharedObject<Concrete>*>(made);
    ASSERT_NE(nullptr, shared);
    Interface* clone = shared->Clone();
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(2, clone->AddRef());
    EXPECT_EQ(1, clone->Release());
    // The source goes first, so the next check fails if the clone leaned on the source's
    // references instead of holding its own.
    EXPECT_EQ(0, made->Release());
    EXPECT_TRUE(works(clone));
    EXPECT_EQ(0, clone->Release());
    // Only a drop is asked for here, not its size. The caller compares the exact counts after its
    // last check.
    EXPECT_LT(storeCount(), storeBefore);
}

}  // namespace

TEST(SharedObject, CountsOfATestClass) {
    AProbe* probe = CreateSharedObject<AProbe>();
    ASSERT_NE(nullptr, probe);
    EXPECT_EQ(1, gLive);
    EXPECT_EQ(2, probe->AddRef());
    EXPECT_EQ(1, probe->Release());
    EXPECT_EQ(0, gDestroyed);
    EXPECT_EQ(0, probe->Release());
    EXPECT_EQ(1, gDestroyed);
    EXPECT_EQ(0, gLive);

    // Both arguments reach the constructor: 3 + 4 gives the 7 read from fSum.
    AProbe* two = CreateSharedObject<AProbe>(3, 4);
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(7, two->fSum);
    two->Release();
    EXPECT_EQ(0, gLive);
}

TEST(SharedObject, AThrowingConstructorGivesNullAndLeaksNothing) {
    // A nonzero argument makes the constructor throw. The creation turns that into null, and no
    // exception reaches the caller.
    EXPECT_EQ(nullptr, CreateSharedObject<AProbe>(1));
    EXPECT_EQ(0, gLive);
    AProbe* probe = CreateSharedObject<AProbe>(0);
    ASSERT_NE(nullptr, probe);
    gFailCopy = true;
    // The downcast holds because CreateSharedObject builds the wrapper around AProbe, though it
    // returns an AProbe pointer.
    EXPECT_EQ(nullptr, static_cast<ASharedObject<AProbe>*>(probe)->Clone());
    gFailCopy = false;
    // The one left is the source, which a failed clone must leave untouched.
    EXPECT_EQ(1, gLive);
    EXPECT_EQ(0, probe->Release());
    EXPECT_EQ(0, gLive);
}

TEST(SharedObject, HandlesResetCopyAssignAndTest) {
    {
        ASharedObjectPtr<IKeyValueAccessor> empty;
        EXPECT_FALSE(empty);
        EXPECT_EQ(nullptr, static_cast<ASharedObjectPtr<IKeyValueAccessor>::Tester*>(empty));

        ASharedObjectPtr<IKeyValueAccessor> a;
        AProbe* probe = CreateSharedObject<AProbe>();
        a.Reset(probe);  // adopts: still one reference
        EXPECT_TRUE(a);
        EXPECT_EQ(2, probe->AddRef());
        EXPECT_EQ(1, probe->Release());
        {
            ASharedObjectPtr<IKeyValueAccessor> b(a);
            // Handles a and b hold two references, and the one taken for this reading makes three.
            EXPECT_EQ(3, probe->AddRef());
            probe->Release();
            ASharedObjectPtr<IKeyValueAccessor> c;
            c = b;
            c = c;  // self-assignment changes nothing
            // Now a, b and c hold three, plus the one for this reading. A self-assignment that
            // added or dropped a reference would show here as 5 or 3.
            EXPECT_EQ(4, probe->AddRef());
            probe->Release();
        }
        // Handles b and c gave their references back at the end of the block, so only a's is left
        // beside this reading.
        EXPECT_EQ(2, probe->AddRef());
        probe->Release();

        // Every non-empty handle of one type tests as the same address.
        ASharedObjectPtr<IKeyValueAccessor> other =
            Adopt<IKeyValueAccessor>(CreateSharedObject<AProbe>());
        using Tester = ASharedObjectPtr<IKeyValueAccessor>::Tester;
        EXPECT_NE(nullptr, static_cast<Tester*>(a));
        EXPECT_EQ(static_cast<Tester*>(a), static_cast<Tester*>(other));

        // Reset releases the object held before.
        other.Reset(CreateSharedObject<AProbe>());
        // The second probe is gone, while the first is still held by a and the third by other.
        EXPECT_EQ(1, gDestroyed);
        // Assigning an empty handle drops the last reference to the first probe, which brings the
        // destroyed total to 2.
        a = empty;
        EXPECT_EQ(2, gDestroyed);
        EXPECT_FALSE(a);
    }
    EXPECT_EQ(0, gLive);
}

TEST(SharedObject, EveryWrappedClassCountsAndClones) {
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    auto dictionaryCount = [&] { return long(CFGetRetainCount(dictionary.get())); };
    CFStringRef key = CFSTR("k");

    CheckCounting<ACRDictionaryKeyValueAccessor, IKeyValueAccessor>(
        "dictionary accessor", AKeyValueAccessorFactory::CreateWithDictionary(dictionary.get()),
        [&](IKeyValueAccessor* a) {
            return a->SetValue(key, kCFBooleanTrue, false) && a->GetValue(key) == kCFBooleanTrue;
        },
        dictionaryCount);

    APMOwned<PMPrintSettings> printSettings(pc::CreatePrintSettings());
    CheckCounting<ACRPrintSettingsKeyValueAccessor, IKeyValueAccessor>(
        "print-settings accessor",
        AKeyValueAccessorFactory::CreateWithPrintSettings(printSettings.get()),
        [&](IKeyValueAccessor* a) {
            return a->SetValue(key, kCFBooleanTrue, true) && a->HasKey(key);
        },
        [&] { return pc::RetainCount(printSettings.get()); });

    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    auto ticketCount = [&] { return pc::RetainCount(ticket.get()); };
    CheckCounting<ACRTicketKeyValueAccessor, IKeyValueAccessor>(
        "ticket accessor", AKeyValueAccessorFactory::CreateWithTicket(ticket.get()),
        [&](IKeyValueAccessor* a) {
            return a->SetValue(key, kCFBooleanTrue, false) && a->HasKey(key);
        },
        ticketCount);

    auto setting = LoneSetting("QWPrintQuality", "ABooleanValue");
    const ASettingValueResource yes(ABooleanValue::CreateFromParameters(true));
    // Used for all three containers. The value must come back equal after the write, so a clone
    // that has lost its store fails.
    auto writesAndReads = [&](ISettingsContainer* c) {
        ASettingValueResource back;
        return c->WriteSettingValue(*setting, yes) && c->ReadSettingValue(*setting, back) &&
               back == yes;
    };
    CheckCounting<ACRDictionarySettingsContainer, ISettingsContainer>(
        "dictionary container", ADictionarySettingsContainer::Create(dictionary.get()),
        writesAndReads, dictionaryCount);

    // This handle is still in scope when the ticket's count is expected to be 1 at the end, so it
    // must not keep a reference of its own.
    AOstrelTicket handle(ticket.get(), false, nullptr);
    CheckCounting<ACRTicketSettingsContainer, ISettingsContainer>(
        "ticket container", ATicketSettingsContainer::Create(handle), writesAndReads, ticketCount);

    SettingsContainerList members;
    members.push_back(Adopt(ADictionarySettingsContainer::Create(dictionary.get())));
    ISettingsContainer* compound = ACompoundSettingsContainer::Create(members, members, false);
    // The list shares ownership of the dictionary container. Left filled, it would keep that
    // container and its dictionary reference alive, and the store count would not fall.
    members.clear();
    CheckCounting<ACRCompoundSettingsContainer, ISettingsContainer>(
        "compound container", compound, writesAndReads, dictionaryCount);

    members.push_back(Adopt(ADictionarySettingsContainer::Create(dictionary.get())));
    auto compoundOwner = Adopt(ACompoundSettingsContainer::Create(members, members, true));
    members.clear();
    // The caller owns the returned reference: the check expects a count of 1 and releases it to 0.
    IKeyValueAccessor* compoundAccessor = compoundOwner->QueryKeyValueAccessor();
    compoundOwner.Reset(nullptr);  // the accessor holds its members itself
    CheckCounting<ACRCompoundSettingsContainerKeyValueAccessor, IKeyValueAccessor>(
        "compound accessor", compoundAccessor,
        [&](IKeyValueAccessor* a) {
            // Writes false where the first check on this dictionary wrote true, so a value left
            // from that check cannot pass for this write.
            return a->SetValue(key, kCFBooleanFalse, false) && a->GetValue(key) == kCFBooleanFalse;
        },
        dictionaryCount);

    // Each store is back to the single reference of its local owner, so no object or clone above
    // kept one.
    EXPECT_EQ(1, CFGetRetainCount(dictionary.get()));
    EXPECT_EQ(1, ticketCount());
    EXPECT_EQ(1, pc::RetainCount(printSettings.get()));
}
