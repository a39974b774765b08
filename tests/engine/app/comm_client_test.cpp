/*
 * Runs a client against a raw loopback peer that sends and reads exact bytes, so both the wire
 * format and the handling of bad input are checked. The client is registered in an event set, and
 * its network events are handled while a test pumps that set; received messages then reach a
 * callback that appends them to a global list. Log lines go to a second global. Both are cleared
 * before each test, because the callbacks are plain functions without access to the fixture.
 */
#include "engine/app/comm_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/comm_event_set.h"
#include "engine/app/comm_framing.h"
#include "tests/engine/app/comm_frames.h"
#include "tests/engine/app/net_peer.h"

namespace {

using net_test::bytes;
using net_test::frame1;
using net_test::LogCapture;
using net_test::RawConnection;
using net_test::RawListener;

LogCapture client_log;
void capture_client_log(const char* text) { client_log.add(text); }

std::vector<std::string> received;
void on_receive(CommClient*, u8* data, i32 length) {
    received.emplace_back(reinterpret_cast<char*>(data), size_t(length));
}

// Asks for the disconnect from inside the delivery. The request is accepted, but the state must
// stay CONNECTED until the callback has returned.
void disconnect_on_receive(CommClient* client, u8* data, i32 length) {
    on_receive(client, data, length);
    EXPECT_EQ(client->request_disconnect(), 1);
    EXPECT_EQ(client->get_state(), CommClient::CONNECTED);  // not yet
}

// A framing-2 frame carrying `stored` (compressed or not) for a message of n bytes.
std::string frame2(const std::string& stored, u16 n) {
    // s counts the stored bytes and n the message's bytes after decompression; they are equal when
    // the body is sent uncompressed.
    u16 s = u16(stored.size());
    std::string body = stored;
    // The check value is taken before scrambling because it is also an input of the scrambling,
    // which then overwrites the body in place.
    u16 c = u16(comm_check_value(s, body.data()));
    comm_scramble(s, body.data(), body.data(), c);
    return bytes({s & 0xFF, s >> 8, n & 0xFF, n >> 8}) + body + bytes({c & 0xFF, c >> 8});
}

class CommClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        client_log.clear();
        // The set finds its clients through this table, so the entry is filled in before init, and
        // connect needs a set that knows the client.
        table[0] = &client;
        set.init(1, table, 0, nullptr, 0, nullptr);
        client.set_log_callback(&capture_client_log);
        client.set_log_level(1000);
    }
    void TearDown() override {
        // The client is closed while the event set it connected through still exists.
        client.close();
        set.release();
    }

    // Serves the event set in waits of 10 ms until `done` holds or the time is up. With a `done`
    // that is never true it simply lets events run for `ms`.
    bool pump(std::function<bool()> done, int ms = 3000) {
        return net_test::pump_until(
            done, [&] { set.wait(10); }, ms);
    }

    // Connects in `framing` and accepts on the raw peer.
    RawConnection connect(i32 framing, CommClient::ReceiveCallback callback = &on_receive) {
        // Both 1 (still connecting) and 2 (connected at once) are good answers; in either case the
        // peer accepts first and the pump then brings the client to CONNECTED.
        i32 r = client.connect(&set, "127.0.0.1", listener.port, callback, 7, framing);
        EXPECT_TRUE(r == 1 || r == 2) << r;
        RawConnection peer = listener.accept();
        EXPECT_TRUE(peer.valid());
        EXPECT_TRUE(pump([&] { return client.get_state() == CommClient::CONNECTED; }));
        return peer;
    }

    CommClient client;
    CommClient* table[1];
    CommEventSet set;
    RawListener listener;
};

