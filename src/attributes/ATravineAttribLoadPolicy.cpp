// ATravineAttribLoadPolicy: filtering by "Platform" and "CodeBase", merging by name.
#include "attributes/ATravineAttribLoadPolicy.h"

#include <new>

#include "attributes/AAttribPlatforms.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/PrinterInfoDefs.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// CFSTR constants last as long as the process, so nothing here retains or releases them.
const CFStringRef kPlatformXMLAttr = CFSTR("Platform");
const CFStringRef kCodeBaseXMLAttr = CFSTR("CodeBase");

}  // namespace

ATravineAttribLoadPolicy* ATravineAttribLoadPolicy::Create(CodeBase codeBase,
                                                           bool modelsSplittingIgnored) {
    return new ATravineAttribLoadPolicy(codeBase, modelsSplittingIgnored);
}

ATravineAttribLoadPolicy::ATravineAttribLoadPolicy(CodeBase codeBase, bool modelsSplittingIgnored)
    : fCodeBase(codeBase), fModelsSplittingIgnored(modelsSplittingIgnored) {}

AQWString ATravineAttribLoadPolicy::GetCodeBaseName() const {
    return AQWString(
        fCodeBase == 0 ? AAttribPlatforms::kOstrelCodeBase : AAttribPlatforms::kKestovaCodeBase,
        kQWStringCategoryImmutable);
}

bool ATravineAttribLoadPolicy::IsCodeBaseSupported(AQWString const& codeBase) const {
    return codeBase == GetCodeBaseName();
}

bool ATravineAttribLoadPolicy::ShouldAddChild(AAttribute const& parent,
                                              AAttribute const& child) const {
    // The platform test is dropped only for a child directly under the printer-info path, and only
    // while the flag is set; its "CodeBase" still counts.
    const bool skipPlatform = fModelsSplittingIgnored &&
                              parent.GetPath() == AAttributePath(PrinterInfoDefs::kPrinterInfoAttr);
    // A child whose platform test is skipped must bypass bySet. The key there is the dictionary
    // alone, so its answer would also be returned for an element under another parent that shares
    // the dictionary.
    if (skipPlatform || !fPlatformAnswers.loading) return Admits(child, skipPlatform);
    // During a load the answer is remembered per attributes dictionary: the parser shares one
    // between the elements of a file that carry the same attributes.
    CFDictionaryRef const attributes = child.GetXMLAttributes();
    if (attributes == nullptr) return true;  // neither "Platform" nor "CodeBase"
    auto& bySet = fPlatformAnswers.bySet;
    if (bool const* found = bySet.Find(attributes)) return *found;
    const bool answer = Admits(child, false);
    // Add comes before the retain, so that a bad_alloc leaves no extra reference behind. The
    // retain keeps the address from being reused by another dictionary while it is a key; Clear
    // gives it back.
    bySet.Add(attributes, answer);
    CFRetain(attributes);
    return answer;
}

// An absent and an empty value both admit the child; a value that is present must pass its own
// test, the platform first.
bool ATravineAttribLoadPolicy::Admits(AAttribute const& child, bool skipPlatform) const {
    // The own "Platform" and "CodeBase" values (GetPlatforms, GetCodeBase), read without
    // making strings for the common case of an element that has neither.
    CFStringRef const platforms = child.GetXMLAttributeProperty(kPlatformXMLAttr);
    CFStringRef const codeBase = child.GetXMLAttributeProperty(kCodeBaseXMLAttr);
    if (!skipPlatform && platforms != nullptr && CFStringGetLength(platforms) > 0 &&
        !PlatformAdmitted(platforms)) {
        return false;
    }
    if (codeBase != nullptr && CFStringGetLength(codeBase) > 0 &&
        !IsCodeBaseSupported(AQWString(codeBase, kQWStringCategoryImmutable))) {
        return false;
    }
    return true;
}

