// RegionUtils: the table of region names and its list, made once.
#include "description/RegionUtils.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr std::size_t kRegionCount = 6;

// The names end with a null entry, which the list never reads.
CFStringRef const kRegionNames[kRegionCount + 1] = {
    CFSTR("US-English"),
    CFSTR("Canada-French"),
    CFSTR("Intl-English"),
    CFSTR("Japan-Japanese"),
    CFSTR("Europe-other"),
    CFSTR("Brazil-Portugus"),
    nullptr,
};

std::vector<AQWString> MakeRegionNames() {
    std::vector<AQWString> names;
    names.reserve(kRegionCount);
    for (std::size_t index = 0; index < kRegionCount; ++index)
        names.emplace_back(kRegionNames[index], kQWStringCategoryImmutable);
    return names;
}

}  // namespace

std::vector<AQWString> const& RegionUtils::GetPossibleRegionNames() {
    // A function-local static is initialised once, other first callers waiting for it; it is
    // destroyed when the library is unloaded.
    static std::vector<AQWString> const sNames = MakeRegionNames();
    return sNames;
}

}  // namespace com_qw_dropwell_util_2_3_3
