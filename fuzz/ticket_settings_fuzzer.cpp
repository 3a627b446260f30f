// Ticket bytes read as settings: the item key of every well-known setting through a handle
// without handlers and through one with them, with every value class name; the total sides;
// and the variant pick of every key the bytes name, over a template read from the same bytes.
#include <PrintCore/PrintCore.h>

#include <set>
#include <vector>

#include "FuzzSupport.h"
#include "engine/JobSetting.h"
#include "foundation/AQWException.h"
#include "tickets/AOstrelTemplate.h"
#include "tickets/AOstrelTicket.h"
#include "values/AIntegerValue.h"
#include "values/ASettingValueResource.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using qwfuzz::Owned;

// Read tries every name on its key, so one key costs ten reads per handle.
const char* const kTypeNames[] = {
    "ABooleanValue", "AIntegerValue",    "AOrdinalValue", "APaperSize",   "APaperSource",
    "APaperType",    "AResolutionValue", "ASettingValue", "AStringValue", "NoSuchValue"};

// Every string key of the property list, a bounded number of them.
void CollectKeys(CFTypeRef object, std::set<AQWString>& keys, int depth) {
    // A null object is what the entry point passes when the bytes are no property list. The limits
    // are tested on entry only: the root is depth 0, so levels 0 to 8 are visited, and a
    // dictionary already entered still adds its own keys. One with 100 distinct string keys adds
    // them all, but once 65 are held its children return at once.
    if (object == nullptr || depth > 8 || keys.size() > 64) return;
    if (CFGetTypeID(object) == CFDictionaryGetTypeID()) {
        const CFDictionaryRef map = static_cast<CFDictionaryRef>(object);
        const CFIndex count = CFDictionaryGetCount(map);
        // The two vectors run in parallel: v[i] is the value stored under k[i]. Both hold pointers
        // borrowed from the dictionary.
        std::vector<const void*> k(static_cast<size_t>(count)), v(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(map, k.data(), v.data());
        for (CFIndex i = 0; i < count; ++i) {
            if (CFGetTypeID(k[i]) == CFStringGetTypeID()) {
                keys.insert(AQWString(static_cast<CFStringRef>(k[i])));
            }
            CollectKeys(v[i], keys, depth + 1);
        }
    } else if (CFGetTypeID(object) == CFArrayGetTypeID()) {
        const CFArrayRef array = static_cast<CFArrayRef>(object);
        // Only the first 16 elements of an array are followed, and an array uses up a level of
        // depth just as a dictionary does.
        for (CFIndex i = 0; i < CFArrayGetCount(array) && i < 16; ++i) {
            CollectKeys(CFArrayGetValueAtIndex(array, i), keys, depth + 1);
        }
    }
}

void Read(AOstrelTicket const& ticket, AQWString const& key) {
    for (const char* type : kTypeNames) {
        const AQWString typeName(type);
        // A new, empty value for each type name, so the check in the handler sees only what this
        // one call did.
        ASettingValueResource value;
        try {
            ticket.Get(key, &value, typeName);
        } catch (AQWException const&) {
            qwfuzz::Check(value.empty(), "a failed read leaves the output alone");
        }
    }
}

void Settings(CFDataRef bytes, std::set<AQWString> const& keys) {
    try {
        AOstrelTicket plain(bytes);
        AOstrelTicket withHandlers(plain);
        for (CFStringRef codeName : kSettingCodeNames) {
            const AQWString key = AOstrelTicket::ItemKey(AQWString(codeName));
            Read(plain, key);
            Read(withHandlers, key);
            // A throw here must not end the loop over the settings. If the first call throws, the
            // second is skipped for this key only.
            try {
                plain.IsPresent(key);
                withHandlers.IsPresent(key);
            } catch (AQWException const&) {
            }
        }
        // Keys found in the input are used as they stand, without going through ItemKey.
        for (AQWString const& key : keys) Read(withHandlers, key);
        ASettingValueResource sides;
        // This read bypasses the helper because its result matters: whenever the call returns, the
        // value must be an AIntegerValue. An exception goes to the outer handler, which also takes
        // a refusal of the bytes by the constructor.
        withHandlers.Get(AOstrelTicket::ItemKey(AQWString(kSettingCodeNames[kQWTotalSidesImaged])),
                         &sides, AQWString("AIntegerValue"));
        qwfuzz::Check(value_cast<AIntegerValue>(sides) != nullptr, "the total sides always answer");
    } catch (AQWException const&) {
    }
}

void Template(CFDataRef bytes, std::set<AQWString> const& keys) {
    PMTemplateRef pmTemplate = nullptr;
    if (PMTemplateLoadFromXML(bytes, &pmTemplate) != noErr) return;
    // The function makes no delete call of its own after handing the template over with true.
    AOstrelTemplate adapter(pmTemplate, true);
    for (AQWString const& key : keys) {
        for (const char* type : kTypeNames) {
            ValuePick<ASettingValueResource> pick;
            try {
                adapter.GetVariantPick(key, &pick, AQWString(type));
            } catch (AQWException const&) {
                // A pick has two parts, the list and the default, and a throw must leave both
                // empty, as they were before the call.
                qwfuzz::Check(pick.empty() && pick.defaultVal().empty(),
                              "a failed pick leaves the pick alone");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    if (!bytes) return 0;
    std::set<AQWString> keys;
    // The parse may give null. The key set then stays empty, but the well-known settings are still
    // read from the bytes.
    Owned<CFPropertyListRef> form(
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), kCFPropertyListImmutable, nullptr));
    CollectKeys(form.get(), keys, 0);
    Settings(bytes.get(), keys);
    Template(bytes.get(), keys);
    return 0;
}
