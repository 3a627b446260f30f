// A settings container over a map of code names to values, with failures injected per code
// name, that records what is asked of it.
#ifndef QW_TESTS_ENGINE_CONTAINERTESTSUPPORT_H
#define QW_TESTS_ENGINE_CONTAINERTESTSUPPORT_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/ISettingsContainer.h"

namespace engine_test {

class AMapContainer : public com_qw_dropwell_util_2_3_3::ISettingsContainer {
public:
    // Looks only at entries and leaves no trace in reads, so a test can tell a presence check from
    // a read.
    bool IsSettingPresent(ASetting const& setting) const override {
        const std::string code = setting.GetCodeName().GetCString();
        Fail(presentFailures, code);
        return entries.count(code) != 0;
    }
    bool ReadSettingValue(ASetting const& setting, ASettingValueResource& value) const override {
        const std::string code = setting.GetCodeName().GetCString();
        // Recorded before the injected failure runs, so reads also holds the attempts that threw
        // or found nothing.
        reads.push_back(code);
        Fail(readFailures, code);
        const auto found = entries.find(code);
        // A missing entry is an answer of false, not an exception, and leaves value untouched.
        if (found == entries.end()) return false;
        value = found->second;
        return true;
    }
    bool WriteSettingValue(ASetting const& setting, ASettingValueResource const& value) override {
        const std::string code = setting.GetCodeName().GetCString();
        // Runs before the record and the store, so a write that throws changes neither writes nor
        // entries.
        Fail(writeFailures, code);
        writes.push_back(code);
        entries[code] = value;
        return true;
    }
    com_qw_dropwell_util_2_3_3::IKeyValueAccessor* QueryKeyValueAccessor() const override {
        return nullptr;
    }
    // The counter is plain bookkeeping: reaching zero deletes nothing, so the test keeps ownership
    // of the container and may compare count with its starting value of 1.
    int64_t AddRef() const override { return ++count; }
    int64_t Release() const override { return --count; }

    std::map<std::string, ASettingValueResource> entries;
    // Run (and expected to throw) when the code name is asked for.
    std::map<std::string, std::function<void()> > presentFailures;
    std::map<std::string, std::function<void()> > readFailures;
    std::map<std::string, std::function<void()> > writeFailures;
    // Mutable because ReadSettingValue is const and still has to record.
    mutable std::vector<std::string> reads;
    std::vector<std::string> writes;
    mutable int64_t count = 1;

private:
    static void Fail(std::map<std::string, std::function<void()> > const& failures,
                     std::string const& code) {
        const auto found = failures.find(code);
        // A function that returns instead of throwing lets the call go on as usual.
        if (found != failures.end()) found->second();
    }
};

}  // namespace engine_test

#endif
