// CFDictionary: key-value pairs kept in insertion order, keys found through the callbacks.
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFString-private.h"

using namespace qwplatform::detail;

namespace {

// Besides retaining, this function's address serves as a mark: CheckValue and HoldsCountedObjects
// compare callbacks with it to learn that the entries are CF objects.
const void* RetainValue(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}
void ReleaseValue(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

// Stores a private copy of a string key, so a later change to a mutable key changes nothing.
const void* CopyStringKey(CFAllocatorRef, const void* key) {
    const ACFObject& object = Require(key, "CFDictionary key");
    // Only a string that is not immortal is copied; any other key just gains a reference.
    if (object.TypeID() != kStringTypeID || object.IsImmortal()) return CFRetain(&object);
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, static_cast<CFStringRef>(key));
    // Insert has no path for a failed retain and would go on to hash a null key, so the failure
    // ends here.
    if (copy == nullptr) Abort("CFDictionary key", "out of memory");
    return copy;
}

// Drops the low three bits, which are zero in pointers aligned to 8 bytes, then multiplies to
// spread neighbouring addresses over the whole hash.
CFHashCode HashAddress(const void* pointer) {
    return static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(pointer) >> 3) *
           0x9E3779B97F4A7C15ULL;
}

// The entries live in mEntries in insertion order, and a lookup goes from a key's hash to an entry
// index through either mSlots or mTable, as mIndexed says. Removal only marks an entry, so
// mEntries.size() may exceed mLive until Compact runs. Indexes returned by Find hold only until
// the next removal or clearing. The public functions check mutability and keys and call Find
// first; Insert, Replace and RemoveAt trust that result.
class ADictionary final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept { return kDictionaryTypeID; }

    ADictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable)
        : ACFObject(kDictionaryTypeID), mMutable(isMutable) {
        // The callback structures are copied, so the caller's need not outlive this call. A null
        // pointer leaves the defaults: nothing is retained, and keys and values compare by
        // address.
        if (keyCallBacks != nullptr) mKeyCallBacks = *keyCallBacks;
        if (valueCallBacks != nullptr) mValueCallBacks = *valueCallBacks;
    }

    ~ADictionary() override {
        // With this file's own retain and release on both sides, the references can be dropped
        // directly instead of through callback pointers. Dictionaries that copy string keys retain
        // through CopyStringKey and take the general loop below.
        if (HoldsCountedObjects()) {
            // Keys and values taken through CFRetain are objects (literals resolved).
            for (const AEntry& entry : mEntries) {
                if (!entry.live) continue;
                static_cast<const ACFObject*>(entry.key)->Release();
                static_cast<const ACFObject*>(entry.value)->Release();
            }
            return;
        }
        for (const AEntry& entry : mEntries) {
            if (entry.live) ReleaseEntry(entry);
        }
    }

    bool Equal(const ACFObject& other) const noexcept override {
        const auto& that = static_cast<const ADictionary&>(other);
        // Keys are unique within a dictionary, so equal counts plus every key here being found
        // there make the key sets the same. Order plays no part: {a:1, b:2} equals {b:2, a:1}.
        if (mLive != that.mLive) return false;
        for (const AEntry& entry : mEntries) {
            if (!entry.live) continue;
            // The search uses the other dictionary's key callbacks, while the values are compared
            // with this one's.
            const long at = that.Find(entry.key);
            if (at < 0) return false;
            if (!ValuesEqual(entry.value, that.mEntries[static_cast<size_t>(at)].value))
                return false;
        }
        return true;
    }

    // Equal dictionaries have equal counts, so this agrees with Equal whatever the order or the
    // callbacks; the price is that all dictionaries of, say, three entries hash alike.
    CFHashCode Hash() const noexcept override { return mLive; }

    const CFDictionaryKeyCallBacks& KeyCallBacks() const noexcept { return mKeyCallBacks; }
    const CFDictionaryValueCallBacks& ValueCallBacks() const noexcept { return mValueCallBacks; }

    void CheckMutable(const char* call) const noexcept {
        if (!mMutable) Abort(call, "immutable dictionary");
    }

    void CheckKey(const void* key, const char* call) const noexcept {
        // Null is refused only where keys are hashed as CF objects. With other hash callbacks, or
        // none, a null key is an ordinary key.
        if (key == nullptr && mKeyCallBacks.hash == &CFHash) Abort(call, "null key");
    }

    void CheckValue(const void* value, const char* call) const noexcept {
        // The same rule for values, judged by the retain callback: a dictionary without value
        // callbacks can store null.
        if (value == nullptr && mValueCallBacks.retain == &RetainValue) Abort(call, "null value");
    }

    size_t Count() const noexcept { return mLive; }

    long Find(const void* key) const noexcept { return Find(key, HashKey(key)); }

    // The entry of a key whose hash is known.
    long Find(const void* key, CFHashCode hash) const noexcept {
        if (!mIndexed) {
            // The loop ends because at most 32 of the 64 slots are taken, so a free one always
            // follows.
            for (size_t slot = SlotOf(hash);; slot = (slot + 1) % kSlots) {
                const size_t taken = mSlots[slot];
                // Zero means free and ends the probe; a stored 3 names mEntries[2]. A slot naming
                // a removed entry is not free, so the probe goes on past it.
                if (taken == 0) return -1;
                const AEntry& entry = mEntries[taken - 1];
                // The liveness test must come before KeysEqual, because a removed entry's key may
                // already have been released. Comparing the hashes first spares most calls to the
                // equality callback.
                if (entry.hash == hash && entry.live && KeysEqual(entry.key, key)) {
                    return static_cast<long>(taken - 1);
                }
            }
        }
        const uint64_t tag = TagOf(hash);
        // The table size is a power of two, so the mask wraps the probe as a modulo would.
        const size_t mask = mTable.size() - 1;
        for (size_t slot = TableSlotOf(hash);; slot = (slot + 1) & mask) {
            const uint64_t taken = mTable[slot];
            if (taken == 0) return -1;
            // A differing tag proves a different hash, so the entry need not be read. An equal tag
            // proves nothing, hence the full hash and key tests below.
            if ((taken & kTagBits) != tag) continue;
            const size_t at = static_cast<size_t>(taken & kIndexBits) - 1;
            const AEntry& entry = mEntries[at];
            if (entry.hash == hash && entry.live && KeysEqual(entry.key, key)) {
                return static_cast<long>(at);
            }
        }
    }

    const void* ValueAt(long index) const noexcept {
        return mEntries[static_cast<size_t>(index)].value;
    }

    bool ValuesEqual(const void* a, const void* b) const noexcept {
        // Identity counts as equality before any callback is asked, so this also works for null
        // values and without an equal callback.
        if (a == b) return true;
        return mValueCallBacks.equal != nullptr && mValueCallBacks.equal(a, b);
    }

    // Room for `count` entries, made once where the count is known; false when out of memory.
    bool Reserve(size_t count) noexcept {
        try {
            mEntries.reserve(count);
            // Building the table up front avoids rebuilding it during the fill. A count of 32
            // stays with the slots, 33 gets the minimum table of 128, and 100 gets 256.
            if (count > kUnindexedEntries && 2 * count > mTable.size()) BuildIndex(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Adds an absent key at the end.
    void Insert(const void* key, const void* value, const char* call) noexcept {
        // The caller must already know that the key is absent: no search is made here, and a
        // second entry for the same key would break the uniqueness that Equal and the counts rely
        // on.
        CheckKey(key, call);
        CheckValue(value, call);
        // From an empty dictionary the requested capacities run 4, 12, 28, 60. Once room exists,
        // the push_back below cannot throw after references have been taken.
        try {
            // Room first, so that a failure changes nothing; growth stays geometric.
            if (mEntries.size() == mEntries.capacity()) mEntries.reserve(2 * mEntries.size() + 4);
        } catch (const std::bad_alloc&) {
            Abort(call, "out of memory");
        }
        const void* storedKey =
            mKeyCallBacks.retain != nullptr ? mKeyCallBacks.retain(kCFAllocatorDefault, key) : key;
        const void* storedValue = mValueCallBacks.retain != nullptr
                                      ? mValueCallBacks.retain(kCFAllocatorDefault, value)
                                      : value;
        // The hash is taken from the stored key, since the retain callback may return another
        // object, as CopyStringKey does. Keeping it in the entry lets the tables be rebuilt
        // without calling the hash callback again.
        mEntries.push_back(AEntry{storedKey, storedValue, HashKey(storedKey), true});
        try {
            // The entry must already be in mEntries: Place reads its hash there and picks the
            // table by the number of entries.
            Place(mEntries.size() - 1);
        } catch (const std::bad_alloc&) {
            Abort(call, "out of memory");
        }
        ++mLive;
        ++mMutations;
    }

    // Takes over one reference to each key and value, none null, with the semantics of
    // CFDictionaryCreate: a repeated key keeps its first place and takes its last value (the
    // repeated key and the value it displaces are released). Each key is hashed once. Only for
    // the retaining callbacks of CF objects; false (everything released) when out of memory.
    // Flattened: the entries are appended without a call each.
    [[gnu::flatten]] bool Adopt(const void** keys, const void** values, size_t count) noexcept {
        // The references belong to this call from the start, so failure before the first entry has
        // to release every one of them.
        if (!Reserve(count)) {
            for (size_t k = 0; k < count; ++k) {
                CFRelease(keys[k]);
                CFRelease(values[k]);
            }
            return false;
        }
        for (size_t k = 0; k < count; ++k) {
            const void* key = keys[k];
            const CFHashCode hash = HashKey(key);
            const long at = Find(key, hash);
            // Keys A, B, A with values 1, 2, 3 end as A:3, B:2; the first value and the second A
            // are released. The new value's reference moves in without a retain.
            if (at >= 0) {
                AEntry& entry = mEntries[static_cast<size_t>(at)];
                const void* old = entry.value;
                entry.value = values[k];
                CFRelease(old);
                CFRelease(key);
                continue;
            }
            // Room was reserved above, so neither the entry nor the index can fail to grow
            // but for the index's nodes.
            mEntries.push_back(AEntry{key, values[k], hash, true});
            // Entry k is already live in mEntries, so if Place fails the destructor releases it.
            // That is why the cleanup below starts at k + 1; releasing k there as well would drop
            // it twice.
            ++mLive;
            try {
                Place(mEntries.size() - 1);
            } catch (const std::bad_alloc&) {
                for (size_t rest = k + 1; rest < count; ++rest) {
                    CFRelease(keys[rest]);
                    CFRelease(values[rest]);
                }
                return false;
            }
        }
        ++mMutations;
        return true;
    }

    // The new value is retained before the old one is released; the entry keeps its place.
    void Replace(long index, const void* value, const char* call) noexcept {
        CheckValue(value, call);
        AEntry& entry = mEntries[static_cast<size_t>(index)];
        // If the new value is the very object already stored, releasing first could destroy it
        // before it is retained again.
        const void* stored = mValueCallBacks.retain != nullptr
                                 ? mValueCallBacks.retain(kCFAllocatorDefault, value)
                                 : value;
        const void* old = entry.value;
        entry.value = stored;
        ++mMutations;
        // Released last, when the entry and the mutation count are up to date, because a release
        // callback may run arbitrary code.
        if (mValueCallBacks.release != nullptr) mValueCallBacks.release(kCFAllocatorDefault, old);
    }

    void RemoveAt(long index) noexcept {
        // Copied because Compact may overwrite this position, while the key and value are still
        // needed for the release at the end.
        AEntry entry = mEntries[static_cast<size_t>(index)];
        // Freeing the slot instead would cut the probe chain: a key placed further along after a
        // collision would no longer be found.
        mEntries[static_cast<size_t>(index)].live = false;
        // The entry's slot stays, naming a removed entry, until the entries are compacted or
        // cleared.
        --mLive;
        ++mMutations;
        // Compacts once removed entries outnumber live ones by more than 8: with 10 live, 28
        // entries stay and 29 are compacted. The margin keeps small dictionaries from being
        // compacted at every removal.
        if (mEntries.size() > 2 * mLive + 8) Compact();
        ReleaseEntry(entry);
    }

    void RemoveAll() noexcept {
        // The entries move to a local vector and all the bookkeeping is reset first, so release
        // callbacks that look at this dictionary find it empty and consistent.
        decltype(mEntries) entries;
        entries.swap(mEntries);
        // Swapping with a temporary gives the table's memory back, which clear() would not do.
        std::vector<uint64_t>().swap(mTable);
        mIndexed = false;
        std::memset(mSlots, 0, sizeof mSlots);
        mLive = 0;
        ++mMutations;
        for (const AEntry& entry : entries) {
            if (entry.live) ReleaseEntry(entry);
        }
    }

    // Calls fn(key, value) in insertion order; aborts when fn changes the dictionary.
    template <class F>
    void ForEach(F fn, const char* call) const {
        const uint64_t mutations = mMutations;
        // Walks by index and checks the counter after each call, before the next entry is read,
        // since a change may have moved or dropped entries. The check also follows the last call.
        for (size_t i = 0; i < mEntries.size(); ++i) {
            if (!mEntries[i].live) continue;
            fn(mEntries[i].key, mEntries[i].value);
            if (mMutations != mutations) Abort(call, "dictionary changed during the call");
        }
    }

    bool IsMutable() const noexcept { return mMutable; }

private:
    // Up to this many entries (removed ones included) a key's entry is found through the
    // slots, a small open-addressing table kept in the object; beyond it the index finds them.
    static constexpr size_t kUnindexedEntries = 32;
    static constexpr size_t kSlots = 2 * kUnindexedEntries;  // at most half of them taken
    // The index: an open-addressing table of a power-of-two size, at most half taken (removed
    // entries keep their slots until the entries are compacted), each slot the entry index + 1
    // in its low bits (0: free) and the high bits of the key's hash above them, so that a
    // probe past another key seldom reads its entry.
    static constexpr size_t kMinTableSlots = 128;
    // The low half of a table word holds the entry index + 1 and the high half the tag: a low half
    // of 5 names mEntries[4].
    static constexpr uint64_t kIndexBits = 0xFFFFFFFFULL;
    static constexpr uint64_t kTagBits = ~kIndexBits;

    // While live, an entry owns whatever the retain callbacks returned. After removal its pointers
    // remain but must not be followed; only hash and live are still read.
    struct AEntry {
        const void* key;
        const void* value;
        CFHashCode hash;  // of the key
        bool live;
    };

    bool HoldsCountedObjects() const noexcept {
        // All four must match: a caller may combine this retain with a null or different release,
        // and then the references must go through the callbacks as given.
        return mKeyCallBacks.retain == &RetainValue && mKeyCallBacks.release == &ReleaseValue &&
               mValueCallBacks.retain == &RetainValue && mValueCallBacks.release == &ReleaseValue;
    }

    // The first slot tried for a hash (the top bits of a multiplicative mix).
    static size_t SlotOf(CFHashCode hash) noexcept {
        const uint64_t mixed = (static_cast<uint64_t>(hash) ^ (static_cast<uint64_t>(hash) >> 32)) *
                               0x9E3779B97F4A7C15ULL;
        // A shift of 58 leaves the top 6 bits, 0 to 63, which is exactly the range of kSlots; the
        // two must change together.
        return static_cast<size_t>(mixed >> 58);
    }

    static uint64_t TagOf(CFHashCode hash) noexcept {
        const uint64_t bits = static_cast<uint64_t>(hash);
        // Uses another mix and multiplier than TableSlotOf, so that hashes meeting in one slot
        // still tend to differ in their tags. The low half is cleared to make room for the index.
        return ((bits ^ (bits >> 29)) * 0xBF58476D1CE4E5B9ULL) & kTagBits;
    }

    // The first table slot tried for a hash.
    size_t TableSlotOf(CFHashCode hash) const noexcept {
        const uint64_t mixed = static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ULL;
        // Needs a table made by BuildIndex: the initial shift of 64 is as wide as the word and not
        // a valid shift. For 128 slots the shift is 57, which leaves 7 bits, 0 to 127.
        return static_cast<size_t>(mixed >> mTableShift);
    }

    // Takes the first free slot without looking for an equal key or checking for room; callers
    // keep the table at most half full, so the loop ends.
    void PlaceInTable(size_t i) noexcept {
        const size_t mask = mTable.size() - 1;
        size_t slot = TableSlotOf(mEntries[i].hash);
        while (mTable[slot] != 0) slot = (slot + 1) & mask;
        mTable[slot] = TagOf(mEntries[i].hash) | (static_cast<uint64_t>(i) + 1);
    }

    // Makes a new last entry findable: through the index, or a free slot while the entries fit
    // the slots, or by indexing them all when they no longer do (std::bad_alloc when out of
    // memory).
    void Place(size_t i) {
        if (mIndexed) {
            // A table of 128 holds 64 entries, removed ones included. The 65th asks for room for
            // 130, and the table becomes 512, the first power of two not below 260.
            if (2 * mEntries.size() > mTable.size()) {
                BuildIndex(2 * mEntries.size());  // places this entry too
            } else {
                PlaceInTable(i);
            }
        } else if (mEntries.size() > kUnindexedEntries) {
            // The 33rd entry moves the dictionary to the index. The slots keep their old contents,
            // which are not read while mIndexed is set and are zeroed before they are used again.
            BuildIndex(mEntries.size());
        } else {
            size_t slot = SlotOf(mEntries[i].hash);
            while (mSlots[slot] != 0) slot = (slot + 1) % kSlots;
            // At most 32 entries use the slots, so i + 1 fits the byte.
            mSlots[slot] = static_cast<uint8_t>(i + 1);
        }
    }

    // Indexes every live entry in a table with room for `room` entries (std::bad_alloc when
    // out of memory, the dictionary unchanged).
    void BuildIndex(size_t room) {
        // Keeps every index + 1 within the 32 bits a table word has for it; a larger one would
        // spill into the tag.
        if (room >= (kIndexBits >> 1)) throw std::bad_alloc();
        size_t size = kMinTableSlots;
        // Pairs with the minimum size, 128 being 2 to the 7th. Each doubling lowers the shift by
        // one, so room for 100 gives size 256 and shift 56.
        unsigned shift = 64 - 7;
        while (size < 2 * room) {
            size *= 2;
            --shift;
        }
        // This allocation is the only step that can throw, and it comes before any member changes.
        // After the swap the old table is freed at the end of the call.
        std::vector<uint64_t> table(size, 0);
        table.swap(mTable);
        mTableShift = shift;
        for (size_t i = 0; i < mEntries.size(); ++i) {
            // Removed entries get no slot in the new table, though they stay in mEntries and keep
            // their indexes until Compact.
            if (mEntries[i].live) PlaceInTable(i);
        }
        mIndexed = true;
    }

    CFHashCode HashKey(const void* key) const noexcept {
        // Recognizing CFHash allows a direct call to ObjectHash. Without a hash callback the
        // address is hashed, which matches the comparison by identity in KeysEqual.
        if (mKeyCallBacks.hash == &CFHash) return ObjectHash(Require(key, "CFHash"));
        return mKeyCallBacks.hash != nullptr ? mKeyCallBacks.hash(key) : HashAddress(key);
    }

    bool KeysEqual(const void* a, const void* b) const noexcept {
        // Identity is enough, and with no equal callback it is the only way two keys match.
        if (a == b) return true;
        if (mKeyCallBacks.equal == &CFEqual) {
            return ObjectsEqual(Require(a, "CFEqual"), Require(b, "CFEqual"));
        }
        return mKeyCallBacks.equal != nullptr && mKeyCallBacks.equal(a, b);
    }

    void ReleaseEntry(const AEntry& entry) const noexcept {
        if (mKeyCallBacks.release != nullptr) mKeyCallBacks.release(kCFAllocatorDefault, entry.key);
        if (mValueCallBacks.release != nullptr) {
            mValueCallBacks.release(kCFAllocatorDefault, entry.value);
        }
    }

    // Drops removed entries, keeping the order.
    void Compact() noexcept {
        // Works in place, since kept never passes i. With A live, B removed and C live, C moves
        // from index 2 to 1, so every stored index must be rebuilt below.
        size_t kept = 0;
        for (size_t i = 0; i < mEntries.size(); ++i) {
            if (mEntries[i].live) mEntries[kept++] = mEntries[i];
        }
        mEntries.resize(kept);
        // Cleared before the rebuild so that Place, in the small case, goes to the slots;
        // BuildIndex sets it again in the large case.
        mIndexed = false;
        std::memset(mSlots, 0, sizeof mSlots);
        try {
            if (mEntries.size() > kUnindexedEntries) {
                BuildIndex(mEntries.size());
            } else {
                std::vector<uint64_t>().swap(mTable);
                // With at most 32 entries Place takes its slot branch, which allocates nothing.
                for (size_t i = 0; i < mEntries.size(); ++i) Place(i);
            }
        } catch (const std::bad_alloc&) {
            // The entries have already moved, so the old table no longer fits them and there is no
            // state to fall back on.
            Abort("CFDictionaryRemoveValue", "out of memory");
        }
    }

    CFDictionaryKeyCallBacks mKeyCallBacks{0, nullptr, nullptr, nullptr, nullptr, nullptr};
    CFDictionaryValueCallBacks mValueCallBacks{0, nullptr, nullptr, nullptr, nullptr};
    // A few entries fit the small blocks objects are made from.
    std::vector<AEntry, ASmallAllocator<AEntry>> mEntries;
    std::vector<uint64_t> mTable;  // the index, used once mIndexed
    unsigned mTableShift = 64;     // 64 - log2 of the table's size
    bool mIndexed = false;
    // Entry index + 1 by slot, 0 for a free slot; used while not mIndexed.
    uint8_t mSlots[kSlots] = {};
    // The number of live entries, which is the public count; mEntries.size() also includes removed
    // ones.
    size_t mLive = 0;
    // Raised by every insertion, replacement, removal and clearing, or once for a whole Adopt, so
    // that ForEach can notice a change that leaves the count the same.
    uint64_t mMutations = 0;
    // Enforced through CheckMutable, not by Insert or Replace, so that an immutable dictionary can
    // still be filled while it is being created.
    bool mMutable;
};

const ADictionary& DictOf(CFDictionaryRef dict, const char* call) {
    return RequireKind<ADictionary>(dict, call);
}

ADictionary& MutableDictOf(CFMutableDictionaryRef dict, const char* call) {
    ADictionary& object = RequireMutableKind<ADictionary>(dict, call);
    // The mutable reference type proves nothing, since a caller can cast; a dictionary created
    // immutable aborts here.
    object.CheckMutable(call);
    return object;
}

CFMutableDictionaryRef NewDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                                     const CFDictionaryValueCallBacks* valueCallBacks,
                                     bool isMutable) {
    return ToRef<CFMutableDictionaryRef>(
        Make<ADictionary>(keyCallBacks, valueCallBacks, isMutable));
}

CFMutableDictionaryRef CopyDictionary(CFDictionaryRef theDict, bool isMutable, const char* call) {
    const ADictionary& source = DictOf(theDict, call);
    CFMutableDictionaryRef copy =
        NewDictionary(&source.KeyCallBacks(), &source.ValueCallBacks(), isMutable);
    if (copy == nullptr) return nullptr;
    // MutableDictOf would abort when the copy is meant to be immutable, so only the kind is
    // required here.
    auto& target = RequireMutableKind<ADictionary>(copy, call);
    // No search is needed, as the source's keys are already unique. Each key and value goes
    // through the retain callbacks again, and the copy keeps the order but not the removed
    // entries.
    source.ForEach([&](const void* key, const void* value) { target.Insert(key, value, call); },
                   call);
    return copy;
}

}  // namespace

