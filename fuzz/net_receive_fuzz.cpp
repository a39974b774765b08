// The network client's and server's receive paths behind the deframer, over
// real loopback sockets: a plain peer sends the input's bytes in pieces to
// the client (which connected to it) or to the server (which it connected
// to), then closes; the event set is served until the side under test has
// read everything and seen the close. Byte 0: bit 0 the server (else the
// client), bits 1-2 the framing (raw, plain, compressed), bit 3 the receiver
// asks to disconnect at its third message; then pieces, each a length byte
// and that many bytes.
#include <sys/socket.h>

#include <string>
#include <vector>

#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/comm_framing.h"
#include "engine/app/comm_server.h"
#include "fuzz/fuzz_support.h"
#include "tests/engine/app/net_peer.h"

namespace {

constexpr int kServeLimitMs = 2000;

struct Run {
    bool disconnect_at_third = false;
    int messages = 0;
    int connected_id = 0;
    bool player_gone = false;
    std::string log_port;
} run;

void touch(const u8* data, i32 length) {
    u32 sum = 0;
    for (i32 i = 0; i < length; ++i) sum += data[i];
    volatile u32 sink = sum;
    (void)sink;
}

void client_receive(CommClient* client, u8* data, i32 length) {
    touch(data, length);
    if (++run.messages == 3 && run.disconnect_at_third) client->request_disconnect();
}

void server_receive(CommServer* server, i32 id, u8* data, i32 length) {
    touch(data, length);
    if (++run.messages == 3 && run.disconnect_at_third) server->disconnect_player(id);
}

void server_connect(CommServer*, i32 id, i32) { run.connected_id = id; }
void server_disconnect(CommServer*, i32, i32, i32) { run.player_gone = true; }

net_test::LogCapture server_log;
void capture_log(const char* text) { server_log.add(text); }

struct Network {
    CommClient client;
    CommServer server{24};
    CommClient* clients[1] = {&client};
    CommServer* servers[1] = {&server};
    CommEventSet set;
    net_test::RawListener listener;

    Network() {
        set.init(1, clients, 1, servers, 0, nullptr);
        server.set_log_callback(&capture_log);
        server.set_log_level(1000);
    }

    template <class Done>
    void serve(Done done) {
        net_test::pump_until(
            done, [&] { set.wait(5); }, kServeLimitMs);
    }
};

Network& network() {
    static Network* the_network = new Network;
    return *the_network;
}

// Sends the pieces of `in`, then closes the peer's sending side.
void send_pieces(net_test::RawConnection& peer, fuzz::Bytes in, Network& net) {
    while (in.size) {
        size_t n = in.take();
        if (n > in.size) n = in.size;
        if (!peer.send(std::string(reinterpret_cast<const char*>(in.data), n))) break;
        in.data += n;
        in.size -= n;
        net.set.wait(0);
    }
    ::shutdown(peer.fd, SHUT_WR);
}

void client_side(i32 framing, fuzz::Bytes in) {
    Network& net = network();
    if (net.client.connect(&net.set, "127.0.0.1", net.listener.port, &client_receive, 0, framing) == 0) return;
    net_test::RawConnection peer = net.listener.accept();
    if (!peer.valid()) return;
    net.serve([&] { return net.client.get_state() == CommClient::CONNECTED; });
    send_pieces(peer, in, net);
    net.serve([&] { return net.client.get_state() != CommClient::CONNECTED; });
    net.client.close();
}

void server_side(i32 framing, fuzz::Bytes in) {
    Network& net = network();
    server_log.clear();
    if (net.server.start(&net.set, 0, &server_connect, &server_receive, &server_disconnect, nullptr, framing) != 1)
        return;
    const int port = server_log.number_after("[success binding TCP port ");
    if (port > 0) {
        net_test::RawConnection peer = net_test::raw_connect(u16(port));
        if (peer.valid()) {
            net.serve([&] { return run.connected_id != 0; });
            send_pieces(peer, in, net);
            net.serve([&] { return run.player_gone; });
        }
    }
    net.server.close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    comm_compressor_ready();
    const std::vector<std::string> messages = {"hello", std::string(300, 'a') + "tail", "", "\x01\x02\x03\xff",
                                               "fourth"};
    std::vector<std::string> seeds;
    for (u8 framing = 0; framing < 3; ++framing) {
        const std::string stream = fuzz::comm_frames(framing, messages);
        for (u8 side = 0; side < 2; ++side) {
            seeds.push_back(std::string(1, char(side | framing << 1)) + fuzz::in_pieces(stream, 100));
            seeds.push_back(std::string(1, char(side | framing << 1 | 8)) + fuzz::in_pieces(stream, 9));
        }
    }
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    run = Run{};
    run.disconnect_at_third = data[0] & 8;
    const i32 framing = (data[0] >> 1) & 3;
    if (framing == 3) return 0;
    const fuzz::Bytes in{data + 1, size - 1};
    fuzz::attempt([&] {
        if (data[0] & 1)
            server_side(framing, in);
        else
            client_side(framing, in);
    });
    return 0;
}
