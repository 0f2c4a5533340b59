#include "post_cache_entry.h"

#include <charconv>

namespace fernwick {
namespace {

constexpr std::string_view kFormatLine = "fernwick post 1";
constexpr std::string_view kReadAt = "read";
constexpr std::string_view kAuthorName = "author";
constexpr std::string_view kAuthorFace = "face";
constexpr std::string_view kPicture = "picture";
constexpr std::string_view kEndLine = "end";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool written_as_is(unsigned char byte)
{
    return byte > ' ' && byte < 0x7f && byte != '%';
}

std::string escaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (written_as_is(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xf];
        }
    }
    return out;
}

int hex_value(char c)
{
    const std::size_t at = kHexDigits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The value of an escaped text; nothing for a byte that would not have been
// written as it is, a broken escape, or an escaped zero byte.
std::optional<Text> unescaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (written_as_is(byte)) {
            out += value[i];
            continue;
        }
        if (byte != '%' || i + 2 >= value.size())
            return std::nullopt;
        const int high = hex_value(value[i + 1]);
        const int low = hex_value(value[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return Text::of_zero_free(out);
}

void add_line(std::string& file, std::string_view key, std::string_view value)
{
    file.append(key).append(" ").append(escaped(value)).append("\n");
}

// Reads the file's lines one after another.
class Lines {
public:
    explicit Lines(std::string_view file) : rest_(file) {}

    // The next line, without its line break; nothing at the end of the text
    // or for a last line that has no line break (a file cut short).
    std::optional<std::string_view> next()
    {
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return line;
    }
    // The value of the next line when it has this key and a value written
    // in the format; the line is passed only then.
    std::optional<Text> value(std::string_view key)
    {
        const std::optional<std::string_view> line = Lines(*this).next();
        if (!line || !line->starts_with(key) || line->size() <= key.size() || (*line)[key.size()] != ' ')
            return std::nullopt;
        std::optional<Text> value = unescaped(line->substr(key.size() + 1));
        if (value)
            static_cast<void>(next());
        return value;
    }
    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

} // namespace

std::string entry_file_text(const PostCacheEntry& entry)
{
    std::string file(kFormatLine);
    file += "\n";
    file.append(kReadAt).append(" ").append(std::to_string(entry.read_at)).append("\n");
    add_line(file, kAuthorName, entry.author_name);
    add_line(file, kAuthorFace, entry.author_face);
    for (const Text& picture : entry.pictures)
        add_line(file, kPicture, picture);
    file.append(kEndLine).append("\n");
    return file;
}

std::optional<PostCacheEntry> read_entry_file_text(std::string_view file)
{
    Lines lines(file);
    if (lines.next() != kFormatLine)
        return std::nullopt;
    PostCacheEntry entry;
    const std::optional<Text> read_at = lines.value(kReadAt);
    if (!read_at || read_at->empty())
        return std::nullopt;
    const std::string_view digits = read_at->view();
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), entry.read_at);
    if (error != std::errc() || end != digits.data() + digits.size() || entry.read_at < 0)
        return std::nullopt;
    std::optional<Text> name = lines.value(kAuthorName);
    std::optional<Text> face = name ? lines.value(kAuthorFace) : std::nullopt;
    if (!name || !face)
        return std::nullopt;
    entry.author_name = std::move(*name);
    entry.author_face = std::move(*face);
    while (std::optional<Text> picture = lines.value(kPicture)) {
        if (picture->empty())
            return std::nullopt;
        entry.pictures.append(std::move(*picture));
    }
    if (lines.next() != kEndLine || !lines.at_end())
        return std::nullopt;
    return entry;
}

} // namespace fernwick
