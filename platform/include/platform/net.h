#pragma once
// TCP sockets in the shape of Winsock 2, over POSIX sockets and poll.
//
// A socket is its file descriptor; every socket is non-blocking. One service
// thread polls the sockets that need it:
// - Network events (WSAEventSelect): FD_CONNECT when a connection attempt
//   ends, FD_READ when bytes wait (recorded again only after the next recv),
//   FD_ACCEPT when a connection waits (again only after the next accept),
//   FD_CLOSE once, after the peer's end of stream when no unread byte is left,
//   or at once with the error of a reset. Recording an event sets the selected
//   event object; WSAEnumNetworkEvents takes the record and resets the event.
// - Overlapped sends and receives (WSASend/WSARecv with a completion routine)
//   complete in the order they were issued, and their routines run on the
//   issuing thread only inside its alertable waits (platform/sync.h), the
//   immediate completions included. A send is never reported as partly done:
//   what the socket does not take at once stays pending until it is all sent.
//   Closing a socket completes its pending operations with
//   WSA_OPERATION_ABORTED.
// Errors are the Winsock numbers (WSAGetLastError, per thread). Socket option
// levels and names are the host's (SOL_SOCKET, SO_SNDBUF, ...). Sends never
// raise SIGPIPE.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "platform/sync.h"

namespace plat {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Error numbers, with their published values.
constexpr int WSA_OPERATION_ABORTED = 995;
constexpr int WSA_IO_PENDING = 997;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;

// The Winsock number for an errno value (WSAEINVAL for one without a match).
int wsa_error_from_errno(int error_number);

// Network events and the index of each one's error code.
enum : std::int32_t {
    FD_READ_BIT = 0,
    FD_WRITE_BIT = 1,
    FD_OOB_BIT = 2,
    FD_ACCEPT_BIT = 3,
    FD_CONNECT_BIT = 4,
    FD_CLOSE_BIT = 5,
    FD_MAX_EVENTS = 10,
};
enum : std::int32_t {
    FD_READ = 1 << FD_READ_BIT,
    FD_WRITE = 1 << FD_WRITE_BIT,
    FD_OOB = 1 << FD_OOB_BIT,
    FD_ACCEPT = 1 << FD_ACCEPT_BIT,
    FD_CONNECT = 1 << FD_CONNECT_BIT,
    FD_CLOSE = 1 << FD_CLOSE_BIT,
};

struct WSANETWORKEVENTS {
    std::int32_t lNetworkEvents;
    std::int32_t iErrorCode[FD_MAX_EVENTS];
};

struct WSABUF {
    std::uint32_t len;
    char* buf;
};

// Internal receives the status and InternalHigh the bytes when the operation
// completes; the rest is the issuer's.
struct WSAOVERLAPPED {
    std::uint64_t Internal;
    std::uint64_t InternalHigh;
    std::uint32_t Offset;
    std::uint32_t OffsetHigh;
    Event* hEvent;
};

using LPWSAOVERLAPPED_COMPLETION_ROUTINE = void (*)(std::uint32_t error, std::uint32_t transferred,
                                                    WSAOVERLAPPED* overlapped, std::uint32_t flags);

struct WSADATA {
    std::uint16_t wVersion;
    std::uint16_t wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
};

constexpr std::uint32_t WSA_FLAG_OVERLAPPED = 0x01;
constexpr std::uint32_t INADDR_NONE_VALUE = 0xFFFFFFFFu;
constexpr int MAX_WSABUFS = 16;

// Counted: sockets can be made while the count is above 0; the last
// WSACleanup closes the sockets left open and stops the service thread.
int WSAStartup(std::uint16_t version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET WSASocketA(int family, int type, int protocol, void* info, std::uint32_t group, std::uint32_t flags);
int closesocket(SOCKET s);
int setsockopt(SOCKET s, int level, int name, const void* value, int length);
int getsockopt(SOCKET s, int level, int name, void* value, int* length);
int bind(SOCKET s, const sockaddr* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int getsockname(SOCKET s, sockaddr* address, int* length);
int getpeername(SOCKET s, sockaddr* address, int* length);
// The quality-of-service and connect-data arguments are not supported and
// must be null. An attempt still under way fails with WSAEINPROGRESS.
int WSAConnect(SOCKET s, const sockaddr* address, int length, const WSABUF* caller_data, WSABUF* callee_data,
               const void* sqos, const void* gqos);

// Event objects as handles: WSACreateEvent makes a manual-reset event.
Event* create_event_handle(bool manual_reset, bool initially_set);
void close_event_handle(Event* event);
Event* WSACreateEvent();
// Detaches the sockets that still select the event, then frees it.
bool WSACloseEvent(Event* event);
// A null event or an empty set detaches the socket. Clears the socket's record.
int WSAEventSelect(SOCKET s, Event* event, std::int32_t network_events);
int WSAEnumNetworkEvents(SOCKET s, Event* event, WSANETWORKEVENTS* events);

// Overlapped when `overlapped` is given (the routine may be null); otherwise
// an immediate non-blocking transfer (WSAEWOULDBLOCK when it would wait).
int WSASend(SOCKET s, WSABUF* buffers, std::uint32_t count, std::uint32_t* sent, std::uint32_t flags,
            WSAOVERLAPPED* overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE done);
int WSARecv(SOCKET s, WSABUF* buffers, std::uint32_t count, std::uint32_t* received, std::uint32_t* flags,
            WSAOVERLAPPED* overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE done);

// Dotted IPv4 text to an address in network byte order; INADDR_NONE_VALUE
// when the text is not one.
std::uint32_t inet_addr(const char* text);
// The dotted text of an address in network byte order, in a buffer of the
// calling thread overwritten by its next call.
const char* inet_ntoa(in_addr address);

// The IPv4 addresses of a host name (getaddrinfo), in a structure of the
// calling thread overwritten by its next call; null when none was found
// (WSAHOST_NOT_FOUND). h_addr_list points to 4-byte addresses in network
// order and ends with a null.
struct HostEnt {
    const char* h_name;
    std::int16_t h_addrtype;
    std::int16_t h_length;
    char** h_addr_list;
};
const HostEnt* gethostbyname(const char* name);

// Tests: false makes WSAStartup fail with WSASYSNOTREADY.
void set_winsock_available(bool available);

}  // namespace plat
