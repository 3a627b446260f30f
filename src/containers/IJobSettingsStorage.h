// IJobSettingsStorage: a whole job's settings stored as bytes and restored from them.
#ifndef QW_CONTAINERS_IJOBSETTINGSSTORAGE_H
#define QW_CONTAINERS_IJOBSETTINGSSTORAGE_H

#include "engine/AJobSettings.h"
#include "runtime/CreatableProtocol.h"

class IJobSettingsStorage : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    virtual void Store(com_qw_dropwell_util_2_3_3::AJobSettings const& job) = 0;
    // Fills a new, empty, mutable job.
    virtual void Restore(com_qw_dropwell_util_2_3_3::AJobSettings& job) = 0;
};

#endif
