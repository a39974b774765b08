/*
 * Opens containers of named items, checks their index and answers lookups by name or number.
 * Opening reads the index, validates it record by record, builds the sorted copy and then prepares
 * the storage mode; is_open turns true only after all of that. A lookup by name searches the
 * sorted copy for an item number, and reading turns that number into a byte range from two
 * neighbouring offsets of the index in file order. Failed checks and failed reads during opening
 * go through release, which leaves the container closed.
 */
#include "engine/base/res_lx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/byte_order.h"

namespace {

// Stores the lowest byte first on any machine: 0x01020304 becomes 04 03 02 01.
void set_u32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

}  // namespace

u8* shared_read_buffer() {
    // Each call returns the same address, which is how release tells this buffer from a heap
    // block.
    static u8 buffer[SHARED_READ_BUFFER_SIZE];
    return buffer;
}

ResIndexed::ResIndexed(i32 count_width_, i32 name_width_, CompareFn compare_)
    : count_width(count_width_), name_width(name_width_), compare(compare_) {}

ResIndexed::~ResIndexed() { close(); }

// For ResLX, with 38-byte records, the offset of record 3 lies at 2 * 38 + 34 = 110.
u32 ResIndexed::item_offset(i32 i) const { return get32(index + size_t(i - 1) * size_t(record_width()) + name_width); }

void ResIndexed::damaged(const char* path, const char* why) {
    if (quiet)
        std::fprintf(stderr, "Resource file %s is damaged: %s.\n", path, why);
    else
        error.fatal("Resource file %s is damaged: %s.", path, why);
    // In quiet mode control comes back here, and release leaves is_open false for try_open to
    // answer.
    release();
}

bool ResIndexed::try_open(const char* path, bool whole) {
    if (is_open) close();
    if (!misc.file_exists(path)) {
        std::fprintf(stderr, "Resource file %s is missing.\n", path);
        return false;
    }
    quiet = true;
    open(path, whole, false);
    // Reset at once, so that a later plain open of this object is fatal on damage again.
    quiet = false;
    return is_open;
}

void ResIndexed::open(const char* path, bool whole, bool shared) {
    if (is_open) close();
    file.open(path, true, false);

    // Containers are addressed with 32-bit signed offsets.
    const u64 file_size = file.size();
    if (file_size > 0x7FFFFFFF) return damaged(path, "larger than 2 GB");
    const u64 width = u64(record_width());
    // Even without items the end record must be there: 4 + 38 = 42 bytes for ResLX.
    if (file_size < u64(count_width) + width) return damaged(path, "shorter than an empty index");

    u64 n;
    if (count_width == 2) {
        i16 c = file.read_short();
        if (c < 0) return damaged(path, "the item count is negative");
        n = u64(c);
    } else {
        // The mask removes any sign extension. A count of 0xFFFFFFFF stays positive, its index
        // size still fits in 64 bits, and the size test below rejects it.
        n = u64(file.read_long()) & 0xFFFFFFFFu;
    }
    const u64 index_bytes = (n + 1) * width;
    const u64 data_start = u64(count_width) + index_bytes;
    if (data_start > file_size) return damaged(path, "the index runs beyond the end of the file");

    index = static_cast<u8*>(MEM_ALLOC(i32(index_bytes)));
    if (!file.read(index, i32(index_bytes))) {
        error.fatal("Error reading file %s", path);
        return release();
    }
    count = i32(n);
    // The end record is checked too, because the length of item N comes from it. Offsets that
    // never decrease keep each length at zero or more; two equal ones mean an empty item.
    for (i32 i = 1; i <= count + 1; ++i) {
        // A name without its terminator would let the comparisons run on.
        index[size_t(i - 1) * width + size_t(name_width) - 1] = 0;
        const u32 off = item_offset(i);
        if (off > file_size) return damaged(path, "an item offset lies past the end of the file");
        if (i == 1 && off < data_start) return damaged(path, "the first item lies inside the index");
        if (i > 1 && off < item_offset(i - 1)) return damaged(path, "the item offsets decrease");
    }
    build_index();

    whole_in_memory = whole;
    shared_buffer = shared && !whole;
    item_in_buffer = -1;
    if (whole) {
        // Only the item bytes are loaded, not the index, so reads subtract item_offset(1) from a
        // file offset to find the place in data.
        const i32 size = i32(item_offset(count + 1) - item_offset(1));
        data = static_cast<u8*>(MEM_ALLOC(size > 0 ? size : 1));
        file.seek(i32(item_offset(1)));
        if (size > 0 && !file.read(data, size)) {
            error.fatal("Error reading file %s", path);
            return release();
        }
        file.close();
    } else if (shared_buffer) {
        data = shared_read_buffer();
    }
    is_open = true;
}

