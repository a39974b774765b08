#pragma once
// Bounded reads over a file image for the navigation records (the walk-mesh
// file, the path graph record): every read first checks that its bytes are
// there, counts are checked against the bytes left before anything is made
// of them, and the first shortfall marks the whole read failed, logged once
// with the kind of record and the source's name.
#include <cstdio>

#include "engine/base/mem_file.h"

class BoundedReader {
public:
    // Blocks from this size on carry 0 as their length.
    static constexpr i64 kLongBlock = 65536;

    BoundedReader(FileMem& f, const char* kind_) : file(f), kind(kind_) {}

    i64 left() { return i64(file.size()) - i64(file.tell()); }

    i32 value() {
        if (left() < 4) return fail("the file ends early");
        return file.read_long();
    }

    // A count of records of at least `min_bytes` each.
    i32 count(i64 min_bytes) {
        i32 n = value();
        if (n < 0 || i64(n) * min_bytes > left()) return fail("a count is larger than the file");
        return n;
    }

    // A block of `size` bytes; in record-header mode the stored block (its
    // u16 length first) is fitted to the size, as the file reads it.
    bool block(void* buffer, i32 size) {
        if (!file.record_header) {
            if (left() < size) return fail("a block is cut off") != 0;
            return file.read(buffer, size);
        }
        if (left() < 2) return fail("the file ends early") != 0;
        u32 at = file.tell();
        u16 stored = file.read_word();
        i64 need = stored ? stored : size;
        if (left() < need) return fail("a block is cut off") != 0;
        file.seek(i32(at));
        return file.read(buffer, size);
    }

    // The next block carries exactly `size` bytes (its length header is the
    // size, or 0 from 65536 bytes on) and they are all there.
    bool block_fits(i64 size) {
        if (left() < 2) return false;
        u32 at = file.tell();
        u16 stored = file.read_word();
        file.seek(i32(at));
        const i64 expected = size >= kLongBlock ? 0 : size;
        return stored == expected && left() >= 2 + size;
    }

    i32 fail(const char* why) {
        if (ok) std::fprintf(stderr, "%s %s is damaged: %s.\n", kind, file.name[0] ? file.name : "(memory)", why);
        ok = false;
        return 0;
    }

    FileMem& file;
    const char* kind;
    bool ok = true;
};
