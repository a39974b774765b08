// The Winsock-shaped calls over the shared socket records.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net_state.h"

namespace plat {

using namespace net_detail;

namespace {

// Offers Winsock calls over nonblocking POSIX sockets. A socket call takes the shared lock, finds
// the record by descriptor and reports failure through this per-thread error, which must be read
// on the thread that made the call. Sends and receives try the kernel first; overlapped ones that
// cannot finish wait in the record's queues for the service thread. Calls that act on a socket
// also re-arm its events and wake that thread. WSAStartup has to come before WSASocketA, and the
// last WSACleanup aborts and closes whatever is still open.
thread_local int last_error = 0;

// Pending overlapped sends per socket before WSASend answers WSAEWOULDBLOCK.
constexpr size_t kMaxPendingSends = 64;

int fail(int error) {
    last_error = error;
    return SOCKET_ERROR;
}

int fail_errno() { return fail(wsa_error_from_errno(errno)); }

// Needs the lock held. The generation number is new for each record, so a reused descriptor can be
// told from its predecessor.
void register_locked(NetState& n, int fd, bool connected) {
    auto* s = new SocketState;
    s->fd = fd;
    s->generation = n.next_generation++;
    s->connected = connected;
    n.sockets[fd] = s;
}

// Copies the buffer descriptors but not the bytes, so the caller's memory must stay valid until
// the operation completes. Returns false for no buffers, more than MAX_WSABUFS, or a null pointer
// with a nonzero length.
bool fill_op(IoOp& op, WSABUF* buffers, std::uint32_t count, WSAOVERLAPPED* overlapped,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE done) {
    if (!buffers || count == 0 || count > std::uint32_t(MAX_WSABUFS)) return false;
    op.overlapped = overlapped;
    op.done = done;
    op.iov_count = int(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (buffers[i].len && !buffers[i].buf) return false;
        op.iov[i].iov_base = buffers[i].buf;
        op.iov[i].iov_len = buffers[i].len;
    }
    op.total = total_length(buffers, count);
    op.transferred = 0;
    // Remembers the calling thread because the completion routine is queued back to it, whichever
    // thread finishes the work.
    op.issuer = current_thread_id();
    return true;
}

}  // namespace

int WSAGetLastError() { return last_error; }

void WSASetLastError(int error) { last_error = error; }

int WSAStartup(std::uint16_t version, WSADATA* data) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    // Tested before counting, so a refused startup needs no matching WSACleanup.
    if (!n.available) return WSASYSNOTREADY;
    ++n.startups;
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = version;
        data->wHighVersion = 0x0202;
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
    }
    return 0;
}

int WSACleanup() {
    NetState& n = net();
    {
        std::lock_guard<std::mutex> guard(n.lock);
        if (n.startups == 0) return fail(WSANOTINITIALISED);
        // Only the call that balances the first startup tears down: after two startups the first
        // cleanup goes from 2 to 1 and returns.
        if (--n.startups > 0) return 0;
        for (auto& [fd, s] : n.sockets) {
            // Pending operations are completed as aborted while their records still exist, so
            // their issuers hear of them before the queues are deleted.
            complete_all(s->sends, WSA_OPERATION_ABORTED);
            complete_all(s->recvs, WSA_OPERATION_ABORTED);
            ::close(fd);
            delete s;
        }
        n.sockets.clear();
    }
    // Outside the block because stop_service takes the same non-recursive lock and joins a thread
    // that needs it.
    stop_service(n);
    return 0;
}

void set_winsock_available(bool available) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    n.available = available;
}

SOCKET WSASocketA(int family, int type, int protocol, void*, std::uint32_t, std::uint32_t) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    if (n.startups == 0) return fail(WSANOTINITIALISED);
    // Nonblocking mode matters because the system calls here run under the lock shared by all
    // sockets; a blocking one would stall every other call and the service.
    int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0) return fail_errno();
    register_locked(n, fd, false);
    return fd;
}

int closesocket(SOCKET s) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    // The service keeps only descriptor and generation across its unlocked poll, so the record can
    // be deleted here under the lock.
    n.sockets.erase(s);
    complete_all(st->sends, WSA_OPERATION_ABORTED);
    complete_all(st->recvs, WSA_OPERATION_ABORTED);
    ::close(s);
    delete st;
    // Makes a running service rebuild its poll set without the closed descriptor; closing a socket
    // does not start a thread.
    if (n.running) wake_service_locked(n);
    return 0;
}

int setsockopt(SOCKET s, int level, int name, const void* value, int length) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!find_locked(n, s)) return fail(WSAENOTSOCK);
    // A negative length would turn into a huge unsigned socklen_t.
    if (length < 0) return fail(WSAEFAULT);
    if (::setsockopt(s, level, name, value, socklen_t(length)) != 0) return fail_errno();
    return 0;
}

