#include "inflate/inflate_stream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace fernwick {

namespace {

// The zlib entries as the library defines them; zlib.h serves only for the
// stream record and the constants, every call goes through a bound entry.
using InflateInit2Entry = int (*)(z_streamp stream, int window_bits, const char* version, int stream_size);
using InflateInitEntry = int (*)(z_streamp stream, const char* version, int stream_size);
using InflateEntry = int (*)(z_streamp stream, int flush);
using InflateEndEntry = int (*)(z_streamp stream);

// The zlib interface the decoder was written against; later 1.x libraries accept it.
constexpr char kInterfaceVersion[] = "1.2.8";
constexpr int kStreamSize = static_cast<int>(sizeof(z_stream));
constexpr int kGzipOrZlibWindow = 15 + 32;
constexpr int kRawDeflateWindow = -15;
constexpr std::size_t kOutputPiece = 65536;

// The zlib header test of RFC 1950: deflate method with a 32 KiB window and a
// check value that makes the first two bytes a multiple of 31.
bool is_zlib_header(std::uint8_t first, std::uint8_t second)
{
    return first == 0x78 && (first * 256 + second) % 31 == 0;
}

} // namespace

struct InflateStream::State {
    z_stream stream{}; // zero-filled, so zlib uses its own allocator; zlib keeps its address
    bool started = false;
    bool finished = false;
    bool failed = false;
    std::size_t decoded = 0;
    // The first byte of a deflate body, held until the second tells its framing.
    std::optional<std::uint8_t> first_byte;
    ByteBuffer output = ByteBuffer(kOutputPiece);
};

InflateStream::InflateStream(const Inflater& inflater, Inflater::Encoding encoding)
    : inflater_(inflater), encoding_(encoding), state_(std::make_unique<State>())
{
}

InflateStream::~InflateStream()
{
    // Ending a stream that was never initialised is refused by zlib harmlessly.
    if (state_->started)
        reinterpret_cast<InflateEndEntry>(inflater_.inflate_end_)(&state_->stream);
}

bool InflateStream::feed(std::span<const std::uint8_t> piece, const Output& output)
{
    if (state_->failed || !inflater_.ready())
        return fail();
    if (state_->finished || piece.empty())
        return true;
    if (!state_->started)
        return start(piece, output);
    return inflate_piece(piece, output);
}

bool InflateStream::finished() const
{
    return state_->finished;
}

// Initialises the stream once its framing is known: a gzip body's at once
// (zlib tells gzip from zlib itself), a deflate body's from its first two bytes.
bool InflateStream::start(std::span<const std::uint8_t> piece, const Output& output)
{
    z_stream* stream = &state_->stream;
    if (encoding_ == Inflater::Encoding::gzip) {
        reinterpret_cast<InflateInit2Entry>(inflater_.inflate_init2_)(stream, kGzipOrZlibWindow, kInterfaceVersion,
                                                                      kStreamSize);
    } else {
        if (!state_->first_byte) {
            state_->first_byte = piece.front();
            piece = piece.subspan(1);
            if (piece.empty())
                return true;
        }
        if (is_zlib_header(*state_->first_byte, piece.front()))
            reinterpret_cast<InflateInitEntry>(inflater_.inflate_init_)(stream, kInterfaceVersion, kStreamSize);
        else
            reinterpret_cast<InflateInit2Entry>(inflater_.inflate_init2_)(stream, kRawDeflateWindow,
                                                                          kInterfaceVersion, kStreamSize);
    }
    // A failed initialisation needs no check here: the first inflate call reports it.
    state_->started = true;
    if (state_->first_byte) {
        const std::uint8_t first = *state_->first_byte;
        if (!inflate_piece(std::span(&first, 1), output))
            return false;
    }
    return inflate_piece(piece, output);
}

bool InflateStream::inflate_piece(std::span<const std::uint8_t> piece, const Output& output)
{
    const auto inflate_step = reinterpret_cast<InflateEntry>(inflater_.inflate_);
    z_stream& stream = state_->stream;
    while (!piece.empty() && !state_->finished) {
        const std::size_t slice = std::min<std::size_t>(piece.size(), UINT_MAX);
        stream.next_in = const_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(slice);
        // Inflates until the slice is used up and zlib holds nothing more back.
        for (;;) {
            stream.next_out = state_->output.data();
            stream.avail_out = static_cast<uInt>(kOutputPiece);
            const int rc = inflate_step(&stream, Z_NO_FLUSH);
            // With room to write, a buffer error means every byte offered is used.
            if (rc == Z_BUF_ERROR)
                break;
            if (rc != Z_OK && rc != Z_STREAM_END)
                return fail();
            const std::size_t produced = kOutputPiece - stream.avail_out;
            state_->decoded += produced;
            if (state_->decoded > Inflater::kMaxDecodedBytes)
                return fail();
            if (produced > 0 && !output(std::span(state_->output.data(), produced)))
                return fail();
            if (rc == Z_STREAM_END) {
                state_->finished = true;
                break;
            }
            if (stream.avail_in == 0 && stream.avail_out > 0)
                break;
        }
        piece = piece.subspan(slice);
    }
    return true;
}

bool InflateStream::fail()
{
    state_->failed = true;
    return false;
}

} // namespace fernwick
