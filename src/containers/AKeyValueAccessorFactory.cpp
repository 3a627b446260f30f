/*
 * Chooses the accessor class by the kind of store and passes the store straight to that class's
 * Create. No check and no reference is added here, so null answers and ownership come from those
 * Creates.
 */
#include "containers/AKeyValueAccessorFactory.h"

#include "containers/ADictionaryKeyValueAccessor.h"
#include "containers/APrintSettingsKeyValueAccessor.h"
#include "containers/ATicketKeyValueAccessor.h"

namespace com_qw_dropwell_util_2_3_3 {

IKeyValueAccessor* AKeyValueAccessorFactory::CreateWithDictionary(
    CFMutableDictionaryRef dictionary) {
    return ADictionaryKeyValueAccessor::Create(dictionary);
}

IKeyValueAccessor* AKeyValueAccessorFactory::CreateWithPrintSettings(
    PMPrintSettings printSettings) {
    return APrintSettingsKeyValueAccessor::Create(printSettings);
}

IKeyValueAccessor* AKeyValueAccessorFactory::CreateWithTicket(PMTicketRef ticket) {
    return ATicketKeyValueAccessor::Create(ticket);
}

}  // namespace com_qw_dropwell_util_2_3_3
