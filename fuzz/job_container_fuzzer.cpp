// Bytes as a settings container's answers (entries, unknown values, failures of every kind)
// read into a small job whose valid values the bytes also choose, then repaired and written
// back: the read must skip or stop as it should, and no outcome may leave a temporary value.
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/ISettingsContainer.h"
#include "foundation/AQWException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/ACRSettingValue.h"
#include "values/ASettingValue.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Setting i is called kNames[i] throughout, so the list needs at least kSettings names.
const char* const kNames[] = {"A", "B", "C", "D", "E"};
const int kSettings = 5;
const int kValues = 3;

ASettingValueResource Value(std::string const& name) {
    // The downcast relies on kTypeName being the type asked for; the two must be changed together.
    auto* value = static_cast<ASettingValue*>(ACRSettingValue::Create(ASettingValue::kTypeName));
    value->SetCodeName(AQWString(name.c_str()));
    return ASettingValueResource(value);
}

// Setting 2 and value 1 give "C1".
std::string ValueName(int setting, int value) {
    return std::string(kNames[setting]) + std::to_string(value);
}

class ABytes {
public:
    ABytes(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    // Past the end it yields zeros, so inputs of every length work: a zero mask means no
    // dependencies and a zero answer means no entry. The bytes are not copied and must outlive the
    // reader.
    unsigned Next() { return fAt < fSize ? fData[fAt++] : 0; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fAt = 0;
};

// One answer per code name: an entry, or a failure thrown when asked.
class AFuzzContainer : public ISettingsContainer {
public:
    bool IsSettingPresent(ASetting const& setting) const override {
        return fEntries.count(setting.GetCodeName().GetCString()) != 0;
    }
    bool ReadSettingValue(ASetting const& setting, ASettingValueResource& value) const override {
        const std::string code = setting.GetCodeName().GetCString();
        const auto failure = fFailures.find(code);
        // A failure takes precedence over an entry of the same name. When neither exists, the
        // answer is false and the caller's value stays untouched.
        if (failure != fFailures.end()) Throw(failure->second);
        const auto found = fEntries.find(code);
        if (found == fEntries.end()) return false;
        value = found->second;
        return true;
    }
    bool WriteSettingValue(ASetting const& setting, ASettingValueResource const& value) override {
        fEntries[setting.GetCodeName().GetCString()] = value;
        return true;
    }
    IKeyValueAccessor* QueryKeyValueAccessor() const override { return nullptr; }
    // The container lives on the fuzz entry's stack, so the counts are constant and no release can
    // delete it.
    int64_t AddRef() const override { return 1; }
    int64_t Release() const override { return 1; }

    // Printing Manager statuses the read skips, a value not found (skipped), statuses that
    // end the read, and foreign exceptions.
    static void Throw(unsigned kind) {
        // Indexed by kind. The 0 at index 3 only fills the gap, because that kind has already
        // thrown the not-found exception.
        static const OstrelError codes[] = {-9589, -9583, -30893, 0, -50, -108};
        if (kind == 3) throw AQWNotFoundException();
        if (kind < 6) throw AQWException(codes[kind], nullptr, 0, nullptr);
        if (kind == 6) throw std::runtime_error("container");
        // Not derived from std::exception, so neither handler around the read matches it; it would
        // end the process if ReadFromContainer let it through.
        throw 1;
    }

    std::map<std::string, ASettingValueResource> fEntries;
    std::map<std::string, unsigned> fFailures;
};

// Compares each setting's current value with the one the job saves for it; a value set only for
// the time being shows up as a difference. A setting absent from the saved state makes at() throw
// instead of answering false.
bool NoTemporaryValues(AJobSettings const& job) {
    std::map<AQWString, AQWString> stored;
    job.SaveJobSettingsState(stored);
    for (ASetting const* setting : job) {
        if (setting->GetValue().ToCodeString() != stored.at(setting->GetCodeName())) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes are used in a fixed order, first dependencies, picks and weights, then the container's
    // answers. Changing that order changes what existing corpus inputs mean.
    ABytes bytes(data, size);
    AJobSettings job(false);
    std::vector<ASetting*> settings;
    for (int i = 0; i < kSettings; ++i) {
        std::unique_ptr<ASetting> setting(
            new ASetting(AQWString(kNames[i]), AQWString(kNames[i]), false));
        ValuePick<ASettingValueResource> pick;
        for (int v = 0; v < kValues; ++v) pick.values().push_back(Value(ValueName(i, v)));
        pick.defaultVal() = pick.values().front();
        setting->SetDefaultValidValues(pick);
        setting->SetValue(pick.values().front(), false, false);
        job.AddSetting(setting.get());
        settings.push_back(setting.release());
    }
    // Each setting depends on the settings the bytes name (cycles included), and under each
    // combination of one dependency's values admits the values the bytes choose.
    for (int i = 0; i < kSettings; ++i) {
        // Bit j makes setting i depend on setting j, and its own bit is ignored. For A, a mask of
        // 6 names B and C, and B, the lowest, becomes the one whose values condition the picks.
        const unsigned mask = bytes.Next();
        ASetting* first = nullptr;
        for (int j = 0; j < kSettings; ++j) {
            if (j == i || (mask & (1u << j)) == 0) continue;
            job.AddDependency(settings[j], settings[i]);
            if (first == nullptr) first = settings[j];
        }
        // Also skips the weight, so a setting without dependencies uses one byte and one with them
        // uses five.
        if (first == nullptr) continue;
        // Value references count from 1 here, while the names made by ValueName count from 0.
        for (unsigned r = 1; r <= kValues; ++r) {
            // The low three bits choose the values and the rest choose the default. A choice of 13
            // admits values 0 and 2 with value 1 as default, so the default may lie outside the
            // admitted values.
            const unsigned choice = bytes.Next();
            ValuePick<ASettingValueResource> pick;
            for (int v = 0; v < kValues; ++v) {
                if ((choice & (1u << v)) != 0) pick.values().push_back(Value(ValueName(i, v)));
            }
            if (pick.values().empty()) continue;
            pick.defaultVal() = Value(ValueName(i, static_cast<int>((choice >> 3) % kValues)));
            ValueRefSet set = {{first, r}};
            settings[i]->SetValidValues(set, pick);
        }
        // Gives 1 to 30, never 0, which the weight check after the read relies on.
        settings[i]->SetWeight(1 + bytes.Next() % 30);
    }
    AFuzzContainer container;
    for (int i = 0; i < kSettings; ++i) {
        // Below 64 the container has no entry, up to 159 a known value, up to 191 an unknown one,
        // and from 192 a failure. So 100 gives value 1 and 200 gives failure kind 0.
        const unsigned answer = bytes.Next();
        if (answer < 64) continue;
        if (answer < 160) {
            container.fEntries[kNames[i]] = Value(ValueName(i, static_cast<int>(answer % kValues)));
        } else if (answer < 192) {
            container.fEntries[kNames[i]] = Value("unknown");
        } else {
            container.fFailures[kNames[i]] = answer % 8;
        }
    }
    try {
        job.ReadFromContainer(container, true);
    } catch (AQWException const& failure) {
        // Failure kinds 0 to 2 carry the first three codes and must be skipped by the read, so
        // none of them may surface. Kinds 4 and 5 may end it.
        qwfuzz::Check(failure.GetCode() != -9589 && failure.GetCode() != -9583 &&
                          failure.GetCode() != -30893 && failure.GetCode() != -43,
                      "a skipped status ended the read");
    } catch (std::exception const&) {
    }
    // Runs after a completed read and after one cut short by an exception alike.
    qwfuzz::Check(NoTemporaryValues(job), "temporary value after the read");
    for (ASetting const* setting : job) {
        qwfuzz::Check(setting->GetWeight() >= 1, "weight lost");
    }
    try {
        // The bytes can set up cycles and picks that contradict each other, so finding no valid
        // combination is an accepted answer.
        job.MakeValid(false, false);
    } catch (AQWNotFoundException const&) {
    }
    qwfuzz::Check(NoTemporaryValues(job), "temporary value after the repair");
    job.WriteToContainer(true, container, nullptr, nullptr);
    return 0;
}
