/*
 * Gives one set of calls over two sources, an open platform handle or a block of caller memory,
 * and the position calls test `image` first. Blocks, arrays, numbers and frames all pass through
 * raw_read and raw_write, which know nothing of prefixes. Gathered writes are sent before the
 * handle's position is used, so tell and seek agree with what was written. Block, array and frame
 * transfers note their starting position first, and a retry seeks back there and runs the whole
 * transfer again, prefix included.
 */
#include "engine/base/file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"

namespace {

// Questions name the whole path, however long: a cut path hides the part that
// tells which file failed.
constexpr size_t kQuestionRoom = File::kMaxPath + 64;

}  // namespace

File::~File() { close(); }

// Growing runs from the last element down, because each target lies at or past its source and a
// forward pass would overwrite elements not yet moved. With stored size 2, size 4 and count 3,
// element 2 moves from byte 4 to 8, then element 1 from 2 to 4, each followed by two zero bytes.
// Shrinking moves data towards the start, so it runs forward.
void File::reshape_elements(u8* buffer, u64 count, u64 stored_size, u64 size) {
    if (stored_size < size) {
        for (u64 i = count; i-- > 0;) {
            std::memmove(buffer + i * size, buffer + i * stored_size, stored_size);
            std::memset(buffer + i * size + stored_size, 0, size - stored_size);
        }
    } else if (stored_size > size) {
        for (u64 i = 0; i < count; ++i) std::memmove(buffer + i * size, buffer + i * stored_size, size);
    }
}

// Plain assignments only: neither the handle nor the write buffer is released, so on an object
// that is really open both would be lost. Use close for that.
void File::set_closed() {
    name[0] = 0;
    handle = plat::INVALID_HANDLE_VALUE;
    report_errors = 0;
    record_header = 0;
    exact_blocks = 0;
    write_buffer = nullptr;
    write_used = 0;
    writes_lost = false;
    image = nullptr;
    image_size = image_pos = 0;
}

// The old file is closed before `name` and `report_errors` change, so a failure to send its last
// gathered writes is reported under its own name and flag. A path of exactly 260 characters still
// fits, as `name` has one byte more for the terminator.
bool File::start(const char* path, plat::FileMode mode, bool report, bool mode_flag) {
    if (!path) path = "";
    size_t length = std::strlen(path);
    if (length > size_t(kMaxPath)) {
        error.fatal("File : file name is too long.");
        return false;
    }
    // Every opening closes a handle still held, so no handle is ever lost.
    close();
    std::memcpy(name, path, length + 1);
    report_errors = report;
    record_header = mode_flag;
    handle = plat::open_file(path, mode);
    return is_open();
}

// The report flag governs later transfers only; a failed opening is fatal whatever its value.
bool File::open(const char* path, bool report, bool mode_flag) {
    if (start(path, plat::FileMode::read, report, mode_flag)) return true;
    error.fatal("Error opening file %s.", name);
    return false;
}

bool File::create(const char* path, bool report, bool mode_flag) {
    if (start(path, plat::FileMode::create, report, mode_flag)) return true;
    error.fatal("Error creating file %s", name);
    return false;
}

bool File::try_create(const char* path, bool mode_flag) {
    return start(path, plat::FileMode::create, false, mode_flag);
}

bool File::append(const char* path, bool report, bool mode_flag) {
    if (start(path, plat::FileMode::append, report, mode_flag)) return true;
    error.fatal("Error appending file %s.", name);
    return false;
}

bool File::open_image(const char* path, const void* data, u32 size, bool mode_flag) {
    if (!path) path = "";
    // A path that is too long is cut here instead of refused, since no file is looked up by it.
    const size_t length = std::min(std::strlen(path), size_t(kMaxPath));
    close();
    std::memcpy(name, path, length);
    name[length] = 0;
    report_errors = 0;
    record_header = mode_flag;
    // is_open tests `image` for null, so null data gets the address of this byte with size 0: an
    // open, empty file.
    static const u8 nothing = 0;
    image = data ? static_cast<const u8*>(data) : &nothing;
    image_size = data ? size : 0;
    image_pos = 0;
    return true;
}

const u8* File::image_rest(u32* left) const {
    if (!image) {
        *left = 0;
        return nullptr;
    }
    *left = image_size - image_pos;
    return image + image_pos;
}

bool File::open_rw(const char* path, bool report, bool mode_flag) {
    if (start(path, plat::FileMode::read_write, report, mode_flag)) return true;
    error.fatal("Error opening file %s.", name);
    return false;
}

