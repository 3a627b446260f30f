// A printer information for tests: every answer is configurable, and every call is recorded
// in order, with its arguments.
#ifndef QW_TESTS_DESCRIPTION_PRINTERINFORMATIONTESTSUPPORT_H
#define QW_TESTS_DESCRIPTION_PRINTERINFORMATIONTESTSUPPORT_H

#include <PrintCore/PrintCore.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "description/IPrinterInformation.h"
#include "foundation/AQWString.h"

namespace qwtest {

// Answers the questions of IPrinterInformation from public fields that a test fills in beforehand,
// and logs the calls as text. An override first appends its name, with its arguments if it has
// any, to the call list and then returns the configured field, map entry or function result.
// Because logging comes first, a call is on record even if a configured function throws. Questions
// without a configured answer get a neutral one, such as an empty pick, 0 or a zero resolution, so
// a test sets only what it needs.
class RecordingPrinterInformation : public IPrinterInformation {
public:
    typedef com_qw_dropwell_util_2_3_3::AAttribute AAttribute;

    // A null C string becomes empty text, because building a std::string from a null pointer is
    // undefined.
    static std::string Bytes(AQWString const& text) {
        char const* bytes = text.GetCString(AQWString::GetDefaultEncoding());
        return bytes != nullptr ? bytes : "";
    }

    AQWString GetRegion() override {
        Record("GetRegion");
        return AQWString(region.c_str());
    }
    IAttributeMgr* GetAttributeMgr() override {
        Record("GetAttributeMgr");
        return attributeMgr;
    }
    AAttribute* GetPrinterRootTag() override {
        Record("GetPrinterRootTag");
        return printerRoot;
    }
    bool HasMaximumDetail() override {
        Record("HasMaximumDetail");
        return maximumDetail;
    }
    ASettingValueResource GetResolutionSelector() override {
        Record("GetResolutionSelector");
        return resolutionSelector;
    }
    ValuePick<ASettingValueResource> GetPaperTypeValues() override {
        Record("GetPaperTypeValues");
        return paperTypes;
    }
    ValuePick<ASettingValueResource> GetPrintQualityValues(AQWString const& paperType) override {
        Record("GetPrintQualityValues(" + Bytes(paperType) + ")");
        // Uses find rather than the index operator, so asking about an unknown paper adds no entry
        // to the map the test configured.
        auto found = printQualities.find(Bytes(paperType));
        return found != printQualities.end() ? found->second : ValuePick<ASettingValueResource>();
    }
    int GetMediaNumber(AQWString const& paperType, int selector) override {
        // The selector is recorded but does not affect the answer, which depends on the paper type
        // alone.
        Record("GetMediaNumber(" + Bytes(paperType) + "," + std::to_string(selector) + ")");
        auto found = mediaNumbers.find(Bytes(paperType));
        return found != mediaNumbers.end() ? found->second : 0;
    }
    PMResolution GetInputColorResolution(int media, int quality, int selector) override {
        // The three numbers follow in call order: media 1, quality 2 and selector 3 are logged as
        // "GetInputColorResolution(1,2,3)".
        Record("GetInputColorResolution" + Arguments(media, quality, selector));
        return Resolve(inputColorResolution, media, quality, selector);
    }
    PMResolution GetInputKResolution(int media, int quality, int selector) override {
        Record("GetInputKResolution" + Arguments(media, quality, selector));
        return Resolve(inputKResolution, media, quality, selector);
    }
    PMResolution GetOutputResolution(int media, int quality, int selector) override {
        Record("GetOutputResolution" + Arguments(media, quality, selector));
        return Resolve(outputResolution, media, quality, selector);
    }
    void GetOutputResolutionName(int media, int quality, std::vector<AQWString> const& codes,
                                 AQWString& name) override {
        std::string list;
        // Codes are joined by a bar, since commas already separate the arguments: media 1, quality
        // 2 and codes a and b give "GetOutputResolutionName(1,2,a|b)".
        for (AQWString const& code : codes) list += (list.empty() ? "" : "|") + Bytes(code);
        Record("GetOutputResolutionName(" + std::to_string(media) + "," + std::to_string(quality) +
               "," + list + ")");
        // With no function set, the caller's name keeps whatever it held before the call.
        if (outputResolutionName) name = outputResolutionName(media, quality, codes);
    }
    bool SupportsResolutionSettings() override {
        Record("SupportsResolutionSettings");
        return supportsResolutionSettings;
    }
    int32_t GetAppVersionNumber() override {
        Record("GetAppVersionNumber");
        return appVersionNumber;
    }

    // The calls so far, each with its arguments, e.g. "GetMediaNumber(plain,3)".
    std::vector<std::string> calls;

    std::string region;
    // Borrowed, like the root below: the destructor frees neither, so whoever sets them must keep
    // them alive while they are in use.
    IAttributeMgr* attributeMgr = nullptr;
    AAttribute* printerRoot = nullptr;
    bool maximumDetail = false;
    ASettingValueResource resolutionSelector;
    ValuePick<ASettingValueResource> paperTypes;
    std::map<std::string, ValuePick<ASettingValueResource>> printQualities;  // by paper type
    std::map<std::string, int> mediaNumbers;                                 // by paper type
    // Takes media, quality and selector in that order, so a test can compute a resolution instead
    // of listing every combination.
    typedef std::function<PMResolution(int, int, int)> ResolutionAnswer;
    ResolutionAnswer inputColorResolution;
    ResolutionAnswer inputKResolution;
    ResolutionAnswer outputResolution;
    std::function<AQWString(int, int, std::vector<AQWString> const&)> outputResolutionName;
    bool supportsResolutionSettings = true;
    int32_t appVersionNumber = 0;

    ~RecordingPrinterInformation() override {}

private:
    void Record(std::string const& call) { calls.push_back(call); }
    static std::string Arguments(int media, int quality, int selector) {
        return "(" + std::to_string(media) + "," + std::to_string(quality) + "," +
               std::to_string(selector) + ")";
    }
    // Calling an empty std::function would throw, so an unset answer gives a resolution of 0 by 0
    // instead.
    static PMResolution Resolve(ResolutionAnswer const& answer, int media, int quality,
                                int selector) {
        return answer ? answer(media, quality, selector) : PMResolution{0, 0};
    }
};

}  // namespace qwtest

#endif