// Outside a load each call asks IsPlatformSupported. During one, the recent string objects are
// tried first, then the map by text, and only a new text is evaluated.
bool ATravineAttribLoadPolicy::PlatformAdmitted(CFStringRef platforms) const {
    if (!fPlatformAnswers.loading) {
        return IsPlatformSupported(AQWString(platforms, kQWStringCategoryImmutable));
    }
    for (auto const& recent : fPlatformAnswers.recent) {
        if (recent.object == platforms && CFEqual(recent.key, platforms)) return recent.answer;
    }
    auto& answers = fPlatformAnswers.answers;
    auto found = answers.find(platforms);
    if (found == answers.end()) {
        // A malformed text raises every time: only answers are remembered.
        const bool answer = IsPlatformSupported(AQWString(platforms, kQWStringCategoryImmutable));
        // The map gets its own copy, so the text of a key can't change after it was hashed. The
        // map does not manage references: a failed emplace must release the copy here, and Clear
        // releases the ones that got in.
        CFStringRef key = CFStringCreateCopy(kCFAllocatorDefault, platforms);
        if (key == nullptr) throw std::bad_alloc();
        try {
            found = answers.emplace(key, answer).first;
        } catch (...) {
            CFRelease(key);
            throw;
        }
    }
    // The slots are refilled in turn, 0, 1, 2, 3 and again 0, so a fifth entry replaces the first.
    // The object is retained so that its address stays its own; key is borrowed from the map and
    // valid until Clear.
    auto& recent = fPlatformAnswers.recent[fPlatformAnswers.nextRecent];
    fPlatformAnswers.nextRecent = (fPlatformAnswers.nextRecent + 1) % APlatformAnswers::kRecent;
    if (recent.object != nullptr) CFRelease(recent.object);
    recent.object = static_cast<CFStringRef>(CFRetain(platforms));
    recent.key = found->first;
    recent.answer = found->second;
    return found->second;
}

// The key in a recent entry is borrowed from answers, so only its object is released. Keys dangle
// between their release and the clearing of their container: no lookup may come between.
void ATravineAttribLoadPolicy::APlatformAnswers::Clear() {
    for (auto const& entry : answers) CFRelease(entry.first);
    answers.clear();
    bySet.ForEachKey([](void const* key) { CFRelease(key); });
    bySet.Clear();
    for (auto& entry : recent) {
        if (entry.object != nullptr) CFRelease(entry.object);
        entry = ARecent();
    }
    nextRecent = 0;
}

// Clearing first drops what a load without its EndLoad left behind. The flag switches on the
// memory of both ShouldAddChild and PlatformAdmitted.
void ATravineAttribLoadPolicy::BeginLoad() const {
    fPlatformAnswers.Clear();
    fPlatformAnswers.loading = true;
}

void ATravineAttribLoadPolicy::EndLoad() const {
    fPlatformAnswers.Clear();
    fPlatformAnswers.loading = false;
}

bool ATravineAttribLoadPolicy::ShouldAddChildToMap(AAttribute const&, AAttribute const&) const {
    return true;
}

// The caller gets the lookup result in both cases: the same-named child to merge into, or null
// when the source child is to be moved over.
int ATravineAttribLoadPolicy::GetMergeSourceChildAction(AAttribute const& target,
                                                        AAttribute const& sourceChild,
                                                        AAttribute** existing) const {
    AAttribute* found = target.GetNamedChildNoThrow(sourceChild.GetName(), false);
    if (existing != nullptr) *existing = found;
    return found != nullptr ? kMergeIntoExisting : kMoveOver;
}

bool ATravineAttribLoadPolicy::IsPlatformSupported(AQWString const& platforms) const {
    return AAttribPlatforms::IsPlatformSupported(
        platforms,
        AQWString(AAttribPlatforms::kOSXSystemPlatformPrefix, kQWStringCategoryImmutable),
        AttributeMgrHelper::GetSystemPlatform(), GetCodeBaseName());
}

}  // namespace com_qw_dropwell_util_2_3_3
