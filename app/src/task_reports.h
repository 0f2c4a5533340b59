#pragma once

// What a task tells the view as it goes: the caption the window shows, then
// the same news in numbers, so that no reader has to parse a caption.

#include <optional>

#include "app/main_window_view.h"

namespace fernwick {

void report_identification_began(MainWindowView& view);
void report_identification_ended(MainWindowView& view);
// The same, after telling why it found nothing or perhaps not everything.
void report_identification_ended(MainWindowView& view, const std::optional<IdentificationTrouble>& trouble);
// `count_text` is how the count stands in the program's state.
void report_pictures_found(MainWindowView& view, int count, const Text& count_text);
void report_risk_wait(MainWindowView& view, int seconds_left);
void report_download_began(MainWindowView& view, int total, const Text& count_text);
void report_picture_done(MainWindowView& view, int number, int total, const Text& count_text);
void report_download_ended(MainWindowView& view, int saved, int tried, const Text& count_text);

} // namespace fernwick
