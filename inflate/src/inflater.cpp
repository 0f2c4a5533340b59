/*
 * Binds zlib's inflate entry points from the system library at run time and decodes a whole gzip
 * or deflate body into one buffer. initialise must succeed before decode gives anything; while
 * ready_ is false every decode returns an empty buffer. decode drives an InflateStream over the
 * body and appends each piece it hands on, so the empty buffer stands for every failure, including
 * a truncated stream and an allocation failure.
 */
#include "inflate/inflater.h"

#include <algorithm>
#include <climits>
#include <new>

#include "inflate/inflate_stream.h"

namespace fernwick {

namespace {

constexpr std::size_t kGrowthStep = 65536;

// Appends a decoded piece, growing the buffer by doubling but never past the
// bound: doubling beyond it would hold the old and the new buffer at once.
void append_within_bound(ByteBuffer& output, std::span<const std::uint8_t> piece)
{
    // Example: an empty buffer taking a 100-byte piece reserves max(100, 0, 65536) = 65536; at
    // size 65500 a further 100 bytes need 65600, so it reserves 131072, each clamped to
    // kMaxDecodedBytes.
    const std::size_t needed = output.size() + piece.size();
    if (needed > output.capacity())
        output.reserve(std::min(std::max({needed, 2 * output.capacity(), kGrowthStep}), Inflater::kMaxDecodedBytes));
    output.insert(output.end(), piece.begin(), piece.end());
}

} // namespace

Inflater::~Inflater()
{
    release();
}

bool Inflater::initialise()
{
    // Releasing first lets a second call rebind without keeping the earlier module loaded.
    release();
    module_ = platform::LoadLibraryA("libz.so.1");
    inflate_ = platform::GetProcAddress(module_, "inflate");
    inflate_end_ = platform::GetProcAddress(module_, "inflateEnd");
    inflate_init2_ = platform::GetProcAddress(module_, "inflateInit2_");
    inflate_init_ = platform::GetProcAddress(module_, "inflateInit_");
    // Ready only when all four entry points were found.
    ready_ = inflate_ != nullptr && inflate_end_ != nullptr && inflate_init2_ != nullptr && inflate_init_ != nullptr;
    return ready_;
}

bool Inflater::ready() const
{
    return ready_;
}

ByteBuffer Inflater::decode_deflate(const ByteBuffer& body) const
{
    return decode(body, Encoding::deflate);
}

ByteBuffer Inflater::decode_gzip(const ByteBuffer& body) const
{
    return decode(body, Encoding::gzip);
}

ByteBuffer Inflater::decode(const ByteBuffer& body, Encoding encoding) const
{
    // Bodies longer than UINT_MAX bytes are refused before any stream is made.
    if (!ready_ || body.empty() || body.size() > UINT_MAX)
        return {};
    try {
        ByteBuffer output;
        InflateStream stream(*this, encoding);
        const bool decoded = stream.feed(body, [&output](std::span<const std::uint8_t> piece) {
            append_within_bound(output, piece);
            return true;
        });
        // Pieces already appended are dropped when the stream fails or stops before its end.
        if (!decoded || !stream.finished())
            return {};
        return output;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void Inflater::release()
{
    platform::FreeLibrary(module_);
    module_ = nullptr;
    inflate_init2_ = nullptr;
    inflate_init_ = nullptr;
    inflate_ = nullptr;
    inflate_end_ = nullptr;
    ready_ = false;
}

} // namespace fernwick
