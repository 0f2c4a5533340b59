#pragma once

// The libcurl multi handle that drives the transfers of one thread.

#include <curl/curl.h>

#include <memory>

namespace fernwick::platform {

// The multi handle of the calling thread, created on its first use. The
// thread keeps it until it ends and each transfer holds it while it lives,
// so requests made one after another do not each set up and tear down a
// handle (and its wake-up socket pair). Every transfer runs on one thread
// from start to end; null when libcurl cannot make a handle.
std::shared_ptr<CURLM> thread_multi();

} // namespace fernwick::platform
