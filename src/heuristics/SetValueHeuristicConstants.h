// Code names of paper sources and paper types that the set-value heuristics move settings
// away from or to.
#ifndef QW_HEURISTICS_SETVALUEHEURISTICCONSTANTS_H
#define QW_HEURISTICS_SETVALUEHEURISTICCONSTANTS_H

#include <CoreFoundation/CoreFoundation.h>

extern const CFStringRef kHagakiPaperSource;   // "Hagaki"
extern const CFStringRef kTray1PaperSource;    // "Tray1"
extern const CFStringRef kAutomaticPaperType;  // "automatic"
extern const CFStringRef kPlainPaperType;      // "plain-paper"

#endif
