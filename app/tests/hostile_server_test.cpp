// Servers that misbehave on purpose, met once by a single exchange and once
// by a download run: every call ends within a bound, memory stays bounded,
// and the exchange's result and the saved file hold only what arrived.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/app_state.h"
#include "download_run.h"
#include "http/text_helpers.h"
#include "http/web_fetch.h"
#include "test_support/hostile_server.h"
#include "test_support/scoped_diagnostics.h"
#include "test_support/scratch_folder.h"

namespace fernwick {
namespace {

using app_testing::download_into;
using app_testing::ends_within_a_minute;
using testing_support::Hostility;
using testing_support::HostileServer;

// What arrives of the body the server sends before it misbehaves.
enum class Received {
    nothing, // and no header block: the engine's buffer stays blank
    whole,
    part, // a reset may overtake any of it, the header block included
};

enum class Saved { empty_file, what_arrived };

struct HostileCase {
    Hostility hostility;
    Received body;
    std::string status_line; // the header block's first line; empty: the block is 5000 blanks
    Saved file;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << testing_support::hostility_name(c.hostility);
}

std::string case_name(const testing::TestParamInfo<HostileCase>& info)
{
    return testing_support::hostility_name(info.param.hostility);
}

void expect_received(Received received, const std::string& bytes, const std::string& sent)
{
    switch (received) {
    case Received::nothing:
        EXPECT_EQ(bytes, "");
        break;
    case Received::whole:
        EXPECT_EQ(bytes.size(), sent.size());
        EXPECT_TRUE(bytes == sent) << "the bytes differ from those sent";
        break;
    case Received::part:
        EXPECT_TRUE(sent.starts_with(bytes)) << bytes.size() << " bytes that were not sent so";
        break;
    }
}

// The sanitizers' shadow memory inflates the resident size.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeIsMeaningful = false;
#else
constexpr bool kResidentSizeIsMeaningful = true;
#endif

// The process's peak resident memory so far, in KiB.
long peak_resident_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class HostileServerMet : public testing::TestWithParam<HostileCase> {
protected:
    // Timeouts far below the program's, so that the stalls end soon.
    static platform::InternetDiagnostics short_timeouts(std::vector<std::string> connect_to)
    {
        platform::InternetDiagnostics diagnostics =
            testing_support::ScopedDiagnostics::trusting_test_authority(std::move(connect_to));
        diagnostics.connect_timeout_seconds = 2;
        diagnostics.stall_timeout_seconds = 2;
        return diagnostics;
    }

    ~HostileServerMet() override { app_state_release(state); }

    testing_support::ScratchFolder folder;
    HostileServer server;
    testing_support::ScopedDiagnostics diagnostics{short_timeouts(server.connect_to_rules())};
    std::unique_ptr<AppState> state = app_state_init(); // the program's decoder in place
};

TEST_P(HostileServerMet, EndsInBoundedTimeAndMemoryKeepingOnlyWhatArrived)
{
    const HostileCase& c = GetParam();
    const std::string address = server.url(c.hostility);
    const std::string sent = server.body_sent(c.hostility);
    const long peak_before = peak_resident_kib();

    Text fetched(address);
    Text headers;
    ByteBuffer body;
    ends_within_a_minute([&] { body = web_fetch(fetched, {.headers_out = &headers}); });
    expect_received(c.body, std::string(bytes_view(body)), sent);
    if (c.body != Received::part) {
        EXPECT_EQ(std::string(text_before(headers, "\r\n").view()), c.status_line);
        if (c.status_line.empty()) {
            EXPECT_EQ(headers, Text::repeated(' ', 5000));
        }
    }

    const Text finished = c.file == Saved::what_arrived ? "下载完毕  1" : "下载完毕  0/1";
    // One try: the stalls would otherwise take three times as long.
    EXPECT_EQ(download_into({address}, folder.path(), {.retries = 0}), finished);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"1.jpg"});
    if (c.file == Saved::empty_file) {
        EXPECT_EQ(folder.content("1.jpg"), "");
    } else {
        expect_received(c.body, folder.content("1.jpg"), sent);
    }

    if (kResidentSizeIsMeaningful) {
        EXPECT_LT(peak_resident_kib() - peak_before, 512L * 1024) << "KiB more at the peak";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileServerMet, testing::Values(
    // A body cut short would pass for a picture: its file is left empty.
    HostileCase{Hostility::reset_mid_body, Received::part, "", Saved::empty_file},
    HostileCase{Hostility::chunks_cut_short, Received::whole, "HTTP/1.1 200 OK", Saved::empty_file},
    HostileCase{Hostility::stall_mid_body, Received::whole, "HTTP/1.1 200 OK", Saved::empty_file},
    HostileCase{Hostility::silent_tls_handshake, Received::nothing, "", Saved::empty_file},
    HostileCase{Hostility::length_beyond_body, Received::whole, "HTTP/1.1 200 OK", Saved::empty_file},
    // The head does not fit the engine's buffer, so no status line is seen
    // in it; the picture's status comes from the transfer, and it is saved.
    HostileCase{Hostility::ten_thousand_headers, Received::whole, "", Saved::what_arrived},
    // The decoder refuses a body over 256 MiB: the exchange keeps the body
    // as received, and the picture, streamed through the decoder, fails.
    HostileCase{Hostility::gzip_bomb, Received::whole, "HTTP/1.1 200 OK", Saved::empty_file},
    HostileCase{Hostility::redirect_loop, Received::nothing, "", Saved::empty_file},
    HostileCase{Hostility::certificate_for_another_name, Received::nothing, "", Saved::empty_file},
    HostileCase{Hostility::self_signed_certificate, Received::nothing, "", Saved::empty_file},
    // Not followed: the redirect itself is the reply.
    HostileCase{Hostility::https_redirect_to_http, Received::whole, "HTTP/1.1 302 Found", Saved::empty_file}),
    case_name);

} // namespace
} // namespace fernwick
