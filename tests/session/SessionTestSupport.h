// Helpers for the session tests: papers, page formats, session handles, a PPD written to a folder.
#ifndef QW_TESTS_SESSION_SESSIONTESTSUPPORT_H
#define QW_TESTS_SESSION_SESSIONTESTSUPPORT_H

#include <PrintCore/Testing.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/FileTestSupport.h"
#include "platform/PrintCoreTestSupport.h"
#include "session/APrintSession.h"
#include "session/IPrintSessionImpl.h"

namespace sessiontest {

using qwplatform::testing::PaperSpec;

inline void ExpectRect(PMRect const& rect, double top, double left, double bottom, double right) {
    EXPECT_DOUBLE_EQ(top, rect.top);
    EXPECT_DOUBLE_EQ(left, rect.left);
    EXPECT_DOUBLE_EQ(bottom, rect.bottom);
    EXPECT_DOUBLE_EQ(right, rect.right);
}

inline PaperSpec Letter(std::string const& id = "na-letter") {
    PaperSpec spec;
    spec.id = id;
    spec.name = "US Letter";
    spec.width = 612;
    spec.height = 792;
    spec.margins = PMPaperMargins{18, 18, 36, 18};
    return spec;
}

struct APPDCloser {
    void operator()(ppd_file_t* ppd) const {
        if (ppd != nullptr) ppdClose(ppd);
    }
};
using APPDOwner = std::unique_ptr<ppd_file_t, APPDCloser>;

inline std::string const kPPDHead =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"7.1.2\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n"
    "*Manufacturer: \"QW\"\n*Product: \"(T)\"\n*ModelName: \"QW T\"\n*ShortNickName: \"QW T\"\n"
    "*NickName: \"QW T\"\n*PSVersion: \"(3010.000) 0\"\n";

// A PPD with Letter (imageable 18 36 594 783), A4, and a size "Odd" that has a paper dimension
// and an imageable area but no PageSize choice.
inline std::string const kPageSizes =
    "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Letter\n"
    "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
    "*PageSize A4/A4 Sheet: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"18 36 594 783\"\n"
    "*ImageableArea A4/A4: \"18.5 36 577 806.25\"\n*ImageableArea Odd/Odd: \"10 20 290 390\"\n"
    "*DefaultPaperDimension: Letter\n*PaperDimension Letter/US Letter: \"612 792\"\n"
    "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Odd/Odd: \"300 400\"\n";

// The factory's object and a handle on it, the factory's reference given back.
inline com_qw_dropwell_util_2_3_3::APrintSession Wrap(IPrintSessionImpl* impl) {
    com_qw_dropwell_util_2_3_3::APrintSession session(impl);
    impl->Release();
    return session;
}

inline APPDOwner OpenPPD(std::string const& path) {
    return APPDOwner(ppdOpenFile(path.c_str()));
}

}  // namespace sessiontest

#endif
