// Addresses, host names and error numbers.
#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>

#include "platform/net.h"

namespace plat {

// Translates between the POSIX network API and Winsock-style results. Errno values map to WSA
// codes: zero stays zero, several errnos share one code (EPIPE reads as a reset connection), and a
// value without a case becomes WSAEINVAL. The address functions handle IPv4 only and keep
// addresses in network byte order. Text and host lookups return pointers into thread-local
// storage, so a caller must copy a result before the same thread asks again.
int wsa_error_from_errno(int e) {
    switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH:
    case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

std::uint32_t inet_addr(const char* text) {
    in_addr a;
    if (!text || ::inet_pton(AF_INET, text, &a) != 1) return INADDR_NONE_VALUE;
    return a.s_addr;
}

const char* inet_ntoa(in_addr address) {
    thread_local char text[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &address, text, sizeof text)) text[0] = 0;
    return text;
}

// Null, an empty name and any resolver failure all end as WSAHOST_NOT_FOUND with a null result.
const HostEnt* gethostbyname(const char* name) {
    constexpr int kMaxAddresses = 16;
    thread_local char host_name[256];
    thread_local std::uint32_t addresses[kMaxAddresses];
    thread_local char* list[kMaxAddresses + 1];
    thread_local HostEnt entry;

    if (!name || !*name) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Asking for one socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    int count = 0;
    for (addrinfo* ai = found; ai && count < kMaxAddresses; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addrlen < sizeof(sockaddr_in)) continue;
        std::uint32_t a = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
        // Keeps the resolver's order while dropping repeats; only distinct addresses count towards
        // the limit of 16.
        bool seen = false;
        for (int i = 0; i < count; ++i) seen |= addresses[i] == a;
        if (!seen) addresses[count++] = a;
    }
    ::freeaddrinfo(found);
    if (count == 0) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    // The list points into the thread's address array, and its extra slot holds the closing null
    // even with 16 addresses.
    for (int i = 0; i < count; ++i) list[i] = reinterpret_cast<char*>(&addresses[i]);
    list[count] = nullptr;
    std::strncpy(host_name, name, sizeof host_name - 1);
    host_name[sizeof host_name - 1] = 0;
    entry.h_name = host_name;
    entry.h_addrtype = AF_INET;
    entry.h_length = 4;
    entry.h_addr_list = list;
    return &entry;
}

}  // namespace plat
