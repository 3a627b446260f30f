// Dictionary handles read from fuzzed property-list bytes: a reader either raises
// AQWBadParameterException or gives a dictionary whose every entry can be read through the
// typed getters and written back to read the same.
#include "FuzzSupport.h"

#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"

#include <vector>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwfuzz::Owned;

// Each typed getter either reads or raises a library exception.
void ReadEntry(ADictionary const& dictionary, AQWString const& key) {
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
    attempt([&] {
        ADictionary v;
        dictionary.GetData(key, &v);
        ADictionary copy(v);
        copy.SetData(AQWString("fuzz"), 1);
    });
    attempt([&] { CFDataRef v = nullptr; dictionary.GetData(key, &v); });
}

void Exercise(ADictionary const& dictionary) {
    CFMutableDictionaryRef raw = dictionary.GetCFDictionary();
    qwfuzz::Check(raw != nullptr, "a dictionary read");
    const CFIndex count = CFDictionaryGetCount(raw);
    std::vector<const void*> keys(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(raw, keys.data(), nullptr);
    for (const void* key : keys) {
        if (CFGetTypeID(key) != CFStringGetTypeID()) continue;
        ReadEntry(dictionary, AQWString(static_cast<CFStringRef>(key)));
    }

    AutoResource<CFDataRef> xml = dictionary.GetXML();
    ADictionary fromXML = ADictionary::FromXML(xml.get());
    qwfuzz::Check(qwfuzz::EqualAsXML(fromXML.GetCFDictionary(), raw), "XML form reads back equal");
    AutoResource<CFDataRef> binary = dictionary.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    ADictionary fromBinary = ADictionary::FromPropertyList(binary.get());
    qwfuzz::Check(CFEqual(fromBinary.GetCFDictionary(), raw), "binary form reads back equal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    for (bool xml : {true, false}) {
        try {
            ADictionary dictionary =
                xml ? ADictionary::FromXML(bytes.get()) : ADictionary::FromPropertyList(bytes.get());
            Exercise(dictionary);
        } catch (AQWBadParameterException const&) {
        }
    }
    return 0;
}
