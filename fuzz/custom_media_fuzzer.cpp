// Custom media read from fuzzed property-list bytes, as one custom-media dictionary or as a
// list of them: records are built or refused with a library exception, chains resolve to a
// media's own "ParentID" or to that of a media up its chain, the best profile answers a level
// for each gloss-enhancement word, and placeholder names (fixed ones and the media's own texts)
// are matched against a small fixed job, whose paper types may stand for the factory media.
// The same bytes as an ICC-profile qualifier: a text that decodes to an id encodes back to
// itself.
#include <CoreFoundation/CoreFoundation.h>

#include <set>
#include <vector>

#include "../tests/media/MediaJobSupport.h"
#include "FuzzSupport.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "media/ACustomMediaType.h"
#include "media/AICCProfileQualifier.h"
#include "values/APaperType.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwfuzz::Owned;

CFStringRef const kGlossWords[] = {CFSTR("UNDEFINED"), CFSTR("INKEDAREA"), CFSTR("FULLPAGE"),
                                   CFSTR("fullpage"), CFSTR("")};

// Builds the record of a property-list object, or answers false when it is refused.
bool Build(CFTypeRef object, std::vector<ACustomMediaType>& list) {
    if (object == nullptr || CFGetTypeID(object) != CFDictionaryGetTypeID()) return false;
    try {
        list.push_back(ACustomMediaType(ADictionary(static_cast<CFDictionaryRef>(object))));
        return true;
    } catch (AQWException const&) {
        return false;
    }
}

void CheckBestProfiles(ACustomMediaType const& media) {
    for (CFStringRef word : kGlossWords) {
        int id = -12345;
        AQWString url;
        const int level = media.FindBestProfile(AQWString(word), id, url);
        qwfuzz::Check(level >= 0 && level <= 2, "a level of 0, 1 or 2");
        if (level == 0) qwfuzz::Check(url.IsEmpty(), "nothing chosen, no URL");
        if (level > 0) qwfuzz::Check(id != -12345, "a chosen id");
    }
}

mediatest::AMediaJob* sJob = nullptr;  // kept for the process

CFStringRef const kPlaceholders[] = {CFSTR("dummy-"),
                                     CFSTR("dummy-Profile_true"),
                                     CFSTR("dummy-Profile_false"),
                                     CFSTR("dummy-BlackInk_false-Borderless_true"),
                                     CFSTR("dummy-Borderless_false-"),
                                     CFSTR("dummy"),
                                     CFSTR("xxxxxx"),
                                     CFSTR("")};

void MatchAgainstTheJob(ACustomMediaType const& media) {
    AJobSettings const* job = sJob->job.get();
    for (CFStringRef name : kPlaceholders) media.MatchCustomMediaToDummyName(AQWString(name), job);
    for (AQWString const& text : {media.GetPaperName(), media.GetMediaID(), media.GetCategoryID(),
                                  media.GetQualityDefault(), media.GetGlossEnhancementDefault()}) {
        media.MatchCustomMediaToDummyName(text, job);
        media.MatchCustomMediaToDummyName(AQWString("dummy-") + text, job);
    }
    try {
        ASettingValueResource made = APaperType::CreateCustomMedia(media, job);
        qwfuzz::Check(value_cast<APaperType>(made)->GetPrinterID() == media.GetMediaID(),
                      "the custom paper type carries the media's id");
    } catch (AQWException const&) {
    }
}

void Exercise(std::vector<ACustomMediaType>& list) {
    for (ACustomMediaType& media : list) media.InitializeFactoryOriginal(list);
    std::set<AQWString> parents;
    for (ACustomMediaType const& media : list) parents.insert(media.GetOriginalMediaID());
    for (ACustomMediaType& media : list) {
        // Resolved media keep their answer; an empty factory original media id (a "ParentID"
        // of "") reads as unresolved, so such a media is resolved again.
        const AQWString factory = media.GetFactoryOriginalMediaID();
        media.InitializeFactoryOriginal(list);
        qwfuzz::Check(factory.IsEmpty() || factory == media.GetFactoryOriginalMediaID(),
                      "resolved once");
        qwfuzz::Check(parents.count(factory) == 1, "the factory original is some media's ParentID");
        CheckBestProfiles(media);
        MatchAgainstTheJob(media);
        for (CFStringRef value : {CFSTR("true"), CFSTR("false")}) {
            media.IsValueValidForProfile(AQWString(value), nullptr);
        }
    }
}

void Qualifier(const uint8_t* data, size_t size) {
    Owned<CFStringRef> text(CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(size),
                                                    kCFStringEncodingUTF8, false));
    if (!text) return;
    const AQWString qualifier(text.get());
    const int id = AICCProfileQualifier::ToProfileID(qualifier);
    if (id < 0) return;
    qwfuzz::Check(id <= AICCProfileQualifier::kMaxProfileID, "an id in range");
    qwfuzz::Check(AICCProfileQualifier::FromProfileID(id) == qualifier, "encodes back equal");
    AICCProfileQualifier::ColorSyncProfileID(qualifier);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sJob = new mediatest::AMediaJob();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Qualifier(data, size);
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    Owned<CFPropertyListRef> top(CFPropertyListCreateFromXMLData(
        nullptr, bytes.get(), kCFPropertyListMutableContainersAndLeaves, nullptr));
    if (!top) return 0;
    std::vector<ACustomMediaType> list;
    if (CFGetTypeID(top.get()) == CFArrayGetTypeID()) {
        CFArrayRef entries = static_cast<CFArrayRef>(top.get());
        for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i) {
            Build(CFArrayGetValueAtIndex(entries, i), list);
        }
    } else {
        Build(top.get(), list);
    }
    Exercise(list);
    return 0;
}
