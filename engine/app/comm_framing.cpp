/*
 * Turns a message into the bytes of a frame and back. A sender first tries comm_compress, asks
 * comm_frame_length for the size and hands the same compressed result to comm_write_frame, which
 * uses the check value both as scrambling key and as trailer. A receiver reverses this with
 * comm_unscramble, which also verifies the key, and then comm_decompress where the body was
 * compressed. Nothing is kept between calls.
 */
#include "engine/app/comm_framing.h"

#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstring>

#include "engine/app/comm_alloc.h"

// For the bytes 1, 2 the running XOR is 1 then 3 and the sum 4, so the value is 0x0400 + 0xFD =
// 0x04FD.
u32 comm_check_value(u16 n, const void* data) {
    const u8* p = static_cast<const u8*>(data);
    u8 x = 0;
    u32 sum = 0;
    for (u32 i = 0; i < n; ++i) {
        x = u8(x ^ p[i]);
        sum += x;
    }
    return ((sum << 8) + (~u32(n) & 0xFF)) & 0xFFFF;
}

// Two chained passes let a change in one byte spread both ways. The bytes 1, 2 with key 0x04FD
// become FE, FD going forward and 03, 01 after the backward pass.
void comm_scramble(u16 n, const void* source, void* destination, u16 key) {
    if (n == 0) return;
    const u8* in = static_cast<const u8*>(source);
    u8* out = static_cast<u8*>(destination);
    const u8 lo = u8(key), hi = u8(key >> 8);
    u8 p = 0;
    for (i32 i = 0; i < n; ++i) {
        out[i] = u8(in[i] + lo + p);
        p = out[i];
    }
    u8 q = 0;
    for (i32 i = n - 1; i >= 0; --i) {
        out[i] = u8(out[i] + q + hi);
        q = out[i];
    }
}

i32 comm_unscramble(u16 n, const void* source, void* destination, u16 key) {
    u8* out = static_cast<u8*>(destination);
    if (n > 0) {
        const u8* in = static_cast<const u8*>(source);
        const u8 lo = u8(key), hi = u8(key >> 8);
        // Forward, each step still sees the next input byte unchanged.
        for (i32 i = 0; i < n - 1; ++i) out[i] = u8(in[i] - hi - in[i + 1]);
        out[n - 1] = u8(in[n - 1] - hi);
        // Backward, each step still sees the previous intermediate byte.
        for (i32 i = n - 1; i >= 1; --i) out[i] = u8(out[i] - lo - out[i - 1]);
        out[0] = u8(out[0] - lo);
    }
    // An empty message has the check value 0x00FF, so it passes with that key alone.
    return comm_check_value(n, out) == key ? 1 : 0;
}

bool comm_compressor_ready() {
    if (lzo_init() == LZO_E_OK) return true;
    std::printf("internal error - lzo_init() failed !!!\n");
    std::printf("(the LZO library in use does not match the one this program was built with)\n");
    std::fflush(stdout);
    return false;
}

i32 comm_compress(const u8* message, u16 n, u8* work) {
    // Incompressible input grows: 1600 bytes need up to 1600 + 100 + 67 = 1767.
    const size_t bound = size_t(n) + n / 16 + 64 + 3;
    u8* out = static_cast<u8*>(comm_malloc(bound));
    void* wrkmem = comm_malloc(LZO1X_1_MEM_COMPRESS);
    lzo_uint s = 0;
    i32 result = -1;
    // The size tests come before the copy because work holds just kCommWorkArea bytes.
    if (lzo1x_1_compress(message, n, out, &s, wrkmem) == LZO_E_OK && s <= lzo_uint(kCommWorkArea) && s < n) {
        std::memcpy(work, out, s);
        result = i32(s);
    }
    comm_free(wrkmem);
    comm_free(out);
    return result;
}

i32 comm_frame_length(i32 framing, u16 n, i32 compressed) {
    // 100 bytes make 104 in framing 1; in framing 2 they make 106, or 66 when compressed to 60.
    if (framing == kCommFramingPlain) return n + 4;
    if (framing == kCommFramingCompressed) return (compressed >= 0 ? compressed : n) + 6;
    return n;
}

static void put_u16(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

void comm_write_frame(u8* out, i32 framing, const u8* message, u16 n, const u8* work, i32 compressed) {
    if (framing == kCommFramingPlain) {
        u16 c = u16(comm_check_value(n, message));
        put_u16(out, n);
        comm_scramble(n, message, out + 2, c);
        put_u16(out + 2 + n, c);
    } else if (framing == kCommFramingCompressed) {
        const u8* stored = compressed >= 0 ? work : message;
        u16 s = compressed >= 0 ? u16(compressed) : n;
        u16 c = u16(comm_check_value(s, stored));
        put_u16(out, s);
        put_u16(out + 2, n);
        comm_scramble(s, stored, out + 4, c);
        put_u16(out + 4 + s, c);
    } else if (n) {
        std::memcpy(out, message, n);
    }
}

bool comm_decompress(const u8* stored, i32 s, u8* out, i32 n) {
    // Goes in as the room in out and comes back as the number of bytes written.
    lzo_uint produced = lzo_uint(n);
    int r = lzo1x_decompress_safe(stored, lzo_uint(s), out, &produced, nullptr);
    return r == LZO_E_OK && produced == lzo_uint(n);
}
