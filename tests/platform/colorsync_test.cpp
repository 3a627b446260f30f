// The ColorSync stand-in: device iteration, device profiles per (class, device, profile id)
// with their scope, statuses and forced failures, callbacks that call back in.
#include <ColorSync/ColorSync.h>
#include <ColorSync/Testing.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFTestSupport.h"

namespace {

using qwplatform::testing::ColorSyncCall;

// Runs the ColorSync calls against a registry held by the process, which each test empties with
// ResetColorSync and then fills through RegisterDevice. The iteration tests hand a callback and a
// result object to CMIterateColorDevices and compare what the callback collected. The profile
// tests set a location, read it back with CMGetDeviceProfile, and use StoredProfile where the
// scope matters, since the get call does not return it. Forced failures and call counts live in
// the same shared state, so the reset has to come before anything that is counted.
constexpr CMDeviceClass kScannerClass = 0x7363616E;  // any class other than the printer's

// Builds the dictionary as mutable and returns it under the immutable type. A key given twice
// keeps its last value, because CFDictionarySetValue replaces an existing entry.
CFOwned<CFDictionaryRef> Names(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // The type callbacks make the dictionary retain its keys and values. Without them the strings
    // below would dangle, because their owners are temporaries that end with the statement.
    CFOwned<CFMutableDictionaryRef> names(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    for (const auto& pair : pairs) {
        CFDictionarySetValue(names.get(), MakeString(pair.first).get(),
                             MakeString(pair.second).get());
    }
    // release() gives up the one reference without dropping it, and the new owner takes it over,
    // so no extra retain is needed.
    return CFOwned<CFDictionaryRef>(names.release());
}

CMProfileLocation PathLocation(const std::string& path) {
    CMProfileLocation location{};
    location.locType = cmPathBasedProfile;
    // The copy stops one byte short of the buffer, and the location was zeroed above, so a path
    // that is too long is cut but still terminated.
    std::strncpy(location.u.pathLoc.path, path.c_str(), sizeof(location.u.pathLoc.path) - 1);
    return location;
}

// A copy of what one callback call was shown, kept so that the test can check it after the
// iteration has ended.
struct ASeen {
    CMDeviceClass deviceClass;
    CMDeviceID deviceID;
    // Tells a null deviceName from one that points at a null dictionary; both leave the name at
    // "(none)".
    bool hasPointer;
    std::string name;  // the "en" name, "(none)" when there is no dictionary
};

struct AVisit {
    std::vector<ASeen> seen;
    // No device is registered with ID 0 in these tests, so the default lets the iteration run to
    // its end.
    CMDeviceID stopAt = 0;
};

// The refCon must point to an AVisit that outlives the iteration.
OSErr RecordDevice(const CMDeviceInfo* info, void* refCon) {
    auto* visit = static_cast<AVisit*>(refCon);
    ASeen seen{info->deviceClass, info->deviceID, info->deviceName != nullptr, "(none)"};
    // There are two levels to check: the pointer may be absent, or present and leading to a null
    // dictionary.
    if (info->deviceName != nullptr && *info->deviceName != nullptr) {
        // The dictionary lends this string without a retain, so it is copied into the record as
        // text and not released.
        auto name = static_cast<CFStringRef>(
            CFDictionaryGetValue(*info->deviceName, MakeString("en").get()));
        seen.name = Text(name);
    }
    // The record is added before the stop test, so the device that ends the iteration is recorded
    // too.
    visit->seen.push_back(seen);
    return info->deviceID == visit->stopAt ? -1 : noErr;
}

TEST(ColorSyncDevices, IterationFollowsRegistrationOrderAndStopsOnNonZero) {
    qwplatform::testing::ResetColorSync();
    // The IDs 7, 3, 5 are neither ascending nor grouped by class, so sorting by either would show
    // up as a wrong order below.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 7, Names({{"en", "Seven"}}).get());
    qwplatform::testing::RegisterDevice(kScannerClass, 3, Names({{"en", "Three"}}).get());
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 5, Names({{"en", "Five"}}).get());
    // Registering a known device again renames it in place.
    qwplatform::testing::RegisterDevice(kScannerClass, 3, Names({{"en", "Tres"}}).get());

    AVisit all;
    UInt32 seed = 0, count = 0;
    EXPECT_EQ(noErr, CMIterateColorDevices(RecordDevice, &seed, &count, &all));
    EXPECT_EQ(3u, count);
    // Four RegisterDevice calls since the reset give 4, the rename included, while the count stays
    // at three distinct devices.
    EXPECT_EQ(4u, seed);
    ASSERT_EQ(3u, all.seen.size());
    EXPECT_EQ(7u, all.seen[0].deviceID);
    EXPECT_EQ(kCMPrinterDeviceClass, all.seen[0].deviceClass);
    EXPECT_EQ("Seven", all.seen[0].name);
    EXPECT_EQ(3u, all.seen[1].deviceID);
    EXPECT_EQ(kScannerClass, all.seen[1].deviceClass);
    // The rename changed the text but left the device in second place.
    EXPECT_EQ("Tres", all.seen[1].name);
    EXPECT_EQ(5u, all.seen[2].deviceID);

    AVisit stopped;
    stopped.stopAt = 3;
    // The callback's -1 ends the walk but is not passed on, so the call still answers noErr. Seed
    // and count may both be null.
    EXPECT_EQ(noErr, CMIterateColorDevices(RecordDevice, nullptr, nullptr, &stopped));
    ASSERT_EQ(2u, stopped.seen.size());
    EXPECT_EQ(3u, stopped.seen.back().deviceID);
}

TEST(ColorSyncDevices, DeviceWithoutNamesOrWithoutItsPointer) {
    qwplatform::testing::ResetColorSync();
    // With no dictionary the callback still gets a pointer, and that pointer leads to null.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 1, nullptr);
    // The last argument withholds the pointer itself, even though a dictionary is supplied.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 2, Names({{"en", "Two"}}).get(),
                                        false);
    AVisit visit;
    EXPECT_EQ(noErr, CMIterateColorDevices(RecordDevice, nullptr, nullptr, &visit));
    ASSERT_EQ(2u, visit.seen.size());
    EXPECT_TRUE(visit.seen[0].hasPointer);
    EXPECT_EQ("(none)", visit.seen[0].name);
    EXPECT_FALSE(visit.seen[1].hasPointer);
}

