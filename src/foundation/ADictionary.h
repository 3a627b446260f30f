// ADictionary: a handle over one mutable CoreFoundation dictionary that its copies share,
// with typed setters and getters keyed by strings and property-list reading and writing.
#ifndef QW_FOUNDATION_ADICTIONARY_H
#define QW_FOUNDATION_ADICTIONARY_H

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class AArray;

class ADictionary {
public:
    // A new empty dictionary (std::bad_alloc when it cannot be made).
    ADictionary();
    ADictionary(ADictionary const& other);
    // Shares the dictionary.
    ADictionary(CFMutableDictionaryRef dictionary);
    // Holds a mutable copy.
    ADictionary(CFDictionaryRef dictionary);
    ~ADictionary();

    ADictionary& operator=(ADictionary const& other);
    ADictionary& operator=(CFMutableDictionaryRef dictionary);
    ADictionary& operator=(CFDictionaryRef dictionary);

    // Releases the held dictionary and holds a new empty one.
    void Create();
    // Releases the held dictionary; the handle holds none afterwards.
    void Delete();
    // The held dictionary (null after Delete), not retained.
    CFMutableDictionaryRef GetCFDictionary() const { return fDictionary; }
    bool IsValid() const { return fDictionary != nullptr; }
    // Hands the held dictionary's reference to the caller; the handle holds none.
    CFMutableDictionaryRef Detach();

    // Writing: a handle without a dictionary raises AQWNotReadyException.
    void SetDataAsCFType(CFStringRef key, CFTypeRef value);
    void SetDataAsCFType(AQWString const& key, CFTypeRef value);
    void SetData(AQWString const& key, CFTypeRef value);
    void SetData(AQWString const& key, CFBooleanRef value);
    void SetData(AQWString const& key, CFNumberRef value);
    void SetData(AQWString const& key, CFDataRef value);
    void SetData(AQWString const& key, CFMutableDataRef value);
    void SetData(AQWString const& key, CFDictionaryRef value);
    void SetData(AQWString const& key, CFMutableDictionaryRef value);
    void SetData(AQWString const& key, CFArrayRef value);
    void SetData(AQWString const& key, CFMutableArrayRef value);
    void SetData(AQWString const& key, CFStringRef value);
    void SetData(AQWString const& key, CFMutableStringRef value);
    void SetData(AQWString const& key, bool value);
    void SetData(AQWString const& key, double value);
    void SetData(AQWString const& key, int value);
    void SetData(AQWString const& key, unsigned int value);
    void SetData(AQWString const& key, short value);
    void SetData(AQWString const& key, unsigned short value);
    void SetData(AQWString const& key, signed char value);
    void SetData(AQWString const& key, unsigned char value);
    // The other handle's dictionary itself: later changes through it show here.
    void SetData(AQWString const& key, ADictionary const& value);
    void SetData(AQWString const& key, AArray const& value);
    void SetData(AQWString const& key, AQWString const& value);
    // The text in the default encoding, as a string (a bare pointer must never be stored as
    // an object).
    void SetData(AQWString const& key, char const* value);

    void RemoveItem(AQWString const& key);
    // Every entry of `other`; with `replace` false existing keys keep their values.
    void Merge(ADictionary const& other, bool replace);

    // Reading. No dictionary: AQWInternalException; absent key: AQWNotFoundException. A
    // typed getter meeting a value of another CoreFoundation type raises
    // AQWNotReadyException. Every failure leaves the output as it was.
    bool ContainsKey(AQWString const& key) const;
    // Borrowed: valid while the dictionary holds the value.
    bool GetDataAsCFType(AQWString const& key, CFTypeRef* value) const;
    bool GetData(AQWString const& key, CFTypeRef* value) const;
    void GetData(AQWString const& key, CFBooleanRef* value) const;
    void GetData(AQWString const& key, CFNumberRef* value) const;
    void GetData(AQWString const& key, CFDataRef* value) const;
    // The getters into mutable types share the stored object: changes through the output
    // change the stored value. An immutable stored object (a property list read, a ticket's
    // value) is first replaced by a mutable copy under the key.
    void GetData(AQWString const& key, CFMutableDataRef* value) const;
    void GetData(AQWString const& key, CFDictionaryRef* value) const;
    void GetData(AQWString const& key, CFMutableDictionaryRef* value) const;
    void GetData(AQWString const& key, CFArrayRef* value) const;
    void GetData(AQWString const& key, CFMutableArrayRef* value) const;
    void GetData(AQWString const& key, CFStringRef* value) const;
    void GetData(AQWString const& key, CFMutableStringRef* value) const;
    void GetData(AQWString const& key, bool* value) const;
    void GetData(AQWString const& key, double* value) const;
    void GetData(AQWString const& key, int* value) const;
    void GetData(AQWString const& key, unsigned int* value) const;
    void GetData(AQWString const& key, short* value) const;
    void GetData(AQWString const& key, unsigned short* value) const;
    void GetData(AQWString const& key, signed char* value) const;
    void GetData(AQWString const& key, unsigned char* value) const;
    // Shares the nested dictionary: changes through the output change this one's value.
    void GetData(AQWString const& key, ADictionary* value) const;
    void GetData(AQWString const& key, AArray* value) const;
    void GetData(AQWString const& key, AQWString* value) const;

    // Property lists. The readers raise AQWBadParameterException for bytes that are no
    // property list or whose top level is not a dictionary; every container and leaf read
    // is mutable.
    AutoResource<CFDataRef> GetXML() const;
    static ADictionary FromXML(CFDataRef data);
    static ADictionary FromPropertyList(CFDataRef data);
    // kCFPropertyListXMLFormat_v1_0 or kCFPropertyListBinaryFormat_v1_0.
    AutoResource<CFDataRef> GetPropertyList(CFPropertyListFormat format) const;

private:
    CFTypeRef Lookup(AQWString const& key) const;
    // The stored object of the kind under the key, mutable: an immutable one is replaced by a
    // mutable copy under the key, which is shared from then on. Another kind raises
    // AQWNotReadyException.
    CFTypeRef LookupMutable(AQWString const& key, CFTypeID type) const;
    CFMutableDictionaryRef Writable() const;

    CFMutableDictionaryRef fDictionary;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
