#include "stop_bytes.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fernwick {

// Sixteen bytes at a time where the processor compares them at once, then
// byte by byte through the table.
std::size_t StopBytes::runLength(std::string_view bytes) const
{
    std::size_t at = 0;
#ifdef __SSE2__
    constexpr std::size_t kBlock = sizeof(__m128i);
    for (; at + kBlock <= bytes.size(); at += kBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
        __m128i found = _mm_setzero_si128();
        for (std::size_t member = 0; member < count_; ++member)
            found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(members_[member])));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask != 0)
            return at + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (at < bytes.size() && !contains(bytes[at]))
        ++at;
    return at;
}

} // namespace fernwick
