/*
 * Checks how one message becomes bytes on the wire and back: the check value, the scrambling keyed
 * by it, the optional compression and the finished frame. The frame helper keeps the order a
 * sender needs: it compresses first, sizes the buffer from that result, then writes. Small frames
 * are compared with fixed bytes, while larger messages go through round trips, and damaged or
 * wrongly sized input has to be refused.
 */
#include "engine/app/comm_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<u8> frame(i32 framing, const std::vector<u8>& message) {
    u8 work[kCommWorkArea];
    u16 n = u16(message.size());
    // A size of -1 says there is no compressed form. The same s goes to the length and to the
    // write, since the buffer is sized from it before anything is written.
    i32 s = framing == kCommFramingCompressed ? comm_compress(message.data(), n, work) : -1;
    std::vector<u8> out(size_t(comm_frame_length(framing, n, s)));
    comm_write_frame(out.data(), framing, message.data(), n, work, s);
    return out;
}

std::vector<u8> text(const char* t) { return std::vector<u8>(t, t + std::char_traits<char>::length(t)); }

// A plain frame is the length, the scrambled bytes and the check value, with both numbers low byte
// first: "abc" gives 03 00, three bytes, then FC C4. Compressed framing puts a second length
// before the data, so its empty frame is two bytes longer. Framing 0 adds nothing.
TEST(CommFraming, CheckValuesAndWireBytesByHand) {
    EXPECT_EQ(comm_check_value(0, ""), 0x00FFu);
    EXPECT_EQ(comm_check_value(3, "abc"), 0xC4FCu);
    // x: 0x61, 0x03, 0x60; sum 0xC4; low byte 255 - 3.
    EXPECT_EQ(frame(kCommFramingPlain, text("abc")), (std::vector<u8>{0x03, 0x00, 0x7E, 0x5D, 0xDE, 0xFC, 0xC4}));
    EXPECT_EQ(frame(kCommFramingPlain, {}), (std::vector<u8>{0x00, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(frame(kCommFramingCompressed, {}), (std::vector<u8>{0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(frame(0, text("abc")), text("abc"));
}

TEST(CommFraming, UnscrambleInvertsScrambleInPlaceAndApart) {
    // 65535 is the largest length a u16 can hold. The u16 index below still ends there, because i
    // < n fails at 65535 before i could wrap.
    for (u16 n : {u16(1), u16(2), u16(7), u16(300), u16(65535)}) {
        std::vector<u8> original(n);
        for (u16 i = 0; i < n; ++i) original[i] = u8(i * 37 + n);
        u16 key = u16(comm_check_value(n, original.data()));
        std::vector<u8> wire(n), back(n);
        comm_scramble(n, original.data(), wire.data(), key);
        EXPECT_NE(wire, original);
        EXPECT_EQ(comm_unscramble(n, wire.data(), back.data(), key), 1);
        EXPECT_EQ(back, original);
        std::vector<u8> in_place = original;
        comm_scramble(n, in_place.data(), in_place.data(), key);
        EXPECT_EQ(in_place, wire);
        EXPECT_EQ(comm_unscramble(n, in_place.data(), in_place.data(), key), 1);
        EXPECT_EQ(in_place, original);
        // A changed byte fails the check.
        wire[n / 2] ^= 0x01;
        EXPECT_EQ(comm_unscramble(n, wire.data(), back.data(), key), 0);
    }
    // An empty message still has its check compared, against 0x00FF, and no byte is read, so null
    // pointers are accepted.
    EXPECT_EQ(comm_unscramble(0, nullptr, nullptr, 0x00FF), 1);
    EXPECT_EQ(comm_unscramble(0, nullptr, nullptr, 0x01FF), 0);
}

TEST(CommFraming, CompressionOnlyWhenShorterAndWithinTheWorkArea) {
    // The 64 bytes past the work area hold a known value, so a compressor that runs over its limit
    // shows up as a changed guard byte.
    u8 work[kCommWorkArea + 64];
    const u8 guard = 0xA5;
    std::fill(std::begin(work), std::end(work), guard);

    // Repetitive text compresses: s < n, and it decompresses to exactly n.
    std::vector<u8> repetitive(4000);
    for (size_t i = 0; i < repetitive.size(); ++i) repetitive[i] = u8("restaurant "[i % 11]);
    i32 s = comm_compress(repetitive.data(), u16(repetitive.size()), work);
    ASSERT_GT(s, 0);
    EXPECT_LT(s, 4000);
    std::vector<u8> out(4004);
    EXPECT_TRUE(comm_decompress(work, s, out.data(), 4000));
    EXPECT_TRUE(std::equal(repetitive.begin(), repetitive.end(), out.begin()));
    // The stated length must match exactly.
    EXPECT_FALSE(comm_decompress(work, s, out.data(), 3999));

    // Incompressible bytes of every size up to the largest message: the
    // compressor's output grows past n, and nothing is written past the work area.
    std::vector<u8> noise(65535);
    // The fixed seed gives the same noise on each run. Bits 16 to 23 are taken because the low
    // bits of such a generator repeat after short periods.
    u32 x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = u8(x >> 16);
    }
    for (u16 n : {u16(10), u16(1900), u16(2100), u16(65535)}) {
        EXPECT_EQ(comm_compress(noise.data(), n, work), -1) << n;
        for (size_t i = kCommWorkArea; i < sizeof work; ++i) ASSERT_EQ(work[i], guard);
    }
    // So framing 2 sends incompressible data with both lengths equal.
    auto f = frame(kCommFramingCompressed, std::vector<u8>(noise.begin(), noise.begin() + 100));
    // Two lengths of 2 bytes, 100 data bytes and a 2-byte check make 106.
    ASSERT_EQ(f.size(), 106u);
    EXPECT_EQ(f[0] | f[1] << 8, 100);
    EXPECT_EQ(f[2] | f[3] << 8, 100);

    // A compressible message whose compressed form is over 2048 bytes travels plain.
    std::vector<u8> half(30000);
    // Every second byte is noise, so about 15000 bytes cannot be squeezed out, far more than the
    // 2048 allowed, although the result would be shorter than the message.
    for (size_t i = 0; i < half.size(); ++i) half[i] = (i & 1) ? u8(noise[i]) : u8('a');
    EXPECT_EQ(comm_compress(half.data(), u16(half.size()), work), -1);
}

TEST(CommFraming, DecompressRejectsDamagedInput) {
    std::vector<u8> garbage = {0xFF, 0xFF, 0xFF, 0x00, 0x11, 0x22};
    std::vector<u8> out(64 + 4);
    EXPECT_FALSE(comm_decompress(garbage.data(), i32(garbage.size()), out.data(), 64));
}

}  // namespace
