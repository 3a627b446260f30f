// The CF object runtime: counting, kinds, literal resolution, allocators and kCFNull.
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/Testing.h>
#include <qwplatform/Sanitizers.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFString-private.h"

namespace qwplatform::detail {

std::atomic<long> sLiveObjects{0};

namespace {

const char* CoreKindName(CFTypeID type) noexcept {
    switch (type) {
        case kStringTypeID:
            return "CFString";
        case kNumberTypeID:
            return "CFNumber";
        case kBooleanTypeID:
            return "CFBoolean";
        case kNullTypeID:
            return "CFNull";
        case kDataTypeID:
            return "CFData";
        case kArrayTypeID:
            return "CFArray";
        case kDictionaryTypeID:
            return "CFDictionary";
        case kDateTypeID:
            return "CFDate";
        case kUUIDTypeID:
            return "CFUUID";
        case kAllocatorTypeID:
            return "CFAllocator";
        default:
            return nullptr;
    }
}

struct AKindRegistry {
    std::mutex mutex;
    std::deque<std::string> names;  // index i: id kFirstRegisteredTypeID + i
};

AKindRegistry& Kinds() {
    static AKindRegistry* sRegistry = new AKindRegistry;  // lives to the end of the process
    return *sRegistry;
}

// Free blocks of the small sizes, one list per 16-byte class, for the thread. A block freed on
// another thread than the one that made it joins that thread's list; every block came from the
// global heap on its own, so any thread may give it back. Under AddressSanitizer every object
// goes to the heap, so that a use after release is still caught.
constexpr bool kPoolObjects = !QW_ADDRESS_SANITIZER;
constexpr size_t kPoolGrain = 16;
constexpr size_t kPoolClasses = 16;  // blocks up to 256 bytes (a dictionary object fits)
// Free blocks kept per class, at most 16384 and at most 1 MB of them; more go back to the heap.
constexpr size_t kPoolMaxFreeBytes = size_t{1} << 20;
constexpr size_t kPoolMaxFreeBlocks = 16384;
struct AMaxFree {
    size_t blocks[kPoolClasses];
    constexpr AMaxFree() : blocks() {
        for (size_t i = 0; i < kPoolClasses; ++i) {
            const size_t byBytes = kPoolMaxFreeBytes / ((i + 1) * kPoolGrain);
            blocks[i] = byBytes < kPoolMaxFreeBlocks ? byBytes : kPoolMaxFreeBlocks;
        }
    }
};
constexpr AMaxFree kMaxFree;  // by class (grains - 1), made once at compile time

struct AFreeBlock {
    AFreeBlock* next;
};

// Trivially destructible, so that it stays usable while the thread's other objects are
// destroyed: once closed, blocks go straight to and from the heap.
struct AObjectPool {
    AFreeBlock* free[kPoolClasses];
    size_t count[kPoolClasses];
    bool watched;  // the closer below is armed for this thread
    bool closed;
};

// The default thread-storage model, so that the library may also be loaded after the program
// starts.
thread_local AObjectPool tPool = {};

// Gives the thread's free blocks back to the heap when the thread ends.
struct APoolCloser {
    APoolCloser() = default;
    APoolCloser(const APoolCloser&) = delete;
    APoolCloser& operator=(const APoolCloser&) = delete;
    ~APoolCloser() {
        tPool.closed = true;
        for (size_t i = 0; i < kPoolClasses; ++i) {
            while (tPool.free[i] != nullptr) {
                AFreeBlock* block = tPool.free[i];
                tPool.free[i] = block->next;
                ::operator delete(block);
            }
            tPool.count[i] = 0;
        }
    }
    void Arm() noexcept {}
};

thread_local APoolCloser tPoolCloser;

void* TakeBlock(size_t grains) {
    AObjectPool& pool = tPool;
    AFreeBlock*& list = pool.free[grains - 1];
    if (list == nullptr) return ::operator new(grains * kPoolGrain);
    AFreeBlock* block = list;
    list = block->next;
    --pool.count[grains - 1];
    return block;
}

// Arms the thread's closer, once per thread (kept out of line: it is the rare path, and
// naming the closer costs a thread-storage lookup).
[[gnu::noinline]] void WatchPool(AObjectPool& pool) noexcept {
    pool.watched = true;
    tPoolCloser.Arm();
}

void GiveBlock(void* memory, size_t grains) noexcept {
    AObjectPool& pool = tPool;
    if (pool.closed || pool.count[grains - 1] >= kMaxFree.blocks[grains - 1]) {
        ::operator delete(memory);
        return;
    }
    auto* block = static_cast<AFreeBlock*>(memory);
    block->next = pool.free[grains - 1];
    pool.free[grains - 1] = block;
    ++pool.count[grains - 1];
    // Last: the thread's storage is looked up again after a call.
    if (!pool.watched) WatchPool(pool);
}

size_t GrainsFor(size_t size) noexcept {
    return (size + kPoolGrain - 1) / kPoolGrain;
}

}  // namespace

void* AllocateSmall(size_t size) {
    const size_t grains = GrainsFor(size);
    if (!kPoolObjects || grains == 0 || grains > kPoolClasses) return ::operator new(size);
    return TakeBlock(grains);
}

void FreeSmall(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    const size_t grains = GrainsFor(size);
    if (!kPoolObjects || grains == 0 || grains > kPoolClasses) {
        ::operator delete(block);
        return;
    }
    GiveBlock(block, grains);
}

void* ACFObject::operator new(size_t size) {
    return AllocateSmall(size);
}

void ACFObject::operator delete(void* block, size_t size) noexcept {
    FreeSmall(block, size);
}

CFTypeID RegisterKind(const char* name) noexcept {
    AKindRegistry& kinds = Kinds();
    std::lock_guard<std::mutex> lock(kinds.mutex);
    try {
        kinds.names.emplace_back(name != nullptr ? name : "CFType");
    } catch (const std::bad_alloc&) {
        Abort("RegisterKind", "out of memory");
    }
    return kFirstRegisteredTypeID + kinds.names.size() - 1;
}

const char* KindName(CFTypeID type) noexcept {
    if (const char* core = CoreKindName(type)) return core;
    if (type < kFirstRegisteredTypeID) return "CFType";
    AKindRegistry& kinds = Kinds();
    std::lock_guard<std::mutex> lock(kinds.mutex);
    const CFTypeID index = type - kFirstRegisteredTypeID;
    if (index >= kinds.names.size()) return "CFType";
    return kinds.names[index].c_str();
}

void ACFObject::MakeImmortal() noexcept {
    if (mImmortal) return;
    mImmortal = true;
    sLiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

long ACFObject::RetainCount() const noexcept {
    if (mImmortal) return LONG_MAX;
    return mCount.load(std::memory_order_acquire);
}

bool ACFObject::Equal(const ACFObject& other) const noexcept {
    return this == &other;
}

CFHashCode ACFObject::Hash() const noexcept {
    const auto address = reinterpret_cast<uintptr_t>(this);
    return static_cast<CFHashCode>(address >> 4) * 0x9E3779B97F4A7C15ULL;
}

std::string ACFObject::Description() const {
    char text[96];
    std::snprintf(text, sizeof text, "<%s %p>", KindName(mType), static_cast<const void*>(this));
    return text;
}

void Abort(const char* call, const char* problem) noexcept {
    std::fprintf(stderr, "%s: %s\n", call != nullptr ? call : "CoreFoundation", problem);
    std::fflush(stderr);
    std::abort();
}

void AReleaser::operator()(const void* ref) const noexcept {
    if (ref != nullptr) CFRelease(ref);
}

locale_t CLocale() noexcept {
    static const locale_t sLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (sLocale == static_cast<locale_t>(nullptr)) Abort("CLocale", "no C locale");
    return sLocale;
}

long LiveObjects() noexcept {
    return sLiveObjects.load(std::memory_order_relaxed);
}

std::string DescribeUTF8(CFTypeRef cf) {
    const ACFObject* object = Resolve(cf);
    if (object == nullptr) return "(null)";
    return object->Description();
}

}  // namespace qwplatform::detail

using namespace qwplatform::detail;

// The public reference types name these classes, so the constants below need no cast and are
// initialised statically.
struct QWCFAllocator final : public ACFObject {
    constexpr QWCFAllocator() : ACFObject(kAllocatorTypeID, ImmortalTag{}) {}
};

struct QWCFNull final : public ACFObject {
    constexpr QWCFNull() : ACFObject(kNullTypeID, ImmortalTag{}) {}
    std::string Description() const override { return "(null)"; }
};

namespace {

AImmortal<QWCFAllocator> sSystemAllocator;
AImmortal<QWCFAllocator> sMallocAllocator;
AImmortal<QWCFAllocator> sNullAllocator;
AImmortal<QWCFNull> sNull;

}  // namespace

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = sSystemAllocator.Get();
const CFAllocatorRef kCFAllocatorMalloc = sMallocAllocator.Get();
const CFAllocatorRef kCFAllocatorNull = sNullAllocator.Get();
const CFNullRef kCFNull = sNull.Get();

CFTypeID CFAllocatorGetTypeID(void) noexcept {
    return kAllocatorTypeID;
}

void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags) noexcept {
    if (allocator == kCFAllocatorNull || size <= 0) return nullptr;
    return std::malloc(static_cast<size_t>(size));
}

