// ACompoundSettingsContainer: several containers behind one. Reads ask the readers in order
// until one answers true; writes go to the writers in order until one succeeds, or to all of
// them with pass-through writing; a presence test asks the writers, then the readers. Its
// accessor gives the same view at the level of raw keys through the members' accessors.
#ifndef QW_CONTAINERS_ACOMPOUNDSETTINGSCONTAINER_H
#define QW_CONTAINERS_ACOMPOUNDSETTINGSCONTAINER_H

#include <list>

#include "containers/ASharedObject.h"
#include "engine/IKeyValueAccessor.h"
#include "engine/ISettingsContainer.h"

namespace com_qw_dropwell_util_2_3_3 {

typedef std::list<ASharedObjectPtr<ISettingsContainer>> SettingsContainerList;

// The members of a compound container or accessor: readers, writers and the pass-through flag.
struct ACompoundMembers {
    // Copies both lists (one more reference to every member) and the flag.
    void Initialize(SettingsContainerList const& readers, SettingsContainerList const& writers,
                    bool passThroughWriting);

    SettingsContainerList fReaders;
    SettingsContainerList fWriters;
    bool fPassThroughWriting = false;
};

class ACompoundSettingsContainer : public ISettingsContainer {
public:
    // One reference for the caller, holding one of its own to every member; null when it cannot
    // be made or when a list holds an empty handle.
    static ISettingsContainer* Create(SettingsContainerList const& readers,
                                      SettingsContainerList const& writers,
                                      bool passThroughWriting);

    // The members' exceptions pass and end the walk.
    bool IsSettingPresent(ASetting const& setting) const override;
    bool ReadSettingValue(ASetting const& setting, ASettingValueResource& value) const override;
    bool WriteSettingValue(ASetting const& setting, ASettingValueResource const& value) override;

    virtual SettingsContainerList const& GetReadersList() const = 0;
    virtual SettingsContainerList const& GetWritersList() const = 0;
    virtual bool GetPassThroughWriting() const = 0;
};

class ACRCompoundSettingsContainer : public ACompoundSettingsContainer {
public:
    ACRCompoundSettingsContainer() = default;
    ACRCompoundSettingsContainer(ACRCompoundSettingsContainer const& other) = default;
    ACRCompoundSettingsContainer& operator=(ACRCompoundSettingsContainer const&) = delete;
    ~ACRCompoundSettingsContainer() override;

    void Initialize(SettingsContainerList const& readers, SettingsContainerList const& writers,
                    bool passThroughWriting);

    // One accessor, made on the first call and kept; each answer a new reference (null when it
    // cannot be made, tried again next time).
    IKeyValueAccessor* QueryKeyValueAccessor() const override;
    SettingsContainerList const& GetReadersList() const override;
    SettingsContainerList const& GetWritersList() const override;
    bool GetPassThroughWriting() const override;

private:
    mutable ASharedObjectPtr<IKeyValueAccessor> fAccessor;
    ACompoundMembers fMembers;
};

// The compound view of the members' accessors: readers answer HasKey and GetValue, writers
// take SetValue and RemoveValue; a member without an accessor is passed over.
class ACRCompoundSettingsContainerKeyValueAccessor : public IKeyValueAccessor {
public:
    ACRCompoundSettingsContainerKeyValueAccessor() = default;
    ACRCompoundSettingsContainerKeyValueAccessor(
        ACRCompoundSettingsContainerKeyValueAccessor const& other) = default;
    ACRCompoundSettingsContainerKeyValueAccessor& operator=(
        ACRCompoundSettingsContainerKeyValueAccessor const&) = delete;
    ~ACRCompoundSettingsContainerKeyValueAccessor() override;

    void Initialize(SettingsContainerList const& readers, SettingsContainerList const& writers,
                    bool passThroughWriting);

    bool HasKey(CFStringRef key) const override;
    CFTypeRef GetValue(CFStringRef key) const override;
    bool SetValue(CFStringRef key, CFTypeRef value, bool locked) override;
    bool RemoveValue(CFStringRef key) override;

    virtual SettingsContainerList const& GetReadersList() const;
    virtual SettingsContainerList const& GetWritersList() const;
    virtual bool GetPassThroughWriting() const;

private:
    ACompoundMembers fMembers;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