TEST_F(CommClientTest, WireBytesOfBothFramings) {
    RawConnection peer = connect(kCommFramingPlain);
    EXPECT_EQ(client.callback_value, 7u);
    ASSERT_EQ(client.write("abc", 3), 1);
    // Seven bytes: the length 3 with its low byte first, three scrambled bytes, then the check
    // value 0xC4FC, low byte first too. An empty message still has a length and a check value,
    // four bytes in all.
    EXPECT_EQ(peer.read(7), bytes({0x03, 0x00, 0x7E, 0x5D, 0xDE, 0xFC, 0xC4}));
    ASSERT_EQ(client.write(nullptr, 0), 1);
    EXPECT_EQ(peer.read(4), bytes({0x00, 0x00, 0xFF, 0x00}));
    EXPECT_TRUE(pump([&] { return client.sends_completed == 2; }));

    peer = connect(kCommFramingCompressed);
    std::string plain = "qz";  // too short to shrink: s = n
    ASSERT_EQ(client.write(plain.data(), 2), 1);
    EXPECT_EQ(peer.read(8), frame2(plain, 2));
    std::string text(3000, 'k');
    ASSERT_EQ(client.write(text.data(), u16(text.size())), 1);
    std::string head = peer.read(4);
    ASSERT_EQ(head.size(), 4u);
    // Rebuilds the number from its low and high byte; the 3000 checked next arrives as B8 0B.
    u16 s = u16(u8(head[0]) | u8(head[1]) << 8);
    EXPECT_EQ(u8(head[2]) | u8(head[3]) << 8, 3000);
    EXPECT_LT(s, 3000);
    std::string body = peer.read(size_t(s) + 2);
    ASSERT_EQ(body.size(), size_t(s) + 2);
    u16 c = u16(u8(body[s]) | u8(body[s + 1]) << 8);
    std::string stored = body.substr(0, s);
    ASSERT_EQ(comm_unscramble(s, stored.data(), stored.data(), c), 1);
    std::string out(3004, '\0');
    ASSERT_TRUE(comm_decompress(reinterpret_cast<u8*>(stored.data()), s, reinterpret_cast<u8*>(out.data()), 3000));
    EXPECT_EQ(out.substr(0, 3000), text);
}

