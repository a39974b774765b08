#pragma once
// The tracked heap: every allocation of the system goes through `mem`, tagged
// with the caller's file and line, guarded before and after its data and kept
// in one list, so that overwrites and damaged links end the program with a
// message naming the operation that found them.
#include <new>

#include "engine/base/types.h"

// Header in front of every block's data. Its 32 bytes are validated as bytes,
// so the layout is packed exactly; address fields hold the low 32 bits of the
// addresses (the full links live in the block's prefix, see mem.cpp).
#pragma pack(push, 1)
struct MemHeader {
    u32 front_magic;
    u32 next;
    u32 previous;
    i32 size;
    u32 file;
    u16 line;
    u32 host_obj;
    u8 header_check;
    u8 address_check;
    u32 back_magic;

    void init(i32 size, const char* file, int line);
    void init_from(const MemHeader& old, i32 size, const char* file, int line);
    void seal();
    bool is_valid() const;
    void wipe();
};
#pragma pack(pop)
static_assert(sizeof(MemHeader) == 32, "the block header is 32 bytes");

struct MemTail {
    u8 bytes[4];
    void init();
    bool is_valid() const;
    void wipe();
    void seal() {}
};

// CRC-8, polynomial 0x14B, MSB first, no reflection, no final XOR.
u8 crc8(const void* data, size_t len);

class Mem {
public:
    // What a block made without zeroing is filled with; storage kept for
    // reuse is filled with it again, so that a record made there starts as
    // one made in a new block.
    static constexpr u8 kNewBlockFill = 0xEE;

    Mem() { init(); }
    ~Mem() {}

    void init();
    void* alloc(i32 size, const char* file, int line);
    void* alloc_zero(i32 size, const char* file, int line);
    void* resize(void* ptr, i32 size, const char* file, int line);
    void* resize_keep(void* ptr, i32 keep, i32 size, const char* file, int line);
    void del(void* ptr, const char* file, int line);
    i32 get_mem_size(void* ptr);
    void set_host_obj(void* ptr, void* host, const char* file, int line);
    i32 get_free_phys();

    // The list ends, for checks: header addresses of the oldest and newest block.
    MemHeader* first_block() const { return first; }
    MemHeader* last_block() const { return last; }
    // Live blocks, walking the list (tests and diagnostics).
    i32 block_count() const;
    // Blocks made since the start: allocations and resizes that moved a
    // block. Checks compare it around a path that must not allocate.
    u64 blocks_made() const { return made; }

private:
    void* alloc_block(i32 size, const char* file, int line, bool zero);

    MemHeader* first = nullptr;
    MemHeader* last = nullptr;
    u64 made = 0;
};

extern Mem mem;

#define MEM_ALLOC(size) mem.alloc((size), __FILE__, __LINE__)
#define MEM_ALLOC_ZERO(size) mem.alloc_zero((size), __FILE__, __LINE__)
#define MEM_RESIZE(ptr, size) mem.resize((ptr), (size), __FILE__, __LINE__)
#define MEM_DEL(ptr) mem.del((ptr), __FILE__, __LINE__)

// A default-constructed object in a tracked block, tagged with the caller's
// file and line (the builtins, unlike std::source_location, are there in
// every compiler the project builds with, the fuzzers' clang included).
template <class T>
T* mem_new(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return new (mem.alloc(i32(sizeof(T)), file, line)) T();
}

// The same with one or two constructor arguments.
template <class T, class A>
T* mem_new(A a, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return new (mem.alloc(i32(sizeof(T)), file, line)) T(a);
}
template <class T, class A, class B>
T* mem_new(A a, B b, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return new (mem.alloc(i32(sizeof(T)), file, line)) T(a, b);
}

// Destroys an object made by mem_new (through a virtual destructor where
// the type has one) and frees its block; null is allowed.
template <class T>
void mem_delete(T* object, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!object) return;
    object->~T();
    mem.del(object, file, line);
}