// Works from a half-finished open as well: each pointer is tested, then nulled, so a second call
// frees nothing twice. The user buffer settings are left as they were.
void ResIndexed::release() {
    if (sorted_index) MEM_DEL(sorted_index);
    if (index) MEM_DEL(index);
    if (data && data != shared_read_buffer()) MEM_DEL(data);
    sorted_index = nullptr;
    index = nullptr;
    data = nullptr;
    item_buffer_size = 0;
    file.close();
    is_open = false;
    whole_in_memory = false;
    shared_buffer = false;
    count = 0;
    item_in_buffer = -1;
}

void ResIndexed::close() { release(); }

void ResIndexed::build_index() {
    if (sorted_index) MEM_DEL(sorted_index);
    sorted_index = nullptr;
    if (count == 0) return;
    const size_t width = size_t(record_width());
    sorted_index = static_cast<u8*>(MEM_ALLOC(i32(width * size_t(count))));
    // The end record is left out, since it names no item.
    std::memcpy(sorted_index, index, width * size_t(count));
    // Positions go in before the sort, because sorting moves the records and would lose where they
    // came from.
    for (i32 i = 0; i < count; ++i) set_u32(sorted_index + size_t(i) * width + name_width, u32(i));
    if (count > 1) std::qsort(sorted_index, size_t(count), width, compare);
}

i32 ResIndexed::find(const char* name) {
    if (count == 0 || !name) return 0;
    const size_t width = size_t(record_width());
    auto name_at = [&](i32 i) { return reinterpret_cast<const char*>(sorted_index + size_t(i) * width); };
    auto position_at = [&](i32 i) { return i32(get32(sorted_index + size_t(i) * width + name_width)); };
    i32 lo = 0;
    i32 hi = count - 1;
    // Stops when lo and hi are neighbours, so both are tested afterwards. For C among A, B, C, D:
    // mid 1 moves lo to 1, mid 2 moves lo to 2, and lo matches. Of several equal names it finds
    // one, not necessarily the first.
    while (hi - lo > 1) {
        i32 mid = (lo + hi) / 2;
        if (std::strcmp(name_at(mid), name) > 0)
            hi = mid;
        else
            lo = mid;
    }
    if (std::strcmp(name_at(lo), name) == 0) return position_at(lo) + 1;
    if (std::strcmp(name_at(hi), name) == 0) return position_at(hi) + 1;
    return 0;
}

// Reading item n:
// - whole in memory: a pointer into the loaded data;
// - into a caller buffer (set_user_buffer): leaving out the first `skip`
//   bytes, null when the rest does not fit;
// - with the shared-buffer flag: into the shared buffer, every time;
// - otherwise into the container's own buffer, which keeps the last item read
//   so that reading it again does not touch the file.
u8* ResIndexed::read(i32 n) {
    if (!is_open || n < 1 || n > count) return nullptr;
    // Tested before the storage modes, so a set user buffer takes each read, even from a container
    // loaded whole, until it is cleared.
    if (user_buffer) return read_into_user_buffer(n);
    const u32 start = item_offset(n);
    const i32 length = i32(item_offset(n + 1) - start);
    if (whole_in_memory) return data + (start - item_offset(1));

    if (shared_buffer) {
        if (length > SHARED_READ_BUFFER_SIZE) {
            error.fatal("Item %s of %s does not fit the shared read buffer.",
                        reinterpret_cast<const char*>(index_record(n)), file.name);
            return nullptr;
        }
        file.seek(i32(start));
        return file.read(data, length) ? data : nullptr;
    }
    if (n - 1 != item_in_buffer) {
        // Marked empty before the buffer changes: if the read fails, a request for the earlier
        // item must go to the file again, not get overwritten bytes.
        item_in_buffer = -1;
        if (item_buffer_size < length || !data) {
            const i32 size = length > 0 ? length : 1;
            data = static_cast<u8*>(MEM_RESIZE(data, size));
            item_buffer_size = size;
        }
        file.seek(i32(start));
        if (!file.read(data, length)) return nullptr;
        item_in_buffer = n - 1;
    }
    return data;
}

