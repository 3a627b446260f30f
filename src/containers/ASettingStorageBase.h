// ASettingStorageBase: the reach into a setting's private state that its stored forms need,
// handed on to derived storages. The setters check no mutability and run no heuristics.
#ifndef QW_CONTAINERS_ASETTINGSTORAGEBASE_H
#define QW_CONTAINERS_ASETTINGSTORAGEBASE_H

#include "containers/ISettingStorage.h"
#include "engine/ASetting.h"

// Gives derived storages access to an ASetting's private fields through small protected accessors,
// because C++ friendship is not inherited. It adds no data of its own: every accessor works on the
// setting passed in, so const storage methods such as RestoreFrom can still change a setting. Code
// that edits picks through the references handed out here must call ClearCaches afterwards.
class ASettingStorageBase : public ISettingStorage {
public:
    typedef com_qw_dropwell_util_2_3_3::ASetting ASetting;
    typedef com_qw_dropwell_util_2_3_3::ASettingValueResource ASettingValueResource;

protected:
    ASettingValueResource const& GetValue(ASetting const& s) const { return s.fValue; }
    void SetValue(ASetting& s, ASettingValueResource const& value) const { s.fValue = value; }
    ASetting::ValueTable const& GetAllValues(ASetting const& s) const { return s.fValueTable; }
    // Overload choice follows the argument: a const setting yields a read-only table, a non-const
    // one this editable table.
    ASetting::ValueTable& GetAllValues(ASetting& s) const { return s.fValueTable; }
    // Separate from the table: an edit made through GetAllValues does not pass through this
    // accessor, so the caller handles both.
    ASetting::ValueIndex& GetAllValuesCache(ASetting& s) const { return s.fValueIndex; }
    ASetting::ConditionalPicks const& GetValidValues(ASetting const& s) const {
        return s.fConditionalPicks;
    }
    ASetting::ConditionalPicks& GetValidValues(ASetting& s) const { return s.fConditionalPicks; }
    ValuePick<unsigned int>& GetDefaultValidValues(ASetting& s) const { return s.fDefaultPick; }
    // Static, so it needs no storage object; the companion comes back non-const even from a const
    // setting.
    static ASetting* GetEnabledSetting(ASetting const& s) { return s.fEnabledStateLink; }
    // Changes only s; the companion's own flag takes a separate SetEnabledState call on the
    // companion.
    void SetEnabledSetting(ASetting& s, ASetting* companion) const {
        s.fEnabledStateLink = companion;
    }
    unsigned int GetMaxValueRef(ASetting const& s) const { return s.fMaxValueRef; }
    void SetMaxValueRef(ASetting& s, unsigned int reference) const { s.fMaxValueRef = reference; }
    void SetEnabledState(ASetting& s, bool isCompanion) const { s.fIsEnabledState = isCompanion; }
    void SetWeight(ASetting& s, unsigned long weight) const { s.fWeight = weight; }
    void SetUsedByApplication(ASetting& s, bool used) const { s.fUsedByApplication = used; }
    void SetSettingType(ASetting& s, com_qw_dropwell_util_2_3_3::SettingType type) const {
        s.fSettingType = type;
    }
    void SetSettingUIType(ASetting& s, com_qw_dropwell_util_2_3_3::SettingUIType type) const {
        s.fUIType = type;
    }
    void SetTicketAccess(ASetting& s, com_qw_dropwell_util_2_3_3::TicketAccess access) const {
        s.fTicketAccess = access;
    }
    void SetTicketWeight(ASetting& s, unsigned int weight) const { s.fTicketWeight = weight; }
    void SetInstallableOption(ASetting& s, bool installable) const {
        s.fInstallableOption = installable;
    }
    // Empties the setting's caches of valid references after its picks changed.
    void ClearCaches(ASetting& s) const { s.ClearValidRefsCache(); }
};

#endif
