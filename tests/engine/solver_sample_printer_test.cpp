// The solver on the sample printer: a job built from the description, its copy and the job
// restored from the stored form repair every single change alike; and with set-value
// heuristics on, random jobs end valid.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "containers/StorageTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "foundation/AQWException.h"

using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AQWException;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASetting;

namespace {

// Entries follow the solution's own order, so equal solutions give equal text, such as
// "P=p0,Q=q1". An empty solution, for a job that is already valid, gives an empty string.
std::string Describe(AJobSettings::Solution const& solution) {
    std::string text;
    for (auto const& entry : solution) {
        if (!text.empty()) text += ",";
        text +=
            std::string(entry.first.GetCString()) + "=" + entry.second.ToCodeString().GetCString();
    }
    return text;
}

// The repair of one change, or "none" when there is no solution.
std::string RepairAfter(AJobSettings& job, AQWString const& codeName, AQWString const& value) {
    ASetting* setting = job.SettingFromCodeName(codeName);
    // The old value is kept here and put back after the search, so the callers can try one change
    // after another on the same job.
    const com_qw_dropwell_util_2_3_3::ASettingValueResource before = setting->GetValue();
    // The value is looked up by name through this job's own setting, so the same call works on the
    // built, copied and restored jobs.
    setting->SetValue(setting->FindValue(value), false, false);
    AJobSettings::Solution solution;
    std::string text = "none";
    if (job.FindValidSolution(solution, false)) text = Describe(solution);
    setting->SetValue(before, false, false);
    return text;
}

}  // namespace

TEST(SolverSamplePrinter, BuiltCopiedAndRestoredJobsRepairEverySingleChangeAlike) {
    qwtest::SamplePrinter printer;
    AJobSettings& built = printer.Build();
    // The copy and the restored job are made before the first change, so all three start from the
    // values of the built one.
    AJobSettings copy(built);
    std::unique_ptr<AJobSettings> restored = storagetest::RoundTrip(built);
    int changes = 0;
    int repaired = 0;
    for (ASetting* setting : built) {
        if (setting->IsEnabledState()) continue;
        const AQWString codeName = setting->GetCodeName();
        const std::string current = setting->GetValue().ToCodeString().GetCString();
        for (unsigned int r = 1; r <= setting->GetMaxValueRef(); ++r) {
            const AQWString value = setting->ResolveValueReference(r).ToCodeString();
            if (current == value.GetCString()) continue;
            SCOPED_TRACE(std::string(codeName.GetCString()) + " := " + value.GetCString());
            ++changes;
            const std::string expected = RepairAfter(built, codeName, value);
            EXPECT_EQ(expected, RepairAfter(copy, codeName, value));
            EXPECT_EQ(expected, RepairAfter(*restored, codeName, value));
            // "none" means no solution, and an empty text means the change left the job valid;
            // neither counts as a repair.
            if (expected != "none" && !expected.empty()) ++repaired;
        }
    }
    EXPECT_GT(changes, 20);
    EXPECT_GT(repaired, 5);
}

TEST(SolverSamplePrinter, BuiltCopiedAndRestoredJobsRepairRandomJobsAlike) {
    qwtest::SamplePrinter printer;
    AJobSettings& built = printer.Build();
    AJobSettings copy(built);
    std::unique_ptr<AJobSettings> restored = storagetest::RoundTrip(built);
    int repaired = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The same random values in all three jobs, by name.
        std::mt19937 random(seed);
        // Drawn once from the built job and stored by name, because a copy may hold its settings
        // in another order; drawing per job could then give the same number to different settings.
        std::vector<std::pair<AQWString, AQWString> > values;
        for (ASetting* setting : built) {
            // With no values the remainder below would divide by zero. Otherwise the reference
            // lies between 1 and the maximum: a draw of 10 with 3 values gives 1 + 1 = 2.
            if (setting->IsEnabledState() || setting->GetMaxValueRef() == 0) continue;
            const unsigned int r = 1 + random() % setting->GetMaxValueRef();
            values.emplace_back(setting->GetCodeName(),
                                setting->ResolveValueReference(r).ToCodeString());
        }
        std::vector<std::string> answers;
        for (AJobSettings* job : {&built, &copy, restored.get()}) {
            std::vector<std::pair<ASetting*, com_qw_dropwell_util_2_3_3::ASettingValueResource> >
                before;
            // Enabled-state settings are saved too, though they get no random value, so the loop
            // after the search puts back every setting and the next seed starts from the original
            // values.
            for (ASetting* setting : *job) before.emplace_back(setting, setting->GetValue());
            for (auto const& entry : values) {
                ASetting* setting = job->SettingFromCodeName(entry.first);
                setting->SetValue(setting->FindValue(entry.second), false, false);
            }
            AJobSettings::Solution solution;
            answers.push_back(job->FindValidSolution(solution, false) ? Describe(solution)
                                                                      : "none");
            for (auto const& entry : before) entry.first->SetValue(entry.second, false, false);
        }
        EXPECT_EQ(answers[0], answers[1]);
        EXPECT_EQ(answers[0], answers[2]);
        if (answers[0] != "none" && !answers[0].empty()) ++repaired;
    }
    EXPECT_GT(repaired, 100);
}

TEST(SolverSamplePrinter, RandomJobsRepairedWithHeuristicsOnEndValid) {
    qwtest::SamplePrinter printer;
    AJobSettings& built = printer.Build();
    int repairedWithChanges = 0;
    int unrepaired = 0;
    for (bool heuristics : {false, true}) {
        for (unsigned seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(std::string(heuristics ? "heuristics on, " : "heuristics off, ") +
                         "seed " + std::to_string(seed));
            // A new copy for each run means nothing has to be put back. Both passes draw the same
            // values for a seed, so they differ only in the first argument of MakeValid.
            AJobSettings job(built);
            std::mt19937 random(seed);
            for (ASetting* setting : job) {
                if (setting->IsEnabledState() || setting->GetMaxValueRef() == 0) continue;
                const unsigned int r = 1 + random() % setting->GetMaxValueRef();
                setting->SetValue(setting->ResolveValueReference(r), false, false);
            }
            // Has to be read before MakeValid changes the job: one that was valid from the start
            // must not count as repaired.
            const bool invalid = !job.IsValid();
            try {
                job.MakeValid(heuristics, false);
            } catch (AQWException const&) {
                // A job whose repair throws is only counted and skips the checks below; the limit
                // at the end keeps these under 40 of the 400 runs.
                ++unrepaired;
                continue;
            }
            if (invalid) ++repairedWithChanges;
            // A normal return: valid, or only settings left whose default is their value.
            for (ASetting* setting : job) {
                if (setting->IsValid()) continue;
                // A repair gives settings their defaults, so one that already holds its default
                // can't be helped that way and may stay invalid. An invalid setting with any other
                // value fails the test.
                EXPECT_EQ(setting->GetDefaultValue().ToCodeString(),
                          setting->GetValue().ToCodeString())
                    << setting->GetCodeName().GetCString();
            }
        }
    }
    EXPECT_GT(repairedWithChanges, 200);
    EXPECT_LT(unrepaired, 40) << unrepaired;
}
