#pragma once

namespace fernwick::desktop {

// The program from start-up to shutdown: the state, the main window and the
// message loop; at the end the download workers are stopped and joined
// before the state is released. Returns 0.
int run_program(int& argc, char** argv);

// The font every window uses: a CJK face that Debian's fonts-noto-cjk installs.
inline constexpr const char* kFontFamily = "Noto Sans CJK SC";
inline constexpr int kFontPointSize = 9;
// The language of the toolkit's own texts, which stand beside the program's Chinese captions.
inline constexpr const char* kToolkitLanguage = "zh_CN";

} // namespace fernwick::desktop
