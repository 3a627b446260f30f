// Reads of a memory stream in place, for readers that take a stream's bytes whole.
#ifndef QW_PLATFORM_CF_STREAM_PRIVATE_H
#define QW_PLATFORM_CF_STREAM_PRIVATE_H

#include <CoreFoundation/CFStream.h>

#include <cstddef>

namespace qwplatform::detail {

// What reading the stream in chunks until `wanted` bytes (0: all of them) or its end would
// give, without copying: `*bytes` and `*length` name the stream's own bytes (valid while the
// stream lives), and the stream is left where those reads leave it (at its end when fewer
// than `wanted` remained, or when all were asked for). False, the stream unchanged, when the
// stream cannot be read (not open, closed).
bool TakeStreamBytes(CFReadStreamRef stream, size_t wanted, const UInt8** bytes,
                     size_t* length) noexcept;

}  // namespace qwplatform::detail

#endif
