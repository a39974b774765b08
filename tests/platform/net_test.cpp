#include "platform/net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace {

using plat::Event;
using plat::HostEnt;
using plat::SOCKET;
using plat::WSABUF;
using plat::WSADATA;
using plat::WSANETWORKEVENTS;
using plat::WSAOVERLAPPED;
using namespace plat;

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(plat::WSAStartup(0x0002, &data), 0);
    }
    void TearDown() override { plat::WSACleanup(); }

    // A listening socket of the layer on 127.0.0.1 and its port.
    SOCKET listener(std::uint16_t* port) {
        SOCKET s = plat::WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
        // The port stays zero, so bind picks a free one and parallel runs do not collide.
        // getsockname below reads the choice back into the same structure.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = plat::inet_addr("127.0.0.1");
        EXPECT_EQ(plat::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(plat::listen(s, 8), 0);
        int len = sizeof a;
        EXPECT_EQ(plat::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
        *port = ntohs(a.sin_port);
        return s;
    }

    // A socket connecting to the port; with an event, the events are
    // selected before the connection starts so that none is missed.
    SOCKET connect_to(std::uint16_t port, Event* event = nullptr, std::int32_t events = 0) {
        SOCKET s = plat::WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
        if (event) {
            EXPECT_EQ(plat::WSAEventSelect(s, event, events), 0);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = plat::inet_addr("127.0.0.1");
        a.sin_port = htons(port);
        int r = plat::WSAConnect(s, reinterpret_cast<sockaddr*>(&a), sizeof a, nullptr, nullptr, nullptr, nullptr);
        // Both outcomes are normal here: the connect may finish at once or still be under way. A
        // refusal shows up later, as an error code beside FD_CONNECT.
        if (r != 0) {
            EXPECT_EQ(plat::WSAGetLastError(), WSAEINPROGRESS);
        }
        return s;
    }

    // A socket connected to the port, once the connection is made: on a busy
    // machine a fixed pause is not enough for that.
    SOCKET connected_to(std::uint16_t port) {
        Event* e = plat::WSACreateEvent();
        SOCKET c = connect_to(port, e, FD_CONNECT);
        WSANETWORKEVENTS ne{};
        // gtest's ASSERT macros need a void function, so failures in this helper do not stop the
        // test. Callers look at HasFailure() before they go on with the socket.
        EXPECT_EQ(events_of(c, e, &ne), FD_CONNECT);
        EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], 0);
        // Ends the selection before the event is closed, so that the socket is not left tied to a
        // closed event.
        EXPECT_EQ(plat::WSAEventSelect(c, nullptr, 0), 0);
        plat::WSACloseEvent(e);
        return c;
    }

    // Waits for the event, then answers the socket's recorded events.
    std::int32_t events_of(SOCKET s, Event* e, WSANETWORKEVENTS* out, std::uint32_t ms = 3000) {
        // A timeout answers 0 and leaves *out as it was. Otherwise the enumeration hands over the
        // recorded events, clears them and resets the event, which is why a later call reports
        // just what happened since.
        if (e->wait(ms) != WAIT_OBJECT_0) return 0;
        EXPECT_EQ(plat::WSAEnumNetworkEvents(s, e, out), 0);
        return out->lNetworkEvents;
    }
};

TEST(NetErrors, ErrnoMapsToWinsockNumbers) {
    const struct {
        int e;
        int wsa;
    } table[] = {
        {EAGAIN, 10035}, {EINPROGRESS, 10036}, {EALREADY, 10037},     {ECONNABORTED, 10053}, {ECONNRESET, 10054},
        {EPIPE, 10054},  {ENOTCONN, 10057},    {ECONNREFUSED, 10061}, {EADDRINUSE, 10048},   {ETIMEDOUT, 10060},
        {0, 0},          {ENOTSOCK, 10038}};
    // Two errno values share 10054: writing to a connection that is gone (EPIPE) reads the same as
    // a reset. The reset test below relies on that, since either may come first.
    for (auto& row : table) EXPECT_EQ(plat::wsa_error_from_errno(row.e), row.wsa) << row.e;
    EXPECT_EQ(WSA_IO_PENDING, 997);
}

TEST(NetNames, DottedAddressesOnly) {
    EXPECT_EQ(plat::inet_addr("127.0.0.1"), htonl(0x7F000001));
    // 400 does not fit in one byte of an address. Host names are not looked up either, so
    // "localhost" gives the same failure value.
    EXPECT_EQ(plat::inet_addr("1.2.3.400"), INADDR_NONE_VALUE);
    EXPECT_EQ(plat::inet_addr("localhost"), INADDR_NONE_VALUE);
    EXPECT_EQ(plat::inet_addr(nullptr), INADDR_NONE_VALUE);
    in_addr a;
    // 0x0A000102 is 10, 0, 1, 2 byte by byte; htonl puts it in the network order that in_addr
    // holds.
    a.s_addr = htonl(0x0A000102);
    EXPECT_STREQ(plat::inet_ntoa(a), "10.0.1.2");
    const HostEnt* h = plat::gethostbyname("127.0.0.1");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    std::uint32_t first;
    // The list holds raw address bytes behind char pointers, so they are copied out rather than
    // read through a cast pointer that might be misaligned.
    std::memcpy(&first, h->h_addr_list[0], 4);
    EXPECT_EQ(first, htonl(0x7F000001));
    EXPECT_EQ(plat::gethostbyname(""), nullptr);
}

