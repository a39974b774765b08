/*
 * Plays FLIC animations from a file or a memory block into one pixel buffer and one palette. A
 * creating call checks the 128-byte header and links the animation into a global list; buffers
 * must then be set or allocated before TFFrame_Decode accepts it. A decode fetches the next block,
 * counts it as a frame and sends its chunks to decoders, some of which patch what the previous
 * frame left, so seeking has to decode the frames in between. Errors go through TFError_Report to
 * a single handler shared by all animations.
 */
#include "engine/base/flic.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/mem.h"
#include "engine/base/byte_order.h"

// Decoder state shared by every animation. Both are plain pointers that start
// out null before any code runs, so they need no place in the construction
// order of the program's globals.
static TFAnimation* tf_first_animation = nullptr;
static TFErrorHandler tf_error_handler = nullptr;

namespace {

constexpr u32 kFrameHeaderSize = 16;
constexpr u32 kChunkHeaderSize = 6;
// What is read of a block before deciding whether it is a frame: size and magic.
constexpr u32 kBlockProbeSize = 6;

const char* const kMsgFormat = "Animation format error in TFFrame_Decode()";
const char* const kMsgShort = "Unexpected end of animation in TFFrame_Decode()";
const char* const kMsgRead = "Error reading file in TFFrame_Decode()";

// Reads from the bytes of one chunk; every step checks what is left.
struct Cursor {
    const u8* at;
    const u8* end;

