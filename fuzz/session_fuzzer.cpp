// Bytes as a PPD, opened with libcups (what it refuses ends the input): a paper for each
// "PageSize" choice and for an unknown keyword, and a session over that PPD (shared through the
// session data) answering its printer version and the job restored from its cache.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <cups/ppd.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/AJobSettings.h"
#include "session/APaper.h"
#include "session/APrintSession.h"
#include "session/APrintSessionImplFactory.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

struct APPDCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

void Check(APaper const& paper) {
    (void)paper.GetID();
    (void)paper.GetName();
    (void)paper.GetPaperRect();
    (void)paper.GetPageRect();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/qw-session-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    std::unique_ptr<ppd_file_t, APPDCloser> ppd(written ? ppdOpenFile(path) : nullptr);
    unlink(path);
    if (!ppd) return 0;

    if (ppd_option_t* sizes = ppdFindOption(ppd.get(), "PageSize")) {
        for (int i = 0; i < sizes->num_choices; ++i) {
            try {
                Check(APaper(AQWString(sizes->choices[i].choice), ppd.get()));
            } catch (AQWException const&) {
                // an empty or unreadable keyword: no paper
            }
        }
    }
    Check(APaper(AQWString("QWNoSuchPageSize"), ppd.get()));

    PMPrintSession session = qwplatform::testing::CreateSession();
    qwplatform::testing::SetSessionPPD(session, ppd.get());
    if (IPrintSessionImpl* impl = APrintSessionImplFactory::Create(session)) {
        APrintSession handle(impl);
        impl->Release();
        (void)handle.GetPrinterVersion();
        std::unique_ptr<AJobSettings> job(handle.CreateJobSettingsFromCache());
    }
    PMRelease(session);
    return 0;
}
