// AAttributePath: a node's name relative to another node, as a list of child names that
// joins with single spaces.
#ifndef QW_ATTRIBUTES_AATTRIBUTEPATH_H
#define QW_ATTRIBUTES_AATTRIBUTEPATH_H

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AAttributePath {
public:
    static const CFStringRef kDelimiter;  // " "

    AAttributePath();
    AAttributePath(CFStringRef text);
    AAttributePath(char const* text);
    AAttributePath(AQWString const& text);

    // Splits at every single space: "" has no component, "a  b" has an empty middle one.
    void SetPath__(AQWString const& text);

    unsigned int ComponentCount() const { return static_cast<unsigned int>(fComponents.size()); }
    // AQWBadParameterException when i is not below the count.
    AQWString GetPathComponent(unsigned int i) const;
    // The components joined by one space (cached).
    AQWString GetPath() const;

    // i all bits set removes the last component; otherwise i must be below the count.
    AAttributePath& RemovePathComponent(unsigned long i);
    // Replaces component i by all components of `with`.
    void ReplacePathComponent(unsigned int i, AAttributePath const& with);
    // Prefixes only: a start other than 0 raises AQWBadParameterException.
    AAttributePath& SubPath(AAttributePath& out, unsigned long start, unsigned long count) const;

    void AppendPathComponent(AQWString const& component);
    std::vector<AQWString> const& GetComponents() const { return fComponents; }

private:
    std::vector<AQWString> fComponents;
    mutable AQWString fJoined;
};

bool operator==(AAttributePath const& a, AAttributePath const& b);
inline bool operator!=(AAttributePath const& a, AAttributePath const& b) {
    return !(a == b);
}

}  // namespace com_qw_dropwell_util_2_3_3

#endif
