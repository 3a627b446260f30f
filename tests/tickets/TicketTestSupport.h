// Helpers for the ticket handle tests: what an operation raised, and small tickets.
#ifndef QW_TESTS_TICKETS_TICKETTESTSUPPORT_H
#define QW_TESTS_TICKETS_TICKETTESTSUPPORT_H

#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>

#include <functional>
#include <string>

#include "foundation/AQWExceptions.h"

// "none", or the exception's kind and code, e.g. "NotReady -30896", "Exception -9589".
inline std::string Raised(const std::function<void()>& operation) {
    using namespace com_qw_dropwell_util_2_3_3;
    try {
        operation();
    } catch (AQWBadParameterException const& e) {
        return "BadParameter " + std::to_string(e.GetCode());
    } catch (AQWNotReadyException const& e) {
        return "NotReady " + std::to_string(e.GetCode());
    } catch (AQWInternalException const& e) {
        return "Internal " + std::to_string(e.GetCode());
    } catch (AQWException const& e) {
        return "Exception " + std::to_string(e.GetCode());
    }
    return "none";
}

inline PMTicketRef NewPMTicket(CFStringRef type) {
    PMTicketRef ticket = nullptr;
    PMTicketCreate(kCFAllocatorDefault, type, &ticket);
    return ticket;
}

inline long Count(const void* object) {
    return qwplatform::testing::RetainCount(object);
}

#endif
