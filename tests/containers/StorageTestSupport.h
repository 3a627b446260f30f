// Helpers of the storage tests: jobs stored and restored through a memory container, stored
// jobs crafted as dictionaries, and a setting-by-setting comparison of two jobs.
#ifndef QW_TESTS_CONTAINERS_STORAGETESTSUPPORT_H
#define QW_TESTS_CONTAINERS_STORAGETESTSUPPORT_H

#include <gtest/gtest.h>

#include <memory>

#include "containers/ADataContainer.h"
#include "containers/AJobSettingsDictionaryStorage.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/ValueRefMap.h"
#include "foundation/ADictionary.h"
#include "foundation/AutoResource.h"
#include "foundation/CFConversions.h"
#include "foundation/CF_auto_ptr.h"

namespace storagetest {

using com_qw_dropwell_util_2_3_3::ADataContainer;
using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AJobSettingsDictionaryStorage;
using com_qw_dropwell_util_2_3_3::ASetting;

// Both owners take the raw interface pointer a CreateInstance call returns, so the helpers below
// need no release call on any way out, an exception included.
typedef AutoResource<IDataContainer*> ContainerOwner;
typedef AutoResource<IJobSettingsStorage*> StorageOwner;

// The bytes Store pushes for job.
inline CF_auto_ptr<CFDataRef> StoredBytes(AJobSettings const& job) {
    // The container starts with no data, so the bytes popped at the end are the ones Store pushed.
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    // The storage works on the container's raw pointer. Declaring it second means it is destroyed
    // first, while the container still exists.
    StorageOwner storage(AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
    storage.get()->Store(job);
    // The popped bytes leave in an owning pointer. A caller that passes on only the raw CFDataRef
    // must keep this result alive for as long as the bytes are used.
    return CF_auto_ptr<CFDataRef>(memory.get()->Pop());
}

// Restores bytes into job; the storage's exceptions pass on.
inline void RestoreBytes(CFDataRef bytes, AJobSettings& job) {
    // The reverse of StoredBytes: the container is filled with the bytes beforehand, and Restore
    // takes them from it.
    ContainerOwner memory(ADataContainer::CreateInstance(bytes));
    StorageOwner storage(AJobSettingsDictionaryStorage::CreateInstance(memory.get()));
    storage.get()->Restore(job);
}

// Storing and restoring each use a container and a storage of their own, so nothing but the bytes
// passes from job to the restored copy.
inline std::unique_ptr<AJobSettings> RoundTrip(AJobSettings const& job) {
    // The new job is owned before anything is restored into it, so an exception from RestoreBytes
    // still frees it.
    std::unique_ptr<AJobSettings> restored(new AJobSettings(false));
    // The temporary from StoredBytes lives until the end of this statement, which keeps the raw
    // pointer valid for the whole restore.
    RestoreBytes(StoredBytes(job).get(), *restored);
    return restored;
}

// CFEqual must not be given null. The pointer comparison makes two nulls equal, and one null
// against an object answers false before CFEqual is reached.
inline bool SameCF(CFTypeRef a, CFTypeRef b) {
    return a == b || (a != nullptr && b != nullptr && CFEqual(a, b));
}

// Heuristics are compared by their dictionaries and position by position, so the same heuristics
// in another order do not pass.
template <class List>
void ExpectSameHeuristics(List const& a, List const& b) {
    // A fatal failure returns from this helper only. It keeps b[i] in range, and the calling
    // comparison still goes on to the next part.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(SameCF(a[i].get()->GetDictionary().GetCFDictionary(),
                           b[i].get()->GetDictionary().GetCFDictionary()));
    }
}

