/*
 * Tests CommServer over real loopback sockets, with a CommClient for whole conversations and raw
 * connections where exact bytes, resets or bad frames are needed. Everything runs from the event
 * set: the pump calls wait until the callbacks have recorded the expected events in seen. Start
 * has to come first, as it logs the port that the system chose and the peers connect to. Other
 * tests look at the bookkeeping directly: connection slots, the list of players in use, the reuse
 * of ids after a delay and failed starts.
 */
#include "engine/app/comm_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/comm_framing.h"
#include "platform/net.h"
#include "tests/engine/app/comm_frames.h"
#include "tests/engine/app/net_peer.h"

namespace {

using net_test::bytes;
using net_test::frame1;
using net_test::LogCapture;
using net_test::RawConnection;

LogCapture server_log;
void capture_server_log(const char* text) { server_log.add(text); }

struct Seen {
    std::vector<std::pair<i32, std::string>> messages;
    std::vector<i32> connected;
    std::vector<i32> disconnected;
    std::vector<std::string> client_messages;
    // Player ids begin at 1, so the default of 0 matches nobody and the callback leaves the
    // connection alone.
    i32 disconnect_in_callback = 0;  // player to drop from inside its receive callback
} seen;

void on_connect(CommServer*, i32 id, i32) { seen.connected.push_back(id); }
void on_disconnect(CommServer*, i32 id, i32, i32) { seen.disconnected.push_back(id); }
// Dropping a player from inside its own callback is accepted at once but carried out later, so the
// id must still be valid on the line after the call.
void on_receive(CommServer* server, i32 id, u8* data, i32 length) {
    seen.messages.emplace_back(id, std::string(reinterpret_cast<char*>(data), size_t(length)));
    if (id == seen.disconnect_in_callback) {
        EXPECT_EQ(server->disconnect_player(id), 1);
        EXPECT_TRUE(server->is_player(id));  // not before the callback returns
    }
}
void on_client_receive(CommClient*, u8* data, i32 length) {
    seen.client_messages.emplace_back(reinterpret_cast<char*>(data), size_t(length));
}

// Stands in for the server's clock and counts seconds. It moves when a test changes it.
i64 fake_now = 1000000;
i64 fake_clock() { return fake_now; }

class CommServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen = Seen();
        server_log.clear();
        clients[0] = &client;
        servers[0] = &server;
        set.init(1, clients, 1, servers, 0, nullptr);
        server.set_log_callback(&capture_server_log);
        server.set_log_level(1000);
    }
    void TearDown() override {
        client.close();
        server.close();
        set.release();
        // The clock is a static member shared by all servers, so a test that replaced it must not
        // leave the fake one to the next.
        CommServer::time_source = saved_clock;
    }

    // Starts on port 0 and returns the number the system picked, read from the bind line. The log
    // therefore must not hold the line of an earlier start when this is called.
    u16 start(i32 framing) {
        EXPECT_EQ(server.start(&set, 0, &on_connect, &on_receive, &on_disconnect, nullptr, framing), 1);
        i32 port = server_log.number_after("[success binding TCP port ");
        EXPECT_GT(port, 0);
        EXPECT_TRUE(server_log.has("[success listen TCP port " + std::to_string(port) + "]"));
        return u16(port);
    }

    bool pump(std::function<bool()> done, int ms = 3000) {
        return net_test::pump_until(
            done, [&] { set.wait(10); }, ms);
    }

    CommServer server{24};
    CommClient client;
    CommClient* clients[1];
    CommServer* servers[1];
    CommEventSet set;
    // Taken when the fixture is built, before a test body can install the fake clock.
    CommServer::TimeSource saved_clock = CommServer::time_source;
};