void File::close() {
    // Gathered bytes go out while the handle is still valid. The result of send_writes is dropped
    // and `writes_lost` is cleared below, so a caller that must know whether its data arrived
    // calls flush_writes before closing.
    if (write_buffer) {
        send_writes();
        MEM_DEL(write_buffer);
        write_buffer = nullptr;
    }
    writes_lost = false;
    exact_blocks = 0;
    image = nullptr;
    image_size = image_pos = 0;
    // `image` is already null here, so this tests the handle alone. That makes a second close, or
    // closing an image, harmless.
    if (!is_open()) return;
    plat::close_file(handle);
    handle = plat::INVALID_HANDLE_VALUE;
}

void File::buffer_writes() {
    if (!write_buffer) write_buffer = static_cast<u8*>(MEM_ALLOC(kWriteBuffer));
}

bool File::send_writes() {
    if (write_used == 0) return true;
    const bool sent = plat::write_file(handle, write_buffer, write_used);
    // Emptied even when the write failed, so a later seek or close does not send the same bytes
    // again. The failure is remembered in `writes_lost` until the file closes.
    write_used = 0;
    if (!sent) {
        writes_lost = true;
        write_failed();
    }
    return sent;
}

// A send set off earlier by tell, seek or size may have failed with its result ignored;
// `writes_lost` brings that failure back here, even when nothing is left to send.
bool File::flush_writes() { return send_writes() && !writes_lost; }

u32 File::size() {
    if (image) return image_size;
    send_writes();
    i64 bytes = plat::file_size(handle);
    return bytes < 0 ? 0 : u32(bytes);
}

u32 File::tell() {
    if (image) return image_pos;
    send_writes();
    return u32(plat::tell_file(handle));
}

u32 File::seek(i32 offset, int origin) {
    send_writes();
    if (origin == -1) origin = plat::FILE_BEGIN;
    if (image) {
        // Any origin other than current or end counts from the start. The sum is made in 64 bits
        // so it cannot wrap. At position 90 of a 100-byte image, moving 20 from the current
        // position gives 110, which is refused and leaves the position at 90; 100 itself is
        // allowed.
        const i64 base = origin == plat::FILE_CURRENT ? i64(image_pos) : origin == plat::FILE_END ? i64(image_size) : 0;
        const i64 target = base + offset;
        if (target < 0 || target > i64(image_size)) return 0xFFFFFFFFu;
        image_pos = u32(target);
        return image_pos;
    }
    return u32(plat::seek_file(handle, offset, origin));
}

bool File::raw_read(void* buffer, u32 length, u32* got) {
    if (image) {
        // `image_pos` never passes `image_size`, so the subtraction cannot wrap. Reading past the
        // end succeeds with fewer bytes, and only `got` shows it.
        const u32 n = std::min(length, image_size - image_pos);
        if (n) std::memcpy(buffer, image + image_pos, n);
        image_pos += n;
        if (got) *got = n;
        return true;
    }
    send_writes();
    u32 arrived = 0;
    bool ok = plat::read_file(handle, buffer, length, &arrived);
    if (got) *got = arrived;
    return ok;
}

bool File::raw_write(const void* buffer, u32 length) {
    if (image) return false;
    if (!write_buffer) return plat::write_file(handle, buffer, length);
    // Bytes already gathered must go first to keep the file in order. With 65000 bytes waiting, a
    // write of 1000 does not fit the 536 left, so the buffer is sent and the 1000 start it afresh.
    // A block as large as the whole buffer bypasses it.
    if (length > kWriteBuffer - write_used && !send_writes()) return false;
    if (length >= kWriteBuffer) return plat::write_file(handle, buffer, length);
    std::memcpy(write_buffer + write_used, buffer, length);
    write_used += length;
    return true;
}

// Moves forward, but never beyond the end of the file: a damaged length must
// not carry the position off into the void.
bool File::skip(u64 bytes) {
    if (image) {
        image_pos += u32(std::min(bytes, u64(image_size - image_pos)));
        return true;
    }
    send_writes();
    i64 pos = plat::tell_file(handle);
    i64 end = plat::file_size(handle);
    if (pos < 0 || end < 0) return false;
    // The length is compared with what is left before it is added, so a huge value cannot
    // overflow. From position 90 in a 100-byte file, skipping 50 stops at 100; a position already
    // past the end stays where it is.
    i64 target = bytes > u64(std::max<i64>(end - pos, 0)) ? std::max(pos, end) : pos + i64(bytes);
    return plat::seek_file(handle, target, plat::FILE_BEGIN) >= 0;
}

bool File::retry_read(u32 position) {
    // A closed file cannot come right by retrying: the question would only repeat.
    if (!report_errors || !is_open()) return false;
    char text[kQuestionRoom];
    std::snprintf(text, sizeof text, "Error reading file %s, Retry ?", name);
    if (!msg_box.ask(text)) return false;
    seek(i32(position));
    return true;
}

