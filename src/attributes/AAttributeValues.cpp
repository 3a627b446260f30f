// AAttribute's typed values: a node's value, its children's values as a list or a pick, and
// the search of a child by the value below it.
#include <algorithm>

#include "attributes/AAttribute.h"
#include "attributes/AAttributeCycleGuard.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

// Builds an AAttribVal from a node, going down into its children when it is an array or a pick.
// GetValue walks to the end of the link chain and ValueAtChainEnd chooses the reader by type
// there; GetArray and GetPick call GetValue again for each available child they use, so nested
// lists are read recursively. FindAttribByValue uses the same reading to compare the value below
// each child with a given one.
AAttribVal AAttribute::GetValue(bool followLinks) const {
    // The end of the chain holds the value; walked, not recursed.
    AAttribute const* source = this;
    if (followLinks) {
        while (AAttribute const* target = source->GetLinkTarget()) source = target;
    }
    return source->ValueAtChainEnd(followLinks);
}

AAttribVal AAttribute::ValueAtChainEnd(bool followLinks) const {
    AAttribVal value;
    const AttributeType type = GetType(followLinks);
    switch (type) {
        case kAttribTypeFloat:
            GetSimpleDataVal(value.fFloat, followLinks);
            break;
        case kAttribTypeInteger:
            GetSimpleDataVal(value.fInteger, followLinks);
            break;
        case kAttribTypeString:
            GetSimpleDataVal(value.fString, followLinks);
            break;
        case kAttribTypeBoolean:
            GetSimpleDataVal(value.fBoolean, followLinks);
            break;
        case kAttribTypeData:
            GetSimpleDataVal(value.fData, followLinks);
            break;
        case kAttribTypeArray: {
            // The children are read through GetValue, so a link below that leads back to this node
            // would recurse without end. The guard stays in place until their values are
            // collected.
            AAttributeCycleGuard guard(this);
            std::vector<AAttribVal> values;
            GetArray(values, followLinks, 0);
            return AAttribVal(std::move(values));
        }
        case kAttribTypePick: {
            AAttributeCycleGuard guard(this);
            // GetPick calls GetArray directly, not GetValue, so this node is entered under one
            // guard only.
            return AAttribVal(GetPick(followLinks));
        }
        default:
            // Types without a reader, such as kAttribTypeNone and kAttribTypeMatrix, give a
            // default value and no exception.
            return value;
    }
    // Set only after the reader has succeeded; arrays and picks have returned above through their
    // own constructors.
    value.fType = type;
    return value;
}

AAttribVal AAttribute::GetValForChild(AAttributePath const& path) const {
    // Links are followed at the end too, so a path that ends at a link gives the value of its
    // target.
    return GetRelativeChild(path, true)->GetValue(true);
}

// Appends to `out` without clearing it; if a child throws, the values added before it stay there.
std::vector<AAttribVal>& AAttribute::GetArray(std::vector<AAttribVal>& out, bool followLinks,
                                              unsigned int count) const {
    const unsigned int children = GetNumChildren(followLinks);
    if (count == 0) count = children;
    const AttributeType type = GetType(followLinks);
    if (type != kAttribTypeArray && type != kAttribTypePick) throw AQWNotReadyException();
    // The limit counts child positions, not values: with 5 children, a count of 3 and the second
    // unavailable, two values are added and the fourth child is not tried.
    const unsigned int limit = std::min(children, count);
    for (unsigned int i = 0; i < limit; ++i) {
        AAttribute* child = GetIndexedChild(i, followLinks);
        if (child == nullptr || !child->IsAvailable()) continue;
        out.push_back(child->GetValue(followLinks));
    }
    return out;
}

// The last child holds the current value and those before it are the choices: 4 children give up
// to 3 choices and the value of child 3. An unavailable choice is left out, but an unavailable
// last child throws.
ValuePick<AAttribVal> AAttribute::GetPick(bool followLinks) const {
    if (GetType(followLinks) != kAttribTypePick) throw AQWNotReadyException();
    const unsigned int n = GetNumChildren(followLinks);
    // Must come before n - 1, which would wrap around for 0.
    if (n == 0) throw AQWNotReadyException();
    std::vector<AAttribVal> choices;
    // Count 0 means every child: a single child is both the only choice and the current
    // value.
    GetArray(choices, followLinks, n - 1);
    AAttribute* last = GetIndexedChild(n - 1, followLinks);
    if (last == nullptr || !last->IsAvailable()) throw AQWNotReadyException();
    return ValuePick<AAttribVal>(choices, last->GetValue(followLinks));
}

AAttribute* AAttribute::FindAttribByValue(AAttributePath const& path,
                                          AAttribVal const& value) const {
    const unsigned int n = GetNumChildren(true);
    for (unsigned int i = 0; i < n; ++i) {
        AAttribute* child = GetIndexedChild(i, true);
        if (child == nullptr || !child->IsAvailable()) continue;
        // A child without the path ends the search.
        AAttribute* node = child->GetRelativeChild(path, true);
        // Answers the direct child, not the node at the path where the value was found; of several
        // matches the first in child order wins.
        if (value == node->GetValue(true)) return child;
    }
    throw AQWNotFoundException();
}

}  // namespace com_qw_dropwell_util_2_3_3
