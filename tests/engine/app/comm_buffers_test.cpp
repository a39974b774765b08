/*
 * Tests the byte containers for network traffic. A receive buffer hands out a pointer with peek,
 * and while it is held, bytes that do not fit in place are kept aside until unhold joins them on.
 * The outgoing queue keeps popped chunks for reuse, and the scratch ring hands out fixed slots in
 * turn. The tests read public fields as well as results, so a change of the internal layout can
 * break them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/comm_out_queue.h"
#include "engine/app/comm_recv_buffer.h"
#include "engine/app/comm_scratch.h"

namespace {

// Copies the bytes out, but its peek leaves the buffer held, so a later append may go aside.
std::string unconsumed(CommRecvBuffer& b) {
    i32 n;
    u8* p = b.peek(&n);
    return p ? std::string(reinterpret_cast<char*>(p), size_t(n)) : std::string();
}

TEST(CommRecvBuffer, HeldBufferNeverMovesAndSideBytesFollowOnUnhold) {
    CommRecvBuffer b;
    b.init();
    ASSERT_TRUE(b.append(reinterpret_cast<const u8*>("hello"), 5));
    i32 n;
    u8* p = b.peek(&n);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(b.holding, 1);
    // Room behind the write position is used in place; more goes aside.
    std::string big(size_t(b.capacity), 'x');
    ASSERT_TRUE(b.append(reinterpret_cast<const u8*>(big.data()), i32(big.size())));
    EXPECT_EQ(b.buffer + b.read, p);
    EXPECT_EQ(b.side_length, i32(big.size()));
    b.consume(2);
    ASSERT_TRUE(b.unhold());
    EXPECT_EQ(b.holding, 0);
    EXPECT_EQ(b.side, nullptr);
    EXPECT_EQ(unconsumed(b), "llo" + big);
    b.consume(1 << 30);  // never past the write position
    EXPECT_EQ(b.read, b.write);
    EXPECT_EQ(b.peek(&n), nullptr);
    b.release();
    EXPECT_EQ(b.buffer, nullptr);
}

TEST(CommRecvBuffer, CompactsBeforeGrowingAndRefusesPastItsLimit) {
    CommRecvBuffer b;
    b.init();
    std::string chunk(1000, 'a');
    ASSERT_TRUE(b.append(reinterpret_cast<const u8*>(chunk.data()), 1000));
    const i32 capacity = b.capacity;
    b.consume(1000);
    // With 1000 bytes consumed, at most capacity - 1000 are free behind the write position, so
    // capacity - 10 bytes fit only once the space at the front is used again.
    std::string fill(size_t(capacity), 'b');
    ASSERT_TRUE(b.append(reinterpret_cast<const u8*>(fill.data()), capacity - 10));
    EXPECT_EQ(b.capacity, capacity);  // moved to the front, not grown
    EXPECT_EQ(b.read, 0);

    std::string huge(size_t(CommRecvBuffer::kMaxBytes) + 1, 'z');
    EXPECT_FALSE(b.append(reinterpret_cast<const u8*>(huge.data()), i32(huge.size())));
    EXPECT_EQ(b.write - b.read, capacity - 10);  // nothing kept of the refused bytes
    i32 n;
    b.peek(&n);
    EXPECT_FALSE(b.append(reinterpret_cast<const u8*>(huge.data()), i32(huge.size())));  // held: side limit too
    b.release();
}

std::string front(CommOutQueue& q) {
    i32 n;
    u8* p = q.peek(&n);
    return std::string(reinterpret_cast<char*>(p), size_t(n));
}

TEST(CommOutQueue, ChunksAreReusedFromTheFreeList) {
    CommOutQueue q;
    q.init();
    u8* a = q.append("first", 5, 2092);
    q.append("second", 6, 2092);
    i32 n;
    EXPECT_EQ(front(q), "first");
    q.consume(2);
    EXPECT_EQ(front(q), "rst");
    q.pop();
    EXPECT_EQ(front(q), "second");
    // The popped chunk serves the next append that fits it.
    EXPECT_EQ(q.append(nullptr, 100, 2092), a);
    std::string big(5000, 'b');
    EXPECT_NE(q.append(big.data(), 5000, 2092), a);
    q.clear();
    EXPECT_EQ(q.peek(&n), nullptr);
    EXPECT_EQ(n, 0);
    q.release();
}

TEST(CommScratchRing, SlotsWrapAndLargeRequestsComeFromTheAllocator) {
    CommScratchRing r;
    r.init();
    EXPECT_EQ(r.get(10), r.ring[0]);
    EXPECT_EQ(r.get(4184), r.ring[1]);  // two slots
    EXPECT_EQ(r.cursor, 3);
    // One byte over 2092 takes a second slot: the cursor goes from 3 to 5, and the next two single
    // slots, 5 and 6, bring it round to 0.
    EXPECT_EQ(r.get(2093), r.ring[3]);
    EXPECT_EQ(r.get(2092), r.ring[5]);
    EXPECT_EQ(r.get(2092), r.ring[6]);
    EXPECT_EQ(r.cursor, 0);
    r.cursor = 6;
    EXPECT_EQ(r.get(3000), r.ring[0]);  // would reach past slot 6
    // 4185 is one byte more than two slots hold, so this memory must lie outside the ring, and the
    // write below touches its last byte.
    u8* outside = r.get(4185);
    EXPECT_TRUE(outside < &r.ring[0][0] || outside >= &r.ring[0][0] + sizeof r.ring);
    outside[4184] = 1;
    r.release(outside);
    r.release(r.ring[2]);  // a ring slot is not freed
}

}  // namespace
