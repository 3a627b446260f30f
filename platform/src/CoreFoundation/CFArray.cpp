// CFArray: ordered values kept through the array's callbacks.
#include <CoreFoundation/CFArray.h>

#include <algorithm>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"

using namespace qwplatform::detail;

namespace {

// Implements arrays of pointer-sized values whose ownership and equality are decided by callbacks
// copied into each array. The C functions check their arguments and abort on misuse; creation goes
// through NewArray, while edits that add or remove values go through ReplaceValues, which retains
// new values before it releases old ones. AdoptIntoArray is the way in for values whose references
// are already owned. The retain and release functions here also serve as markers: an array that
// has both by address is known to hold counted objects.
const void* RetainValue(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}
void ReleaseValue(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

// An array's values; a few of them fit the small blocks objects are made from.
using AValues = std::vector<const void*, ASmallAllocator<const void*>>;

// The values of an array as they are read.
class AValuesView {
public:
    // Borrows the storage of an array, so a view must not be used after the array is changed or
    // released.
    AValuesView(const void* const* values, size_t count) noexcept
        : mValues(values), mCount(count) {}
    size_t size() const noexcept { return mCount; }
    const void* const* data() const noexcept { return mValues; }
    const void* const* begin() const noexcept { return mValues; }
    const void* const* end() const noexcept { return mValues + mCount; }
    const void* operator[](size_t i) const noexcept { return mValues[i]; }

private:
    const void* const* mValues;
    size_t mCount;
};

// Values live either in the vector or, for a small immutable array made by Fill, in the object
// itself. Values() hides the difference, so readers should go through it rather than touch either
// store.
class AArray final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept { return kArrayTypeID; }

    // Null callbacks leave all function pointers null: values are then plain pointers, neither
    // retained nor released, and equal only when identical. The struct is copied, so the caller's
    // need not outlive the call.
    AArray(const CFArrayCallBacks* callBacks, bool isMutable)
        : ACFObject(kArrayTypeID), mMutable(isMutable) {
        if (callBacks != nullptr) mCallBacks = *callBacks;
    }

    ~AArray() override {
        if (mCallBacks.release == nullptr) return;
        // Shortcut for the common case: the stored pointers are known to be objects, so each is
        // released directly instead of through the callback.
        if (HoldsCountedObjects()) {
            for (const void* value : Values()) static_cast<const ACFObject*>(value)->Release();
            return;
        }
        for (const void* value : Values()) mCallBacks.release(kCFAllocatorDefault, value);
    }

    // Order matters, and the values are compared with this array's equal callback; the callbacks
    // of the other array are not consulted. The caller must make sure that other is an array.
    bool Equal(const ACFObject& other) const noexcept override {
        const AValuesView mine = Values();
        const AValuesView theirs = static_cast<const AArray&>(other).Values();
        if (mine.size() != theirs.size()) return false;
        for (size_t i = 0; i < mine.size(); ++i) {
            if (!ValuesEqual(mine[i], theirs[i])) return false;
        }
        return true;
    }

    // Equal arrays have equal counts, so the count is a valid hash that never calls into the
    // values. The price is that all arrays of the same length collide.
    CFHashCode Hash() const noexcept override { return Values().size(); }

    // Identity is tried first, which spares the callback and is the only test when there is no
    // equal callback.
    bool ValuesEqual(const void* a, const void* b) const noexcept {
        if (a == b) return true;
        return mCallBacks.equal != nullptr && mCallBacks.equal(a, b);
    }

    // The value as stored: what the retain callback answers (a CFSTR literal resolves).
    const void* Take(const void* value, const char* call) const noexcept {
        if (mCallBacks.retain == nullptr) return value;
        // Null is refused only for the standard retain callback, which would pass it to CFRetain;
        // an array with other callbacks may hold null values.
        if (value == nullptr && mCallBacks.retain == &RetainValue) Abort(call, "null value");
        return mCallBacks.retain(kCFAllocatorDefault, value);
    }

    // The counterpart of Take: expects a value as stored, not the pointer the caller first passed
    // in.
    void Drop(const void* value) const noexcept {
        if (mCallBacks.release != nullptr) mCallBacks.release(kCFAllocatorDefault, value);
    }

    // Used when copying, so that a copy retains, releases and compares values as its source does.
    const CFArrayCallBacks& CallBacks() const noexcept { return mCallBacks; }
    AValuesView Values() const noexcept {
        // An empty array has an inline count of 0 and falls through to the vector, which is empty
        // as well.
        if (mInlineCount != 0) return AValuesView(mInline, mInlineCount);
        return AValuesView(mValues.data(), mValues.size());
    }
    // The vector holds everything here, because Fill uses the inline slots only for immutable
    // arrays.
    AValues& MutableValues(const char* call) noexcept {
        if (!mMutable) Abort(call, "immutable array");
        return mValues;
    }
    // For filling a new array.
    AValues& Storage() noexcept { return mValues; }
    // Fills a new immutable array with `count` values as stored (std::bad_alloc when out of
    // memory); a few are kept in the object itself.
    void Fill(const void* const* values, size_t count) {
        // Takes over the values without retaining them. Two values are kept inline, three go to
        // the vector; the limit also keeps the count within its 8 bits.
        if (!mMutable && count <= kInlineValues) {
            std::copy_n(values, count, mInline);
            mInlineCount = static_cast<uint8_t>(count);
            return;
        }
        mValues.assign(values, values + count);
    }

    bool IsMutable() const noexcept { return mMutable; }

private:
    // Values taken through CFRetain are objects (literals resolved), released the same way.
    bool HoldsCountedObjects() const noexcept {
        // Both callbacks must match. With a custom release, for instance, the destructor has to
        // call that function for each value.
        return mCallBacks.retain == &RetainValue && mCallBacks.release == &ReleaseValue;
    }

    // Immutable arrays of one or two values (most arrays a property list holds) need no
    // value buffer of their own.
    static constexpr size_t kInlineValues = 2;

    CFArrayCallBacks mCallBacks{0, nullptr, nullptr, nullptr, nullptr};
    // Stays empty while the inline slots are in use.
    AValues mValues;                       // used unless mInlineCount
    const void* mInline[kInlineValues]{};  // the values while mInlineCount
    uint8_t mInlineCount = 0;
    // Fixed at construction; MutableValues and Fill both rely on it not changing.
    bool mMutable;
};

const AArray& ArrayOf(CFArrayRef array, const char* call) {
    return RequireKind<AArray>(array, call);
}

// MutableValues is called only for its check, which aborts on an immutable array; the result is
// not needed here.
AArray& MutableArrayOf(CFMutableArrayRef array, const char* call) {
    AArray& object = RequireMutableKind<AArray>(array, call);
    object.MutableValues(call);
    return object;
}

// Compares the length with what is left after the location, so that location + length cannot
// overflow. With 5 values, location 3 allows a length up to 2. Location 5 with length 0 passes,
// which is how appending names its place.
void CheckRange(CFRange range, size_t count, const char* call) {
    const auto size = static_cast<CFIndex>(count);
    if (range.location < 0 || range.length < 0 || range.location > size ||
        range.length > size - range.location) {
        Abort(call, "range out of bounds");
    }
}

// Unlike CheckRange, refuses an index equal to the count, since there must be a value at that
// place.
void CheckIndex(CFIndex index, size_t count, const char* call) {
    if (index < 0 || index >= static_cast<CFIndex>(count)) Abort(call, "index out of bounds");
}

// Answers a new array owned by the caller, or null when memory runs out. Values go through the
// retain callback one by one and are kept in the vector even for small immutable arrays.
CFMutableArrayRef NewArray(const void** values, CFIndex count, const CFArrayCallBacks* callBacks,
                           bool isMutable, const char* call) {
    if (count < 0 || (values == nullptr && count > 0)) Abort(call, "null or negative count");
    AArray* array = Make<AArray>(callBacks, isMutable);
    if (array == nullptr) return nullptr;
    try {
        // Reserved before any value is taken: on failure the array is still empty and can just be
        // released, and the loop below never has to grow the vector.
        array->Storage().reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        array->Release();
        return nullptr;
    }
    for (CFIndex k = 0; k < count; ++k) array->Storage().push_back(array->Take(values[k], call));
    return ToRef<CFMutableArrayRef>(array);
}

// A shallow copy: the values themselves are shared and retained once more through the source's
// callbacks. It makes a new object even when both source and copy are immutable.
CFMutableArrayRef CopyArray(CFArrayRef theArray, bool isMutable, const char* call) {
    const AArray& source = ArrayOf(theArray, call);
    const AValuesView values = source.Values();
    // The cast only fits the signature; NewArray reads the values and does not write them.
    return NewArray(const_cast<const void**>(values.data()), static_cast<CFIndex>(values.size()),
                    &source.CallBacks(), isMutable, call);
}

// Replaces the range by newCount values, which may be more or fewer. For A, B, C with range (1, 1)
// and new values X, Y the result is A, X, Y, C, and B is released. An empty range inserts, and no
// new values means removal. Running out of memory aborts, so no caller sees a half-made edit.
void ReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues,
                   CFIndex newCount, const char* call) noexcept {
    AArray& array = MutableArrayOf(theArray, call);
    AValues& values = array.MutableValues(call);
    CheckRange(range, values.size(), call);
    if (newCount < 0 || (newValues == nullptr && newCount > 0))
        Abort(call, "null or negative count");
    try {
        // Collects what the retain callback answers, which may differ from the pointers passed in;
        // these are the values to store.
        std::vector<const void*> taken;
        taken.reserve(static_cast<size_t>(newCount));
        for (CFIndex k = 0; k < newCount; ++k) taken.push_back(array.Take(newValues[k], call));
        // New values are retained before the old ones are released.
        const std::vector<const void*> removed(values.begin() + range.location,
                                               values.begin() + range.location + range.length);
        values.erase(values.begin() + range.location,
                     values.begin() + range.location + range.length);
        values.insert(values.begin() + range.location, taken.begin(), taken.end());
        // Released last, when the array already has its final contents, so a release callback that
        // looks at the array does not find the removed values. Setting a value over itself also
        // keeps it alive this way.
        for (const void* value : removed) array.Drop(value);
    } catch (const std::bad_alloc&) {
        Abort(call, "out of memory");
    }
}

}  // namespace

