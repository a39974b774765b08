#pragma once
// Reading the table caches' binary images (RECIPE.BIN, ITEM.BIN) field by
// field, little-endian. Every read past the end is refused: the reader goes
// bad, numbers read as 0 and byte runs as zeros, and the caller tests `ok`
// once at the end instead of after each field.
#include <cstring>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/types.h"

struct BinImageIn {
    const u8* data;
    i32 size;
    i32 at = 0;
    bool ok = true;

    // The next n bytes, or nullptr (and the reader bad) past the end.
    const u8* take(i32 n) {
        if (!ok || n < 0 || n > size - at) {
            ok = false;
            return nullptr;
        }
        const u8* p = data + at;
        at += n;
        return p;
    }
    void raw(void* out, i32 n) {
        const u8* p = take(n);
        if (p)
            std::memcpy(out, p, size_t(n));
        else if (n > 0)
            std::memset(out, 0, size_t(n));
    }
    u8 u8_() {
        const u8* p = take(1);
        return p ? *p : 0;
    }
    i16 i16_() {
        const u8* p = take(2);
        return p ? i16(get16(p)) : 0;
    }
    u32 u32_() {
        const u8* p = take(4);
        return p ? get32(p) : 0;
    }
    i32 i32_() { return i32(u32_()); }
    float f32() {
        const u8* p = take(4);
        return p ? get_f32(p) : 0.0f;
    }
    // A fixed text field, always terminated.
    void text(char* out, i32 n) {
        raw(out, n);
        out[n - 1] = 0;
    }
    bool fits(i64 bytes) const { return ok && bytes >= 0 && bytes <= i64(size - at); }
};

// A cache file's whole image; false when it cannot be opened or read whole.
inline bool read_bin_image(const char* path, std::vector<u8>* image) {
    File file;
    if (!file.open(path, false, false)) return false;
    image->resize(file.size());
    return image->empty() || file.read_whole(image->data(), i32(image->size()));
}
