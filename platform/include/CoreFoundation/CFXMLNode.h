// CFXMLNode stand-in: immutable descriptions of the nodes that the XML parser reports.
#ifndef QW_PLATFORM_CFXMLNODE_H
#define QW_PLATFORM_CFXMLNODE_H

#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

typedef CFIndex CFXMLNodeTypeCode;
enum {
    kCFXMLNodeTypeDocument = 1,
    kCFXMLNodeTypeElement = 2,
    kCFXMLNodeTypeProcessingInstruction = 3,
    kCFXMLNodeTypeComment = 4,
    kCFXMLNodeTypeText = 5,
    kCFXMLNodeTypeCDATASection = 6,
    kCFXMLNodeTypeEntity = 7, /* never produced by the parser */
    kCFXMLNodeTypeEntityReference = 8,
    kCFXMLNodeTypeDocumentType = 9,
    kCFXMLNodeTypeWhitespace = 10,
};

/* Element: attribute values decoded; attributeOrder lists the names as they appear;
   isEmpty is true exactly for a tag written as <name .../>. */
typedef struct {
    CFDictionaryRef attributes;
    CFArrayRef attributeOrder;
    Boolean isEmpty;
    char _reserved[3];
} CFXMLElementInfo;

typedef struct {
    CFURLRef sourceURL;
    CFStringEncoding encoding;
} CFXMLDocumentInfo;

typedef struct {
    CFURLRef systemID;
    CFStringRef publicID;
} CFXMLExternalID;

typedef struct {
    CFXMLExternalID externalID;
} CFXMLDocumentTypeInfo;

typedef struct {
    CFStringRef dataString;
} CFXMLProcessingInstructionInfo;

CFTypeID CFXMLNodeGetTypeID(void) QWCF_NOTHROW;

/* New node. infoPtr points to the info struct of the type (element, document, document type,
   processing instruction) or is null; the struct is copied and its objects retained.
   Answers null for a version other than 1 or a null string. */
CFXMLNodeRef CFXMLNodeCreate(CFAllocatorRef alloc, CFXMLNodeTypeCode xmlType,
                             CFStringRef dataString, const void* infoPtr,
                             CFIndex version) QWCF_NOTHROW;
/* New node sharing the (immutable) string and info of the original. */
CFXMLNodeRef CFXMLNodeCreateCopy(CFAllocatorRef alloc, CFXMLNodeRef origNode) QWCF_NOTHROW;

CFXMLNodeTypeCode CFXMLNodeGetTypeCode(CFXMLNodeRef node) QWCF_NOTHROW;
/* Borrowed. Document "", element: tag name, text and CDATA: characters, entity reference:
   the name between '&' and ';', comment: its text, processing instruction: target,
   document type: root element name. */
CFStringRef CFXMLNodeGetString(CFXMLNodeRef node) QWCF_NOTHROW;
/* Borrowed pointer to the node's info struct, or null for kinds without one. */
const void* CFXMLNodeGetInfoPtr(CFXMLNodeRef node) QWCF_NOTHROW;
CFIndex CFXMLNodeGetVersion(CFXMLNodeRef node) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
