// FromAttribute: reads a node's typed value (links followed) into a plain variable, strictly:
// a value of another kind raises AQWNotReadyException and leaves the output unchanged.
#ifndef QW_ATTRIBUTES_FROMATTRIBUTE_H
#define QW_ATTRIBUTES_FROMATTRIBUTE_H

#include <PrintCore/PrintCore.h>

#include "attributes/AAttribute.h"
#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

// The flags are accepted and change nothing.
void FromAttribute(AAttribute const& attribute, AQWString& out, unsigned int flags);
void FromAttribute(AAttribute const& attribute, double& out, unsigned int flags);
void FromAttribute(AAttribute const& attribute, int& out, unsigned int flags);
// The INTEGER widened with its sign.
void FromAttribute(AAttribute const& attribute, long long& out, unsigned int flags);
void FromAttribute(AAttribute const& attribute, bool& out, unsigned int flags);
// The FLOATs of the children "horizontal-res" and "vertical-res", written in that order: a
// failure at the second leaves the first written.
void FromAttribute(AAttribute const& attribute, PMResolution& out, unsigned int flags);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