// Flattened: a property list read makes hundreds of small arrays through it.
[[gnu::flatten]] CFArrayRef qwplatform::detail::AdoptIntoArray(const void** values,
                                                               CFIndex count) noexcept {
    // The caller hands over one reference for each value, whatever the outcome: the new array
    // keeps them, or they are released before null is answered. The pointers must be objects as
    // stored, since nothing is resolved or retained here.
    if (count < 0 || (values == nullptr && count > 0)) {
        Abort("AdoptIntoArray", "null or negative count");
    }
    // The standard callbacks make the destructor give back the adopted references.
    AArray* array = Make<AArray>(&kCFTypeArrayCallBacks, false);
    if (array != nullptr) {
        try {
            array->Fill(values, static_cast<size_t>(count));
            return ToRef<CFArrayRef>(array);
        } catch (const std::bad_alloc&) {
            // Fill failed before storing anything, so this frees the array alone; the values are
            // released once, by the loop below.
            array->Release();
        }
    }
    // Reached both when the array could not be made and when its buffer could not.
    for (CFIndex k = 0; k < count; ++k) CFRelease(values[k]);
    return nullptr;
}

// Answers false for an object of another kind instead of aborting.
bool qwplatform::detail::ArrayIsMutable(CFTypeRef cf) noexcept {
    const AArray* object = AsKind<AArray>(cf);
    return object != nullptr && object->IsMutable();
}

