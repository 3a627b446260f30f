// The three key-value accessors, one table over the kinds: null keys and stores, removal,
// injected Printing Manager failures, and the store kept alive by an accessor and its clone.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ContainersTestSupport.h"
#include "containers/ADictionaryKeyValueAccessor.h"
#include "containers/AKeyValueAccessorFactory.h"
#include "containers/APrintSettingsKeyValueAccessor.h"
#include "containers/ATicketKeyValueAccessor.h"
#include "platform/PrintCoreTestSupport.h"

using namespace containertest;
namespace pc = qwplatform::testing;

namespace {

// One kind: its accessor over a fresh store, what the store's own reader sees, the store's
// count, the failures that can be injected, and how to let go of the caller's store.
struct AKind {
    std::string name;
    // The accessor comes with a reference that the caller must give back, either through Adopt or
    // by calling Release.
    std::function<IKeyValueAccessor*()> make;
    // Reads the store without going through the accessor, so a test can tell a real write from one
    // the accessor merely remembers.
    std::function<CFTypeRef(CFStringRef)> storeValue;
    std::function<long()> storeCount;
    std::function<void()> failGet, failSet, failRemove;  // empty: the kind has none
    std::function<void()> dropCallersStore;
    // Says whether removing an absent key counts as success. It is true for dictionaries and print
    // settings and false for tickets, and setting a null value follows the same rule.
    bool removingAbsentSucceeds;
    std::function<IKeyValueAccessor*(IKeyValueAccessor*)> clone;
};

// Clone belongs to the concrete shared class and not to the interface, so the cast has to recover
// that class first. Concrete must match what the factory made for the kind; with another class the
// cast gives null and the call through it is invalid.
template <class Concrete>
std::function<IKeyValueAccessor*(IKeyValueAccessor*)> Cloner() {
    return [](IKeyValueAccessor* accessor) -> IKeyValueAccessor* {
        return dynamic_cast<ASharedObject<Concrete>*>(accessor)->Clone();
    };
}

// Owns the caller's reference to one store of each kind. A kind may drop its reference early and
// then sets the member to null, which tells the destructor to leave it alone.
struct AStores {
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    PMPrintSettings printSettings = pc::CreatePrintSettings();
    PMTicketRef ticket = NewTicket(kPMPrintSettingsTicket).release();
    ~AStores() {
        if (printSettings != nullptr) PMRelease(printSettings);
        if (ticket != nullptr) PMTicketRelease(ticket);
    }
};

// The closures hold the stores by reference and read the members when called, not when the table
// is built. The AStores object must therefore outlive the table, and after dropCallersStore a kind
// can no longer use storeValue or storeCount.
std::vector<AKind> Kinds(AStores& s) {
    return {
        {"dictionary",
         [&] { return AKeyValueAccessorFactory::CreateWithDictionary(s.dictionary.get()); },
         [&](CFStringRef key) { return CFDictionaryGetValue(s.dictionary.get(), key); },
         [&] { return long(CFGetRetainCount(s.dictionary.get())); }, nullptr, nullptr, nullptr,
         [&] { CFRelease(s.dictionary.release()); }, true, Cloner<ACRDictionaryKeyValueAccessor>()},
        {"print settings",
         [&] { return AKeyValueAccessorFactory::CreateWithPrintSettings(s.printSettings); },
         [&](CFStringRef key) {
             // Starts as null so that a key the store does not hold reads as null, as it does for
             // a dictionary.
             CFTypeRef value = nullptr;
             PMPrintSettingsGetValue(s.printSettings, key, &value);
             return value;
         },
         [&] { return pc::RetainCount(s.printSettings); },
         [] { pc::InjectFailure(pc::ACall::kPrintSettingsGetValue, -1, 100); },
         [] { pc::InjectFailure(pc::ACall::kPrintSettingsSetValue, -1, 100); },
         [] { pc::InjectFailure(pc::ACall::kPrintSettingsSetValue, -1, 100); },
         [&] {
             PMRelease(s.printSettings);
             // Without the null the destructor of AStores would release the same print settings a
             // second time.
             s.printSettings = nullptr;
         },
         true, Cloner<ACRPrintSettingsKeyValueAccessor>()},
        {"ticket", [&] { return AKeyValueAccessorFactory::CreateWithTicket(s.ticket); },
         [&](CFStringRef key) {
             CFTypeRef value = nullptr;
             PMTicketGetItem(s.ticket, 0, 0, key, &value);
             return value;
         },
         [&] { return pc::RetainCount(s.ticket); },
         [] { pc::InjectFailure(pc::ACall::kTicketGetItem, kPMItemNotFound, 100); },
         [] { pc::InjectFailure(pc::ACall::kTicketSetItem, -1, 100); },
         [] { pc::InjectFailure(pc::ACall::kTicketDeleteItem, -1, 100); },
         [&] {
             PMTicketRelease(s.ticket);
             s.ticket = nullptr;
         },
         false, Cloner<ACRTicketKeyValueAccessor>()},
    };
}

const CFStringRef kKey = CFSTR("com.qw.test.key");

}  // namespace

