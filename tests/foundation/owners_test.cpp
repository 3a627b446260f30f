// AutoResource, its adapter and relatives, and CF_auto_ptr: each reference released once.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/QWGlobalAlloc.h"

namespace {

// The caller receives one reference and must release it, so the counts in the tests start from 1.
CFStringRef NewString() {
    return CFStringCreateWithCString(kCFAllocatorDefault, "owned", kCFStringEncodingUTF8);
}

// A counted interface of the registry family's shape.
struct Counted {
    // Starts with the creator's own reference. Release never deletes, so the object can live on
    // the stack and be inspected afterwards.
    int count = 1;
    void Retain() { ++count; }
    void Release() { --count; }
};

AutoResourceAdapter<CFStringRef> Hand(CFStringRef s) {
    return AutoResourceAdapter<CFStringRef>(s);
}

TEST(AutoResource, ReleasesExactlyOnce) {
    CFStringRef s = NewString();
    // A second reference, kept by the test, lets the count be read after the owner has gone.
    CFRetain(s);
    {
        AutoResource<CFStringRef> owner(s);
        EXPECT_EQ(2, CFGetRetainCount(s));
        // True asks for a retain, which the release of the old reference balances: 2 + 1 - 1 = 2.
        owner.reset(s, true);  // the object already held: still exactly one for the owner
        EXPECT_EQ(2, CFGetRetainCount(s));
        AutoResource<CFStringRef> moved(std::move(owner));
        EXPECT_EQ(nullptr, owner.get());
        EXPECT_EQ(2, CFGetRetainCount(s));
        {
            AutoResourceAdapter<CFStringRef> adapter = moved;  // one more, for the receiver
            EXPECT_EQ(3, CFGetRetainCount(s));
            AutoResource<CFStringRef> receiver;
            // The adapter hands its reference on and is left empty, so only the receiver releases
            // at the end of the block.
            receiver = std::move(adapter);
            EXPECT_EQ(3, CFGetRetainCount(s));
        }
        EXPECT_EQ(2, CFGetRetainCount(s));
    }
    EXPECT_EQ(1, CFGetRetainCount(s));
    AutoResource<CFStringRef> fromFunction = Hand(s);  // takes the caller's reference
    EXPECT_EQ(1, CFGetRetainCount(s));
    // release() gives the reference back without lowering the count, which leaves the final
    // CFRelease to the test.
    EXPECT_EQ(s, fromFunction.release());
    CFRelease(s);

    AutoResource<CFTypeRef> empty(nullptr);  // releases nothing
    empty.reset();
}

TEST(AutoResource, InterfacesUseRetainAndRelease) {
    Counted object;
    {
        AutoResource<Counted*> owner(&object, true);
        EXPECT_EQ(2, object.count);
        MemberResource<Counted*> member(&object, true);
        EXPECT_EQ(3, object.count);
        // The prototype raises the count from 3 to 4, its two copies to 6, and its end brings it
        // to 5.
        std::vector<VectorElementResource<Counted*>> list(2, VectorElementResource<Counted*>(&object, true));
        EXPECT_EQ(5, object.count);  // the prototype died, two copies live
        list[0] = list[1];
        EXPECT_EQ(5, object.count);
        list.pop_back();
        EXPECT_EQ(4, object.count);
    }
    EXPECT_EQ(1, object.count);
}

TEST(CF_auto_ptr, ResetAndCopies) {
    CFStringRef s = NewString();
    {
        CF_auto_ptr<CFStringRef> owner(s);
        // The owner holds the sole reference, so the retain must come before the release or the
        // string would be destroyed in between.
        owner.reset(s, true);  // keeps it alive
        EXPECT_EQ(1, CFGetRetainCount(s));
        CF_auto_ptr<CFStringRef> copy(owner);
        EXPECT_EQ(2, CFGetRetainCount(s));
        copy.reset();
        EXPECT_EQ(1, CFGetRetainCount(s));
        // Replaces the reference that the owner drops at the end of the block, so the string can
        // still be examined.
        CFRetain(s);
    }
    EXPECT_EQ(1, CFGetRetainCount(s));
    CFRelease(s);
    // Core Foundation takes a null allocator to mean the default one.
    EXPECT_EQ(nullptr, GetCFAllocator());
}

}  // namespace
