// The query facade's colour-profile questions over real colour-profile values.
#include <gtest/gtest.h>

#include <memory>

#include "engine/AJobSettings.h"
#include "engine/AJobSettingsServer.h"
#include "engine/ASetting.h"
#include "foundation/AQWExceptions.h"
#include "media/AColorSyncProfile.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Builds one colour-profile setting with three candidate values and asks the job settings server
// for the current profile's id, with and without a pixel format. Formats are matched as a bit
// mask, so a profile with 6 answers to both 2 and 4.
ASettingValueResource Profile(const char* code, int id, int formats) {
    return ASettingValueResource(AColorSyncProfile::CreateFromParameters(
        AQWString(code), AQWString(code), AQWString("file:///p.icc"), id, formats));
}

TEST(ProfileQueries, IdOfTheCurrentProfileAndByPixelFormat) {
    AJobSettings job(false);
    auto owned =
        std::make_unique<ASetting>(AQWString("QWColorSyncProfile"), AQWString("Profile"), false);
    owned->SetTypeTag(AQWString(AColorSyncProfile::kTypeName));
    ASetting* setting = owned.get();
    // The unique_ptr gives up the setting here, so later changes go through the raw pointer taken
    // before.
    job.AddSetting(owned.release());
    ASettingValueResource first = Profile("first", 60, 1);
    ASettingValueResource second = Profile("second", 120, 6);
    ASettingValueResource third = Profile("third", 180, 4);
    setting->SetDefaultValidValues(ValuePick<ASettingValueResource>({first, second, third}, first));
    setting->SetValue(second, false, false);

    const AJobSettingsServer server(job);
    EXPECT_EQ(120, server.GetColorSyncProfileID());
    EXPECT_EQ(120, server.GetColorSyncProfileID(2));
    EXPECT_EQ(120, server.GetColorSyncProfileID(4));
    EXPECT_EQ(60, server.GetColorSyncProfileID(1));
    // No candidate has bit 8, which raises instead of answering some default id.
    EXPECT_THROW(server.GetColorSyncProfileID(8), AQWInternalException);
    EXPECT_EQ(second.get(), server.GetColorSyncProfileSetting().get());

    setting->SetValue(third, false, false);
    EXPECT_EQ(180, server.GetColorSyncProfileID());
    // The current profile now has only bit 4, so format 2 has to be answered from the other
    // candidates, by second.
    EXPECT_EQ(120, server.GetColorSyncProfileID(2));
}

}  // namespace