TEST(KeyValueAccessor, NullKeysAndStores) {
    EXPECT_EQ(nullptr, AKeyValueAccessorFactory::CreateWithDictionary(nullptr));
    EXPECT_EQ(nullptr, AKeyValueAccessorFactory::CreateWithPrintSettings(nullptr));
    EXPECT_EQ(nullptr, AKeyValueAccessorFactory::CreateWithTicket(nullptr));
    AStores stores;
    // A null key must be turned away by all four operations, including a set that carries a valid
    // value.
    for (AKind const& kind : Kinds(stores)) {
        SCOPED_TRACE(kind.name);
        auto accessor = Adopt(kind.make());
        ASSERT_TRUE(accessor);
        EXPECT_FALSE(accessor->HasKey(nullptr));
        EXPECT_EQ(nullptr, accessor->GetValue(nullptr));
        EXPECT_FALSE(accessor->SetValue(nullptr, kCFBooleanTrue, false));
        EXPECT_FALSE(accessor->RemoveValue(nullptr));
    }
}

TEST(KeyValueAccessor, SetGetRemoveAndNullValues) {
    AStores stores;
    for (AKind const& kind : Kinds(stores)) {
        SCOPED_TRACE(kind.name);
        auto accessor = Adopt(kind.make());
        EXPECT_FALSE(accessor->HasKey(kKey));
        EXPECT_EQ(nullptr, accessor->GetValue(kKey));
        ASSERT_TRUE(accessor->SetValue(kKey, CFSTR("v"), false));
        // The value is checked once in the store itself and once through the accessor, so a fault
        // on either side shows.
        EXPECT_TRUE(CFEqual(CFSTR("v"), kind.storeValue(kKey)));
        EXPECT_TRUE(accessor->HasKey(kKey));
        EXPECT_TRUE(CFEqual(CFSTR("v"), accessor->GetValue(kKey)));
        // A null value removes.
        EXPECT_TRUE(accessor->SetValue(kKey, nullptr, false));
        EXPECT_EQ(nullptr, kind.storeValue(kKey));
        EXPECT_FALSE(accessor->HasKey(kKey));
        // Removing what is not there.
        EXPECT_EQ(kind.removingAbsentSucceeds, accessor->RemoveValue(kKey));
        EXPECT_EQ(kind.removingAbsentSucceeds, accessor->SetValue(kKey, nullptr, false));
        // Set and removed again.
        ASSERT_TRUE(accessor->SetValue(kKey, kCFBooleanTrue, false));
        EXPECT_TRUE(accessor->RemoveValue(kKey));
        EXPECT_EQ(nullptr, kind.storeValue(kKey));
    }
}

TEST(KeyValueAccessor, ANullObjectIsPresent) {
    AStores stores;
    for (AKind const& kind : Kinds(stores)) {
        // Tickets and print settings hold property-list values only.
        if (kind.name != "dictionary") continue;
        SCOPED_TRACE(kind.name);
        auto accessor = Adopt(kind.make());
        // kCFNull is an object and is stored like any other, whereas a null pointer as value means
        // removal. As it is a single shared object, comparing pointers is enough below.
        ASSERT_TRUE(accessor->SetValue(kKey, kCFNull, false));
        EXPECT_TRUE(accessor->HasKey(kKey));
        EXPECT_EQ(kCFNull, accessor->GetValue(kKey));
    }
}

TEST(KeyValueAccessor, PrintingManagerFailuresGiveNullOrFalse) {
    AStores stores;
    for (AKind const& kind : Kinds(stores)) {
        // An empty std::function tests as false, which skips the dictionary: it makes no Printing
        // Manager calls that could fail.
        if (!kind.failGet) continue;
        SCOPED_TRACE(kind.name);
        auto accessor = Adopt(kind.make());
        // The value is stored before any failure is injected. The later checks need something that
        // a failed set or removal could have damaged.
        ASSERT_TRUE(accessor->SetValue(kKey, CFSTR("v"), false));

        kind.failGet();
        EXPECT_EQ(nullptr, accessor->GetValue(kKey));
        if (kind.name != "ticket") {
            EXPECT_FALSE(accessor->HasKey(kKey));
        }
        // Ends the injected failure but keeps the stores and their contents. It has to come before
        // storeValue, which reads through the same Printing Manager calls as the accessor.
        pc::ResetPrintCore();

        kind.failSet();
        EXPECT_FALSE(accessor->SetValue(kKey, CFSTR("w"), true));
        pc::ResetPrintCore();
        // The failed set must leave the old "v" in place rather than "w" or nothing.
        EXPECT_TRUE(CFEqual(CFSTR("v"), kind.storeValue(kKey)));

        kind.failRemove();
        EXPECT_FALSE(accessor->RemoveValue(kKey));
        // Setting null takes the path of a removal, so it has to fail along with it.
        EXPECT_FALSE(accessor->SetValue(kKey, nullptr, false));
        pc::ResetPrintCore();
        EXPECT_TRUE(CFEqual(CFSTR("v"), kind.storeValue(kKey)));
    }
}

