// AAttribute's child getters with defaults, and the collectors of the values below a node.
#include <cstdio>

#include "attributes/AAttribute.h"
#include "attributes/AAttributeCycleGuard.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Only a not-found on the way gives the default.
template <class T, class Read>
T ValueOrDefault(AAttribute const& node, AAttributePath const& path, T const& defaultValue,
                 Read read) {
    // Both the lookup and the read run inside the try, so a not-found raised while the value is
    // converted gives the default as well. Exceptions of other types reach the caller.
    try {
        return read(node.GetValForChild(path));
    } catch (AQWNotFoundException const&) {
        return defaultValue;
    }
}

AQWString NumberedName(AQWString const& name, int index) {
    // The longest suffix for a non-negative int, "-2147483647", takes 12 bytes with its
    // terminator, so 16 are enough.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%d", index);
    AQWString numbered(name);
    numbered.Append(suffix);
    return numbered;
}

// Declared ahead because StoreChild and FillChildValues call each other, once per level of
// nesting.
void FillChildValues(AAttribute const& node, ADictionary& out);

// Stores one child under its name in one of three shapes: a plain value when it has no children,
// an array when it has children numbered from its own name, otherwise a nested dictionary.
void StoreChild(AAttribute const& child, ADictionary& out) {
    const AQWString key = child.GetName();
    if (child.GetNumChildren(true) == 0) {
        // The value is read before its type is looked at.
        const AAttribVal value = child.GetValue(true);
        switch (child.GetType(true)) {
            case kAttribTypeInteger:
                out.SetData(key, value.GetInteger());
                break;
            case kAttribTypeFloat:
                out.SetData(key, value.GetFloat());
                break;
            case kAttribTypeString:
                out.SetData(key, value.GetString());
                break;
            case kAttribTypeBoolean:
                out.SetData(key, value.GetBoolean());
                break;
            // Any other type leaves the key out of the dictionary, though an exception from
            // GetValue above still ends the whole collection.
            default:
                break;
        }
        return;
    }
    AArray numbered;
    // Counts up from 0 and stops at the first gap: under "Tray", the children "Tray-0", "Tray-1"
    // and "Tray-3" give an array of two. Each element holds the values below its numbered child,
    // not that child's own value.
    for (int i = 0;; ++i) {
        const AQWString name = NumberedName(key, i);
        if (!child.RelativeChildExists(AAttributePath(name), true)) break;
        ADictionary element;
        FillChildValues(*child.GetNamedChild(name, true), element);
        numbered.Append(element.GetCFDictionary());
    }
    // One numbered child is enough to make the result an array; children with other names are then
    // left out.
    if (numbered.GetSize() > 0) {
        out.SetData(key, numbered);
        return;
    }
    ADictionary nested;
    FillChildValues(child, nested);
    out.SetData(key, nested);
}

void FillChildValues(AAttribute const& node, ADictionary& out) {
    // Held until the loop below ends, so it covers the recursion through StoreChild. A node met
    // again beside itself is fine; met again below itself, it raises.
    AAttributeCycleGuard guard(&node);
    AAttribute::UniqueChildren children;
    node.GetChildrenUnique(children);
    for (auto const& entry : children) StoreChild(*entry.second, out);
}

}  // namespace

bool AAttribute::GetChildBooleanVal(AAttributePath const& path, bool defaultValue) const {
    return ValueOrDefault(*this, path, defaultValue,
                          [](AAttribVal const& value) { return value.GetBoolean(); });
}

int AAttribute::GetIntegerValForChild(AAttributePath const& path, int defaultValue) const {
    return ValueOrDefault(*this, path, defaultValue,
                          [](AAttribVal const& value) { return value.GetInteger(); });
}

double AAttribute::GetChildFloatVal(AAttributePath const& path, double defaultValue) const {
    return ValueOrDefault(*this, path, defaultValue,
                          [](AAttribVal const& value) { return value.GetFloat(); });
}

AQWString AAttribute::GetStringValForChild(AAttributePath const& path,
                                           AQWString const& defaultValue) const {
    return ValueOrDefault(*this, path, defaultValue,
                          [](AAttribVal const& value) { return value.GetString(); });
}

ABuffer AAttribute::GetChildDataVal(AAttributePath const& path, ABuffer const& defaultValue) const {
    return ValueOrDefault(*this, path, defaultValue,
                          [](AAttribVal const& value) { return value.GetData(); });
}

std::unique_ptr<ADictionary> AAttribute::GetChildValues() const {
    std::unique_ptr<ADictionary> values(new ADictionary());
    FillChildValues(*this, *values);
    return values;
}

// Takes direct children only, without descending, and empties the map first, so earlier entries
// are lost even if a read raises midway.
void AAttribute::GetChildrenValues(std::map<AQWString, AAttribVal>& values) {
    values.clear();
    for (unsigned int i = 0; i < GetNumChildren(true); ++i) {
        AAttribute* child = GetIndexedChild(i, true);
        if (child == nullptr || !child->IsAvailable()) continue;
        if (child->GetType(true) == kAttribTypeNone) continue;
        // emplace keeps the first entry, so among children of the same name the one with the
        // lowest index wins.
        values.emplace(child->GetName(), child->GetValue(true));
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
