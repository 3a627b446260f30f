// ATypeNameHolder: one constant name per type, whose address is the type's tag; ATypeInfo
// holds a tag and TypeID<T>() answers the tag of T.
#ifndef QW_FOUNDATION_ATYPENAMEHOLDER_H
#define QW_FOUNDATION_ATYPENAMEHOLDER_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <string>
#include <vector>

template <class T>
class ValuePick;

namespace com_qw_dropwell_util_2_3_3 {

class AArray;
class ABuffer;
class ADictionary;
class AQWString;
class AAttribVal;

// GetTypeName answers the same pointer on every call; a type without a name defined in the
// library fails to link. Other folders name their own types by declaring the member's
// specialisation in their header and defining it in their source.
template <class T>
class ATypeNameHolder {
public:
    char const* GetTypeName() const;
};

#define QW_TYPE_NAME(Type) \
    template <>            \
    char const* ATypeNameHolder<Type>::GetTypeName() const

QW_TYPE_NAME(signed char);
QW_TYPE_NAME(unsigned char);
QW_TYPE_NAME(short);
QW_TYPE_NAME(unsigned short);
QW_TYPE_NAME(int);
QW_TYPE_NAME(unsigned int);
QW_TYPE_NAME(long long);
QW_TYPE_NAME(unsigned long long);
QW_TYPE_NAME(bool);
QW_TYPE_NAME(double);
QW_TYPE_NAME(void);
QW_TYPE_NAME(CFTypeRef);
QW_TYPE_NAME(void*);
QW_TYPE_NAME(CFDataRef);
QW_TYPE_NAME(CFMutableDataRef);
QW_TYPE_NAME(CFArrayRef);
QW_TYPE_NAME(CFMutableArrayRef);
QW_TYPE_NAME(CFStringRef);
QW_TYPE_NAME(CFMutableStringRef);
QW_TYPE_NAME(CFDictionaryRef);
QW_TYPE_NAME(CFMutableDictionaryRef);
QW_TYPE_NAME(CFBooleanRef);
QW_TYPE_NAME(PMResolution);
QW_TYPE_NAME(PMRect);
QW_TYPE_NAME(PMRect*);
QW_TYPE_NAME(PMTicketRef);
QW_TYPE_NAME(std::string);
QW_TYPE_NAME(AQWString);
QW_TYPE_NAME(ADictionary);
QW_TYPE_NAME(AArray);
QW_TYPE_NAME(ABuffer);
QW_TYPE_NAME(AAttribVal);
// The same name as AAttribVal, hence the same tag.
QW_TYPE_NAME(ValuePick<AAttribVal>);
QW_TYPE_NAME(std::vector<AAttribVal>);

#undef QW_TYPE_NAME

// A type's tag: two tags are the same when their name pointers are equal.
class ATypeInfo {
public:
    explicit ATypeInfo(char const* name = nullptr) noexcept : fName(name) {}
    char const* name() const noexcept { return fName; }
    bool operator==(ATypeInfo const& other) const noexcept { return fName == other.fName; }
    bool operator!=(ATypeInfo const& other) const noexcept { return fName != other.fName; }

private:
    char const* fName;
};

template <class T>
ATypeInfo TypeID() {
    return ATypeInfo(ATypeNameHolder<T>().GetTypeName());
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
