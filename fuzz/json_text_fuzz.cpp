// The static text routines of JsonDocument on arbitrary texts: the
// re-indenting formatter and the string-escape decoder.

#include <cstdint>

#include "fuzz_input.h"
#include "json/json_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fernwick;
    const Text text(fuzz::input_bytes(data, size));
    JsonDocument::formatText(text);
    JsonDocument::unescapeText(text);
    return 0;
}