int getsockopt(SOCKET s, int level, int name, void* value, int* length) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!find_locked(n, s)) return fail(WSAENOTSOCK);
    if (!length || *length < 0) return fail(WSAEFAULT);
    // The length goes both ways: it gives the buffer's capacity and returns the size of the
    // option.
    socklen_t len = socklen_t(*length);
    if (::getsockopt(s, level, name, value, &len) != 0) return fail_errno();
    *length = int(len);
    return 0;
}

int bind(SOCKET s, const sockaddr* address, int length) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!find_locked(n, s)) return fail(WSAENOTSOCK);
    if (!address || length <= 0) return fail(WSAEFAULT);
    if (::bind(s, address, socklen_t(length)) != 0) return fail_errno();
    return 0;
}

int listen(SOCKET s, int backlog) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    if (::listen(s, backlog) != 0) return fail_errno();
    st->listening = true;
    // Events may have been selected before listen, when the socket was not polled; this brings it
    // into the poll set.
    if (st->mask) unpark_locked(n, *st);
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* length) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    if (address && (!length || *length < 0)) return fail(WSAEFAULT);
    socklen_t len = length ? socklen_t(*length) : 0;
    // The kernel gets a length only together with an address, as a caller may pass null for both.
    int fd = ::accept4(s, address, address ? &len : nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Re-armed whether or not a connection was taken. With two clients waiting, FD_ACCEPT is
    // recorded once; accepting the first lets the service record it again for the second.
    st->accept_enabled = true;
    if (st->mask) unpark_locked(n, *st);
    if (fd < 0) return fail_errno();
    if (length) *length = int(len);
    // An accepted socket starts out connected, so it can send, receive and be polled at once.
    register_locked(n, fd, true);
    return fd;
}

int getsockname(SOCKET s, sockaddr* address, int* length) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!find_locked(n, s)) return fail(WSAENOTSOCK);
    if (!address || !length || *length < 0) return fail(WSAEFAULT);
    socklen_t len = socklen_t(*length);
    if (::getsockname(s, address, &len) != 0) return fail_errno();
    *length = int(len);
    return 0;
}

int getpeername(SOCKET s, sockaddr* address, int* length) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    if (!find_locked(n, s)) return fail(WSAENOTSOCK);
    if (!address || !length || *length < 0) return fail(WSAEFAULT);
    socklen_t len = socklen_t(*length);
    if (::getpeername(s, address, &len) != 0) return fail_errno();
    *length = int(len);
    return 0;
}

int WSAConnect(SOCKET s, const sockaddr* address, int length, const WSABUF* caller_data, WSABUF* callee_data,
               const void* sqos, const void* gqos) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    // Connect data and quality-of-service requests have no counterpart in the POSIX call, so they
    // are refused rather than ignored.
    if (caller_data || callee_data || sqos || gqos) return fail(WSAEOPNOTSUPP);
    if (!address || length <= 0) return fail(WSAEFAULT);
    if (st->connecting) return fail(WSAEALREADY);
    if (::connect(s, address, socklen_t(length)) == 0) {
        // A connection made at once is announced as one made later is: a
        // caller waiting for FD_CONNECT would otherwise wait for ever.
        st->connected = true;
        record_locked(*st, FD_CONNECT_BIT, 0);
        unpark_locked(n, *st);
        return 0;
    }
    // Saved at once because unpark_locked makes system calls that can change errno.
    int e = errno;
    if (e == EINPROGRESS) {
        // From here the service waits for POLLOUT, then sets connected or connect_failed and
        // records FD_CONNECT with the outcome.
        st->connecting = true;
        unpark_locked(n, *st);
    }
    return fail(wsa_error_from_errno(e));
}

Event* create_event_handle(bool manual_reset, bool initially_set) {
    auto* e = new Event;
    e->init(manual_reset, initially_set);
    return e;
}

void close_event_handle(Event* event) {
    if (!event) return;
    event->deinit();
    delete event;
}

// Manual reset, initially unset: the event stays signalled until something such as
// WSAEnumNetworkEvents resets it.
Event* WSACreateEvent() { return create_event_handle(true, false); }

bool WSACloseEvent(Event* event) {
    if (!event) return false;
    NetState& n = net();
    {
        std::lock_guard<std::mutex> guard(n.lock);
        // Sockets let go of the event under the lock before it is deleted, since record_locked
        // would otherwise set a freed object.
        for (auto& [fd, s] : n.sockets) {
            if (s->event != event) continue;
            s->event = nullptr;
            s->mask = 0;
            s->recorded = 0;
        }
    }
    close_event_handle(event);
    return true;
}

