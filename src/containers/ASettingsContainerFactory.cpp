/*
 * Wraps the caller's ticket in a short-lived handle carrying a fixed client identifier and builds
 * a settings container from it, turning ordinary exceptions into null.
 */
#include "containers/ASettingsContainerFactory.h"

#include <cxxabi.h>

#include "containers/ATicketSettingsContainer.h"
#include "foundation/AQWString.h"
#include "tickets/AOstrelTicket.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
const char kFactoryClientID[] = "com.qw.print.ostrel";
}

ISettingsContainer* ASettingsContainerFactory::CreateTicket(PMTicketRef ticket) {
    try {
        AQWString const clientID(kFactoryClientID);
        AOstrelTicket const handle(ticket, false, &clientID);
        return ATicketSettingsContainer::Create(handle);
    } catch (abi::__forced_unwind&) {
        // A forced unwind must go on, so it is caught ahead of the catch-all.
        throw;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
