// APaperType::CreateCustomMedia, defined beside the custom media it reads.
#include "media/ACustomMediaType.h"
#include "values/APaperType.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {
// The code name and vendor of every custom media's paper type.
const CFStringRef kCustomMediaName = CFSTR("custom");
}  // namespace

ASettingValueResource APaperType::CreateCustomMedia(ACustomMediaType const& customMedia,
                                                    AJobSettings const* jobSettings) {
    ASettingValueResource factoryMedia = customMedia.GetFactoryMedia(jobSettings);
    APaperType const* factory = value_cast<APaperType>(factoryMedia);
    ASettingValueResource made(factory->Copy());
    APaperType* paperType = value_cast<APaperType>(made);
    paperType->SetCodeName(AQWString(kCustomMediaName));
    // The name is the custom media's own, never one the factory media derives at run time:
    // it is stored with the value and comes back on restore.
    paperType->SetUserName(customMedia.GetPaperName());
    paperType->SetIsRuntimeUserName(false);
    paperType->SetPrinterID(customMedia.GetMediaID());
    paperType->SetCategory(customMedia.GetCategoryID());
    paperType->SetVendor(AQWString(kCustomMediaName));
    paperType->SetCustomMedia(true);
    paperType->SetOriginalMediaName(factory->GetCodeName());
    return made;
}

}  // namespace com_qw_dropwell_util_2_3_3
