#pragma once
// dBASE III tables, read in place from a .DBF file or from a table image in
// memory (a game set item). Records are handed out by 1-based number as a
// pointer to their field data, just past the deletion-flag byte; fields are
// fixed-width text that the table readers convert themselves.
//
// A table whose header promises more than the file or image holds (header
// length, record length or record count beyond its end) is fatal, naming the
// table, so that no record pointer ever leads past the bytes present.
#include "engine/base/file.h"
#include "engine/base/types.h"

#pragma pack(push, 1)
struct DbfHeader {
    u8 version;
    u8 date[3];
    u32 record_count;
    u16 header_length;  // bytes before the first record
    u16 record_length;  // deletion flag included
    u8 reserved[20];
};

// For type 'N' the length is the byte at 16 and the decimal count the byte at
// 17; for every other type the length is the u16 over both.
struct DbfFieldDescriptor {
    char name[11];
    char type;
    u32 displacement;  // position in the record, the deletion flag being 0
    u8 length;
    u8 decimals;
    u8 reserved[14];
};
#pragma pack(pop)
static_assert(sizeof(DbfHeader) == 32, "the dBASE header is 32 bytes");
static_assert(sizeof(DbfFieldDescriptor) == 32, "a dBASE field descriptor is 32 bytes");

class DataBase {
public:
    DataBase() {}
    ~DataBase();
    DataBase(const DataBase&) = delete;
    DataBase& operator=(const DataBase&) = delete;

    // Clears the state and opens the path when one is given.
    void init(const char* path = nullptr, bool all_in_memory = false, bool with_descriptors = false);

    // With all records in memory the file is closed after reading them;
    // otherwise it stays open and records are read one at a time.
    void open(const char* path, bool all_in_memory, bool with_descriptors);
    // Over a table image of `size` bytes that must stay valid while the table
    // is used; `name` names the table in error messages.
    void open_mem(const void* image, i32 size, bool with_descriptors, const char* name);
    // Frees the buffers; the file is closed by the next open or the destructor.
    void close();

    // Record n (below 1: the current record), null outside 1..record count.
    // Valid until the next read of the same table.
    const char* read(i32 n);

    i32 record_count() const { return i32(header.record_count); }
    i32 header_length() const { return header.header_length; }
    i32 record_length() const { return header.record_length; }
    // Bytes of field data per record.
    i32 record_size() const { return i32(header.record_length) - 1; }

    // Descriptor queries; field names are compared without regard to case.
    i32 field_count() const { return descriptors ? n_fields : -1; }
    char field_type(const char* name) const;  // 0 when no field has the name
    i32 field_offset(const char* name) const;
    i32 field_length(const char* name) const;
    i32 field_decimals(const char* name) const;
    const DbfFieldDescriptor* field_descriptor(i32 i) const;

    // Writers: each writes a complete new file from a table whose descriptors
    // and records are all in memory (otherwise fatal "Cannot write DataBase").
    void write(const char* path);
    // `record` is one record's field data (record_size() bytes).
    void write_append(const char* record, const char* path);
    void write_delete(i32 n, const char* path);
    // Appends the field, filled with spaces, to the written file and to the
    // table in memory.
    void write_add_field(const DbfFieldDescriptor& descriptor, const char* path);
    void add_field(const char* name, char type, i32 length, i32 decimals, const char* path);
    void write_remove_field(const char* name, const char* path);

    // State, in the order the system keeps it.
    File file;
    DbfHeader header = {};
    u8* record_buffer = nullptr;
    i32 current_record = 1;
    i32 record_in_buffer = -1;
    u8* records = nullptr;  // field data of record 1; record n lies record_length further per step
    bool owns_records = false;
    DbfFieldDescriptor* descriptors = nullptr;
    i32 n_fields = 0;

private:
    bool check_layout(u64 bytes, const char* name);
    void read_failed(const char* path);
    void load_descriptors(const u8* bytes);
    const DbfFieldDescriptor* find_field(const char* name) const;
    bool writable();
    const u8* record_data(i32 n) const { return records + size_t(n - 1) * header.record_length; }
    // Writes a table file: the header (its header length set from the field
    // count), the descriptors, 0x0D, each record as a space and its field
    // data (`count` records of `data_size` bytes back to back), and 0x1A.
    void write_table(const char* path, DbfHeader head, const DbfFieldDescriptor* fields, i32 field_total,
                     const u8* field_data, i32 count, i32 data_size);
};
