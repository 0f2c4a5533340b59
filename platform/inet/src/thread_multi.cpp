/*
 * Keeps one libcurl multi handle per thread, created on first call and shared with each transfer
 * asking.
 */
#include "thread_multi.h"

#include "curl_handles.h"

namespace fernwick::platform {

std::shared_ptr<CURLM> thread_multi()
{
    thread_local std::shared_ptr<CURLM> kept;
    if (!kept) {
        ensure_curl_started();
        // When creation fails the pointer stays empty, so the next call tries again.
        if (CURLM* multi = curl_multi_init())
            kept.reset(multi, MultiCleanup{});
    }
    return kept;
}

} // namespace fernwick::platform
