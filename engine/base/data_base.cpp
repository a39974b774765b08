/*
 * Opens dBASE tables from a file or a memory image, hands out records and writes changed copies of
 * a table. Both ways of opening fill the header, pass it through check_layout and load the
 * descriptors on request. A non-null records pointer then means that the whole table is in memory;
 * otherwise record_buffer holds one record at a time from the open file. Record pointers skip the
 * deletion flag, so offsets into field data are one less than a descriptor's displacement. The
 * writers pack field data without flags and pass it to write_table, which builds the complete
 * file.
 */
#include "engine/base/data_base.h"

#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/mem.h"

namespace {

constexpr u8 kDescriptorEnd = 0x0D;
constexpr u8 kFileEnd = 0x1A;

// With the bytes 44 and 1, an 'N' field is 44 wide with 1 decimal, while a field of another type
// is 44 + 256 = 300 wide.
i32 descriptor_length(const DbfFieldDescriptor& d) {
    return d.type == 'N' ? d.length : i32(d.length) | i32(d.decimals) << 8;
}

// Folds ASCII letters only. A stored name of 11 characters has no terminator, so the loop stops at
// the array's size.
bool same_name_nocase(const char* field, const char* name) {
    for (size_t i = 0; i < sizeof(DbfFieldDescriptor::name); ++i) {
        char a = field[i];
        char b = name[i];
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (a != b) return false;
        if (a == 0) return true;
    }
    // Reached only when 11 nonzero characters matched, so name[11] still lies within the caller's
    // string; it must be the terminator, or the name is longer than the field's.
    return name[sizeof(DbfFieldDescriptor::name)] == 0;
}

}  // namespace

DataBase::~DataBase() {
    close();
    file.close();
}

void DataBase::init(const char* path, bool all_in_memory, bool with_descriptors) {
    close();
    file.close();
    if (path) open(path, all_in_memory, with_descriptors);
}

// Computed in 64 bits so that a large record count cannot wrap past the check: a header of 97
// bytes and 3 records of 11 need 97 + 33 = 130 bytes. On failure the header is cleared, which
// leaves a record count of 0.
bool DataBase::check_layout(u64 bytes, const char* name) {
    const u64 hl = header.header_length;
    const u64 rl = header.record_length;
    const u64 end = hl + u64(header.record_count) * rl;
    if (hl >= sizeof(DbfHeader) && rl >= 1 && end <= bytes) return true;
    error.fatal("Damaged table %s.", name);
    header = {};
    return false;
}

// Relies on check_layout having run: a header length below 32 would make the subtraction wrap.
void DataBase::load_descriptors(const u8* bytes) {
    const size_t room = size_t(header.header_length) - sizeof(DbfHeader);
    const size_t width = sizeof(DbfFieldDescriptor);
    // Counts descriptors up to the 0x0D byte or until no whole one fits. A header length of 97
    // leaves 65 bytes, so two descriptors (64 bytes) fit and the third is not looked at.
    i32 n = 0;
    while (size_t(n + 1) * width <= room && bytes[size_t(n) * width] != kDescriptorEnd) ++n;
    // Room for at least one descriptor is taken, so that a table without fields still gets a block
    // and field_count can tell 0 fields from descriptors that were not loaded (-1).
    descriptors = static_cast<DbfFieldDescriptor*>(MEM_ALLOC(i32(width) * (n > 0 ? n : 1)));
    std::memcpy(descriptors, bytes, size_t(n) * width);
    n_fields = n;
}

// The retry question was answered No: the table cannot be used.
void DataBase::read_failed(const char* path) {
    error.fatal("Error reading file %s", path);
    close();
}

