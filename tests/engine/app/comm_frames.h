#pragma once
// Frames built by hand from the wire rules, for the client and server tests
// that feed them to the code under test or expect them from it.
#include <string>

#include "engine/app/comm_framing.h"
#include "tests/engine/app/net_peer.h"

namespace net_test {

// A framing-1 frame: length, scrambled body, check value.
inline std::string frame1(const std::string& message) {
    u16 n = u16(message.size());
    std::string body = message;
    u16 c = u16(comm_check_value(n, body.data()));
    comm_scramble(n, body.data(), body.data(), c);
    return bytes({n & 0xFF, n >> 8}) + body + bytes({c & 0xFF, c >> 8});
}

}  // namespace net_test
