/*
 * Serves sequential reads and seeks from a byte image, or straight from a `File` when there is no
 * image. The open functions release what was open, then set the buffer, the size and at most one
 * parent; `streaming()` is worked out from those fields, and so decides the path of each read.
 * Image reads go through `take`, which checks the bounds, and record mode adds its length prefixes
 * on top. Parents are plain pointers that `release` still seeks, so a parent has to outlive the
 * memory file opened on it.
 */
#include "engine/base/mem_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/byte_order.h"

namespace {

// The image of an empty caller block, so that an open memory file always
// has one and never falls through to a parent it does not have.
u8 empty_image[1];

void copy_name(char* dst, const char* src) { put_cut_text(dst, 261, src); }

// The caller's subtraction is negative when the position lies beyond the end, which counts as
// nothing left. With 100 bytes left, a length of 250 gives 100 and a length of 30 gives 30.
i64 part_length(i32 length, i64 available) {
    if (available < 0) available = 0;
    return length < 0 || length > available ? available : length;
}

}  // namespace

// Forgets the buffer without freeing it, so an object that may own an image goes through `release`
// instead.
void FileMem::init() {
    name[0] = 0;
    record_header = 0;
    report_errors = 0;
    owns_buffer = 0;
    position = 0;
    buffer = nullptr;
    size_ = 0;
    parent_file = nullptr;
    parent_mem = nullptr;
}

bool FileMem::open(const char* path, bool report, bool mode) {
    release();
    File file;
    if (!file.open(path, report, false)) return false;
    u32 bytes = file.size();
    if (bytes > u32(INT32_MAX)) {
        error.fatal("Error reading file %s", file.name);
        return false;
    }
    u8* image = static_cast<u8*>(MEM_ALLOC(i32(bytes)));
    if (!file.read(image, i32(bytes))) {
        // The image is not in `buffer` yet, so `release` would not free it.
        MEM_DEL(image);
        return false;
    }
    copy_name(name, path);
    record_header = mode;
    report_errors = report;
    owns_buffer = 1;
    buffer = image;
    size_ = i32(bytes);
    return true;
}

bool FileMem::open_mem(const void* data, i32 length, bool report, bool mode) {
    release();
    name[0] = 0;
    record_header = mode;
    report_errors = report;
    // Null with length 0 is a valid empty block. Null with another length, or a negative length,
    // returns false, but the object still reads as empty.
    if (!data || length < 0) {
        buffer = empty_image;
        return !data && length == 0;
    }
    buffer = static_cast<u8*>(const_cast<void*>(data));
    size_ = length;
    return true;
}

bool FileMem::open_file_part(File* file, i32 length) {
    release();
    if (!file || !file->is_open()) return false;
    u32 start = file->tell();
    u32 total = file->size();
    i64 n = part_length(length, i64(total) - i64(start));
    u8* image = static_cast<u8*>(MEM_ALLOC(i32(n)));
    u8 mode = file->record_header;
    // Record mode is off during the copy so that length prefixes land in the image as stored;
    // reads from the image interpret them later.
    file->record_header = 0;
    bool ok = file->read(image, i32(n));
    file->record_header = mode;
    // The file returns to the start of the part because `release` seeks forward from there. Doing
    // it before the check covers a failed read too.
    file->seek(i32(start));
    if (!ok) {
        MEM_DEL(image);
        return false;
    }
    copy_name(name, file->name);
    report_errors = file->report_errors != 0;
    record_header = mode;
    owns_buffer = 1;
    buffer = image;
    size_ = i32(n);
    parent_file = file;
    return true;
}

