#pragma once
// The game's hook tables are plain records of function pointers that a
// lower floor calls without asking whether a hook is there: a hook added to
// a table but left out of the floor above's answers is a null call. This
// check copies a table's slots out and names every empty one by place.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

template <typename Table>
void expect_every_hook_filled(const Table& table, const char* what) {
    using Hook = void (*)();
    static_assert(sizeof(Table) % sizeof(Hook) == 0, "a hook table holds function pointers only");
    constexpr size_t kCount = sizeof(Table) / sizeof(Hook);
    Hook slots[kCount];
    std::memcpy(slots, &table, sizeof slots);
    for (size_t i = 0; i < kCount; ++i) EXPECT_NE(slots[i], nullptr) << what << " hook " << i << " is empty";
}
