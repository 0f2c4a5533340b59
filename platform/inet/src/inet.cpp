/*
 * Implements a WinInet-style HTTP client API on top of Transfer. Every handle is a heap object of
 * one of three kinds (session, connection, request), registered in a locked set when handed out,
 * and each call looks a handle up in that set and checks its kind before touching it. Opening a
 * session, then a connection, then a request copies settings, host and port down the chain.
 * HttpSendRequestA builds a TransferRequest and starts the exchange, InternetReadFile and
 * HttpQueryInfoA then draw from that transfer, and GetLastError reports a per-thread code set by
 * the last send or read.
 */
#include "platform/inet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "platform/text_rules.h"
#include "transfer.h"

// Each handle is an object of its own. A child keeps shared hold of what it
// needs from its parent, so closing the parent first leaves the child usable.
struct fernwick::platform::InternetObject {
    virtual ~InternetObject() = default;
};

namespace fernwick::platform {

namespace {

// InternetReadFile never hands over more than this per call, whatever the caller's buffer size:
// asking for 4096 bytes yields at most 1024.
constexpr std::uint32_t kMaxReadBytes = 1024;
// A headers length of all ones means the headers run to their first zero byte instead of a given
// count.
constexpr std::uint32_t kZeroTerminated = 0xFFFFFFFF;

// Shared by the session and every connection and request made from it, so a child keeps the agent,
// proxy and cookie jar after its parent is closed.
struct SessionSettings {
    std::string agent;
    // Only set for INTERNET_OPEN_TYPE_PROXY sessions, which must name at least one proxy.
    std::string proxy_list; // empty for a direct connection
    // One jar per session, so cookies set by one request's responses are sent by the session's
    // later requests unless a request opts out with INTERNET_FLAG_NO_COOKIES.
    std::shared_ptr<CookieJar> cookies = std::make_shared<CookieJar>();
};

struct Session final : InternetObject {
    std::shared_ptr<const SessionSettings> settings;
};

struct Connection final : InternetObject {
    std::shared_ptr<const SessionSettings> session;
    std::string host;
    int port = 0;
};

struct Request final : InternetObject {
    std::shared_ptr<const SessionSettings> session;
    std::string host;
    int port = 0;
    std::string method;
    std::string path;
    std::string referrer;
    bool http_1_0 = false;
    std::uint32_t flags = 0;
    // Null until a send; replaced by each send, and the target of reads and header queries.
    std::unique_ptr<Transfer> transfer;
};

// The handles given out and not yet closed, so that a closed or made-up
// handle is refused instead of followed.
// What GetLastError() gives: set by this thread's last send or read.
thread_local std::uint32_t last_error = 0;

// Guards open_handles; each register, lookup and removal takes it.
std::mutex handles_mutex;
// Holds the raw pointers handed out and not yet closed; a pointer is dereferenced only after it is
// found here.
std::unordered_set<InternetObject*> open_handles;

// Registers the object and gives up ownership; from here the set entry and InternetCloseHandle own
// it.
InternetHandle hand_out(std::unique_ptr<InternetObject> object)
{
    const std::lock_guard lock(handles_mutex);
    open_handles.insert(object.get());
    return object.release();
}

template <class Kind>
Kind* open_handle(InternetHandle handle)
{
    const std::lock_guard lock(handles_mutex);
    // The set is checked before the cast, so an unknown pointer is never dereferenced, and the
    // cast returns null for a live handle of the wrong kind, such as a connection passed where a
    // request is needed.
    return open_handles.contains(handle) ? dynamic_cast<Kind*>(handle) : nullptr;
}

// Host names and IPv4 addresses; anything else could change what the address means.
bool is_plain_host(std::string_view host)
{
    // Only letters, digits, hyphen, dot and underscore pass, so a host with ':', '/', '@', spaces
    // or brackets is refused at send time.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_';
    });
}

bool is_token(std::string_view text)
{
    // Printable ASCII other than the listed separators; a method such as "GET X" or "A/B" is
    // refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && !text::contains("\"(),/:;<=>?@[\\]{}", std::string_view(&c, 1));
    });
}

// A text that travels as one header value: what stands before its first line break.
std::string first_line(const Text& text)
{
    // Starts one past the end so that a text with no line break is kept whole.
    int end = text.length() + 1;
    for (const char* line_break : {"\r", "\n"}) {
        if (const int at = text::find(text, line_break); at > 0)
            end = std::min(end, at);
    }
    return std::string(text::left(text, end - 1).view());
}

