// ASetting::IsInJobTicket: a setting's presence in a job ticket.
#include "engine/ASetting.h"
#include "foundation/AQWExceptions.h"
#include "tickets/AOstrelTicket.h"

namespace com_qw_dropwell_util_2_3_3 {

bool ASetting::IsInJobTicket(AOstrelTicket* ticket) const {
    if (IsSynthetic() || IsEnabledState()) return false;
    if (ticket == nullptr) throw AQWBadParameterException();
    return ticket->IsPresent(AOstrelTicket::ItemKey(GetCodeName()));
}

}  // namespace com_qw_dropwell_util_2_3_3
