// The event registry: one record per registered message or unit, found
// from the end, kept in order, and emptied when the city view is left.
#include "game/state/event_registry.h"

#include <gtest/gtest.h>

#include "engine/base/mem.h"

namespace {

TEST(EventRegistry, RecordsAreFoundByKindAndKeptInOrder) {
    const i32 blocks = mem.block_count();
    {
        EventRegistry registry;
        registry.init();
        registry.add(7, EVENT_TYPE_UNIT);
        registry.add(5, EVENT_TYPE_MESSAGE);
        registry.add(3, EVENT_TYPE_MESSAGE);
        ASSERT_EQ(registry.count(), 3);
        // Within one firm: unit records (message 0) first, then messages by id.
        EXPECT_EQ(registry.get(1)->unit_id, 7);
        EXPECT_EQ(registry.get(2)->message_id, 3);
        EXPECT_EQ(registry.get(3)->message_id, 5);
        EXPECT_EQ(registry.get(4), nullptr);
        EXPECT_EQ(registry.get(0), nullptr);

        EXPECT_EQ(registry.find(5, EVENT_TYPE_MESSAGE), 3);
        EXPECT_EQ(registry.find(5, EVENT_TYPE_UNIT), 0);
        EXPECT_EQ(registry.find(0, EVENT_TYPE_UNIT), 0);  // id 0 is nobody, though unit ids of messages are 0
        registry.remove(3, EVENT_TYPE_MESSAGE);
        EXPECT_EQ(registry.count(), 2);
        EXPECT_EQ(registry.find(5, EVENT_TYPE_MESSAGE), 2);

        // Leaving the city view and entering it again starts empty.
        registry.deinit();
        EXPECT_EQ(registry.count(), 0);
        registry.init();
        EXPECT_EQ(registry.count(), 0);
        registry.add(9, EVENT_TYPE_UNIT);
    }
    EXPECT_EQ(mem.block_count(), blocks) << "records outlived the registry";
}

}  // namespace
