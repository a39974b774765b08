/*
 * Drives the send pump and its completion handler without a network. A test queues chunks on a
 * CommConnection, and comm_pump_sends offers them to scripted_send, which replays prepared answers
 * and records the bytes it was given. The tests then compare what was offered, what is still
 * queued, the busy and failure flags, the in-flight counters and the log lines. Completions are
 * fed in by hand through comm_send_completed, which settles the same counters that the pump
 * raised.
 */
#include "engine/app/comm_send_pump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/comm_framing.h"
#include "platform/net.h"

// The socket answers that real sockets give only under load (partial sends,
// a full send buffer, resets, odd errors) played by a scripted send.
namespace {

// Shared by the tests because the log callback carries no context pointer; SetUp clears it.
std::vector<std::string> lines;
void capture(const char* text) { lines.emplace_back(text); }

struct Answer {
    i32 result;
    i32 error;
    u32 sent;
};

struct ScriptedSocket {
    std::vector<Answer> answers;
    std::vector<std::string> offered;  // the bytes of every send, in order
};

// The owner pointer is the ScriptedSocket handed to the pump. The number of sends recorded so far
// picks the answer, so the script is consumed in order.
i32 scripted_send(void* owner, const u8* data, i32 length, u32* sent, i32* error) {
    auto* s = static_cast<ScriptedSocket*>(owner);
    s->offered.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
    const size_t k = s->offered.size() - 1;
    EXPECT_LT(k, s->answers.size()) << "the pump sent past the script";
    // Past the end of the script the pump gets a plain error, 10022, which makes it stop. Without
    // that, a pump that sends too often could loop here instead of failing the test.
    const Answer a = k < s->answers.size() ? s->answers[k] : Answer{-1, 10022, 0};
    *sent = a.sent;
    *error = a.error;
    return a.result;
}

// The unsent bytes of every queued chunk, front first.
std::vector<std::string> queued(CommConnection& c) {
    std::vector<std::string> out;
    for (CommOutChunk* k = c.out.first; k; k = k->next)
        out.emplace_back(reinterpret_cast<char*>(k->data() + k->offset), size_t(k->length - k->offset));
    return out;
}

class CommSendPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines.clear();
        c.init(0);
    }
    // Chunks left unsent belong to the connection's queue and are freed here.
    void TearDown() override { c.out.release(); }
    void enqueue(const std::string& bytes) { c.out.append(bytes.data(), i32(bytes.size()), kCommBlockBytes); }

    CommConnection c;
};