// Every stored part of every setting, and the job's set-value heuristics.
inline void ExpectSameJobs(AJobSettings const& built, AJobSettings const& restored) {
    // The settings of both jobs are gathered as borrowed pointers so that they can be paired by
    // index. Both jobs must therefore hold their settings in the same order.
    std::vector<ASetting const*> a, b;
    for (auto it = built.begin(); it != built.end(); ++it) a.push_back(*it);
    for (auto it = restored.begin(); it != restored.end(); ++it) b.push_back(*it);
    // Unequal counts end the whole comparison here, since b[i] could otherwise run past the end.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASetting const& x = *a[i];
        ASetting const& y = *b[i];
        // The code name is attached to each failure in this pass of the loop, those raised inside
        // ExpectSameHeuristics included.
        SCOPED_TRACE(x.GetCodeName().GetCString(kCFStringEncodingUTF8));
        EXPECT_TRUE(x.GetCodeName() == y.GetCodeName());
        EXPECT_TRUE(x.GetUserName() == y.GetUserName());
        // A built setting may have an empty type tag and come back with the type of its default
        // value as its tag. Only that direction is allowed: a tag that was set must return
        // unchanged.
        EXPECT_TRUE(x.GetTypeTag() == y.GetTypeTag() ||
                    (x.GetTypeTag().IsEmpty() && y.GetTypeTag() == x.GetDefaultValue().type()));
        EXPECT_TRUE(x.GetValue() == y.GetValue());
        EXPECT_EQ(x.GetMaxValueRef(), y.GetMaxValueRef());
        // References count from 1 up to and including the maximum: with a maximum of 3, references
        // 1, 2 and 3 are resolved and 0 is not.
        for (unsigned int ref = 1; ref <= x.GetMaxValueRef(); ++ref) {
            EXPECT_TRUE(x.ResolveValueReference(ref) == y.ResolveValueReference(ref)) << ref;
        }
        EXPECT_TRUE(x.GetDefaultValidValues() == y.GetDefaultValidValues());
        ASSERT_EQ(x.GetConditionalValidValues().size(), y.GetConditionalValidValues().size());
        for (std::size_t k = 0; k < x.GetConditionalValidValues().size(); ++k) {
            using com_qw_dropwell_util_2_3_3::ToCFType;
            // Conditional values are compared in their CF form. Both converted temporaries last
            // until the statement ends, so the raw pointers are valid inside SameCF.
            EXPECT_TRUE(SameCF(ToCFType(x.GetConditionalValidValues()[k]).get(),
                               ToCFType(y.GetConditionalValidValues()[k]).get()));
        }
        // The dependencies point at settings of two different jobs, so their addresses cannot
        // match. Code names are compared instead, in the order given.
        std::vector<ASetting*> dx, dy;
        x.GetDependencies(dx);
        y.GetDependencies(dy);
        ASSERT_EQ(dx.size(), dy.size());
        for (std::size_t k = 0; k < dx.size(); ++k) {
            EXPECT_TRUE(dx[k]->GetCodeName() == dy[k]->GetCodeName());
        }
        EXPECT_EQ(x.IsEnabledState(), y.IsEnabledState());
        // A setting that is not itself an enabled state compares what GetEnabledState answers. One
        // that is gets checked through its base, and only if y is one too, because the expectation
        // above reports a difference without stopping.
        if (!x.IsEnabledState()) {
            EXPECT_EQ(x.GetEnabledState(), y.GetEnabledState());
        } else if (y.IsEnabledState()) {
            // A companion links back to the setting of its own job that it belongs to.
            ASetting const* const base = x.GetBaseSetting();
            ASetting const* const restoredBase = y.GetBaseSetting();
            // Either both have a base or neither has. The assertion must be fatal, since
            // restoredBase is dereferenced below on the strength of base alone.
            ASSERT_EQ(base == nullptr, restoredBase == nullptr);
            if (base != nullptr) {
                EXPECT_TRUE(base->GetCodeName() == restoredBase->GetCodeName());
                // This compares job pointers: the restored base has to belong to the same job as
                // y, not merely carry the right name.
                EXPECT_EQ(restoredBase->GetJobSettings(), y.GetJobSettings());
            }
        }
        EXPECT_EQ(x.GetUsedByApplication(), y.GetUsedByApplication());
        EXPECT_EQ(x.GetSettingType(), y.GetSettingType());
        EXPECT_EQ(x.GetSettingUIType(), y.GetSettingUIType());
        EXPECT_EQ(x.GetTicketAccess(), y.GetTicketAccess());
        EXPECT_EQ(x.GetTicketWeight(), y.GetTicketWeight());
        EXPECT_EQ(x.IsInstallableOption(), y.IsInstallableOption());
        EXPECT_TRUE(x.GetValidValueRefs() == y.GetValidValueRefs());
        EXPECT_EQ(x.IsValid(), y.IsValid());
        ExpectSameHeuristics(x.GetGetValueHeuristics(), y.GetGetValueHeuristics());
        ExpectSameHeuristics(x.GetGetValidValuesHeuristics(), y.GetGetValidValuesHeuristics());
        ExpectSameHeuristics(x.GetGetAllValidValuesHeuristics(),
                             y.GetGetAllValidValuesHeuristics());
        ExpectSameHeuristics(x.GetReadFromJobTicketHeuristics(),
                             y.GetReadFromJobTicketHeuristics());
        // Only the restored setting is asked. It must be immutable whatever the built one answers.
        EXPECT_TRUE(y.IsImmutable());
    }
    ExpectSameHeuristics(built.GetSetValueHeuristics(), restored.GetSetValueHeuristics());
    EXPECT_EQ(built.IsValid(), restored.IsValid());
}

}  // namespace storagetest

#endif