TEST_F(CommServerTest, ClientAndServerTalkInEveryFraming) {
    // The same server and client objects are started and closed once per framing, which also shows
    // that both can be used again after close.
    for (i32 framing : {kCommFramingPlain, kCommFramingCompressed, 0}) {
        seen = Seen();
        u16 port = start(framing);
        ASSERT_NE(client.connect(&set, "127.0.0.1", port, &on_client_receive, 0, framing), 0);
        ASSERT_TRUE(pump([&] { return client.get_state() == CommClient::CONNECTED && seen.connected.size() == 1; }));
        const i32 id = seen.connected[0];
        std::string text(framing == 0 ? 900 : 3000, 'm');
        for (size_t i = 0; i < text.size(); i += 7) text[i] = char('0' + i % 10);
        ASSERT_EQ(client.write(text.data(), u16(text.size())), 1);
        ASSERT_EQ(client.write("two", 3), 1);
        ASSERT_EQ(server.write(id, "back", 4), 1);
        if (framing == 0) {
            // Raw: the bytes as they come, in any split.
            std::string all;
            // TCP keeps no message borders, so without framing the pieces may arrive in any split.
            // They are joined afresh on each try until the 900 + 3 bytes are there.
            ASSERT_TRUE(pump([&] {
                all.clear();
                for (auto& m : seen.messages) all += m.second;
                return all.size() == text.size() + 3;
            }));
            EXPECT_EQ(all, text + "two");
        } else {
            // With framing, exactly two messages arrive, each whole: the 3000 bytes are put
            // together again and "two" is not glued to them.
            ASSERT_TRUE(pump([&] { return seen.messages.size() == 2; })) << framing;
            EXPECT_EQ(seen.messages[0].second, text);
            EXPECT_EQ(seen.messages[1], std::make_pair(id, std::string("two")));
        }
        ASSERT_TRUE(pump([&] { return !seen.client_messages.empty(); }));
        EXPECT_EQ(seen.client_messages[0], "back");
        client.close();
        ASSERT_TRUE(pump([&] { return seen.disconnected.size() == 1; }));
        EXPECT_FALSE(server.is_player(id));
        // The id is no longer known once the disconnect was reported, so the write is refused and
        // logged.
        EXPECT_EQ(server.write(id, "gone", 4), 0);
        EXPECT_TRUE(server_log.has("[cannot write, unknown player id " + std::to_string(id) + "]"));
        server.close();
        // Clears the old bind line so that the next round's start reads its own port.
        server_log.clear();
    }
}

TEST_F(CommServerTest, HostileFramesEndOnlyTheirOwnConnection) {
    u16 port = start(kCommFramingPlain);
    // This peer stays connected through the whole test; its connection is the one that must
    // survive the others.
    RawConnection good = net_test::raw_connect(port);
    ASSERT_TRUE(pump([&] { return seen.connected.size() == 1; }));
    const i32 good_id = seen.connected[0];

    // 0xFF 0xFF announces 65535 bytes, so after 3000 the frame is still incomplete and nothing is
    // delivered. A run of 0x01 reads as length 0x0101, or 257, so each 261-byte frame fails its
    // check. Four zero bytes are an empty frame whose check should be 0x00FF; it is skipped, and
    // "tail" behind it is still read.
    struct Attack {
        std::string wire;
        bool reset;
    } attacks[] = {
        {bytes({0xFF, 0xFF}) + std::string(3000, 'A'), false},  // claims more than it sends
        {frame1("ok") + bytes({0x05}), false},                  // closes inside a length field
        {std::string(70000, '\x01'), true},                     // frames with failing checks, then a reset
        {bytes({0x00, 0x00, 0x00, 0x00}) + frame1("tail"), false},
    };
    for (auto& attack : attacks) {
        RawConnection bad = net_test::raw_connect(port);
        // Counted before the pump runs, since the new connection is reported from there.
        size_t before = seen.connected.size();
        ASSERT_TRUE(pump([&] { return seen.connected.size() == before + 1; }));
        ASSERT_TRUE(bad.send(attack.wire));
        // The condition is never true, so this simply handles events for 30 ms and gives the
        // server time to read the data before the connection ends.
        pump([] { return false; }, 30);
        if (attack.reset)
            bad.reset();
        else
            bad.close();
        // One connection left means that the bad peer is gone and the good one is still there.
        ASSERT_TRUE(pump([&] { return server.connections == 1; }));
    }
    // Only the well-formed frames of the hostile peers came through.
    std::vector<std::string> texts;
    for (auto& m : seen.messages) texts.push_back(m.second);
    EXPECT_EQ(texts, (std::vector<std::string>{"ok", "tail"}));
    ASSERT_TRUE(good.send(frame1("still here")));
    ASSERT_TRUE(pump([&] { return seen.messages.size() == 3; }));
    EXPECT_EQ(seen.messages[2], std::make_pair(good_id, std::string("still here")));
    ASSERT_EQ(server.write(good_id, "reply", 5), 1);
    // A reply of 5 bytes makes a frame of 2 + 5 + 2 = 9.
    EXPECT_EQ(good.read(9), frame1("reply"));
}