    // The position moves only after this test has passed, so the difference is never negative.
    bool has(u32 n) const { return u32(end - at) >= n; }
    bool byte(u8* out) {
        if (!has(1)) return false;
        *out = *at++;
        return true;
    }
    bool word(u16* out) {
        if (!has(2)) return false;
        *out = get16(at);
        at += 2;
        return true;
    }
    bool take(u32 n, const u8** out) {
        if (!has(n)) return false;
        *out = at;
        at += n;
        return true;
    }
};

// True when the span [x, x + n) of row y lies inside the frame.
bool fits(const TFAnimation* a, u32 x, u32 y, u32 n) { return y < a->height && x <= a->width && n <= a->width - x; }

u8* row(const TFAnimation* a, u32 y) { return a->pixels + size_t(y) * a->width; }

// Walks the 256 entries by packets of a skip, a count and that many RGB triples. Components end up
// as 6-bit values: 8-bit input loses two bits, so 255 becomes 63, while 6-bit input is stored
// unchanged.
bool decode_palette(TFAnimation* a, Cursor c, bool six_bit) {
    u16 packets;
    if (!c.word(&packets)) return false;
    u32 index = 0;
    for (u32 i = 0; i < packets; i++) {
        u8 skip, change;
        if (!c.byte(&skip) || !c.byte(&change)) return false;
        index += skip;
        // 256 does not fit in the count byte, so 0 stands for it: skip 0 and count 0 take 768
        // bytes and fill the palette.
        u32 n = change ? change : 256;
        const u8* rgb;
        if (index + n > 256 || !c.take(n * 3, &rgb)) return false;
        u8* dst = a->palette + index * 3;
        for (u32 k = 0; k < n * 3; k++) dst[k] = six_bit ? rgb[k] : u8(rgb[k] >> 2);
        index += n;
    }
    // Reached only when all packets were good; a bad packet returns earlier, with the entries
    // before it already changed and no callback.
    if (a->palette_callback) a->palette_callback(a->palette);
    return true;
}

// Patches lines of the previous picture and leaves the rest as it was. Words with the top bit set
// are line operations that do not count towards the lines; they cannot hold the loop for ever,
// since each uses up two bytes and the cursor runs out.
bool decode_word_delta(TFAnimation* a, Cursor c) {
    u16 lines;
    if (!c.word(&lines)) return false;
    u32 y = 0;
    for (u32 done = 0; done < lines;) {
        u16 op;
        if (!c.word(&op)) return false;
        if ((op & 0xC000) == 0xC000) {
            // The skip is stored negated: 0xFFFD is -3 as i16 and moves y down 3 lines. y is not
            // checked until fits sees it before a write.
            y += u32(-i32(i16(op)));
            continue;
        }
        if ((op & 0xC000) == 0x8000) {
            // The last pixel of a row of odd width, which word packets cannot
            // reach; the line's packet count follows.
            if (a->width == 0 || !fits(a, a->width - 1u, y, 1)) return false;
            row(a, y)[a->width - 1u] = u8(op);
            continue;
        }
        u32 x = 0;
        for (u32 p = 0; p < op; p++) {
            u8 skip, count;
            if (!c.byte(&skip) || !c.byte(&count)) return false;
            x += skip;
            i8 n = i8(count);
            if (n >= 0) {
                const u8* src;
                u32 bytes = u32(n) * 2;
                if (!c.take(bytes, &src) || !fits(a, x, y, bytes)) return false;
                std::memcpy(row(a, y) + x, src, bytes);
                x += bytes;
            } else {
                const u8* pair;
                // A negative count repeats one pair: 0xFE is -2, so the pair is written twice, 4
                // bytes in all.
                u32 bytes = u32(-i32(n)) * 2;
                if (!c.take(2, &pair) || !fits(a, x, y, bytes)) return false;
                u8* dst = row(a, y) + x;
                for (u32 k = 0; k < bytes; k += 2) {
                    dst[k] = pair[0];
                    dst[k + 1] = pair[1];
                }
                x += bytes;
            }
        }
        y++;
        done++;
    }
    return true;
}

// Changes lines first to first + lines - 1, which all have a packet count of their own. A count
// byte of 0 or more copies that many bytes and a negative one repeats a value, the reverse of
// decode_byte_run.
bool decode_byte_delta(TFAnimation* a, Cursor c) {
    u16 first, lines;
    if (!c.word(&first) || !c.word(&lines)) return false;
    for (u32 y = first; y < u32(first) + lines; y++) {
        u8 packets;
        if (!c.byte(&packets)) return false;
        u32 x = 0;
        for (u32 p = 0; p < packets; p++) {
            u8 skip, count;
            if (!c.byte(&skip) || !c.byte(&count)) return false;
            x += skip;
            i8 n = i8(count);
            if (n >= 0) {
                const u8* src;
                if (!c.take(u32(n), &src) || !fits(a, x, y, u32(n))) return false;
                std::memcpy(row(a, y) + x, src, u32(n));
                x += u32(n);
            } else {
                u8 value;
                u32 len = u32(-i32(n));
                if (!c.byte(&value) || !fits(a, x, y, len)) return false;
                std::memset(row(a, y) + x, value, len);
                x += len;
            }
        }
    }
    return true;
}

// Covers the whole height, so no line numbers are stored. Packets are not required to fill the
// width; pixels they do not reach keep their old values.
bool decode_byte_run(TFAnimation* a, Cursor c) {
    for (u32 y = 0; y < a->height; y++) {
        u8 packets;
        if (!c.byte(&packets)) return false;
        u32 x = 0;
        for (u32 p = 0; p < packets; p++) {
            u8 count;
            if (!c.byte(&count)) return false;
            i8 n = i8(count);
            // Negative copies, positive fills: 0xFD takes 3 bytes as they are, while 5 repeats the
            // next byte 5 times.
            if (n < 0) {
                const u8* src;
                u32 len = u32(-i32(n));
                if (!c.take(len, &src) || !fits(a, x, y, len)) return false;
                std::memcpy(row(a, y) + x, src, len);
                x += len;
            } else {
                u8 value;
                if (!c.byte(&value) || !fits(a, x, y, u32(n))) return false;
                std::memset(row(a, y) + x, value, u32(n));
                x += u32(n);
            }
        }
    }
    return true;
}

// Gets the cursor by value, so a decoder may leave bytes of its chunk unread without upsetting
// decode_chunks, which steps by the stored chunk size. Types without a case count as success and
// change nothing.
bool decode_chunk(TFAnimation* a, u16 type, Cursor c) {
    size_t frame_bytes = size_t(a->width) * a->height;
    switch (type) {
    case TF_CHUNK_PALETTE_256: return decode_palette(a, c, false);
    case TF_CHUNK_PALETTE_64: return decode_palette(a, c, true);
    case TF_CHUNK_WORD_DELTA: return decode_word_delta(a, c);
    case TF_CHUNK_BYTE_DELTA: return decode_byte_delta(a, c);
    case TF_CHUNK_BLACK: std::memset(a->pixels, 0, frame_bytes); return true;
    case TF_CHUNK_BYTE_RUN: return decode_byte_run(a, c);
    case TF_CHUNK_COPY:
        if (!c.has(u32(frame_bytes))) return false;
        std::memcpy(a->pixels, c.at, frame_bytes);
        return true;
    default: return true;
    }
}

// The chunks of one whole frame (`size` bytes, header included).
bool decode_chunks(TFAnimation* a, const u8* frame, u32 size) {
    // Both block readers refuse frames shorter than the 16-byte header, so this read stays inside
    // the block.
    u16 chunks = get16(frame + 6);
    u32 offset = kFrameHeaderSize;
    for (u32 i = 0; i < chunks; i++) {
        if (size - offset < kChunkHeaderSize) return false;
        u32 chunk_size = get32(frame + offset);
        // A size under 6 would put the cursor's end before its start. With the upper bound, offset
        // never exceeds size, so the unsigned subtraction size - offset cannot wrap.
        if (chunk_size < kChunkHeaderSize || chunk_size > size - offset) return false;
        Cursor c{frame + offset + kChunkHeaderSize, frame + offset + chunk_size};
        if (!decode_chunk(a, get16(frame + offset + 4), c)) return false;
        offset += chunk_size;
    }
    return true;
}

void link(TFAnimation* a) {
    a->prev = nullptr;
    a->next = tf_first_animation;
    if (tf_first_animation) tf_first_animation->prev = a;
    tf_first_animation = a;
}

void unlink(TFAnimation* a) {
    if (a->prev)
        a->prev->next = a->next;
    else if (tf_first_animation == a)
        tf_first_animation = a->next;
    if (a->next) a->next->prev = a->prev;
    a->prev = a->next = nullptr;
}

TFAnimation* new_animation() {
    void* p = MEM_ALLOC_ZERO(i32(sizeof(TFAnimation)));
    if (!p) return nullptr;
    auto* a = new (p) TFAnimation{};
    // Zeroed memory reads as TF_SOURCE_FILE, the kind whose file TFAnimation_Delete closes, so the
    // handle must start out invalid.
    a->file = plat::INVALID_HANDLE_VALUE;
    return a;
}

void free_animation(TFAnimation* a) { MEM_DEL(a); }

void free_own_buffers(TFAnimation* a) {
    if (a->user_buffers) return;
    if (a->pixels) MEM_DEL(a->pixels);
    if (a->palette) MEM_DEL(a->palette);
    a->pixels = a->palette = nullptr;
}

// Reads exactly `n` bytes from the animation's file.
bool read_exact(plat::FileHandle f, void* buffer, u32 n) {
    u32 got = 0;
    return plat::read_file(f, buffer, n, &got) && got == n;
}

// A file-based animation: header read from the current position.
TFAnimation* new_from_file(plat::FileHandle f, i16 kind, const char* where) {
    char msg[96];
    TFAnimation* a = new_animation();
    if (!a) {
        std::snprintf(msg, sizeof msg, "Memory allocation error in %s\n", where);
        TFError_Report(msg);
        return nullptr;
    }
    u8 header[TF_HEADER_SIZE];
    i64 start = plat::tell_file(f);
    if (start < 0 || start > i64(UINT32_MAX) || !read_exact(f, header, TF_HEADER_SIZE)) {
        std::snprintf(msg, sizeof msg, "Error reading file in %s\n", where);
        TFError_Report(msg);
        free_animation(a);
        return nullptr;
    }
    if (!TFAnimation_ReadHeader(a, header)) {
        std::snprintf(msg, sizeof msg, "Animation format error in %s\n", where);
        TFError_Report(msg);
        free_animation(a);
        return nullptr;
    }
    TFAnimation_Reset(a);
    a->source_kind = kind;
    a->file = f;
    a->file_start = u32(start);
    // Linking comes last, so the failure paths above can free the animation without unlinking it.
    link(a);
    return a;
}

// Reads the next block of a file animation. Returns 1 with a frame to decode
// in `*frame` (to be freed), 0 when a block without the frame magic was
// skipped, -1 on failure (reported).
int next_file_block(TFAnimation* a, u8** frame, u32* size) {
    // The file's own position says where the next block starts, so a caller who moves a shared
    // handle between decodes changes what is read.
    i64 pos = plat::tell_file(a->file);
    i64 total = plat::file_size(a->file);
    if (pos < 0 || total < 0) {
        TFError_Report(kMsgRead);
        return -1;
    }
    u8 probe[kBlockProbeSize];
    if (total - pos < i64(kBlockProbeSize)) {
        TFError_Report(kMsgShort);
        return -1;
    }
    // Goes back over the probe, because decode_chunks expects the frame from its first byte and a
    // failure below should leave the position unchanged.
    if (!read_exact(a->file, probe, kBlockProbeSize) || plat::seek_file(a->file, pos, plat::FILE_BEGIN) != pos) {
        TFError_Report(kMsgRead);
        return -1;
    }
    u32 block = get32(probe);
    if (i64(block) > total - pos) {
        TFError_Report(kMsgShort);
        return -1;
    }
    if (get16(probe + 4) != TF_FRAME_MAGIC) {
        // A block of size 0 would otherwise be skipped without moving, and the same bytes read
        // again at the next call.
        if (block < kBlockProbeSize) {
            TFError_Report(kMsgFormat);
            return -1;
        }
        if (plat::seek_file(a->file, pos + block, plat::FILE_BEGIN) != pos + i64(block)) {
            TFError_Report(kMsgRead);
            return -1;
        }
        return 0;
    }
    // The allocator takes an i32 size, hence the upper bound.
    if (block < kFrameHeaderSize || block > u32(INT32_MAX)) {
        TFError_Report(kMsgFormat);
        return -1;
    }
    u8* data = static_cast<u8*>(MEM_ALLOC(i32(block)));
    if (!data) {
        TFError_Report("Memory allocation error in TFFrame_Decode()");
        return -1;
    }
    if (!read_exact(a->file, data, block)) {
        MEM_DEL(data);
        // A partial read may have moved the position; restoring it makes the next call try the
        // same block.
        plat::seek_file(a->file, pos, plat::FILE_BEGIN);
        TFError_Report(kMsgRead);
        return -1;
    }
    *frame = data;
    *size = block;
    return 1;
}

// The same for an animation in memory; the frame is used in place.
int next_mem_block(TFAnimation* a, const u8** frame, u32* size) {
    // Cannot wrap: mem_pos starts at 128 in a block of at least 128 bytes and grows by no more
    // than what is left.
    u32 left = a->mem_size - a->mem_pos;
    if (left < kBlockProbeSize) {
        TFError_Report(kMsgShort);
        return -1;
    }
    const u8* at = a->mem_block + a->mem_pos;
    u32 block = get32(at);
    if (block > left) {
        TFError_Report(kMsgShort);
        return -1;
    }
    bool is_frame = get16(at + 4) == TF_FRAME_MAGIC;
    if (block < (is_frame ? kFrameHeaderSize : kBlockProbeSize)) {
        TFError_Report(kMsgFormat);
        return -1;
    }
    // The position moves before any chunk is decoded, so a damaged frame is not met again until a
    // reset.
    a->mem_pos += block;
    if (!is_frame) return 0;
    *frame = at;
    *size = block;
    return 1;
}

}  // namespace

