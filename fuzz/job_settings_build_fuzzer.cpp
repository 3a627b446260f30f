// A printer's attribute XML from outside bytes, loaded as a driver bundle's only attribute file
// (its printer at "ostrel printers qw9000") and built into a job's settings with the bundle's
// printer information. Only the library's exception family and the rule language's exception
// may come out of the build.
#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "description/ParseException.h"
#include "engine/AJobSettings.h"
#include "foundation/AQWException.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// The XML declaration must be the very first characters, so the text starts right after the
// opening parenthesis. The two folder names have to match the path that Bundle creates.
const char kInfoPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.qw.fuzz.jobsettings</string>
<key>XMLData</key><string>XMLData</string>
<key>Printers</key><string>Printers</string>
</dict></plist>
)";

// Holds what stays the same between inputs. Members are initialised in the order they are
// declared, so the bundle's folders exist before the other two are set up.
struct Bundle {
    Bundle()
        : bundle(qwfuzz::MakeScratchBundle("JobSettings.bundle", kInfoPlist,
                                           {"Contents/Resources/XMLData/Printers"})),
          file(std::string(qwfuzz::ScratchFolder()) +
               "/JobSettings.bundle/Contents/Resources/XMLData/Printers/printer.xml"),
          policy(ATravineAttribLoadPolicy::kOstrel, false) {}
    CFBundleRef bundle;
    // Lies in the folder created with the bundle, and its contents are replaced for each input.
    std::string file;
    ATravineAttribLoadPolicy policy;
};

Bundle& TheBundle() {
    static Bundle sBundle;
    return sBundle;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheBundle();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bundle& bundle = TheBundle();
    // Must precede the creation of the manager, which loads the attributes from this file.
    qwfuzz::WriteFile(bundle.file, data, size);
    try {
        AttributeMgrHelper::AttributeMgrOwner mgr = AttributeMgrHelper::CreateAttributeMgr(
            bundle.bundle, kFullLoad, bundle.policy, AQWString(""));
        if (mgr.get() == nullptr) return 0;
        AAttribute* root = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
        // Input that loads but does not define this printer ends here, so a useful seed needs the
        // whole path.
        if (root == nullptr) return 0;
        // Receives plain pointers into the manager. Being declared after it, the information, the
        // parser and the job are all destroyed before the manager is.
        ABundlePrinterInformation info(mgr.get(), root);
        AJobSettingsParser parser;
        // The rule language's exception is accepted only from the build and the checks on its job;
        // raised while loading attributes, it would escape.
        try {
            std::unique_ptr<AJobSettings> job = parser.CreateJobSettings(info);
            // A build either throws or returns a job, never null. The parser must have let go of
            // it too, since the unique_ptr deletes it at the end of this block.
            qwfuzz::Check(job != nullptr && parser.GetJob() == nullptr, "a built job is handed over");
            for (ASetting* setting : *job) {
                qwfuzz::Check(!setting->GetValue().empty(), "every setting has a value");
            }
        } catch (ParseException const&) {
        } catch (AQWException const&) {
        }
    } catch (AQWException const&) {
    }
    return 0;
}