TEST_F(NetTest, AcceptConnectReadAndCloseEvents) {
    std::uint16_t port;
    SOCKET ls = listener(&port);
    Event* accept_event = plat::WSACreateEvent();
    ASSERT_EQ(plat::WSAEventSelect(ls, accept_event, FD_ACCEPT | FD_CLOSE), 0);

    Event* client_event = plat::WSACreateEvent();
    SOCKET c = connect_to(port, client_event, FD_READ | FD_CONNECT | FD_CLOSE);

    WSANETWORKEVENTS ne;
    ASSERT_EQ(events_of(ls, accept_event, &ne), FD_ACCEPT);
    SOCKET a = plat::accept(ls, nullptr, nullptr);
    ASSERT_NE(a, INVALID_SOCKET);
    // The mask lets the check pass if another event was recorded together with FD_CONNECT.
    ASSERT_EQ(events_of(c, client_event, &ne) & FD_CONNECT, FD_CONNECT);
    EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], 0);

    // FD_READ is recorded once, then again only after a recv.
    char text[] = "hello";
    WSABUF out{5, text};
    std::uint32_t sent = 0;
    ASSERT_EQ(plat::WSASend(a, &out, 1, &sent, 0, nullptr, nullptr), 0);
    EXPECT_EQ(sent, 5u);
    ASSERT_EQ(events_of(c, client_event, &ne), FD_READ);
    ASSERT_EQ(plat::WSASend(a, &out, 1, &sent, 0, nullptr, nullptr), 0);
    // Five more bytes have arrived, but the client has not received since the last FD_READ, so the
    // event stays unsignalled.
    EXPECT_EQ(client_event->wait(100), WAIT_TIMEOUT);
    char in[3];
    WSABUF ib{3, in};
    std::uint32_t got = 0, flags = 0;
    // Takes "hel" and leaves "lo" plus the second "hello". The receive re-arms FD_READ, and as
    // bytes remain it is recorded again at once.
    ASSERT_EQ(plat::WSARecv(c, &ib, 1, &got, &flags, nullptr, nullptr), 0);
    EXPECT_EQ(got, 3u);
    ASSERT_EQ(events_of(c, client_event, &ne), FD_READ);

    // The peer's close counts only once the unread bytes are gone.
    plat::closesocket(a);
    char rest[64];
    WSABUF rb{sizeof rest, rest};
    ASSERT_EQ(plat::WSARecv(c, &rb, 1, &got, &flags, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(rest, got), "lohello");
    ASSERT_EQ(events_of(c, client_event, &ne), FD_CLOSE);
    EXPECT_EQ(ne.iErrorCode[FD_CLOSE_BIT], 0);

    plat::closesocket(c);
    plat::closesocket(ls);
    plat::WSACloseEvent(client_event);
    plat::WSACloseEvent(accept_event);
}

TEST_F(NetTest, RefusedConnectionReportsItsError) {
    std::uint16_t port;
    SOCKET ls = listener(&port);
    plat::closesocket(ls);  // nothing listens there now
    Event* e = plat::WSACreateEvent();
    SOCKET c = connect_to(port, e, FD_CONNECT | FD_CLOSE);
    WSANETWORKEVENTS ne;
    // With both events selected, a failed connect records FD_CONNECT alone; FD_CLOSE belongs to
    // connections that were made.
    ASSERT_EQ(events_of(c, e, &ne), FD_CONNECT);
    EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], WSAECONNREFUSED);
    plat::closesocket(c);
    plat::WSACloseEvent(e);
}

struct Done {
    int calls = 0;
    // Starts at a value other than 0, so that a routine that never ran cannot pass for one that
    // succeeded.
    std::uint32_t error = 0xFFFF;
    std::uint32_t bytes = 0;
    std::uint32_t thread = 0;
};
// Global because a completion routine gets no context pointer of its own beyond the WSAOVERLAPPED.
Done done_record;

void on_done(std::uint32_t error, std::uint32_t bytes, WSAOVERLAPPED*, std::uint32_t) {
    ++done_record.calls;
    done_record.error = error;
    done_record.bytes = bytes;
    done_record.thread = plat::current_thread_id();
}

