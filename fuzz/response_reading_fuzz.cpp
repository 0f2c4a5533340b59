// What web_fetch does with a received header block and body: the cookie
// headers' spelling, the cookies collected from them, and the body decoded
// as its Content-Encoding announces, through a ready Inflater.
//
// Input: HEADER BLOCK \0 BODY (the body may hold zero bytes).

#include <cstdint>

#include "fuzz_input.h"
#include "ready_inflater.h"
#include "response_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    using namespace fernwick::fuzz;
    const Inflater& inflater = ready_inflater();

    const auto [header_bytes, body_bytes] = split_at_first_zero(input_bytes(data, size));
    const Text headers(header_bytes);
    const Text spelled = response::with_cookie_headers_spelled(headers);
    response::collected_cookies(spelled);
    response::decoded_body(buffer_of(body_bytes), spelled, &inflater);
    return 0;
}
