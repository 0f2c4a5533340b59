#include "app/identification.h"

#include "app/discovery.h"
#include "http/text_helpers.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "regex/regex_matcher.h"

namespace fernwick {

namespace {

void begin_identification(AppState& state, MainWindowView& view)
{
    state.PictureUrlList.clear();
    view.set_caption(Control::标签1, "正在识别");
    state.uploader_id = uploader_id_of(view.text(Control::编辑框1));
}

} // namespace

void identify_uploader(AppState& state, MainWindowView& view)
{
    begin_identification(state, view);
    discover_album(state, view, state.uploader_id);
    view.set_caption(Control::标签1, "识别完毕");
}

std::optional<ServiceTrouble> identify_uploader(AppState& state, MainWindowView& view, PictureSource source,
                                                CurrentSource& current)
{
    current.cancel();
    begin_identification(state, view);
    if (source == PictureSource::current) {
        state.picture_count_text = "0";
        current.take_over(state.uploader_id, {});
        return std::nullopt;
    }
    const AlbumDiscovery album = discover_album(state, view, state.uploader_id);
    // A discovery whose requests were ended (its window is closing) found
    // nothing because it was cut off, not because there is nothing.
    if (source == PictureSource::album || album.total != 0 || platform::transfers_blocked())
        view.set_caption(Control::标签1, "识别完毕");
    else
        current.take_over(state.uploader_id, album.name);
    return album.trouble;
}

Text uploader_id_of(const Text& address_text)
{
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
