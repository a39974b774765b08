// The service thread: polls the sockets whose events are selected or that
// have overlapped operations pending, records network events and finishes
// the operations.
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "net_state.h"

namespace plat::net_detail {

namespace {

// After this many polls in a row that changed nothing the socket is parked.
constexpr int kIdlePollLimit = 4;

// Holding the lock across fork means the child's copy of the socket records is not caught halfway
// through a change by another thread. Parent and child each release their own copy.
void before_fork() { net().lock.lock(); }
void after_fork_parent() { net().lock.unlock(); }
// Threads do not survive fork: the child starts its own service when it
// needs one, with a wake descriptor of its own.
void after_fork_child() {
    NetState& n = net();
    // An inherited eventfd shares its counter with the parent, so either process could swallow the
    // other's wake-ups.
    if (n.wake_fd >= 0) ::close(n.wake_fd);
    n.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // With running false, the next wake_service_locked creates a thread instead of writing to a
    // descriptor nobody polls.
    n.running = false;
    n.stopping = false;
    n.lock.unlock();
}

// A heap copy of the routine's arguments, needed because the IoOp has usually left its queue
// before the routine runs.
struct Delivery {
    LPWSAOVERLAPPED_COMPLETION_ROUTINE done;
    std::uint32_t error;
    std::uint32_t transferred;
    WSAOVERLAPPED* overlapped;
};

void deliver(void* context) {
    auto* d = static_cast<Delivery*>(context);
    d->done(d->error, d->transferred, d->overlapped, 0);
    delete d;
}

// A failed query counts as no bytes; the callers then probe with recv, which tells an error from
// an empty buffer.
int pending_bytes(int fd) {
    int avail = 0;
    if (::ioctl(fd, FIONREAD, &avail) != 0) return 0;
    return avail;
}

// Reading SO_ERROR also clears it, so the caller has to act on the value it gets.
int socket_error(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

// Setting eof ends polling for input even when FD_CLOSE is not selected and record_locked drops
// the event. Queued sends are still polled.
void note_close(SocketState& s, int error) {
    s.eof = true;
    if (!s.close_recorded) record_locked(s, FD_CLOSE_BIT, error);
}

// Sends strictly from the front of the queue, so bytes leave in the order the operations were
// issued. Returns true if bytes moved or operations finished, which handle uses to decide about
// parking.
bool pump_sends(SocketState& s) {
    bool progress = false;
    while (!s.sends.empty()) {
        IoOp& op = s.sends.front();
        iovec rest[MAX_WSABUFS];
        int count = 0;
        // Rebuilds the unsent part from the byte count. With buffers of 100 and 50 bytes and 120
        // sent, the first is skipped whole and the second starts at offset 20 with 30 left.
        std::uint32_t skip = op.transferred;
        for (int i = 0; i < op.iov_count; ++i) {
            if (skip >= op.iov[i].iov_len) {
                skip -= std::uint32_t(op.iov[i].iov_len);
                continue;
            }
            rest[count].iov_base = static_cast<char*>(op.iov[i].iov_base) + skip;
            rest[count].iov_len = op.iov[i].iov_len - skip;
            skip = 0;
            ++count;
        }
        msghdr m{};
        m.msg_iov = rest;
        m.msg_iovlen = size_t(count);
        // Nothing left to send, as with zero-length buffers, bypasses the kernel and completes the
        // operation below. MSG_NOSIGNAL turns a broken connection into EPIPE instead of a process
        // signal.
        ssize_t n = count ? ::sendmsg(s.fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT) : 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // The error ends every queued send, which destroys op as well, so it must not be
            // touched afterwards.
            complete_all(s.sends, wsa_error_from_errno(errno));
            return true;
        }
        if (n > 0) progress = true;
        op.transferred += std::uint32_t(n);
        // A short send leaves the operation in front with its progress kept, to go on at the next
        // POLLOUT.
        if (op.transferred < op.total) break;
        complete(op, 0);
        s.sends.pop_front();
        progress = true;
    }
    return progress;
}

// Each successful read finishes one operation, even if it fills only part of the buffers: 10 bytes
// into a 4096-byte buffer complete with 10.
bool pump_recvs(SocketState& s) {
    bool progress = false;
    while (!s.recvs.empty()) {
        IoOp& op = s.recvs.front();
        msghdr m{};
        m.msg_iov = op.iov;
        m.msg_iovlen = size_t(op.iov_count);
        ssize_t n = ::recvmsg(s.fd, &m, MSG_DONTWAIT);
        if (n > 0) {
            op.transferred = std::uint32_t(n);
            complete(op, 0);
            s.recvs.pop_front();
            progress = true;
            continue;
        }
        if (n == 0) {
            // End of stream finishes all waiting receives successfully with zero bytes, which is
            // how the reader learns of it.
            complete_all(s.recvs, 0);
            note_close(s, 0);
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        int e = wsa_error_from_errno(errno);
        complete_all(s.recvs, e);
        note_close(s, e);
        return true;
    }
    return progress;
}

// FD_READ is selected and may be recorded.
bool check_readable(SocketState& s) {
    char probe;
    if (pending_bytes(s.fd) > 0) {
        record_locked(s, FD_READ_BIT, 0);
        // FD_READ is recorded once and then held back until WSARecv or a new WSAEventSelect
        // enables it again; otherwise unread data would make poll return without pause.
        s.read_enabled = false;
        return true;
    }
    // Peeking leaves the byte for the user while separating data, end of stream and an error.
    ssize_t n = ::recv(s.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        record_locked(s, FD_READ_BIT, 0);
        s.read_enabled = false;
        return true;
    }
    if (n == 0) {
        note_close(s, 0);
        return true;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
    note_close(s, wsa_error_from_errno(errno));
    return true;
}

// Only FD_CLOSE can be recorded: the peer's end of stream counts once the
// unread bytes are gone; an error counts at once.
bool check_closed(SocketState& s) {
    int err = socket_error(s.fd);
    if (err) {
        note_close(s, wsa_error_from_errno(err));
        return true;
    }
    // Unread bytes hold back the close. POLLRDHUP keeps firing meanwhile, so these fruitless
    // rounds lead to parking.
    if (pending_bytes(s.fd) > 0) return false;
    char probe;
    ssize_t n = ::recv(s.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) {
        note_close(s, 0);
        return true;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        note_close(s, wsa_error_from_errno(errno));
        return true;
    }
    return false;
}

// Zero leaves the socket out of the poll altogether, since poll reports errors and hang-ups even
// for an empty event set. Parking stops input and accept interest but not a pending connect or
// queued sends.
short wanted_events(const SocketState& s) {
    if (s.listening) return ((s.mask & FD_ACCEPT) && s.accept_enabled && !s.parked) ? POLLIN : 0;
    if (s.connecting) return POLLOUT;
    if (!s.connected) return 0;
    short ev = 0;
    if (!s.sends.empty()) ev |= POLLOUT;
    if (!s.eof && !s.parked) {
        if (!s.recvs.empty() || ((s.mask & FD_READ) && s.read_enabled))
            ev |= POLLIN | POLLRDHUP;
        else if ((s.mask & FD_CLOSE) && !s.close_recorded)
            ev |= POLLRDHUP;
    }
    return ev;
}

void handle(SocketState& s, short revents) {
    bool progress = false;
    // Poll reports these unasked; they count as a reason to try the pending work, whose own system
    // call then yields the actual error.
    const short trouble = POLLERR | POLLHUP;
    if (s.listening) {
        if ((revents & (POLLIN | trouble)) && (s.mask & FD_ACCEPT) && s.accept_enabled) {
            record_locked(s, FD_ACCEPT_BIT, 0);
            s.accept_enabled = false;
            progress = true;
        }
    } else if (s.connecting) {
        if (revents & (POLLOUT | trouble)) {
            // POLLOUT says only that the attempt is over; SO_ERROR says whether it succeeded.
            int err = socket_error(s.fd);
            s.connecting = false;
            s.connect_failed = err != 0;
            s.connected = err == 0;
            record_locked(s, FD_CONNECT_BIT, err ? wsa_error_from_errno(err) : 0);
            progress = true;
        }
    } else {
        if ((revents & (POLLOUT | trouble)) && !s.sends.empty()) progress |= pump_sends(s);
        if ((revents & (POLLIN | POLLRDHUP | trouble)) && !s.eof) {
            if (!s.recvs.empty())
                progress |= pump_recvs(s);
            else if ((s.mask & FD_READ) && s.read_enabled)
                progress |= check_readable(s);
            else if ((s.mask & FD_CLOSE) && !s.close_recorded)
                progress |= check_closed(s);
        }
    }
    if (progress) {
        // The count covers consecutive fruitless polls: three followed by progress start again at
        // zero, while a fourth in a row parks the socket until unpark_locked.
        s.idle_polls = 0;
    } else if (++s.idle_polls >= kIdlePollLimit) {
        s.parked = true;
        s.idle_polls = 0;
    }
}

struct Watched {
    int fd;
    std::uint64_t generation;
};

// Holds the lock except while inside poll, and rebuilds the poll set from the records each round.
// Interests changed during a poll therefore take effect only after a wake-up.
void* service_main(void*) {
    NetState& n = net();
    std::vector<pollfd> fds;
    std::vector<Watched> watched;
    std::unique_lock<std::mutex> guard(n.lock);
    while (!n.stopping) {
        fds.clear();
        watched.clear();
        fds.push_back({n.wake_fd, POLLIN, 0});
        // A placeholder for the wake descriptor, so that fds and watched share the same indexes.
        watched.push_back({-1, 0});
        for (auto& [fd, s] : n.sockets) {
            short ev = wanted_events(*s);
            if (!ev) continue;
            fds.push_back({fd, ev, 0});
            watched.push_back({fd, s->generation});
        }
        guard.unlock();
        int r = ::poll(fds.data(), nfds_t(fds.size()), -1);
        guard.lock();
        // After a failure such as EINTR the revents mean nothing, so the loop builds a new set.
        if (r < 0) continue;
        if (fds[0].revents) {
            std::uint64_t value;
            // The first read takes the whole counter and resets it; the next finds the nonblocking
            // descriptor empty and ends the loop.
            while (::read(n.wake_fd, &value, sizeof value) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents || (fds[i].revents & POLLNVAL)) continue;
            SocketState* s = find_locked(n, watched[i].fd);
            // The socket may have been closed during the unlocked poll and its number reused. If
            // descriptor 7 was polled at generation 3 and now has generation 9, the old result is
            // dropped.
            if (!s || s->generation != watched[i].generation) continue;
            handle(*s, fds[i].revents);
        }
    }
    return nullptr;
}

}  // namespace

// The static initialiser runs once even with competing first callers, so there is one wake
// descriptor and one set of fork handlers.
NetState& net() {
    static NetState* state = [] {
        auto* s = new NetState;
        s->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        ::pthread_atfork(&before_fork, &after_fork_parent, &after_fork_child);
        return s;
    }();
    return *state;
}

SocketState* find_locked(NetState& n, int fd) {
    auto it = n.sockets.find(fd);
    return it == n.sockets.end() ? nullptr : it->second;
}

void wake_service_locked(NetState& n) {
    if (!n.running) {
        // A new thread needs no wake-up: it waits for the lock the caller holds and then reads the
        // current records. If creation fails, running stays false and the next call tries again.
        if (::pthread_create(&n.thread, nullptr, &service_main, nullptr) != 0) return;
        n.running = true;
        return;
    }
    std::uint64_t one = 1;
    ssize_t w = ::write(n.wake_fd, &one, sizeof one);
    (void)w;
}

void stop_service(NetState& n) {
    pthread_t thread;
    {
        std::lock_guard<std::mutex> guard(n.lock);
        if (!n.running) return;
        n.stopping = true;
        std::uint64_t one = 1;
        ssize_t w = ::write(n.wake_fd, &one, sizeof one);
        (void)w;
        // The handle is copied under the lock, but the join happens outside it because the service
        // must take the lock to leave poll and see stopping.
        thread = n.thread;
    }
    ::pthread_join(thread, nullptr);
    std::lock_guard<std::mutex> guard(n.lock);
    n.running = false;
    n.stopping = false;
}

// The bit is an index, not a mask: it selects 1 << bit in mask and recorded, and the same slot in
// errors. Events that are not selected leave no trace.
void record_locked(SocketState& s, int bit, int error) {
    if (!(s.mask & (1 << bit))) return;
    s.recorded |= 1 << bit;
    s.errors[bit] = error;
    if (bit == FD_CLOSE_BIT) s.close_recorded = true;
    if (s.event) s.event->set();
}

void complete(IoOp& op, int error) {
    std::uint32_t bytes = error ? 0 : op.transferred;
    if (op.overlapped) {
        // The results are written before the event is set or the routine queued, so whoever is
        // woken finds them filled in. An error reports zero bytes even after a partial send.
        op.overlapped->Internal = std::uint64_t(std::uint32_t(error));
        op.overlapped->InternalHigh = bytes;
    }
    if (!op.done) {
        if (op.overlapped && op.overlapped->hEvent) op.overlapped->hEvent->set();
        return;
    }
    auto* d = new Delivery{op.done, std::uint32_t(error), bytes, op.overlapped};
    // On success deliver owns and frees the record; if queueing is refused it is freed here and
    // the routine does not run.
    if (!queue_completion(op.issuer, &deliver, d)) delete d;
}

void complete_all(std::deque<IoOp>& ops, int error) {
    for (IoOp& op : ops) complete(op, error);
    ops.clear();
}

void unpark_locked(NetState& n, SocketState& s) {
    s.parked = false;
    s.idle_polls = 0;
    wake_service_locked(n);
}

// Adds in 64 bits and caps the result: two buffers of 0x80000000 bytes give 0xFFFFFFFF rather than
// wrapping to 0.
std::uint32_t total_length(const WSABUF* buffers, std::uint32_t count) {
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) total += buffers[i].len;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(total);
}

}  // namespace plat::net_detail