void DataBase::open(const char* path, bool all_in_memory, bool with_descriptors) {
    close();
    if (!file.open(path, true, false)) return;
    const u64 bytes = file.size();
    // Sizes and seek positions are passed to File as i32, hence the upper limit.
    if (bytes > 0x7FFFFFFF || bytes < sizeof(DbfHeader)) {
        error.fatal("Damaged table %s.", path);
        return;
    }
    if (!file.read(&header, i32(sizeof header))) return read_failed(path);
    if (!check_layout(bytes, path)) return;
    if (with_descriptors) {
        const i32 room = i32(header.header_length) - i32(sizeof(DbfHeader));
        // The extra byte keeps the buffer from being empty when the header has no bytes after its
        // first 32.
        std::vector<u8> raw(size_t(room) + 1);
        if (!file.read(raw.data(), room)) return read_failed(path);
        load_descriptors(raw.data());
    }
    if (all_in_memory) {
        // The product fits an i32 because check_layout has bounded it by the file size.
        const i32 size = i32(header.record_count * u32(header.record_length));
        // At least one byte is allocated, even for an empty table, because read and writable take
        // a non-null records as the sign of a table in memory.
        records = static_cast<u8*>(MEM_ALLOC(size > 0 ? size : 1));
        owns_records = true;
        // Skipping the first deletion flag puts record 1's field data at the start of the block;
        // record n then starts (n - 1) * record_length bytes further on, as record_data expects.
        file.seek(i32(header.header_length) + 1);
        if (size > 0 && !file.read(records, size)) return read_failed(path);
        file.close();
    } else {
        record_buffer = static_cast<u8*>(MEM_ALLOC(header.record_length));
    }
    current_record = 1;
    // No record has the number -1, so the first read is bound to go to the file.
    record_in_buffer = -1;
}

void DataBase::open_mem(const void* image, i32 size, bool with_descriptors, const char* name) {
    close();
    const u8* bytes = static_cast<const u8*>(image);
    // The comparison is signed, so a negative size is refused too.
    if (!bytes || size < i32(sizeof(DbfHeader))) {
        error.fatal("Damaged table %s.", name);
        return;
    }
    std::memcpy(&header, bytes, sizeof header);
    if (!check_layout(u64(size), name)) return;
    if (with_descriptors) load_descriptors(bytes + sizeof(DbfHeader));
    // Never dereferenced for a table without records, whose header may fill the image.
    const i32 first = header.record_count > 0 ? header.header_length + 1 : header.header_length;
    // The const is cast away only to share the member with owned blocks; owns_records stays false
    // so that close does not free the caller's image.
    records = const_cast<u8*>(bytes) + first;
    owns_records = false;
    current_record = 1;
    record_in_buffer = -1;
}

// Can be called repeatedly and on a table that was not opened, since each pointer is reset after
// its block is freed. Clearing the header makes later reads return null.
void DataBase::close() {
    if (record_buffer) MEM_DEL(record_buffer);
    if (descriptors) MEM_DEL(descriptors);
    if (records && owns_records) MEM_DEL(records);
    record_buffer = nullptr;
    descriptors = nullptr;
    records = nullptr;
    owns_records = false;
    n_fields = 0;
    header = {};
    current_record = 1;
    record_in_buffer = -1;
}

const char* DataBase::read(i32 n) {
    // The methods here only ever set current_record to 1, so this means record 1 unless other code
    // has changed the public field.
    if (n < 1) n = current_record;
    if (n < 1 || n > record_count()) return nullptr;
    if (records) return reinterpret_cast<const char*>(record_data(n));
    if (!record_buffer) return nullptr;
    if (n != record_in_buffer) {
        // Cleared before the read, so that a failure cannot leave a partly overwritten buffer
        // passing for the record it held before.
        record_in_buffer = -1;
        // With a header of 97 bytes and records of 11, record 3 has its field data at 97 + 2 * 11
        // + 1 = 120.
        const u64 at = u64(header.header_length) + u64(n - 1) * header.record_length + 1;
        file.seek(i32(at));
        if (!file.read(record_buffer, header.record_length)) return nullptr;
        record_in_buffer = n;
    }
    return reinterpret_cast<const char*>(record_buffer);
}

// The first match wins when names repeat. Without loaded descriptors the result is null, and the
// queries built on it answer as for an unknown name.
const DbfFieldDescriptor* DataBase::find_field(const char* name) const {
    if (!descriptors || !name) return nullptr;
    for (i32 i = 0; i < n_fields; ++i)
        if (same_name_nocase(descriptors[i].name, name)) return &descriptors[i];
    return nullptr;
}

char DataBase::field_type(const char* name) const {
    const DbfFieldDescriptor* d = find_field(name);
    return d ? d->type : 0;
}

i32 DataBase::field_offset(const char* name) const {
    const DbfFieldDescriptor* d = find_field(name);
    return d ? i32(d->displacement - 1u) : -1;
}

i32 DataBase::field_length(const char* name) const {
    const DbfFieldDescriptor* d = find_field(name);
    return d ? descriptor_length(*d) : -1;
}

