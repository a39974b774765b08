// The network deframer on hostile bytes, in all three framings, with the
// bytes arriving in pieces. No sockets: a test owner holds one connection's
// receive buffer. Byte 0: framing (0 raw, 1 plain, 2 compressed) and the
// owner's behaviour; then pieces, each a length byte and that many bytes.
// A delivery may feed the next piece from inside the callback (the buffer is
// held then) or drop the connection.
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/comm_deframe.h"
#include "engine/app/comm_framing.h"
#include "engine/app/comm_recv_buffer.h"
#include "engine/app/comm_scratch.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Owner {
    CommRecvBuffer buffer;
    CommScratchRing scratch;
    bool connected = true;
    bool receiver = true;
    u8 behaviour = 0;
    fuzz::Bytes* pieces = nullptr;
    int deliveries = 0;
    int depth = 0;
    CommDeframer deframer{};
};

CommRecvBuffer* buffer_of(void* owner, i32 key) {
    auto* o = static_cast<Owner*>(owner);
    return o->connected && key == 7 ? &o->buffer : nullptr;
}

bool has_receiver(void* owner) { return static_cast<Owner*>(owner)->receiver; }

bool feed_piece(Owner& o);

void deliver(void* owner, i32 key, u8* data, i32 length) {
    auto* o = static_cast<Owner*>(owner);
    if (key != 7 || length < 0 || length > 0xFFFF) __builtin_trap();
    u32 sum = 0;
    for (i32 i = 0; i < length; i++) sum += data[i];  // every byte handed on is readable
    volatile u32 sink = sum;
    (void)sink;
    o->deliveries++;
    if ((o->behaviour & 4) && o->deliveries % 3 == 0 && o->depth < 4) {
        o->depth++;
        feed_piece(*o);  // the callback waits and more bytes come in
        o->depth--;
    }
    if ((o->behaviour & 8) && o->deliveries == 5) {
        o->connected = false;
        o->buffer.release();
        o->buffer.init();
    }
}

bool feed_piece(Owner& o) {
    fuzz::Bytes& in = *o.pieces;
    if (!in.size) return false;
    size_t n = in.take();
    if (n == 255 && in.size >= 2) n = size_t(in.take()) | size_t(in.take()) << 8;
    if (n > in.size) n = in.size;
    // Each piece in a block of its own, so a read past it shows.
    std::vector<u8> piece(in.data, in.data + n);
    in.data += n;
    in.size -= n;
    if (!comm_deframe(o.deframer, piece.empty() ? nullptr : piece.data(), i32(n))) {
        o.connected = false;  // over the buffer's limit: the connection is dropped
        o.buffer.release();
        o.buffer.init();
    }
    return true;
}

// Sealed mode: the input after byte 0 is a list of bodies (length byte, u16
// n, then the stored bytes) sealed with correct check values, so hostile
// compressed bodies and sizes get past the checks to the decompressor.
// Returned as pieces of a fixed size.
std::string sealed(i32 framing, fuzz::Bytes in, size_t step) {
    std::string stream;
    while (in.size) {
        size_t s = in.take();
        const u16 n = u16(in.take() | in.take() << 8);
        if (s > in.size) s = in.size;
        std::string frame(s + 6, '\0');
        u8* f = reinterpret_cast<u8*>(frame.data());
        const u16 c = u16(comm_check_value(u16(s), in.data));
        f[0] = u8(s), f[1] = 0;
        size_t at = 2;
        if (framing == kCommFramingCompressed) f[2] = u8(n), f[3] = u8(n >> 8), at = 4;
        comm_scramble(u16(s), in.data, f + at, c);
        f[at + s] = u8(c), f[at + s + 1] = u8(c >> 8);
        frame.resize(at + s + 2);
        stream += frame;
        in.data += s;
        in.size -= s;
    }
    return fuzz::in_pieces(stream, step);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    comm_compressor_ready();
    const std::vector<std::string> messages = {"hello", std::string(600, 'a') + "tail", "", std::string(3000, 'z'),
                                               "\x01\x02\x03\xff"};
    std::vector<std::string> seeds;
    for (u8 framing = 0; framing < 3; framing++) {
        const std::string stream = fuzz::comm_frames(framing, messages);
        seeds.push_back(std::string(1, char(framing)) + fuzz::in_pieces(stream, 200));
        seeds.push_back(std::string(1, char(framing | 4)) + fuzz::in_pieces(stream, 7));
        seeds.push_back(std::string(1, char(framing | 8)) + fuzz::in_pieces(stream, 131));
    }
    // Sealed bodies: compressed messages that fit a length byte, and a plain one.
    std::string bodies;
    for (const std::string& m : {std::string(600, 'a') + "tail", std::string(200, 'x') + std::string(200, 'y')}) {
        u8 work[kCommWorkArea];
        const i32 s = comm_compress(reinterpret_cast<const u8*>(m.data()), u16(m.size()), work);
        if (s < 0 || s > 254) continue;
        bodies += std::string{char(s), char(m.size() & 0xFF), char(m.size() >> 8)};
        bodies.append(reinterpret_cast<const char*>(work), size_t(s));
    }
    bodies += std::string{5, 5, 0} + "plain";
    seeds.push_back(std::string(1, char(2 | 32)) + bodies);
    seeds.push_back(std::string(1, char(2 | 32 | 64 | 4)) + bodies);
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static bool ready = comm_compressor_ready();
    (void)ready;
    fuzz::Bytes in{data + 1, size - 1};
    std::string sealed_pieces;
    if ((data[0] & 32) && (data[0] & 3) != 0 && (data[0] & 3) != 3) {
        sealed_pieces = sealed(data[0] & 3, in, (data[0] & 64) ? 5 : 250);
        in = fuzz::Bytes{reinterpret_cast<const uint8_t*>(sealed_pieces.data()), sealed_pieces.size()};
    }
    auto* o = new Owner;
    o->buffer.init();
    o->scratch.init();
    o->behaviour = data[0];
    o->receiver = !(data[0] & 16);
    o->pieces = &in;
    const i32 framing = data[0] & 3;
    o->deframer = CommDeframer{o, 7, framing == 3 ? 0 : framing, &o->scratch, &buffer_of, &has_receiver, &deliver};
    while (feed_piece(*o)) {
    }
    o->buffer.release();
    delete o;
    return 0;
}