TEST_F(CommClientTest, FramesAreDeliveredWholeWhateverTheReads) {
    RawConnection peer = connect(kCommFramingPlain);
    std::string bad = frame1("bad");
    // Bytes 0 and 1 are the length, so index 3 is the second byte of the body. The length stays
    // right, and the frame after it can still be found.
    bad[3] = char(bad[3] + 1);  // the check fails: dropped, its length still trusted
    std::string big(5000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    ASSERT_TRUE(peer.send(frame1("one") + frame1("two") + bad + frame1("")));
    ASSERT_TRUE(pump([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<std::string>{"one", "two", ""}));

    // One frame in three pieces: delivered once the last byte is there.
    std::string f = frame1(big);
    // The first piece is only half of the length field. The 5004 bytes of the frame go out as 1,
    // 2500 and 2503, with pumping between them so that the client reads each piece separately.
    ASSERT_TRUE(peer.send(f.substr(0, 1)));
    pump([] { return false; }, 50);
    ASSERT_TRUE(peer.send(f.substr(1, 2500)));
    pump([] { return false; }, 50);
    EXPECT_EQ(received.size(), 3u);
    ASSERT_TRUE(peer.send(f.substr(2501)));
    ASSERT_TRUE(pump([&] { return received.size() == 4; }));
    EXPECT_EQ(received[3], big);
    EXPECT_GE(client.reads_done, 4u);
}

TEST_F(CommClientTest, CompressedFramesAndTheirFailures) {
    RawConnection peer = connect(kCommFramingCompressed);
    std::string text(1000, 'r');
    u8 work[kCommWorkArea];
    i32 s = comm_compress(reinterpret_cast<const u8*>(text.data()), 1000, work);
    ASSERT_GT(s, 0);
    std::string packed(reinterpret_cast<char*>(work), size_t(s));
    std::string lying_length = frame2(packed, 999);  // decompresses to 1000, not 999
    std::string grows = frame2("abcdef", 3);         // n < s
    // The two refused frames go first: the good ones behind them arrive only if the client skips a
    // bad frame by its stored length and reads on.
    ASSERT_TRUE(peer.send(lying_length + grows + frame2(packed, 1000) + frame2("plain", 5)));
    ASSERT_TRUE(pump([&] { return received.size() == 2; }));
    pump([] { return false; }, 50);
    EXPECT_EQ(received, (std::vector<std::string>{text, "plain"}));
    EXPECT_EQ(client.get_state(), CommClient::CONNECTED);
}

TEST_F(CommClientTest, APeerThatClosesMidFrameOrLiesAboutLengthOnlyEndsItsConnection) {
    for (int variant = 0; variant < 3; ++variant) {
        received.clear();
        RawConnection peer = connect(kCommFramingPlain);
        // The first case sends 6 of the 13 bytes of its second frame. Only complete frames are
        // delivered, so the second case, which has none, delivers nothing.
        const std::string wire[] = {
            frame1("whole") + frame1("cut short").substr(0, 6),
            bytes({0xFF, 0xFF}) + std::string(100, 'x'),  // claims 65535 bytes
            frame1("whole") + bytes({0x10}),              // ends inside a length field
        };
        ASSERT_TRUE(peer.send(wire[variant]));
        pump([] { return false; }, 50);
        if (variant == 1)
            peer.reset();
        else
            peer.close();
        ASSERT_TRUE(pump([&] { return client.get_state() == CommClient::FAILED; })) << variant;
        EXPECT_EQ(received.size(), variant == 1 ? 0u : 1u);
        EXPECT_EQ(client.write("late", 4), 0);
        EXPECT_TRUE(client_log.has("[cannot write, invalid server]"));
    }
}

TEST_F(CommClientTest, MessageWrittenWhileConnectingIsSentOnConnect) {
    i32 r = client.connect(&set, "127.0.0.1", listener.port, &on_receive, 0, kCommFramingPlain);
    ASSERT_NE(r, 0);
    // 1 means the connection is still being made, so the message has to wait in the queue; pumping
    // to CONNECTED then sends it.
    if (r == 1) {
        EXPECT_EQ(client.write("early", 5), 1);
        EXPECT_TRUE(client_log.has("[socket not connected, queueing out whole message]"));
    } else {
        ASSERT_EQ(client.write("early", 5), 1);  // connected at once: sent at once
    }
    RawConnection peer = listener.accept();
    ASSERT_TRUE(pump([&] { return client.get_state() == CommClient::CONNECTED; }));
    EXPECT_EQ(peer.read(9), frame1("early"));
}

TEST_F(CommClientTest, DisconnectAskedInTheCallbackHappensAfterIt) {
    RawConnection peer = connect(kCommFramingPlain, &disconnect_on_receive);
    // Both frames are sent together, so the second one is already read when the first callback
    // asks for the disconnect.
    ASSERT_TRUE(peer.send(frame1("first") + frame1("second")));
    ASSERT_TRUE(pump([&] { return client.get_state() == CommClient::FAILED; }));
    // The rest of the read was still handed on before the disconnect.
    EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(client_log.has("[disconnecting from server]"));
    EXPECT_TRUE(peer.wait_closed());
}

TEST_F(CommClientTest, AfterAResetWhileSendingWritesAreRefused) {
    RawConnection peer = connect(kCommFramingPlain);
    peer.reset();
    usleep(50000);  // no alertable wait: the close event is not handled yet
    // The first write is still accepted because the client has not yet learned of the reset; the
    // loop writes up to three more times until a send fails.
    i32 first = client.write("x", 1);
    for (int i = 0; i < 3 && !client.connection_records[0].send_failed; ++i) client.write("x", 1);
    EXPECT_EQ(first, 1);
    ASSERT_EQ(client.connection_records[0].send_failed, 1);
    // The state alone does not tell that the connection is lost: it stays CONNECTED until the
    // close event is handled, while send_failed already makes write answer 0 and the out queue is
    // empty.
    EXPECT_EQ(client.get_state(), CommClient::CONNECTED);
    EXPECT_EQ(client.write("y", 1), 0);
    i32 left;
    EXPECT_EQ(client.peek_out(0, &left), nullptr);
    EXPECT_TRUE(client_log.has("[sending message fail, connection reset]"));
}

TEST_F(CommClientTest, RefusedConnectionLeavesNothing) {
    u16 port;
    {
        // Opened only to obtain a port number; the listener is gone at the end of this scope, so
        // nothing listens there when the client connects.
        RawListener gone;
        port = gone.port;
    }
    i32 r = client.connect(&set, "127.0.0.1", port, &on_receive, 0, kCommFramingPlain);
    // The refusal may come at once, as 0, or later through the event set, and both must end with
    // no connection counted.
    if (r != 0) {
        ASSERT_TRUE(pump([&] { return client.get_state() == CommClient::FAILED; }));
    }
    EXPECT_EQ(client.connections, 0);
    EXPECT_EQ(client.write("x", 1), 0);
    // An event set without this client: nothing to connect through.
    CommEventSet other;
    other.init(0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(client.connect(&other, "127.0.0.1", listener.port, &on_receive, 0, 1), 0);
    EXPECT_EQ(client.connection_records, nullptr);
}

}  // namespace
