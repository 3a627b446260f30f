// Helpers for the Printing Manager stand-in tests: owned tickets and templates.
#ifndef QW_TESTS_PLATFORM_PRINTCORETESTSUPPORT_H
#define QW_TESTS_PLATFORM_PRINTCORETESTSUPPORT_H

#include <PrintCore/PrintCore.h>

#include <memory>

// Gives tests owning pointers for Printing Manager objects. Each deleter is a function object that
// a unique_ptr calls at scope end, and the two factories wrap what the create calls store. The
// create status is not returned: the pointers start null, so a create that stores nothing gives an
// empty owner, which a test can check before using it.
struct ATicketReleaser {
    void operator()(PMTicketRef ticket) const {
        if (ticket != nullptr) PMTicketRelease(ticket);
    }
};
using ATicketOwner = std::unique_ptr<std::remove_pointer_t<PMTicketRef>, ATicketReleaser>;

inline ATicketOwner NewTicket(CFStringRef type) {
    PMTicketRef ticket = nullptr;
    PMTicketCreate(kCFAllocatorDefault, type, &ticket);
    return ATicketOwner(ticket);
}

struct ATemplateDeleter {
    void operator()(PMTemplateRef pmTemplate) const {
        if (pmTemplate != nullptr) PMTemplateDelete(&pmTemplate);
    }
};
using ATemplateOwner = std::unique_ptr<std::remove_pointer_t<PMTemplateRef>, ATemplateDeleter>;

inline ATemplateOwner NewTemplate() {
    PMTemplateRef pmTemplate = nullptr;
    PMTemplateCreate(&pmTemplate);
    return ATemplateOwner(pmTemplate);
}

// Releases through PMRelease, which takes an object of several PM types, so APMOwned works with
// whichever reference type it is given.
struct APMReleaser {
    void operator()(const void* object) const {
        if (object != nullptr) PMRelease(object);
    }
};
template <class R>
using APMOwned = std::unique_ptr<std::remove_pointer_t<R>, APMReleaser>;

#endif
