// ACustomMediaType against the other custom media: the derivation chain and the best profile.
#include <set>

#include "foundation/AQWExceptions.h"
#include "media/ACustomMediaType.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

CFStringRef const kUndefinedOriginal = CFSTR("UNDEFINED");

}  // namespace

ACustomMediaType* ACustomMediaType::FindCustomOriginal(std::vector<ACustomMediaType>& list) {
    for (ACustomMediaType& candidate : list) {
        if (candidate.fMediaID == fOriginalMediaID) return &candidate;
    }
    return nullptr;
}

void ACustomMediaType::InitializeFactoryOriginal(std::vector<ACustomMediaType>& list) {
    if (!fFactoryOriginalMediaID.IsEmpty()) return;
    // Walk down the chain, linking each media to its custom original, until a media that is
    // already resolved, one that derives from no custom media of the list, or one whose
    // original is already on the walk; then hand the root back up.
    std::vector<ACustomMediaType*> chain{this};
    std::set<ACustomMediaType const*> onChain{this};
    for (;;) {
        ACustomMediaType* current = chain.back();
        if (current != this && !current->fFactoryOriginalMediaID.IsEmpty()) break;
        ACustomMediaType* original = current->FindCustomOriginal(list);
        if (original == nullptr || onChain.count(original) != 0) {
            current->fCustomOriginal = nullptr;
            current->fFactoryOriginalMediaID = current->fOriginalMediaID;
            break;
        }
        current->fCustomOriginal = original;
        chain.push_back(original);
        onChain.insert(original);
    }
    for (std::size_t i = chain.size() - 1; i > 0; --i) {
        chain[i - 1]->fFactoryOriginalMediaID = chain[i]->fFactoryOriginalMediaID;
    }
}

int ACustomMediaType::OwnBestProfile(AQWString const& glossEnhancement, int& profileID,
                                     AQWString& profileURL, bool& final) const {
    profileURL.Clear();
    final = false;
    if (fProfileList.empty()) return 0;
    int level = 1;
    profileID = fDefaultProfileID;
    for (AProfileInfo const& profile : fProfileList) {
        if (!profile.ContainsGlossyEnhancement(glossEnhancement)) continue;
        profileID = profile.GetProfileID();
        profileURL = profile.GetProfileURL();
        level = 2;
        break;
    }
    if (level == 1 && fOriginalMediaID == kUndefinedOriginal) {
        final = true;
        return 0;
    }
    if (profileURL.IsEmpty()) {
        for (AProfileInfo const& profile : fProfileList) {
            if (profile.GetProfileID() != profileID) continue;
            profileURL = profile.GetProfileURL();
            break;
        }
    }
    final = level == 2;
    return level;
}

int ACustomMediaType::FindBestProfile(AQWString const& glossEnhancement, int& profileID,
                                      AQWString& profileURL) const {
    // The answer is the first media of the chain with the highest level, counted up to the
    // first media that answers finally.
    bool final = false;
    int level = OwnBestProfile(glossEnhancement, profileID, profileURL, final);
    std::set<ACustomMediaType const*> asked{this};
    for (ACustomMediaType const* original = fCustomOriginal; !final && original != nullptr;
         original = original->fCustomOriginal) {
        if (!asked.insert(original).second) break;
        int originalID = 0;
        AQWString originalURL;
        const int originalLevel =
            original->OwnBestProfile(glossEnhancement, originalID, originalURL, final);
        if (originalLevel <= level) continue;
        level = originalLevel;
        profileID = originalID;
        profileURL = originalURL;
    }
    return level;
}

bool ACustomMediaType::IsValueValidForProfile(AQWString const& value,
                                              AJobSettings const* /*jobSettings*/) const {
    if (value == kTrueCodeName) return !fProfileList.empty();
    if (value == kFalseCodeName) return fProfileList.empty();
    return false;
}

}  // namespace com_qw_dropwell_util_2_3_3