TEST_F(NetTest, CompletionRoutinesRunOnlyInAlertableWaitsOfTheIssuer) {
    std::uint16_t port;
    SOCKET ls = listener(&port);
    SOCKET c = connected_to(port);
    if (HasFailure()) return;
    SOCKET a = plat::accept(ls, nullptr, nullptr);
    ASSERT_NE(a, INVALID_SOCKET);
    done_record = Done();

    // An overlapped receive with nothing to read is pending.
    char in[16];
    WSABUF ib{sizeof in, in};
    WSAOVERLAPPED ov{};
    std::uint32_t got = 0, flags = 0;
    // SOCKET_ERROR with WSA_IO_PENDING means the receive was accepted. The buffer and ov must stay
    // alive until its routine has run.
    ASSERT_EQ(plat::WSARecv(a, &ib, 1, &got, &flags, &ov, &on_done), SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), WSA_IO_PENDING);

    // An immediate send still completes through the queue.
    char text[] = "ping";
    WSABUF ob{4, text};
    WSAOVERLAPPED sov{};
    std::uint32_t sent = 0;
    // The return value and byte count are final here, yet on_done is still queued, so two routines
    // are now expected in total.
    ASSERT_EQ(plat::WSASend(c, &ob, 1, &sent, 0, &sov, &on_done), 0);
    EXPECT_EQ(sent, 4u);
    // Gives the four bytes time to cross the loopback, so that the receive could complete too if
    // routines ran on their own.
    usleep(50000);
    EXPECT_EQ(done_record.calls, 0);  // nothing runs outside an alertable wait
    Event idle;
    idle.init(false, false);
    EXPECT_EQ(idle.wait(20), WAIT_TIMEOUT);
    EXPECT_EQ(done_record.calls, 0);  // nor in a wait that is not alertable

    // The two completions may be delivered in separate waits, so short alertable sleeps repeat
    // until both have run or three seconds have passed.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (done_record.calls < 2 && std::chrono::steady_clock::now() < end) plat::sleep_alertable(10);
    EXPECT_EQ(done_record.calls, 2);
    EXPECT_EQ(done_record.thread, plat::current_thread_id());
    EXPECT_EQ(std::string(in, 4), "ping");
    EXPECT_EQ(ov.InternalHigh, 4u);

    // Closing a socket completes its pending receives as aborted.
    done_record = Done();
    // ov and the buffer can be used again because the first receive has completed.
    ASSERT_EQ(plat::WSARecv(a, &ib, 1, &got, &flags, &ov, &on_done), SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), WSA_IO_PENDING);
    plat::closesocket(a);
    // The close makes the completion available, and this wait delivers it, which its return value
    // reports.
    EXPECT_EQ(plat::sleep_alertable(10), WAIT_IO_COMPLETION);
    EXPECT_EQ(done_record.calls, 1);
    EXPECT_EQ(done_record.error, std::uint32_t(WSA_OPERATION_ABORTED));
    idle.deinit();
    plat::closesocket(c);
    plat::closesocket(ls);
}

TEST_F(NetTest, SendingToAResetPeerFailsWithoutSignal) {
    std::uint16_t port;
    SOCKET ls = listener(&port);
    // The reset must come after the connection is seen as made.
    SOCKET c = connected_to(port);
    if (HasFailure()) return;
    SOCKET a = plat::accept(ls, nullptr, nullptr);
    ASSERT_NE(a, INVALID_SOCKET);
    // Lingering switched on with a time of zero makes close drop the connection with a reset
    // instead of an orderly shutdown.
    linger l{1, 0};
    ASSERT_EQ(plat::setsockopt(a, SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
    plat::closesocket(a);  // a reset
    usleep(50000);
    auto old = std::signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end the test binary
    char text[64] = {};
    WSABUF ob{sizeof text, text};
    std::uint32_t sent = 0;
    int r = 0;
    // An early send may still be accepted, so up to three are tried and the loop stops at the
    // first failure.
    for (int i = 0; i < 3 && r == 0; ++i) r = plat::WSASend(c, &ob, 1, &sent, 0, nullptr, nullptr);
    std::signal(SIGPIPE, old);
    EXPECT_EQ(r, SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), WSAECONNRESET);
    plat::closesocket(c);
    plat::closesocket(ls);
}

TEST_F(NetTest, UnknownSocketsAndBadArgumentsAreRefused) {
    EXPECT_EQ(plat::closesocket(12345), SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), WSAENOTSOCK);
    WSANETWORKEVENTS ne;
    EXPECT_EQ(plat::WSAEnumNetworkEvents(12345, nullptr, &ne), SOCKET_ERROR);
    SOCKET s = plat::WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    char b[4];
    WSABUF buf{4, b};
    std::uint32_t n = 0, flags = 0;
    // The socket is not connected either, so WSAEFAULT shows that the buffer count is checked
    // before the connection state. With one buffer, the next call gets as far as WSAENOTCONN.
    EXPECT_EQ(plat::WSARecv(s, &buf, 0, &n, &flags, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(plat::WSARecv(s, &buf, 1, &n, &flags, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), WSAENOTCONN);
    plat::closesocket(s);
}

}  // namespace
