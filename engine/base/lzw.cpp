/*
 * Packs bytes into variable-width LZW codes and unpacks them again. compress() finds known strings
 * through a hash table and emits codes to a `BitStream`, which either just counts bits or stores
 * them in memory. expand() rebuilds the same table one code behind the compressor, indexing it
 * directly by code instead of hashing. The stream itself carries the signals to widen codes,
 * restart the table or end, so both sides must handle these at the same points. The tables are
 * allocated on first use and kept for later calls.
 */
#include "engine/base/lzw.h"

#include <cstring>

#include "engine/base/mem.h"

namespace {

// The widest code the format uses: the table is emptied once code 32767 has
// been assigned instead of widening to 16 bits.
constexpr i32 max_width = 15;
constexpr i32 max_codes = 32768;

// The test for 32 avoids a shift by the full width of the type, which is undefined.
constexpr u32 low_bits(i32 n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

}  // namespace

// The base stream stores nothing and only adds up bits, which is how compressed_size() measures.
u32 BitStream::get_bits(i32 n) {
    total += n;
    return 0;
}

void BitStream::put_bits(u32, i32 n) { total += n; }

u32 BitMemStream::get_bits(i32 n) {
    // The sum and the bit size are taken in 64 bits, since size * 8 can exceed an i32. After an
    // overrun `total` still advances.
    if (n < 0 || n > 16 || total < 0 || i64(total) + n > i64(size) * 8) {
        overrun = true;
        total += n;
        return 0;
    }
    i32 at = total / 8;
    u32 word = 0;
    // Bits are packed lowest first. An offset of at most 7 plus 16 bits needs 23, so four bytes
    // are enough; near the end fewer are loaded and the rest count as zero.
    for (i32 i = 0; i < 4 && at + i < size; i++) word |= u32(buffer[at + i]) << (8 * i);
    u32 value = ((word >> (total % 8)) & 0xFFFF) & low_bits(n);
    total += n;
    return value;
}

void BitMemStream::put_bits(u32 value, i32 n) {
    if (n < 0 || n > 16 || total < 0 || i64(total) + n > i64(size) * 8) {
        overrun = true;
        total += n;
        return;
    }
    i32 at = total / 8;
    i32 shift = total % 8;
    i32 reach = size - at < 4 ? size - at : 4;
    u32 word = 0;
    for (i32 i = 0; i < reach; i++) word |= u32(buffer[at + i]) << (8 * i);
    // Keeps only the bits already written in the first byte. With total = 9, bit 0 of byte 1 stays
    // and the value starts at bit 1. The bytes after it, up to four in all, are overwritten, so
    // the buffer needs no clearing but must be filled in order.
    word &= low_bits(shift);
    word |= (value & 0xFFFF & low_bits(n)) << shift;
    for (i32 i = 0; i < reach; i++) buffer[at + i] = u8(word >> (8 * i));
    total += n;
}

void Lzw::alloc_tables() {
    if (!codes) codes = static_cast<LzwCode*>(MEM_ALLOC(table_size * i32(sizeof(LzwCode))));
    if (!stack) stack = static_cast<u8*>(MEM_ALLOC(table_size));
    if (!lengths) lengths = static_cast<u16*>(MEM_ALLOC(max_codes * i32(sizeof(u16))));
    if (!firsts) firsts = static_cast<u8*>(MEM_ALLOC(max_codes));
}

void Lzw::free_tables() {
    if (codes) MEM_DEL(codes);
    if (stack) MEM_DEL(stack);
    if (lengths) MEM_DEL(lengths);
    if (firsts) MEM_DEL(firsts);
    codes = nullptr;
    stack = nullptr;
    lengths = nullptr;
    firsts = nullptr;
}

// Only `code` is reset, as -1 marks a slot empty. Width 9 goes with limit 511, the highest code
// that fits it.
void Lzw::reset() {
    for (i32 i = 0; i < table_size; i++) codes[i].code = -1;
    next_code = code_first;
    width = 9;
    limit = 511;
}

i32 Lzw::find_slot(u16 prefix, u8 character) {
    // Prefix 65 with character 66 gives 65 ^ 8448 = 8513. Stepping back by table_size - h amounts
    // to adding h modulo the table size, so the next slots are 17026 and 25539. A hash of 0 would
    // never move that way, hence the step of 1.
    i32 h = u16(prefix ^ (u32(character) * 128));
    i32 step = h == 0 ? 1 : table_size - h;
    while (codes[h].code != -1) {
        if (codes[h].prefix == prefix && codes[h].character == character) return h;
        h = h < step ? h - step + table_size : h - step;
    }
    return h;
}

i32 Lzw::compress(const u8* data, i32 n, BitStream& stream) {
    alloc_tables();
    reset();
    // Empty input starts with the end code, so the stream is that code twice, 18 bits, and expands
    // to nothing.
    u16 c = n > 0 ? data[0] : code_end;
    for (i32 i = 1; i < n; i++) {
        u8 b = data[i];
        i32 slot = find_slot(c, b);
        if (codes[slot].code != -1) {
            c = u16(codes[slot].code);
            continue;
        }
        codes[slot].code = i16(next_code);
        codes[slot].prefix = c;
        codes[slot].character = b;
        next_code++;
        stream.put_bits(c, width);
        // The byte that broke the match begins the next string. It also carries over a restart,
        // where it becomes the single byte expand() expects first.
        c = b;
        // Tested before widening, so the width stops at 15. Both signals go out at the old width,
        // because the reader changes only after reading them.
        if (next_code > 32767) {
            stream.put_bits(code_restart, width);
            reset();
        } else if (next_code > limit) {
            stream.put_bits(code_widen, width);
            width++;
            limit = u16(2 * limit + 1);
        }
    }
    stream.put_bits(c, width);
    stream.put_bits(code_end, width);
    return stream.total;
}

// Follows prefixes down to a single byte, so the string lands on the stack last byte first.
// Returns the position after it, or -1 when the stack or code range would be exceeded.
i32 Lzw::decode_string(i32 position, u16 code) {
    while (code > 255) {
        if (position >= table_size || code >= max_codes) return -1;
        stack[position++] = codes[code].character;
        code = codes[code].prefix;
    }
    if (position >= table_size) return -1;
    stack[position] = u8(code);
    return position + 1;
}

// Each code's string length and first byte are kept beside it, so a count (no destination)
// costs one step per code however long the strings are: a small stream that
// claims gigabytes is measured, and refused at its room, in milliseconds.
i32 Lzw::expand(BitStream& stream, u8* destination, i32 capacity) {
    alloc_tables();
    i64 count = 0;
    // Without a destination, a positive capacity still limits the count; otherwise the limit is
    // the largest i32, so the result always fits.
    const i64 room = destination || capacity > 0 ? capacity : 0x7FFFFFFF;
    auto length_of = [this](u16 code) -> i32 { return code > 255 ? lengths[code] : 1; };
    auto first_of = [this](u16 code) -> u8 { return code > 255 ? firsts[code] : u8(code); };

    for (;;) {  // one pass per table restart
        // Decoding reads only the codes it assigned since the restart, so
        // the table needs no clearing, only its counters.
        next_code = code_first;
        width = 9;
        limit = 511;
        u32 k = stream.get_bits(width);
        if (stream.overrun) return -1;
        if (k == code_end) return i32(count);
        if (k > 255) return -1;  // a restart begins with a single byte
        if (count + 1 > room) return -1;
        if (destination) destination[count] = u8(k);
        count++;
        u16 p = u16(k);
        u8 ch = u8(k);

        for (;;) {
            k = stream.get_bits(width);
            if (stream.overrun) return -1;
            if (k == code_end) return i32(count);
            if (k == code_restart) break;
            if (k == code_widen) {
                if (width >= max_width) return -1;
                width++;
                continue;
            }
            if (k > next_code) return -1;  // a code not yet defined
            if (next_code >= max_codes) return -1;
            // A code equal to next_code is the one about to be defined: the previous string plus
            // its own first byte. "AAA" packs as 65, then the first new code, which arrives before
            // it is in the table; its length is 1 + 1 = 2.
            const i32 top = k < next_code ? length_of(u16(k)) : length_of(p) + 1;
            if (top > table_size) return -1;
            if (count + top > room) return -1;
            if (destination) {
                // `ch` is the first byte of the previous string. It goes at the bottom of the
                // stack because the copy below runs from the top down, which puts it last.
                stack[0] = ch;
                const i32 decoded = k < next_code ? decode_string(0, u16(k)) : decode_string(1, p);
                if (decoded != top) return -1;
                u8* out = destination + count;
                for (i32 i = top - 1; i >= 0; i--) *out++ = stack[i];
            }
            // Must precede the new entry's fields, and takes p's first byte when k is not yet
            // defined.
            ch = first_of(k < next_code ? u16(k) : p);
            count += top;
            codes[next_code].code = i16(next_code);
            codes[next_code].prefix = p;
            codes[next_code].character = ch;
            lengths[next_code] = u16(length_of(p) + 1);
            firsts[next_code] = first_of(p);
            next_code++;
            // p is always a code already assigned, so each prefix is lower than its own code and
            // the walk in decode_string ends.
            p = u16(k);
        }
    }
}

i32 Lzw::compressed_size(const void* data, i32 n) {
    BitStream counter;
    return compress(static_cast<const u8*>(data), n, counter);
}

// Returns the length in bits, not bytes, or -1 if the buffer was too small.
i32 Lzw::compress_to(const void* data, i32 n, void* buffer, i32 buffer_size) {
    BitMemStream stream(buffer, buffer_size);
    i32 bits = compress(static_cast<const u8*>(data), n, stream);
    return stream.overrun ? -1 : bits;
}

i32 Lzw::expand_from(const void* packed, i32 packed_size, void* destination, i32 capacity) {
    // The cast only satisfies the stream's constructor, since expand() reads and never puts bits.
    // A negative size counts as 0, so the first read overruns and the result is -1.
    BitMemStream stream(const_cast<void*>(packed), packed_size < 0 ? 0 : packed_size);
    return expand(stream, static_cast<u8*>(destination), capacity);
}
