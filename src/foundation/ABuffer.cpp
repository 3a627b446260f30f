// ABuffer: shared storage copied before a write or a growth that would touch other holders.
#include "foundation/ABuffer.h"

#include <algorithm>
#include <cstring>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

std::shared_ptr<unsigned char[]> NewBlock(unsigned int size) {
    return std::shared_ptr<unsigned char[]>(new unsigned char[size]);
}

}  // namespace

// get() first gives the buffer its own block, so other holders keep the old byte.
ABuffer::RefWrapper& ABuffer::RefWrapper::operator=(unsigned char value) {
    fBuffer->get()[fIndex] = value;
    return *this;
}

// Assigns the byte, not the reference: after b[1] = b[0] the left side still stands for position
// 1.
ABuffer::RefWrapper& ABuffer::RefWrapper::operator=(RefWrapper const& other) {
    const unsigned char value = other;
    return *this = value;
}

ABuffer::RefWrapper::operator unsigned char() const { return fBuffer->data()[fIndex]; }

ABuffer::ABuffer() noexcept : fCapacity(0), fSize(0) {}

ABuffer::ABuffer(unsigned char const* data, unsigned int length) : ABuffer() {
    if (length == 0) return;
    fStorage = NewBlock(length);
    std::memcpy(fStorage.get(), data, length);
    fCapacity = fSize = length;
}

ABuffer::ABuffer(ABufferRef bytes) : ABuffer(bytes.data, bytes.length) {}

ABuffer::ABuffer(ABuffer const& other) noexcept = default;

ABuffer& ABuffer::operator=(ABuffer const& other) noexcept {
    fStorage = other.fStorage;
    fCapacity = other.fCapacity;
    fSize = other.fSize;
    return *this;
}

ABuffer::~ABuffer() = default;

ABuffer::RefWrapper ABuffer::operator[](unsigned int index) {
    if (index >= fSize) throw AQWBadParameterException();
    return RefWrapper(this, index);
}

unsigned char ABuffer::operator[](unsigned int index) const {
    if (index >= fSize) throw AQWBadParameterException();
    return fStorage[index];
}

// The pointer is for this buffer alone until the buffer is copied: a copy shares the block, and
// writes through an older pointer would show in both.
unsigned char* ABuffer::get() {
    MakeUnique();
    return fStorage.get();
}

void ABuffer::MakeUnique() {
    // A buffer without storage goes on and gets a block of zero length.
    if (fStorage && fStorage.use_count() == 1) return;
    std::shared_ptr<unsigned char[]> copy = NewBlock(fCapacity);
    // The whole capacity is copied, not just fSize bytes, because fCapacity stays as it is and
    // must remain true of the new block.
    if (fStorage && fCapacity != 0) std::memcpy(copy.get(), fStorage.get(), fCapacity);
    fStorage.swap(copy);
}

unsigned int ABuffer::resize(unsigned int newSize, bool keep) {
    // With capacity 10, resizing to 4 and then to 8 changes only fSize; the block stays, even if
    // shared. Resizing to 12 makes a new block and, with `keep`, copies the first 10 bytes.
    if (newSize != 0 && newSize <= fCapacity) {
        fSize = newSize;
        return fSize;
    }
    if (newSize == 0) {
        fStorage.reset();
        fCapacity = fSize = 0;
        return 0;
    }
    std::shared_ptr<unsigned char[]> grown = NewBlock(newSize);
    if (keep && fCapacity != 0) std::memcpy(grown.get(), fStorage.get(), fCapacity);
    fStorage.swap(grown);
    fCapacity = fSize = newSize;
    return fSize;
}

ABuffer& ABuffer::append(ABufferRef bytes) {
    if (bytes.length == 0) return *this;
    unsigned char const* storage = fStorage.get();
    if (storage != nullptr && bytes.data >= storage && bytes.data < storage + fCapacity) {
        // This buffer's own bytes: take them out before the storage changes.
        const ABuffer own(bytes.data, bytes.length);
        return append(static_cast<ABufferRef>(own));
    }
    const unsigned int oldSize = fSize;
    resize(oldSize + bytes.length, true);
    // Needed when the bytes fit the old capacity: if two holders share a block of 10 and this one
    // was cut to 4, appending 3 would otherwise overwrite the other's bytes 4 to 6. After a growth
    // the block is already unshared.
    MakeUnique();
    std::memcpy(fStorage.get() + oldSize, bytes.data, bytes.length);
    return *this;
}

ABuffer& ABuffer::append(ABuffer const& other) { return append(static_cast<ABufferRef>(other)); }

bool ABuffer::operator==(ABuffer const& other) const {
    if (fSize != other.fSize) return false;
    return fSize == 0 || std::memcmp(data(), other.data(), fSize) == 0;
}

// {1, 2} is less than {1, 2, 0}: the two common bytes are equal, so the sizes decide.
bool ABuffer::operator<(ABuffer const& other) const {
    const unsigned int common = std::min(fSize, other.fSize);
    const int order = common == 0 ? 0 : std::memcmp(data(), other.data(), common);
    if (order != 0) return order < 0;
    return fSize < other.fSize;
}

}  // namespace com_qw_dropwell_util_2_3_3