// The result is false in every case, so callers can return this call directly.
bool File::write_failed() {
    if (report_errors) error.fatal("Error writing file %s", name);
    return false;
}

bool File::read(void* buffer, i32 length) { return read_block(buffer, length, nullptr); }

bool File::read_whole(void* buffer, i32 length) {
    bool whole = false;
    return read_block(buffer, length, &whole) && whole;
}

// Reads one block, with its prefix in record-header mode, and fits it to `length`. Success does
// not mean that every byte came: at the end of the file the transfer still counts as good, and
// only `whole` tells the difference.
bool File::read_block(void* buffer, i32 length, bool* whole) {
    if (length < 0) return false;
    u8* bytes = static_cast<u8*>(buffer);
    u32 position = tell();
    for (;;) {
        bool ok = true;
        u32 stored = 0;
        u32 want = u32(length);
        u32 got = 0;
        // Starts at 2 so that without a prefix the `whole` test below depends on the block's own
        // bytes alone.
        u32 prefix_got = 2;
        if (record_header) {
            u8 prefix[2] = {0, 0};
            ok = raw_read(prefix, 2, &prefix_got);
            stored = get16(prefix);
            // A prefix of 0 stands for a block too long to record: read what is asked.
            if (stored != 0) want = std::min(want, stored);
            if (ok && prefix_got == 2 && exact_blocks &&
                (stored == 0 ? length != 0 && length <= 0xFFFF : stored != u32(length))) {
                if (whole) *whole = false;
                return false;
            }
        }
        if (ok) ok = raw_read(bytes, want, &got);
        if (whole) *whole = prefix_got == 2 && got == want;
        // With 80 bytes asked, a stored block of 100 gives 80 and skips 20, while one of 60 gives
        // 60 and zeroes the last 20. Either way the position ends at the next block.
        if (ok && stored != 0) {
            if (stored > u32(length))
                ok = skip(stored - u32(length));
            else
                std::memset(bytes + stored, 0, u32(length) - stored);
        }
        if (ok) return true;
        if (!retry_read(position)) return false;
    }
}

bool File::write(const void* buffer, i32 length) {
    if (length < 0) return write_failed();
    // write_word has already reported its own failure, so this only passes it on.
    if (record_header && !write_word(length >= 65536 ? 0 : u16(length))) return false;
    if (!raw_write(buffer, u32(length))) return write_failed();
    return true;
}

// One attempt at a whole array: header, elements, then the surplus or the shortfall. It does not
// ask about retrying; read_array does, and starts again from the header.
bool File::read_array_once(u8* buffer, i32 count, i32 element_size) {
    u8 head[8] = {};
    if (!raw_read(head, 4)) return false;
    u64 stored_count = get16(head);
    u64 stored_size = get16(head + 2);
    // Two zero words mark the long form, in which count and element size follow as 32-bit numbers.
    if (stored_count == 0 && stored_size == 0) {
        if (!raw_read(head, 8)) return false;
        stored_count = get32(head);
        stored_size = get32(head + 4);
    }
    const u64 size = u64(element_size);
    const u64 room = u64(count) * size;
    const u64 wanted = std::min(u64(count), stored_count);

    // As many whole stored elements as the buffer holds come in one piece...
    u64 done = wanted;
    // Stored elements larger than the slots may not all fit at once. For 4 elements of 4 bytes
    // stored as 6, the room is 16, so 16 / 6 = 2 are read whole and reshaped, and the other two
    // are read as 4 bytes each with 2 skipped. The divisor is not zero here, since the product
    // exceeded the room.
    if (done * stored_size > room) done = room / stored_size;
    if (!raw_read(buffer, u32(done * stored_size))) return false;
    reshape_elements(buffer, done, stored_size, size);
    // ...the rest one by one, cut to the element size asked for.
    for (; done < wanted; ++done) {
        u8* slot = buffer + done * size;
        if (!raw_read(slot, u32(std::min(stored_size, size)))) return false;
        if (stored_size > size && !skip(stored_size - size)) return false;
        if (stored_size < size) std::memset(slot + stored_size, 0, size - stored_size);
    }
    // Elements beyond the count asked for are passed over so the next read starts after the array;
    // slots the file had no elements for are zeroed below.
    if (stored_count > done && !skip((stored_count - done) * stored_size)) return false;
    if (room > done * size) std::memset(buffer + done * size, 0, room - done * size);
    return true;
}

bool File::read_array(void* buffer, i32 count, i32 element_size) {
    if (count < 0 || element_size < 0) return false;
    i64 total = i64(count) * element_size;
    // The total must fit the signed 32-bit length that read takes.
    if (total > INT32_MAX) return false;
    if (!record_header) return read(buffer, i32(total));
    u32 position = tell();
    for (;;) {
        if (read_array_once(static_cast<u8*>(buffer), count, element_size)) return true;
        if (!retry_read(position)) return false;
    }
}

