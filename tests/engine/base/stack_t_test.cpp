/*
 * Checks a stack of fixed-size records held in one growing block. Records go in by copy or by
 * filling a slot in place, and get numbers them from one at the bottom. The heap's count of blocks
 * made shows when the stack allocates.
 */
#include "engine/base/stack_t.h"

#include <gtest/gtest.h>

#include "engine/base/mem.h"

namespace {

struct Record {
    i32 a;
    float b;
    char tag[8];
};

TEST(StackT, PushesCopiesAndGrowsByWholeStepsWithoutShrinking) {
    StackT stack;
    stack.init(sizeof(Record));
    Record out{};
    EXPECT_FALSE(stack.pop(&out));
    EXPECT_EQ(stack.top(), nullptr);
    // The thirteenth push needs a second step of room, which the capacity check below relies on.
    for (i32 n = 1; n <= 13; ++n) {
        Record r{n, n * 0.5f, "x"};
        stack.push(&r);
        r.a = -1;  // the stack holds its own copy
    }
    EXPECT_EQ(stack.count, 13);
    EXPECT_EQ(stack.capacity, 2 * StackT::kGrowStep);
    EXPECT_EQ(static_cast<Record*>(stack.get(1))->a, 1);
    EXPECT_EQ(stack.get(14), nullptr);
    ASSERT_TRUE(stack.pop(&out));
    EXPECT_EQ(out.a, 13);
    EXPECT_FLOAT_EQ(out.b, 6.5f);
    stack.clear();
    EXPECT_TRUE(stack.empty());
    // Back at its depth, the stack takes no block from the heap.
    const u64 blocks = mem.blocks_made();
    for (i32 n = 0; n < 24; ++n) static_cast<Record*>(stack.push_slot())->a = n;
    EXPECT_EQ(mem.blocks_made(), blocks);
    EXPECT_EQ(static_cast<Record*>(stack.top())->a, 23);
    // The 24 records use up both steps, so room for 25 takes a third. The contents must survive
    // the move.
    stack.reserve(25);
    EXPECT_EQ(stack.capacity, 3 * StackT::kGrowStep);
    EXPECT_EQ(static_cast<Record*>(stack.get(24))->a, 23);
}

TEST(StackT, ExactRoomHoldsItsDepthAndThenGrowsBySteps) {
    StackT stack;
    stack.init(sizeof(Record));
    stack.reserve_exact(2);
    EXPECT_EQ(stack.capacity, 2);
    const u64 blocks = mem.blocks_made();
    for (i32 n = 0; n < 2; ++n) static_cast<Record*>(stack.push_slot())->a = n;
    EXPECT_EQ(mem.blocks_made(), blocks);
    stack.reserve_exact(1);  // never shrinks
    EXPECT_EQ(stack.capacity, 2);
    static_cast<Record*>(stack.push_slot())->a = 2;
    // Growth adds a step to the present capacity instead of rounding up to a multiple of the step.
    EXPECT_EQ(stack.capacity, 2 + StackT::kGrowStep);
    EXPECT_EQ(static_cast<Record*>(stack.get(1))->a, 0);
    EXPECT_EQ(static_cast<Record*>(stack.top())->a, 2);
}

}  // namespace
