// A TCP relay on 127.0.0.1 that holds every chunk it passes on for a fixed
// time in each direction, so that a round trip through it costs twice that
// time: a link with real latency in front of a local server. It is a
// measuring tool: it prints the port it listens on and serves until killed.
//
// Usage: fernwick_bench_relay DELAY_MS TARGET_PORT
//
// Each direction of a connection has a thread of its own that reads what
// arrives at once, stamps it with the moment it may leave, and writes it out
// when that moment comes; so the delay is added once per chunk, never once
// per byte, and transfers keep the speed of the two loopback connections.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBytes = 65536;

struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
};

// Both sockets of one relayed connection; closed once both directions end.
struct Pair {
    int client = -1;
    int server = -1;
    ~Pair()
    {
        ::close(client);
        ::close(server);
    }
};

bool write_all(int fd, const std::vector<char>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Milliseconds until the first held chunk is due (rounded up), -1 when none is held.
int wait_milliseconds(const std::deque<Chunk>& held)
{
    if (held.empty())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(held.front().due - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

enum class Direction { to_server, to_client };

// Passes what one side sends on to the other, each chunk `delay` later than it came.
void relay_direction(std::shared_ptr<Pair> pair, Direction direction, std::chrono::milliseconds delay)
{
    const int from = direction == Direction::to_server ? pair->client : pair->server;
    const int to = direction == Direction::to_server ? pair->server : pair->client;
    std::deque<Chunk> held;
    bool ended = false;
    bool failed = false;
    while (!failed && (!ended || !held.empty())) {
        pollfd readable{from, POLLIN, 0};
        const int ready = ended ? 0 : ::poll(&readable, 1, wait_milliseconds(held));
        if (ended && !held.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(wait_milliseconds(held)));
        if (ready > 0) {
            std::vector<char> bytes(kReadBytes);
            const ssize_t n = ::recv(from, bytes.data(), bytes.size(), 0);
            if (n > 0) {
                bytes.resize(static_cast<std::size_t>(n));
                held.push_back({Clock::now() + delay, std::move(bytes)});
            } else if (n == 0 || errno != EINTR) {
                ended = true;
                failed = n < 0;
            }
        }
        while (!failed && !held.empty() && held.front().due <= Clock::now()) {
            failed = !write_all(to, held.front().bytes);
            held.pop_front();
        }
    }
    // A failure ends both directions; an orderly end is passed on as one.
    ::shutdown(to, SHUT_WR);
    if (failed)
        ::shutdown(from, SHUT_RDWR);
}

int listen_on_loopback()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 512) != 0)
        return -1;
    return fd;
}

int connect_to_target(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int bound_port(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fernwick_bench_relay DELAY_MS TARGET_PORT\n");
        return 2;
    }
    const std::chrono::milliseconds delay(std::atoi(argv[1]));
    const int target_port = std::atoi(argv[2]);
    const int listener = listen_on_loopback();
    if (listener < 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("%d\n", bound_port(listener));
    std::fflush(stdout);

    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = connect_to_target(target_port);
        if (server < 0) {
            ::close(client);
            continue;
        }
        // Chunks go out as they come due, not gathered into larger segments.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto pair = std::make_shared<Pair>();
        pair->client = client;
        pair->server = server;
        std::thread(relay_direction, pair, Direction::to_server, delay).detach();
        std::thread(relay_direction, pair, Direction::to_client, delay).detach();
    }
}
