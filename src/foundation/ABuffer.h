// ABuffer: a copy-on-write byte buffer whose indexing rejects positions beyond its size;
// ABufferRef, a borrowed view of bytes.
#ifndef QW_FOUNDATION_ABUFFER_H
#define QW_FOUNDATION_ABUFFER_H

#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

struct ABufferRef {
    unsigned char const* data;
    unsigned int length;
};

class ABuffer {
public:
    // One byte of a buffer; writing makes the buffer's storage its own first.
    class RefWrapper {
    public:
        RefWrapper(ABuffer* buffer, unsigned int index) : fBuffer(buffer), fIndex(index) {}
        RefWrapper& operator=(unsigned char value);
        RefWrapper& operator=(RefWrapper const& other);
        operator unsigned char() const;

    private:
        ABuffer* fBuffer;
        unsigned int fIndex;
    };

    ABuffer() noexcept;
    // A copy of the bytes.
    ABuffer(unsigned char const* data, unsigned int length);
    explicit ABuffer(ABufferRef bytes);
    ABuffer(ABuffer const& other) noexcept;
    ABuffer& operator=(ABuffer const& other) noexcept;
    ~ABuffer();

    // An index not below size() throws AQWBadParameterException.
    RefWrapper operator[](unsigned int index);
    unsigned char operator[](unsigned int index) const;

    // Makes the storage this buffer's own and answers it for writing.
    unsigned char* get();
    // Reading without copying; null when the buffer holds no storage.
    unsigned char const* data() const noexcept { return fStorage.get(); }
    unsigned int size() const noexcept { return fSize; }
    unsigned int capacity() const noexcept { return fCapacity; }
    bool empty() const noexcept { return fSize == 0; }
    operator ABufferRef() const noexcept { return ABufferRef{fStorage.get(), fSize}; }

    // Answers the new size. Shrinking (not to 0) keeps the storage; 0 lets it go; growing
    // makes a new block of exactly the new size (old bytes copied when `keep`).
    unsigned int resize(unsigned int newSize, bool keep);
    ABuffer& append(ABufferRef bytes);
    ABuffer& append(ABuffer const& other);

    bool operator==(ABuffer const& other) const;
    bool operator!=(ABuffer const& other) const { return !(*this == other); }
    // Bytes over the shorter size as unsigned; when equal, the shorter buffer is less.
    bool operator<(ABuffer const& other) const;

    // Holders of the storage (0 without storage).
    long use_count() const noexcept { return fStorage.use_count(); }

private:
    void MakeUnique();

    std::shared_ptr<unsigned char[]> fStorage;
    unsigned int fCapacity;
    unsigned int fSize;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
