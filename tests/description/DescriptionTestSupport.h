// Helpers of the build tests: a printer whose attribute XML is given as text, loaded through
// the attribute manager, with the recording printer information and a parser; and text forms
// of values and picks.
#ifndef QW_TESTS_DESCRIPTION_DESCRIPTIONTESTSUPPORT_H
#define QW_TESTS_DESCRIPTION_DESCRIPTIONTESTSUPPORT_H

#include <memory>
#include <string>

#include "PrinterInformationTestSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrTestSupport.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"

namespace qwtest {

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AJobSettingsParser;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

inline std::string Text(AQWString const& text) {
    char const* bytes = text.GetCString();
    return bytes != nullptr ? bytes : "";
}

inline std::string Code(ASettingValueResource const& value) {
    return value.empty() ? "-" : Text(value.ToCodeString());
}

// "a b / a": the code names of the pick's values, then its default's.
inline std::string PickText(ASetting const& setting, ValuePick<unsigned int> const& pick) {
    std::string out;
    for (unsigned int ref : pick.values()) {
        out += (out.empty() ? "" : " ") + Code(setting.ResolveValueReference(ref));
    }
    return out + " / " + Code(setting.ResolveValueReference(pick.defaultVal()));
}

// The unconditional pick, then each conditional one in entry order, separated by " | ".
inline std::string PicksText(ASetting const& setting) {
    std::string out = PickText(setting, setting.GetDefaultValidValues());
    for (auto const& entry : setting.GetConditionalValidValues()) {
        out += " | " + PickText(setting, entry.second);
    }
    return out;
}

// A printer "printer" below the root element "ostrel" of one XML file.
struct DescribedPrinter {
    // body: the XML inside <printer>, for instance a "job-settings" element.
    explicit DescribedPrinter(std::string const& body)
        : policy(com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy::kOstrel, false) {
        folder.Write("printer.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel><printer>" +
                                        body + "</printer></ostrel>\n");
        mgr.get()->Load(AQWString(folder.Path().c_str()), 0, policy, AQWString("printer.xml"));
        root = mgr.get()->GetAttribute(com_qw_dropwell_util_2_3_3::AAttributePath("ostrel printer"));
        info.attributeMgr = mgr.get();
        info.printerRoot = root;
        info.region = "US";
    }

    AJobSettings& Build() {
        job = parser.CreateJobSettings(info);
        return *job;
    }
    ASetting* Setting(char const* codeName) const {
        return job->SettingFromCodeName(AQWString(codeName));
    }
    std::string Value(char const* codeName) const { return Code(Setting(codeName)->GetValue()); }
    std::string Picks(char const* codeName) const { return PicksText(*Setting(codeName)); }

    TempFolder folder;
    com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy policy;
    MgrOwner mgr = NewMgr();
    com_qw_dropwell_util_2_3_3::AAttribute* root = nullptr;
    RecordingPrinterInformation info;
    AJobSettingsParser parser;
    std::unique_ptr<AJobSettings> job;
};

// One setting element of string values named by `values` (comma-separated), with `extra`
// children (rule blocks, tags) inside it.
inline std::string StringSetting(std::string const& codeName, std::string const& values,
                                 std::string const& extra = "") {
    std::string out = "<" + codeName + "><user-name Type=\"STRING\">" + codeName +
                      "</user-name><value-type Type=\"STRING\">AStringValue</value-type>"
                      "<possible-values>";
    std::string::size_type start = 0;
    while (start <= values.size()) {
        std::string::size_type comma = values.find(',', start);
        if (comma == std::string::npos) comma = values.size();
        std::string const name = values.substr(start, comma - start);
        out += "<" + name + " Type=\"STRING\">" + name + "</" + name + ">";
        start = comma + 1;
    }
    return out + "</possible-values>" + extra + "</" + codeName + ">";
}

// A "job-settings" element of these setting elements.
inline std::string JobSettings(std::string const& settings) {
    return "<job-settings>" + settings + "</job-settings>";
}

inline std::string Block(char const* tag, std::string const& text) {
    return std::string("<") + tag + " Type=\"STRING\">" + text + "</" + tag + ">";
}

}  // namespace qwtest

#endif
