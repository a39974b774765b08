/*
 * Runs CommAsyncServer, which does its socket work on a thread of its own, against a CommClient
 * and against raw sockets on the loopback address. Both ends are registered in one CommEventSet,
 * and the tests call its wait again and again until the callbacks have filled async_seen. Log
 * lines are kept apart by origin, one capture for the server thread and one for the calling side.
 * A last test covers the queue node that carries a message as its own copy.
 */
#include "engine/app/comm_server_async.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/comm_framing.h"
#include "engine/app/comm_server_fifo_node.h"
#include "tests/engine/app/net_peer.h"

namespace {

using net_test::LogCapture;

LogCapture thread_log;  // lines of the server thread
void capture_thread_log(const char* text) { thread_log.add(text); }
LogCapture caller_log;
void capture_caller_log(const char* text) { caller_log.add(text); }

// The callbacks record here what they were told, and the tests wait on the sizes of these lists.
// SetUp replaces the whole record, so nothing carries over between tests.
struct AsyncSeen {
    std::vector<i32> connected;
    std::vector<i32> disconnected;
    std::vector<std::string> messages;
    std::vector<std::string> client_messages;
} async_seen;

void on_connect(CommAsyncServer*, i32 id, i32) { async_seen.connected.push_back(id); }
void on_disconnect(CommAsyncServer*, i32 id, i32, i32) { async_seen.disconnected.push_back(id); }
void on_receive(CommAsyncServer*, i32, u8* data, i32 length) {
    async_seen.messages.emplace_back(reinterpret_cast<char*>(data), size_t(length));
}
void on_async_client_receive(CommClient*, u8* data, i32 length) {
    async_seen.client_messages.emplace_back(reinterpret_cast<char*>(data), size_t(length));
}

class CommAsyncServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        async_seen = AsyncSeen();
        thread_log.clear();
        caller_log.clear();
        clients[0] = &client;
        asyncs[0] = &server;
        // The set holds one client, no CommServer and one async server. Being in this set is what
        // lets start succeed; a set without the server makes it return 0.
        set.init(1, clients, 0, nullptr, 1, asyncs);
        server.set_log_callback(&capture_thread_log);
        server.set_own_log_callback(&capture_caller_log);
        server.set_log_level(1000);
    }
    // Both ends are shut down before the set they are registered in is released.
    void TearDown() override {
        client.close();
        server.stop();
        set.release();
    }
    // Waits in steps of 10 ms until the condition holds, and returns false if it does not within
    // ms.
    bool pump(std::function<bool()> done, int ms = 5000) {
        return net_test::pump_until(
            done, [&] { set.wait(10); }, ms);
    }

    CommAsyncServer server{40};
    CommClient client;
    CommClient* clients[1];
    CommAsyncServer* asyncs[1];
    CommEventSet set;
};

TEST_F(CommAsyncServerTest, TrafficGoesThroughTheServerThread) {
    ASSERT_EQ(server.start(&set, 0, &on_connect, &on_receive, &on_disconnect, 99, kCommFramingPlain), 1);
    EXPECT_EQ(server.user_value, 99u);
    // Port 0 lets the system pick a free port, so the real number comes from the bind line. It is
    // read without pumping, which relies on start returning after the server thread has logged it.
    i32 port = thread_log.number_after("[success binding TCP port ");
    ASSERT_GT(port, 0);
    ASSERT_NE(client.connect(&set, "127.0.0.1", u16(port), &on_async_client_receive, 0, kCommFramingPlain), 0);
    ASSERT_TRUE(pump([&] { return async_seen.connected.size() == 1 && client.get_state() == CommClient::CONNECTED; }));
    const i32 id = async_seen.connected[0];
    EXPECT_TRUE(server.is_player(id));
    EXPECT_TRUE(caller_log.has("[a connection start, player id : " + std::to_string(id) + "]"));
    u32 address = 0;
    u16 peer_port = 0;
    ASSERT_TRUE(server.get_player_address(id, &address, &peer_port));
    // The address is handed out in network byte order, hence htonl on the loopback constant.
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    EXPECT_NE(peer_port, 0);

    // Messages over 2048 bytes are cut, both ways.
    std::string long_text(3000, 'w');
    // A changed letter at every fifth place makes a message cut at the wrong point, or shifted,
    // compare unequal.
    for (size_t i = 0; i < long_text.size(); i += 5) long_text[i] = char('A' + i % 26);
    // The write reports success although 3000 bytes are offered: the first 2048 arrive as one
    // message and the other 952 are dropped.
    ASSERT_EQ(client.write(long_text.data(), u16(long_text.size())), 1);
    ASSERT_TRUE(pump([&] { return async_seen.messages.size() == 1; }));
    EXPECT_EQ(async_seen.messages[0], long_text.substr(0, 2048));
    ASSERT_EQ(server.write(id, long_text.data(), i32(long_text.size())), 1);
    ASSERT_TRUE(pump([&] { return async_seen.client_messages.size() == 1; }));
    EXPECT_EQ(async_seen.client_messages[0], long_text.substr(0, 2048));
    // The completion of a send is counted apart from the arrival of its bytes at the client, so it
    // gets a wait of its own.
    EXPECT_TRUE(pump([&] { return server.sends_completed.load() >= 1; }));

    EXPECT_EQ(server.write(id + 1, "x", 1), 0);
    EXPECT_TRUE(caller_log.has("[cannot write, unknown player id " + std::to_string(id + 1) + "]"));

    client.close();
    ASSERT_TRUE(pump([&] { return async_seen.disconnected.size() == 1; }));
    EXPECT_FALSE(server.is_player(id));
    EXPECT_TRUE(caller_log.has("[client disconnect]"));
}