TEST_F(CommSendPumpTest, EverySocketAnswer) {
    constexpr i32 kPending = plat::WSA_IO_PENDING;
    // The fields from name to answers are the input, the others the expected outcome. Here offered
    // holds the bytes of each send call and left holds the unsent bytes of each chunk that stays
    // queued.
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        i32 reason;
        std::vector<Answer> answers;
        std::vector<std::string> offered;
        std::vector<std::string> left;
        u8 busy;
        u8 send_failed;
        i32 bytes_in_flight;
        i32 sends_in_flight;
        std::vector<std::string> log;
    };
    // In the partial case 4 of the 6 bytes of "abcdef" go out, so "ef" is offered next and pends.
    // A pending chunk leaves the queue and counts as in flight, which gives 4 + 2 = 6 bytes and 2
    // sends, while busy holds back "gh". A full socket also sets busy but keeps its chunk and
    // counts nothing. Sends that finish at once still count until their completions arrive.
    const Case cases[] = {
        {"sent at once, one chunk after the other",
         {"abc", "de"},
         kCommFlushWrite,
         {{0, 0, 3}, {0, 0, 2}},
         {"abc", "de"},
         {},
         0,
         0,
         5,
         2,
         {"[sending message, finish immediately]", "[sending message, finish immediately]"}},
        {"a partial send keeps the rest, which then pends",
         {"abcdef", "gh"},
         kCommFlushEvent,
         {{0, 0, 4}, {-1, kPending, 0}},
         {"abcdef", "ef"},
         {"gh"},
         1,
         0,
         6,
         2,
         {"[send during event, finish partially, queue out partial message]", "[send during event, pend success]"}},
        {"a full socket keeps the chunk and waits for a completion",
         {"abc"},
         kCommFlushConnected,
         {{-1, plat::WSAEWOULDBLOCK, 0}},
         {"abc"},
         {"abc"},
         1,
         0,
         0,
         0,
         {"[send message after connect busy, too many messages pending]"}},
        {"a reset drops every queued chunk",
         {"abc", "de"},
         kCommFlushCompletion,
         {{-1, plat::WSAECONNRESET, 0}},
         {"abc"},
         {},
         0,
         1,
         0,
         0,
         {"[flush send message fail, connection reset]"}},
        {"an abort counts as a reset",
         {"abc"},
         kCommFlushWrite,
         {{-1, plat::WSAECONNABORTED, 0}},
         {"abc"},
         {},
         0,
         1,
         0,
         0,
         {"[sending message fail, connection reset]"}},
        {"any other error keeps the chunk and the connection free",
         {"abc"},
         kCommFlushWrite,
         {{-1, plat::WSAEINVAL, 0}},
         {"abc"},
         {"abc"},
         0,
         0,
         0,
         0,
         {"[sending message fail, errno=10022]"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        lines.clear();
        // A case may leave chunks behind, such as "gh" after the partial send, so the queue is
        // emptied before the connection is set up afresh.
        c.out.release();
        c.init(0);
        for (const std::string& chunk : k.chunks) enqueue(chunk);
        ScriptedSocket socket{k.answers, {}};
        comm_pump_sends({&socket, &c, &scripted_send, &capture, 1000}, k.reason);
        EXPECT_EQ(socket.offered, k.offered);
        EXPECT_EQ(queued(c), k.left);
        EXPECT_EQ(c.busy, k.busy);
        EXPECT_EQ(c.send_failed, k.send_failed);
        EXPECT_EQ(c.bytes_in_flight, k.bytes_in_flight);
        EXPECT_EQ(c.sends_in_flight, k.sends_in_flight);
        EXPECT_EQ(lines, k.log);
    }
}

TEST_F(CommSendPumpTest, ABusyConnectionOrAnEmptyQueueSendsNothing) {
    // The script is empty, so a single send would already fail inside scripted_send. The first
    // pump finds no chunk; the second finds one but must respect busy.
    ScriptedSocket socket;
    comm_pump_sends({&socket, &c, &scripted_send, &capture, 1000}, kCommFlushWrite);
    enqueue("abc");
    c.busy = 1;
    comm_pump_sends({&socket, &c, &scripted_send, &capture, 1000}, kCommFlushWrite);
    EXPECT_TRUE(socket.offered.empty());
    EXPECT_EQ(queued(c), std::vector<std::string>{"abc"});
}

TEST_F(CommSendPumpTest, CompletionsBookTheConnection) {
    enqueue("abc");
    c.busy = 1;
    c.bytes_in_flight = 10;
    c.sends_in_flight = 2;
    // A pending send completed: the connection is free and is flushed again.
    EXPECT_TRUE(comm_send_completed(&c, 0, plat::WSA_IO_PENDING, 4, &capture, 1000));
    EXPECT_EQ(c.busy, 0);
    EXPECT_EQ(c.bytes_in_flight, 6);
    EXPECT_EQ(c.sends_in_flight, 1);
    // The last send in flight: both counters end at 0 whatever the bytes said.
    EXPECT_TRUE(comm_send_completed(&c, 0, 0, 4, &capture, 1000));
    EXPECT_EQ(c.bytes_in_flight, 0);
    EXPECT_EQ(c.sends_in_flight, 0);
    // Two good completions give one line: the third argument was nonzero in the first call and 0
    // in the second, and a zero there stays silent.
    EXPECT_EQ(lines, std::vector<std::string>{"[async send message finish]"});

    // The connection is gone: nothing to flush.
    EXPECT_FALSE(comm_send_completed(nullptr, 0, 0, 4, &capture, 1000));

    lines.clear();
    c.busy = 1;
    // An ordinary error frees the connection and keeps the queue, but returns false, so it does
    // not ask for another flush. The reset that follows drops the queue and marks the connection
    // as failed.
    EXPECT_FALSE(comm_send_completed(&c, plat::WSAEINVAL, 0, 4, &capture, 1000));
    EXPECT_EQ(c.busy, 0);
    EXPECT_EQ(queued(c), std::vector<std::string>{"abc"});
    EXPECT_FALSE(comm_send_completed(&c, plat::WSAECONNRESET, 0, 4, &capture, 1000));
    EXPECT_TRUE(queued(c).empty());
    EXPECT_EQ(c.send_failed, 1);
    // The connection may already be gone when its completion arrives. The failure is still logged,
    // and no connection state is touched.
    EXPECT_FALSE(comm_send_completed(nullptr, plat::WSAECONNABORTED, 0, 4, &capture, 1000));
    EXPECT_EQ(lines, (std::vector<std::string>{"[async send message fails, 10022]",
                                               "[async send message fails, connection reset]",
                                               "[async send message fails, connection reset]"}));
}

// The finish line needs a level greater than 501, so 501 is silent and 502 prints. A null callback
// is accepted at any level; the third argument is 1 so that the line would otherwise be written.
TEST_F(CommSendPumpTest, ALineNeedsALevelAboveItsThreshold) {
    comm_send_completed(nullptr, 0, 1, 0, &capture, 501);
    comm_send_completed(nullptr, 0, 1, 0, nullptr, 1000);
    EXPECT_TRUE(lines.empty());
    comm_send_completed(nullptr, 0, 1, 0, &capture, 502);
    EXPECT_EQ(lines, std::vector<std::string>{"[async send message finish]"});
}

}  // namespace
