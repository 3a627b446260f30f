// AArray: retained elements and the CoreFoundation arrays built from them on demand.
#include "foundation/AArray.h"

#include <new>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Each element is retained on its own, so the result outlives the source array.
std::vector<CF_auto_ptr<CFTypeRef>> ElementsOf(CFArrayRef array) {
    std::vector<CF_auto_ptr<CFTypeRef>> elements;
    const CFIndex count = CFArrayGetCount(array);
    elements.reserve(static_cast<size_t>(count));
    for (CFIndex i = 0; i < count; ++i) {
        elements.emplace_back(CFArrayGetValueAtIndex(array, i), true);
    }
    return elements;
}

// A CoreFoundation array cannot hold a null element: it stands as kCFNull there.
CFTypeRef ValueOf(CF_auto_ptr<CFTypeRef> const& element) {
    return element.get() != nullptr ? element.get() : static_cast<CFTypeRef>(kCFNull);
}

}  // namespace

AArray::AArray(long capacity) {
    if (capacity > 0) fElements.reserve(static_cast<size_t>(capacity));
}

// Null gives an empty list here, whereas assigning a null array raises.
AArray::AArray(CFArrayRef array) {
    if (array != nullptr) fElements = ElementsOf(array);
}

// The caches stay behind: both lists hold the same elements, but each builds its own arrays, so a
// mutable array handed out by one is never shared with the other.
AArray::AArray(AArray const& other) : fElements(other.fElements) {}

AArray::~AArray() = default;

AArray& AArray::operator=(CFArrayRef array) {
    if (array == nullptr) throw AQWBadParameterException();
    // The new elements are retained before the old ones go, so assigning the list's own cached
    // array works; DropCaches must come last, as it may free that array.
    std::vector<CF_auto_ptr<CFTypeRef>> elements = ElementsOf(array);
    fElements.swap(elements);
    DropCaches();
    return *this;
}

AArray& AArray::operator=(CFMutableArrayRef array) {
    return *this = static_cast<CFArrayRef>(array);
}

AArray& AArray::operator=(AArray const& other) {
    if (&other == this) return *this;
    std::vector<CF_auto_ptr<CFTypeRef>> elements(other.fElements);
    fElements.swap(elements);
    DropCaches();
    return *this;
}

unsigned int AArray::GetSize() const { return static_cast<unsigned int>(fElements.size()); }

CFTypeRef AArray::GetValue(unsigned int index) const {
    if (index >= fElements.size()) throw AQWBadParameterException();
    return fElements[index].get();
}

// Null is accepted here, unlike in Append: GetValue then answers null for that index, while Get
// and GetMutable show kCFNull.
void AArray::SetValue(CFTypeRef value, unsigned int index) {
    if (index >= fElements.size()) throw AQWBadParameterException();
    fElements[index].reset(value, true);
    DropCaches();
}

void AArray::Append(CFTypeRef value) {
    if (value == nullptr) throw AQWBadParameterException();
    fElements.emplace_back(value, true);
    DropCaches();
}

CFArrayRef AArray::Get() const {
    if (!fArray) {
        std::vector<CFTypeRef> values;
        values.reserve(fElements.size());
        for (auto const& element : fElements) values.push_back(ValueOf(element));
        CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values.data(),
                                         static_cast<CFIndex>(values.size()),
                                         &kCFTypeArrayCallBacks);
        if (array == nullptr) throw std::bad_alloc();
        fArray.reset(array);
    }
    return fArray.get();
}

// Built from fElements and separate from the array of Get. What the caller changes in it is not
// read back into fElements, but stays in the cached array and goes along with Release.
CFMutableArrayRef AArray::GetMutable() {
    if (!fMutableArray) {
        CFMutableArrayRef array = CFArrayCreateMutable(
            kCFAllocatorDefault, static_cast<CFIndex>(fElements.size()), &kCFTypeArrayCallBacks);
        if (array == nullptr) throw std::bad_alloc();
        for (auto const& element : fElements) CFArrayAppendValue(array, ValueOf(element));
        fMutableArray.reset(array);
    }
    return fMutableArray.get();
}

CFMutableArrayRef AArray::Release() {
    // Makes sure there is an array to hand over; if that throws, the elements are still in place.
    GetMutable();
    CFMutableArrayRef handed = fMutableArray.release();
    fElements.clear();
    DropCaches();
    return handed;
}

// Has to follow every change of fElements, or Get and GetMutable would answer arrays with the old
// elements. Borrowed arrays the caller did not retain end here.
void AArray::DropCaches() {
    fArray.reset();
    fMutableArray.reset();
}

}  // namespace com_qw_dropwell_util_2_3_3
