/*
 * Serves length-prefixed items from one file, either out of a loaded copy or by seeking at each
 * request. Opening picks the mode and the buffer that later reads depend on. The record-addressed
 * calls first turn a record number into a file offset through the linked table. Item offsets are
 * checked against the file size before the item is touched. A returned pointer leads into the
 * container's buffer, so a later read may overwrite it and close ends its use.
 */
#include "engine/base/res_db.h"

#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/byte_order.h"

namespace {}  // namespace

ResDb::~ResDb() { close(); }

void ResDb::damaged(const char* why) { error.fatal("Resource file %s is damaged: %s.", file.name, why); }

void ResDb::open(const char* path, bool whole, bool shared) {
    if (is_open) close();
    // Without a table linked_field answers null, so a container opened this way serves reads by
    // offset only.
    table = nullptr;
    field_offset = 0;
    if (!file.open(path, true, false)) return;
    whole_in_memory = whole;
    shared_buffer = shared && !whole;
    if (whole) {
        const u32 size = file.size();
        if (size > 0x7FFFFFFF) return damaged("larger than 2 GB");
        data = static_cast<u8*>(MEM_ALLOC(size > 0 ? i32(size) : 1));
        data_size = i32(size);
        if (size > 0 && !file.read(data, i32(size))) {
            error.fatal("Error reading file %s", path);
            return;
        }
        file.close();
    } else {
        data = shared_buffer ? shared_read_buffer() : nullptr;
        data_size = shared_buffer ? SHARED_READ_BUFFER_SIZE : 0;
    }
    is_open = true;
}

void ResDb::open_linked(const char* path, DataBase* linked, i32 offset, bool shared) {
    if (is_open) close();
    if (!file.open(path, true, false)) return;
    table = linked;
    field_offset = offset;
    whole_in_memory = false;
    shared_buffer = shared;
    data = shared ? shared_read_buffer() : nullptr;
    data_size = shared ? SHARED_READ_BUFFER_SIZE : 0;
    is_open = true;
}

void ResDb::close() {
    // The shared buffer is static storage, not a heap block, so it must not reach MEM_DEL.
    if (data && data != shared_read_buffer()) MEM_DEL(data);
    data = nullptr;
    data_size = 0;
    file.close();
    is_open = false;
    whole_in_memory = false;
    shared_buffer = false;
}

u8* ResDb::read(u32 offset) {
    if (!is_open) return nullptr;
    if (!whole_in_memory) return read_from_file(offset);
    const u64 size = u64(data_size);
    // The sum is made in 64 bits: in 32, offset 0xFFFFFFFE plus 4 would wrap to 2 and pass the
    // test.
    if (u64(offset) + 4 > size) {
        damaged("an item offset lies past the end of the file");
        return nullptr;
    }
    const u32 length = get32(data + offset);
    if (u64(offset) + 4 + length > size) {
        damaged("an item runs past the end of the file");
        return nullptr;
    }
    return data + offset + 4;
}

u8* ResDb::read_from_file(u32 offset) {
    const u64 size = file.size();
    if (u64(offset) + 4 > size) {
        damaged("an item offset lies past the end of the file");
        return nullptr;
    }
    file.seek(i32(offset));
    const u32 length = u32(file.read_long());
    if (u64(offset) + 4 + length > size) {
        damaged("an item runs past the end of the file");
        return nullptr;
    }
    if (shared_buffer) {
        if (length > u32(SHARED_READ_BUFFER_SIZE)) {
            error.fatal("Item at %u of %s does not fit the shared read buffer.", offset, file.name);
            return nullptr;
        }
    } else if (!data || u32(data_size) < length) {
        // The container's own buffer only grows: after a 500-byte item, a 200-byte one reuses the
        // block and data_size stays 500.
        const i32 grown = length > 0 ? i32(length) : 1;
        data = static_cast<u8*>(MEM_RESIZE(data, grown));
        data_size = grown;
    }
    if (!file.read(data, i32(length))) return nullptr;
    return data;
}

const char* ResDb::linked_field(i32 n, i32 width) {
    // The whole field must lie inside the record: offset 10 with width 4 needs records of at least
    // 14 bytes.
    if (!is_open || !table || field_offset < 0 || i64(field_offset) + width > table->record_size()) return nullptr;
    const char* record = table->read(n);
    return record ? record + field_offset : nullptr;
}

u8* ResDb::read_for_record(i32 n) {
    const char* field = linked_field(n, 4);
    // Blank is tested before decoding, since four spaces read as a number would be offset
    // 0x20202020.
    if (!field || std::memcmp(field, "    ", 4) == 0) return nullptr;
    const u32 offset = get32(reinterpret_cast<const u8*>(field));
    return whole_in_memory ? read(offset) : read_from_file(offset);
}

ResDb* ResDb::seek_for_record(i32 n) {
    // The field is eight bytes wide here, but only its first four give the offset.
    const char* field = linked_field(n, 8);
    if (!field || std::memcmp(field, "        ", 8) == 0 || !file.is_open()) return nullptr;
    const u32 offset = get32(reinterpret_cast<const u8*>(field));
    if (u64(offset) + 4 > file.size()) {
        damaged("an item offset lies past the end of the file");
        return nullptr;
    }
    // Skips the length field, so an item at offset 100 leaves the file at 104, on its first data
    // byte.
    file.seek(i32(offset) + 4);
    return this;
}