TEST(ColorSyncDevices, NamesAreRetainedByTheRegistry) {
    qwplatform::testing::ResetColorSync();
    CFOwned<CFDictionaryRef> names = Names({{"en", "Kept"}});
    // Only differences from this starting count are checked, so the test does not depend on how
    // many references the dictionary begins with.
    const CFIndex before = CFGetRetainCount(names.get());
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 1, names.get());
    EXPECT_EQ(before + 1, CFGetRetainCount(names.get()));
    // Clearing the devices has to drop the registry's reference, which brings the count back to
    // where it began.
    qwplatform::testing::ClearDevices();
    EXPECT_EQ(before, CFGetRetainCount(names.get()));
}

TEST(ColorSyncProfiles, GetAndSetPerTripleKeepTheScope) {
    qwplatform::testing::ResetColorSync();
    // Both classes use ID 4, so a lookup that ignored the class would mix up their profiles.
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 4, nullptr);
    qwplatform::testing::RegisterDevice(kScannerClass, 4, nullptr);

    CMProfileLocation location{};
    // The device is known but has no profile yet, which gives the same status as an unknown
    // device.
    EXPECT_EQ(fnfErr, CMGetDeviceProfile(kCMPrinterDeviceClass, 4, 282, &location));

    const CMDeviceProfileScope anyUser{kCFPreferencesAnyUser, kCFPreferencesCurrentHost};
    CMProfileLocation first = PathLocation("/profiles/first.icc");
    CMProfileLocation other = PathLocation("/profiles/other.icc");
    // Each of the next two calls differs from this one in a single part of the key: first the
    // profile ID, 696 for 282, then the device class.
    EXPECT_EQ(noErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 4, &anyUser, 282, &first));
    EXPECT_EQ(noErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 4, &anyUser, 696, &other));
    EXPECT_EQ(noErr, CMSetDeviceProfile(kScannerClass, 4, &anyUser, 282, &other));

    // The last two rows cover the two ways to miss: profile 333 was never set on a known device,
    // and device 9 was never registered.
    struct ACase {
        CMDeviceClass deviceClass;
        CMDeviceID deviceID;
        CMDeviceProfileID profileID;
        CMError status;
        const char* path;
    } const cases[] = {
        {kCMPrinterDeviceClass, 4, 282, noErr, "/profiles/first.icc"},
        {kCMPrinterDeviceClass, 4, 696, noErr, "/profiles/other.icc"},
        {kScannerClass, 4, 282, noErr, "/profiles/other.icc"},
        {kCMPrinterDeviceClass, 4, 333, fnfErr, nullptr},
        {kCMPrinterDeviceClass, 9, 282, fnfErr, nullptr},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.profileID);
        CMProfileLocation got{};
        EXPECT_EQ(c.status, CMGetDeviceProfile(c.deviceClass, c.deviceID, c.profileID, &got));
        // A row without a path expects a failure, so there is no location to look at.
        if (c.path == nullptr) continue;
        EXPECT_EQ(cmPathBasedProfile, got.locType);
        EXPECT_STREQ(c.path, got.u.pathLoc.path);
    }

    // A later set under another scope replaces the location and records its scope.
    CFOwned<CFStringRef> someone = MakeString("someone");
    // The scope only holds a raw reference; the owner above keeps the string alive while it is in
    // use.
    const CMDeviceProfileScope oneUser{someone.get(), kCFPreferencesCurrentHost};
    EXPECT_EQ(noErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 4, &oneUser, 282, &other));
    CMProfileLocation stored{};
    CMDeviceProfileScope scope{};
    // Asserted rather than expected, because the checks that follow read what this call fills in.
    ASSERT_TRUE(qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 4, 282, &stored, &scope));
    EXPECT_STREQ("/profiles/other.icc", stored.u.pathLoc.path);
    EXPECT_EQ("someone", Text(scope.userName));
    // This compares pointers, which works for a shared constant; the user name above is a created
    // string and is compared by its text.
    EXPECT_EQ(kCFPreferencesCurrentHost, scope.hostName);
    // Changing the scope of profile 282 must leave the scope of 696 on the same device alone.
    ASSERT_TRUE(qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 4, 696, &stored, &scope));
    EXPECT_EQ(kCFPreferencesAnyUser, scope.userName);
    EXPECT_FALSE(qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 4, 1, &stored, &scope));
    // Three sets at the start and the replacement make four; the gets and StoredProfile do not add
    // to it.
    EXPECT_EQ(4, qwplatform::testing::SetDeviceProfileCallCount());
}

