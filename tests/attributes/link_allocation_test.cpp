// Links whose resolution runs out of memory: whichever allocation of the resolution fails,
// the link stays unresolved and the next lookup resolves it. This program replaces the global
// allocation functions so that one chosen allocation fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "AttributeTestSupport.h"

namespace {

// Allocations left before the one that fails; negative: none fails.
std::atomic<long> sAllocationsLeft{-1};

void* Allocate(std::size_t size) {
    long left = sAllocationsLeft.load();
    while (left >= 0) {
        if (sAllocationsLeft.compare_exchange_weak(left, left - 1)) {
            if (left == 0) throw std::bad_alloc();
            break;
        }
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using namespace qwtest;

// Fails the allocation numbered `failing` (0 the first) of what `lookup` does; answers
// whether one failed.
template <typename Lookup>
bool FailingAllocation(long failing, Lookup const& lookup) {
    sAllocationsLeft = failing;
    bool failed = false;
    try {
        lookup();
    } catch (std::bad_alloc const&) {
        failed = true;
    }
    sAllocationsLeft = -1;
    return failed;
}

// A model that links to a middle node that links to the base: the lookup of the model's
// "media" resolves two links, each a step of its own.
const char kChain[] =
    "<ostrel><base><media Type=\"STRING\">plain</media></base>"
    "<middle Link=\"ostrel base\"></middle>"
    "<model Link=\"ostrel middle\"><name>m</name></model>"
    "<keyed Link=\"$root$ base\"></keyed></ostrel>";

TEST(LinkAllocation, AResolutionThatRanOutOfMemoryResolvesAtTheNextLookup) {
    struct Road {
        char const* node;
        char const* child;
    } const roads[] = {
        {"ostrel model", "media"}, {"ostrel middle", "media"}, {"ostrel keyed", "media"}};
    // Constant strings are made at their first use, and the platform gives up when that runs
    // out of memory: every road is walked once before allocations fail.
    for (Road const& road : roads) {
        Tree warm(kChain);
        warm.mgr.AddPathKey(Str("root"), Str("ostrel"));
        ASSERT_NE(nullptr, warm.At(road.node)->GetNamedChildNoThrow(Str(road.child), true));
    }
    for (Road const& road : roads) {
        long failing = 0;
        for (;; ++failing) {
            SCOPED_TRACE(std::string(road.node) + ", allocation " + std::to_string(failing));
            Tree tree(kChain);
            tree.mgr.AddPathKey(Str("root"), Str("ostrel"));
            AAttribute* node = tree.At(road.node);
            AQWString const child = Str(road.child);
            AAttribute* found = nullptr;
            bool const failed = FailingAllocation(
                failing, [&] { found = node->GetNamedChildNoThrow(child, true); });
            if (!failed) {
                // Every allocation of the resolution has failed once: done.
                ASSERT_NE(nullptr, found);
                break;
            }
            // No link on the way is left resolved without its target.
            for (char const* name : {"ostrel model", "ostrel middle", "ostrel keyed"}) {
                AAttribute* link = tree.At(name);
                EXPECT_NE(AAttribute::kLinkBroken, link->GetLinkState()) << name;
            }
            found = node->GetNamedChildNoThrow(child, true);
            ASSERT_NE(nullptr, found);
            EXPECT_EQ("plain", Text(found->GetValueText(false)));
            EXPECT_EQ(tree.At("ostrel base media"), found);
            EXPECT_EQ(AAttribute::kLinkResolved, node->GetLinkState());
        }
        // The resolution allocates: the loop met at least one failure.
        EXPECT_GT(failing, 0) << road.node;
    }
}

}  // namespace
