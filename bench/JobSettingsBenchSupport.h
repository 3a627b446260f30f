// What the job-settings benchmarks share: the sample printer's bundle, the load policy, and a
// generated description of 125 settings with rules over two or three earlier settings and two
// matrices, written to a folder of its own.
#ifndef QW_BENCH_JOBSETTINGSBENCHSUPPORT_H
#define QW_BENCH_JOBSETTINGSBENCHSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/attributes/AttributeMgrTestSupport.h"
#include "../tests/description/GeneratedDescriptionTestSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributeMgrFactory.h"
#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/IAttributeMgr.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"
#include "foundation/AQWString.h"

namespace qwbench {

using namespace com_qw_dropwell_util_2_3_3;

inline std::string const kSampleBundlePath =
    QW_SOURCE_DIR "/tests/fixtures/bundles/QW9000Sample.bundle";

// A new bundle over the folder at path, for the caller to release.
using qwtest::BundleAt;

inline ATravineAttribLoadPolicy& Policy() {
    static ATravineAttribLoadPolicy sPolicy(ATravineAttribLoadPolicy::kOstrel, false);
    return sPolicy;
}

// The generated description as "printer.xml" in a new folder, removed again at the end.
struct GeneratedPrinter {
    GeneratedPrinter() {
        char pattern[] = "/tmp/qwbenchXXXXXX";
        folder = mkdtemp(pattern);
        std::ofstream(folder + "/printer.xml") << qwtest::GeneratedDescription(125);
    }
    ~GeneratedPrinter() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    GeneratedPrinter(GeneratedPrinter const&) = delete;
    GeneratedPrinter& operator=(GeneratedPrinter const&) = delete;

    // The description loaded into a new attribute manager, for the caller to release.
    IAttributeMgr* Load() const {
        IAttributeMgr* mgr = AAttributeMgrFactory::Create();
        mgr->Load(AQWString(folder.c_str()), 0, Policy(), AQWString("printer.xml"));
        return mgr;
    }
    // The job built from a loaded description.
    static std::unique_ptr<AJobSettings> Build(IAttributeMgr* mgr) {
        AAttribute* root = mgr->GetAttribute(AAttributePath("ostrel printer"));
        ABundlePrinterInformation info(mgr, root);
        AJobSettingsParser parser;
        return parser.CreateJobSettings(info);
    }

    std::string folder;
};

}  // namespace qwbench

#endif
