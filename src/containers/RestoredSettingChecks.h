// Checks of a setting restored from a stored job, made once the whole job is restored: what
// the stored form may name but a job cannot use. Each raises AQWBadParameterException.
#ifndef QW_CONTAINERS_RESTOREDSETTINGCHECKS_H
#define QW_CONTAINERS_RESTOREDSETTINGCHECKS_H

namespace com_qw_dropwell_util_2_3_3 {

class ASetting;

// Every reference of the setting's picks (the default pick and each conditional one, their
// values and defaults) names a value of the setting's own table.
void CheckRestoredPicks(ASetting& setting);

// The setting's enabled-state companion, when it has one, is the companion made for it: a
// setting marked as a companion, named after the setting, whose value is an enabled state.
void CheckRestoredCompanion(ASetting& setting);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