// Flattened: a property list read makes its dictionaries through it.
[[gnu::flatten]] CFMutableDictionaryRef qwplatform::detail::AdoptIntoDictionary(
    const void** keys, const void** values, CFIndex count, bool isMutable) noexcept {
    if (count < 0 || (count > 0 && (keys == nullptr || values == nullptr))) {
        Abort("AdoptIntoDictionary", "null or negative count");
    }
    // All pairs are checked before anything is taken over, because Adopt and the release loops
    // assume that none is null.
    for (CFIndex k = 0; k < count; ++k) {
        if (keys[k] == nullptr || values[k] == nullptr) Abort("AdoptIntoDictionary", "null entry");
    }
    ADictionary* dict = Make<ADictionary>(&kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks, isMutable);
    if (dict == nullptr) {
        // The caller gave up its references with the call, so they are released even though no
        // dictionary was made.
        for (CFIndex k = 0; k < count; ++k) {
            CFRelease(keys[k]);
            CFRelease(values[k]);
        }
        return nullptr;
    }
    if (!dict->Adopt(keys, values, static_cast<size_t>(count))) {
        // Adopt has released what it did not store, and the destructor releases the entries it did
        // store, so nothing in the arrays is left to release here.
        dict->Release();
        return nullptr;
    }
    return ToRef<CFMutableDictionaryRef>(dict);
}

