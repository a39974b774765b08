#include "engine/app/comm_event_set.h"

#include <gtest/gtest.h>

#include "engine/app/comm_server.h"
#include "platform/net.h"

namespace {

TEST(CommEventSet, RangesBlocksAndWaitResults) {
    CommServer a(24), b(24);
    CommServer* servers[2] = {&a, &b};
    CommEventSet set;
    set.init(1, nullptr, 2, servers, 1, nullptr);
    EXPECT_EQ(set.count, 4);
    EXPECT_EQ(set.first_server, 1);
    EXPECT_EQ(set.first_async, 3);
    EXPECT_EQ(set.first_block, 4);
    EXPECT_EQ(set.find_server(&b), 2);
    EXPECT_EQ(set.server_block_start(&a), -1);

    // Blocks follow each other in server order.
    EXPECT_EQ(set.resize_server_block(&b, 1), 4);
    plat::Event* b_block = set.get_handle(4);
    EXPECT_EQ(set.resize_server_block(&a, 2), 4);
    EXPECT_EQ(set.count, 7);
    EXPECT_EQ(set.server_block_start(&b), 6);
    EXPECT_EQ(set.get_handle(6), b_block);
    EXPECT_EQ(set.resize_server_block(&a, 0), 4);
    EXPECT_EQ(set.get_handle(4), b_block);
    EXPECT_EQ(set.count, 5);

    // Wait results: a completion routine or an extra handle counts as
    // handled; a window message or the time-out as nothing; a failure passes.
    EXPECT_EQ(set.dispatch(CommEventSet::kWaitIoCompletion, 10), 1);
    EXPECT_EQ(set.dispatch(CommEventSet::kWaitTimeout, 10), 0);
    EXPECT_EQ(set.dispatch(u32(set.count), 10), 0);
    EXPECT_EQ(set.reserve_extra(1), set.count);
    EXPECT_EQ(set.dispatch(u32(set.count), 10), 1);
    EXPECT_EQ(set.extra, 0);
    EXPECT_EQ(set.dispatch(u32(set.count) + 1, 10), i32(set.count) + 1);
    EXPECT_EQ(set.dispatch(0xFFFFFFFFu, 10), -1);
    // Inactive owners are not called.
    EXPECT_EQ(set.dispatch(1, 10), 1);
    EXPECT_EQ(set.dispatch(4, 10), 1);

    // Nothing signalled: the wait times out.
    EXPECT_EQ(set.wait(5), 0);
    set.get_handle(0)->set();
    EXPECT_EQ(set.wait(1000), 1);
    EXPECT_EQ(set.replace_handle(99, nullptr), -1);
    set.release();
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.handles, nullptr);
}

}  // namespace
