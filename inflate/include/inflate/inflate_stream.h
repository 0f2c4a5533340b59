#pragma once

// One encoded body decoded piece by piece as it arrives, so that a body of
// any length passes through a bounded buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "inflate/inflater.h"

namespace fernwick {

class InflateStream {
public:
    // Takes a piece of decoded bytes; false refuses it and ends the decoding.
    using Output = std::function<bool(std::span<const std::uint8_t>)>;

    // A deflate body is zlib-wrapped or raw, as its first two bytes tell.
    InflateStream(const Inflater& inflater, Inflater::Encoding encoding);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Decodes the next piece of the body and hands what it yields to
    // `output`, in pieces of at most 64 KiB. False once the data is invalid,
    // decodes to more than Inflater::kMaxDecodedBytes or `output` refused a
    // piece; every later call is false too. Bytes after the end of the
    // stream are ignored.
    bool feed(std::span<const std::uint8_t> piece, const Output& output);
    // True once the end of the stream has been decoded.
    [[nodiscard]] bool finished() const;

private:
    struct State;
    bool start(std::span<const std::uint8_t> piece, const Output& output);
    bool inflate_piece(std::span<const std::uint8_t> piece, const Output& output);
    bool fail();

    const Inflater& inflater_;
    Inflater::Encoding encoding_;
    std::unique_ptr<State> state_;
};

} // namespace fernwick