bool FileMem::open_mem_part(FileMem* parent, i32 length) {
    release();
    if (!parent || parent == this) return false;
    u32 start = parent->tell();
    i64 n = part_length(length, i64(parent->size()) - i64(start));
    u8* image = static_cast<u8*>(MEM_ALLOC(i32(n)));
    i32 got = 0;
    parent->read_raw(image, i32(n), &got);
    parent->seek(i32(start));
    // `MEM_ALLOC` does not zero, so bytes the parent could not deliver are cleared here.
    std::memset(image + got, 0, size_t(n - got));
    copy_name(name, parent->name);
    report_errors = parent->report_errors;
    record_header = parent->record_header;
    owns_buffer = 1;
    buffer = image;
    size_ = i32(n);
    parent_mem = parent;
    return true;
}

bool FileMem::open_file_stream(File* file) {
    release();
    if (!file || !file->is_open()) return false;
    copy_name(name, file->name);
    report_errors = file->report_errors != 0;
    record_header = file->record_header;
    u32 bytes = file->size();
    size_ = bytes > u32(INT32_MAX) ? INT32_MAX : i32(bytes);
    parent_file = file;
    return true;
}

void FileMem::release() {
    if (buffer) {
        // A seek can leave the position beyond the image, so it is held to the size first. A part
        // opened at offset 100 of its parent and read up to 25 leaves the parent at 125. While
        // streaming there is no buffer and no seek, as the file has already moved.
        i64 consumed = std::clamp<i64>(position, 0, size_);
        if (parent_file && parent_file->is_open())
            parent_file->seek(i32(consumed), plat::FILE_CURRENT);
        else if (parent_mem)
            parent_mem->seek(i32(consumed), 1);
    }
    if (owns_buffer && buffer) MEM_DEL(buffer);
    owns_buffer = 0;
    position = 0;
    buffer = nullptr;
    size_ = 0;
    parent_file = nullptr;
    parent_mem = nullptr;
}

bool FileMem::streaming() const { return !buffer && parent_file; }

u32 FileMem::tell() {
    if (streaming()) return parent_file->tell();
    return u32(position);
}

u32 FileMem::seek(i32 offset, int origin) {
    if (streaming()) return parent_file->seek(offset, origin);
    i64 base = origin == 1 ? position : origin == 2 ? size_ : 0;
    position = std::clamp<i64>(base + offset, 0, INT32_MAX);
    return u32(position);
}

i32 FileMem::take(void* dst, i64 n) {
    i64 left = buffer ? size_ - position : 0;
    i64 k = std::min(n, left);
    if (k <= 0) return 0;
    std::memcpy(dst, buffer + position, size_t(k));
    position += k;
    return i32(k);
}

// The limit is the larger of position and size, so a position beyond the end is not pulled back.
// With size 10, skipping 5 from 8 ends at 10, and from 15 stays at 15.
void FileMem::skip(i64 n) { position = std::min(position + n, std::max<i64>(position, size_)); }

bool FileMem::read(void* dst, i32 length) {
    if (length < 0) return false;
    if (streaming()) return parent_file->read(dst, length);
    u8* bytes = static_cast<u8*>(dst);
    i64 stored = 0;
    i64 want = length;
    if (record_header) {
        u8 prefix[2] = {0, 0};
        take(prefix, 2);
        stored = get16(prefix);
        // A prefix of 0 stands for a block too long to record: read what is asked.
        if (stored != 0) want = std::min(want, stored);
    }
    take(bytes, want);
    // Either way the position ends at the next block: 8 stored bytes read with length 5 copy 5 and
    // skip 3, while 3 stored bytes copy 3 and zero the last 2.
    if (stored != 0) {
        if (stored > length)
            skip(stored - length);
        else
            std::memset(bytes + stored, 0, size_t(length - stored));
    }
    return true;
}

