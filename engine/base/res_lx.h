#pragma once
// Read-only resource containers of named items behind an index.
//
// File layout (little-endian): the item count N, then N + 1 index records of
// a NUL-terminated name and a u32 file offset, then the items back to back.
// Record i names item i and holds the offset of its first byte; record N + 1
// only holds the end of the data. ResLX (this file) has a u32 count and
// 34-byte names; ResX (res_x.h) a 16-bit count and 9-byte names.
//
// Items are found by name through a sorted copy of the index and read by
// their 1-based number, either from the open file through a one-item buffer
// or from the whole container loaded at opening. A damaged container (index
// beyond the file, offsets decreasing or past its end, an absurd count) is
// fatal, naming the file.
#include "engine/base/file.h"
#include "engine/base/types.h"

// The common read buffer that containers opened with the shared-buffer flag
// read their items into: an item read there is valid only until the next read
// by any user of the buffer.
constexpr i32 SHARED_READ_BUFFER_SIZE = 65536;
u8* shared_read_buffer();

// The body that both container formats share; only the widths differ.
class ResIndexed {
public:
    using CompareFn = int (*)(const void*, const void*);

    ResIndexed(i32 count_width, i32 name_width, CompareFn compare);
    ~ResIndexed();
    ResIndexed(const ResIndexed&) = delete;
    ResIndexed& operator=(const ResIndexed&) = delete;

    // The whole-in-memory flag wins over the shared-buffer flag.
    void open(const char* path, bool whole_in_memory, bool shared_buffer);
    // For readers whose caller treats a bad container as a missing one: a
    // missing or damaged container is reported on stderr by name and left
    // closed instead of ending the program. Answers whether it opened.
    bool try_open(const char* path, bool whole_in_memory);
    void close();

    // 1-based item number of the name (case-sensitive), 0 when none.
    i32 find(const char* name);
    // The item's bytes (rules in res_lx.cpp); null for a number outside 1..N.
    u8* read(i32 n);
    u8* read_by_name(const char* name);
    // Reads the item into the caller's buffer leaving out its first `skip`
    // bytes; false when no item has the name or the rest does not fit.
    bool read_into(const char* name, void* buffer, i32 buffer_size, i32 skip);
    void set_user_buffer(void* buffer, i32 size, i32 skip);
    void clear_user_buffer();

    // Bytes of item n (0 outside 1..N); by name, 0 when none has it.
    i32 item_size(i32 n);
    i32 size_by_name(const char* name);

    void build_index();

    i32 record_width() const { return name_width + 4; }
    // The offset field of record i (1..N + 1) of the file's index.
    u32 item_offset(i32 i) const;

    // State, in the order the system keeps it.
    File file;
    u8* index = nullptr;  // N + 1 records as in the file
    u8* data = nullptr;   // whole data, item buffer or the shared buffer
    i32 item_buffer_size = 0;
    u8* sorted_index = nullptr;  // N records, offsets replaced by 0-based positions
    bool is_open = false;
    bool whole_in_memory = false;
    bool shared_buffer = false;
    i32 count = 0;
    i32 item_in_buffer = -1;  // 0-based; -1 for none
    u8* user_buffer = nullptr;
    i32 user_buffer_size = 0;
    i32 user_skip = 0;

protected:
    u8* index_record(i32 n);
    // Positions the file at item n; false when there is no such item or the
    // file was closed after loading the whole container.
    bool seek_to(i32 n, i32* size);

private:
    void damaged(const char* path, const char* why);
    void release();
    u8* read_into_user_buffer(i32 n);

    i32 count_width;
    i32 name_width;
    CompareFn compare;
    bool quiet = false;
};

#pragma pack(push, 1)
struct ResLXIndex {
    char name[34];
    u32 offset;
};
#pragma pack(pop)
static_assert(sizeof(ResLXIndex) == 38, "a ResLX index record is 38 bytes");

class ResLX : public ResIndexed {
public:
    ResLX() : ResIndexed(4, 34, &ResLX::compare_names) {}

    // Null outside 1..N.
    ResLXIndex* get_index_record(i32 n) { return reinterpret_cast<ResLXIndex*>(index_record(n)); }
    // Positions the container's file at the item's first byte for readers that
    // stream it themselves; gives its size. Null when there is no such item
    // (or the container was loaded whole and its file is closed).
    ResLX* seek_by_name(const char* name, i32* size);
    ResLX* seek_item(i32 n, i32* size);

    // Sort order of the lookup index: names byte-wise, then file position.
    static int compare_names(const void* a, const void* b);
};
