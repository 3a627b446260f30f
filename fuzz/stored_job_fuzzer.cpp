// Bytes restored as a stored job into a new job: what restores must store and restore again
// to the same stored job. The same bytes popped as a frame from an archive over memory.
#include <memory>

#include "FuzzSupport.h"
#include "containers/ADataContainer.h"
#include "containers/AJobSettingsDictionaryStorage.h"
#include "engine/AJobSettings.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWException.h"
#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

typedef AutoResource<IDataContainer*> ContainerOwner;
typedef AutoResource<IJobSettingsStorage*> StorageOwner;

// The stored job of job.
CF_auto_ptr<CFDataRef> Stored(AJobSettings const& job) {
    // The container begins empty and is declared before the storage that is given its pointer, so
    // the storage is destroyed first and never outlives it.
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    StorageOwner storage(AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
    storage.get()->Store(job);
    // The popped block goes straight into an owner, so the result can outlive both locals.
    return CF_auto_ptr<CFDataRef>(memory.get()->Pop());
}

void Restore(CFDataRef bytes, AJobSettings& job) {
    ContainerOwner memory(ADataContainer::CreateInstance(bytes));
    StorageOwner storage(AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
    storage.get()->Restore(job);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CF_auto_ptr<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    std::unique_ptr<AJobSettings> job(new AJobSettings(false));
    // Only the first restore may refuse the input. The round trip runs after the try block, so an
    // exception from storing or restoring again escapes instead of passing for a refusal, and a
    // job left half filled by a throw is not stored.
    bool restored = false;
    try {
        Restore(bytes.get(), *job);
        restored = true;
    } catch (AQWException const&) {
    }
    if (restored) {
        CF_auto_ptr<CFDataRef> first = Stored(*job);
        AJobSettings again(false);
        Restore(first.get(), again);
        CF_auto_ptr<CFDataRef> second = Stored(again);
        // Comparing dictionaries rather than raw bytes keeps the order in which keys were written
        // out of the result.
        ADictionary const a = ADictionary::FromPropertyList(first.get());
        ADictionary const b = ADictionary::FromPropertyList(second.get());
        qwfuzz::Check(CFEqual(a.GetCFDictionary(), b.GetCFDictionary()),
                      "a restored job stores and restores to the same stored job");
    }

    // A new container over the original bytes, so the archive test does not depend on what the
    // restore above consumed.
    ContainerOwner memory(ADataContainer::CreateInstance(bytes.get()));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    try {
        CF_auto_ptr<CFDataRef> block(archive.get()->Pop());
        // The same 4 is added on both sides, so this tests the block length against the bound for
        // the whole input size.
        qwfuzz::Check(static_cast<std::size_t>(CFDataGetLength(block.get())) + 4 <=
                          AArchiveDataContainer::MaxInflatedLength(size) + 4,
                      "a popped block within the bound");
        // The block goes back through the same archive, so it must survive a framing made here and
        // not just the one found in the input.
        archive.get()->Push(block.get());
        CF_auto_ptr<CFDataRef> back(archive.get()->Pop());
        qwfuzz::Check(CFEqual(back.get(), block.get()), "a block frames and pops alike");
    } catch (AQWException const&) {
    }
    return 0;
}