TEST_F(CommAsyncServerTest, DisconnectFromTheCallersSideAndStop) {
    ASSERT_EQ(server.start(&set, 0, &on_connect, &on_receive, &on_disconnect, 0, kCommFramingCompressed), 1);
    i32 port = thread_log.number_after("[success binding TCP port ");
    net_test::RawConnection a = net_test::raw_connect(u16(port));
    net_test::RawConnection b = net_test::raw_connect(u16(port));
    ASSERT_TRUE(pump([&] { return async_seen.connected.size() == 2; }));
    // The disconnect callback runs inside this call; the list is checked with no pump in between.
    // A second call for the same id finds no player and returns 0.
    ASSERT_EQ(server.disconnect_player(async_seen.connected[0]), 1);
    EXPECT_EQ(async_seen.disconnected, std::vector<i32>{async_seen.connected[0]});
    EXPECT_EQ(server.connections, 1);
    EXPECT_TRUE(a.wait_closed());
    EXPECT_EQ(server.disconnect_player(async_seen.connected[0]), 0);
    // Stopping reports the remaining player as closing and ends the thread.
    server.stop();
    EXPECT_EQ(async_seen.disconnected.size(), 2u);
    EXPECT_EQ(server.active, 0);
    EXPECT_TRUE(b.wait_closed());
    // Stopping ends the connections but leaves the server registered: the set still finds it and
    // holds a handle for it.
    EXPECT_EQ(set.get_handle(set.find_async(&server)) != nullptr, true);
}

TEST_F(CommAsyncServerTest, AServerThatCannotStartReportsIt) {
    // The listener occupies a port first, so the bind on the server thread fails and that failure
    // has to come back through start.
    net_test::RawListener taken;
    EXPECT_EQ(server.start(&set, taken.port, &on_connect, &on_receive, &on_disconnect, 0, 1), 0);
    EXPECT_EQ(server.active, 0);
    EXPECT_TRUE(thread_log.has("bind error"));
    CommEventSet other;
    // A set with no entries cannot contain this server, so start fails even though port 0 would
    // bind.
    other.init(0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(server.start(&other, 0, &on_connect, &on_receive, &on_disconnect, 0, 1), 0);
}

TEST(FifoNodeComm, KeepsAPrivateCopy) {
    char source[] = "payload";
    FifoNodeBase* node = new FifoNodeComm(5, source, 7);
    // Changing the source after construction shows whether the node copied the bytes or kept the
    // pointer.
    source[0] = 'X';
    auto* comm = static_cast<FifoNodeComm*>(node);
    EXPECT_EQ(comm->tag, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(comm->data), 7), "payload");
    delete node;  // through the base: the copy goes too (checked by the leak sanitizer)
    // A null source is allowed with a nonzero size; the node still reports the 16 bytes asked for.
    FifoNodeComm empty(1, nullptr, 16);
    EXPECT_EQ(empty.size, 16);
}

}  // namespace