TFAnimation* TFAnimation_NewFile(const char* path) {
    plat::FileHandle f = plat::open_file(path, plat::FileMode::read);
    if (f == plat::INVALID_HANDLE_VALUE) {
        TFError_Report("Error opening file in TFAnimation_NewFile()\n");
        return nullptr;
    }
    TFAnimation* a = new_from_file(f, TF_SOURCE_FILE, "TFAnimation_NewFile()");
    if (!a) plat::close_file(f);
    return a;
}

TFAnimation* TFAnimation_NewHandle(plat::FileHandle file) {
    return new_from_file(file, TF_SOURCE_HANDLE, "TFAnimation_NewHandle()");
}

TFAnimation* TFAnimation_NewMem(const void* block, u32 size) {
    TFAnimation* a = new_animation();
    if (!a) {
        TFError_Report("Memory allocation error in TFAnimation_NewMem()\n");
        return nullptr;
    }
    if (!block || size < u32(TF_HEADER_SIZE) || !TFAnimation_ReadHeader(a, static_cast<const u8*>(block))) {
        TFError_Report("Animation format error in TFAnimation_NewMem()\n");
        free_animation(a);
        return nullptr;
    }
    TFAnimation_Reset(a);
    a->source_kind = TF_SOURCE_MEM;
    // Keeps a pointer, not a copy: later frames are decoded straight from the caller's block.
    a->mem_block = static_cast<const u8*>(block);
    a->mem_size = size;
    a->mem_pos = TF_HEADER_SIZE;
    link(a);
    return a;
}

