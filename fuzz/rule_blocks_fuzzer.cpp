// Rule blocks from outside bytes: read as a valid-values block and as a single-value block of
// a setting in a small fixed job over a small attribute tree, then every rule that was read is
// evaluated for its value in every combination of the job's values, and its dependencies are
// extracted. Only the rule language's exception and the library's family may come out.
#include <CoreFoundation/CoreFoundation.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributeMgrFactory.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/IAttributeMgr.h"
#include "description/AJSRule.h"
#include "description/AJobSettingsParser.h"
#include "description/IPrinterInformation.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWException.h"
#include "foundation/AutoResource.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// The tree mixes plain values with harder cases: links, a node without a type, an unknown type,
// and a matrix over two settings with a full key, an _ANY_ key and a key that names one axis only.
// The possible values listed here match the first two entries of kSettings, so change both
// together.
const char kPrinterXML[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ostrel>
  <shared><features><borderless Type="BOOLEAN">true</borderless></features></shared>
  <printer Link="ostrel shared">
    <name Type="STRING">Model A</name>
    <untyped>text</untyped>
    <sizes Type="MATRIX" Axes="QWPaperType, QWPrintQuality">
      <plain.normal Type="STRING">pn</plain.normal>
      <_ANY_.draft Type="STRING">ad</_ANY_.draft>
      <photo Type="STRING">short</photo>
    </sizes>
    <by-type><plain><fast Type="STRING">yes</fast></plain></by-type>
    <job-settings>
      <QWPaperType>
        <possible-values>
          <plain><borderless Type="BOOLEAN">false</borderless></plain>
          <photo Link="ostrel shared features"/>
          <matte Type="BOGUS"/>
        </possible-values>
      </QWPaperType>
      <QWPrintQuality><possible-values><normal/><best/><draft/></possible-values></QWPrintQuality>
    </job-settings>
  </printer>
</ostrel>
)";

// Names of the settings and their values, in document order.
const std::vector<std::pair<std::string, std::vector<std::string>>> kSettings = {
    {"QWPaperType", {"plain", "photo", "matte"}},
    {"QWPrintQuality", {"normal", "best", "draft"}},
    {"QWDuplex", {"on", "off"}},
};

// Answers the parser's questions about the printer. Apart from the region, only the attribute
// manager and the root tag carry content; the rest are empty, zero or false, so rule results
// depend on the tree and the job's values.
class FuzzPrinterInformation : public IPrinterInformation {
public:
    AQWString GetRegion() override { return AQWString("EU"); }
    IAttributeMgr* GetAttributeMgr() override { return mgr; }
    AAttribute* GetPrinterRootTag() override { return root; }
    bool HasMaximumDetail() override { return false; }
    ASettingValueResource GetResolutionSelector() override { return ASettingValueResource(); }
    ValuePick<ASettingValueResource> GetPaperTypeValues() override {
        return ValuePick<ASettingValueResource>();
    }
    ValuePick<ASettingValueResource> GetPrintQualityValues(AQWString const&) override {
        return ValuePick<ASettingValueResource>();
    }
    int GetMediaNumber(AQWString const&, int) override { return 0; }
    PMResolution GetInputColorResolution(int, int, int) override { return PMResolution{0, 0}; }
    PMResolution GetInputKResolution(int, int, int) override { return PMResolution{0, 0}; }
    PMResolution GetOutputResolution(int, int, int) override { return PMResolution{0, 0}; }
    void GetOutputResolutionName(int, int, std::vector<AQWString> const&, AQWString&) override {}
    bool SupportsResolutionSettings() override { return false; }
    int32_t GetAppVersionNumber() override { return 0; }

    // Both pointers are borrowed and stay null until World's constructor has loaded the tree.
    IAttributeMgr* mgr = nullptr;
    AAttribute* root = nullptr;
};