TEST_F(CommServerTest, RemovingAMiddleConnectionMovesTheLastIntoItsPlace) {
    u16 port = start(kCommFramingPlain);
    RawConnection a = net_test::raw_connect(port);
    RawConnection b = net_test::raw_connect(port);
    RawConnection c = net_test::raw_connect(port);
    ASSERT_TRUE(pump([&] { return seen.connected.size() == 3; }));
    const i32 id_b = seen.connected[1], id_c = seen.connected[2];
    // Connections are numbered without gaps from 0, so the third one sits in slot 2. Removing slot
    // 1 moves it down, and its player must then point to slot 1 or later writes would go to the
    // wrong place.
    ASSERT_EQ(server.player_connection(id_c), 2);
    ASSERT_EQ(server.disconnect_player(id_b), 1);
    EXPECT_TRUE(server_log.has("[disconnecting player " + std::to_string(id_b) + "]"));
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(server.player_connection(id_c), 1);
    CommPlayerRecord r;
    // The player's record is copied out to check that the connection number stored in it moved
    // along with the one player_connection reports.
    std::memcpy(&r, server.find_player(id_c), sizeof r);
    EXPECT_EQ(r.connection, 1);
    EXPECT_TRUE(b.wait_closed());
    // The walk of players in use keeps the order of their allocation.
    EXPECT_EQ(server.first_player(), seen.connected[0]);
    EXPECT_EQ(server.next_player(seen.connected[0]), id_c);
    // 0 ends the walk, which works because it is not a valid id.
    EXPECT_EQ(server.next_player(id_c), 0);
    // Writing after the move proves that the id still leads to the same socket: the bytes come out
    // at c.
    ASSERT_EQ(server.write(id_c, "to c", 4), 1);
    EXPECT_EQ(c.read(8), frame1("to c"));
    plat::SOCKET s;
    EXPECT_TRUE(server.get_player_socket(id_c, &s));
    EXPECT_FALSE(server.get_player_socket(id_b, &s));
    EXPECT_EQ(server.disconnect_all(), 1);
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(a.wait_closed());
}

TEST_F(CommServerTest, DisconnectInsideTheReceiveCallbackWaitsForIt) {
    u16 port = start(kCommFramingPlain);
    RawConnection peer = net_test::raw_connect(port);
    ASSERT_TRUE(pump([&] { return seen.connected.size() == 1; }));
    seen.disconnect_in_callback = seen.connected[0];
    // Both frames go out in one send. The callback runs for each and asks for the disconnect
    // twice; both calls return 1, yet the disconnect is reported once.
    ASSERT_TRUE(peer.send(frame1("a") + frame1("b")));
    ASSERT_TRUE(pump([&] { return server.connections == 0; }));
    EXPECT_EQ(seen.messages.size(), 2u);  // the rest of that receive still came through
    EXPECT_EQ(seen.disconnected, std::vector<i32>{seen.disconnect_in_callback});
    EXPECT_TRUE(peer.wait_closed());
}