// Accepts 8 bits per pixel only, and tests that first, so a refused header leaves the animation
// unchanged.
bool TFAnimation_ReadHeader(TFAnimation* anim, const u8* header) {
    if (get16(header + 12) != 8) return false;
    anim->frame_count = get16(header + 6);
    anim->width = get16(header + 8);
    anim->height = get16(header + 10);
    return true;
}

// Drops the buffer pointers without freeing them, so it belongs at creation, before any buffers
// exist. TFFrame_Reset is the call that rewinds.
void TFAnimation_Reset(TFAnimation* anim) {
    anim->pixels = nullptr;
    anim->palette = nullptr;
    anim->user_buffers = 0;
    anim->loop = 0;
    anim->frame = 0;
}

// Unlinks first, while the neighbours can still be reached. Closes the file only if it was opened
// by name; a caller's handle and buffers survive.
bool TFAnimation_Delete(TFAnimation* anim) {
    if (!anim) return false;
    unlink(anim);
    free_own_buffers(anim);
    if (anim->source_kind == TF_SOURCE_FILE && anim->file != plat::INVALID_HANDLE_VALUE) plat::close_file(anim->file);
    free_animation(anim);
    return true;
}

// Deleting the head makes its successor the new head, so the loop empties the list. Pointers held
// elsewhere, such as FlcReader's, are dead afterwards.
bool TFAnimation_DeleteAll() {
    while (tf_first_animation) {
        if (!TFAnimation_Delete(tf_first_animation)) {
            TFError_Report("Unknown error in TFAnimation_DeleteAll()");
            return false;
        }
    }
    return true;
}

