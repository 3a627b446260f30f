// Helpers of the rule-language tests: a parser over a job of named settings and the printer
// information above, and a text form of parsed trees.
#ifndef QW_TESTS_DESCRIPTION_RULETESTSUPPORT_H
#define QW_TESTS_DESCRIPTION_RULETESTSUPPORT_H

#include <initializer_list>
#include <memory>
#include <string>

#include "PrinterInformationTestSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AttributeMgrTestSupport.h"
#include "attributes/AttributeTestSupport.h"
#include "description/AJSRule.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"

namespace qwtest {

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AJobSettingsParser;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;

// A parser whose job holds the named settings, with the recording printer information.
struct RuleParser {
    explicit RuleParser(std::initializer_list<char const*> codeNames = {
                            "QWDuplex", "QWColorMode", "QWPaperType", "QWPrintQuality"}) {
        std::unique_ptr<AJobSettings> job(new AJobSettings(false));
        for (char const* codeName : codeNames) {
            job->AddSetting(new ASetting(AQWString(codeName), AQWString(codeName), false));
        }
        parser.SetJob(std::move(job));
        parser.SetPrinterInformation(&info);
        parser.ResetSettingDataMap();
    }
    ASetting* Setting(char const* codeName) const {
        return parser.GetJob()->SettingFromCodeName(AQWString(codeName));
    }
    // A record for the setting with these value names, in document order.
    AJobSettingsParser::SettingData& Record(char const* codeName,
                                            std::initializer_list<char const*> valueNames) {
        AJobSettingsParser::SettingData& data = (*parser.GetSettingDataMap())[Setting(codeName)];
        for (char const* name : valueNames) {
            data.valueNames[static_cast<unsigned int>(data.values.size())] = name;
            data.values[name];
        }
        return data;
    }

    RecordingPrinterInformation info;
    AJobSettingsParser parser;
};

// The printer of tests/fixtures/xml/rules/printer.xml, loaded through the attribute manager
// with the keywords "printer-root" (the start node itself) and "sizes-key" ("sizes"), and a
// parser whose job holds the settings its description and rules name.
struct PrinterFixture : RuleParser {
    PrinterFixture()
        : RuleParser({"QWDuplex", "QWPaperType", "QWPrintQuality", "QWMediaSize", "QWNoAxes",
                      "QWNotMatrix", "QWNoMatrix"}) {
        mgr.get()->Load(AQWString(QW_FIXTURES_DIR "/xml/rules"), 0, policy,
                        AQWString("printer.xml"));
        mgr.get()->AddPathKey(AQWString("printer-root"), AQWString(""));
        mgr.get()->AddPathKey(AQWString("sizes-key"), AQWString("sizes"));
        root = mgr.get()->GetAttribute(AAttributePath("ostrel printer"));
        info.attributeMgr = mgr.get();
        info.printerRoot = root;
        info.region = "EU";
    }
    AAttribute* At(char const* path) const {
        return root->GetRelativeChild(AAttributePath(path), true);
    }

    KeepAllPolicy policy;
    MgrOwner mgr = NewMgr();
    AAttribute* root = nullptr;
};

// "(op child ...)" for operators, the token's text for leaves, a set as its braces; setting
// identifiers are marked with "@", paths with "p:", values with "v:", "*" stays as it is.
inline std::string Render(AJSRule const& rule, JSParseTree const& node) {
    if (node.children.empty()) {
        std::string text = rule.GetTokenText(node.value);
        switch (node.value.subkind) {
            case kSettingIdentifier:
                return "@" + text;
            case kPathIdentifier:
                return "p:" + text;
            case kValueIdentifier:
                return "v:" + text;
            default:
                return text;
        }
    }
    std::string out = "(" + std::string(kTokenNames[node.value.kind]);
    for (JSParseTree const& child : node.children) out += " " + Render(rule, child);
    return out + ")";
}

inline std::string Render(AJSRule const& rule) {
    return rule.HasTree() ? Render(rule, *rule.GetTree()) : "<none>";
}

}  // namespace qwtest

#endif
