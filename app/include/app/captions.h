#pragma once

// The status and count captions of the main window, composed from the
// numbers tasks report; the only place their texts live.

#include "platform/text.h"

namespace fernwick::captions {

// 标签1
Text identifying();
Text identified();
// "风控等待 M:SS", the time left of a risk-control wait.
Text risk_wait(int seconds_left);

// 标签3. The count is the text identification left, as the window shows it
// (empty before any identification).
Text pictures_found(const Text& count_text);
Text downloading(int number, const Text& count_text);
// The count when every picture tried was saved, "S/N" (S saved of the N
// tried) otherwise.
Text download_ended(int saved, int tried, const Text& count_text);

} // namespace fernwick::captions