bool TFAnimation_GetInfo(const TFAnimation* anim, TFAnimationInfo* info) {
    info->width = anim->width;
    info->height = anim->height;
    info->frame_count = anim->frame_count;
    info->frame = anim->frame;
    info->pixels = anim->pixels;
    info->palette = anim->palette;
    info->loop = anim->loop;
    return true;
}

bool TFAnimation_SetLoop(TFAnimation* anim, bool loop) {
    anim->loop = loop ? 1 : 0;
    return true;
}

bool TFAnimation_SetPaletteCallback(TFAnimation* anim, TFPaletteCallback callback) {
    anim->palette_callback = callback;
    return true;
}

// Frees buffers of the decoder's own before they are replaced. The mark set here keeps later calls
// from freeing the caller's memory.
bool TFBuffers_Set(TFAnimation* anim, u8* pixels, u8* palette) {
    free_own_buffers(anim);
    anim->pixels = pixels;
    anim->palette = palette;
    anim->user_buffers = 1;
    return true;
}

// Lets go of a caller's buffers without freeing them, then allocates what is missing. Buffers the
// decoder already owns are kept with their contents, and after a failure the half that succeeded
// stays with the animation.
bool TFBuffers_Alloc(TFAnimation* anim) {
    if (anim->user_buffers) {
        anim->pixels = anim->palette = nullptr;
        anim->user_buffers = 0;
    }
    u64 frame_bytes = u64(anim->width) * anim->height;
    if (frame_bytes > TF_MAX_FRAME_BYTES) {
        TFError_Report("Memory allocation error in TFBuffers_Alloc()");
        return false;
    }
    if (!anim->pixels) anim->pixels = static_cast<u8*>(MEM_ALLOC_ZERO(i32(frame_bytes)));
    if (!anim->palette) anim->palette = static_cast<u8*>(MEM_ALLOC_ZERO(TF_PALETTE_SIZE));
    if (!anim->pixels || !anim->palette) {
        TFError_Report("Memory allocation error in TFBuffers_Alloc()");
        return false;
    }
    return true;
}

