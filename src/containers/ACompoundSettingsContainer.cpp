/*
 * Puts a list of settings containers behind a single one by walking lists of shared handles in
 * list order. Create checks both lists and fills a new object, and Initialize must run before any
 * walk finds a member. The base class walks the lists through the virtual getters, and the
 * concrete container and its accessor each keep their own copy of them. Writes in both go through
 * WriteThrough, which alone decides when a walk stops.
 */
#include "containers/ACompoundSettingsContainer.h"

#include <functional>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The walks dereference each handle without testing it, so Create relies on this check to keep
// empty ones out of both lists.
bool HoldsEmptyHandle(SettingsContainerList const& list) {
    for (auto const& member : list) {
        if (!member) return true;
    }
    return false;
}

// Walks the writers: on to the next only with pass-through or while nothing succeeded.
template <class Write>
bool WriteThrough(SettingsContainerList const& writers, bool passThrough, Write write) {
    bool written = false;
    for (auto const& writer : writers) {
        if (written && !passThrough) break;
        if (write(*writer)) written = true;
    }
    return written;
}

// The member's accessor, released when done; empty when it has none.
ASharedObjectPtr<IKeyValueAccessor> AccessorOf(ISettingsContainer const& member) {
    ASharedObjectPtr<IKeyValueAccessor> accessor;
    accessor.Reset(member.QueryKeyValueAccessor());
    return accessor;
}

}  // namespace

ISettingsContainer* ACompoundSettingsContainer::Create(SettingsContainerList const& readers,
                                                       SettingsContainerList const& writers,
                                                       bool passThroughWriting) {
    if (HoldsEmptyHandle(readers) || HoldsEmptyHandle(writers)) return nullptr;
    // The new object still has empty lists here, so it must be initialized before it is handed
    // out.
    ACRCompoundSettingsContainer* container = CreateSharedObject<ACRCompoundSettingsContainer>();
    if (container == nullptr) return nullptr;
    try {
        container->Initialize(readers, writers, passThroughWriting);
    } catch (...) {
        // Copying the lists can throw, and the new object has no other owner at this point;
        // without this Release it would leak.
        container->Release();
        throw;
    }
    return container;
}

bool ACompoundSettingsContainer::IsSettingPresent(ASetting const& setting) const {
    // Writers are asked as well as readers, so a setting held only by a writer counts as present
    // here although ReadSettingValue, which asks readers alone, may not find it.
    for (auto const& writer : GetWritersList()) {
        if (writer->IsSettingPresent(setting)) return true;
    }
    for (auto const& reader : GetReadersList()) {
        if (reader->IsSettingPresent(setting)) return true;
    }
    return false;
}

bool ACompoundSettingsContainer::ReadSettingValue(ASetting const& setting,
                                                  ASettingValueResource& value) const {
    for (auto const& reader : GetReadersList()) {
        if (reader->ReadSettingValue(setting, value)) return true;
    }
    return false;
}

bool ACompoundSettingsContainer::WriteSettingValue(ASetting const& setting,
                                                   ASettingValueResource const& value) {
    return WriteThrough(GetWritersList(), GetPassThroughWriting(), [&](ISettingsContainer& writer) {
        return writer.WriteSettingValue(setting, value);
    });
}

void ACompoundMembers::Initialize(SettingsContainerList const& readers,
                                  SettingsContainerList const& writers, bool passThroughWriting) {
    // Both copies are made before either member changes, so an allocation failure leaves the old
    // lists and flag as they were. After the swaps the old lists sit in the locals, and their
    // references are dropped on return.
    SettingsContainerList readersCopy(readers), writersCopy(writers);
    fReaders.swap(readersCopy);
    fWriters.swap(writersCopy);
    fPassThroughWriting = passThroughWriting;
}

ACRCompoundSettingsContainer::~ACRCompoundSettingsContainer() {
    // Drops the references to the writers first, then the readers, then the kept accessor. An
    // accessor that a caller still holds goes on working, because it has its own copy of both
    // lists.
    fMembers.fWriters.clear();
    fMembers.fReaders.clear();
    fAccessor.Reset(nullptr);
}