TEST_F(CommServerTest, WritesAfterThePeerResetAreRefused) {
    u16 port = start(kCommFramingPlain);
    RawConnection peer = net_test::raw_connect(port);
    ASSERT_TRUE(pump([&] { return seen.connected.size() == 1; }));
    const i32 id = seen.connected[0];
    peer.reset();
    // Gives the reset time to arrive before the server looks for it.
    usleep(50000);
    // Handle the receive completions only, not yet the close event.
    for (int i = 0; i < 20 && !server.connection_records[0].send_failed; ++i) plat::sleep_alertable(5);
    ASSERT_EQ(server.connections, 1);
    // In this state the connection still has its slot but is marked as failed. Writes are refused
    // and nothing is queued for it; the later pump handles the close and removes it.
    EXPECT_EQ(server.connection_records[0].send_failed, 1);
    EXPECT_EQ(server.write(id, "x", 1), 0);
    i32 left;
    EXPECT_EQ(server.peek_out(0, &left), nullptr);
    ASSERT_TRUE(pump([&] { return server.connections == 0; }));
}

TEST_F(CommServerTest, ReleasedIdsComeBackOnlyAfterTenMinutesOldestFirst) {
    CommServer::time_source = &fake_clock;
    fake_now = 5000;
    // The argument is the connection slot the player gets; ids count up from 1.
    EXPECT_EQ(server.alloc_player_id(0), 1);
    EXPECT_EQ(server.alloc_player_id(1), 2);
    EXPECT_EQ(server.alloc_player_id(2), 3);
    server.free_player_id(2);
    fake_now += 10;
    server.free_player_id(1);
    // The clock now reads 5600, and id 2 was released at 5000. An age of exactly 600 is too young,
    // so a new id, 4, is made. One second later the age is 601 and id 2 comes back.
    fake_now += 590;  // 600 s after the release of 2: not more than 600
    EXPECT_EQ(server.alloc_player_id(0), 4);
    fake_now += 1;
    EXPECT_EQ(server.alloc_player_id(1), 2);
    EXPECT_EQ(server.alloc_player_id(2), 5);  // 1 was released 591 s ago
    fake_now += 10;
    // At 5611 id 1, released at 5010, has also passed 600 seconds and is used before a new id is
    // made.
    EXPECT_EQ(server.alloc_player_id(3), 1);
    EXPECT_TRUE(server.is_player(1));
    EXPECT_FALSE(server.is_player(0));
    EXPECT_FALSE(server.is_player(6));
    EXPECT_EQ(server.find_player(77), nullptr);
    // In-use order: 3, 4, 2, 5, 1.
    std::vector<i32> order;
    for (i32 id = server.first_player(); id; id = server.next_player(id)) order.push_back(id);
    // Releasing 1 and 2 left 3 alone in the list, and each later allocation was added at the end,
    // whether its id was new or reused.
    EXPECT_EQ(order, (std::vector<i32>{3, 4, 2, 5, 1}));
}

TEST_F(CommServerTest, StartFailuresLeaveNothingOpen) {
    u16 port = start(kCommFramingPlain);
    CommServer second(10);
    // A request for 10 bytes per player is raised to 24.
    EXPECT_EQ(second.record_size, 24);
    second.set_log_callback(&capture_server_log);
    second.set_log_level(1000);
    // Not registered in the event set.
    EXPECT_EQ(second.start(&set, 0, nullptr, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_TRUE(server_log.has("This CommServer not registered in poll_fd_array"));
    EXPECT_EQ(second.listening_socket, plat::INVALID_SOCKET);
    // The port is taken.
    CommServer* both[2] = {&server, &second};
    CommEventSet other;
    other.init(0, nullptr, 2, both, 0, nullptr);
    EXPECT_EQ(second.start(&other, port, nullptr, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_TRUE(server_log.has("bind error"));
    EXPECT_EQ(second.active, 0);
}

TEST(CommServerDeath, WinsockThatCannotStartIsFatal) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork with other threads alive.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The switch is thrown inside the child, so Winsock stays available to the other tests.
    // Constructing the server is enough to end the process with code 254.
    EXPECT_EXIT(
        {
            plat::set_winsock_available(false);
            CommServer server(24);
        },
        ::testing::ExitedWithCode(254), "cannot load winsock");
}

}  // namespace
