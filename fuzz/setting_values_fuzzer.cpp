// Setting values read from fuzzed property-list bytes: the dictionary decodes as each of the
// ten value classes without a crash; a value that comes out is written through the
// dictionary coder and decoded again, equal, and its queries and unique names hold up.
#include "FuzzSupport.h"

#include <vector>

#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "media/AColorSyncProfile.h"
#include "values/ABooleanValue.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/AIntegerValue.h"
#include "values/AOrdinalValue.h"
#include "values/APaperSize.h"
#include "values/APaperSizeUtility.h"
#include "values/APaperSource.h"
#include "values/APaperType.h"
#include "values/AResolutionValue.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"
#include "values/SettingValueConversions.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Each name serves twice in Exercise: as the class to decode as, and as the class of the blank
// probe made for the unique-name calls.
char const* const kTypes[] = {
    ASettingValue::kTypeName,     ABooleanValue::kTypeName,    AStringValue::kTypeName,
    AIntegerValue::kTypeName,     AResolutionValue::kTypeName, AOrdinalValue::kTypeName,
    APaperSize::kTypeName,        APaperSource::kTypeName,     APaperType::kTypeName,
    AColorSyncProfile::kTypeName,
};

// An empty result means the dictionary does not describe a value of this type, which callers treat
// as normal. The decoder is a local, so the value has to be complete once it is constructed.
ASettingValueResource Decode(ADictionary const& dictionary, AQWString const& type) {
    ADictionaryValueDecoder decoder(dictionary);
    return ASettingValueResource(type, &decoder);
}

// Asks the value for every key below, including those that belong to other classes. Return values
// and outputs are ignored: a key that is foreign to the class must simply be survived.
void Query(ISettingValue const* value) {
    ADictionary attributes;
    value->GetAttributes(attributes);
    AQWString text;
    bool flag = false;
    int number = 0;
    double real = 0;
    // The outputs start from defined values and are reused from call to call, so one may still
    // hold an earlier answer; nothing here may rely on them.
    PMRect rect = {0, 0, 0, 0};
    for (CFStringRef tag :
         {kCodeNameTag, kDeviceIDTag, kPaperSizePPDNameTag, kStringValueTag, kProfileURLTag}) {
        value->GetStringForKey(AQWString(tag), text);
    }
    for (CFStringRef tag : {kBooleanValueTag, kPaperSizeIsCustomTag, kPaperSizeFullBleedTag,
                            kPaperSourceSupportCustomSizesTag, kProfileIsCustomTag}) {
        value->GetBooleanForKey(AQWString(tag), flag);
    }
    for (CFStringRef tag : {kIntegerValueTag, kProfileIDTag, kProfileAllowedPixelFormatTag}) {
        value->GetIntegerForKey(AQWString(tag), number);
    }
    value->GetFloatForKey(AQWString(kResolutionHTag), real);
    for (CFStringRef tag : {kPaperSizePaperRectTag, kPaperSourceSupportedSizesTag,
                            kMarginLimitationTag}) {
        value->GetRectForKey(AQWString(tag), rect);
    }
}

