// CFXMLParser stand-in: an event-driven XML parser that reports nodes through callbacks.
#ifndef QW_PLATFORM_CFXMLPARSER_H
#define QW_PLATFORM_CFXMLPARSER_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreFoundation/CFXMLNode.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

typedef CFOptionFlags CFXMLParserOptions;
enum {
    kCFXMLParserNoOptions = 0,
    /* Whitespace-only character runs are not reported. The only option supported. */
    kCFXMLParserSkipWhitespace = 1u << 1,
};

typedef CFIndex CFXMLParserStatusCode;
enum {
    kCFXMLStatusParseNotBegun = -2,
    kCFXMLStatusParseInProgress = -1,
    kCFXMLStatusParseSuccessful = 0,
    kCFXMLErrorNoData = 1,
    kCFXMLErrorMalformedDocument = 2,
};

/* Answers the caller's item for the node (borrowed for the call), or null to skip the node
   and, for an element, everything inside it. */
typedef void* (*CFXMLParserCreateXMLStructureCallBack)(CFXMLParserRef parser, CFXMLNodeRef nodeDesc,
                                                       void* info);
typedef void (*CFXMLParserAddChildCallBack)(CFXMLParserRef parser, void* parent, void* child,
                                            void* info);
/* Called for an element's item once its content has been reported. */
typedef void (*CFXMLParserEndXMLStructureCallBack)(CFXMLParserRef parser, void* xmlType,
                                                   void* info);
/* Never called: no external entity is ever loaded. */
typedef CFDataRef (*CFXMLParserResolveExternalEntityCallBack)(CFXMLParserRef parser,
                                                              CFXMLExternalID* extID, void* info);
/* Told the failure status; its answer is ignored. */
typedef Boolean (*CFXMLParserHandleErrorCallBack)(CFXMLParserRef parser,
                                                  CFXMLParserStatusCode error, void* info);

typedef struct {
    CFIndex version;
    CFXMLParserCreateXMLStructureCallBack createXMLStructure;
    CFXMLParserAddChildCallBack addChild;
    CFXMLParserEndXMLStructureCallBack endXMLStructure;
    CFXMLParserResolveExternalEntityCallBack resolveExternalEntity;
    CFXMLParserHandleErrorCallBack handleError;
} CFXMLParserCallBacks;

typedef const void* (*CFXMLParserRetainCallBack)(const void* info);
typedef void (*CFXMLParserReleaseCallBack)(const void* info);
typedef CFStringRef (*CFXMLParserCopyDescriptionCallBack)(const void* info);

typedef struct {
    CFIndex version;
    void* info;
    CFXMLParserRetainCallBack retain;
    CFXMLParserReleaseCallBack release;
    CFXMLParserCopyDescriptionCallBack copyDescription;
} CFXMLParserContext;

CFTypeID CFXMLParserGetTypeID(void) QWCF_NOTHROW;

/* New parser over the bytes of xmlData (copied at creation); dataSource may be null and is
   reported as the document's source URL. Null for a version other than 1, unsupported
   options or missing callbacks. */
CFXMLParserRef CFXMLParserCreate(CFAllocatorRef alloc, CFDataRef xmlData, CFURLRef dataSource,
                                 CFOptionFlags parseOptions, CFIndex versionOfNodes,
                                 CFXMLParserCallBacks* callBacks,
                                 CFXMLParserContext* context) QWCF_NOTHROW;

/* New parser over the whole file that url names (read at creation; it is also the source
   URL). Null when the file cannot be read, besides the cases of CFXMLParserCreate. */
CFXMLParserRef CFXMLParserCreateWithDataFromURL(CFAllocatorRef alloc, CFURLRef dataSource,
                                                CFOptionFlags parseOptions, CFIndex versionOfNodes,
                                                CFXMLParserCallBacks* callBacks,
                                                CFXMLParserContext* context) QWCF_NOTHROW;

/* Runs the parse; true when the document was well formed and nothing aborted it. A parser
   parses once: a second call answers false. */
Boolean CFXMLParserParse(CFXMLParserRef parser) QWCF_NOTHROW;
/* From a callback: no further callback is made and Parse answers false with errorCode. */
void CFXMLParserAbort(CFXMLParserRef parser, CFXMLParserStatusCode errorCode,
                      CFStringRef errorDescription) QWCF_NOTHROW;

/* The create callback's answer for the document node (null before parsing). */
void* CFXMLParserGetDocument(CFXMLParserRef parser) QWCF_NOTHROW;
CFURLRef CFXMLParserGetSourceURL(CFXMLParserRef parser) QWCF_NOTHROW;
CFXMLParserStatusCode CFXMLParserGetStatusCode(CFXMLParserRef parser) QWCF_NOTHROW;
/* New string describing the failure, or null. */
CFStringRef CFXMLParserCopyErrorDescription(CFXMLParserRef parser) QWCF_NOTHROW;
void CFXMLParserGetContext(CFXMLParserRef parser, CFXMLParserContext* context) QWCF_NOTHROW;
void CFXMLParserGetCallBacks(CFXMLParserRef parser, CFXMLParserCallBacks* callBacks) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
