#pragma once
// A stack of fixed-size records: a push copies the record in, a pop copies
// it out. The room grows by 12 records at a time and is never given back, so
// a stack that has reached its depth once pushes and pops without touching
// the heap again (the expression evaluators run on it every frame).
#include "engine/base/types.h"

class StackT {
public:
    static constexpr i32 kGrowStep = 12;

    StackT() = default;
    ~StackT() { release(); }
    StackT(const StackT&) = delete;
    StackT& operator=(const StackT&) = delete;

    // Sets the record size; an earlier content is dropped, its room kept
    // when the size is unchanged.
    void init(i32 record_size);
    void release();
    // Makes room for `records` without changing the content.
    void reserve(i32 records);
    // Makes room for exactly `records` (a stack whose depth is known, such
    // as an expression's operands, needs no spare step of large records).
    void reserve_exact(i32 records);

    void push(const void* record);
    // Adds a record left as the room held it and gives it, for a caller
    // that fills the record in place.
    void* push_slot();
    // Copies the top record out (when `record` is not null) and drops it;
    // false on an empty stack.
    bool pop(void* record);
    // The top record, or record n from the bottom (1-based); null outside.
    void* top() const { return count ? at(count) : nullptr; }
    void* get(i32 n) const { return n >= 1 && n <= count ? at(n) : nullptr; }
    void clear() { count = 0; }
    bool empty() const { return count == 0; }

    i32 count = 0;
    i32 capacity = 0;
    i32 record_size = 0;

private:
    u8* at(i32 n) const { return body + size_t(n - 1) * size_t(record_size); }
    void set_room(i32 records);

    u8* body = nullptr;
};
