#pragma once
// Many short texts stored back to back in blocks of 4000 bytes, released all
// at once. The blocks come from the runtime allocator, not the tracked heap:
// a pool of thousands of texts costs one allocation per block.
#include "engine/base/types.h"

class StringPool {
public:
    static constexpr i32 kBlockBytes = 4000;

    StringPool() { init(); }
    ~StringPool() { free_all(); }
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    void init();
    void free();
    void free_all();
    // Stores a copy of the text (length -1: measured) and returns it; null
    // when it cannot fit a block. A null text reserves the room only.
    char* add(const char* text, i32 length);
    // Keeps the blocks but empties them; the next text goes into the first.
    void reset();
    bool owns(const void* pointer) const;
    i32 total_used() const;

private:
    struct Block {
        Block* next;
        i32 used;
        char data[kBlockBytes];
    };

    Block* first;
    Block* current;
    Block* last;
};
