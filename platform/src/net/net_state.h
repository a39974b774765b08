#pragma once
// The sockets' shared state: one lock over every socket's record, the
// pending overlapped operations and the service thread that polls them.
#include <sys/uio.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/net.h"

namespace plat::net_detail {

struct IoOp {
    WSAOVERLAPPED* overlapped;
    LPWSAOVERLAPPED_COMPLETION_ROUTINE done;
    iovec iov[MAX_WSABUFS];
    int iov_count;
    std::uint32_t total;
    std::uint32_t transferred;
    std::uint32_t issuer;  // the thread whose alertable waits run `done`
};

struct SocketState {
    int fd = -1;
    // Tells a poll result for this socket from one for an earlier socket
    // that had the same descriptor.
    std::uint64_t generation = 0;
    bool listening = false;
    bool connecting = false;
    // Accepted, or its connection attempt succeeded. A socket that is none of
    // these is not polled: poll reports a fresh socket as hung up.
    bool connected = false;
    bool connect_failed = false;
    bool eof = false;  // end of stream or an error seen by the service
    bool read_enabled = true;
    bool accept_enabled = true;
    bool close_recorded = false;
    // Left out of the poll until the user acts on the socket, after the poll
    // kept reporting a state nothing can be done about (unread bytes behind
    // the peer's end of stream while FD_READ waits for a recv).
    bool parked = false;
    int idle_polls = 0;
    Event* event = nullptr;
    std::int32_t mask = 0;
    std::int32_t recorded = 0;
    std::int32_t errors[FD_MAX_EVENTS] = {};
    std::deque<IoOp> sends;
    std::deque<IoOp> recvs;
};

struct NetState {
    std::mutex lock;
    std::unordered_map<int, SocketState*> sockets;
    std::uint64_t next_generation = 1;
    int startups = 0;
    bool available = true;
    int wake_fd = -1;
    bool running = false;
    bool stopping = false;
    pthread_t thread{};
};

// Never destroyed: globals use sockets while the program ends.
NetState& net();

SocketState* find_locked(NetState& n, int fd);
// Wakes the service thread so that it polls the new interests, starting it
// when it does not run.
void wake_service_locked(NetState& n);
// Ends the service thread; called without the lock.
void stop_service(NetState& n);

void record_locked(SocketState& s, int bit, int error);
// Queues the operation's completion routine to its issuer.
void complete(IoOp& op, int error);
void complete_all(std::deque<IoOp>& ops, int error);
// The user acted on the socket: poll it again.
void unpark_locked(NetState& n, SocketState& s);

std::uint32_t total_length(const WSABUF* buffers, std::uint32_t count);

}  // namespace plat::net_detail
