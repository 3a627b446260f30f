/*
 * Makes a session implementation and hands it out only once Initialize has accepted the arguments,
 * so a caller gets either a ready object or null. The one-argument form runs through the longer
 * one with null for the rest.
 */
#include "session/APrintSessionImplFactory.h"

#include "containers/ASharedObject.h"
#include "session/APrintSessionImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

IPrintSessionImpl* APrintSessionImplFactory::Create(PMPrintSession session,
                                                    PMPrintSettings printSettings,
                                                    PMPageFormat pageFormat,
                                                    ppd_file_s* ppd) noexcept {
    IPrintSessionImpl* impl = CreateSharedObject<APrintSessionImpl>();
    if (impl == nullptr) return nullptr;
    if (!impl->Initialize(session, printSettings, pageFormat, ppd)) {
        // Gives back the reference that creation handed out; the object is reference counted, so
        // it isn't deleted directly.
        impl->Release();
        return nullptr;
    }
    return impl;
}

IPrintSessionImpl* APrintSessionImplFactory::Create(PMPrintSession session) noexcept {
    return Create(session, nullptr, nullptr, nullptr);
}

}  // namespace com_qw_dropwell_util_2_3_3
