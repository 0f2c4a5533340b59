/*
 * Composes the window's Chinese captions from the numbers the tasks report, so every caption's
 * wording lives here.
 */
#include "app/captions.h"

#include "platform/text_rules.h"

namespace fernwick::captions {

Text identifying()
{
    return "正在识别";
}

Text identified()
{
    return "识别完毕";
}

Text risk_wait(int seconds_left)
{
    // Splits the seconds into minutes and a two-digit second, so 125 seconds reads "风控等待 2:05".
    const int seconds = seconds_left % 60;
    return Text("风控等待 ") + text::decimal(seconds_left / 60) + (seconds < 10 ? ":0" : ":") + text::decimal(seconds);
}

Text pictures_found(const Text& count_text)
{
    return Text("发现图片  ") + count_text;
}

Text downloading(int number, const Text& count_text)
{
    return Text("正在下载  ") + text::decimal(number) + "/" + count_text;
}

Text download_ended(int saved, int tried, const Text& count_text)
{
    // A run that saved every picture it tried shows the total; otherwise saved/tried, as "3/5".
    if (saved == tried)
        return Text("下载完毕  ") + count_text;
    return Text("下载完毕  ") + text::decimal(saved) + "/" + text::decimal(tried);
}

} // namespace fernwick::captions
