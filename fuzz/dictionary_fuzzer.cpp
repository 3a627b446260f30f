// Dictionary handles read from fuzzed property-list bytes: a reader either raises
// AQWBadParameterException or gives a dictionary whose every entry can be read through the
// typed getters and written back to read the same. The same bytes as a defaults file: loading
// never fails, and what a sync writes loads again unchanged.
#include "FuzzSupport.h"

#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>

#include <filesystem>
#include <string>

#include "foundation/AArray.h"
#include "foundation/ADefaults.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"

#include <vector>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwfuzz::Owned;

// Each typed getter either reads or raises a library exception.
void ReadEntry(ADictionary const& dictionary, AQWString const& key) {
    // Wraps one read at a time, so that a getter refusing the entry's type does not keep the
    // getters after it from running on the same key.
    auto attempt = [](auto&& read) {
        try {
            read();
        } catch (AQWException const&) {
        }
    };
    attempt([&] { int v = 0; dictionary.GetData(key, &v); });
    attempt([&] { unsigned char v = 0; dictionary.GetData(key, &v); });
    attempt([&] { double v = 0; dictionary.GetData(key, &v); });
    attempt([&] { bool v = false; dictionary.GetData(key, &v); });
    attempt([&] { AQWString v; dictionary.GetData(key, &v); });
    attempt([&] { AArray v; dictionary.GetData(key, &v); });
    // A nested dictionary is also copied and the copy written to, so copying and inserting run on
    // fuzzed contents as well.
    attempt([&] {
        ADictionary v;
        dictionary.GetData(key, &v);
        ADictionary copy(v);
        copy.SetData(AQWString("fuzz"), 1);
    });
    attempt([&] { CFDataRef v = nullptr; dictionary.GetData(key, &v); });
}

// Serves both the dictionaries parsed straight from the input and the values of a loaded defaults
// file. Entries are read first, then the whole dictionary goes through both written forms.
void Exercise(ADictionary const& dictionary) {
    CFMutableDictionaryRef raw = dictionary.GetCFDictionary();
    qwfuzz::Check(raw != nullptr, "a dictionary read");
    const CFIndex count = CFDictionaryGetCount(raw);
    // Sized from the count beforehand, since CFDictionaryGetKeysAndValues fills the buffer without
    // knowing its length. The keys are borrowed from the dictionary, which must not change while
    // they are in use.
    std::vector<const void*> keys(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(raw, keys.data(), nullptr);
    for (const void* key : keys) {
        // The cast below holds for strings only, so keys of another type are passed over.
        if (CFGetTypeID(key) != CFStringGetTypeID()) continue;
        ReadEntry(dictionary, AQWString(static_cast<CFStringRef>(key)));
    }

    AutoResource<CFDataRef> xml = dictionary.GetXML();
    ADictionary fromXML = ADictionary::FromXML(xml.get());
    // XML keeps dates to the whole second, so a dictionary that came from binary bytes may lose a
    // fraction here and CFEqual would be too strict. The binary form stores the full number and is
    // compared exactly below.
    qwfuzz::Check(qwfuzz::EqualAsXML(fromXML.GetCFDictionary(), raw), "XML form reads back equal");
    AutoResource<CFDataRef> binary = dictionary.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    ADictionary fromBinary = ADictionary::FromPropertyList(binary.get());
    qwfuzz::Check(CFEqual(fromBinary.GetCFDictionary(), raw), "binary form reads back equal");
}

std::string sDefaultsFile;
CFBundleRef sBundle = nullptr;  // kept by the bundle registry for the process

void LoadDefaults(const uint8_t* data, size_t size) {
    // Replaces the previous input's file and must come before Load, which is to find these bytes.
    qwfuzz::WriteFile(sDefaultsFile, data, size);
    ADefaults first;
    first.Init(sBundle);
    first.Load();
    // Holds for bytes that are no property list too, and Exercise relies on it. The result of this
    // first Load is left unchecked, as it depends on the input.
    qwfuzz::Check(first.GetValues().IsValid(), "defaults always hold values");
    Exercise(first.GetValues());
    // The added key makes sure that the values written by Sync are not empty, whatever the input
    // held.
    first.GetValues().SetData(AQWString("fuzz.touched"), true);
    first.SetDirty();
    first.Sync();

    ADefaults second;
    second.Init(sBundle);
    // Unlike the first load, this one has a known answer: the file was just written by Sync, so
    // Load must return false.
    qwfuzz::Check(!second.Load(), "what was written loads as this version's file");
    qwfuzz::Check(CFEqual(first.GetValues().GetCFDictionary(), second.GetValues().GetCFDictionary()),
                  "what was written loads unchanged");
    second.SetDirty(false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string caches = std::string(qwfuzz::ScratchFolder()) + "/caches";
    std::error_code failure;
    // This overload reports through the error code instead of throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(caches, failure);
    qwfuzz::Check(!failure, "caches folder");
    // Points the cached-data folder at the scratch area before the first ADefaults is made, so
    // loads and syncs stay inside it.
    qwplatform::testing::SetFolder(kLocalDomain, kCachedDataFolderType, caches);
    static const char kInfo[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.qw.fuzz.defaults</string>"
        "<key>CFBundleVersion</key><string>2.3.3</string></dict></plist>\n";
    sBundle = qwfuzz::MakeScratchBundle("Defaults.bundle", kInfo, {});
    // The bundle identifier followed by ".defaults", hence the repeated word. It has to change
    // together with the identifier in kInfo.
    sDefaultsFile = caches + "/com.qw.fuzz.defaults.defaults";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    for (bool xml : {true, false}) {
        // Inside the loop, so bytes refused as XML still reach the general property-list reader.
        // Only the bad-parameter exception is accepted; another member of the family would end the
        // run.
        try {
            ADictionary dictionary =
                xml ? ADictionary::FromXML(bytes.get()) : ADictionary::FromPropertyList(bytes.get());
            Exercise(dictionary);
        } catch (AQWBadParameterException const&) {
        }
    }
    LoadDefaults(data, size);
    return 0;
}
