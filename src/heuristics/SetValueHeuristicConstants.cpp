/*
 * Defines the shared code names; the header's extern declarations give these const pointers
 * external linkage.
 */
#include "heuristics/SetValueHeuristicConstants.h"

const CFStringRef kHagakiPaperSource = CFSTR("Hagaki");
const CFStringRef kTray1PaperSource = CFSTR("Tray1");
const CFStringRef kAutomaticPaperType = CFSTR("automatic");
const CFStringRef kPlainPaperType = CFSTR("plain-paper");
