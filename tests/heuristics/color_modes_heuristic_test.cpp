// The colour-mode heuristic: from 10.5 on, ColorSync matching replaces the colour mode the
// application manages. The system version is read once, when the heuristic is made.
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "heuristics/AJSGAVVColorModesLeopardHeuristic.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;
namespace platform = qwplatform::testing;

namespace {

// The heuristic must be of the Leopard class, because the cast result is used without a check. The
// flag it returns was fixed when the heuristic was made.
bool FlagOf(IJSGAVVHeuristic* heuristic) {
    return dynamic_cast<AJSGAVVColorModesLeopardHeuristic*>(heuristic)->IsLeopardOrLater();
}

// The system version in force at this call decides the flag, so tests set the version first and
// call this afterwards.
Owned<IJSGAVVHeuristic> Made(AJobSettings* job) {
    return CreateByName<IJSGAVVHeuristic>("AJSGAVVColorModesLeopardHeuristic", "QWColorMode", job);
}

// The map of these code names (references 1, 2, ...) after the heuristic ran.
std::string After(IJSGAVVHeuristic* heuristic, std::vector<char const*> const& names) {
    std::map<unsigned int, ASettingValueResource> values;
    unsigned int reference = 0;
    // The counter is raised before it is used, so {"gray", "colorsync"} becomes 1 for gray and 2
    // for colorsync. The map is ordered by reference, which keeps the list order visible to the
    // heuristic and in the result.
    for (char const* name : names) values[++reference] = Value(name);
    heuristic->Execute(values);
    return MapNames(values);
}

}  // namespace

TEST(ColorModesHeuristicTest, TheSystemVersionIsTestedAtItsBoundary) {
    struct Case {
        SInt32 version;
        bool leopard;
    };
    // Versions are hexadecimal with the digits read as written: 0x1049 is 10.4.9 and 0x1058 is
    // 10.5.8. 0x104F is the last number below the boundary 0x1050.
    const Case cases[] = {{0x1049, false}, {0x104F, false}, {0x1050, true},
                          {0x1058, true},  {0x1060, true},  {0x1039, false}};
    TestJob job;
    for (Case const& c : cases) {
        // The call counts of 1 and 2 expected below start from this reset, so it has to come first
        // in each pass.
        platform::ResetCoreServices();
        platform::SetSystemVersion(c.version);
        Owned<IJSGAVVHeuristic> heuristic = Made(&job.Job());
        EXPECT_EQ(FlagOf(heuristic.get()), c.leopard) << std::hex << c.version;
        EXPECT_EQ(platform::GestaltCallCount(), 1);
        // From a dictionary too.
        Owned<IJSGAVVHeuristic> fromDictionary = CreateFrom<IJSGAVVHeuristic>(
            HeuristicDictionary("AJSGAVVColorModesLeopardHeuristic"), "QWColorMode", &job.Job());
        EXPECT_EQ(FlagOf(fromDictionary.get()), c.leopard);
        // The dictionary path asks the system once more on its own; nothing is kept from the
        // heuristic made by name.
        EXPECT_EQ(platform::GestaltCallCount(), 2);
    }
    platform::ResetCoreServices();
    platform::SetGestaltFailure(-5551);
    // When the system cannot tell its version the flag falls back to false. The temporary owner
    // lives until the end of the full expression, so the pointer is still good inside FlagOf.
    EXPECT_FALSE(FlagOf(Made(&job.Job()).get()));
}

TEST(ColorModesHeuristicTest, ApplicationManagedYieldsToColorSyncInEitherOrder) {
    platform::ResetCoreServices();
    TestJob job;
    Owned<IJSGAVVHeuristic> leopard = Made(&job.Job());
    // Changed only after the first heuristic was made. Both then live side by side with different
    // flags, which works because neither looks at the version again.
    platform::SetSystemVersion(0x1049);
    Owned<IJSGAVVHeuristic> tiger = Made(&job.Job());
    struct Case {
        std::vector<char const*> modes;
        char const* leopard;
    };
    // The second column is the result from 10.5 on; the earlier heuristic must hand back its
    // input. The mixed-case row shows that names are compared exactly: "Application-Managed" stays
    // although "colorsync" is listed.
    const Case cases[] = {
        {{"colorsync", "application-managed", "gray"}, "colorsync,gray"},
        {{"application-managed", "gray", "colorsync"}, "gray,colorsync"},
        {{"gray", "application-managed"}, "gray,application-managed"},
        {{"colorsync", "gray"}, "colorsync,gray"},
        {{"colorsync"}, "colorsync"},
        {{"application-managed"}, "application-managed"},
        // Only one entry goes: the one met after ColorSync, or the last one before it.
        {{"application-managed", "application-managed", "colorsync"},
         "application-managed,colorsync"},
        {{"colorsync", "application-managed", "application-managed"},
         "colorsync,application-managed"},
        {{"Application-Managed", "ColorSync", "colorsync"},
         "Application-Managed,ColorSync,colorsync"},
        {{}, ""},
    };
    for (Case const& c : cases) {
        std::string all;
        for (char const* mode : c.modes) all += std::string(all.empty() ? "" : ",") + mode;
        EXPECT_EQ(After(leopard.get(), c.modes), c.leopard) << all;
        EXPECT_EQ(After(tiger.get(), c.modes), all);
    }
}

TEST(ColorModesHeuristicTest, ClonesAndExecuteNeverAskTheSystem) {
    platform::ResetCoreServices();
    platform::SetSystemVersion(0x1049);
    TestJob job;
    Owned<IJSGAVVHeuristic> tiger = Made(&job.Job());
    platform::SetSystemVersion(0x1058);
    Owned<IJSGAVVHeuristic> leopard = Made(&job.Job());
    // Clears the count but leaves the version at 10.5.8, so a clone that asked again would turn
    // the 10.4.9 flag to true.
    platform::ResetGestaltCallCount();

    Owned<IJSGAVVHeuristic> tigerClone = CloneOf<IJSGAVVHeuristic>(tiger.get());
    Owned<IJSGAVVHeuristic> leopardClone = CloneOf<IJSGAVVHeuristic>(leopard.get());
    EXPECT_FALSE(FlagOf(tigerClone.get()));
    EXPECT_TRUE(FlagOf(leopardClone.get()));
    EXPECT_EQ(After(tigerClone.get(), {"colorsync", "application-managed"}),
              "colorsync,application-managed");
    EXPECT_EQ(After(leopardClone.get(), {"colorsync", "application-managed"}), "colorsync");
    EXPECT_EQ(After(leopard.get(), {"application-managed", "colorsync"}), "colorsync");

    // Through the setting and through a copy of the whole job.
    ASetting* mode = job.Add("QWColorMode", {"application-managed", "colorsync"});
    mode->AddGetAllValidValuesHeuristic(AQWString("AJSGAVVColorModesLeopardHeuristic"));
    // Adding the heuristic by name makes one and asks once. The clones and runs above add nothing,
    // which the final check for exactly 1 confirms.
    const long made = platform::GestaltCallCount();
    EXPECT_EQ(MapNames(mode->GetAllValidValues(true)), "colorsync");
    AJobSettings copy(job.Job());
    EXPECT_EQ(MapNames(copy.SettingFromCodeName(AQWString("QWColorMode"))->GetAllValidValues(true)),
              "colorsync");
    EXPECT_EQ(platform::GestaltCallCount(), made);
    EXPECT_EQ(made, 1);
}
