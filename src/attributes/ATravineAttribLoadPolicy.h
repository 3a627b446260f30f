// ATravineAttribLoadPolicy: the load policy of one code base, filtering by "Platform" and
// "CodeBase" and merging later files into same-named elements.
#ifndef QW_ATTRIBUTES_ATRAVINEATTRIBLOADPOLICY_H
#define QW_ATTRIBUTES_ATRAVINEATTRIBLOADPOLICY_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <unordered_map>

#include "attributes/AAttribLoadPolicy.h"
#include "attributes/APointerMap.h"
#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class ATravineAttribLoadPolicy : public AAttribLoadPolicy {
public:
    // 0 is the code base "Ostrel", every other value "Kestova".
    enum CodeBase : uint32_t { kOstrel = 0, kKestova = 1 };

    // A new policy; the caller deletes it.
    static ATravineAttribLoadPolicy* Create(CodeBase codeBase, bool modelsSplittingIgnored);

    ATravineAttribLoadPolicy(CodeBase codeBase, bool modelsSplittingIgnored);

    CodeBase GetCodeBase() const { return fCodeBase; }
    bool ModelsSplittingIgnored() const { return fModelsSplittingIgnored; }
    void SetModelsSplittingIgnored(bool ignored) { fModelsSplittingIgnored = ignored; }
    // Exact, case-sensitive comparison with this policy's code-base name.
    bool IsCodeBaseSupported(AQWString const& codeBase) const;
    AQWString GetCodeBaseName() const;

    bool ShouldAddChild(AAttribute const& parent, AAttribute const& child) const override;
    bool ShouldAddChildToMap(AAttribute const& parent, AAttribute const& child) const override;
    int GetMergeSourceChildAction(AAttribute const& target, AAttribute const& sourceChild,
                                  AAttribute** existing) const override;
    bool IsPlatformSupported(AQWString const& platforms) const override;

    // Between the two, IsPlatformSupported's answer for each distinct "Platform" text is
    // remembered: a file repeats a few texts on thousands of elements.
    void BeginLoad() const override;
    void EndLoad() const override;

private:
    struct AHashText {
        size_t operator()(CFStringRef s) const { return static_cast<size_t>(CFHash(s)); }
    };
    struct ASameText {
        bool operator()(CFStringRef a, CFStringRef b) const { return a == b || CFEqual(a, b); }
    };
    // The answers of one load, by text (keys retained); a copy of a policy starts without.
    struct APlatformAnswers {
        APlatformAnswers() = default;
        APlatformAnswers(APlatformAnswers const&) {}
        APlatformAnswers& operator=(APlatformAnswers const&) { return *this; }
        ~APlatformAnswers() { Clear(); }
        void Clear();
        bool loading = false;
        std::unordered_map<CFStringRef, bool, AHashText, ASameText> answers;
        // The last texts answered, by the string objects that held them (retained): the
        // parser shares one string per distinct text of a file, so the object usually comes
        // again; its text is compared all the same, without hashing.
        struct ARecent {
            CFStringRef object = nullptr;
            CFStringRef key = nullptr;  // a key of `answers`
            bool answer = false;
        };
        static constexpr int kRecent = 4;
        ARecent recent[kRecent];
        int nextRecent = 0;
        // The answers for the "Platform" and "CodeBase" of elements, by their attributes
        // dictionary (retained).
        APointerMap<bool> bySet;
    };

    bool PlatformAdmitted(CFStringRef platforms) const;
    // Whether the element's own "Platform" (unless skipped) and "CodeBase" admit it.
    bool Admits(AAttribute const& child, bool skipPlatform) const;

    CodeBase fCodeBase;
    bool fModelsSplittingIgnored;
    mutable APlatformAnswers fPlatformAnswers;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
