/*
 * Composes the status line's text from the counts that tasks report, under one mutex because
 * reports arrive from several threads. Search reports go through show_unless_downloading, so while
 * any download runs its message stays up and the search counters change without being shown. A
 * download's end shows the saved count, reveals the folder link and posts the end listener to the
 * GUI thread with that text.
 */
#include "desktop/status_line.h"

#include "app/captions.h"
#include "platform/text_rules.h"

namespace fernwick::desktop {
namespace {

using Kind = IdentificationTrouble::Kind;

Text count_of(int count)
{
    return text::decimal(count);
}

// Why the service could not be asked, as a user reads it.
Text service_trouble_text(const ServiceTrouble& trouble)
{
    using Reason = ServiceTrouble::Reason;
    Text reason;
    switch (trouble.reason) {
    case Reason::refused:
        reason = "连接被拒绝";
        break;
    case Reason::host_not_found:
        reason = "找不到服务器";
        break;
    case Reason::certificate:
        reason = "证书不可信";
        break;
    case Reason::timed_out:
        reason = "连接超时";
        break;
    case Reason::no_response:
        reason = "没有回应";
        break;
    case Reason::http_status:
        // Both numeric reasons print trouble.status in decimal; a 503 reply, for example, reads
        // "HTTP 状态 503".
        reason = Text("HTTP 状态 ") + count_of(trouble.status);
        break;
    case Reason::error_code:
        reason = Text("错误码 ") + count_of(trouble.status);
        break;
    case Reason::unreadable:
        reason = "回复无法读取";
        break;
    }
    // The host comes first, then a full-width colon. A reason value outside the switch leaves the
    // reason empty, so only the host and colon show.
    return trouble.host + "：" + reason;
}

Text trouble_text(const IdentificationTrouble& trouble, int pictures_found)
{
    switch (trouble.kind) {
    case Kind::no_identifier:
        return "地址里没有UP主的编号";
    case Kind::unreachable:
        // Without service detail the reason falls back to 没有回应.
        return Text("无法访问服务（") + (trouble.service ? service_trouble_text(*trouble.service) : Text("没有回应"))
             + "）";
    case Kind::no_such_uploader:
        return "没有这个UP主：服务说这个编号不存在";
    case Kind::no_pictures:
        return "这位UP主没有发布图片";
    case Kind::refused:
        // The refused and incomplete texts include the pictures found before the trouble, taken
        // from pictures_found_.
        return Text("被风控拒绝，已发现图片 ") + count_of(pictures_found) + " 张；请稍后再试";
    case Kind::incomplete:
        return Text("发现图片 ") + count_of(pictures_found) + " 张，有些动态未能读取";
    }
    return {};
}

// "保存了 S/N 张", and how many were not saved when some were not.
Text download_end_text(int saved, int tried)
{
    Text status = Text("保存了 ") + count_of(saved) + "/" + count_of(tried) + " 张";
    // For example, saved 1498 of tried 1500 gives "保存了 1498/1500 张，2 张未保存"; when saved equals
    // tried the tail is left off.
    if (saved < tried)
        status += Text("，") + count_of(tried - saved) + " 张未保存";
    return status;
}

} // namespace

StatusLine::StatusLine(platform::ui::Window& window) : window_(window) {}

void StatusLine::on_download_ended(std::function<void(const Text&)> listener)
{
    download_end_listener_ = std::move(listener);
}

Text StatusLine::search_status() const
{
    return Text("正在读取动态：已读 ") + count_of(posts_read_) + " 篇，发现图片 " + count_of(pictures_found_) + " 张";
}

// Clearing the counts and the trouble keeps a new identification from reporting the previous one's
// numbers or trouble.
void StatusLine::identification_began()
{
    std::lock_guard lock(mutex_);
    pictures_found_ = 0;
    posts_read_ = 0;
    trouble_.reset();
    show_unless_downloading("正在查找UP主的图片…");
}

// The trouble is only stored here; identification_ended shows it in place of the success text.
void StatusLine::identification_troubled(const IdentificationTrouble& trouble)
{
    std::lock_guard lock(mutex_);
    trouble_ = trouble;
}

void StatusLine::identification_ended()
{
    std::lock_guard lock(mutex_);
    if (trouble_)
        show_unless_downloading(trouble_text(*trouble_, pictures_found_));
    else
        show_unless_downloading(Text("识别完毕：发现图片 ") + count_of(pictures_found_) + " 张");
}

void StatusLine::pictures_found(int count)
{
    std::lock_guard lock(mutex_);
    pictures_found_ = count;
    // A picture count alone, before any post is read, leaves the line as it is rather than showing
    // a search at zero posts.
    if (posts_read_ > 0)
        show_unless_downloading(search_status());
}

void StatusLine::posts_read(int count)
{
    std::lock_guard lock(mutex_);
    posts_read_ = count;
    show_unless_downloading(search_status());
}

void StatusLine::risk_wait(int seconds_left)
{
    std::lock_guard lock(mutex_);
    // Zero seconds means the wait is over, and the line goes back to the running search counts.
    if (seconds_left == 0) {
        show_unless_downloading(search_status());
        return;
    }
    show_unless_downloading(captions::risk_wait(seconds_left) + "：暂停读取，已读 " + count_of(posts_read_) + " 篇");
}

void StatusLine::download_began(int)
{
    std::lock_guard lock(mutex_);
    // Being a count rather than a flag, it keeps search reports hidden until every download that
    // began has ended.
    ++downloads_running_;
    window_.button(kOpenFolderLink).set_shown(false);
    show("正在下载：按 Esc 或「停止」可以停止");
}

void StatusLine::download_ended(int saved, int tried)
{
    std::lock_guard lock(mutex_);
    --downloads_running_;
    const Text status = download_end_text(saved, tried);
    show(status);
    window_.button(kOpenFolderLink).set_shown(true);
    // The listener is copied into the posted task, so replacing it later does not change a call
    // already queued. It then runs on the GUI thread.
    if (download_end_listener_)
        window_.post([listener = download_end_listener_, status] { listener(status); });
}

// The caller must hold mutex_, since downloads_running_ is read here; every caller in this file
// locks first.
void StatusLine::show_unless_downloading(const Text& status)
{
    if (downloads_running_ == 0)
        show(status);
}

void StatusLine::show(const Text& status)
{
    window_.label(kStatusLine).set_caption(status);
}

} // namespace fernwick::desktop
