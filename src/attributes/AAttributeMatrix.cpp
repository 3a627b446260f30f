// AAttribute's MATRIX reading: the axes, the match score of a cell, the best cell for a set
// of coordinates and the map of all cells.
#include <limits>

#include "attributes/AAttribute.h"
#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

const CFStringRef kMatrixAxesAttribName = CFSTR("Axes");
const UniChar kAxesSeparator = ',';
const UniChar kMatrixSeparator = '.';
const CFStringRef kAnyIndicator = CFSTR("_ANY_");

std::vector<AQWString> SplitCellName(AQWString const& name) {
    std::vector<AQWString> parts;
    name.ParseDelimitedString(kMatrixSeparator, parts);
    return parts;
}

bool IsAny(AQWString const& part) {
    return CFStringCompare(part.GetCFString(), kAnyIndicator, 0) == kCFCompareEqualTo;
}

void RequireMatrix(AAttribute const& node) {
    if (node.GetType(true) != kAttribTypeMatrix) throw AQWNotReadyException();
}

}  // namespace

AQWString AAttribute::GetMatrixAxesString() const {
    return GetXMLAttributeValue(AQWString(kMatrixAxesAttribName), nullptr, true);
}

std::vector<AQWString> AAttribute::GetMatrixAxes() const {
    RequireMatrix(*this);
    std::vector<AQWString> axes;
    GetMatrixAxesString().ParseDelimitedString(kAxesSeparator, axes);
    for (AQWString& axis : axes) axis.TrimWhitespace();
    return axes;
}

bool AAttribute::MatrixValueMatches(AQWString const& cellName,
                                    std::vector<AQWString> const& coordinates,
                                    unsigned int& score) const {
    std::vector<AQWString> const parts = SplitCellName(cellName);
    score = 0;
    const size_t k = coordinates.size();
    for (size_t i = 0; i < k; ++i) {
        // A cell without a part for this axis matches nothing on it.
        if (i >= parts.size()) return false;
        if (IsAny(parts[i])) {
            score += static_cast<unsigned int>(k - i);
        } else if (CFStringCompare(parts[i].GetCFString(), coordinates[i].GetCFString(), 0) !=
                   kCFCompareEqualTo) {
            return false;
        }
    }
    return true;
}

AAttribute* AAttribute::GetMatrixCell(std::vector<AQWString> const& coordinates) const {
    RequireMatrix(*this);
    const unsigned int count = GetNumChildren(true);
    // A matrix without cells has no first cell to measure the query against.
    if (count == 0) throw AQWNotFoundException();
    AAttribute const* first = GetIndexedChild(0, true);
    if (!first->IsAvailable()) throw AQWBadParameterException();
    AQWString const firstName = first->GetName();
    unsigned int separators = 0;
    for (unsigned int i = 0; i < firstName.Length(); ++i) {
        if (firstName[i] == kMatrixSeparator) ++separators;
    }
    if (coordinates.size() != static_cast<size_t>(separators) + 1) {
        throw AQWBadParameterException();
    }
    AAttribute* best = nullptr;
    unsigned int bestScore = std::numeric_limits<uint32_t>::max();
    for (unsigned int i = 0; i < count; ++i) {
        AAttribute* cell = GetIndexedChild(i, true);
        if (!cell->IsAvailable()) continue;
        unsigned int score = 0;
        if (MatrixValueMatches(cell->GetName(), coordinates, score) && score < bestScore) {
            best = cell;
            bestScore = score;
        }
    }
    if (best == nullptr) throw AQWNotFoundException();
    return best;
}

std::map<std::vector<AQWString>, AAttribute*> AAttribute::GetMatrixElements() const {
    RequireMatrix(*this);
    // Among own cells, and among linked ones, a later cell replaces an earlier one of the same
    // coordinates; an own cell is never replaced by a linked one, as in GetMatrixCell.
    std::map<std::vector<AQWString>, AAttribute*> cells;
    std::map<std::vector<AQWString>, AAttribute*> linked;
    const unsigned int own = GetNumChildren(false);
    const unsigned int count = GetNumChildren(true);
    for (unsigned int i = 0; i < count; ++i) {
        AAttribute* cell = GetIndexedChild(i, true);
        if (!cell->IsAvailable()) continue;
        std::vector<AQWString> key = SplitCellName(cell->GetName());
        for (AQWString& part : key) {
            if (IsAny(part)) part = AQWString();
        }
        (i < own ? cells : linked)[key] = cell;
    }
    for (auto const& cell : linked) cells.insert(cell);
    return cells;
}

}  // namespace com_qw_dropwell_util_2_3_3
