// AKeyValueAccessorFactory: the key-value accessors over the three stores of the print system.
#ifndef QW_CONTAINERS_AKEYVALUEACCESSORFACTORY_H
#define QW_CONTAINERS_AKEYVALUEACCESSORFACTORY_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "engine/IKeyValueAccessor.h"

namespace com_qw_dropwell_util_2_3_3 {

class AKeyValueAccessorFactory {
public:
    // Each answers one reference for the caller, or null (a null store included).
    static IKeyValueAccessor* CreateWithDictionary(CFMutableDictionaryRef dictionary);
    static IKeyValueAccessor* CreateWithPrintSettings(PMPrintSettings printSettings);
    static IKeyValueAccessor* CreateWithTicket(PMTicketRef ticket);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