i32 DataBase::field_decimals(const char* name) const {
    const DbfFieldDescriptor* d = find_field(name);
    // For other types this byte is the high half of the length, so it is not reported as decimals.
    return d && d->type == 'N' ? d->decimals : -1;
}

const DbfFieldDescriptor* DataBase::field_descriptor(i32 i) const {
    if (!descriptors || i < 0 || i >= n_fields) return nullptr;
    return &descriptors[i];
}

bool DataBase::writable() {
    if (descriptors && records) return true;
    error.fatal("Cannot write DataBase");
    return false;
}

// The header comes by value: version, date and reserved bytes carry over to the file, while the
// new lengths and count do not touch the table in memory.
void DataBase::write_table(const char* path, DbfHeader head, const DbfFieldDescriptor* fields, i32 field_total,
                           const u8* field_data, i32 count, i32 data_size) {
    // The 32-byte header, 32 bytes per field and the 0x0D byte: two fields give 97.
    head.header_length = u16(32 * field_total + 33);
    head.record_length = u16(data_size + 1);
    head.record_count = u32(count);
    std::vector<u8> out;
    out.reserve(sizeof head + size_t(field_total) * 32 + 2 + size_t(count) * size_t(data_size + 1));
    const u8* h = reinterpret_cast<const u8*>(&head);
    out.insert(out.end(), h, h + sizeof head);
    const u8* f = reinterpret_cast<const u8*>(fields);
    out.insert(out.end(), f, f + size_t(field_total) * sizeof(DbfFieldDescriptor));
    out.push_back(kDescriptorEnd);
    for (i32 i = 0; i < count; ++i) {
        // The flag is added here because field_data holds none; a space marks the record as not
        // deleted.
        out.push_back(' ');
        const u8* r = field_data + size_t(i) * size_t(data_size);
        out.insert(out.end(), r, r + data_size);
    }
    out.push_back(kFileEnd);

    File target;
    if (!target.create(path, true, false)) return;
    target.write(out.data(), i32(out.size()));
    target.close();
}

void DataBase::write(const char* path) {
    if (!writable()) return;
    const i32 size = record_size();
    // In memory the records lie record_length apart, flags between them; they are packed here to
    // record_size each, as write_table wants them.
    std::vector<u8> data(size_t(record_count()) * size_t(size));
    // Records of no field data leave the vector without storage to copy to.
    for (i32 n = 1; n <= record_count() && size > 0; ++n)
        std::memcpy(data.data() + size_t(n - 1) * size_t(size), record_data(n), size_t(size));
    write_table(path, header, descriptors, n_fields, data.data(), record_count(), size);
}

void DataBase::write_append(const char* record, const char* path) {
    if (!writable()) return;
    const i32 size = record_size();
    const i32 count = record_count();
    std::vector<u8> data(size_t(count + 1) * size_t(size));
    for (i32 n = 1; n <= count && size > 0; ++n)
        std::memcpy(data.data() + size_t(n - 1) * size_t(size), record_data(n), size_t(size));
    // The new record takes the last slot, after the existing ones. Only the file gains it; the
    // table in memory keeps its count.
    if (size > 0) std::memcpy(data.data() + size_t(count) * size_t(size), record, size_t(size));
    write_table(path, header, descriptors, n_fields, data.data(), count + 1, size);
}

// A number outside the table leaves nothing out: the table is written as it is.
void DataBase::write_delete(i32 n, const char* path) {
    if (!writable()) return;
    const i32 size = record_size();
    std::vector<u8> data;
    i32 kept = 0;
    for (i32 i = 1; i <= record_count(); ++i) {
        if (i == n) continue;
        data.insert(data.end(), record_data(i), record_data(i) + size);
        ++kept;
    }
    write_table(path, header, descriptors, n_fields, data.data(), kept, size);
}