// The surroundings the rules are parsed and evaluated in: the loaded tree, the printer answers,
// and a parser holding the job. Building it writes and loads a file, so it is made once and shared
// by all inputs.
struct World {
    World()
        : mgr(AAttributeMgrFactory::Create()), policy(ATravineAttribLoadPolicy::kKestova, false) {
        std::string const folder = qwfuzz::ScratchFolder();
        // The file must exist before Load below. The size drops the array's closing zero byte,
        // which is not part of the XML.
        qwfuzz::WriteFile(folder + "/printer.xml", kPrinterXML, sizeof(kPrinterXML) - 1);
        mgr.get()->Load(AQWString(folder.c_str()), 0, policy, AQWString("printer.xml"));
        mgr.get()->AddPathKey(AQWString("printer-root"), AQWString(""));
        mgr.get()->AddPathKey(AQWString("sizes-key"), AQWString("sizes"));
        info.mgr = mgr.get();
        // The root can only be looked up after the load. The check stops a broken fixture at once,
        // rather than letting inputs run against a null root.
        info.root = mgr.get()->GetAttribute(AAttributePath("ostrel printer"));
        qwfuzz::Check(info.root != nullptr, "the fixed printer loads");

        std::unique_ptr<AJobSettings> job(new AJobSettings(false));
        for (auto const& setting : kSettings) {
            AQWString const codeName(setting.first.c_str());
            job->AddSetting(new ASetting(codeName, codeName, false));
        }
        // The job moves into the parser, so from here on it is reached through GetJob. Job and
        // printer information are set before the data map is reset, and the target's entry is
        // filled after that, so the reset cannot wipe it.
        parser.SetJob(std::move(job));
        parser.SetPrinterInformation(&info);
        parser.ResetSettingDataMap();
        target = parser.GetJob()->SettingFromCodeName(AQWString("QWPaperType"));
        AJobSettingsParser::SettingData& data = (*parser.GetSettingDataMap())[target];
        unsigned int index = 0;
        for (std::string const& value : kSettings[0].second) {
            // The bare subscript is deliberate: it creates an entry for the value with default
            // contents. The line below numbers the names from 0, giving plain 0, photo 1 and matte
            // 2.
            data.values[value];
            data.valueNames[index++] = value;
        }
    }

    // Member order matters: members are destroyed in reverse, so the parser goes before the
    // printer information it points to, and that goes before the attribute manager it borrows.
    AutoResource<IAttributeMgr*, AcquireableTraits<IAttributeMgr*>> mgr;
    ATravineAttribLoadPolicy policy;
    FuzzPrinterInformation info;
    AJobSettingsParser parser;
    ASetting* target = nullptr;
};

// A function-local static is built on the first call, which is the first input, and kept for the
// rest of the process.
World& TheWorld() {
    static World world;
    return world;
}

// Every combination of the job's values, each rule for its own value.
void EvaluateAll(World& world, AJSRule::RulesMap const& rules) {
    // Settings are looked up once, in the order of kSettings, so index i means the same setting
    // here, in choice and in kSettings.
    std::vector<ASetting*> settings;
    for (auto const& setting : kSettings) {
        settings.push_back(
            world.parser.GetJob()->SettingFromCodeName(AQWString(setting.first.c_str())));
    }
    // One index per setting, counted up like an odometer. With 3, 3 and 2 values the loop runs 18
    // times.
    std::vector<size_t> choice(kSettings.size(), 0);
    for (;;) {
        AJSRule::DependencyValues values;
        for (size_t i = 0; i < settings.size(); ++i)
            values[settings[i]] = kSettings[i].second[choice[i]];
        for (auto const& entry : rules) {
            // The try sits inside the loop so that a rule that throws does not keep the remaining
            // rules from being evaluated for this combination.
            try {
                (void)entry.second.Evaluate(values, AQWString("QWPaperType"), entry.first);
            } catch (ParseException const&) {
            } catch (AQWException const&) {
            }
        }
        // Advances the odometer: a digit that reaches its limit returns to 0 and carries on. From
        // {2,0,0} the first digit would become 3, so the next state is {0,1,0}. After {2,2,1} all
        // digits wrap, i reaches 3 and the loop ends.
        size_t i = 0;
        while (i < choice.size() && ++choice[i] == kSettings[i].second.size()) choice[i++] = 0;
        if (i == choice.size()) break;
    }
    // Dependencies are taken from the rule itself, not from the chosen values, so once per rule is
    // enough.
    for (auto const& entry : rules) {
        try {
            std::set<AQWString> names;
            entry.second.ExtractDependencies(names);
        } catch (AQWException const&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    // Built with an explicit length, so zero bytes inside the input stay part of the text.
    std::string const text(reinterpret_cast<char const*>(data), size);
    // The same text goes through both parsers, each with a fresh map, so rules from the first pass
    // cannot affect the positions checked in the second.
    for (bool single : {false, true}) {
        AJSRule::RulesMap rules;
        try {
            if (single) {
                AJSRule::ParseSingleValidValueRuleBlock(text, rules, world.parser, world.target);
            } else {
                AJSRule::ParseValidValuesRuleBlock(text, rules, world.parser, world.target);
            }
        } catch (ParseException const&) {
        }
        // Positions stay dense whatever was read.
        std::set<unsigned int> positions;
        // Equal sizes rule out duplicates, and first 1 with last n rules out gaps. Three rules at
        // 1, 2, 2 give a set of two and fail; 1, 2, 4 give three but end at 4 and fail too. Rules
        // left in the map when parsing threw are held to this as well.
        for (auto const& entry : rules) positions.insert(entry.second.GetPosition());
        qwfuzz::Check(
            positions.size() == rules.size() &&
                (rules.empty() || (*positions.begin() == 1 && *positions.rbegin() == rules.size())),
            "rule positions run from 1 without a gap");
        EvaluateAll(world, rules);
    }
    // The world outlives the input, so the path cache is emptied to keep paths from one input from
    // piling up or influencing the next.
    world.parser.GetPathCache().clear();
    return 0;
}
