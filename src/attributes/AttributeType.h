// AttributeType: the kind of value an attribute element declares in its "Type" XML attribute.
#ifndef QW_ATTRIBUTES_ATTRIBUTETYPE_H
#define QW_ATTRIBUTES_ATTRIBUTETYPE_H

#include <cstdint>

// Held and answered as a 32-bit integer; the codes are shared with the attribute values.
enum AttributeType : int32_t {
    kAttribTypeNone = 0,
    kAttribTypeFloat = 1,
    kAttribTypeInteger = 2,
    kAttribTypeString = 3,
    kAttribTypeBoolean = 4,
    kAttribTypeArray = 5,
    kAttribTypePick = 6,
    kAttribTypeData = 7,
    kAttribTypeMatrix = 8,
};

#endif
