// AArray: a list of retained CoreFoundation objects that hands out immutable and mutable
// CoreFoundation arrays built from them, cached until the elements change.
#ifndef QW_FOUNDATION_AARRAY_H
#define QW_FOUNDATION_AARRAY_H

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

class AArray {
public:
    // Room for `capacity` elements.
    explicit AArray(long capacity = 0);
    // The array's elements, each retained.
    AArray(CFArrayRef array);
    AArray(AArray const& other);
    ~AArray();

    // A null array raises AQWBadParameterException and changes nothing.
    AArray& operator=(CFArrayRef array);
    AArray& operator=(CFMutableArrayRef array);
    AArray& operator=(AArray const& other);

    unsigned int GetSize() const;
    // Borrowed; an index not below the size raises AQWBadParameterException.
    CFTypeRef GetValue(unsigned int index) const;
    // Replaces (never appends); an index not below the size raises
    // AQWBadParameterException.
    void SetValue(CFTypeRef value, unsigned int index);
    // A null value raises AQWBadParameterException: an array cannot hold it.
    void Append(CFTypeRef value);

    // Owned by the list and kept until the elements change; retain to keep longer.
    CFArrayRef Get() const;
    CFMutableArrayRef GetMutable();
    // The mutable array handed to the caller, who owns it; the list is empty afterwards.
    CFMutableArrayRef Release();

private:
    void DropCaches();

    std::vector<CF_auto_ptr<CFTypeRef>> fElements;
    mutable CF_auto_ptr<CFArrayRef> fArray;
    CF_auto_ptr<CFMutableArrayRef> fMutableArray;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