// The table in memory takes the new field too (descriptor, lengths and an own
// copy of the records), so that it stays consistent with the file written.
void DataBase::write_add_field(const DbfFieldDescriptor& descriptor, const char* path) {
    if (!writable()) return;
    const i32 old_size = record_size();
    const i32 length = descriptor_length(descriptor);
    const i32 new_size = old_size + length;
    // Both lengths are stored as u16. The header allows at most 2046 fields: 32 * 2046 + 33 =
    // 65505, and one more would give 65537.
    if (new_size + 1 > 0xFFFF || 32 * (n_fields + 1) + 33 > 0xFFFF) {
        error.fatal("Cannot write DataBase");
        return;
    }
    const i32 count = record_count();

    auto* fields = static_cast<DbfFieldDescriptor*>(MEM_ALLOC(i32(sizeof(DbfFieldDescriptor)) * (n_fields + 1)));
    std::memcpy(fields, descriptors, size_t(n_fields) * sizeof(DbfFieldDescriptor));
    fields[n_fields] = descriptor;
    // Replaces whatever displacement the caller gave. The old record length counts the flag, so it
    // is the position just behind the last field: 11 for 10 bytes of field data.
    fields[n_fields].displacement = header.record_length;

    // Records in memory keep the layout of a table image: field data of each
    // record, then the next record's deletion flag (the end byte after the last).
    const i32 pitch = new_size + 1;
    const i32 block = count * pitch;
    auto* grown = static_cast<u8*>(MEM_ALLOC(block > 0 ? block : 1));
    std::vector<u8> data(size_t(count) * size_t(new_size));
    // record_data steps by header.record_length, so the header must keep the old length until all
    // rows are copied.
    for (i32 n = 1; n <= count; ++n) {
        u8* row = grown + size_t(n - 1) * size_t(pitch);
        std::memcpy(row, record_data(n), size_t(old_size));
        std::memset(row + old_size, ' ', size_t(length));
        row[new_size] = n == count ? kFileEnd : ' ';
        if (new_size > 0) std::memcpy(data.data() + size_t(n - 1) * size_t(new_size), row, size_t(new_size));
    }

    write_table(path, header, fields, n_fields + 1, data.data(), count, new_size);

    MEM_DEL(descriptors);
    descriptors = fields;
    ++n_fields;
    // A table opened over a caller's image leaves that image alone and goes on with its own copy.
    if (owns_records) MEM_DEL(records);
    records = grown;
    owns_records = true;
    header.record_length = u16(pitch);
    header.header_length = u16(32 * n_fields + 33);
}

void DataBase::add_field(const char* name, char type, i32 length, i32 decimals, const char* path) {
    DbfFieldDescriptor d = {};
    // strncpy fills a short name with zeros and leaves an 11-character one without a terminator,
    // which same_name_nocase allows for.
    std::strncpy(d.name, name ? name : "", sizeof d.name);
    d.type = type;
    d.displacement = header.record_length;
    if (type == 'N') {
        d.length = u8(length);
        d.decimals = u8(decimals);
    } else {
        // A length of 300 is stored as 44 here and 1 in the decimals byte; the decimals argument
        // is ignored for these types.
        d.length = u8(length & 0xFF);
        d.decimals = u8((length >> 8) & 0xFF);
    }
    write_add_field(d, path);
}

// Fields behind the one removed move forward, so their displacements shrink
// by its length. A name that no field has writes the table as it is.
void DataBase::write_remove_field(const char* name, const char* path) {
    if (!writable()) return;
    const DbfFieldDescriptor* gone = find_field(name);
    if (!gone) return write(path);
    const i32 size = record_size();
    const i32 at = i32(gone->displacement - 1u);
    const i32 length = descriptor_length(*gone);
    // Displacements are not checked on loading, so the field's span is checked here before it is
    // used to cut records. A displacement of 0 gives -1 and is refused.
    if (at < 0 || i64(at) + length > size) {
        error.fatal("Cannot write DataBase");
        return;
    }
    std::vector<DbfFieldDescriptor> fields;
    for (i32 i = 0; i < n_fields; ++i) {
        // Compared by address, so that only the field found is dropped even if another has the
        // same name.
        if (&descriptors[i] == gone) continue;
        DbfFieldDescriptor d = descriptors[i];
        if (d.displacement > gone->displacement) d.displacement -= u32(length);
        fields.push_back(d);
    }
    const i32 new_size = size - length;
    std::vector<u8> data;
    data.reserve(size_t(record_count()) * size_t(new_size));
    for (i32 n = 1; n <= record_count(); ++n) {
        const u8* r = record_data(n);
        // With fields of 10, 5 and 4 bytes, removing the second keeps bytes 0..9 and 15..18, so a
        // record shrinks from 19 to 14 and the third field's displacement goes from 16 to 11.
        data.insert(data.end(), r, r + at);
        data.insert(data.end(), r + at + length, r + size);
    }
    write_table(path, header, fields.data(), i32(fields.size()), data.data(), record_count(), new_size);
}
