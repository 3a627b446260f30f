// AFileDescriptor: an open file descriptor with one owner, closed when the owner goes.
#ifndef QW_FOUNDATION_AFILEDESCRIPTOR_H
#define QW_FOUNDATION_AFILEDESCRIPTOR_H

#include <unistd.h>

namespace com_qw_dropwell_util_2_3_3 {

class AFileDescriptor {
public:
    explicit AFileDescriptor(int fd = -1) : fFD(fd) {}
    ~AFileDescriptor() { Close(); }
    AFileDescriptor(AFileDescriptor const&) = delete;
    AFileDescriptor& operator=(AFileDescriptor const&) = delete;
    AFileDescriptor(AFileDescriptor&& other) noexcept : fFD(other.release()) {}
    AFileDescriptor& operator=(AFileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    int get() const { return fFD; }
    bool valid() const { return fFD >= 0; }
    // Gives up the descriptor without closing it.
    int release() {
        int const fd = fFD;
        fFD = -1;
        return fd;
    }
    // Closes the one held and holds `fd`.
    void reset(int fd = -1) {
        Close();
        fFD = fd;
    }
    // True when the descriptor closed without error (or none was held).
    bool Close() {
        if (fFD < 0) return true;
        int const result = close(fFD);
        fFD = -1;
        return result == 0;
    }

private:
    int fFD;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
