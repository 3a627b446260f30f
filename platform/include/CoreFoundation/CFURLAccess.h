// CoreFoundation stand-in: the URL resource calls live with the URL calls.
#ifndef QW_PLATFORM_CF_URLACCESS_H
#define QW_PLATFORM_CF_URLACCESS_H

#include <CoreFoundation/CFURL.h>

#endif
