// ATemplate: a value handle on one Printing Manager job template. Copies share one
// ATemplateImpl; every operation is one Printing Manager call, a failing status an AQWException.
#ifndef QW_TICKETS_ATEMPLATE_H
#define QW_TICKETS_ATEMPLATE_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <memory>

#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"

class ATemplateImpl;

namespace com_qw_dropwell_util_2_3_3 {

class ATemplate {
public:
    // No template yet.
    ATemplate();
    // Takes the template as it is; a null template raises AQWBadParameterException.
    ATemplate(PMTemplateRef pmTemplate, bool owns);
    ATemplate(ATemplate const& other) = default;
    ATemplate& operator=(ATemplate const& other) = default;
    virtual ~ATemplate();

    // Raises AQWNotReadyException while a template is held.
    void Create();
    // Deletes the template whether or not the handle owns it: on a borrowing handle the
    // owner's template is deleted too, and its owner must not delete it again.
    void Destroy();
    PMTemplateRef Release();
    void Remove(AQWString const& key);
    CF_auto_ptr<CFDataRef> GetXML() const;
    // Loads into an empty handle; a handle that holds a template raises AQWNotReadyException.
    void ReadXML(CFDataRef xml);
    PMTemplateRef get() const;
    // Every handle sharing the implementation now borrows `pmTemplate`; the template it
    // already holds changes nothing.
    ATemplate& operator=(PMTemplateRef pmTemplate);

protected:
    std::shared_ptr<ATemplateImpl> fImpl;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
