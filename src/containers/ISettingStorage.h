// ISettingStorage: turns one setting's state into a stored form and back.
#ifndef QW_CONTAINERS_ISETTINGSTORAGE_H
#define QW_CONTAINERS_ISETTINGSTORAGE_H

#include "engine/ASetting.h"

class ISettingStorage {
public:
    virtual ~ISettingStorage() = default;
    virtual void Store(com_qw_dropwell_util_2_3_3::ASetting const& setting) = 0;
    virtual void Restore(com_qw_dropwell_util_2_3_3::ASetting& setting) = 0;
};

#endif