extern "C" {

// Arrays are matched by the function addresses in this table, not by the address of the table, so
// a caller's copy of it gets the direct release too.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, &RetainValue, &ReleaseValue, &CFCopyDescription,
                                                &CFEqual};

CFTypeID CFArrayGetTypeID(void) noexcept {
    return kArrayTypeID;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) noexcept {
    return NewArray(values, numValues, callBacks, false, "CFArrayCreate");
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) noexcept {
    return CopyArray(theArray, false, "CFArrayCreateCopy");
}

// The capacity argument is ignored: the array starts empty and grows as needed.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex,
                                       const CFArrayCallBacks* callBacks) noexcept {
    return NewArray(nullptr, 0, callBacks, true, "CFArrayCreateMutable");
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray) noexcept {
    return CopyArray(theArray, true, "CFArrayCreateMutableCopy");
}

CFIndex CFArrayGetCount(CFArrayRef theArray) noexcept {
    return static_cast<CFIndex>(ArrayOf(theArray, "CFArrayGetCount").Values().size());
}

// The value is borrowed: no reference is added, so the caller must retain it to keep it beyond its
// stay in the array.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) noexcept {
    const AValuesView values = ArrayOf(theArray, "CFArrayGetValueAtIndex").Values();
    CheckIndex(idx, values.size(), "CFArrayGetValueAtIndex");
    return values[static_cast<size_t>(idx)];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) noexcept {
    const AValuesView stored = ArrayOf(theArray, "CFArrayGetValues").Values();
    CheckRange(range, stored.size(), "CFArrayGetValues");
    // A null buffer is accepted for an empty range, where nothing is written. The copied values
    // are not retained.
    if (range.length > 0 && values == nullptr) Abort("CFArrayGetValues", "null buffer");
    std::copy_n(stored.begin() + range.location, range.length, values);
}

