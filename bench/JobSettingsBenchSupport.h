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

// 125 settings G0 ... G124 of three values each; from G3 on each has rules over two or three
// of the settings before it, and G123 and G124 are matrices over two of them.
inline std::string GeneratedDescription() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel><printer>"
        "<printer-information></printer-information><job-settings>";
    for (int n = 0; n < 125; ++n) {
        std::string const name = "G" + std::to_string(n);
        out += "<" + name + "><user-name Type=\"STRING\">" + name +
               "</user-name><value-type Type=\"STRING\">AStringValue</value-type>";
        std::string const a = "G" + std::to_string(n / 2);
        std::string const b = "G" + std::to_string(n / 3);
        std::string const c = "G" + std::to_string(n / 5);
        if (n >= 123) {
            out += "<matrix-values Type=\"MATRIX\" Axes=\"" + a + "," + b +
                   "\">"
                   "<_ANY_._ANY_><v0 Type=\"STRING\">v0</v0><v1 Type=\"STRING\">v1</v1>"
                   "<Default Type=\"STRING\">v0</Default></_ANY_._ANY_>"
                   "<v1._ANY_><v1 Type=\"STRING\">v1</v1><v2 Type=\"STRING\">v2</v2>"
                   "<Default Type=\"STRING\">v1</Default></v1._ANY_>"
                   "<v2.v2><v2 Type=\"STRING\">v2</v2></v2.v2></matrix-values>";
        } else {
            out +=
                "<possible-values><v0 Type=\"STRING\">v0</v0><v1 Type=\"STRING\">v1</v1>"
                "<v2 Type=\"STRING\">v2</v2></possible-values>";
            if (n >= 3) {
                std::string const third = n % 2 == 0 ? " or " + c + " in {v0}" : "";
                out += "<valid-values Type=\"STRING\">v2: not (" + a + " in {v2} and " + b +
                       " in {v1})" + third +
                       ".</valid-values>"
                       "<default-value Type=\"STRING\">v1 if " +
                       a +
                       " in {v1}. v0 otherwise."
                       "</default-value>";
            }
        }
        out += "</" + name + ">";
    }
    return out + "</job-settings></printer></ostrel>\n";
}

// The generated description as "printer.xml" in a new folder, removed again at the end.
struct GeneratedPrinter {
    GeneratedPrinter() {
        char pattern[] = "/tmp/qwbenchXXXXXX";
        folder = mkdtemp(pattern);
        std::ofstream(folder + "/printer.xml") << GeneratedDescription();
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