TEST(ColorSyncProfiles, UnknownDevicesAndBadArgumentsAnswerAStatus) {
    qwplatform::testing::ResetColorSync();
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 1, nullptr);
    const CMDeviceProfileScope scope{kCFPreferencesAnyUser, kCFPreferencesCurrentHost};
    CMProfileLocation path = PathLocation("/p.icc");
    CMProfileLocation notPath = path;
    notPath.locType = 1;

    // Device 2 does not exist at all, and in the next line device 1 exists only under the printer
    // class.
    EXPECT_EQ(fnfErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 2, &scope, 282, &path));
    EXPECT_EQ(fnfErr, CMSetDeviceProfile(kScannerClass, 1, &scope, 282, &path));
    EXPECT_EQ(paramErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 1, nullptr, 282, &path));
    EXPECT_EQ(paramErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 1, &scope, 282, nullptr));
    EXPECT_EQ(paramErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 1, &scope, 282, &notPath));
    EXPECT_EQ(paramErr, CMGetDeviceProfile(kCMPrinterDeviceClass, 1, 282, nullptr));
    EXPECT_FALSE(
        qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 1, 282, nullptr, nullptr));
    // All five refused sets count as calls, though none of them stored anything.
    EXPECT_EQ(5, qwplatform::testing::SetDeviceProfileCallCount());

    // A path that fills the whole buffer comes back terminated.
    CMProfileLocation full{};
    full.locType = cmPathBasedProfile;
    // Every byte is filled, so the input has no terminator for the callee to rely on.
    std::memset(full.u.pathLoc.path, 'a', sizeof(full.u.pathLoc.path));
    EXPECT_EQ(noErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 1, &scope, 282, &full));
    CMProfileLocation got{};
    EXPECT_EQ(noErr, CMGetDeviceProfile(kCMPrinterDeviceClass, 1, 282, &got));
    // The last byte gives way to the terminator, so the text is one shorter than the buffer.
    EXPECT_EQ(sizeof(got.u.pathLoc.path) - 1, std::strlen(got.u.pathLoc.path));
}

