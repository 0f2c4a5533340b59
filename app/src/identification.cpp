#include "app/identification.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/discovery.h"
#include "http/text_helpers.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "regex/regex_matcher.h"
#include "identification_trouble.h"
#include "task_reports.h"

namespace fernwick {

namespace {

void begin_identification(AppState& state, MainWindowView& view)
{
    state.PictureUrlList.clear();
    report_identification_began(view);
    state.uploader_id = uploader_id_of(view.text(Control::编辑框1));
}

} // namespace

void identify_uploader(AppState& state, MainWindowView& view)
{
    begin_identification(state, view);
    discover_album(state, view, state.uploader_id);
    report_identification_ended(view);
}

AlbumDiscovery identify_uploader(AppState& state, MainWindowView& view, PictureSource source,
                                 PicturePostsSource& current)
{
    current.cancel();
    begin_identification(state, view);
    if (source == PictureSource::current) {
        state.picture_count_text = "0";
        current.take_over(state.uploader_id, {});
        return {};
    }
    const AlbumDiscovery album = discover_album(state, view, state.uploader_id);
    // A discovery whose requests were ended (its window is closing) found
    // nothing because it was cut off, not because there is nothing.
    if (album.total != 0 || platform::transfers_stopped())
        report_identification_ended(view);
    else if (source == PictureSource::album || album.no_such_uploader)
        report_identification_ended(view, album_trouble(state.uploader_id, album));
    else
        current.take_over(state.uploader_id, album.name);
    return album;
}

namespace {

// The hosts of an uploader's space page, and the path before the number on each.
struct SpaceHost {
    std::string_view host;
    std::string_view path_before_number;
};
constexpr SpaceHost kSpaceHosts[] = {{"space.bilibili.com", "/"}, {"m.bilibili.com", "/space/"}};

bool is_ascii_digit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// The number that begins the path of an uploader's address (with or without
// its scheme; its query and the rest of its path are never read); nothing
// when the text is no such address.
std::optional<Text> space_address_number(const Text& text)
{
    const Text trimmed = text::trim(text);
    std::string_view rest = trimmed.view();
    for (std::string_view scheme : {"https://", "http://", "//"}) {
        if (text::equals_ignoring_case(rest.substr(0, scheme.size()), scheme)) {
            rest.remove_prefix(scheme.size());
            break;
        }
    }
    const std::size_t host_end = rest.find_first_of("/?#");
    for (const SpaceHost& space : kSpaceHosts) {
        if (!text::equals_ignoring_case(rest.substr(0, host_end), space.host))
            continue;
        std::string_view path = host_end == std::string_view::npos ? std::string_view() : rest.substr(host_end);
        if (!path.starts_with(space.path_before_number))
            return std::nullopt;
        path.remove_prefix(space.path_before_number.size());
        const std::size_t digits = std::find_if_not(path.begin(), path.end(), is_ascii_digit) - path.begin();
        if (digits == 0 || (digits < path.size() && std::string_view("/?#").find(path[digits]) == std::string_view::npos))
            return std::nullopt;
        return Text(path.substr(0, digits));
    }
    return std::nullopt;
}

} // namespace

Text uploader_id_of(const Text& address_text)
{
    // The described rule joins a query's digits to the number, or cuts the
    // number away with a key that merely holds "from" (spm_id_from): an
    // uploader's address as browsers copy it today names its uploader by
    // the number its path begins with.
    if (const std::optional<Text> number = space_address_number(address_text))
        return *number;
    if (text::contains(address_text, "from"))
        return extract_digits(text_before(address_text, "?from"));
    return extract_digits(address_text);
}

Text extract_digits(const Text& text)
{
    RegexMatcher matcher;
    matcher.compile_and_execute("[0-9]", text);
    Text digits;
    const int count = matcher.match_count();
    for (int i = 1; i <= count; ++i)
        digits += matcher.match_text(i);
    return digits;
}

} // namespace fernwick
