#pragma once
// The message framings shared by the network client and server.
//
// Framing 1: n (u16), the message scrambled with its check value, the check
// value (u16). Framing 2: s (u16), n (u16), the stored bytes scrambled with
// their check value, that check value; the stored bytes are the LZO1X-1
// compressed message when that is shorter than n and at most 2048 bytes,
// otherwise the message itself (s = n). Any other framing value is raw: the
// bytes as they are. All fields little-endian.
#include "engine/base/types.h"

constexpr i32 kCommFramingPlain = 1;
constexpr i32 kCommFramingCompressed = 2;
// Read size, scratch slot size and the least capacity of output chunks.
constexpr i32 kCommBlockBytes = 2092;
// The largest compressed body framing 2 sends.
constexpr i32 kCommWorkArea = 2048;

// The check value in the low 16 bits: high byte the running sum of the
// running XOR, low byte 255 minus the low byte of n.
u32 comm_check_value(u16 n, const void* data);
// Source and destination may be the same.
void comm_scramble(u16 n, const void* source, void* destination, u16 key);
// 1 when the check value of the result equals the key, else 0.
i32 comm_unscramble(u16 n, const void* source, void* destination, u16 key);

// LZO's set-up check; on failure prints its two lines to the standard
// output and answers false.
bool comm_compressor_ready();
// Framing 2's compressed form: its length s, with the bytes in `work`
// (kCommWorkArea bytes), when LZO1X-1 gives fewer than n bytes and at most
// kCommWorkArea; otherwise -1 and the message travels as it is. The
// compressor writes into a buffer of its worst-case size first, so `work`
// is never overrun whatever the message.
i32 comm_compress(const u8* message, u16 n, u8* work);
// The frame's length for a message of n bytes; `compressed` as comm_compress
// answered (ignored outside framing 2).
i32 comm_frame_length(i32 framing, u16 n, i32 compressed);
// Writes the frame into `out` (comm_frame_length bytes).
void comm_write_frame(u8* out, i32 framing, const u8* message, u16 n, const u8* work, i32 compressed);

// Decompresses framing 2's stored bytes: true only when exactly n bytes come out.
bool comm_decompress(const u8* stored, i32 s, u8* out, i32 n);
