// CreatableProtocol: the root interface of every object made by a class factory, counted
// with Retain / Release and never made with plain new nor destroyed with plain delete.
#ifndef QW_RUNTIME_CREATABLEPROTOCOL_H
#define QW_RUNTIME_CREATABLEPROTOCOL_H

#include <cstddef>

namespace com_qw_dropwell_util_2_3_3 {

class CreatableProtocol {
public:
    virtual unsigned long Retain() = 0;
    // Answers the new count; the call that answers 0 has destroyed the object.
    virtual unsigned long Release() = 0;
    virtual unsigned long GetRetainCount() = 0;
    virtual ~CreatableProtocol();

    // Objects come only from their factory's leaf class, which has its own pair.
    static void* operator new(std::size_t size) = delete;
    // Kept callable because every virtual destructor names it; it ends the process, since
    // only the leaf class's own operator delete may free a factory-made object.
    static void operator delete(void* pointer);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
