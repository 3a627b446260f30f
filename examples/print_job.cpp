// print_job: one print job's road through libqwutils, as a driver module walks it.
//
//   print_job <printer bundle> [cache file]
//
// Loads the printer attribute database from the bundle, builds the job's settings from the
// printer's job-settings description, lists every setting with the values a print dialog
// offers, changes one setting as a dialog does, repairs the job, writes it to a print-settings
// ticket and to CUPS options, stores it as a cache file and restores it. Prints each step.
#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "attributes/AAttributePath.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "containers/ADataContainer.h"
#include "containers/AJobSettingsDictionaryStorage.h"
#include "containers/ASettingsContainerFactory.h"
#include "containers/ASharedObject.h"
#include "description/ABundlePrinterInformation.h"
#include "description/AJobSettingsParser.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWExceptions.h"
#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

std::string Text(AQWString const& text) {
    char const* bytes = text.GetCString(kCFStringEncodingUTF8);
    return bytes != nullptr ? bytes : "";
}

std::string Text(CFStringRef text) {
    if (text == nullptr) return "";
    char buffer[512];
    return CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "?";
}

// A value's code name, the name stores and rules use; "(none)" for an empty value.
std::string Code(ASettingValueResource const& value) {
    return value.empty() ? "(none)" : Text(value.ToCodeString());
}

CF_auto_ptr<CFURLRef> FileURL(std::string const& path, bool folder) {
    CF_auto_ptr<CFStringRef> text(
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8));
    return CF_auto_ptr<CFURLRef>(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text.get(),
                                                               kCFURLPOSIXPathStyle, folder));
}

// The values a print dialog offers for the setting: its valid values given the current values
// of the settings it depends on, after its heuristics, with the one to preselect.
void ListSetting(ASetting const& setting) {
    std::printf("  %-34s \"%s\" is %s", Text(setting.GetCodeName()).c_str(),
                Text(setting.GetUserName()).c_str(), Code(setting.GetValue()).c_str());
    ValuePick<unsigned int> const offered = setting.GetValidValues();
    if (offered.empty()) {
        std::printf(" (the dialog offers no choice)\n");
        return;
    }
    std::printf("; the dialog offers");
    for (unsigned int reference : setting.GetValidValues().values()) {
        std::printf(" %s", Code(setting.ResolveValueReference(reference)).c_str());
    }
    std::printf(" (default %s)\n",
                Code(setting.ResolveValueReference(offered.defaultVal())).c_str());
}

// Chooses a value as a print dialog does when the user picks it: the value must be among those
// offered; it is set with the set-value heuristics running (so that dependent settings follow),
// and the setting takes its ticket weight, so that the repair prefers to change other settings.
bool ChooseAsTheUser(AJobSettings& job, char const* codeName, char const* valueName) {
    ASetting* setting = job.SettingFromCodeNameNoThrow(AQWString(codeName));
    if (setting == nullptr) return false;
    ASettingValueResource const value = setting->FindValueMatchingCodeName(AQWString(valueName));
    if (value.empty() || !setting->IsValueValid(value)) return false;
    std::printf("The user chooses %s for \"%s\" (was %s).\n", valueName,
                Text(setting->GetUserName()).c_str(), Code(setting->GetValue()).c_str());
    setting->SetValue(value, true, true);
    setting->SetWeight(setting->GetTicketWeight());
    return true;
}

// The job's current values, to tell what a step changed.
std::vector<std::pair<std::string, std::string>> Values(AJobSettings const& job) {
    std::vector<std::pair<std::string, std::string>> values;
    for (ASetting const* setting : job) {
        values.emplace_back(Text(setting->GetCodeName()), Code(setting->GetValue()));
    }
    return values;
}

void PrintChanges(std::vector<std::pair<std::string, std::string>> const& before,
                  AJobSettings const& job) {
    auto const after = Values(job);
    unsigned int changes = 0;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].second == after[i].second) continue;
        std::printf("  %s: %s -> %s\n", after[i].first.c_str(), before[i].second.c_str(),
                    after[i].second.c_str());
        ++changes;
    }
    if (changes == 0) std::printf("  (nothing changed)\n");
}

void PrintCUPSOption(void const* key, void const* value, void*) {
    if (CFGetTypeID(value) != CFStringGetTypeID()) return;
    std::printf("  %s=%s\n", Text(static_cast<CFStringRef>(key)).c_str(),
                Text(static_cast<CFStringRef>(value)).c_str());
}

