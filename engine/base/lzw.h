#pragma once
// Variable-width LZW coder and the packed files built on it.
//
// Codes are 9 to 15 bits wide, written least significant bit first. 0-255
// stand for single bytes; 256 ends the stream, 257 widens the codes by one
// bit, 258 empties the table and starts again at 9 bits; 259 is the first
// code assigned to a string. A packed single file is the bare bit stream of
// its content, with no header.
//
// Readers of packed data are bounded: a stream that ends early, refers to a
// code not yet defined or grows the table past its size is rejected (-1),
// never decoded past the bytes given or into more than the room given.
#include "engine/base/types.h"

// Bit sink and source. The base only counts, so that the packed size can be
// learned before any memory is set aside.
class BitStream {
public:
    BitStream() = default;
    virtual ~BitStream() {}

    virtual u32 get_bits(i32 n);
    virtual void put_bits(u32 value, i32 n);

    // Bits read or written so far.
    i32 total = 0;
    // Set when a read or write would have passed the end of the memory.
    bool overrun = false;
};

// Bits in a memory block: bit i is bit (i mod 8) of byte (i div 8).
class BitMemStream : public BitStream {
public:
    BitMemStream(void* memory, i32 bytes) {
        buffer = static_cast<u8*>(memory);
        size = bytes;
    }

    u32 get_bits(i32 n) override;
    // Sequential writes: each clears whatever lay beyond its bits within the
    // 32-bit word it touches (as far as the block reaches).
    void put_bits(u32 value, i32 n) override;

    u8* buffer;  // not owned
    i32 size;    // bytes of the block
};

#pragma pack(push, 1)
struct LzwCode {
    i16 code;  // -1: empty slot
    u16 prefix;
    u8 character;
};
#pragma pack(pop)

class Lzw {
public:
    static constexpr i32 table_size = 35023;  // prime, for the double hashing
    static constexpr u16 code_end = 256;
    static constexpr u16 code_widen = 257;
    static constexpr u16 code_restart = 258;
    static constexpr u16 code_first = 259;

    Lzw() = default;
    ~Lzw() { free_tables(); }

    void alloc_tables();
    void free_tables();
    void reset();

    // Codes n bytes into the stream; returns the stream's bit count.
    i32 compress(const u8* data, i32 n, BitStream& stream);
    // Decodes up to code 256 into the destination (null: only counts, up to
    // `capacity` bytes when it is above 0). Returns the byte count, or -1 for
    // a damaged stream or one whose output would not fit in `capacity` bytes.
    i32 expand(BitStream& stream, u8* destination, i32 capacity);

    i32 compressed_size(const void* data, i32 n);
    // -1 when the buffer of `buffer_size` bytes is too small.
    i32 compress_to(const void* data, i32 n, void* buffer, i32 buffer_size);
    i32 expand_from(const void* packed, i32 packed_size, void* destination, i32 capacity);

    i32 find_slot(u16 prefix, u8 character);
    // Pushes the string of `code` from `position` on, last character first;
    // returns the position after it, or -1 when it would not fit the stack.
    i32 decode_string(i32 position, u16 code);

    LzwCode* codes = nullptr;
    u8* stack = nullptr;
    // The string length and first byte of each assigned code.
    u16* lengths = nullptr;
    u8* firsts = nullptr;
    u16 next_code = 0;
    i32 width = 0;
    u16 limit = 0;
};

// One record of a packed archive's or index's directory (158 bytes on disk).
struct LzwDirEntry {
    static constexpr i32 disk_size = 158;
    char folder[100];  // relative path ending in '\', empty for the start folder
    char name[50];
    u32 offset;
    u32 size;
};

class File;

class LzwFile {
public:
    LzwFile() = default;
    ~LzwFile();

    // Replaces a packed file by its content (the output name: lzw_file.cpp).
    // A damaged packed file is fatal, naming it.
    i32 expand_file(const char* path);

    // Packing tool functions.
    void pack_file(const char* name);
    void pack_archive(const char* archive_path);
    void pack_index(const char* index_path);
    // 1 done; 0 when the archive cannot be opened or a folder cannot be
    // entered; -1 when the archive is shorter than its directory or damaged.
    i32 unpack_archive(const char* archive_path);

    // Walk of the tree below the working folder; `folder` is the relative
    // path of the folder walked ("" or ending in '\').
    i32 count_files(const char* folder);
    void pack_tree(File& archive, const char* folder, i32& index);
    void pack_tree_separate(const char* folder, i32& index, u32& offset);

    i32 file_count = 0;
    LzwDirEntry* directory = nullptr;
    Lzw coder;

private:
    // The archive or index being written, left out of the walk (canonical path).
    const char* skip = nullptr;

    void free_directory();
    void alloc_directory(i32 count);
    void write_directory(File& out);
};
