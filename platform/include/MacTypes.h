// Basic scalar types and status codes shared by the platform stand-ins.
#ifndef QW_PLATFORM_MACTYPES_H
#define QW_PLATFORM_MACTYPES_H

#include <stdint.h>

// Only eight bits wide: a mask result such as 0x100 converts to 0, which reads as false. Compare
// with != 0 before storing a wider value.
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef UInt16 UniChar;
typedef UInt32 UTF32Char;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef UInt32 FourCharCode;
// A Pascal string: byte 0 holds the length, leaving room for 255 characters and no need for a NUL.
typedef unsigned char Str255[256];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

enum {
    noErr = 0,
    fnfErr = -43,
    paramErr = -50,
};

#endif
