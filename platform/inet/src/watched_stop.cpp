/*
 * Holds each thread's watched stop token; WatchStop installs a token and its destructor restores
 * the enclosing one, so watches nest per thread.
 */
#include "watched_stop.h"

#include "platform/inet.h"

namespace fernwick::platform {

namespace {

thread_local std::stop_token watched;

} // namespace

WatchStop::WatchStop(std::stop_token stop) : outer_(std::move(watched))
{
    watched = std::move(stop);
}

WatchStop::~WatchStop()
{
    watched = std::move(outer_);
}

std::stop_token watched_stop()
{
    return watched;
}

bool transfers_stopped()
{
    return watched.stop_requested();
}

} // namespace fernwick::platform
