// CoreFoundation stand-in: every public header of the framework.
#ifndef QW_PLATFORM_COREFOUNDATION_H
#define QW_PLATFORM_COREFOUNDATION_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/CFStream.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFUUID.h>

#if __has_include(<CoreFoundation/CFURL.h>)
#include <CoreFoundation/CFURL.h>
#endif
#if __has_include(<CoreFoundation/CFBundle.h>)
#include <CoreFoundation/CFBundle.h>
#endif
#if __has_include(<CoreFoundation/CFPlugIn.h>)
#include <CoreFoundation/CFPlugIn.h>
#endif
#if __has_include(<CoreFoundation/CFPlugInCOM.h>)
#include <CoreFoundation/CFPlugInCOM.h>
#endif
#if __has_include(<CoreFoundation/CFXMLParser.h>)
#include <CoreFoundation/CFXMLParser.h>
#endif
#if __has_include(<CoreFoundation/CFXMLNode.h>)
#include <CoreFoundation/CFXMLNode.h>
#endif
#if __has_include(<CoreFoundation/CFPreferences.h>)
#include <CoreFoundation/CFPreferences.h>
#endif

#endif
