#pragma once
// One block of tracked memory with its size.
#include "engine/base/types.h"

class Blob {
public:
    Blob() = default;
    ~Blob();
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;

    // Each of these first releases what the blob held. New bytes carry the
    // tracked heap's fill, not zeros.
    void init(i32 n);
    void init_empty();
    void init_copy(const Blob& other);
    void assign(const Blob& other);
    void resize(i32 n);

    u8* get_data() const { return data; }
    i32 get_size() const { return size; }

private:
    u8* data = nullptr;
    i32 size = 0;
};