bool qwplatform::detail::DictionaryKeysEqualByValue(CFDictionaryRef dictionary) noexcept {
    // True for both predefined key callback sets, and false where keys compare by address or
    // through a caller's own function.
    return DictOf(dictionary, "CFDictionaryGetKeysAndValues").KeyCallBacks().equal == &CFEqual;
}

bool qwplatform::detail::DictionaryIsMutable(CFTypeRef cf) noexcept {
    const ADictionary* object = AsKind<ADictionary>(cf);
    return object != nullptr && object->IsMutable();
}

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, &RetainValue, &ReleaseValue, &CFCopyDescription, &CFEqual, &CFHash};
// Differs from the set above only in its retain callback; release, equality and hash are the same,
// so lookups behave alike.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, &CopyStringKey, &ReleaseValue, &CFCopyDescription, &CFEqual, &CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, &RetainValue, &ReleaseValue,
                                                                    &CFCopyDescription, &CFEqual};

CFTypeID CFDictionaryGetTypeID(void) noexcept {
    return kDictionaryTypeID;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) noexcept {
    const char* call = "CFDictionaryCreate";
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) {
        Abort(call, "null or negative count");
    }
    CFMutableDictionaryRef dict = NewDictionary(keyCallBacks, valueCallBacks, false);
    if (dict == nullptr) return nullptr;
    auto& object = RequireMutableKind<ADictionary>(dict, call);
    // Room for all pairs is made while the dictionary is still empty, so running out of memory
    // here can be reported as null instead of aborting in Insert.
    if (!object.Reserve(static_cast<size_t>(numValues))) {
        CFRelease(dict);
        return nullptr;
    }
    for (CFIndex k = 0; k < numValues; ++k) {
        // A repeated key keeps its first position and first key object but takes the last value:
        // keys A, B, A with values 1, 2, 3 give A:3, B:2.
        const long at = object.Find(keys[k]);
        if (at >= 0)
            object.Replace(at, values[k], call);
        else
            object.Insert(keys[k], values[k], call);
    }
    return dict;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) noexcept {
    return CopyDictionary(theDict, false, "CFDictionaryCreateCopy");
}

CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks) noexcept {
    // The capacity argument is ignored; the dictionary starts empty and grows as entries arrive.
    return NewDictionary(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex,
                                                     CFDictionaryRef theDict) noexcept {
    return CopyDictionary(theDict, true, "CFDictionaryCreateMutableCopy");
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) noexcept {
    return static_cast<CFIndex>(DictOf(theDict, "CFDictionaryGetCount").Count());
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key) noexcept {
    // Keys are unique, so the count can only be 0 or 1.
    return CFDictionaryContainsKey(theDict, key) ? 1 : 0;
}

CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value) noexcept {
    const char* call = "CFDictionaryGetCountOfValue";
    const ADictionary& dict = DictOf(theDict, call);
    CFIndex count = 0;
    // Values have no index, so each live entry is compared; the bool adds 1 for a match.
    dict.ForEach([&](const void*, const void* stored) { count += dict.ValuesEqual(stored, value); },
                 call);
    return count;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) noexcept {
    const ADictionary& dict = DictOf(theDict, "CFDictionaryContainsKey");
    dict.CheckKey(key, "CFDictionaryContainsKey");
    return dict.Find(key) >= 0;
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) noexcept {
    // Goes through the full count, so the cost grows with the dictionary even when the first value
    // matches.
    return CFDictionaryGetCountOfValue(theDict, value) > 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) noexcept {
    const ADictionary& dict = DictOf(theDict, "CFDictionaryGetValue");
    dict.CheckKey(key, "CFDictionaryGetValue");
    const long at = dict.Find(key);
    // Null means either an absent key or a stored null value; CFDictionaryGetValueIfPresent tells
    // them apart. The value is returned without a retain, so the dictionary's reference is what
    // keeps it alive.
    return at >= 0 ? dict.ValueAt(at) : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) noexcept {
    const ADictionary& dict = DictOf(theDict, "CFDictionaryGetValueIfPresent");
    dict.CheckKey(key, "CFDictionaryGetValueIfPresent");
    const long at = dict.Find(key);
    // When the key is absent the caller's variable is left untouched.
    if (at < 0) return false;
    if (value != nullptr) *value = dict.ValueAt(at);
    return true;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys,
                                  const void** values) noexcept {
    const char* call = "CFDictionaryGetKeysAndValues";
    // Counts live entries, so keys[k] and values[k] belong together with no gaps. Each array
    // passed must have room for the dictionary's count; either may be null, and no references are
    // added.
    size_t k = 0;
    DictOf(theDict, call)
        .ForEach(
            [&](const void* key, const void* value) {
                if (keys != nullptr) keys[k] = key;
                if (values != nullptr) values[k] = value;
                ++k;
            },
            call);
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) noexcept {
    const char* call = "CFDictionaryApplyFunction";
    const ADictionary& dict = DictOf(theDict, call);
    // Checked before the walk, so a null function aborts even on an empty dictionary.
    if (applier == nullptr) Abort(call, "null function");
    dict.ForEach([&](const void* key, const void* value) { applier(key, value, context); }, call);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key,
                          const void* value) noexcept {
    ADictionary& dict = MutableDictOf(theDict, "CFDictionaryAddValue");
    dict.CheckKey(key, "CFDictionaryAddValue");
    // An existing key keeps its value, and the new value is then neither checked nor retained.
    if (dict.Find(key) < 0) dict.Insert(key, value, "CFDictionaryAddValue");
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key,
                          const void* value) noexcept {
    ADictionary& dict = MutableDictOf(theDict, "CFDictionarySetValue");
    dict.CheckKey(key, "CFDictionarySetValue");
    const long at = dict.Find(key);
    // For an existing key only the value changes: the stored key object and its place in the order
    // remain.
    if (at >= 0)
        dict.Replace(at, value, "CFDictionarySetValue");
    else
        dict.Insert(key, value, "CFDictionarySetValue");
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key,
                              const void* value) noexcept {
    ADictionary& dict = MutableDictOf(theDict, "CFDictionaryReplaceValue");
    dict.CheckKey(key, "CFDictionaryReplaceValue");
    const long at = dict.Find(key);
    // An absent key is left absent, and the value passed is not looked at.
    if (at >= 0) dict.Replace(at, value, "CFDictionaryReplaceValue");
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) noexcept {
    ADictionary& dict = MutableDictOf(theDict, "CFDictionaryRemoveValue");
    dict.CheckKey(key, "CFDictionaryRemoveValue");
    const long at = dict.Find(key);
    // Removing an absent key does nothing and does not count as a mutation.
    if (at >= 0) dict.RemoveAt(at);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) noexcept {
    // The callbacks and the mutability stay, so the dictionary can be filled again under the same
    // rules.
    MutableDictOf(theDict, "CFDictionaryRemoveAllValues").RemoveAll();
}

}  // extern "C"
