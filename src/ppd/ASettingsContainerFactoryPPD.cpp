// The PPD kinds of the settings container factory.
#include "containers/ASettingsContainerFactory.h"
#include "ppd/APPDDictionarySettingsContainer.h"
#include "ppd/APPDFileSettingsContainer.h"

namespace com_qw_dropwell_util_2_3_3 {

// Connects the settings container factory to the two PPD container classes. A print ticket, print
// settings or a mutable dictionary leads to APPDDictionarySettingsContainer, the overload being
// chosen by argument type, while a ppd_file_s leads to APPDFileSettingsContainer. Arguments and
// results pass through untouched, with no null check here.
ISettingsContainer* ASettingsContainerFactory::CreatePPDDictionary(PMTicketRef ticket) {
    return APPDDictionarySettingsContainer::Create(ticket);
}

ISettingsContainer* ASettingsContainerFactory::CreatePPDDictionary(PMPrintSettings printSettings) {
    return APPDDictionarySettingsContainer::Create(printSettings);
}

ISettingsContainer* ASettingsContainerFactory::CreatePPDDictionary(
    CFMutableDictionaryRef dictionary) {
    return APPDDictionarySettingsContainer::Create(dictionary);
}

ISettingsContainer* ASettingsContainerFactory::CreatePPDFile(ppd_file_s* ppd) {
    return APPDFileSettingsContainer::Create(ppd);
}

}  // namespace com_qw_dropwell_util_2_3_3
