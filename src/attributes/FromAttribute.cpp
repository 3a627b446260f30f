// FromAttribute: the typed readers of attribute nodes, and the variants that read through them.
#include "attributes/FromAttribute.h"

#include "foundation/VariantImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Converts attribute nodes to plain C++ values, with one overload per output type. Each
// VariantImpl specialization at the end hands its own fValue to the overload of that type, so
// variants and direct callers obey the same strict conversion.
const AQWString kHorizontalRes("horizontal-res");
const AQWString kVerticalRes("vertical-res");

}  // namespace

// The getter raises before the assignment takes place, which is what keeps `out` unchanged on
// failure.
void FromAttribute(AAttribute const& attribute, AQWString& out, unsigned int) {
    out = attribute.GetValue(true).GetString();
}

void FromAttribute(AAttribute const& attribute, double& out, unsigned int) {
    out = attribute.GetValue(true).GetFloat();
}

void FromAttribute(AAttribute const& attribute, int& out, unsigned int) {
    out = attribute.GetValue(true).GetInteger();
}

// Goes through the same INTEGER getter as the int reader, so it accepts no wider range; -1 stays
// -1.
void FromAttribute(AAttribute const& attribute, long long& out, unsigned int) {
    out = static_cast<long long>(attribute.GetValue(true).GetInteger());
}

void FromAttribute(AAttribute const& attribute, bool& out, unsigned int) {
    out = attribute.GetValue(true).GetBoolean();
}

// With `out` at 300 x 300, a horizontal child of 600 and a vertical child that is no FLOAT, the
// caller is left with 600 x 300.
void FromAttribute(AAttribute const& attribute, PMResolution& out, unsigned int) {
    out.hRes = attribute.GetNamedChild(kHorizontalRes, true)->GetValue(true).GetFloat();
    out.vRes = attribute.GetNamedChild(kVerticalRes, true)->GetValue(true).GetFloat();
}

// The call must stay qualified: inside the member, a bare FromAttribute would find the member
// itself.
template <>
void VariantImpl<int>::FromAttribute(AAttribute const& attribute, unsigned int flags) {
    com_qw_dropwell_util_2_3_3::FromAttribute(attribute, fValue, flags);
}

template <>
void VariantImpl<bool>::FromAttribute(AAttribute const& attribute, unsigned int flags) {
    com_qw_dropwell_util_2_3_3::FromAttribute(attribute, fValue, flags);
}

template <>
void VariantImpl<double>::FromAttribute(AAttribute const& attribute, unsigned int flags) {
    com_qw_dropwell_util_2_3_3::FromAttribute(attribute, fValue, flags);
}

template <>
void VariantImpl<AQWString>::FromAttribute(AAttribute const& attribute, unsigned int flags) {
    com_qw_dropwell_util_2_3_3::FromAttribute(attribute, fValue, flags);
}

}  // namespace com_qw_dropwell_util_2_3_3