// The answer is an index into the whole array, not into the range, and kCFNotFound when no value
// matches or the range is empty.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range,
                                    const void* value) noexcept {
    const AArray& array = ArrayOf(theArray, "CFArrayGetFirstIndexOfValue");
    CheckRange(range, array.Values().size(), "CFArrayGetFirstIndexOfValue");
    for (CFIndex k = range.location; k < range.location + range.length; ++k) {
        if (array.ValuesEqual(array.Values()[static_cast<size_t>(k)], value)) return k;
    }
    return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) noexcept {
    const AArray& array = ArrayOf(theArray, "CFArrayGetLastIndexOfValue");
    CheckRange(range, array.Values().size(), "CFArrayGetLastIndexOfValue");
    // The test steps k down before the body uses it: for range (2, 3) k starts at 5 and the body
    // sees 4, 3 and 2. An empty range never enters.
    for (CFIndex k = range.location + range.length; k-- > range.location;) {
        if (array.ValuesEqual(array.Values()[static_cast<size_t>(k)], value)) return k;
    }
    return kCFNotFound;
}

// Counts by the same equality as the searches, so distinct objects that the equal callback matches
// are counted together.
CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value) noexcept {
    const AArray& array = ArrayOf(theArray, "CFArrayGetCountOfValue");
    CheckRange(range, array.Values().size(), "CFArrayGetCountOfValue");
    CFIndex count = 0;
    for (CFIndex k = range.location; k < range.location + range.length; ++k) {
        if (array.ValuesEqual(array.Values()[static_cast<size_t>(k)], value)) ++count;
    }
    return count;
}

// Leaves the checks to the search, so a bad range aborts under the name of that function.
Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) noexcept {
    return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier,
                          void* context) noexcept {
    const AArray& array = ArrayOf(theArray, "CFArrayApplyFunction");
    CheckRange(range, array.Values().size(), "CFArrayApplyFunction");
    if (applier == nullptr) Abort("CFArrayApplyFunction", "null function");
    for (CFIndex k = range.location; k < range.location + range.length; ++k) {
        // The applier may change the array. The end of the range is fixed at the start, so a
        // shrunken array must be caught here before the read, while values added past the range
        // are not visited.
        if (k >= static_cast<CFIndex>(array.Values().size())) {
            Abort("CFArrayApplyFunction", "array changed during the call");
        }
        // The view is fetched anew for each value, because an applier that adds values may move
        // the storage.
        applier(array.Values()[static_cast<size_t>(k)], context);
    }
}

