// AOstrelTemplate: a job template whose entries hold setting values in their stored form (the
// value's dictionary, NaN for an empty value), read back as values of the type the caller
// names. Keys are used as given. Seven handler tables, one per kind of operation, take a key
// over from the template when a handler is filed under it; none is filed here.
#ifndef QW_TICKETS_AOSTRELTEMPLATE_H
#define QW_TICKETS_AOSTRELTEMPLATE_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include <functional>
#include <vector>

#include "foundation/AQWString.h"
#include "foundation/ValuePick.h"
#include "tickets/AFunctionRegistry.h"
#include "tickets/ATemplate.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class AOstrelTemplate : public ATemplate {
public:
    typedef std::vector<ASettingValueResource> ValueList;

    // Every handle has seven empty tables of its own: copies share the template, never them.
    AOstrelTemplate();
    // A null template raises AQWBadParameterException.
    AOstrelTemplate(PMTemplateRef pmTemplate, bool owns);
    AOstrelTemplate(AOstrelTemplate const& other);
    // Shares other's template; the tables stay as they are.
    AOstrelTemplate& operator=(AOstrelTemplate const& other);
    ~AOstrelTemplate() override;

    // Without a template these raise AQWNotReadyException; a failing call AQWException with
    // its status.
    void Add(AQWString const& key, int valueType, int constraintType);
    void SetDefault(AQWString const& key, ASettingValueResource const& value);
    // A null output raises AQWBadParameterException; on failure the output is unchanged.
    void GetDefault(AQWString const& key, ASettingValueResource* value,
                    AQWString const& typeName) const;
    // An empty list does nothing at all. Failures of the array write reach the caller as a
    // plain AQWException with their code.
    void SetConstraint(AQWString const& key, ValueList const& values);
    // A null output raises AQWBadParameterException; the list is emptied first, so a failed
    // read leaves it empty.
    void GetConstraint(AQWString const& key, ValueList* values, AQWString const& typeName) const;
    // The entry's allowed values with its default. A default that cannot be read raises and
    // leaves the pick; a list that cannot be read gives a pick without values.
    void GetVariantPick(AQWString const& key, ValuePick<ASettingValueResource>* pick,
                        AQWString const& typeName) const;
    void SetConstraint(AQWString const& key, CFArrayRef values);
    void SetConstraint(AQWString const& key, PMTicketRef listTicket);
    // The array stays the template's. A null output raises AQWNotReadyException.
    void GetConstraint(AQWString const& key, CFArrayRef* values) const;

    // Files no handlers.
    void RegisterHandlerFxns();

private:
    PMTemplateRef RequireTemplate() const;

    AFunctionRegistry<std::function<AQWString()>> fKeyFunctions;
    AFunctionRegistry<std::function<int()>> fCounters;
    AFunctionRegistry<std::function<void()>> fAdders;
    AFunctionRegistry<std::function<void(ASettingValueResource const&)>> fDefaultSetters;
    AFunctionRegistry<std::function<void(ValueList const&)>> fConstraintSetters;
    AFunctionRegistry<std::function<void(ASettingValueResource*)>> fDefaultGetters;
    AFunctionRegistry<std::function<void(ValueList*)>> fConstraintGetters;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