// The path as a request target: bytes that cannot stand in one raw
// (controls, spaces, bytes above 127) are percent-encoded.
std::string request_target(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A path without a leading slash gets one, so "index.html" becomes "/index.html".
    std::string target = path.starts_with('/') ? "" : "/";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // A space becomes "%20" and byte 0xC3 becomes "%C3"; a '%' already in the path passes
        // unchanged.
        if (byte <= 0x20 || byte >= 0x7F) {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 0xF];
        } else {
            target += c;
        }
    }
    return target;
}

TransferRequest transfer_request(const Request& request, HeaderLines lines, const void* body, std::uint32_t body_length)
{
    const bool secure = (request.flags & INTERNET_FLAG_SECURE) != 0;
    TransferRequest transfer;
    // The port always appears in the URL, even when it is the scheme's default.
    transfer.url = (secure ? "https://" : "http://") + request.host + ":" + std::to_string(request.port) +
                   request_target(request.path);
    transfer.method = request.method;
    const auto* bytes = static_cast<const std::uint8_t*>(body);
    transfer.body.assign(bytes, bytes + body_length);
    transfer.header_lines = std::move(lines);
    transfer.user_agent = request.session->agent;
    transfer.referrer = request.referrer;
    transfer.proxy_list = request.session->proxy_list;
    transfer.http_1_0 = request.http_1_0;
    transfer.redirects.follow = (request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    transfer.redirects.allow_http_to_https = (request.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
    // Left null otherwise, which Transfer takes as no cookie engine for this request.
    if ((request.flags & INTERNET_FLAG_NO_COOKIES) == 0)
        transfer.cookies = request.session->cookies;
    return transfer;
}

// The delay a Retry-After header of the head asks for in seconds; -1 when
// it has none, or names a date instead.
long long retry_after_seconds(std::string_view head)
{
    // Only the first Retry-After line counts, whatever its value.
    for (const Text& line : text::split(head, "\r\n")) {
        if (!is_header(line.view(), "Retry-After"))
            continue;
        const Text trimmed = text::trim(line.view().substr(line.view().find(':') + 1));
        const std::string_view value = trimmed.view();
        // At most nine digits, so the largest accepted value, 999999999, still fits the 32-bit
        // answer.
        const bool digits = !value.empty() && value.size() <= 9 &&
                            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? text::leading_int(value) : -1;
    }
    return -1;
}

// A number query's answer: 32 bits into the caller's buffer.
bool give_number(long long value, char* buffer, std::uint32_t* buffer_length)
{
    // A negative value (no usable header) fails the query like a too-small buffer, and either way
    // the caller learns that four bytes are needed.
    if (value < 0 || buffer == nullptr || *buffer_length < sizeof(std::uint32_t)) {
        *buffer_length = sizeof(std::uint32_t);
        return false;
    }
    const auto number = static_cast<std::uint32_t>(value);
    std::memcpy(buffer, &number, sizeof number);
    *buffer_length = sizeof number;
    return true;
}

} // namespace

InternetHandle InternetOpenA(const Text& agent, std::uint32_t access_type, const Text& proxy,
                             const Text& proxy_bypass, std::uint32_t /*flags*/)
{
    const bool direct = access_type == INTERNET_OPEN_TYPE_DIRECT;
    // Only direct and named-proxy sessions are supported; a proxy bypass list is refused rather
    // than ignored.
    if ((!direct && access_type != INTERNET_OPEN_TYPE_PROXY) || (!direct && proxy.empty()) || !proxy_bypass.empty())
        return nullptr;
    auto settings = std::make_shared<SessionSettings>();
    // Cut at the first line break so the agent cannot add header lines of its own.
    settings->agent = first_line(agent);
    if (!direct)
        settings->proxy_list = proxy.view();
    auto session = std::make_unique<Session>();
    session->settings = std::move(settings);
    return hand_out(std::move(session));
}

InternetHandle InternetConnectA(InternetHandle internet, const Text& host, int port, const Text& user,
                                const Text& password, std::uint32_t service, std::uint32_t /*flags*/,
                                std::uintptr_t /*context*/)
{
    const Session* session = open_handle<Session>(internet);
    // Only plain HTTP service without credentials on a port from 1 to 65535 is accepted.
    if (session == nullptr || host.empty() || port < 1 || port > 65535 || !user.empty() || !password.empty() ||
        service != INTERNET_SERVICE_HTTP)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->session = session->settings;
    connection->host = host.view();
    connection->port = port;
    return hand_out(std::move(connection));
}

InternetHandle HttpOpenRequestA(InternetHandle connection, const Text& method, const Text& path,
                                const Text& version, const Text& referrer, const char* const* accept_types,
                                std::uint32_t flags, std::uintptr_t /*context*/)
{
    const Connection* parent = open_handle<Connection>(connection);
    const bool known_version = version.empty() || version == "HTTP/1.1" || version == "HTTP/1.0";
    // Accept types must be null and the version empty, HTTP/1.1 or HTTP/1.0; any other request is
    // refused.
    if (parent == nullptr || accept_types != nullptr || !known_version || (!method.empty() && !is_token(method)))
        return nullptr;
    auto request = std::make_unique<Request>();
    request->session = parent->session;
    request->host = parent->host;
    request->port = parent->port;
    // An empty method means GET.
    request->method = method.empty() ? "GET" : std::string(method.view());
    request->path = path.view();
    request->referrer = first_line(referrer);
    request->http_1_0 = version == "HTTP/1.0";
    request->flags = flags;
    return hand_out(std::move(request));
}

bool HttpSendRequestA(InternetHandle request, const char* headers, std::uint32_t headers_length, const void* body,
                      std::uint32_t body_length)
{
    // Cleared first so a send refused by its checks reports no stale error.
    last_error = 0;
    Request* target = open_handle<Request>(request);
    if (target == nullptr)
        return false;
    // The previous response goes before any check, so a failed resend leaves nothing to read or
    // query.
    target->transfer.reset();
    // A body length without a body is refused; a null body with length zero sends none.
    if (body == nullptr && body_length > 0)
        return false;
    std::string_view block;
    if (headers != nullptr)
        block = headers_length == kZeroTerminated ? std::string_view(headers) : std::string_view(headers, headers_length);
    std::optional<HeaderLines> lines = split_header_block(block);
    // The host is checked here, not when the connection is made.
    if (!lines || !is_plain_host(target->host))
        return false;
    target->transfer = std::make_unique<Transfer>(transfer_request(*target, std::move(*lines), body, body_length));
    const bool started = target->transfer->start();
    // The code stays 0 when the head arrived; GetLastError then tells success from failure.
    last_error = target->transfer->error_code();
    return started;
}

bool InternetReadFile(InternetHandle request, void* buffer, std::uint32_t to_read, std::uint32_t* read)
{
    if (read == nullptr)
        return false;
    *read = 0;
    Request* source = open_handle<Request>(request);
    // Reading requires a sent request; a null buffer is only allowed with a zero count.
    if (source == nullptr || !source->transfer || (buffer == nullptr && to_read > 0))
        return false;
    Transfer& transfer = *source->transfer;
    *read = static_cast<std::uint32_t>(
        transfer.read(static_cast<std::uint8_t*>(buffer), std::min(to_read, kMaxReadBytes)));
    // A read that returns bytes clears the error; an empty one reports why, or 0 when the body
    // simply ended.
    last_error = *read > 0 ? 0 : transfer.error_code();
    // Zero bytes with true means the body is complete; zero with false means the transfer failed.
    return *read > 0 || !transfer.failed();
}

std::uint32_t GetLastError()
{
    return last_error;
}

bool HttpQueryInfoA(InternetHandle request, std::uint32_t info_level, char* buffer, std::uint32_t* buffer_length,
                    std::uint32_t* index)
{
    const Request* source = open_handle<Request>(request);
    // Numbered header instances are not supported, and nothing answers before a response head has
    // arrived.
    if (source == nullptr || buffer_length == nullptr || index != nullptr || !source->transfer ||
        source->transfer->response_head().empty())
        return false;
    const std::string& head = source->transfer->response_head();
    if (info_level == (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER))
        return give_number(source->transfer->status(), buffer, buffer_length);
    if (info_level == (HTTP_QUERY_RETRY_AFTER | HTTP_QUERY_FLAG_NUMBER))
        return give_number(retry_after_seconds(head), buffer, buffer_length);
    if (info_level != HTTP_QUERY_RAW_HEADERS_CRLF)
        return false;
    // Room for the head and a closing zero: a 40-byte head needs 41, and on success 40 is reported
    // back.
    const auto needed = static_cast<std::uint32_t>(head.size() + 1);
    if (buffer == nullptr || *buffer_length < needed) {
        *buffer_length = needed;
        return false;
    }
    std::memcpy(buffer, head.data(), head.size());
    buffer[head.size()] = '\0';
    *buffer_length = needed - 1;
    return true;
}

bool InternetCloseHandle(InternetHandle handle)
{
    {
        const std::lock_guard lock(handles_mutex);
        // A handle that is not in the set, including one already closed, is refused, so closing
        // twice returns false.
        if (open_handles.erase(handle) == 0)
            return false;
    }
    // Deleted outside the lock; a request's transfer goes with it and leaves the thread's multi
    // handle.
    delete handle;
    return true;
}

} // namespace fernwick::platform
