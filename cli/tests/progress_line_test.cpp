// The progress line and the download's figures: fitting texts to a width,
// drawing on a real pseudo-terminal, and the rate and time left.

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "download_meter.h"
#include "progress_line.h"

namespace fernwick::cli {
namespace {

TEST(FittedToColumns, KeepsWholeCharactersWithinTheColumns)
{
    struct Case {
        Text text;
        int columns;
        Text fitted;
    };
    const Text download = "正在下载  3/10";  // code page 936: each character two bytes, two columns
    for (const Case& c : {Case{"abcdef", 4, "abcd"}, Case{"abc", 10, "abc"}, Case{"abc", 0, ""},
                          Case{download, 8, "正在下载"}, Case{download, 7, "正在下"},
                          Case{download, 1, ""}, Case{download, 11, "正在下载  3"},
                          // a lead byte at the very end has no second byte: one column
                          Case{Text("a\xD5"), 2, Text("a\xD5")}}) {
        EXPECT_EQ(fitted_to_columns(c.text, c.columns), c.fitted) << c.text.view() << " in " << c.columns;
    }
}

TEST(DownloadFigures, ByteCountsAndDurationsReadAsPeopleWriteThem)
{
    EXPECT_EQ(byte_count(0), Text("0 B"));
    EXPECT_EQ(byte_count(1023), Text("1023 B"));
    EXPECT_EQ(byte_count(1536), Text("1.5 KiB"));
    EXPECT_EQ(byte_count(12.0 * 1024 * 1024), Text("12.0 MiB"));
    EXPECT_EQ(byte_count(3.0 * 1024 * 1024 * 1024 * 1024 * 1024), Text("3072.0 TiB"));
    EXPECT_EQ(duration(7), Text("0:07"));
    EXPECT_EQ(duration(754), Text("12:34"));
    EXPECT_EQ(duration(3723), Text("1:02:03"));
}

TEST(DownloadMeter, RateCoversTheLastTwoSecondsAndTimeLeftThePicturesToCome)
{
    // The process had received 5000 bytes (discovery) when the download began at 10 s.
    DownloadMeter meter(10'000, 5'000);
    EXPECT_EQ(meter.reading(10'000, 5'000, 0, 4), Text("0 B  0 B/s  --:-- left"));
    // 1 of 4 pictures after 2 s: 3 more at 2 s each.
    EXPECT_EQ(meter.reading(12'000, 5'000 + 4'096, 1, 4), Text("4.0 KiB  2.0 KiB/s  0:06 left"));
    // Nothing more for 3 s: the rate looks back two seconds, and falls to 0.
    EXPECT_EQ(meter.reading(13'000, 5'000 + 4'096, 1, 4), Text("4.0 KiB  1.3 KiB/s  0:09 left"));
    EXPECT_EQ(meter.reading(15'000, 5'000 + 4'096, 1, 4), Text("4.0 KiB  0 B/s  0:15 left"));
    // The rate looks back to the last sample at least two seconds old: 4 KiB in 3 s.
    EXPECT_EQ(meter.reading(16'000, 5'000 + 8'192, 4, 4), Text("8.0 KiB  1.3 KiB/s  0:00 left"));
}

// A pseudo-terminal `columns` wide that passes bytes through as written.
class Terminal {
public:
    explicit Terminal(int columns)
    {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        if (::openpty(&reader_, &program_side_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
        termios settings{};
        ::tcgetattr(program_side_, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(program_side_, TCSANOW, &settings);
        ::fcntl(reader_, F_SETFL, O_NONBLOCK);
        stream_ = ::fdopen(program_side_, "w");
    }
    ~Terminal()
    {
        std::fclose(stream_);
        ::close(reader_);
    }
    std::FILE* stream() const { return stream_; }
    // What reached the terminal so far.
    std::string screen_bytes() const
    {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

private:
    int reader_ = -1;
    int program_side_ = -1;
    std::FILE* stream_ = nullptr;
};

TEST(ProgressLine, ReplacesItsTextInPlaceCutToTheWidthAndEndsWithANewline)
{
    Terminal terminal(12);
    {
        ProgressLine line(terminal.stream());
        EXPECT_TRUE(ProgressLine::is_terminal(terminal.stream()));
        line.show("first text that is long");
        line.show("second");
        line.finish();
    }
    const std::string shown = terminal.screen_bytes();
    // The first text fits in 11 columns, leaving the last free; the last
    // text offered is drawn by finish even when offered too soon to draw.
    EXPECT_EQ(shown.substr(0, 15), "\rfirst text \x1b[K");
    EXPECT_TRUE(shown.ends_with("\rsecond\x1b[K\n")) << shown;
}

TEST(ProgressLine, ClearErasesTheLineAndAnUnfinishedLineIsFinishedAtTheEnd)
{
    Terminal terminal(40);
    {
        ProgressLine line(terminal.stream());
        line.show("searching");
        line.clear();
        line.show("again");
    }
    EXPECT_EQ(terminal.screen_bytes(), "\rsearching\x1b[K\r\x1b[K\ragain\x1b[K\n");
}

TEST(ProgressLine, AFileOrPipeIsNoTerminal)
{
    std::FILE* file = std::tmpfile();
    EXPECT_FALSE(ProgressLine::is_terminal(file));
    std::fclose(file);
}

} // namespace
} // namespace fernwick::cli
