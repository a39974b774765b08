/*
 * Gives a test the far end of a TCP connection, either side of it. RawListener takes connections
 * in and raw_connect makes them; both hand back a RawConnection that owns its socket, and a
 * failure shows as one that is not valid(). Reads count down to a single deadline, pump_until
 * drives the code under test until a condition holds, and LogCapture collects log lines for the
 * test to search.
 */
#pragma once
// A peer for the network tests made of plain POSIX sockets on 127.0.0.1, so
// that the wire bytes it sends and reads do not pass through the code under
// test. Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace net_test {

// Takes ints so that values such as 0xFF need no cast; zero bytes are kept.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

inline int ms_until(std::chrono::steady_clock::time_point end) {
    // Truncated to whole milliseconds, so less than one left already counts as time run out;
    // negative once the end has passed.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return int(left.count());
}

class RawConnection {
public:
    RawConnection() = default;
    explicit RawConnection(int socket_fd) : fd(socket_fd) {}
    RawConnection(RawConnection&& other) noexcept : fd(other.fd) { other.fd = -1; }
    RawConnection& operator=(RawConnection&& other) noexcept {
        // The swap hands the old socket to the other object, which closes it when destroyed.
        std::swap(fd, other.fd);
        return *this;
    }
    ~RawConnection() { close(); }

    bool valid() const { return fd >= 0; }

    bool send(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would kill the test program.
            ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    // Reads until `count` bytes came, the peer closed or the time ran out.
    std::string read(size_t count, int timeout_ms = 3000) {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (out.size() < count) {
            // Worked out anew each round, so data trickling in cannot stretch the total wait.
            int left = ms_until(end);
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) break;
            char buf[4096];
            // Asks for no more than is still wanted, leaving later bytes for the next read: 5000
            // bytes are fetched as at most 4096 and then the rest.
            size_t want = count - out.size() < sizeof buf ? count - out.size() : sizeof buf;
            ssize_t n = ::recv(fd, buf, want, 0);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
        return out;
    }

    // True when the peer closed its side within the time.
    bool wait_closed(int timeout_ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            int left = ms_until(end);
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return false;
            char buf[256];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Data that arrives first is thrown away; a reset counts as closed too, since recv
            // then fails.
            if (n <= 0) return true;
        }
    }

    void close() {
        if (fd >= 0) ::close(fd);
        // Stops a second close, such as the destructor's, from hitting a descriptor number that
        // has since been reused.
        fd = -1;
    }

    // Ends the connection with a reset instead of an orderly close.
    void reset() {
        if (fd < 0) return;
        // Lingering for zero seconds makes close drop the connection with a reset.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close();
    }

    int fd = -1;
};

class RawListener {
public:
    RawListener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, which getsockname then reports.
        a.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawListener() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice.
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    RawConnection accept(int timeout_ms = 3000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return RawConnection();
        return RawConnection(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
    }

    int fd = -1;
    std::uint16_t port = 0;
};

// Connects a plain socket to 127.0.0.1:port (blocking, loopback answers at once).
inline RawConnection raw_connect(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return RawConnection();
    }
    return RawConnection(fd);
}

// Log lines from any thread.
struct LogCapture {
    // The methods take this lock; a test reading lines directly does not, so other threads must
    // have stopped logging by then.
    std::mutex lock;
    std::vector<std::string> lines;

    void add(const char* text) {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(text);
    }
    bool has(const std::string& text) {
        std::lock_guard<std::mutex> g(lock);
        for (auto& l : lines)
            if (l == text) return true;
        return false;
    }
    // The number in the first line that starts with `prefix`, or -1.
    int number_after(const std::string& prefix) {
        std::lock_guard<std::mutex> g(lock);
        // Only the first match is read, so clear() is needed before looking for a newer one. A
        // matching line without digits gives 0, not -1.
        for (auto& l : lines)
            if (l.compare(0, prefix.size(), prefix) == 0) return std::atoi(l.c_str() + prefix.size());
        return -1;
    }
    void clear() {
        std::lock_guard<std::mutex> g(lock);
        lines.clear();
    }
};

template <typename Pred, typename Wait>
bool pump_until(Pred done, Wait wait_once, int timeout_ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the clock, so one that already holds succeeds even with no
    // time left. The clock is read only between calls, so wait_once must itself return soon.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        wait_once();
    }
    return true;
}

}  // namespace net_test
