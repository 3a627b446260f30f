// Printing Manager stand-in: value and object types.
#ifndef QW_PLATFORM_PRINTCORE_H
#define QW_PLATFORM_PRINTCORE_H

#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

/* Rectangles in points. */
typedef struct {
    double top;
    double left;
    double bottom;
    double right;
} PMRect;

typedef struct {
    double hRes;
    double vRes;
} PMResolution;

typedef PMRect PMPaperMargins;

struct QWPMPrintSession;
struct QWPMPrintSettings;
struct QWPMPageFormat;
struct QWPMPaper;
struct QWPMPrinter;
struct QWPMTicket;
struct QWPMTemplate;

typedef struct QWPMPrintSession* PMPrintSession;
typedef struct QWPMPrintSettings* PMPrintSettings;
typedef struct QWPMPageFormat* PMPageFormat;
typedef struct QWPMPaper* PMPaper;
typedef struct QWPMPrinter* PMPrinter;
typedef struct QWPMTicket* PMTicketRef;
typedef struct QWPMTemplate* PMTemplateRef;
typedef const void* PMObject;

typedef UInt16 PMOrientation;
enum {
    kPMPortrait = 1,
    kPMLandscape = 2,
    kPMReversePortrait = 3,
    kPMReverseLandscape = 4,
};

typedef SInt16 PMTicketType;
typedef SInt32 PMValueType;
typedef SInt32 PMConstraintType;

#endif
