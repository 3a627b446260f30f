// AKRVAccessorBundle: defaults without a usable "KRVInfo.bundle", and forwarding of every
// operation to the fake bundle's table.
#include "runtime/AKRVAccessorBundle.h"

#include "fixtures/krv/FakeKRVInfo.h"
#include "runtime/BundleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bundletest::BundleRef;
using com_qw_dropwell_util_2_3_3::AKRVAccessorBundle;
using com_qw_dropwell_util_2_3_3::kKRVAccessorBundle;

const void* Engine(int n) { return reinterpret_cast<const void*>(static_cast<intptr_t>(0x7700 + n)); }

// Recognisable non-null pointer value for arguments and out variables. It may be compared but not
// dereferenced, retained or released.
template <typename T>
T Sentinel() { return reinterpret_cast<T>(static_cast<intptr_t>(0x5E5E)); }

// Every forwarder answers its default and leaves out arguments alone.
void ExpectDefaults(AKRVAccessorBundle& krv) {
    // The out variables start at values that are neither null nor zero, so a forwarder that clears
    // them on failure is caught as well as one that fills them.
    CFDictionaryRef dictionary = Sentinel<CFDictionaryRef>();
    CFStringRef string = Sentinel<CFStringRef>();
    CFArrayRef array = Sentinel<CFArrayRef>();
    // One byte of the pattern, since 0x5E5E does not fit an unsigned char.
    unsigned char installed = 0x5E;
    int state = 0x5E5E;
    const void* e = Engine(1);

    EXPECT_EQ(nullptr, krv.KREngineRetain(e));
    krv.KREngineRelease(e);
    EXPECT_EQ(nullptr, krv.KRGetServiceInfo(e));
    EXPECT_EQ(nullptr, krv.KRCreateServiceInfo(CFSTR("usb://x")));
    EXPECT_EQ(nullptr, krv.KRCreateMediaEngine(e));
    // Where there is no bundle function to call, the default depends on the kind of operation: 8
    // for those returning a status, null for those returning an object, false for the two channel
    // questions.
    EXPECT_EQ(8, krv.KRCreateMediaDictionary(e, nullptr, &dictionary));
    EXPECT_EQ(8, krv.KRPutCustomProfilesInfo(e, nullptr));
    EXPECT_EQ(8, krv.KRCreateDeviceMediaVersion(e, nullptr, &string));
    EXPECT_EQ(nullptr, krv.KRCreateDataChannelEngine(e, 3));
    EXPECT_FALSE(krv.KROpenDataChannel(e));
    krv.KRCloseDataChannel(e);
    EXPECT_FALSE(krv.KRIsOpenedDataChannel(e));
    EXPECT_EQ(0, krv.KRLastErrorDataChannel(e));
    // The state default is -1, unlike the 0 of the last-error query just above, so the two must
    // not be given a common default.
    EXPECT_EQ(-1, krv.KRStateDataChannel(e));
    EXPECT_EQ(0, krv.KRReadDataDataChannel(e, nullptr, 10, 1.5));
    EXPECT_EQ(0, krv.KRWriteDataDataChannel(e, nullptr, 10));
    EXPECT_EQ(nullptr, krv.KRCreatePULauncherEngine(e, CFSTR("Utility")));
    EXPECT_EQ(8, krv.KRLaunchPrinterUtility(e, CFSTR("Printer")));
    EXPECT_EQ(8, krv.KRPrinterUtilityInstalled(e, &installed));
    EXPECT_EQ(nullptr, krv.KRCreateStatusEngine(e));
    EXPECT_EQ(8, krv.KRGetDeviceState(e, &state));
    EXPECT_EQ(8, krv.KRCreateSuppliesArray(e, nullptr, &array));
    EXPECT_EQ(8, krv.KRCreateAlertsArray(e, nullptr, &array));
    EXPECT_EQ(8, krv.KRCreateTraysInfoArray(e, nullptr, &array));
    // Calling through a const reference makes the build fail if either device ID operation stops
    // being a const member.
    AKRVAccessorBundle const& constant = krv;
    EXPECT_EQ(nullptr, constant.KRCreateDeviceIDEngine(e));
    EXPECT_EQ(nullptr, constant.KRCreateDeviceIDString(e, nullptr));
    EXPECT_EQ(nullptr, krv.KRCreateInfoServer(e, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(8, krv.KRInfoServerPerformRequest(e, 2));
    EXPECT_EQ(8, krv.KRInfoServerCancellPendingRequests(e));
    EXPECT_EQ(8, krv.KRInfoServerShutdownResponseChannel(e));

    // These checks run after all the calls. The array variable was offered to three operations, so
    // a failure on it does not tell which of them wrote to it.
    EXPECT_EQ(Sentinel<CFDictionaryRef>(), dictionary);
    EXPECT_EQ(Sentinel<CFStringRef>(), string);
    EXPECT_EQ(Sentinel<CFArrayRef>(), array);
    EXPECT_EQ(0x5E, installed);
    EXPECT_EQ(0x5E5E, state);
}

TEST(KRVAccessorBundle, NameOfTheDeviceInformationBundle) {
    EXPECT_TRUE(CFEqual(CFSTR("KRVInfo.bundle"), kKRVAccessorBundle));
}

TEST(KRVAccessorBundle, WithoutUsableBundleEveryOperationAnswersItsDefault) {
    // With a null path the accessor receives a null bundle. The other two hosts must open
    // themselves, as the ASSERT below demands, so there the failure lies in getting from the host
    // to a loaded inner bundle.
    struct Case {
        char const* host;  // null: no host bundle
    } const cases[] = {{nullptr}, {"krv/EmptyHost.bundle"}, {"krv/BrokenHost.bundle"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.host != nullptr ? c.host : "no host");
        // Declared before the accessor so that it is destroyed after it, which keeps the host
        // reference alive for as long as the accessor exists.
        std::unique_ptr<BundleRef> host;
        if (c.host != nullptr) {
            host = std::make_unique<BundleRef>(c.host);
            ASSERT_NE(nullptr, host->bundle);
        }
        AKRVAccessorBundle krv(host ? host->bundle : nullptr);
        EXPECT_FALSE(krv.IsBundleLoaded());
        ExpectDefaults(krv);
    }
}

// A true IsBundleLoaded() therefore does not promise that operations reach the bundle; each
// forwarder still has to cope with having no function to call.
TEST(KRVAccessorBundle, BundleWithoutEntryPointIsLoadedButAnswersDefaults) {
    BundleRef host("krv/NoEntryHost.bundle");
    ASSERT_NE(nullptr, host.bundle);
    AKRVAccessorBundle krv(host.bundle);
    EXPECT_TRUE(krv.IsBundleLoaded());
    ExpectDefaults(krv);
}

// Pairs an accessor with the call record kept by the fake bundle. A test calls an operation
// through mKRV, then reads through mLast which table slot ran and what it was given.
class KRVForwarding : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, which is why the tests use mKRV
    // and mLast without checking them for null.
    void SetUp() override {
        ASSERT_NE(nullptr, mHost.bundle);
        mKRV = std::make_unique<AKRVAccessorBundle>(mHost.bundle);
        ASSERT_TRUE(mKRV->IsBundleLoaded());
        BundleRef fake("krv/Host.bundle/Contents/PlugIns/KRVInfo.bundle");
        ASSERT_NE(nullptr, fake.bundle);
        // The function has to come from the same loaded bundle the accessor calls into; otherwise
        // mLast would show a record that the forwarded operations do not write to.
        auto const lastCall = reinterpret_cast<FakeKRVLastCallProc>(
            CFBundleGetFunctionPointerForName(fake.bundle, CFSTR("FakeKRVLastCall")));
        ASSERT_NE(nullptr, lastCall);
        mLast = lastCall();
    }

    // The last operation ran in `slot` with these leading arguments.
    void ExpectCall(int slot, std::initializer_list<const void*> args) {
        // Only the listed arguments are compared, so anything the caller leaves out goes
        // unchecked. The index moves on inside the comparison, hence the i - 1 in the message: for
        // the second argument i is already 2 and the message says 1.
        EXPECT_EQ(slot, mLast->slot);
        int i = 0;
        for (const void* arg : args)
            EXPECT_EQ(arg, mLast->args[i++]) << "slot " << slot << " argument " << i - 1;
    }

    // The record holds arguments as pointers, so integers are compared in that form; Int(42) is
    // the pointer value 0x2A.
    static const void* Int(long value) { return reinterpret_cast<const void*>(value); }

    // Members are destroyed in reverse order, so the host bundle is released only after the
    // accessor that was built from it.
    BundleRef mHost{"krv/Host.bundle"};
    std::unique_ptr<AKRVAccessorBundle> mKRV;
    // Fetched once in SetUp and read again after each operation. The next operation overwrites the
    // record, so ExpectCall has to come before another call.
    FakeKRVCall* mLast = nullptr;
};

TEST_F(KRVForwarding, EngineAndMediaOperations) {
    AKRVAccessorBundle& krv = *mKRV;
    const void* e = Engine(2);
    // A non-null allocator lets ExpectCall tell a forwarded argument from one replaced by null.
    CFAllocatorRef const alloc = kCFAllocatorMalloc;

    EXPECT_EQ(FakeToken(3), krv.KREngineRetain(e));
    ExpectCall(3, {e});
    krv.KREngineRelease(e);
    ExpectCall(4, {e});
    EXPECT_EQ(FakeToken(5), krv.KRGetServiceInfo(e));
    ExpectCall(5, {e});
    CFStringRef const service = CFSTR("usb://x");
    EXPECT_EQ(FakeToken(6), krv.KRCreateServiceInfo(service));
    ExpectCall(6, {service});
    EXPECT_EQ(FakeToken(7), krv.KRCreateMediaEngine(e));
    ExpectCall(7, {e});

    CFDictionaryRef media = nullptr;
    // The fake derives its answers from the slot number, so a forwarder wired to the wrong slot
    // shows up. Slot 8 returns status 108 (100 + 8) and stores FakeToken(58) (50 + 8) in the out
    // argument.
    EXPECT_EQ(108, krv.KRCreateMediaDictionary(e, alloc, &media));
    ExpectCall(8, {e, alloc, &media});
    EXPECT_EQ(FakeToken(58), static_cast<const void*>(media));
    CFDictionaryRef const profiles = Sentinel<CFDictionaryRef>();
    EXPECT_EQ(109, krv.KRPutCustomProfilesInfo(e, profiles));
    ExpectCall(9, {e, profiles});
    CFStringRef version = nullptr;
    EXPECT_EQ(110, krv.KRCreateDeviceMediaVersion(e, alloc, &version));
    ExpectCall(10, {e, alloc, &version});
    EXPECT_EQ(FakeToken(60), static_cast<const void*>(version));
}

TEST_F(KRVForwarding, DataChannelOperations) {
    AKRVAccessorBundle& krv = *mKRV;
    const void* c = Engine(3);
    EXPECT_EQ(FakeToken(11), krv.KRCreateDataChannelEngine(c, 42));
    ExpectCall(11, {c, Int(42)});
    // The bundle's non-zero 32-bit answers are true, zero false.
    EXPECT_TRUE(krv.KROpenDataChannel(c));
    ExpectCall(12, {c});
    EXPECT_FALSE(krv.KROpenDataChannel(nullptr));
    EXPECT_TRUE(krv.KRIsOpenedDataChannel(c));
    ExpectCall(14, {c});
    EXPECT_FALSE(krv.KRIsOpenedDataChannel(nullptr));
    krv.KRCloseDataChannel(c);
    ExpectCall(13, {c});
    EXPECT_EQ(115, krv.KRLastErrorDataChannel(c));
    ExpectCall(15, {c});

    CFMutableDataRef const buffer = Sentinel<CFMutableDataRef>();
    EXPECT_EQ(117, krv.KRReadDataDataChannel(c, buffer, 512, 2.25));
    ExpectCall(17, {c, buffer, Int(512)});
    // The floating-point argument cannot be held among the pointer arguments, so the record keeps
    // it in a field of its own. 2.25 is exact in binary, which permits an exact comparison.
    EXPECT_EQ(2.25, mLast->number);
    EXPECT_EQ(118, krv.KRWriteDataDataChannel(c, buffer, 64));
    ExpectCall(18, {c, buffer, Int(64)});

    // The fake leaves the channel-state slot empty: the default, and no call.
    long const calls = mLast->calls;
    // The record would still show slot 18 from the write above, so ExpectCall could not prove that
    // nothing ran; the unchanged call counter does.
    EXPECT_EQ(-1, krv.KRStateDataChannel(c));
    EXPECT_EQ(calls, mLast->calls);
}

TEST_F(KRVForwarding, UtilityStatusAndDeviceIdOperations) {
    AKRVAccessorBundle& krv = *mKRV;
    const void* e = Engine(4);
    CFAllocatorRef const alloc = kCFAllocatorMalloc;

    CFStringRef const utility = CFSTR("Utility");
    CFStringRef const printer = CFSTR("Printer");
    EXPECT_EQ(FakeToken(19), krv.KRCreatePULauncherEngine(e, utility));
    ExpectCall(19, {e, utility});
    EXPECT_EQ(120, krv.KRLaunchPrinterUtility(e, printer));
    ExpectCall(20, {e, printer});
    unsigned char installed = 0;
    EXPECT_EQ(121, krv.KRPrinterUtilityInstalled(e, &installed));
    ExpectCall(21, {e, &installed});
    // The variable started at 0, so the 1 must have been written by the fake through the forwarded
    // pointer.
    EXPECT_EQ(1, installed);

    EXPECT_EQ(FakeToken(22), krv.KRCreateStatusEngine(e));
    ExpectCall(22, {e});
    int state = 0;
    EXPECT_EQ(123, krv.KRGetDeviceState(e, &state));
    ExpectCall(23, {e, &state});
    EXPECT_EQ(73, state);

    // Separate variables give each array operation its own expected token, 74, 75 and 76 for slots
    // 24, 25 and 26, so swapped forwarders cannot pass.
    CFArrayRef supplies = nullptr, alerts = nullptr, trays = nullptr;
    EXPECT_EQ(124, krv.KRCreateSuppliesArray(e, alloc, &supplies));
    ExpectCall(24, {e, alloc, &supplies});
    EXPECT_EQ(125, krv.KRCreateAlertsArray(e, alloc, &alerts));
    ExpectCall(25, {e, alloc, &alerts});
    EXPECT_EQ(126, krv.KRCreateTraysInfoArray(e, alloc, &trays));
    ExpectCall(26, {e, alloc, &trays});
    EXPECT_EQ(FakeToken(74), static_cast<const void*>(supplies));
    EXPECT_EQ(FakeToken(75), static_cast<const void*>(alerts));
    EXPECT_EQ(FakeToken(76), static_cast<const void*>(trays));

    AKRVAccessorBundle const& constant = krv;
    EXPECT_EQ(FakeToken(28), constant.KRCreateDeviceIDEngine(e));
    ExpectCall(28, {e});
    EXPECT_EQ(FakeToken(29), static_cast<const void*>(constant.KRCreateDeviceIDString(e, alloc)));
    ExpectCall(29, {e, alloc});
}

// Callback handed to the info server. The context must point to an int that is still alive when
// the bundle calls back.
void RecordEvent(int event, CFDictionaryRef, void* context) { *static_cast<int*>(context) = event; }

TEST_F(KRVForwarding, InfoServerOperations) {
    AKRVAccessorBundle& krv = *mKRV;
    const void* s = Engine(5);
    int event = 0;
    // Not a real run loop. The fake calls back during the create call itself, so the event can be
    // checked right afterwards without running a loop.
    CFRunLoopRef const loop = Sentinel<CFRunLoopRef>();
    CFStringRef const mode = CFSTR("mode");
    EXPECT_EQ(FakeToken(30), krv.KRCreateInfoServer(s, RecordEvent, &event, loop, mode,
                                                    kCFAllocatorMalloc));
    // All six arguments are listed here, with the callback converted to a data pointer to match
    // the type of the record.
    ExpectCall(30, {s, reinterpret_cast<const void*>(&RecordEvent), &event, loop, mode,
                    kCFAllocatorMalloc});
    EXPECT_EQ(30, event);  // the bundle called back with the caller's context
    EXPECT_EQ(131, krv.KRInfoServerPerformRequest(s, 9));
    ExpectCall(31, {s, Int(9)});
    EXPECT_EQ(132, krv.KRInfoServerCancellPendingRequests(s));
    ExpectCall(32, {s});
    EXPECT_EQ(133, krv.KRInfoServerShutdownResponseChannel(s));
    ExpectCall(33, {s});
}

TEST_F(KRVForwarding, BundleCodeOutlivesTheAccessor) {
    mKRV.reset();
    // A second accessor binds the same loaded bundle; the first one's going unloaded nothing.
    AKRVAccessorBundle again(mHost.bundle);
    EXPECT_TRUE(again.IsBundleLoaded());
    // mLast was fetched while the first accessor existed. Seeing this new call through it shows
    // that the bundle's code and its record stayed in place.
    EXPECT_EQ(FakeToken(3), again.KREngineRetain(Engine(6)));
    ExpectCall(3, {Engine(6)});
}

}  // namespace