// Tries the one dictionary as each class in turn. A value that decodes is queried, written and
// read again, then put through the unique-name calls and the extra steps for its class.
void Exercise(ADictionary const& dictionary) {
    std::vector<ASettingValueResource> sizes;
    for (char const* name : kTypes) {
        const AQWString type(name);
        const ASettingValueResource value = Decode(dictionary, type);
        if (value.empty()) continue;
        qwfuzz::Check(value.type() == type, "a value of the class asked for");
        Query(value.get());

        // The value goes into a new dictionary, so the second decode sees just what the coder
        // wrote. Reusing the fuzzed dictionary could hide a field the coder forgot.
        ADictionary stored;
        ADictionaryValueCoder coder(stored);
        value.Serialize(&coder);
        const ASettingValueResource again = Decode(stored, type);
        // Emptiness is checked first, so a lost value is reported as such and not as an unequal
        // one.
        qwfuzz::Check(!again.empty(), "a written value reads back");
        qwfuzz::Check(again == value, "a written value reads back equal");
        qwfuzz::Check(again.ToUserString() == value.ToUserString(), "the user name reads back");
        // The temporary from ToSimpleCFType lives to the end of the full expression, so the
        // pointer taken with get() stays valid during the conversion back.
        qwfuzz::Check(FromSimpleCFType(ToSimpleCFType(value).get(), type) == value,
                      "the simple form reads back equal");

        // Unique names: the probe and the finalised copy never fail.
        const AQWString unique = value.get()->GetUniqueName();
        // A blank value of the same class is filled from the unique name and then again from the
        // user name, so the second call also meets state left by the first.
        ASettingValueResource probe(ACRSettingValue::Create(name));
        probe.get()->InitializeFromUniqueName(unique);
        probe.get()->InitializeFromUniqueName(value.ToUserString());
        // Finalising changes the value it is called on, so it runs on a clone; the decoded value
        // is still needed unchanged by the steps below.
        ASettingValueResource copy = value.Clone();
        copy.get()->FinalizeFromUniqueName(value.ToUserString());
        copy.get()->FinalizeFromUniqueName(unique);
        if (type == AQWString(APaperSize::kTypeName)) sizes.push_back(value);
        if (type == AQWString(APaperSource::kTypeName)) {
            auto* tray = value_cast<APaperSource>(value);
            // The tray is asked about a custom size built here, because the input dictionary
            // yields a tray or a size independently of each other. The answer is not checked.
            ASettingValueResource size(ACRSettingValue::Create(APaperSize::kTypeName));
            value_cast<APaperSize>(size)->SetCodeName(AQWString(kCustomPaperSizeCodeName));
            tray->SupportsPaperSize(value_cast<APaperSize>(size));
        }
        if (type == AQWString(AColorSyncProfile::kTypeName)) {
            auto const* profile = value_cast<AColorSyncProfile>(value);
            auto const* back = value_cast<AColorSyncProfile>(again);
            qwfuzz::Check(back->GetID() == profile->GetID() &&
                              back->GetAllowedPixelFormats() == profile->GetAllowedPixelFormats() &&
                              back->GetURL() == profile->GetURL(),
                          "a colour profile reads back with its id, formats and URL");
            // The exception is accepted only for an id below 0 or above 44459. Ids 0 and 44459
            // must therefore succeed, while 44460 may throw. An out-of-range id that does not
            // throw is not reported.
            try {
                profile->GetCMProfileID();
            } catch (AQWInternalException const&) {
                qwfuzz::Check(profile->GetID() < 0 || profile->GetID() > 44459,
                              "only ids out of range have no qualifier");
            }
        }
        if (type == AQWString(APaperType::kTypeName)) {
            // PMRect runs top, left, bottom, right, so this is a sheet 612 wide and 792 high with
            // a margin of 9 on each side: 792 - 9 = 783 and 612 - 9 = 603.
            value_cast<APaperType>(value)->AreMarginsValid(PMRect{0, 0, 792, 612},
                                                           PMRect{9, 9, 783, 603});
        }
    }
    // This runs after the type loop because the search wants the full list of sizes. APaperSize
    // occurs once in kTypes, so the list has at most one entry and the size is searched for among
    // itself.
    for (ASettingValueResource const& size : sizes) {
        ASettingValueResource result;
        APaperSizeUtility::GetBorderlessAnalog(sizes, size, result);
    }
}

}  // namespace

// The libFuzzer start-up hook; no set-up is needed, and the arguments are left as they are.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qwfuzz::Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    // A bad-parameter exception is an accepted answer to unsuitable bytes, whether from building
    // the dictionary or from the calls in Exercise. Other exceptions leave the function and end
    // the run as a finding.
    try {
        Exercise(ADictionary::FromPropertyList(bytes.get()));
    } catch (AQWBadParameterException const&) {
    }
    return 0;
}
