#include "browser_agent.h"

#include <ctime>

#include "platform/text_rules.h"

namespace fernwick {
namespace {

// A known release and the cadence that follows it: Chrome 144 came out on
// 13 January 2026 (Unix time 1768262400, midnight UTC), and a new major
// version every four weeks since.
constexpr int kKnownVersion = 144;
constexpr std::int64_t kKnownRelease = 1'768'262'400;
constexpr std::int64_t kCadenceSeconds = 28 * 24 * 60 * 60;

} // namespace

Text browser_user_agent(std::int64_t unix_seconds)
{
    const std::int64_t periods = unix_seconds < kKnownRelease ? 0 : (unix_seconds - kKnownRelease) / kCadenceSeconds;
    return Text("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/")
        + text::decimal(kKnownVersion + periods) + ".0.0.0 Safari/537.36";
}

Text browser_user_agent()
{
    return browser_user_agent(static_cast<std::int64_t>(std::time(nullptr)));
}

} // namespace fernwick
