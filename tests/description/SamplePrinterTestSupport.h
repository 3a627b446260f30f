// The sample printer of tests/fixtures/bundles/QW9000Sample.bundle, loaded as a driver module
// loads it, with its printer information, and a parser to build its job's settings.
#ifndef QW_TESTS_DESCRIPTION_SAMPLEPRINTERTESTSUPPORT_H
#define QW_TESTS_DESCRIPTION_SAMPLEPRINTERTESTSUPPORT_H

#include <memory>
#include <string>

#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/AttributeMgrTestSupport.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"

namespace qwtest {

struct SamplePrinter {
    typedef com_qw_dropwell_util_2_3_3::AttributeMgrHelper AttributeMgrHelper;

    // Loads the printer's attributes and information only; job stays null until Build() is called.
    SamplePrinter()
        : policy(com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy::kOstrel, false),
          bundle(BundleAt(QW_FIXTURES_DIR "/bundles/QW9000Sample.bundle")),
          mgr(AttributeMgrHelper::CreateAttributeMgr(
              bundle, kFullLoad, policy, com_qw_dropwell_util_2_3_3::AQWString(""))),
          root(mgr.get()->GetAttribute(
              com_qw_dropwell_util_2_3_3::AAttributePath("ostrel printers qw9000"))),
          info(new ABundlePrinterInformation(mgr.get(), root)) {}
    ~SamplePrinter() {
        // The destructor body runs before any member is destroyed, so without this reset the job
        // would still exist when the bundle is released.
        job.reset();
        // CFRelease must not be given null.
        if (bundle != nullptr) CFRelease(bundle);
    }

    // The fixture keeps ownership: the reference holds until the next call, which replaces the
    // job, or until the fixture is destroyed.
    com_qw_dropwell_util_2_3_3::AJobSettings& Build() {
        job = parser.CreateJobSettings(*info);
        return *job;
    }

    // Declaration order matters from here, since members are initialised in it: policy and bundle
    // feed mgr, mgr yields root, and both feed info. Moving one below its user would pass on an
    // uninitialised member.
    com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy policy;
    CFBundleRef bundle;
    AttributeMgrHelper::AttributeMgrOwner mgr;
    com_qw_dropwell_util_2_3_3::AAttribute* root;
    std::unique_ptr<ABundlePrinterInformation> info;
    com_qw_dropwell_util_2_3_3::AJobSettingsParser parser;
    std::unique_ptr<com_qw_dropwell_util_2_3_3::AJobSettings> job;
};

}  // namespace qwtest

#endif
