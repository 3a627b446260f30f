// The value for the running system version.
#include "heuristics/AJSGetValueMacOSVersionHeuristic.h"

#include <CoreServices/CoreServices.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWException.h"
#include "foundation/AQWString.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AQWException;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

AJSGetValueMacOSVersionHeuristic::AClassFactory<AJSGetValueMacOSVersionHeuristic>
    AJSGetValueMacOSVersionHeuristic::sFactory("AJSGetValueMacOSVersionHeuristic");

namespace {
const bool sRegistered = (AJSGetValueMacOSVersionHeuristic::sFactory.Register(), true);

std::string IntegerCodeName(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "i%d", n);
    return text;
}

// The number of a code name written "i" and a decimal integer, exactly as "i%d" writes it.
bool IntegerOfCodeName(ASettingValueResource const& value, int& number) {
    if (value.empty()) {
        return false;
    }
    std::string text;
    try {
        text = value.ToCodeString().GetCString();
    } catch (AQWException const&) {
        return false;
    }
    if (text.size() < 2 || text.size() > 12 || text[0] != 'i') {
        return false;
    }
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str() + 1, &end, 10);
    if (*end != '\0' || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    if (IntegerCodeName(static_cast<int>(parsed)) != text) {
        return false;
    }
    number = static_cast<int>(parsed);
    return true;
}

}  // namespace

int AJSGetValueMacOSVersionHeuristic::VersionNumber(SInt32 systemVersion) {
    const unsigned int r = static_cast<unsigned int>(systemVersion);
    unsigned int major = r >> 8;
    if (major > 15) {
        major = (major & 0xF) + (r >> 12) * 10;
    }
    const unsigned int minor = (r >> 4) & 0xF;
    return static_cast<int>(major * 10 + minor);
}

void AJSGetValueMacOSVersionHeuristic::InitializeMatchingOSVersion() {
    AJobSettings const* job = GetJobSettings();
    if (!fMatchingValue.empty() || job == nullptr) {
        return;
    }
    SInt32 version = 0;
    Gestalt(gestaltSystemVersion, &version);
    const int n = VersionNumber(version);
    ASetting const* setting = job->SettingFromCodeName(GetSettingCodeName());

    // The numbers the setting's integer code names carry, over the values the lookup by code
    // name visits; the search "n, n + step, ..." can only end at one of them, so it goes
    // straight to the nearest on its side and ends at once when there is none.
    std::set<int> numbers;
    setting->FindMatchingValue(
        ASettingValueResource(),
        [&numbers](ASettingValueResource const& candidate, ASettingValueResource const&) {
            int number = 0;
            if (IntegerOfCodeName(candidate, number)) {
                numbers.insert(number);
            }
            return false;
        });
    std::set<int>::const_iterator nearest;
    if (n <= 103) {
        nearest = numbers.lower_bound(n);
    } else {
        nearest = numbers.upper_bound(n);
        nearest = nearest == numbers.begin() ? numbers.end() : std::prev(nearest);
    }
    if (nearest == numbers.end()) {
        return;
    }
    fMatchingValue =
        setting->FindValueMatchingCodeName(AQWString(IntegerCodeName(*nearest).c_str()));
}

void AJSGetValueMacOSVersionHeuristic::ExecuteGetValue(ASettingValueResource& value) {
    InitializeMatchingOSVersion();
    if (!fMatchingValue.empty()) {
        value = fMatchingValue;
    }
}
