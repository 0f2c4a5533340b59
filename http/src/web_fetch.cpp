#include "http/web_fetch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "http/text_helpers.h"
#include "inflate/inflate_stream.h"
#include "platform/inet.h"
#include "platform/text_rules.h"
#include "request_composition.h"
#include "response_reading.h"

namespace fernwick {

namespace {

constexpr std::uint32_t kReadChunk = 1024;
constexpr std::size_t kBodyPiece = 65536;
constexpr std::uint32_t kHeaderBufferLength = 5000;

// Written once at start-up, read by every exchange on any thread.
std::atomic<const Inflater*> program_inflater{nullptr};

struct HandleCloser {
    void operator()(platform::InternetHandle handle) const { platform::InternetCloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<platform::InternetObject, HandleCloser>;

// An optional in/out argument: the caller's variable when supplied, else a
// local empty value.
template <class T>
class InOut {
public:
    explicit InOut(T* supplied) : value_(supplied ? *supplied : local_) {}
    InOut(const InOut&) = delete;
    InOut& operator=(const InOut&) = delete;
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

private:
    T local_{};
    T& value_;
};

OwnedHandle open_session(const Text& agent, const Text& proxy, bool https)
{
    if (proxy.empty())
        return OwnedHandle(platform::InternetOpenA(agent, platform::INTERNET_OPEN_TYPE_DIRECT, "", "", 0));
    // A proxy given for a plain-HTTP address serves plain-HTTP addresses only.
    Text proxy_text = https ? proxy : "http=" + proxy;
    return OwnedHandle(platform::InternetOpenA(agent, platform::INTERNET_OPEN_TYPE_PROXY, proxy_text, "", 0));
}

// How the reading of a body ended.
enum class BodyEnd { whole, cut, piece_refused, undecodable };

using PieceTaker = std::function<bool(std::span<const std::uint8_t>)>;

// Reads until a read yields nothing, handing the body on in pieces of up to
// 64 KiB; a piece refused ends the reading.
BodyEnd read_body(platform::InternetHandle request, const PieceTaker& take)
{
    ByteBuffer piece(kBodyPiece);
    for (;;) {
        std::size_t filled = 0;
        bool succeeded = true;
        while (filled < piece.size()) {
            std::uint32_t read = 0;
            const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(kReadChunk, piece.size() - filled));
            succeeded = platform::InternetReadFile(request, piece.data() + filled, room, &read);
            if (read == 0)
                break;
            filled += read;
        }
        if (filled > 0 && !take(std::span(piece.data(), filled)))
            return BodyEnd::piece_refused;
        if (filled < piece.size())
            return succeeded ? BodyEnd::whole : BodyEnd::cut;
    }
}

// Hands the body to the sink, decoded as the header block announces. A body
// that is not the encoding it announced, or decodes beyond the decoder's
// bound, ends there.
BodyEnd stream_body(platform::InternetHandle request, const Text& headers, int status, BodySink& sink)
{
    if (!sink.begin(status))
        return read_body(request, [](std::span<const std::uint8_t>) { return true; });
    const PieceTaker to_sink = [&sink](std::span<const std::uint8_t> piece) { return sink.take(piece); };
    const Inflater* inflater = program_inflater.load();
    const std::optional<Inflater::Encoding> encoding = response::announced_encoding(headers);
    if (inflater == nullptr || !encoding)
        return read_body(request, to_sink);
    InflateStream decoder(*inflater, *encoding);
    bool fed = false;
    bool refused = false;
    const BodyEnd end = read_body(request, [&](std::span<const std::uint8_t> piece) {
        fed = true;
        return decoder.feed(piece, [&](std::span<const std::uint8_t> decoded) {
            refused = !sink.take(decoded);
            return !refused;
        });
    });
    if (refused)
        return BodyEnd::piece_refused;
    // An empty body announced as encoded is empty, as a reply to HEAD is.
    if (end == BodyEnd::piece_refused || (end == BodyEnd::whole && fed && !decoder.finished()))
        return BodyEnd::undecodable;
    return end;
}

// A number the internet layer knows of the response; -1 when it has none.
int response_number(platform::InternetHandle request, std::uint32_t query)
{
    std::uint32_t number = 0;
    std::uint32_t length = sizeof number;
    if (!platform::HttpQueryInfoA(request, query | platform::HTTP_QUERY_FLAG_NUMBER, reinterpret_cast<char*>(&number),
                                  &length, nullptr))
        return -1;
    return static_cast<int>(number);
}

TransferFailure failure_of(std::uint32_t error)
{
    switch (error) {
    case 0:
        return TransferFailure::none;
    case platform::ERROR_INTERNET_CANNOT_CONNECT:
        return TransferFailure::refused;
    case platform::ERROR_INTERNET_NAME_NOT_RESOLVED:
        return TransferFailure::host_not_found;
    case platform::ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
        return TransferFailure::certificate;
    case platform::ERROR_INTERNET_TIMEOUT:
        return TransferFailure::timed_out;
    case platform::ERROR_INTERNET_OPERATION_CANCELLED:
        return TransferFailure::cancelled;
    default:
        return TransferFailure::other;
    }
}

// `error` is the internet layer's reason for the last failed call of the exchange.
FetchOutcome exchange_outcome(platform::InternetHandle request, BodyEnd body_end, std::uint32_t error)
{
    const int status = response_number(request, platform::HTTP_QUERY_STATUS_CODE);
    TransferFailure failure = failure_of(error);
    if (body_end == BodyEnd::piece_refused)
        failure = TransferFailure::refused_by_sink;
    if (body_end == BodyEnd::undecodable)
        failure = TransferFailure::undecodable;
    return {.sent = true,
            .status = status < 0 ? 0 : status,
            .body_whole = status > 0 && body_end == BodyEnd::whole,
            .retry_after_seconds = response_number(request, platform::HTTP_QUERY_RETRY_AFTER),
            .failure = failure};
}

// The raw response header block; 5000 spaces when it does not fit the
// 5000-byte buffer.
Text read_headers(platform::InternetHandle request)
{
    std::string buffer(kHeaderBufferLength, ' ');
    std::uint32_t length = kHeaderBufferLength;
    platform::HttpQueryInfoA(request, platform::HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr);
    return Text(std::string_view(buffer));
}

} // namespace

void use_inflater(const Inflater* inflater)
{
    program_inflater.store(inflater);
}

ByteBuffer web_fetch(Text& address, const FetchOptions& options)
{
    InOut<Text> cookies(options.cookies);
    InOut<Text> cookies_out(options.cookies_out);
    InOut<Text> extra_headers(options.extra_headers);
    InOut<Text> headers_out(options.headers_out);
    InOut<ByteBuffer> body_bytes(options.body_bytes);
    const Text body_text = options.body_text ? *options.body_text : Text();
    const Text proxy = options.proxy ? *options.proxy : Text();
    const bool cookies_supplied = options.cookies != nullptr;

    const Text method = request::method_text(options.method);
    address = request::completed_address(address);
    const bool https = request::is_https(address);
    const Text agent = request::user_agent(*extra_headers);

    OwnedHandle internet = open_session(agent, proxy, https);
    if (!internet)
        return {};
    OwnedHandle connection(platform::InternetConnectA(internet.get(), url_host(address), url_port(address), "", "",
                                                      platform::INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return {};
    OwnedHandle request(platform::HttpOpenRequestA(connection.get(), method, url_path(address), "HTTP/1.1", "",
                                                   nullptr,
                                                   request::request_flags(https, cookies_supplied, options.no_redirect),
                                                   0));
    if (!request)
        return {};

    *extra_headers = request::header_block(*extra_headers, address, *cookies);
    // A GET (also one chosen for an unknown index) never carries a body;
    // other methods send the bytes, or else the text.
    ByteBuffer no_body;
    const ByteBuffer* body_sent = &no_body;
    if (method != "GET") {
        if (body_bytes->empty())
            *body_bytes = body_text.to_bytes();
        body_sent = &*body_bytes;
    }
    platform::HttpSendRequestA(request.get(), extra_headers->c_str(),
                               static_cast<std::uint32_t>(extra_headers->length()), body_sent->data(),
                               static_cast<std::uint32_t>(body_sent->size()));

    // The header block is whole once the send has returned.
    *headers_out = response::with_cookie_headers_spelled(read_headers(request.get()));
    ByteBuffer body;
    const BodyEnd body_end =
        options.body_sink != nullptr
            ? stream_body(request.get(), *headers_out,
                          std::max(response_number(request.get(), platform::HTTP_QUERY_STATUS_CODE), 0),
                          *options.body_sink)
            : read_body(request.get(), [&body](std::span<const std::uint8_t> piece) {
                  body.insert(body.end(), piece.begin(), piece.end());
                  return true;
              });
    // The read that ended the body tells why it ended; after a failed send
    // it tells the send's reason again.
    const std::uint32_t error = platform::GetLastError();
    if (options.outcome != nullptr) {
        *options.outcome = exchange_outcome(request.get(), body_end, error);
        if (options.outcome->retry_after_seconds < 0) {
            options.outcome->retry_after_seconds =
                response::retry_after_date_seconds(*headers_out, static_cast<std::int64_t>(std::time(nullptr)));
        }
    }
    request.reset();
    connection.reset();
    internet.reset();

    *cookies_out = response::collected_cookies(*headers_out);
    if (cookies_supplied)
        *cookies_out = cookie_merge(*cookies, *cookies_out);
    return response::decoded_body(std::move(body), *headers_out, program_inflater.load());
}

} // namespace fernwick
