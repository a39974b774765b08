#pragma once
// A data file of length-prefixed items, {u32 length, length bytes}, each
// addressed by the file offset of its length field. Read from the file into
// an item buffer of its own (or the shared read buffer), or from the whole
// file loaded at opening. An item that would run past the end of the file is
// fatal, naming the file.
#include "engine/base/file.h"
#include "engine/base/types.h"

class DataBase;

class ResDb {
public:
    ResDb() {}
    ~ResDb();
    ResDb(const ResDb&) = delete;
    ResDb& operator=(const ResDb&) = delete;

    void open(const char* path, bool whole_in_memory, bool shared_buffer);
    // Opens for the record-addressed reads: the item offsets are kept in a
    // 4-byte field at `field_offset` of each record of `table`.
    void open_linked(const char* path, DataBase* table, i32 field_offset, bool shared_buffer);
    void close();

    // The container's length in bytes; 0 when it is closed.
    u64 size() { return !is_open ? 0 : whole_in_memory ? u64(data_size) : u64(file.size()); }

    // The item's bytes (behind its length); null when the container is closed.
    u8* read(u32 offset);
    // The item whose offset record n of the linked table holds; null when the
    // field is blank (four spaces) or the record does not exist.
    u8* read_for_record(i32 n);
    // Positions the file behind the length of that item; null when the field
    // is blank (eight spaces), the record does not exist or the file is closed.
    ResDb* seek_for_record(i32 n);

    // State, in the order the system keeps it.
    File file;
    bool is_open = false;
    DataBase* table = nullptr;
    i32 field_offset = 0;
    bool shared_buffer = false;
    u8* data = nullptr;
    i32 data_size = 0;
    bool whole_in_memory = false;

private:
    void damaged(const char* why);
    u8* read_from_file(u32 offset);
    const char* linked_field(i32 n, i32 width);
};
