// IJSInitFunction: fills one setting of a job from the printer's facts in place of the values
// and rules of the job-settings description. Made by registered class name (ACRJSInitFunction),
// called once for its setting and released.
#ifndef QW_DESCRIPTION_IJSINITFUNCTION_H
#define QW_DESCRIPTION_IJSINITFUNCTION_H

#include "runtime/CreatableProtocol.h"

class IPrinterInformation;

namespace com_qw_dropwell_util_2_3_3 {
class AJobSettings;
class ASetting;
}  // namespace com_qw_dropwell_util_2_3_3

class IJSInitFunction : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    // Called after every setting and companion of the description exists in the job and before
    // any of them has values from the description. Nothing is caught: a failure ends the build.
    virtual void operator()(com_qw_dropwell_util_2_3_3::ASetting& setting,
                            com_qw_dropwell_util_2_3_3::AJobSettings& job,
                            IPrinterInformation& printerInfo) = 0;
};

#endif
