#include "engine/base/rle.h"

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"

namespace {

// Where packed bytes go: counted only, or stored while there is room.
struct Sink {
    u8* out;
    i32 room;
    i32 count = 0;
    bool full = false;

    void put(u8 b) {
        if (out) {
            if (count >= room) {
                full = true;
                return;
            }
            out[count] = b;
        }
        count++;
    }
};

// Runs of a byte equal to E, or longer than 2, become triples: 255 at a time
// while at least 256 remain, then one with the rest.
void pack_into(const u8* data, i32 n, u8 escape, Sink& sink) {
    for (i32 i = 0; i < n;) {
        u8 v = data[i];
        i32 run = 1;
        while (i + run < n && data[i + run] == v) run++;
        i += run;
        if (v != escape && run <= 2) {
            while (run-- > 0) sink.put(v);
            continue;
        }
        while (run >= 256) {
            sink.put(escape);
            sink.put(255);
            sink.put(v);
            run -= 255;
        }
        sink.put(escape);
        sink.put(u8(run));
        sink.put(v);
    }
    sink.put(escape);
    sink.put(0);
}

// The one unpacking loop; `next` delivers the next packed byte or false when
// the data has ended.
template <typename Next>
i32 unpack_with(Next next, u8* out, i32 room, u8 escape) {
    i32 written = 0;
    for (;;) {
        u8 b;
        if (!next(b)) return -1;
        if (b != escape) {
            if (written >= room) return -1;
            out[written++] = b;
            continue;
        }
        u8 n, v;
        if (!next(n)) return -1;
        if (n == 0) return written;
        if (!next(v)) return -1;
        if (n > room - written) return -1;
        for (i32 k = 0; k < n; k++) out[written++] = v;
    }
}

}  // namespace

i32 RunLength::packed_size(const void* data, i32 n, u8 escape) {
    Sink sink{nullptr, 0};
    pack_into(static_cast<const u8*>(data), n, escape, sink);
    return sink.count;
}

i32 RunLength::pack(const void* data, i32 n, void* buffer, i32 buffer_size, u8 escape) {
    Sink sink{static_cast<u8*>(buffer), buffer_size};
    pack_into(static_cast<const u8*>(data), n, escape, sink);
    return sink.full ? -1 : sink.count;
}

i32 RunLength::unpack(const void* packed, i32 packed_size, void* buffer, i32 buffer_size, u8 escape, i32* consumed) {
    const u8* in = static_cast<const u8*>(packed);
    i32 at = 0;
    i32 written = unpack_with(
        [&](u8& b) {
            if (at >= packed_size) return false;
            b = in[at++];
            return true;
        },
        static_cast<u8*>(buffer), buffer_size, escape);
    if (consumed) *consumed = at;
    return written;
}

i32 RunLength::pack_to_file(const void* data, i32 n, File& file, u8 escape) {
    i32 size = packed_size(data, n, escape);
    u8* packed = static_cast<u8*>(MEM_ALLOC(size));
    pack(data, n, packed, size, escape);
    bool ok = file.write(packed, size);
    MEM_DEL(packed);
    return ok ? size : -1;
}

// The file is read through a stream without a buffer of its own, so that it
// stands exactly after the end pair afterwards.
i32 RunLength::unpack_from_file(File& file, void* buffer, i32 buffer_size, u8 escape) {
    FileMem stream;
    if (!stream.open_file_stream(&file)) return -1;
    return unpack_from_stream(stream, buffer, buffer_size, escape);
}

i32 RunLength::unpack_from_stream(FileMem& stream, void* buffer, i32 buffer_size, u8 escape) {
    return unpack_with(
        [&](u8& b) {
            i32 got = 0;
            stream.read_raw(&b, 1, &got);
            return got == 1;
        },
        static_cast<u8*>(buffer), buffer_size, escape);
}

RleStreamPos rle_skip(RleStreamPos pos, u32 n, const u8* end) {
    const u8* at = pos.at;
    u32 carried = pos.carried;
    while (n > 0) {
        if (at >= end) return {end, 0};
        const u8* run_start = at;
        u8 code = *at++;
        if (code < RLE_RUN) {
            n--;
            carried = 0;
            continue;
        }
        u32 length;
        if (code == RLE_RUN) {
            if (at >= end) return {end, 0};
            length = *at++;
        } else {
            length = 256u - code;
        }
        u32 left = length > carried ? length - carried : 0;
        if (n >= left) {
            n -= left;
            carried = 0;
            continue;
        }
        return {run_start, u8(carried + n)};
    }
    return {at, u8(carried)};
}

u8 rle_code_at(const RleSprite* sprite, int x, int y, u32 stream_bytes) {
    if (x < 0 || y < 0 || x >= sprite->width || y >= sprite->height) return RLE_TRANSPARENT;
    const u8* end = sprite->codes() + stream_bytes;
    RleStreamPos pos = rle_skip({sprite->codes(), 0}, u32(y) * sprite->width + u32(x), end);
    const u8* at = pos.at;
    // The skip stops in front of an empty run (0xF8 0) that follows the
    // pixels passed; the point is the code behind it.
    while (at + 1 < end && at[0] == RLE_RUN && at[1] == 0) at += 2;
    if (at >= end) return RLE_TRANSPARENT;
    u8 code = *at;
    return code < RLE_RUN ? code : RLE_TRANSPARENT;
}
