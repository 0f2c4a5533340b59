/*
 * Checks Inflater and InflateStream against bodies made by the test compression helpers. A
 * parametrised suite runs each DecodeCase both whole, through decode_gzip or decode_deflate, and
 * fed to an InflateStream in pieces, expecting the listed bytes, or nothing when the expected
 * buffer is empty. The suite shares one Inflater, initialised once in SetUpTestSuite. Further
 * tests cover binding, use before initialisation, the 256 MiB output bound with the 64 KiB piece
 * size, and an output that refuses a piece.
 */
#include "inflate/inflater.h"

#include "inflate/inflate_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>

#include "test_support/compression.h"
#include "test_support/printing.h"

namespace fernwick {
namespace {

using testing_support::compress;
using testing_support::kGzip;
using testing_support::kRawDeflate;
using testing_support::kZlib;
using testing_support::sample_bytes;

ByteBuffer bytes_of(std::string_view text)
{
    return ByteBuffer(text.begin(), text.end());
}

const ByteBuffer kGreeting = bytes_of("The quick brown fox jumps over the lazy dog, again and again and again.");

// Takes its own copy; at() throws when the position lies past the end.
ByteBuffer with_byte(ByteBuffer bytes, std::size_t position, std::uint8_t value)
{
    bytes.at(position) = value;
    return bytes;
}

// The count must not exceed the buffer's size.
ByteBuffer first_bytes(const ByteBuffer& bytes, std::size_t count)
{
    return ByteBuffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

enum class Decoder { gzip, deflate };

struct DecodeCase {
    std::string name;
    Decoder decoder;
    ByteBuffer body;
    ByteBuffer expected; // empty: the decoding must fail
};

// googletest prints a parameter through this overload, so a failing case shows its name rather
// than its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << testing_support::escaped(c.name);
}

std::vector<DecodeCase> decode_cases()
{
    const ByteBuffer gzip = compress(kGreeting, kGzip);
    const ByteBuffer long_sample = sample_bytes(200000);
    // One and two times 65,536 bytes, the largest piece a stream hands on, so the output ends
    // exactly on a piece boundary.
    const ByteBuffer one_buffer = sample_bytes(65536);
    const ByteBuffer two_buffers = sample_bytes(131072);
    // The CRC-32 trailer of a gzip stream sits 8 bytes before its end.
    const std::size_t crc_position = gzip.size() - 8;
    // The gzip decoder also accepts a zlib stream, while the deflate decoder accepts raw deflate
    // and zlib with a 0x78 header but refuses gzip. Empty bodies and compressed empty inputs count
    // as failures, since an empty result is indistinguishable from one.
    return {
        {"gzip", Decoder::gzip, gzip, kGreeting},
        {"zlib_through_gzip", Decoder::gzip, compress(kGreeting, kZlib), kGreeting},
        {"small_window_zlib_through_gzip", Decoder::gzip, compress(kGreeting, 13), kGreeting},
        {"raw_deflate", Decoder::deflate, compress(kGreeting, kRawDeflate), kGreeting},
        {"zlib_with_0x78_header", Decoder::deflate, compress(kGreeting, kZlib), kGreeting},
        // A 8 KiB window gives the first byte 0x58: not the zlib test, so the raw path, which fails.
        {"zlib_with_0x58_header_takes_the_raw_path", Decoder::deflate, compress(kGreeting, 13), {}},
        {"gzip_through_deflate", Decoder::deflate, gzip, {}},
        {"longer_than_one_buffer_gzip", Decoder::gzip, compress(long_sample, kGzip), long_sample},
        {"longer_than_one_buffer_deflate", Decoder::deflate, compress(long_sample, kRawDeflate), long_sample},
        {"exactly_one_buffer_gzip", Decoder::gzip, compress(one_buffer, kGzip), one_buffer},
        {"exactly_one_buffer_deflate", Decoder::deflate, compress(one_buffer, kZlib), one_buffer},
        {"exactly_two_buffers_gzip", Decoder::gzip, compress(two_buffers, kGzip), two_buffers},
        {"truncated_gzip", Decoder::gzip, first_bytes(gzip, gzip.size() / 2), {}},
        {"gzip_without_its_trailer", Decoder::gzip, first_bytes(gzip, gzip.size() - 8), {}},
        {"truncated_deflate", Decoder::deflate,
         first_bytes(compress(long_sample, kRawDeflate), 1000), {}},
        {"gzip_with_a_wrong_checksum", Decoder::gzip,
         with_byte(gzip, crc_position, static_cast<std::uint8_t>(gzip[crc_position] ^ 0xFF)), {}},
        {"gzip_with_an_unknown_method", Decoder::gzip, with_byte(gzip, 2, 7), {}},
        {"deflate_with_an_invalid_block_type", Decoder::deflate, bytes_of("\x07\x00\x00\x00"), {}},
        {"zlib_needing_a_dictionary", Decoder::deflate, compress(kGreeting, kZlib, bytes_of("quick brown")), {}},
        {"single_0x78_byte", Decoder::deflate, bytes_of("\x78"), {}},
        {"empty_gzip", Decoder::gzip, {}, {}},
        {"empty_deflate", Decoder::deflate, {}, {}},
        {"gzip_of_nothing", Decoder::gzip, compress({}, kGzip), {}},
        {"deflate_of_nothing", Decoder::deflate, compress({}, kRawDeflate), {}},
        {"plain_text_through_gzip", Decoder::gzip, kGreeting, {}},
    };
}

class InflaterDecoding : public ::testing::TestWithParam<DecodeCase> {
protected:
    // A failed initialisation stops the suite here instead of failing each case separately.
    static void SetUpTestSuite() { ASSERT_TRUE(inflater.initialise()); }
    static Inflater inflater;
};

Inflater InflaterDecoding::inflater;

TEST_P(InflaterDecoding, GivesTheDecodedBytesOrNothing)
{
    const DecodeCase& c = GetParam();
    const ByteBuffer decoded =
        c.decoder == Decoder::gzip ? inflater.decode_gzip(c.body) : inflater.decode_deflate(c.body);
    // With an empty expected buffer both checks demand an empty result, the only way a failure
    // shows.
    EXPECT_EQ(decoded.size(), c.expected.size());
    EXPECT_TRUE(decoded == c.expected);
}

std::string case_name(const ::testing::TestParamInfo<DecodeCase>& info)
{
    return info.param.name;
}

// The body fed in pieces of 1, 7 and 4,096 bytes, as a transfer hands it
// on: the same bytes come out, and the stream ends only where the whole
// decoding succeeds.
TEST_P(InflaterDecoding, GivesTheSameBytesFedInPieces)
{
    const DecodeCase& c = GetParam();
    const auto encoding = c.decoder == Decoder::gzip ? Inflater::Encoding::gzip : Inflater::Encoding::deflate;
    // The body is fed in pieces of each size in turn, each with a fresh stream.
    for (const std::size_t piece_size : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(piece_size);
        InflateStream stream(inflater, encoding);
        ByteBuffer decoded;
        const auto collect = [&decoded](std::span<const std::uint8_t> piece) {
            decoded.insert(decoded.end(), piece.begin(), piece.end());
            return true;
        };
        bool fed = true;
        // Each piece is the rest of the body when shorter: a 10-byte body in 7-byte pieces is fed
        // as 7 then 3 bytes. Feeding stops at the first failed call.
        for (std::size_t at = 0; fed && at < c.body.size(); at += piece_size)
            fed = stream.feed(std::span(c.body).subspan(at, std::min(piece_size, c.body.size() - at)), collect);
        // An empty decode never counts as whole, which matches the cases whose expected buffer is
        // empty.
        const bool whole = fed && stream.finished() && !decoded.empty();
        EXPECT_EQ(whole, !c.expected.empty());
        if (whole) {
            EXPECT_TRUE(decoded == c.expected);
        }
    }
}

// case_name gives each instance its DecodeCase name.
INSTANTIATE_TEST_SUITE_P(Bodies, InflaterDecoding, ::testing::ValuesIn(decode_cases()), case_name);

TEST(Inflater, BindsTheSystemZlib)
{
    Inflater inflater;
    EXPECT_FALSE(inflater.ready());
    EXPECT_TRUE(inflater.initialise());
    EXPECT_TRUE(inflater.ready());
    // A second initialisation rebinds without leaking the first load.
    EXPECT_TRUE(inflater.initialise());
    EXPECT_EQ(inflater.decode_gzip(compress(kGreeting, kGzip)), kGreeting);
}

TEST(Inflater, DecodesNothingBeforeItIsInitialised)
{
    const Inflater inflater;
    EXPECT_TRUE(inflater.decode_gzip(compress(kGreeting, kGzip)).empty());
    EXPECT_TRUE(inflater.decode_deflate(compress(kGreeting, kRawDeflate)).empty());
}

TEST(Inflater, RefusesABodyThatDecodesToMoreThan256MiB)
{
    Inflater inflater;
    ASSERT_TRUE(inflater.initialise());
    // 256 << 20 = 268,435,456 bytes: one zero byte more must yield nothing, exactly that many must
    // come back in full.
    constexpr std::size_t kLimit = std::size_t{256} << 20;
    EXPECT_TRUE(inflater.decode_gzip(testing_support::gzip_of_zeros(kLimit + 1)).empty());
    EXPECT_EQ(inflater.decode_gzip(testing_support::gzip_of_zeros(kLimit)).size(), kLimit);
}

TEST(InflateStream, RefusesToDecodeBeyond256MiBAndHandsOnNoPieceOver64KiB)
{
    Inflater inflater;
    ASSERT_TRUE(inflater.initialise());
    // Fed in 16,384-byte pieces, a stream at the bound finishes and one byte past it does not;
    // neither hands on more than the bound in total, nor any piece over 65,536 bytes.
    for (const std::size_t size : {Inflater::kMaxDecodedBytes, Inflater::kMaxDecodedBytes + 1}) {
        const ByteBuffer body = testing_support::gzip_of_zeros(size);
        InflateStream stream(inflater, Inflater::Encoding::gzip);
        std::size_t decoded = 0;
        std::size_t largest_piece = 0;
        bool fed = true;
        for (std::size_t at = 0; fed && at < body.size(); at += 16384)
            fed = stream.feed(std::span(body).subspan(at, std::min<std::size_t>(16384, body.size() - at)),
                              [&](std::span<const std::uint8_t> piece) {
                                  decoded += piece.size();
                                  largest_piece = std::max(largest_piece, piece.size());
                                  return true;
                              });
        EXPECT_EQ(fed && stream.finished(), size == Inflater::kMaxDecodedBytes) << size;
        EXPECT_LE(decoded, Inflater::kMaxDecodedBytes);
        EXPECT_LE(largest_piece, std::size_t{65536});
    }
}

TEST(InflateStream, EndsWhenTheOutputRefusesAPiece)
{
    Inflater inflater;
    ASSERT_TRUE(inflater.initialise());
    const ByteBuffer body = compress(sample_bytes(200000), kGzip);
    InflateStream stream(inflater, Inflater::Encoding::gzip);
    int pieces = 0;
    // Accepts the first piece (pieces becomes 1) and refuses the second (2 < 2 is false).
    const auto refuse_the_second = [&pieces](std::span<const std::uint8_t>) { return ++pieces < 2; };
    EXPECT_FALSE(stream.feed(body, refuse_the_second));
    // A second feed after the refusal fails without handing on another piece, so the count stays
    // at 2.
    EXPECT_FALSE(stream.feed(body, refuse_the_second));
    EXPECT_EQ(pieces, 2);
    EXPECT_FALSE(stream.finished());
}

} // namespace
} // namespace fernwick
