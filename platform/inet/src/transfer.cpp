/*
 * Runs one HTTP exchange on the calling thread's libcurl multi handle. start() sets up the easy
 * handle once, then for each hop begin_hop clears per-hop state and adds the handle to the multi,
 * and drive_until runs libcurl until the header callback marks the final head complete, records a
 * redirect target, or the hop ends. Between hops the method, body and origin-bound headers are
 * adjusted for the target. read() drives libcurl further only while its buffer is empty, while
 * take_body pauses the transfer when the buffer is full and read resumes it. Cookies come from the
 * session's jar before the first hop and go back after the last.
 */
#include "transfer.h"

#include <algorithm>
#include <atomic>

#include "connection_share.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "proxy_list.h"
#include "thread_multi.h"
#include "watched_stop.h"

namespace fernwick::platform {

namespace {

// Room for body bytes that arrived before the reader asked for them; beyond
// it the transfer pauses until the reader has taken them.
constexpr std::size_t kBufferCapacity = 16384;
// A response head this long is no HTTP response this program wants.
constexpr std::size_t kMaxHeadBytes = std::size_t{1} << 20;
// The longest one wait for the socket lasts; libcurl's own timers end it
// sooner, and so does the wakeup of a stop.
constexpr int kPollMilliseconds = 1000;

// Headers libcurl would add by itself unless the caller's lines name them;
// an empty "Name:" entry tells libcurl to leave them out.
constexpr std::string_view kUnwantedDefaults[] = {"Accept", "Expect", "Content-Type", "Proxy-Connection"};
// Headers that belong to the origin they were written for and do not follow a redirect elsewhere.
constexpr std::string_view kOriginBound[] = {"Host", "Cookie", "Authorization"};

// The status is the number after the first space of the status line; a line with no space gives 0.
int status_of(std::string_view status_line)
{
    const int space = text::find(status_line, " ");
    return space < 0 ? 0 : text::leading_int(status_line.substr(static_cast<std::size_t>(space)));
}

std::string_view without_line_end(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// True when only spaces and tabs follow the first colon, as in "X-Empty:  ". Without a colon, npos
// plus one wraps to 0, so the whole line is checked.
bool has_blank_value(std::string_view line)
{
    return line.find_first_not_of(" \t", line.find(':') + 1) == std::string_view::npos;
}

// A running total over every transfer of every thread; relaxed ordering suffices because only the
// sum is read.
std::atomic<std::uint64_t> body_bytes_received{0};

} // namespace

std::uint64_t received_body_bytes()
{
    return body_bytes_received.load(std::memory_order_relaxed);
}

// The settings are captured once, when the transfer is made. A failed curl_easy_init leaves easy_
// null, which start() reports as CURLE_FAILED_INIT.
Transfer::Transfer(TransferRequest request) : request_(std::move(request)), settings_(current_transfer_settings())
{
    ensure_curl_started();
    easy_.reset(curl_easy_init());
    multi_ = thread_multi();
}

// Runs before the members are destroyed, so the easy handle leaves the multi handle while both
// still exist.
Transfer::~Transfer()
{
    if (in_multi_)
        curl_multi_remove_handle(multi_.get(), easy_.get());
}

bool Transfer::start()
{
    // A stop already requested ends the transfer before any connection is made.
    if (transfers_stopped()) {
        finish(CURLE_ABORTED_BY_CALLBACK);
        return false;
    }
    if (!easy_ || !multi_) {
        finish(CURLE_FAILED_INIT);
        return false;
    }
    configure_session();
    hop_url_ = request_.url;
    // Each pass is one hop; `redirects` counts the redirects already followed.
    for (int redirects = 0;; ++redirects) {
        if (!begin_hop()) {
            finish(CURLE_FAILED_INIT);
            break;
        }
        drive_until([this] { return head_complete_; });
        // The loop ends on a complete head, on a hop that ended without a redirect (failure or
        // stop), or when kMaxRedirects redirects have been followed, in which case start() returns
        // false.
        if (head_complete_ || !redirect_ || redirects == kMaxRedirects)
            break;
        // When the method changes the body goes with it, and set_method_and_body then sends no
        // body unless the new method is POST or PUT.
        const std::string method = method_after_redirect(request_.method, status_);
        if (method != request_.method) {
            request_.method = method;
            request_.body.clear();
        }
        // A hop to another origin drops the Host, Cookie and Authorization lines the caller wrote
        // for the first one.
        if (!redirect_->same_origin) {
            std::erase_if(request_.header_lines, [](const std::string& line) {
                return std::any_of(std::begin(kOriginBound), std::end(kOriginBound),
                                   [&line](std::string_view name) { return is_header(line, name); });
            });
        }
        hop_url_ = redirect_->url;
    }
    // Saved even when start() fails, so cookies set by redirecting responses are kept.
    save_cookies();
    if (!head_complete_)
        return false;
    // Copied only on success, so response_head() stays empty after a failed start.
    final_head_ = head_;
    final_status_ = status_;
    return true;
}

std::size_t Transfer::read(std::uint8_t* buffer, std::size_t capacity)
{
    if (!head_complete_)
        return 0;
    // A stop requested while the body is still arriving abandons it, and the read returns 0.
    if (!done_ && transfers_stopped())
        abandon();
    while (unread() == 0 && !done_) {
        if (paused_) {
            // Resuming can hand over held data at once through take_body, so the loop checks the
            // buffer again before driving.
            paused_ = false;
            if (curl_easy_pause(easy_.get(), CURLPAUSE_CONT) != CURLE_OK)
                finish(CURLE_RECV_ERROR);
            continue;
        }
        drive_until([this] { return unread() > 0; });
    }
    // What exceeds `capacity` stays buffered for the next read.
    const std::size_t count = std::min(capacity, unread());
    std::copy_n(buffer_.data() + buffer_start_, count, buffer);
    buffer_start_ += count;
    return count;
}

bool Transfer::failed() const
{
    // A transfer that finished with CURLE_OK has merely reached the end of its body and has not
    // failed.
    return !head_complete_ || (done_ && result_ != CURLE_OK);
}

std::uint32_t Transfer::error_code() const
{
    if (!failed())
        return 0;
    // Results not listed here are all reported as a reset connection.
    switch (result_) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    default:
        return ERROR_INTERNET_CONNECTION_RESET;
    }
}

void Transfer::configure_session()
{
    CURL* easy = easy_.get();
    // Keeps libcurl from using signals, which a multithreaded process cannot share.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A hop to any other scheme fails instead of being fetched.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Finished transfers are reported by the thread's multi handle, which
    // may name another transfer of the thread.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // The body reaches the caller exactly as sent; decoding it is the caller's business.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // Requests are sent as HTTP/1.0 or 1.1 only, matching what HttpOpenRequestA accepts.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     request_.http_1_0 ? long{CURL_HTTP_VERSION_1_0} : long{CURL_HTTP_VERSION_1_1});
    // The proxy's CONNECT response never reaches take_header_line, which would otherwise take it
    // for the server's head.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!request_.user_agent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, request_.user_agent.c_str());
    if (!request_.referrer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, request_.referrer.c_str());

    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings_.trusted_certificates) {
        // libcurl points into the certificates without copying them; settings_ keeps them alive as
        // long as the easy handle.
        curl_blob certificates{const_cast<char*>(settings_.trusted_certificates->data()),
                               settings_.trusted_certificates->size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &certificates);
    }
    for (const std::string& rule : settings_.diagnostics.connect_to)
        append(connect_to_, rule);
    // The list is kept in connect_to_ because libcurl reads it during the transfer rather than
    // copying it.
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connect_to_.get());

    if (settings_.diagnostics.reuse_connections) {
        curl_easy_setopt(easy, CURLOPT_SHARE, connection_share());
    } else {
        // The thread's multi handle would otherwise keep the connection.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }

    // Fewer than one byte per second for stall_timeout_seconds ends the transfer as timed out.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long{settings_.diagnostics.connect_timeout_seconds});
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long{settings_.diagnostics.stall_timeout_seconds});
    load_cookies();
}

