// Whether an object of the kinds with a mutable form is mutable.
#include <qwplatform/Mutability.h>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFString-private.h"

bool qwplatform::IsMutable(CFTypeRef cf) noexcept {
    using namespace qwplatform::detail;
    if (const AString* string = AsKind<AString>(cf)) return string->IsMutable();
    return DataIsMutable(cf) || ArrayIsMutable(cf) || DictionaryIsMutable(cf);
}
