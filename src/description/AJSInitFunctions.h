// The four registered initialisation functions: the application version, the resolution
// settings from the printer's resolution facts, and the simplified resolution functions that
// fill only the output resolution (the second one also makes it public and renames it).
#ifndef QW_DESCRIPTION_AJSINITFUNCTIONS_H
#define QW_DESCRIPTION_AJSINITFUNCTIONS_H

#include <CoreFoundation/CoreFoundation.h>

#include "description/ACRJSInitFunction.h"

namespace com_qw_dropwell_util_2_3_3 {
// "Rendering Resolution (ppi)": the output resolution's user name given by the second
// simplified function.
extern const CFStringRef kRenderingResolutionPPI;
}  // namespace com_qw_dropwell_util_2_3_3

class AJSResolutionInitFunction : public ACRJSInitFunction {
public:
    static AClassFactory<AJSResolutionInitFunction> sFactory;
    void operator()(com_qw_dropwell_util_2_3_3::ASetting& setting,
                    com_qw_dropwell_util_2_3_3::AJobSettings& job,
                    IPrinterInformation& printerInfo) override;
};

class AJSResolutionSimplifiedInitFunction : public ACRJSInitFunction {
public:
    static AClassFactory<AJSResolutionSimplifiedInitFunction> sFactory;
    void operator()(com_qw_dropwell_util_2_3_3::ASetting& setting,
                    com_qw_dropwell_util_2_3_3::AJobSettings& job,
                    IPrinterInformation& printerInfo) override;
};

class AJSDruselResolutionSimplifiedInitFunction : public AJSResolutionSimplifiedInitFunction {
public:
    static AClassFactory<AJSDruselResolutionSimplifiedInitFunction> sFactory;
    void operator()(com_qw_dropwell_util_2_3_3::ASetting& setting,
                    com_qw_dropwell_util_2_3_3::AJobSettings& job,
                    IPrinterInformation& printerInfo) override;
};

class AJSAppVersionInitFunction : public ACRJSInitFunction {
public:
    static AClassFactory<AJSAppVersionInitFunction> sFactory;
    void operator()(com_qw_dropwell_util_2_3_3::ASetting& setting,
                    com_qw_dropwell_util_2_3_3::AJobSettings& job,
                    IPrinterInformation& printerInfo) override;
};

#endif