bool File::write_array(const void* buffer, i32 count, i32 element_size) {
    if (count < 0 || element_size < 0) return write_failed();
    i64 total = i64(count) * element_size;
    if (total > INT32_MAX) return write_failed();
    if (!record_header) return write(buffer, i32(total));
    // An array with count 0 and size 0 needs the long form too, because its short header would
    // look like the mark for it. A count of 70000 with size 4 is written as 0, 0, 70000, 4; a
    // count of 0 with size 12 stays short.
    bool escape = count > 65535 || element_size > 65535 || (count == 0 && element_size == 0);
    bool ok = escape ? write_word(0) && write_word(0) && write_long(count) && write_long(element_size)
                     : write_word(u16(count)) && write_word(u16(element_size));
    if (!ok) return false;
    if (!raw_write(buffer, u32(total))) return write_failed();
    return true;
}

i16 File::read_short() { return i16(read_word()); }

// Numbers have no retry: a failed read is fatal with the report flag and gives 0 without it, which
// the caller cannot tell from a stored 0.
u16 File::read_word() {
    u8 b[2] = {0, 0};
    if (!raw_read(b, 2)) {
        if (report_errors) error.fatal("Error reading file %s", name);
        return 0;
    }
    return get16(b);
}

i32 File::read_long() {
    u8 b[4] = {0, 0, 0, 0};
    if (!raw_read(b, 4)) {
        if (report_errors) error.fatal("Error reading file %s", name);
        return 0;
    }
    return i32(get32(b));
}

bool File::write_short(i16 value) { return write_word(u16(value)); }

bool File::write_word(u16 value) {
    u8 b[2];
    put16(b, value);
    return raw_write(b, 2) || write_failed();
}

bool File::write_long(i32 value) {
    u8 b[4];
    put32(b, u32(value));
    return raw_write(b, 4) || write_failed();
}

bool File::remove(const char* path) { return plat::delete_file(path); }

// Does not look at `report_errors` itself; read_header and write_header test it before calling.
bool File::ask_retry_header(u32 position) {
    char text[kQuestionRoom];
    std::snprintf(text, sizeof text, "Error reading/writing the header of file %s, Retry ?", name);
    if (!msg_box.ask(text)) return false;
    seek(i32(position));
    return true;
}

// The outputs other than `body` are set only on success, but `body` may be partly overwritten when
// the frame turns out to be cut short. On false the position is put back to the frame's start.
bool File::read_header(void* body, i32 body_capacity, i32* body_length, u8* header8, i32* total_length) {
    u32 position = tell();
    for (;;) {
        u8 prefix[2] = {0, 0};
        u8 head[8] = {};
        u32 got = 0;
        bool ok = raw_read(prefix, 2, &got);
        // The end of the file, a frame too short to hold its own header, or
        // one too long for the caller's buffer: nothing is read.
        bool refused = false;
        i32 total = get16(prefix);
        // The total counts its own 2 bytes and the 8 header bytes, so a 30-byte body is stored as
        // 40 and anything under 10 is refused.
        if (ok) refused = got < 2 || total < 10 || (body && total - 10 > body_capacity);
        if (ok && !refused && !body) {
            if (body_length) *body_length = total - 10;
            seek(i32(position));
            return true;
        }
        if (ok && !refused) {
            ok = raw_read(head, 8, &got);
            refused = ok && got < 8;
        }
        if (ok && !refused) {
            ok = raw_read(body, u32(total - 10), &got);
            refused = ok && got < u32(total - 10);
        }
        if (ok && !refused) {
            if (header8) std::memcpy(header8, head, 8);
            if (body_length) *body_length = total - 10;
            if (total_length) *total_length = total;
            return true;
        }
        // A refused frame would read the same again, so only a failed transfer leads to the
        // question.
        if (refused || !report_errors || !is_open() || !ask_retry_header(position)) {
            seek(i32(position));
            return false;
        }
    }
}

bool File::write_header(const FramedBlock& block) {
    // A missing body is written, and counted, as an empty one, so the length
    // on disk always matches the bytes that follow.
    i32 length = block.body ? block.body_length : 0;
    // The total has to fit 16 bits, which leaves at most 65525 bytes for the body.
    if (length < 0 || length > 65535 - 10) return write_failed();
    u8 prefix[2];
    put16(prefix, u32(length + 10));
    // tell also sends the gathered writes, so a retry rewrites the frame from the place where its
    // prefix belongs.
    u32 position = tell();
    for (;;) {
        if (raw_write(prefix, 2) && raw_write(block.header, 8) && (length == 0 || raw_write(block.body, u32(length))))
            return true;
        if (!report_errors || !is_open() || !ask_retry_header(position)) return false;
    }
}