void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues,
                          CFIndex newCount) noexcept {
    ReplaceValues(theArray, range, newValues, newCount, "CFArrayReplaceValues");
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) noexcept {
    const size_t count = MutableArrayOf(theArray, "CFArrayAppendValue").Values().size();
    // An empty range at the end makes the replacement an append; the address of the parameter
    // serves as a list of one value.
    ReplaceValues(theArray, CFRangeMake(static_cast<CFIndex>(count), 0), &value, 1,
                  "CFArrayAppendValue");
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx,
                               const void* value) noexcept {
    const size_t count = MutableArrayOf(theArray, "CFArrayInsertValueAtIndex").Values().size();
    // The index may equal the count, which inserts at the end; CheckIndex would refuse that.
    if (idx < 0 || idx > static_cast<CFIndex>(count)) {
        Abort("CFArrayInsertValueAtIndex", "index out of bounds");
    }
    ReplaceValues(theArray, CFRangeMake(idx, 0), &value, 1, "CFArrayInsertValueAtIndex");
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) noexcept {
    const size_t count = MutableArrayOf(theArray, "CFArraySetValueAtIndex").Values().size();
    // Setting at the count appends.
    if (idx < 0 || idx > static_cast<CFIndex>(count)) {
        Abort("CFArraySetValueAtIndex", "index out of bounds");
    }
    // With 3 values, index 1 gives range (1, 1) and replaces the second value; index 3 gives range
    // (3, 0) and appends.
    ReplaceValues(theArray, CFRangeMake(idx, idx == static_cast<CFIndex>(count) ? 0 : 1), &value, 1,
                  "CFArraySetValueAtIndex");
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) noexcept {
    const size_t count = MutableArrayOf(theArray, "CFArrayRemoveValueAtIndex").Values().size();
    // Checked here so that the message speaks of an index; the last place allowed is count - 1.
    CheckIndex(idx, count, "CFArrayRemoveValueAtIndex");
    ReplaceValues(theArray, CFRangeMake(idx, 1), nullptr, 0, "CFArrayRemoveValueAtIndex");
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) noexcept {
    // The count becomes the length of the range. An empty array passes with range (0, 0), but an
    // immutable one still aborts.
    const size_t count = MutableArrayOf(theArray, "CFArrayRemoveAllValues").Values().size();
    ReplaceValues(theArray, CFRangeMake(0, static_cast<CFIndex>(count)), nullptr, 0,
                  "CFArrayRemoveAllValues");
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1,
                                    CFIndex idx2) noexcept {
    const char* call = "CFArrayExchangeValuesAtIndices";
    AValues& values = MutableArrayOf(theArray, call).MutableValues(call);
    CheckIndex(idx1, values.size(), call);
    CheckIndex(idx2, values.size(), call);
    // Both values stay in the array, so no callback runs. Equal indexes change nothing.
    std::swap(values[static_cast<size_t>(idx1)], values[static_cast<size_t>(idx2)]);
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray,
                        CFRange otherRange) noexcept {
    const char* call = "CFArrayAppendArray";
    const size_t count = MutableArrayOf(theArray, call).Values().size();
    const AArray& other = ArrayOf(otherArray, call);
    CheckRange(otherRange, other.Values().size(), call);
    try {
        // The other array may be this one.
        std::vector<const void*> values(
            other.Values().begin() + otherRange.location,
            other.Values().begin() + otherRange.location + otherRange.length);
        // Appends from the copied list, retaining through the callbacks of the receiving array.
        // Appending A, B to itself gives A, B, A, B.
        ReplaceValues(theArray, CFRangeMake(static_cast<CFIndex>(count), 0), values.data(),
                      static_cast<CFIndex>(values.size()), "CFArrayAppendArray");
    } catch (const std::bad_alloc&) {
        Abort(call, "out of memory");
    }
}

// Sorts a copy of the range and writes it back. The same values return in another order, so
// nothing is retained or released, and values outside the range keep their places.
void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator,
                       void* context) noexcept {
    const char* call = "CFArraySortValues";
    AValues& values = MutableArrayOf(theArray, call).MutableValues(call);
    CheckRange(range, values.size(), call);
    if (comparator == nullptr) Abort(call, "null comparator");
    try {
        std::vector<const void*> part(values.begin() + range.location,
                                      values.begin() + range.location + range.length);
        // Only a "less than" answer moves a value ahead; values that compare equal keep their
        // earlier order because the sort is stable.
        std::stable_sort(part.begin(), part.end(), [&](const void* a, const void* b) {
            return comparator(a, b, context) == kCFCompareLessThan;
        });
        std::copy(part.begin(), part.end(), values.begin() + range.location);
    } catch (const std::bad_alloc&) {
        Abort(call, "out of memory");
    }
}

}  // extern "C"
