// The event registry: one record per registered message or unit, found
// from the end, kept in order, and emptied when the city view is left.
#include "game/state/event_registry.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/base/mem.h"
#include "tests/support/heap_allocations.h"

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

// Records added in any order stay sorted (units before messages, each by
// id); a scripted event's record coming and going again takes nothing
// from the heap, its block kept from the last one.
TEST(EventRegistry, AnEventComingAgainKeepsTheOrderWithoutTheHeap) {
    const i32 blocks = mem.block_count();
    {
        EventRegistry registry;
        registry.init();
        registry.add(8, EVENT_TYPE_MESSAGE);
        registry.add(4, EVENT_TYPE_UNIT);
        registry.add(1, EVENT_TYPE_MESSAGE);
        registry.add(2, EVENT_TYPE_UNIT);
        registry.add(6, EVENT_TYPE_MESSAGE);
        // The records as "u<unit>" and "m<message>" in turn; written into a
        // buffer, so that a look allocates nothing.
        char text[64];
        const auto order = [&registry, &text] {
            i32 at = 0;
            for (i32 i = 1; i <= registry.count(); ++i) {
                const EventRecord* r = registry.get(i);
                at += std::snprintf(text + at, sizeof text - size_t(at), "%c%d ", r->message_id ? 'm' : 'u',
                                    r->message_id ? r->message_id : r->unit_id);
            }
            text[at] = 0;
            return static_cast<const char*>(text);
        };
        EXPECT_STREQ(order(), "u2 u4 m1 m6 m8 ");
        registry.add(3, EVENT_TYPE_UNIT);
        registry.remove(3, EVENT_TYPE_UNIT);
        HeapAllocations heap;
        for (int round = 0; round < 3; ++round) {
            registry.add(3, EVENT_TYPE_UNIT);
            EXPECT_STREQ(order(), "u2 u3 u4 m1 m6 m8 ");
            registry.remove(3, EVENT_TYPE_UNIT);
        }
        EXPECT_EQ(heap.made(), 0u);
        EXPECT_STREQ(order(), "u2 u4 m1 m6 m8 ");
    }
    EXPECT_EQ(mem.block_count(), blocks) << "kept blocks outlived the registry";
}

}  // namespace
