// AGraphElement: id and data slots of graph vertices and edges.
#include "runtime/AGraphElement.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

AGraphElement::AGraphElement(unsigned long id) : fID(id) {}

AGraphElement::AGraphElement(const AGraphElement& other)
    : fID(other.fID), fData(other.fData), fExtraData(other.fExtraData) {}

AGraphElement::~AGraphElement() = default;

void AGraphElement::SetData(std::any data) { fData = std::move(data); }

std::any AGraphElement::GetData() const { return fData; }

} // namespace com_qw_dropwell_util_2_3_3