int Run(std::string const& bundlePath, std::string cachePath) {
    // 1. The printer attribute database, from the XML files of the driver bundle. The load
    // policy admits the elements meant for this code base and the running system; a full load
    // keeps every element (a discovery load only those needed to discover printers).
    CF_auto_ptr<CFURLRef> bundleURL = FileURL(bundlePath, true);
    CF_auto_ptr<CFBundleRef> bundle(CFBundleCreate(kCFAllocatorDefault, bundleURL.get()));
    if (!bundle) {
        std::printf("No bundle at %s.\n", bundlePath.c_str());
        return 1;
    }
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kOstrel, false);
    AttributeMgrHelper::AttributeMgrOwner mgr =
        AttributeMgrHelper::CreateAttributeMgr(bundle.get(), kFullLoad, policy, AQWString(""));
    if (mgr.get() == nullptr) {
        // Like ppdLastError: the file, the XML parser's line and message, the status.
        AAttributeLoadError const& failure = AttributeMgrHelper::GetLastLoadError();
        std::printf("The printer descriptions did not load: %s\n", failure.ToString().c_str());
        return 1;
    }
    std::printf("Loaded the printer descriptions of %s.\n", bundlePath.c_str());

    // 2. The printer's element: a path of element names from the root of the tree.
    AAttribute* printer = mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000"));
    ABundlePrinterInformation info(mgr.get(), printer);

    // 3. The job's settings, built from the printer's job-settings description. The parser
    // keeps what it had to leave out of the description.
    AJobSettingsParser parser;
    std::unique_ptr<AJobSettings> job = parser.CreateJobSettings(info);
    std::size_t count = 0;
    for (auto it = job->begin(); it != job->end(); ++it) ++count;
    std::printf("Built the job: %zu settings, %s.\n", count,
                job->IsValid() ? "all of them valid" : "some of them invalid");
    for (AJobSettingsParser::BuildDiagnostic const& note : parser.GetBuildDiagnostics()) {
        std::printf("  The description was read leniently: %s\n", note.ToString().c_str());
    }

    // 4. Every setting with its current value, its user name and what a dialog offers.
    std::printf("The settings, with the values a print dialog offers:\n");
    for (ASetting const* setting : *job) {
        if (setting->IsEnabledState()) continue;  // companions say whether a setting is shown
        ListSetting(*setting);
    }

    // 5. The user picks a paper type; the repair keeps the user's choice and changes what no
    // longer fits it.
    auto const before = Values(*job);
    if (!ChooseAsTheUser(*job, "QWPaperType", "photo-glossy")) {
        std::printf("The sample's paper type does not offer photo-glossy.\n");
        return 1;
    }
    job->MakeValid(true, false);
    std::printf("Repaired the job (%s). What changed:\n",
                job->IsValid() ? "it is valid" : "it is still invalid");
    PrintChanges(before, *job);

    // 6. Into a print-settings ticket: one item per setting whose ticket access allows writing.
    PMTicketRef ticket = nullptr;
    if (PMTicketCreate(kCFAllocatorDefault, kPMPrintSettingsTicket, &ticket) != noErr) return 1;
    {
        ASharedObjectPtr<ISettingsContainer> container;
        container.Reset(ASettingsContainerFactory::CreateTicket(ticket));
        if (!container) return 1;
        job->WriteToContainer(false, *container, nullptr, nullptr);
        ASetting const* paperType = job->SettingFromCodeName(AQWString("QWPaperType"));
        ASettingValueResource read;
        container->ReadSettingValue(*paperType, read);
        std::printf("Wrote the job to a print-settings ticket; its paper type reads back as %s.\n",
                    Code(read).c_str());
    }
    PMTicketRelease(ticket);

    // 7. Into CUPS options: the options the printer's PPD defines, as strings.
    CF_auto_ptr<CFMutableDictionaryRef> options(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    {
        ASharedObjectPtr<ISettingsContainer> container;
        container.Reset(ASettingsContainerFactory::CreatePPDDictionary(options.get()));
        if (!container) return 1;
        job->WriteToContainer(false, *container, nullptr, nullptr);
    }
    std::printf("Wrote the job as %ld CUPS options:\n",
                static_cast<long>(CFDictionaryGetCount(options.get())));
    CFDictionaryApplyFunction(options.get(), PrintCUPSOption, nullptr);
    std::printf(
        "  (the settings of paper size, two-sided printing, orientation, colour matching\n"
        "  and the sides count are read from CUPS options but never written to them)\n");

    // 8. The whole job stored as a cache file, and restored into an empty job.
    CF_auto_ptr<CFURLRef> cacheURL = FileURL(cachePath, false);
    {
        AutoResource<IDataContainer*> file(AURLDataContainer::CreateInstance(cacheURL.get(), 0644));
        AutoResource<IJobSettingsStorage*> storage(
            AJobSettingsDictionaryStorage::CreateInstance(file.get()));
        storage.get()->Store(*job);
    }
    std::unique_ptr<AJobSettings> restored(new AJobSettings(false));
    {
        AutoResource<IDataContainer*> file(AURLDataContainer::CreateInstance(cacheURL.get(), 0));
        AutoResource<IJobSettingsStorage*> storage(
            AJobSettingsDictionaryStorage::CreateInstance(file.get()));
        storage.get()->Restore(*restored);
    }
    bool const same = Values(*restored) == Values(*job);
    std::printf("Stored the job in %s and restored it: %s.\n", cachePath.c_str(),
                same ? "every setting came back with its value" : "the values differ");
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <printer bundle> [cache file]\n", argv[0]);
        return 2;
    }
    std::string cache;
    if (argc == 3) {
        cache = argv[2];
    } else {
        char const* folder = getenv("TMPDIR");
        cache = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                "/print_job-" + std::to_string(getpid()) + ".jtz";
    }
    try {
        int const status = Run(argv[1], cache);
        if (argc < 3) unlink(cache.c_str());
        return status;
    } catch (AQWException const& failure) {
        // The library's exceptions carry a status code; the README's table says what each
        // code means.
        std::printf("The library raised status %d.\n", static_cast<int>(failure.GetCode()));
    } catch (std::exception const& failure) {
        std::printf("Failed: %s\n", failure.what());
    }
    if (argc < 3) unlink(cache.c_str());
    return 1;
}
