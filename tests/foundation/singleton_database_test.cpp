// The singleton database, SingletonHolder, the init-once marks and the property bag.
#include "foundation/ABucket.h"
#include "foundation/InitOnceDatabase.h"
#include "foundation/SingletonDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <type_traits>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Checks three small stores. The singleton database maps a type to an instance and an optional
// deleter, and SingletonHolder creates its instance on demand and registers it there. The
// init-once marks belong to one object and must vanish with it, and the property bag holds values
// that are copied deeply. The databases are global, so tests end by emptying what they filled.
struct First {};
struct Second {};

int sFreed = 0;
// Matches instances made with new int; the counter shows when the database gave one up.
void CountingFree(void* instance) {
    ++sFreed;
    delete static_cast<int*>(instance);
}

TEST(SingletonDatabase, InsertLookUpRemove) {
    EXPECT_EQ(nullptr, SingletonDatabase::Instance(typeid(First)));
    int* value = new int(1);
    SingletonDatabase::Insert(typeid(First), value, &CountingFree);
    EXPECT_EQ(value, SingletonDatabase::Instance(typeid(First)));
    EXPECT_EQ(nullptr, SingletonDatabase::Instance(typeid(Second)));
    SingletonDatabase::Remove(typeid(Second)); // nothing there: nothing happens
    EXPECT_EQ(0, sFreed);
    SingletonDatabase::Remove(typeid(First));
    EXPECT_EQ(1, sFreed);
    EXPECT_EQ(nullptr, SingletonDatabase::Instance(typeid(First)));
    EXPECT_TRUE(SingletonDatabase::GetSingletons().empty());
}

TEST(SingletonDatabase, SecondInsertKeepsTheNewInstanceAndFreesTheOld) {
    int* first = new int(1);
    int* second = new int(2);
    SingletonDatabase::Insert(typeid(First), first, &CountingFree);
    // Freeing the old instance here would leave the database holding a dangling pointer, since old
    // and new are the same.
    SingletonDatabase::Insert(typeid(First), first, &CountingFree); // same instance: kept
    EXPECT_EQ(0, sFreed);
    SingletonDatabase::Insert(typeid(First), second, &CountingFree);
    EXPECT_EQ(1, sFreed);
    EXPECT_EQ(second, SingletonDatabase::Instance(typeid(First)));
    EXPECT_EQ(1u, SingletonDatabase::GetSingletons().size());
    // Frees the second instance, which brings the total from 1 to 2.
    ClearSingletonDatabase();
    EXPECT_EQ(2, sFreed);
}

TEST(SingletonDatabase, InstanceWithoutDeleterStaysTheCallers) {
    int onStack = 5;
    // With no deleter given, neither Remove nor Clear may free the instance; this one lives on the
    // stack, where a delete would be undefined behaviour.
    SingletonDatabase::Insert(typeid(First), &onStack);
    EXPECT_EQ(&onStack, SingletonDatabase::Instance(typeid(First)));
    SingletonDatabase::Remove(typeid(First));
    SingletonDatabase::Insert(typeid(Second), &onStack);
    SingletonDatabase::Clear();
    EXPECT_EQ(5, onStack);
    EXPECT_EQ(nullptr, SingletonDatabase::Instance(typeid(Second)));
}

struct Counted {
    static int sMade;
    static int sDestroyed;
    Counted() { ++sMade; }
    ~Counted() { ++sDestroyed; }
    std::string text = std::string(100, 'c'); // a leak or a missed destructor shows under ASan
};
int Counted::sMade = 0;
int Counted::sDestroyed = 0;

TEST(SingletonHolder, OneInstanceUntilRemovedThenDestroyed) {
    Counted* a = SingletonHolder<Counted>::Instance();
    EXPECT_EQ(a, SingletonHolder<Counted>::Instance());
    EXPECT_EQ(a, SingletonDatabase::Instance(typeid(Counted)));
    EXPECT_EQ(1, Counted::sMade);
    SingletonDatabase::Remove(typeid(Counted));
    EXPECT_EQ(1, Counted::sDestroyed);
    // After Remove the holder must build a new instance and not hand out the destroyed one, so
    // sMade goes to 2.
    SingletonHolder<Counted>::Instance();
    EXPECT_EQ(2, Counted::sMade);
    ClearSingletonDatabase();
    EXPECT_EQ(2, Counted::sDestroyed);
}

struct Marked : InitOnceDatabase {};

TEST(InitOnceDatabase, MarksByObject) {
    Marked a;
    Marked b;
    EXPECT_FALSE(a.IsInitialized());
    a.SetInitialized();
    // Marks are not counted: two calls are undone by the single ClearInitialized below.
    a.SetInitialized();
    EXPECT_TRUE(a.IsInitialized());
    EXPECT_FALSE(b.IsInitialized());
    Marked copy(a);
    // The mark stays with the object it was set on; copying the object does not carry it over.
    EXPECT_FALSE(copy.IsInitialized());
    a.ClearInitialized();
    EXPECT_FALSE(a.IsInitialized());
    // All three objects are still alive here, so the set lists marked objects, not existing ones.
    EXPECT_TRUE(InitOnceDatabase::GetInitializedSet().empty());
}

TEST(InitOnceDatabase, DestroyedObjectLeavesNoMarkForItsSuccessor) {
    // Raw storage lets a second object be built at the very address of the first, where a mark
    // left behind by address would be found again.
    std::aligned_storage_t<sizeof(Marked), alignof(Marked)> storage;
    Marked* first = new (&storage) Marked;
    first->SetInitialized();
    first->~Marked();
    Marked* second = new (&storage) Marked;
    // Without equal addresses the next check would prove nothing.
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    EXPECT_FALSE(second->IsInitialized());
    second->~Marked();
    EXPECT_TRUE(InitOnceDatabase::GetInitializedSet().empty());
}

TEST(Bucket, CopiesAreDeepAndIndependent) {
    ABucket bag;
    bag["count"] = 3;
    bag["name"] = std::string("paper");
    ABucket copy(bag);
    copy["count"] = 4;
    // The cast to a reference edits the string inside the copy's entry, so a shared value would
    // show up as "paper!" in bag too.
    std::any_cast<std::string&>(copy["name"]) += "!";
    EXPECT_EQ(3, std::any_cast<int>(bag["count"]));
    EXPECT_EQ("paper", std::any_cast<std::string>(bag["name"]));
    EXPECT_EQ("paper!", std::any_cast<std::string>(copy["name"]));

    copy.Remove("absent");
    EXPECT_EQ(2u, copy.size());
    copy.Remove("count");
    EXPECT_EQ(0u, copy.count("count"));
    EXPECT_EQ(1u, bag.count("count"));
}

TEST(Bucket, AssignmentReplacesAndSwapExchanges) {
    auto held = std::make_shared<int>(1);
    ABucket target;
    target["held"] = held;
    // One holder is the local pointer, the other the bag's entry, which makes the count a probe
    // for when that entry is destroyed.
    EXPECT_EQ(2, held.use_count());
    ABucket source;
    source["other"] = 2.5;
    target = source;
    EXPECT_EQ(1, held.use_count()); // the old entries are gone
    EXPECT_EQ(2.5, std::any_cast<double>(target["other"]));
    // Self-assignment must not clear the entries before copying them.
    target = target;
    EXPECT_EQ(1u, target.size());

    ABucket empty;
    empty.swap(target);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(1u, empty.count("other"));
}

} // namespace