u8* ResIndexed::read_into_user_buffer(i32 n) {
    const u32 start = item_offset(n);
    i32 length = i32(item_offset(n + 1) - start);
    // A negative skip counts as none.
    const i32 skip = user_skip > 0 ? user_skip : 0;
    // A skip beyond the item would leave a negative length to read.
    if (skip > length) return nullptr;
    // An item of 100 bytes with a skip of 34 needs room for only 66.
    length -= skip;
    if (user_buffer_size < length) return nullptr;
    if (whole_in_memory) {
        std::memcpy(user_buffer, data + (start - item_offset(1)) + skip, size_t(length));
        return user_buffer;
    }
    file.seek(i32(start) + skip);
    return file.read(user_buffer, length) ? user_buffer : nullptr;
}

u8* ResIndexed::read_by_name(const char* name) {
    i32 n = find(name);
    return n ? read(n) : nullptr;
}

// Keeps just the pointer: the caller still owns the buffer and must keep it alive until
// clear_user_buffer.
void ResIndexed::set_user_buffer(void* buffer, i32 size, i32 skip) {
    user_buffer = static_cast<u8*>(buffer);
    user_buffer_size = size;
    user_skip = skip;
}

void ResIndexed::clear_user_buffer() { set_user_buffer(nullptr, 0, 0); }

bool ResIndexed::read_into(const char* name, void* buffer, i32 buffer_size, i32 skip) {
    i32 n = find(name);
    if (!n || !buffer) return false;
    set_user_buffer(buffer, buffer_size, skip);
    u8* got = read(n);
    // Also drops a user buffer that was set before this call, so the caller must set it again.
    clear_user_buffer();
    return got != nullptr;
}

i32 ResIndexed::item_size(i32 n) {
    if (!is_open || n < 1 || n > count) return 0;
    return i32(item_offset(n + 1) - item_offset(n));
}

i32 ResIndexed::size_by_name(const char* name) {
    i32 n = find(name);
    return n ? item_size(n) : 0;
}

u8* ResIndexed::index_record(i32 n) {
    // Refuses the end record N + 1, which item_offset accepts.
    if (!is_open || n < 1 || n > count) return nullptr;
    return index + size_t(n - 1) * size_t(record_width());
}

bool ResIndexed::seek_to(i32 n, i32* size) {
    if (!is_open || n < 1 || n > count || !file.is_open()) return false;
    file.seek(i32(item_offset(n)));
    if (size) *size = item_size(n);
    return true;
}

// An unknown name needs no test of its own: find gives 0, seek_to refuses it, and size stays
// untouched.
ResLX* ResLX::seek_by_name(const char* name, i32* size) { return seek_to(find(name), size) ? this : nullptr; }

ResLX* ResLX::seek_item(i32 n, i32* size) { return seek_to(n, size) ? this : nullptr; }

int ResLX::compare_names(const void* a, const void* b) {
    const auto* ra = static_cast<const ResLXIndex*>(a);
    const auto* rb = static_cast<const ResLXIndex*>(b);
    int c = std::strcmp(ra->name, rb->name);
    if (c) return c;
    // qsort promises no order for equal elements; this tie-break keeps equal names in file order.
    return ra->offset < rb->offset ? -1 : ra->offset > rb->offset ? 1 : 0;
}