// The easy handle leaves the multi handle before its options change and is added again afterwards,
// which starts the new hop.
bool Transfer::begin_hop()
{
    if (in_multi_) {
        curl_multi_remove_handle(multi_.get(), easy_.get());
        in_multi_ = false;
    }
    // Everything left from the previous hop is cleared, so an old head or redirect target cannot
    // be taken for this hop's.
    head_.clear();
    status_ = 0;
    location_.clear();
    redirect_.reset();
    head_complete_ = false;
    done_ = false;
    result_ = CURLE_OK;

    CURL* easy = easy_.get();
    curl_easy_setopt(easy, CURLOPT_URL, hop_url_.c_str());
    const std::string proxy =
        proxy_for_scheme(request_.proxy_list, hop_url_.starts_with("https:") ? "https" : "http");
    // An empty proxy and a bypass for every host also keep the environment's proxy settings out.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    // With no proxy, "*" bypasses proxies for every host; with one, nothing is bypassed.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy.empty() ? "*" : "");
    set_method_and_body();
    set_header_lines();
    // A failed add returns false, and start() then finishes with CURLE_FAILED_INIT.
    in_multi_ = curl_multi_add_handle(multi_.get(), easy) == CURLM_OK;
    return in_multi_;
}

void Transfer::set_method_and_body()
{
    CURL* easy = easy_.get();
    const std::string& method = request_.method;
    // Each branch sets CURLOPT_CUSTOMREQUEST, since options from the previous hop stay on the easy
    // handle.
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    } else if (!request_.body.empty() || method == "POST" || method == "PUT") {
        static const char kNoBytes[] = "";
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         request_.body.empty() ? kNoBytes : reinterpret_cast<const char*>(request_.body.data()));
        // Other methods with a body, PUT among them, keep POST's body handling under their own
        // name.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method == "POST" ? nullptr : method.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : method.c_str());
    }
}

