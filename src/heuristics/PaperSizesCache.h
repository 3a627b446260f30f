// PaperSizesCache: the borderless counterpart of the paper size last asked about, found among
// the values of the logical paper size setting ("QWPaperInfo"), so that a size asked about again
// and again is looked up once.
#ifndef QW_HEURISTICS_PAPERSIZESCACHE_H
#define QW_HEURISTICS_PAPERSIZESCACHE_H

#include <PrintCore/PrintCore.h>

#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {
class AJobSettings;
}

class PaperSizesCache {
public:
    PaperSizesCache();

    // Whether size, which must not be empty, has a borderless counterpart among the values of
    // the job's "QWPaperInfo"; true assigns it to counterpart, false leaves counterpart as it
    // was. A size that is the remembered one is answered from the cache; another size is
    // looked up afresh (Recalculate).
    bool GetBorderlessAnalog(com_qw_dropwell_util_2_3_3::ASettingValueResource const& size,
                             com_qw_dropwell_util_2_3_3::ASettingValueResource& counterpart,
                             com_qw_dropwell_util_2_3_3::AJobSettings const& job);

    // Looks the counterpart of size up among all valid values of "QWPaperInfo" (its
    // GetAllValidValues heuristics applied) and remembers size and answer. A failure leaves
    // the remembered entry as it was.
    void Recalculate(com_qw_dropwell_util_2_3_3::ASettingValueResource const& size,
                     com_qw_dropwell_util_2_3_3::AJobSettings const& job);

private:
    // Two sizes are one when they have the same type name and code name; custom sizes, whose
    // counterpart depends on their dimensions, must also have the same paper rectangle and
    // duplex flags.
    bool IsRemembered(com_qw_dropwell_util_2_3_3::ASettingValueResource const& size) const;

    com_qw_dropwell_util_2_3_3::ASettingValueResource fSize;
    com_qw_dropwell_util_2_3_3::ASettingValueResource fCounterpart;
    bool fFound;
    // What a remembered custom size was when it was looked up: the value it is held in may be
    // changed in place afterwards.
    bool fCustom;
    PMRect fPaperRect;
    bool fAutoDuplex;
    bool fManualDuplex;
};

#endif
