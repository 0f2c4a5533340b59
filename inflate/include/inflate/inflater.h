#pragma once

// The program-wide decoder of gzip- and deflate-encoded response bodies. It
// binds four zlib entry points when initialised and keeps nothing per call;
// an InflateStream decodes one body piece by piece with them.

#include <cstddef>

#include "platform/library.h"
#include "platform/text.h"

namespace fernwick {

class InflateStream;

class Inflater {
public:
    enum class Encoding { gzip, deflate };

    // The most bytes one body may decode to. A few compressed kilobytes can
    // claim gigabytes: a body held whole would exhaust memory, a picture
    // streamed to its file the disk. The largest pictures the service serves
    // are tens of MiB and are not sent compressed at all; the largest reply
    // a few MiB. A body decoding to more is refused as undecodable.
    static constexpr std::size_t kMaxDecodedBytes = std::size_t{256} << 20;

    Inflater() = default;
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Binds inflateInit2_, inflateInit_, inflate and inflateEnd; returns ready().
    bool initialise();
    bool ready() const;

    // The decoded bytes, or the empty buffer on any failure.
    ByteBuffer decode_deflate(const ByteBuffer& body) const;
    ByteBuffer decode_gzip(const ByteBuffer& body) const;

private:
    friend class InflateStream;
    ByteBuffer decode(const ByteBuffer& body, Encoding encoding) const;
    void release();

    platform::LibraryFunction inflate_init2_ = nullptr;
    platform::LibraryFunction inflate_init_ = nullptr;
    platform::LibraryFunction inflate_ = nullptr;
    platform::LibraryFunction inflate_end_ = nullptr;
    platform::LibraryHandle module_ = nullptr;
    bool ready_ = false;
};

} // namespace fernwick