void Transfer::set_header_lines()
{
    // Built afresh for each hop because a cross-origin redirect can remove lines.
    CurlList lines;
    for (const std::string& line : request_.header_lines) {
        // libcurl drops a "Name:" line with nothing after the colon; "Name;" sends it empty.
        append(lines, has_blank_value(line) ? line.substr(0, line.find(':')) + ";" : line);
    }
    // A default the caller did not name is suppressed: with no Accept line, "Accept:" is added and
    // libcurl sends none.
    for (std::string_view name : kUnwantedDefaults) {
        if (!has_header(request_.header_lines, name))
            append(lines, std::string(name) + ":");
    }
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, lines.get());
    // The previous hop's list is freed only now, after libcurl already points at the new one.
    hop_headers_ = std::move(lines);
}

template <class Condition>
void Transfer::drive_until(Condition satisfied)
{
    // A stop requested from another thread wakes the wait for the socket.
    const std::stop_callback wake(watched_stop(), [multi = multi_.get()] { curl_multi_wakeup(multi); });
    // Each round runs libcurl, collects finished hops, then waits for the socket unless done.
    while (!done_ && !satisfied()) {
        if (transfers_stopped()) {
            abandon();
            return;
        }
        int running = 0;
        // A failing multi handle ends this transfer as CURLE_FAILED_INIT.
        if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
            finish(CURLE_FAILED_INIT);
            return;
        }
        int queued = 0;
        // Messages can name any transfer on this thread's multi handle; each is finished through
        // its CURLOPT_PRIVATE pointer, including one that is not driving now.
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
            char* owner = nullptr;
            if (message->msg == CURLMSG_DONE
                && curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner) == CURLE_OK && owner != nullptr)
                reinterpret_cast<Transfer*>(owner)->finish(message->data.result);
        }
        // Waits up to kPollMilliseconds, less when libcurl's timers or a stop wake it.
        if (!done_ && !satisfied())
            curl_multi_poll(multi_.get(), nullptr, 0, kPollMilliseconds, nullptr);
    }
}

