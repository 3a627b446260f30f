// ATemplateImpl: what every copy of one ATemplate handle shares: a Printing Manager template,
// owned or borrowed.
#ifndef QW_TICKETS_ATEMPLATEIMPL_H
#define QW_TICKETS_ATEMPLATEIMPL_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {
class ATicket;
}

// States: empty (no template, owns true), owning, borrowing (owns false).
class ATemplateImpl {
public:
    ATemplateImpl();
    // Takes the template as it is (nothing retained or copied); a null template raises
    // AQWBadParameterException.
    ATemplateImpl(PMTemplateRef pmTemplate, bool owns);
    ATemplateImpl(ATemplateImpl const&) = delete;
    ATemplateImpl& operator=(ATemplateImpl const&) = delete;
    // Deletes the template when owning (its status not examined).
    virtual ~ATemplateImpl();

    // Raises AQWNotReadyException while a template is held, and keeps it.
    void Create();
    // Deletes the template whether or not the handle owns it: a borrowed template is deleted
    // too, so its owner must not use or delete it afterwards. On a failing status nothing changes.
    void Destroy();
    // Hands the template out and empties the handle.
    PMTemplateRef Release();
    void Remove(com_qw_dropwell_util_2_3_3::AQWString const& key);
    CF_auto_ptr<CFDataRef> GetXML() const;
    // Loads into an empty handle (owned when the handle owns); a handle that holds a template
    // raises AQWNotReadyException and keeps it.
    void ReadXML(CFDataRef xml);
    PMTemplateRef get() const { return fTemplate; }
    // Borrows the given template; the old one is deleted when it was owned. A null template
    // raises AQWBadParameterException and changes nothing; so does the template already held
    // (an owned one stays owned).
    ATemplateImpl& operator=(PMTemplateRef pmTemplate);
    void swap(ATemplateImpl& other) noexcept;

    // Needs a template.
    void Add(com_qw_dropwell_util_2_3_3::AQWString const& key, int valueType, int constraintType);
    // These pass the template as it is: without one they raise the Printing Manager's status.
    void SetCFArrayConstraintValue(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                   CFArrayRef values);
    // The array stays the template's.
    void GetCFArrayConstraintValue(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                   CFArrayRef* values);
    void SetPMTicketListConstraint(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                   PMTicketRef listTicket);
    // The out handle borrows the list ticket (valid while the template keeps it) and writes
    // with the default client identifier; a null out raises AQWBadParameterException.
    void GetListTicketConstraintValue(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                      com_qw_dropwell_util_2_3_3::ATicket* out);

private:
    void RequireTemplate() const;

    PMTemplateRef fTemplate;
    bool fOwns;
};

#endif
