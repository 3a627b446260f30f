// ASettingsContainerFactory: makes a settings container over a store the caller holds (a
// ticket, print settings, a mutable dictionary, an opened PPD). Each answers one reference for
// the caller, or null. The PPD kinds are defined with the PPD containers.
#ifndef QW_CONTAINERS_ASETTINGSCONTAINERFACTORY_H
#define QW_CONTAINERS_ASETTINGSCONTAINERFACTORY_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "engine/ISettingsContainer.h"

struct ppd_file_s;

namespace com_qw_dropwell_util_2_3_3 {

class ASettingsContainerFactory {
public:
    // A ticket container over the ticket, which it does not own; null for a null ticket or
    // any failure. Nothing is raised.
    static ISettingsContainer* CreateTicket(PMTicketRef ticket);
    static ISettingsContainer* CreatePPDDictionary(PMTicketRef ticket);
    static ISettingsContainer* CreatePPDDictionary(PMPrintSettings printSettings);
    static ISettingsContainer* CreatePPDDictionary(CFMutableDictionaryRef dictionary);
    static ISettingsContainer* CreatePPDFile(ppd_file_s* ppd);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