int WSAEventSelect(SOCKET s, Event* event, std::int32_t network_events) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    // Either a null event or an empty set of events cancels the selection, leaving both event and
    // mask cleared.
    st->event = network_events ? event : nullptr;
    st->mask = event ? network_events : 0;
    st->recorded = 0;
    std::memset(st->errors, 0, sizeof st->errors);
    // Enabling both again lets data or connections already waiting be recorded for the new
    // selection.
    st->read_enabled = true;
    st->accept_enabled = true;
    unpark_locked(n, *st);
    return 0;
}

int WSAEnumNetworkEvents(SOCKET s, Event* event, WSANETWORKEVENTS* events) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    if (!events) return fail(WSAEFAULT);
    // Copying and clearing happen under one lock, so an event recorded by the service lands either
    // in this result or in the next.
    events->lNetworkEvents = st->recorded;
    std::memcpy(events->iErrorCode, st->errors, sizeof st->errors);
    st->recorded = 0;
    std::memset(st->errors, 0, sizeof st->errors);
    if (event) {
        // A shared event stays set while another of its sockets has a record.
        bool others = false;
        for (auto& [fd, other] : n.sockets)
            if (other->event == event && other->recorded) others = true;
        if (!others) event->reset();
    }
    return 0;
}

int WSASend(SOCKET s, WSABUF* buffers, std::uint32_t count, std::uint32_t* sent, std::uint32_t flags,
            WSAOVERLAPPED* overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE done) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    IoOp op;
    if (!fill_op(op, buffers, count, overlapped, done)) return fail(WSAEFAULT);
    if (flags) return fail(WSAEOPNOTSUPP);
    if (!st->connected) return fail(WSAENOTCONN);
    // With sends already queued, a new one must line up behind them, or its bytes would overtake
    // theirs.
    if (overlapped && !st->sends.empty()) {
        if (st->sends.size() >= kMaxPendingSends) return fail(WSAEWOULDBLOCK);
        st->sends.push_back(op);
        wake_service_locked(n);
        return fail(WSA_IO_PENDING);
    }
    msghdr m{};
    m.msg_iov = op.iov;
    m.msg_iovlen = size_t(op.iov_count);
    ssize_t r;
    do {
        r = ::sendmsg(s, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail_errno();
    std::uint32_t took = r < 0 ? 0 : std::uint32_t(r);
    // Without an overlapped structure nothing is queued: the caller gets the count the kernel
    // took, which may be less than asked, or WSAEWOULDBLOCK.
    if (!overlapped) {
        if (r < 0) return fail(WSAEWOULDBLOCK);
        if (sent) *sent = took;
        last_error = 0;
        return 0;
    }
    // Of 1000 bytes the kernel may take 400; the operation is queued with transferred at 400 and
    // pump_sends continues with the remaining 600.
    op.transferred = took;
    if (took == op.total) {
        if (sent) *sent = took;
        // Immediate success still fills the overlapped structure and signals completion, so
        // callers can handle both outcomes in one place.
        complete(op, 0);
        last_error = 0;
        return 0;
    }
    st->sends.push_back(op);
    wake_service_locked(n);
    return fail(WSA_IO_PENDING);
}

int WSARecv(SOCKET s, WSABUF* buffers, std::uint32_t count, std::uint32_t* received, std::uint32_t* flags,
            WSAOVERLAPPED* overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE done) {
    NetState& n = net();
    std::lock_guard<std::mutex> guard(n.lock);
    SocketState* st = find_locked(n, s);
    if (!st) return fail(WSAENOTSOCK);
    IoOp op;
    if (!fill_op(op, buffers, count, overlapped, done)) return fail(WSAEFAULT);
    if (flags) *flags = 0;
    if (!st->connected) return fail(WSAENOTCONN);
    // Calling receive is what re-arms FD_READ, even if it returns no data. The service cannot act
    // on it before this call releases the lock.
    st->read_enabled = true;
    unpark_locked(n, *st);
    // Earlier receives are first in line for incoming bytes, so a later one may not read ahead of
    // them.
    if (overlapped && !st->recvs.empty()) {
        st->recvs.push_back(op);
        return fail(WSA_IO_PENDING);
    }
    ssize_t r = 0;
    // Zero-length buffers skip the kernel and succeed at once with zero bytes.
    if (op.total > 0) {
        msghdr m{};
        m.msg_iov = op.iov;
        m.msg_iovlen = size_t(op.iov_count);
        do {
            r = ::recvmsg(s, &m, MSG_DONTWAIT);
        } while (r < 0 && errno == EINTR);
    }
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail_errno();
    if (r < 0) {
        if (!overlapped) return fail(WSAEWOULDBLOCK);
        st->recvs.push_back(op);
        return fail(WSA_IO_PENDING);
    }
    // Any amount counts as success, and with room in the buffers zero means a stream's peer has
    // finished sending.
    if (received) *received = std::uint32_t(r);
    last_error = 0;
    if (overlapped) {
        op.transferred = std::uint32_t(r);
        complete(op, 0);
    }
    return 0;
}

}  // namespace plat
