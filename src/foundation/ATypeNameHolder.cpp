// The names of the library's types; each name's address is the type's tag.
#include "foundation/ATypeNameHolder.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// Shared by the two specialisations at the end, so that both answer one address. ATypeInfo
// compares pointers, not text, and two arrays with equal text would be two different tags.
const char kAttribValName[] = "AAttribVal";
}  // namespace

// Each use gives its type an array of its own, set up at compile time, so a name can already be
// read while ATypeRegistry fills its map at load.
#define QW_DEFINE_TYPE_NAME(Type, text)                      \
    template <>                                              \
    char const* ATypeNameHolder<Type>::GetTypeName() const { \
        static const char kName[] = text;                    \
        return kName;                                        \
    }

// The text matters too: ATypeRegistry keys its map by it, so int is found under "l", and a
// creatable type repeating a registered text would be skipped.
QW_DEFINE_TYPE_NAME(signed char, "Sc")
QW_DEFINE_TYPE_NAME(unsigned char, "Uc")
QW_DEFINE_TYPE_NAME(short, "s")
QW_DEFINE_TYPE_NAME(unsigned short, "Us")
QW_DEFINE_TYPE_NAME(int, "l")
QW_DEFINE_TYPE_NAME(unsigned int, "Ul")
QW_DEFINE_TYPE_NAME(long long, "x")
QW_DEFINE_TYPE_NAME(unsigned long long, "Ux")
QW_DEFINE_TYPE_NAME(bool, "b")
QW_DEFINE_TYPE_NAME(double, "d")
QW_DEFINE_TYPE_NAME(void, "v")
QW_DEFINE_TYPE_NAME(CFTypeRef, "PCv")
QW_DEFINE_TYPE_NAME(void*, "Pv")
QW_DEFINE_TYPE_NAME(CFDataRef, "PC8__CFData")
QW_DEFINE_TYPE_NAME(CFMutableDataRef, "P8__CFData")
QW_DEFINE_TYPE_NAME(CFArrayRef, "PC9__CFArray")
QW_DEFINE_TYPE_NAME(CFMutableArrayRef, "P9__CFArray")
QW_DEFINE_TYPE_NAME(CFStringRef, "PC10__CFString")
QW_DEFINE_TYPE_NAME(CFMutableStringRef, "P10__CFString")
QW_DEFINE_TYPE_NAME(CFDictionaryRef, "PC14__CFDictionary")
QW_DEFINE_TYPE_NAME(CFMutableDictionaryRef, "P14__CFDictionary")
QW_DEFINE_TYPE_NAME(CFBooleanRef, "cf_boolean")
QW_DEFINE_TYPE_NAME(PMResolution, "PMResolution")
QW_DEFINE_TYPE_NAME(PMRect, "PMRect")
QW_DEFINE_TYPE_NAME(PMRect*, "PPMRect")
QW_DEFINE_TYPE_NAME(PMTicketRef, "POpaquePMTicketRef")
QW_DEFINE_TYPE_NAME(std::string, "basic_string_char")
QW_DEFINE_TYPE_NAME(AQWString, "unistring")
QW_DEFINE_TYPE_NAME(ADictionary, "ADictionary")
QW_DEFINE_TYPE_NAME(AArray, "AArray")
QW_DEFINE_TYPE_NAME(ABuffer, "ABuffer")
QW_DEFINE_TYPE_NAME(std::vector<AAttribVal>, "vector_AAttribVal")

#undef QW_DEFINE_TYPE_NAME

template <>
char const* ATypeNameHolder<AAttribVal>::GetTypeName() const {
    return kAttribValName;
}

// Written out because the macro would make a separate array, and TypeID<ValuePick<AAttribVal>>()
// == TypeID<AAttribVal>() would turn false.
template <>
char const* ATypeNameHolder<ValuePick<AAttribVal>>::GetTypeName() const {
    return kAttribValName;
}

}  // namespace com_qw_dropwell_util_2_3_3