void ACRCompoundSettingsContainer::Initialize(SettingsContainerList const& readers,
                                              SettingsContainerList const& writers,
                                              bool passThroughWriting) {
    fMembers.Initialize(readers, writers, passThroughWriting);
}

IKeyValueAccessor* ACRCompoundSettingsContainer::QueryKeyValueAccessor() const {
    // The accessor copies the lists and flag as they stand at the first call, so initializing the
    // container again later does not reach an accessor already kept.
    if (!fAccessor) {
        auto* accessor = CreateSharedObject<ACRCompoundSettingsContainerKeyValueAccessor>();
        if (accessor == nullptr) return nullptr;
        // The handle owns the accessor before Initialize runs, so an exception there frees it. It
        // is stored in fAccessor only afterwards, so a half-filled accessor is never kept.
        ASharedObjectPtr<IKeyValueAccessor> made;
        made.Reset(accessor);
        accessor->Initialize(GetReadersList(), GetWritersList(), GetPassThroughWriting());
        fAccessor = made;
    }
    // This reference is the caller's; the one in fAccessor stays with the container, so the
    // caller's Release does not end the kept accessor.
    fAccessor->AddRef();
    return fAccessor.get();
}

SettingsContainerList const& ACRCompoundSettingsContainer::GetReadersList() const {
    return fMembers.fReaders;
}

SettingsContainerList const& ACRCompoundSettingsContainer::GetWritersList() const {
    return fMembers.fWriters;
}

bool ACRCompoundSettingsContainer::GetPassThroughWriting() const {
    return fMembers.fPassThroughWriting;
}

ACRCompoundSettingsContainerKeyValueAccessor::~ACRCompoundSettingsContainerKeyValueAccessor() {
    fMembers.fWriters.clear();
    fMembers.fReaders.clear();
}

void ACRCompoundSettingsContainerKeyValueAccessor::Initialize(SettingsContainerList const& readers,
                                                              SettingsContainerList const& writers,
                                                              bool passThroughWriting) {
    fMembers.Initialize(readers, writers, passThroughWriting);
}

bool ACRCompoundSettingsContainerKeyValueAccessor::HasKey(CFStringRef key) const {
    // Only readers are asked, unlike IsSettingPresent on the container, so a key held only by a
    // writer is not reported.
    for (auto const& reader : GetReadersList()) {
        ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*reader);
        if (accessor && accessor->HasKey(key)) return true;
    }
    return false;
}

CFTypeRef ACRCompoundSettingsContainerKeyValueAccessor::GetValue(CFStringRef key) const {
    for (auto const& reader : GetReadersList()) {
        ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(*reader);
        if (!accessor) continue;
        CFTypeRef value = accessor->GetValue(key);
        // Null means that this reader has no value and the next is asked. A value found is passed
        // on exactly as the member gave it, with no retain or release here.
        if (value != nullptr) return value;
    }
    return nullptr;
}

bool ACRCompoundSettingsContainerKeyValueAccessor::SetValue(CFStringRef key, CFTypeRef value,
                                                            bool locked) {
    return WriteThrough(GetWritersList(), GetPassThroughWriting(), [&](ISettingsContainer& writer) {
        ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(writer);
        // A writer without an accessor counts as a failed write, so the walk moves on to the next
        // even without pass-through.
        return accessor && accessor->SetValue(key, value, locked);
    });
}

bool ACRCompoundSettingsContainerKeyValueAccessor::RemoveValue(CFStringRef key) {
    // Without pass-through the walk ends at the first writer that removes the key, so the same key
    // in a later writer stays.
    return WriteThrough(GetWritersList(), GetPassThroughWriting(), [&](ISettingsContainer& writer) {
        ASharedObjectPtr<IKeyValueAccessor> accessor = AccessorOf(writer);
        return accessor && accessor->RemoveValue(key);
    });
}

SettingsContainerList const& ACRCompoundSettingsContainerKeyValueAccessor::GetReadersList() const {
    return fMembers.fReaders;
}

SettingsContainerList const& ACRCompoundSettingsContainerKeyValueAccessor::GetWritersList() const {
    return fMembers.fWriters;
}

bool ACRCompoundSettingsContainerKeyValueAccessor::GetPassThroughWriting() const {
    return fMembers.fPassThroughWriting;
}

}  // namespace com_qw_dropwell_util_2_3_3
