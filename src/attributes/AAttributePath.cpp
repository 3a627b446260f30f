// AAttributePath: splitting, joining and editing of component lists.
#include "attributes/AAttributePath.h"

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

// Turns the text of a path into a list of component names and back, splitting and joining at
// single spaces. The list is the path itself; fJoined is only a cache of its text, which GetPath
// fills on demand. Each method that changes a list therefore also resets that path's fJoined, and
// a new editing method must do the same, or GetPath would answer the old text.
const CFStringRef AAttributePath::kDelimiter = CFSTR(" ");

AAttributePath::AAttributePath() {}

AAttributePath::AAttributePath(CFStringRef text) {
    SetPath__(text != nullptr ? AQWString(text, kQWStringCategoryImmutable) : AQWString());
}

AAttributePath::AAttributePath(char const* text) {
    SetPath__(AQWString(text));
}

AAttributePath::AAttributePath(AQWString const& text) {
    SetPath__(text);
}

void AAttributePath::SetPath__(AQWString const& text) {
    fComponents.clear();
    fJoined = AQWString();
    const unsigned int length = text.Length();
    if (length == 0) return;
    unsigned int start = 0;
    // Runs one step past the last character so that the end of the text closes the last component;
    // i == length is tested first, so text[length] is not read. "a  b" closes "a" at 1, an empty
    // component at 2 (start is 2 as well) and "b" at 4.
    for (unsigned int i = 0; i <= length; ++i) {
        if (i == length || text[i] == ' ') {
            fComponents.push_back(i > start ? text.GetSubString(start, i - start) : AQWString());
            start = i + 1;
        }
    }
}

AQWString AAttributePath::GetPathComponent(unsigned int i) const {
    if (i >= fComponents.size()) throw AQWBadParameterException();
    return fComponents[i];
}

AQWString AAttributePath::GetPath() const {
    // Empty stands for "not cached", so a path that joins to "" is joined anew at each call.
    if (!fJoined.IsEmpty()) return fJoined;
    AQWString joined(CFSTR(""), kQWStringCategoryMutable);
    for (size_t i = 0; i < fComponents.size(); ++i) {
        if (i > 0) joined.Append(kDelimiter);
        joined.Append(fComponents[i]);
    }
    fJoined = joined;
    return fJoined;
}

AAttributePath& AAttributePath::RemovePathComponent(unsigned long i) {
    if (i == static_cast<unsigned long>(-1)) {
        // On an empty path, removing the last component does nothing.
        if (!fComponents.empty()) fComponents.pop_back();
    } else {
        if (i >= fComponents.size()) throw AQWBadParameterException();
        fComponents.erase(fComponents.begin() + static_cast<long>(i));
    }
    fJoined = AQWString();
    return *this;
}

void AAttributePath::ReplacePathComponent(unsigned int i, AAttributePath const& with) {
    if (i >= fComponents.size()) throw AQWBadParameterException();
    // Copied before the erase, so `with` may be this same path. Replacing component 1 of "a b c"
    // by "x y" gives "a x y c"; an empty `with` just removes the component.
    std::vector<AQWString> replacement(with.fComponents);
    fComponents.erase(fComponents.begin() + i);
    fComponents.insert(fComponents.begin() + i, replacement.begin(), replacement.end());
    fJoined = AQWString();
}

AAttributePath& AAttributePath::SubPath(AAttributePath& out, unsigned long start,
                                        unsigned long count) const {
    if (start != 0) throw AQWBadParameterException();
    // A count beyond the end takes the whole path: 9 on three components gives all three.
    const size_t n = std::min<size_t>(count, fComponents.size());
    // Built apart from `out` and then swapped in, so `out` may be this path.
    std::vector<AQWString> prefix(fComponents.begin(), fComponents.begin() + static_cast<long>(n));
    out.fComponents.swap(prefix);
    out.fJoined = AQWString();
    return out;
}

void AAttributePath::AppendPathComponent(AQWString const& component) {
    fComponents.push_back(component);
    fJoined = AQWString();
}

bool operator==(AAttributePath const& a, AAttributePath const& b) {
    auto const& x = a.GetComponents();
    auto const& y = b.GetComponents();
    // Compares components, not joined text: a path without components and one with a single empty
    // component both join to "" but differ.
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!(x[i] == y[i])) return false;
    }
    return true;
}

}  // namespace com_qw_dropwell_util_2_3_3
