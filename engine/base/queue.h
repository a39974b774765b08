#pragma once
// A growable byte buffer with a read position, in steps of 4096 bytes so
// that gathering many small pieces does not resize every time.
#include "engine/base/types.h"

class VQueue {
public:
    static constexpr i32 kStep = 4096;

    VQueue() = default;
    ~VQueue();
    VQueue(const VQueue&) = delete;
    VQueue& operator=(const VQueue&) = delete;

    // Both first release what the queue held.
    void init(i32 capacity);
    void init_copy(const VQueue& other);
    void reserve(i32 n);
    // Room for n more bytes at the end, counted as used; the caller fills it.
    u8* reserve_back(i32 n);
    void append(const VQueue& other);
    void assign(const VQueue& other);
    i32 remove_front(i32 n);
    void clear();
    void swap(VQueue& other);
    i32 length() const { return used; }

    u8* bytes() const { return data; }
    i32 get_capacity() const { return capacity; }
    u8* read_pointer() const { return read; }
    void set_read_pointer(u8* p) { read = p; }

private:
    u8* data = nullptr;
    i32 capacity = 0;
    i32 used = 0;
    u8* read = nullptr;
};
