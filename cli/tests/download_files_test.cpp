// The files a download leaves in the folder: a picture stands there whole or
// not at all, whenever the run is killed; an interrupted run says what it
// saved and leaves no temporary file; a failed picture is an empty file
// unless an earlier run left a whole one; whatever is no regular file is
// left alone; encoded pictures are decoded on their way to the file.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "album_fixture.h"
#include "test_support/compression.h"
#include "test_support/eventually.h"
#include "test_support/scratch_folder.h"

namespace fernwick::cli_testing {
namespace {

namespace fs = std::filesystem;
using app_testing::FakeService;
using testing_support::http_response;
using testing_support::ScriptedResponse;
using testing_support::eventually;

constexpr std::size_t kSlowPiece = 16 * 1024;

// Picture `number` of 192 KiB: twelve pieces as the slow server sends them,
// and three of the pieces the program writes at a time.
std::string picture(int number)
{
    std::string bytes;
    while (bytes.size() < 12 * kSlowPiece)
        bytes += "picture " + std::to_string(number) + " byte " + std::to_string(bytes.size()) + "\n";
    bytes.resize(12 * kSlowPiece);
    return bytes;
}

// The picture's reply: its header block and first piece at once, then each
// further piece after a pause.
ScriptedResponse sent_in_pieces(const std::string& header_block, const std::string& body)
{
    ScriptedResponse response{header_block + body.substr(0, kSlowPiece)};
    for (std::size_t at = kSlowPiece; at < body.size(); at += kSlowPiece)
        response.later.push_back({.delay_milliseconds = 15, .bytes = body.substr(at, kSlowPiece)});
    return response;
}

std::string content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uintmax_t size_or_zero(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

class DownloadFiles : public AlbumCommands {
protected:
    // An album of one post of `count` slow pictures.
    void serve_slow_album(int count)
    {
        service.set_album({count});
        for (int i = 1; i <= count; ++i)
            service.set_picture(i, sent_in_pieces(header_block(picture(i).size()), picture(i)));
    }

    static std::string header_block(std::size_t length, const std::string& extra = "")
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n" + extra + "\r\n";
    }

    std::vector<std::string> download(const std::vector<std::string>& options = {}) const
    {
        std::vector<std::string> arguments{"download", "--source", "album", "--out", folder.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("42");
        return with_service(arguments);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A moment of a slow download of four pictures, two in flight, told by what
// the server or the folder shows under either name of a picture; it holds
// from then on, so that polling cannot miss it.
struct KillMoment {
    std::string name;
    std::function<bool(const app_testing::FakeService&, const fs::path&)> reached;
};

void PrintTo(const KillMoment& moment, std::ostream* os)
{
    *os << moment.name;
}

class KilledDownload : public DownloadFiles, public testing::WithParamInterface<KillMoment> {};

TEST_P(KilledDownload, LeavesOnlyWholePicturesAndTheNextRunCompletesThem)
{
    serve_slow_album(4);
    const int child = start_cli(download({"--parallel", "2"}));
    const bool reached = eventually([&] { return GetParam().reached(service, folder); });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(reached) << "the moment never came";

    const std::regex picture_name("([0-9]+)\\.jpg");
    for (const std::string& name : names()) {
        std::smatch number;
        if (std::regex_match(name, number, picture_name)) {
            EXPECT_EQ(content(folder / name), picture(std::stoi(number[1]))) << name << " is not whole";
        }
    }

    const CliResult whole_run = run_cli(download());
    EXPECT_EQ(whole_run.status, 0) << whole_run.err;
    EXPECT_EQ(names(), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(content(folder / (std::to_string(i) + ".jpg")), picture(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledDownload, testing::Values(
    KillMoment{"first_request_arrived",
               [](const app_testing::FakeService& service, const fs::path&) { return service.picture_requests(1) > 0; }},
    KillMoment{"first_piece_written",
               [](const app_testing::FakeService&, const fs::path& folder) {
                   return size_or_zero(folder / "1.jpg.part") > 0 || size_or_zero(folder / "1.jpg") > 0;
               }},
    KillMoment{"two_thirds_written",
               [](const app_testing::FakeService&, const fs::path& folder) {
                   return size_or_zero(folder / "1.jpg.part") >= 8 * kSlowPiece || size_or_zero(folder / "1.jpg") >= 8 * kSlowPiece;
               }},
    KillMoment{"first_picture_whole",
               [](const app_testing::FakeService&, const fs::path& folder) { return fs::exists(folder / "1.jpg"); }},
    KillMoment{"third_picture_begun",
               [](const app_testing::FakeService&, const fs::path& folder) {
                   return fs::exists(folder / "3.jpg.part") || fs::exists(folder / "3.jpg");
               }},
    KillMoment{"last_picture_begun",
               [](const app_testing::FakeService& service, const fs::path&) { return service.picture_requests(4) > 0; }}),
    case_name<KillMoment>);

// Ctrl-C and SIGTERM stop the run as the window's stop does: the transfer
// held by the server ends at once, its temporary file goes, and the summary
// counts the picture cut short.
struct InterruptCase {
    std::string name;
    int signal;
    int status;
};

void PrintTo(const InterruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterruptedDownload : public DownloadFiles, public testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedDownload, SaysWhatItSavedAndLeavesOnlyWholePictures)
{
    serve_slow_album(3);
    // The fourth picture's first piece arrives, and then nothing more.
    service.set_album({4});
    service.set_picture(4, {header_block(picture(4).size()) + picture(4).substr(0, kSlowPiece),
                            testing_support::Ending::hold_open});
    const fs::path errors = folder.string() + ".err";
    const int child = start_cli(download({"--parallel", "2"}), errors.string());
    const bool stalled = eventually([&] { return fs::exists(folder / "3.jpg") && service.picture_requests(4) > 0; });
    ::kill(child, GetParam().signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string said = content(errors);
    fs::remove(errors);
    ASSERT_TRUE(stalled) << "the run never reached the stalled picture";

    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
    EXPECT_TRUE(said.ends_with("saved 3 of 4 pictures, 1 not saved\n")) << said;
    EXPECT_EQ(names(), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(content(folder / (std::to_string(i) + ".jpg")), picture(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedDownload, testing::Values(
    InterruptCase{"interrupt", SIGINT, 130},
    InterruptCase{"terminate", SIGTERM, 143}),
    case_name<InterruptCase>);

// A reply that fails a picture, met where no file stands yet (2.jpg) and
// where an earlier run saved the picture whole (1.jpg).
struct FailureCase {
    std::string name;
    ScriptedResponse reply;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedPicture : public DownloadFiles, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedPicture, IsAnEmptyFileUnlessAnEarlierRunSavedItWhole)
{
    service.set_album({2});
    service.set_picture(1, GetParam().reply);
    service.set_picture(2, GetParam().reply);
    std::ofstream(folder / "1.jpg", std::ios::binary) << picture(1);

    const CliResult result = run_cli(download({"--retries", "0"}));
    EXPECT_EQ(result.err, "saved 0 of 2 pictures, 2 not saved\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(content(folder / "1.jpg"), picture(1));
    EXPECT_EQ(content(folder / "2.jpg"), "");
}

INSTANTIATE_TEST_SUITE_P(Replies, FailedPicture, testing::Values(
    FailureCase{"status_not_2xx", {http_response("HTTP/1.1 404 Not Found", {}, "gone")}},
    // Two of the program's pieces are written before the body breaks off.
    FailureCase{"body_broken_off", sent_in_pieces("HTTP/1.1 200 OK\r\nContent-Length: 999999\r\n\r\n", picture(1))},
    FailureCase{"gzip_that_does_not_decode",
                sent_in_pieces("HTTP/1.1 200 OK\r\nContent-Length: 196608\r\nContent-Encoding: gzip\r\n\r\n",
                               picture(1))}),
    case_name<FailureCase>);

// Something other than a regular file where picture 2 or its temporary file goes.
struct ObstacleCase {
    std::string name;
    std::string where; // "2.jpg" or "2.jpg.part"
    std::function<void(const fs::path& where, const fs::path& outside)> make;
    fs::file_type type;
};

void PrintTo(const ObstacleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Obstacle : public DownloadFiles, public testing::WithParamInterface<ObstacleCase> {};

TEST_P(Obstacle, IsLeftAloneAndNamedAndTheRunGoesOn)
{
    const ObstacleCase& c = GetParam();
    testing_support::ScratchFolder elsewhere;
    const fs::path outside = elsewhere.path() / "outside.jpg";
    std::ofstream(outside, std::ios::binary) << "the other file's bytes";
    c.make(folder / c.where, outside);
    service.set_album({3});

    const CliResult result = run_cli(download());
    EXPECT_EQ(result.err, (folder / c.where).string() + ": not a regular file, left alone; its picture is not saved\n"
                              + "saved 2 of 3 pictures, 1 not saved\n");
    EXPECT_EQ(fs::symlink_status(folder / c.where).type(), c.type);
    EXPECT_EQ(content(outside), "the other file's bytes");
    EXPECT_EQ(content(folder / "1.jpg"), FakeService::picture_bytes(1));
    EXPECT_EQ(content(folder / "3.jpg"), FakeService::picture_bytes(3));
}

const auto make_fifo = [](const fs::path& where, const fs::path&) { ASSERT_EQ(::mkfifo(where.c_str(), 0644), 0); };
const auto make_folder = [](const fs::path& where, const fs::path&) { fs::create_directory(where); };
const auto make_link = [](const fs::path& where, const fs::path& outside) { fs::create_symlink(outside, where); };

INSTANTIATE_TEST_SUITE_P(Kinds, Obstacle, testing::Values(
    ObstacleCase{"fifo", "2.jpg", make_fifo, fs::file_type::fifo},
    ObstacleCase{"folder", "2.jpg", make_folder, fs::file_type::directory},
    ObstacleCase{"symbolic_link", "2.jpg", make_link, fs::file_type::symlink},
    ObstacleCase{"fifo_as_temporary_file", "2.jpg.part", make_fifo, fs::file_type::fifo},
    ObstacleCase{"symbolic_link_as_temporary_file", "2.jpg.part", make_link, fs::file_type::symlink}),
    case_name<ObstacleCase>);

TEST_F(DownloadFiles, AHardLinkIsReplacedAndTheFileBehindItKeepsItsBytes)
{
    testing_support::ScratchFolder elsewhere;
    for (const std::string name : {"1.jpg", "2.jpg.part"}) {
        std::ofstream(elsewhere.path() / name, std::ios::binary) << "the bytes of " << name;
        fs::create_hard_link(elsewhere.path() / name, folder / name);
    }
    service.set_album({2});

    const CliResult result = run_cli(download());
    EXPECT_EQ(result.err, "saved 2 of 2 pictures\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(content(folder / "1.jpg"), FakeService::picture_bytes(1));
    EXPECT_EQ(content(folder / "2.jpg"), FakeService::picture_bytes(2));
    EXPECT_EQ(content(elsewhere.path() / "1.jpg"), "the bytes of 1.jpg");
    EXPECT_EQ(content(elsewhere.path() / "2.jpg.part"), "the bytes of 2.jpg.part");
}

// A picture sent compressed, as its Content-Encoding announces.
struct EncodingCase {
    std::string name;
    std::string encoding;
    int window_bits;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class EncodedPicture : public DownloadFiles, public testing::WithParamInterface<EncodingCase> {};

TEST_P(EncodedPicture, IsDecodedAsItArrives)
{
    const EncodingCase& c = GetParam();
    const ByteBuffer decoded = testing_support::sample_bytes(300000);
    const ByteBuffer encoded = testing_support::compress(decoded, c.window_bits);
    const std::string body(encoded.begin(), encoded.end());
    service.set_album({1});
    service.set_picture(1, sent_in_pieces(header_block(body.size(), "Content-Encoding: " + c.encoding + "\r\n"), body));

    const CliResult result = run_cli(download());
    EXPECT_EQ(result.err, "saved 1 of 1 pictures\n");
    EXPECT_EQ(names(), std::vector<std::string>{"1.jpg"});
    EXPECT_TRUE(content(folder / "1.jpg") == std::string(decoded.begin(), decoded.end()));
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodedPicture, testing::Values(
    EncodingCase{"gzip", "gzip", testing_support::kGzip},
    EncodingCase{"zlib_deflate", "deflate", testing_support::kZlib},
    EncodingCase{"raw_deflate", "deflate", testing_support::kRawDeflate}),
    case_name<EncodingCase>);

} // namespace
} // namespace fernwick::cli_testing