TEST(ColorSyncProfiles, ForcedErrorsHitTheNextCallOnly) {
    qwplatform::testing::ResetColorSync();
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 1, nullptr);
    const CMDeviceProfileScope scope{kCFPreferencesAnyUser, kCFPreferencesCurrentHost};
    CMProfileLocation path = PathLocation("/p.icc");

    // The forced status replaces the work of the next call: nothing is stored, and the same call
    // then succeeds.
    qwplatform::testing::FailNext(ColorSyncCall::SetDeviceProfile, -171);
    EXPECT_EQ(-171, CMSetDeviceProfile(kCMPrinterDeviceClass, 1, &scope, 282, &path));
    EXPECT_FALSE(
        qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 1, 282, nullptr, nullptr));
    EXPECT_EQ(noErr, CMSetDeviceProfile(kCMPrinterDeviceClass, 1, &scope, 282, &path));

    CMProfileLocation got{};
    // A marker value that shows whether the failing get writes to its output; it must still be
    // there afterwards.
    got.locType = 99;
    qwplatform::testing::FailNext(ColorSyncCall::GetDeviceProfile, -172);
    EXPECT_EQ(-172, CMGetDeviceProfile(kCMPrinterDeviceClass, 1, 282, &got));
    EXPECT_EQ(99, got.locType);
    EXPECT_EQ(noErr, CMGetDeviceProfile(kCMPrinterDeviceClass, 1, 282, &got));

    AVisit visit;
    qwplatform::testing::FailNext(ColorSyncCall::IterateColorDevices, -173);
    EXPECT_EQ(-173, CMIterateColorDevices(RecordDevice, nullptr, nullptr, &visit));
    // A forced failure returns before the callback is run for any device.
    EXPECT_TRUE(visit.seen.empty());
    EXPECT_EQ(noErr, CMIterateColorDevices(RecordDevice, nullptr, nullptr, &visit));
    EXPECT_EQ(1u, visit.seen.size());

    // Calls that were made to fail are counted like the others, so each kind stands at two.
    EXPECT_EQ(2, qwplatform::testing::ColorSyncCallCount(ColorSyncCall::IterateColorDevices));
    EXPECT_EQ(2, qwplatform::testing::ColorSyncCallCount(ColorSyncCall::GetDeviceProfile));
    EXPECT_EQ(2, qwplatform::testing::SetDeviceProfileCallCount());
}

// The callback re-enters every entry point; a lock held around it would dead-lock here.
OSErr ReenterOnEachDevice(const CMDeviceInfo* info, void* refCon) {
    // Each device adds four entries: the statuses of the set, the get and the nested iteration,
    // then the count of devices.
    auto* results = static_cast<std::vector<CMError>*>(refCon);
    const CMDeviceProfileScope scope{kCFPreferencesAnyUser, kCFPreferencesCurrentHost};
    CMProfileLocation path = PathLocation("/inside.icc");
    results->push_back(CMSetDeviceProfile(info->deviceClass, info->deviceID, &scope, 1, &path));
    CMProfileLocation got{};
    results->push_back(CMGetDeviceProfile(info->deviceClass, info->deviceID, 1, &got));
    UInt32 count = 0;
    // A null callback makes the call only count, which also keeps this from recursing without end.
    results->push_back(CMIterateColorDevices(nullptr, nullptr, &count, nullptr));
    results->push_back(static_cast<CMError>(count));
    return noErr;
}

TEST(ColorSyncDevices, CallbackMayCallIntoTheStandIn) {
    qwplatform::testing::ResetColorSync();
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 1, nullptr);
    qwplatform::testing::RegisterDevice(kCMPrinterDeviceClass, 2, nullptr);
    std::vector<CMError> results;
    EXPECT_EQ(noErr, CMIterateColorDevices(ReenterOnEachDevice, nullptr, nullptr, &results));
    // Two devices give the group of three noErr and a count of 2 twice over.
    EXPECT_EQ((std::vector<CMError>{noErr, noErr, noErr, 2, noErr, noErr, noErr, 2}), results);
    // A profile set from inside the callback stays stored after the iteration is over.
    EXPECT_TRUE(qwplatform::testing::StoredProfile(kCMPrinterDeviceClass, 2, 1, nullptr, nullptr));
}

}  // namespace