bool FileMem::read_array_once(u8* dst, i32 count, i32 element_size) {
    u8 head[8] = {};
    take(head, 4);
    u64 stored_count = get16(head);
    u64 stored_size = get16(head + 2);
    // Two zero words announce the wide form, with 32-bit count and size. At the end of the image
    // both forms read as 0, and the final memset clears the whole destination.
    if (stored_count == 0 && stored_size == 0) {
        std::memset(head, 0, sizeof head);
        take(head, 8);
        stored_count = get32(head);
        stored_size = get32(head + 4);
    }
    const u64 size = u64(element_size);
    const u64 room = u64(count) * size;
    const u64 wanted = std::min(u64(count), stored_count);

    // As many whole stored elements as the buffer holds come in one piece...
    u64 done = wanted;
    // With room for 10 elements of 4 bytes and 10 stored elements of 6, 40 / 6 = 6 elements come
    // in one piece and 4 singly. A stored size of 0 never gets to the division, since 0 is not
    // above the room.
    if (done * stored_size > room) done = room / stored_size;
    take(dst, i64(done * stored_size));
    File::reshape_elements(dst, done, stored_size, size);
    // ...the rest one by one, cut to the element size asked for.
    for (; done < wanted; ++done) {
        u8* slot = dst + done * size;
        take(slot, i64(std::min(stored_size, size)));
        if (stored_size > size) skip(i64(stored_size - size));
        if (stored_size < size) std::memset(slot + stored_size, 0, size - stored_size);
    }
    if (stored_count > done) {
        // The product can exceed the signed range, so it is cut before `skip` adds it to the
        // position.
        u64 rest = (stored_count - done) * stored_size;
        skip(rest > u64(INT64_MAX / 2) ? INT64_MAX / 2 : i64(rest));
    }
    std::memset(dst + done * size, 0, room - done * size);
    return true;
}

bool FileMem::read_array(void* dst, i32 count, i32 element_size) {
    if (count < 0 || element_size < 0) return false;
    if (streaming()) return parent_file->read_array(dst, count, element_size);
    i64 total = i64(count) * element_size;
    if (total > INT32_MAX) return false;
    if (!record_header) return read(dst, i32(total));
    return read_array_once(static_cast<u8*>(dst), count, element_size);
}

i16 FileMem::read_short() { return i16(read_word()); }

// Uses `take`, not `read`: a number has no length prefix, even in record mode.
u16 FileMem::read_word() {
    if (streaming()) return parent_file->read_word();
    u8 b[2] = {0, 0};
    take(b, 2);
    return get16(b);
}

i32 FileMem::read_long() {
    if (streaming()) return parent_file->read_long();
    u8 b[4] = {0, 0, 0, 0};
    take(b, 4);
    return i32(get32(b));
}

bool FileMem::read_raw(void* dst, i32 length, i32* got) {
    i32 k = 0;
    if (streaming()) {
        u8 mode = parent_file->record_header;
        parent_file->record_header = 0;
        u32 before = parent_file->tell();
        if (length > 0) parent_file->read(dst, length);
        k = i32(parent_file->tell() - before);
        parent_file->record_header = mode;
    } else if (length > 0) {
        k = take(dst, length);
    }
    if (got) *got = k;
    return true;
}

bool FileMem::read_header(void* body, i32 body_capacity, i32* body_length, u8* header8, i32* total_length) {
    if (streaming()) return parent_file->read_header(body, body_capacity, body_length, header8, total_length);
    const i64 start = position;
    u8 prefix[2] = {0, 0};
    i32 total = take(prefix, 2) == 2 ? get16(prefix) : 0;
    bool refused = total < 10 || (body && total - 10 > body_capacity);
    // A null body only asks for the length. The position goes back so that the same frame can be
    // read next, and the other outputs stay untouched.
    if (!refused && !body) {
        if (body_length) *body_length = total - 10;
        position = start;
        return true;
    }
    u8 head[8] = {};
    // The order matters: a refused frame copies nothing. A frame cut off in its body may already
    // have overwritten part of `body`, but the other outputs are not set.
    if (refused || take(head, 8) < 8 || take(body, total - 10) < total - 10) {
        position = start;
        return false;
    }
    if (header8) std::memcpy(header8, head, 8);
    if (body_length) *body_length = total - 10;
    if (total_length) *total_length = total;
    return true;
}