void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr) noexcept {
    if (allocator == kCFAllocatorNull) return;
    std::free(ptr);
}

CFTypeRef CFRetain(CFTypeRef cf) noexcept {
    const ACFObject& object = Require(cf, "CFRetain");
    object.Retain();
    return &object;
}

void CFRelease(CFTypeRef cf) noexcept {
    Require(cf, "CFRelease").Release();
}

CFIndex CFGetRetainCount(CFTypeRef cf) noexcept {
    return Require(cf, "CFGetRetainCount").RetainCount();
}

CFTypeID CFGetTypeID(CFTypeRef cf) noexcept {
    return Require(cf, "CFGetTypeID").TypeID();
}

CFStringRef CFCopyTypeIDDescription(CFTypeID type) noexcept {
    const char* name = KindName(type);
    if (std::strncmp(name, "CF", 2) == 0) name += 2;
    return CreateStringFromUTF8(name);
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) noexcept {
    const ACFObject& a = Require(cf1, "CFEqual");
    const ACFObject& b = Require(cf2, "CFEqual");
    return ObjectsEqual(a, b);
}

CFHashCode CFHash(CFTypeRef cf) noexcept {
    return ObjectHash(Require(cf, "CFHash"));
}

CFStringRef CFCopyDescription(CFTypeRef cf) noexcept {
    const ACFObject& object = Require(cf, "CFCopyDescription");
    if (object.TypeID() == kStringTypeID) {
        return CFStringCreateCopy(kCFAllocatorDefault, ToRef<CFStringRef>(&object));
    }
    try {
        return CreateStringFromUTF8(object.Description());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFAllocatorRef CFGetAllocator(CFTypeRef cf) noexcept {
    Require(cf, "CFGetAllocator");
    return kCFAllocatorSystemDefault;
}

void CFShow(CFTypeRef cf) noexcept {
    try {
        std::string text = DescribeUTF8(cf);
        std::fprintf(stderr, "%s\n", text.c_str());
    } catch (const std::bad_alloc&) {
    }
}

CFTypeID CFNullGetTypeID(void) noexcept {
    return kNullTypeID;
}

}  // extern "C"

namespace qwplatform::testing {

long LiveObjectCount() {
    return qwplatform::detail::LiveObjects();
}

}  // namespace qwplatform::testing