TEST(KeyValueAccessor, TheLockFlagAndTheWriterReachTheStore) {
    AStores stores;
    auto settings = Adopt(AKeyValueAccessorFactory::CreateWithPrintSettings(stores.printSettings));
    // The last argument asks for the entry to be locked. The test looks at the store itself, since
    // the accessor offers no way here to read the flag back.
    ASSERT_TRUE(settings->SetValue(kKey, kCFBooleanTrue, true));
    EXPECT_TRUE(pc::IsValueLocked(stores.printSettings, kKey));
    auto ticket = Adopt(AKeyValueAccessorFactory::CreateWithTicket(stores.ticket));
    ASSERT_TRUE(ticket->SetValue(kKey, kCFBooleanTrue, true));
    EXPECT_TRUE(pc::IsItemLocked(stores.ticket, kKey));
    EXPECT_EQ("com.qw.print.ostrel", pc::ItemWriter(stores.ticket, kKey));
}

TEST(KeyValueAccessor, StoresOutliveTheCallersReference) {
    AStores stores;
    for (AKind const& kind : Kinds(stores)) {
        SCOPED_TRACE(kind.name);
        // Counts are taken while the caller still holds the store. Making an accessor must add
        // exactly one reference.
        const long before = kind.storeCount();
        IKeyValueAccessor* accessor = kind.make();
        ASSERT_NE(nullptr, accessor);
        EXPECT_EQ(before + 1, kind.storeCount());
        ASSERT_TRUE(accessor->SetValue(kKey, CFSTR("kept"), false));
        // From here on the accessor holds the only reference to the store, so the next read works
        // only if the accessor really retained it.
        kind.dropCallersStore();
        EXPECT_TRUE(CFEqual(CFSTR("kept"), accessor->GetValue(kKey)));
        IKeyValueAccessor* clone = kind.clone(accessor);
        ASSERT_NE(nullptr, clone);
        // Release returns the references that remain, so 0 means the first accessor is gone. The
        // clone must have taken its own reference to the store for the reads and writes below to
        // work.
        EXPECT_EQ(0, accessor->Release());
        EXPECT_TRUE(CFEqual(CFSTR("kept"), clone->GetValue(kKey)));
        EXPECT_TRUE(clone->SetValue(kKey, CFSTR("again"), false));
        EXPECT_TRUE(CFEqual(CFSTR("again"), clone->GetValue(kKey)));
        EXPECT_EQ(0, clone->Release());
    }
    // The loop has already dropped the caller's print settings and ticket, so nothing may be left
    // although the AStores object is still in scope. A reference leaked by an accessor or a clone
    // would show up here.
    EXPECT_EQ(0, pc::LivePrintCoreObjectCount());
}

// A print-settings retain that fails takes nothing: the accessor is not made, and nothing is
// released later that was not taken.
TEST(KeyValueAccessor, AFailedRetainMakesNoPrintSettingsAccessor) {
    AStores stores;
    const long before = pc::RetainCount(stores.printSettings);
    pc::FailRetain(stores.printSettings, -108);
    EXPECT_EQ(nullptr, APrintSettingsKeyValueAccessor::Create(stores.printSettings));
    EXPECT_EQ(before, pc::RetainCount(stores.printSettings));
    pc::ClearRetainFailure(stores.printSettings);

    IKeyValueAccessor* accessor = APrintSettingsKeyValueAccessor::Create(stores.printSettings);
    ASSERT_NE(nullptr, accessor);
    // The same failure during Clone must give null and leave the first accessor intact. The count
    // then stands at one above the start, for that accessor alone, and returns to the start when
    // it is released.
    pc::FailRetain(stores.printSettings, -108);
    EXPECT_EQ(nullptr,
              dynamic_cast<ASharedObject<ACRPrintSettingsKeyValueAccessor>*>(accessor)->Clone());
    pc::ClearRetainFailure(stores.printSettings);
    EXPECT_EQ(before + 1, pc::RetainCount(stores.printSettings));
    accessor->Release();
    EXPECT_EQ(before, pc::RetainCount(stores.printSettings));
}