bool TFBuffers_Free(TFAnimation* anim) {
    if (anim->user_buffers) {
        TFError_Report("User supplied buffers present in TFBuffers_Free()");
        return false;
    }
    free_own_buffers(anim);
    return true;
}

bool TFFrame_Decode(TFAnimation* anim) {
    if (!anim->pixels || !anim->palette) {
        TFError_Report("No buffers present in TFFrame_Decode()");
        return false;
    }
    if (anim->frame >= anim->frame_count) {
        // An animation without frames has nothing to start again from.
        if (!anim->loop || anim->frame_count == 0) {
            TFError_Report("End of animation in TFFrame_Decode()");
            return false;
        }
        TFFrame_Reset(anim);
    }

    // Stays null for a memory source, whose frame lies in the caller's block and must not be
    // freed.
    u8* owned = nullptr;
    const u8* frame = nullptr;
    u32 size = 0;
    int got;
    if (anim->source_kind == TF_SOURCE_MEM) {
        got = next_mem_block(anim, &frame, &size);
    } else {
        got = next_file_block(anim, &owned, &size);
        frame = owned;
    }
    if (got < 0) return false;
    // Counted before decoding, so damaged chunks and skipped blocks use up a frame too; a block
    // that could not be read returned above with the count unchanged.
    anim->frame++;
    if (got == 0) return true;

    bool ok = decode_chunks(anim, frame, size);
    if (owned) MEM_DEL(owned);
    if (!ok) TFError_Report(kMsgFormat);
    return ok;
}

// Goes back to the block behind the header. file_start matters when the animation lies inside a
// larger file: a header at 1000 puts the first block at 1128. The buffers keep their picture.
bool TFFrame_Reset(TFAnimation* anim) {
    anim->frame = 0;
    if (anim->source_kind == TF_SOURCE_MEM)
        anim->mem_pos = TF_HEADER_SIZE;
    else
        plat::seek_file(anim->file, i64(anim->file_start) + TF_HEADER_SIZE, plat::FILE_BEGIN);
    return true;
}

// The argument is the number of frames decoded on return, so 0 just rewinds. Going from 7 to 3
// resets and decodes three frames, because a frame may hold nothing but changes to the one before.
bool TFFrame_Seek(TFAnimation* anim, int frame) {
    // Beyond the last frame a looping animation would wrap for ever.
    if (frame < 0 || frame > anim->frame_count) {
        TFError_Report("Decoding error in TFFrame_Seek()");
        return false;
    }
    if (frame < anim->frame) TFFrame_Reset(anim);
    while (anim->frame < frame) {
        if (!TFFrame_Decode(anim)) {
            TFError_Report("Decoding error in TFFrame_Seek()");
            return false;
        }
    }
    return true;
}

bool TFError_SetHandler(TFErrorHandler handler) {
    tf_error_handler = handler;
    return true;
}

void TFError_Report(const char* message) {
    if (tf_error_handler) tf_error_handler(message);
}
