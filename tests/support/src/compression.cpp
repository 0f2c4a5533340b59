/*
 * Builds compressed test payloads with zlib. compress() gives a zlib, gzip or raw stream as
 * window_bits selects, optionally primed with a preset dictionary. gzip_of_zeros() assembles a
 * gzip stream of any length of zeros from one repeated flushed block, and sample_bytes() gives
 * deterministic letters. Deflater owns one z_stream and collects everything deflate emits across
 * feed() calls.
 */
#include "test_support/compression.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace fernwick::testing_support {

namespace {

class Deflater {
public:
    Deflater(int window_bits, int level)
    {
        // Uses memory level 8 and the default strategy. A failure throws from the constructor, so
        // the destructor never runs on an uninitialised stream.
        if (deflateInit2(&stream_, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void set_dictionary(const ByteBuffer& dictionary)
    {
        if (deflateSetDictionary(&stream_, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK)
            throw std::runtime_error("deflateSetDictionary failed");
    }

    // `flush` is one of zlib's: Z_NO_FLUSH, Z_FULL_FLUSH or Z_FINISH.
    void feed(const ByteBuffer& data, int flush)
    {
        stream_.next_in = const_cast<Bytef*>(data.data());
        stream_.avail_in = static_cast<uInt>(data.size());
        const bool last = flush == Z_FINISH;
        int rc = Z_OK;
        // Deflate writes into a 16 KiB chunk at a time, and a full chunk means more output may be
        // pending. With Z_FINISH the loop goes on until Z_STREAM_END even when a chunk was not
        // filled.
        do {
            Bytef chunk[16384];
            stream_.next_out = chunk;
            stream_.avail_out = sizeof chunk;
            rc = deflate(&stream_, flush);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("deflate failed");
            // Appends only the bytes deflate wrote in this round.
            out_.insert(out_.end(), chunk, chunk + (sizeof chunk - stream_.avail_out));
        } while (stream_.avail_out == 0 || (last && rc != Z_STREAM_END));
    }

    const ByteBuffer& output() const { return out_; }

private:
    z_stream stream_{};
    ByteBuffer out_;
};

void append_little_endian(ByteBuffer& bytes, uLong value)
{
    // Emits the low 32 bits, least significant byte first; any higher bits of uLong are dropped.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

ByteBuffer compress(const ByteBuffer& data, int window_bits, const ByteBuffer& dictionary)
{
    // The dictionary has to be set after initialisation and before any input, which this order
    // keeps.
    Deflater deflater(window_bits, Z_BEST_COMPRESSION);
    if (!dictionary.empty())
        deflater.set_dictionary(dictionary);
    deflater.feed(data, Z_FINISH);
    return deflater.output();
}

ByteBuffer gzip_of_zeros(std::size_t count)
{
    // A mebibyte of zeros compressed with a full flush ends on a byte boundary
    // and refers to nothing before it, so its deflate blocks repeated stand for
    // any number of mebibytes; compressing gigabytes one by one would take seconds.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const ByteBuffer zeros(kPiece);
    Deflater pieces(kRawDeflate, Z_BEST_COMPRESSION);
    pieces.feed(zeros, Z_FULL_FLUSH);
    const ByteBuffer piece = pieces.output();
    Deflater rest(kRawDeflate, Z_BEST_COMPRESSION);
    // For count = 3 MiB + 10, three copies of piece follow the header, and rest compresses the
    // last 10 zeros with Z_FINISH to close the stream. When count is a whole number of MiB, rest
    // holds only an empty final block.
    rest.feed(ByteBuffer(count % kPiece), Z_FINISH);

    ByteBuffer gzip = {0x1F, 0x8B, Z_DEFLATED, 0, 0, 0, 0, 0, 0, 3}; // no name, no time, made on Unix
    const uLong piece_crc = crc32(0, zeros.data(), static_cast<uInt>(kPiece));
    uLong crc = crc32(0, Z_NULL, 0);
    // The CRC of the whole is built from the one-piece CRC with crc32_combine, without running
    // over the gigabytes themselves.
    for (std::size_t i = 0; i < count / kPiece; ++i) {
        gzip.insert(gzip.end(), piece.begin(), piece.end());
        crc = crc32_combine(crc, piece_crc, static_cast<z_off_t>(kPiece));
    }
    gzip.insert(gzip.end(), rest.output().begin(), rest.output().end());
    // The tail's CRC reuses the front of zeros, which is always long enough because count % kPiece
    // < kPiece.
    crc = crc32_combine(crc, crc32(0, zeros.data(), static_cast<uInt>(count % kPiece)),
                        static_cast<z_off_t>(count % kPiece));
    append_little_endian(gzip, crc);
    append_little_endian(gzip, static_cast<uLong>(count & 0xFFFFFFFF)); // the length modulo 2^32
    return gzip;
}

ByteBuffer sample_bytes(std::size_t count)
{
    ByteBuffer bytes(count);
    // A fixed seed and a linear congruential step make every call return the same bytes, each one
    // of the 16 letters 'a' to 'p'.
    std::uint32_t state = 12345;
    std::generate(bytes.begin(), bytes.end(), [&state] {
        state = state * 1103515245 + 12345;
        return static_cast<std::uint8_t>('a' + (state >> 16) % 16);
    });
    return bytes;
}

} // namespace fernwick::testing_support
