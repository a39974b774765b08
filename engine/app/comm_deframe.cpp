/*
 * Cuts received bytes into messages and delivers them. Plain and compressed framings collect bytes
 * in the connection's buffer, from which take_frame removes one frame at a time; other framings
 * pass bytes straight on.
 */
#include "engine/app/comm_deframe.h"

#include "engine/app/comm_framing.h"
#include "engine/base/byte_order.h"

// One frame at the front of `p` (`avail` bytes): 0 when it is not complete,
// else its length. Delivers it when it passes its checks.
static i32 take_frame(const CommDeframer& d, u8* p, i32 avail) {
    if (d.framing == kCommFramingPlain) {
        if (avail < 2) return 0;
        u16 n = get16(p);
        // Length, data, check: n = 5 needs 9 bytes, with the check at offset 7.
        if (avail < n + 4) return 0;
        u16 c = get16(p + 2 + n);
        // The low bytes of check and length must add up to 0xFF, so 5 pairs with 0xFA. A failing
        // frame is skipped whole.
        if (d.has_receiver(d.owner) && u8(c + n) == 0xFF && comm_unscramble(n, p + 2, p + 2, c))
            d.deliver(d.owner, d.key, p + 2, n);
        return n + 4;
    }
    if (avail < 4) return 0;
    u16 s = get16(p);
    u16 n = get16(p + 2);
    if (avail < s + 6) return 0;
    u16 c = get16(p + 4 + s);
    if (!d.has_receiver(d.owner) || u8(c + s) != 0xFF || n < s || !comm_unscramble(s, p + 4, p + 4, c)) return s + 6;
    // Equal sizes mean the data was sent uncompressed.
    if (s == n) {
        d.deliver(d.owner, d.key, p + 4, n);
        return s + 6;
    }
    u8* out = d.scratch->get(n + 4);
    if (comm_decompress(p + 4, s, out, n)) d.deliver(d.owner, d.key, out, n);
    d.scratch->release(out);
    return s + 6;
}

bool comm_deframe(const CommDeframer& d, const u8* bytes, i32 count) {
    if (d.framing != kCommFramingPlain && d.framing != kCommFramingCompressed) {
        if (count > 0 && d.has_receiver(d.owner)) d.deliver(d.owner, d.key, const_cast<u8*>(bytes), count);
        return true;
    }
    CommRecvBuffer* rb = d.buffer_of(d.owner, d.key);
    if (!rb) return true;
    if (!rb->append(bytes, count)) return false;
    // An outer call is delivering from this buffer; its loop takes the appended bytes.
    if (rb->holding) return true;
    for (;;) {
        i32 avail;
        u8* p = rb->peek(&avail);
        i32 used = p ? take_frame(d, p, avail) : 0;
        rb = d.buffer_of(d.owner, d.key);
        if (!rb) return true;
        rb->consume(used);
        if (!rb->unhold()) return false;
        if (used == 0) return true;
    }
}