void Transfer::finish(CURLcode result)
{
    done_ = true;
    result_ = result;
}

// Buffered bytes are dropped so later reads return 0, and the easy handle leaves the multi handle
// so libcurl stops the hop.
void Transfer::abandon()
{
    finish(CURLE_ABORTED_BY_CALLBACK);
    buffer_.clear();
    buffer_start_ = 0;
    if (in_multi_) {
        curl_multi_remove_handle(multi_.get(), easy_.get());
        in_multi_ = false;
    }
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self)
{
    return static_cast<Transfer*>(self)->take_header_line(std::string_view(data, size * count));
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self)
{
    return static_cast<Transfer*>(self)->take_body(std::string_view(data, size * count));
}

// Returning less than the line's length makes libcurl end the hop with an error; start() still
// sees the redirect_ or head set here.
std::size_t Transfer::take_header_line(std::string_view line)
{
    // Returning less than the line's length stops the hop.
    constexpr std::size_t kStop = 0;
    if (line.starts_with("HTTP/")) {
        // Each response, informational or redirecting, starts a new head.
        head_.clear();
        location_.clear();
        // Informational and redirecting responses each reset the head, so only the last response's
        // head remains.
        status_ = status_of(line);
    }
    const std::string_view content = without_line_end(line);
    head_ += content;
    head_ += "\r\n";
    // A head beyond kMaxHeadBytes, 1 MiB, stops the hop, which then has no complete head.
    if (head_.size() > kMaxHeadBytes)
        return kStop;
    if (!content.empty()) {
        // Only the last Location line of a head is kept.
        if (is_header(content, "Location"))
            location_ = text::trim(content.substr(content.find(':') + 1)).view();
        return line.size();
    }
    if (status_ >= 100 && status_ < 200)
        return line.size(); // the real response follows
    // redirect_target decides from the status, Location and rules whether this response redirects;
    // when it does, its body is never read.
    redirect_ = redirect_target(hop_url_, status_, location_, request_.redirects);
    if (redirect_)
        return kStop; // its body is of no interest; the next hop goes to the target
    head_complete_ = true;
    return line.size();
}

std::size_t Transfer::take_body(std::string_view bytes)
{
    // Pauses when bytes are still unread and the chunk would overflow: 10000 unread plus 8000 new
    // exceeds 16384. libcurl offers the same chunk again after resuming. An empty buffer accepts a
    // chunk of any size, so one large chunk never stalls.
    if (unread() > 0 && unread() + bytes.size() > kBufferCapacity) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Bytes already read are dropped only once they are all read, so the
    // unread ones never move.
    if (unread() == 0) {
        buffer_.clear();
        buffer_start_ = 0;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    buffer_.insert(buffer_.end(), first, first + bytes.size());
    // Only body bytes accepted into the buffer are counted, so a paused chunk is counted once,
    // when it is finally taken.
    body_bytes_received.fetch_add(bytes.size(), std::memory_order_relaxed);
    return bytes.size();
}

void Transfer::load_cookies()
{
    if (!request_.cookies)
        return;
    CURL* easy = easy_.get();
    // An empty file name turns on libcurl's cookie engine without reading any file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // the engine, without a file
    const std::lock_guard lock(request_.cookies->mutex);
    // Each stored line is fed back under the jar's lock, so a concurrent save cannot change the
    // list midway.
    for (const std::string& line : request_.cookies->lines)
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
}

void Transfer::save_cookies()
{
    if (!request_.cookies)
        return;
    curl_slist* list = nullptr;
    // On failure the jar keeps its previous lines.
    if (curl_easy_getinfo(easy_.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    const CurlList owned(list);
    std::vector<std::string> lines;
    for (const curl_slist* entry = list; entry != nullptr; entry = entry->next)
        lines.emplace_back(entry->data);
    // The lines are collected before the lock is taken; the jar is then replaced wholesale with
    // what libcurl holds, including cookies loaded earlier.
    const std::lock_guard lock(request_.cookies->mutex);
    request_.cookies->lines = std::move(lines);
}

} // namespace fernwick::platform
