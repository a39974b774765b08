/*
 * Checks the FLIC decoder, the reader that works through it and the test-data writer, partly
 * against bytes worked out by hand and partly against each other. Hand-built frames fix what the
 * chunk kinds mean, and the writer's output is compared with literal bytes. A movie from the
 * writer is then decoded from memory, from a file and from an open handle. A typical test opens an
 * animation, attaches buffers, decodes frame by frame and deletes it, while the decoder's reports
 * gather in one global list. Other tests cut, damage or oversize the input and expect a refusal
 * with a particular report.
 */
#include "engine/base/flic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/flc_reader.h"
#include "engine/base/mem.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/flic_writer.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bytes_of;

using Bytes = std::vector<u8>;

// Global because the handler is a plain function with no context argument. Each text is copied
// into a string, so the decoder's pointer need not outlive the call.
std::vector<std::string> messages;
void record_message(const char* text) { messages.push_back(text); }

// Collects the decoder's reports for one test and deletes whatever the test
// left open.
class Flic : public ::testing::Test {
protected:
    // The list is emptied before the handler goes in, so a report left by an earlier test cannot
    // satisfy last_message() here.
    void SetUp() override {
        messages.clear();
        TFError_SetHandler(&record_message);
    }
    // The handler is removed last, so anything reported while the leftover animations are deleted
    // still goes to the list.
    void TearDown() override {
        TFAnimation_DeleteAll();
        TFError_SetHandler(nullptr);
    }
    // Gives an empty string when nothing was reported, so a comparison with an expected text fails
    // cleanly instead of reading back() of an empty vector.
    std::string last_message() const { return messages.empty() ? "" : messages.back(); }
};

// The 128-byte header of a FLIC with 8-bit pixels, written out by hand.
std::string hand_header(u8 width, u8 height, u8 frames, u8 depth = 8) {
    // Fields are little-endian and start out zero, so the u8 parameters fill the low bytes and
    // leave the high ones 0. The file size in bytes 0 to 3 also stays 0, and the decoder has to
    // accept that.
    std::string h(128, '\0');
    h[4] = char(0x12);
    h[5] = char(0xAF);
    h[6] = char(frames);
    h[8] = char(width);
    h[10] = char(height);
    h[12] = char(depth);
    return h;
}

// A frame header by hand: size, magic FA F1, chunk count, 8 zero bytes.
std::string hand_frame(const std::string& chunks, u8 chunk_count) {
    // The size counts the 16 header bytes too: one 6-byte chunk gives 22, stored as 16 00. Two
    // size bytes are written, so the chunks must stay below 65520 bytes. The chunk count comes
    // from the caller and is not checked, which lets a test pass a wrong one.
    u32 size = u32(16 + chunks.size());
    std::string f = {char(size & 0xFF), char(size >> 8), 0, 0, char(0xFA), char(0xF1), char(chunk_count), 0};
    f.append(8, '\0');
    return f + chunks;
}

// Pixel and palette buffers of exactly the animation's size, so that any
// write beyond them is caught by the address sanitizer.
struct ExactBuffers {
    // The animation gets the raw pointers, while ownership stays here, so this object has to live
    // for as long as frames are decoded into it.
    std::unique_ptr<u8[]> pixels;
    std::unique_ptr<u8[]> palette;
    ExactBuffers(TFAnimation* a, u8 fill, u8 palette_fill = 0) {
        // Widened to size_t before multiplying, so that large dimensions do not overflow int. An
        // area of 0 still gets one byte of storage, though none of it is filled.
        size_t n = size_t(a->width) * a->height;
        pixels.reset(new u8[n ? n : 1]);
        palette.reset(new u8[TF_PALETTE_SIZE]);
        std::fill_n(pixels.get(), n, fill);
        std::fill_n(palette.get(), TF_PALETTE_SIZE, palette_fill);
        TFBuffers_Set(a, pixels.get(), palette.get());
    }
};

// One chunk, including its own 6-byte header, and what it must leave in the buffers. Palette
// offsets count bytes, three to a colour, so offset 6 is the first byte of colour 2.
struct ChunkCase {
    const char* name;
    u8 width, height;
    std::string chunk;
    Bytes pixels;                                // expected after decoding over 0x55
    std::vector<std::pair<int, Bytes>> palette;  // expected palette bytes at offsets
};

TEST_F(Flic, HandMadeChunkOfEveryKind) {
    // The sign of a packet count means opposite things in the two byte encodings. In a byte run 04
    // 07 repeats 7 four times and FE 01 02 copies two bytes; in a byte delta 02 AA BB copies two
    // bytes and FF CC repeats CC once.
    const std::vector<ChunkCase> cases = {
        {"copy",
         4,
         2,
         std::string("\x0E\x00\x00\x00\x10\x00\x01\x02\x03\x04\x05\x06\x07\x08", 14),
         {1, 2, 3, 4, 5, 6, 7, 8},
         {}},
        {"black", 4, 2, std::string("\x06\x00\x00\x00\x0D\x00", 6), Bytes(8, 0), {}},
        // row 0: one packet, repeat 7 four times; row 1: copy 1 2, repeat 9 twice
        {"byte run",
         4,
         2,
         std::string("\x0F\x00\x00\x00\x0F\x00\x01\x04\x07\x02\xFE\x01\x02\x02\x09", 15),
         {7, 7, 7, 7, 1, 2, 9, 9},
         {}},
        // from line 1, one line: skip 1, copy AA BB; repeat CC once
        {"byte delta",
         4,
         2,
         std::string("\x12\x00\x00\x00\x0C\x00\x01\x00\x01\x00\x02\x01\x02\xAA\xBB\x00\xFF\xCC", 18),
         {0x55, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xBB, 0xCC},
         {}},
        // one line: skip a line (FFFF), one packet: skip 2 bytes, repeat word 2211 once
        {"word delta",
         4,
         2,
         std::string("\x10\x00\x00\x00\x07\x00\x01\x00\xFF\xFF\x01\x00\x02\xFF\x11\x22", 16),
         {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x11, 0x22},
         {}},
        // odd width: last-byte word 8009, then one packet copying the word 0201
        {"word delta, odd width",
         3,
         1,
         std::string("\x10\x00\x00\x00\x07\x00\x01\x00\x09\x80\x01\x00\x00\x01\x01\x02", 16),
         {1, 2, 9},
         {}},
        // skip colour 0, change 1: FF 80 04 stored divided by 4
        {"palette 256",
         1,
         1,
         std::string("\x0D\x00\x00\x00\x04\x00\x01\x00\x01\x01\xFF\x80\x04", 13),
         {0x55},
         {{0, {0x77, 0x77, 0x77}}, {3, {63, 32, 1}}, {6, {0x77}}}},
        // skip 2, change 1: stored unchanged, even above 63
        {"palette 64",
         1,
         1,
         std::string("\x0D\x00\x00\x00\x0B\x00\x01\x00\x02\x01\xFF\x10\x3F", 13),
         {0x55},
         {{3, {0x77}}, {6, {0xFF, 0x10, 0x3F}}, {9, {0x77}}}},
        // a chunk of an unknown kind is passed over
        {"unknown", 2, 1, std::string("\x08\x00\x00\x00\x12\x00\xAB\xCD", 8), {0x55, 0x55}, {}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = bytes_of(hand_header(c.width, c.height, 1) + hand_frame(c.chunk, 1));
        TFAnimation* a = TFAnimation_NewMem(file.data(), u32(file.size()));
        ASSERT_NE(a, nullptr);
        // Non-zero fills make untouched bytes visible: pixels skipped by a delta must still be
        // 0x55, and the palette entries beside a changed colour must still be 0x77.
        ExactBuffers buffers(a, 0x55, 0x77);
        ASSERT_TRUE(TFFrame_Decode(a)) << last_message();
        EXPECT_EQ(Bytes(buffers.pixels.get(), buffers.pixels.get() + c.pixels.size()), c.pixels);
        for (const auto& [offset, expected] : c.palette)
            EXPECT_EQ(Bytes(buffers.palette.get() + offset, buffers.palette.get() + offset + expected.size()), expected)
                << "palette offset " << offset;
        TFAnimation_Delete(a);
    }
    // Also covers the unknown chunk: passing over it must be silent, not just successful.
    EXPECT_TRUE(messages.empty());
}

TEST_F(Flic, PaletteChangeCountZeroMeans256Colours) {
    // The size field 0A 03 is 0x030A = 778: 6 header bytes, 2 for the packet count, 2 for skip and
    // change, and 768 for the colours. A change count of 256 does not fit in one byte, so 0 stands
    // for it.
    std::string chunk = std::string("\x0A\x03\x00\x00\x0B\x00\x01\x00\x00\x00", 10);
    for (int i = 0; i < 768; i++) chunk.push_back(char(i % 64));
    Bytes file = bytes_of(hand_header(1, 1, 1) + hand_frame(chunk, 1));
    TFAnimation* a = TFAnimation_NewMem(file.data(), u32(file.size()));
    ASSERT_NE(a, nullptr);
    ExactBuffers buffers(a, 0);
    // Static so that the lambda can count without a capture; a capturing lambda would not convert
    // to a plain function pointer. It keeps its value between runs in one process, hence the
    // separate reset.
    static int calls;
    calls = 0;
    TFAnimation_SetPaletteCallback(a, [](u8*) { calls++; });
    ASSERT_TRUE(TFFrame_Decode(a));
    for (int i = 0; i < 768; i++) ASSERT_EQ(buffers.palette[i], i % 64) << i;
    // The callback comes once for the whole chunk, not once for each of the 256 colours.
    EXPECT_EQ(calls, 1);
}

// The writer's bytes for tiny images, worked out by hand, so that the writer
// and the decoder cannot agree on a mistake.
TEST(FlicWriter, TinyChunksByHand) {
    using datagen::FlicImage;
    // The last row ends in 9 9, yet the writer copies all four bytes (FC is -4) rather than spend
    // a second packet on a run of two. The decoder's hand-made case holds the same picture with
    // that run as a repeat, so both forms must decode.
    EXPECT_EQ(datagen::flic_byte_run_chunk(4, 2, {7, 7, 7, 7, 1, 2, 9, 9}), std::string("\x0F\x00\x00\x00\x0F\x00"
                                                                                        "\x01\x04\x07"
                                                                                        "\x01\xFC\x01\x02\x09\x09",
                                                                                        15));
    FlicImage zero12(12, 0);
    EXPECT_EQ(datagen::flic_byte_delta_chunk(4, 3, zero12, {0, 0, 0, 0, 0, 5, 5, 5, 1, 0, 0, 2}),
              std::string("\x15\x00\x00\x00\x0C\x00"
                          "\x01\x00\x02\x00"
                          "\x01\x01\xFD\x05"
                          "\x02\x00\x01\x01\x02\x01\x02",
                          21));
    FlicImage zero9(9, 0);
    // The leading 2 counts encoded lines, not rows passed over: FFFF skips row 0, then rows 1 and
    // 2 follow. In row 2 the change is the odd last pixel, so the word 8009 carries it and the
    // packet count is 0.
    EXPECT_EQ(datagen::flic_word_delta_chunk(3, 3, zero9, {0, 0, 0, 1, 2, 0, 0, 0, 9}),
              std::string("\x14\x00\x00\x00\x07\x00"
                          "\x02\x00"
                          "\xFF\xFF\x01\x00\x00\x01\x01\x02"
                          "\x09\x80\x00\x00",
                          20));
    std::vector<u8> before(768, 0), after(768, 0);
    // Colours 1 and 3 change. The second skip counts from the colour after the last one written,
    // so it is 1 (for colour 2), not 3.
    after[3] = 1, after[4] = 2, after[5] = 3, after[9] = 4, after[10] = 5, after[11] = 6;
    EXPECT_EQ(datagen::flic_palette_chunk(datagen::kFlicPalette64, after, &before),
              std::string("\x12\x00\x00\x00\x0B\x00"
                          "\x02\x00"
                          "\x01\x01\x01\x02\x03"
                          "\x01\x01\x04\x05\x06",
                          18));
    std::string frame = datagen::flic_frame({datagen::flic_black_chunk()});
    // The frame size 0x16 is 22, the 16-byte header plus the 6-byte black chunk.
    EXPECT_EQ(frame, std::string("\x16\x00\x00\x00\xFA\xF1\x01\x00", 8) + std::string(8, '\0') +
                         std::string("\x06\x00\x00\x00\x0D\x00", 6));
    std::string file = datagen::flic_file(3, 2, {frame});
    // The file size 0x96 is 150, the 128-byte header plus the 22-byte frame. One frame, width 3,
    // height 2 and depth 8 follow the magic number.
    EXPECT_EQ(file.substr(0, 14), std::string("\x96\x00\x00\x00\x12\xAF\x01\x00\x03\x00\x02\x00\x08\x00", 14));
    EXPECT_EQ(file.substr(14, 114), std::string(114, '\0'));
    EXPECT_EQ(file.substr(128), frame);
}

// Frames of every chunk kind, as the writer makes them.
struct Movie {
    int width, height;
    // Entry i belongs to block i + 1, because the decoder's frame counter is 1 after the first
    // block. The prefix block counts as a frame here.
    std::vector<datagen::FlicImage> frames;    // expected pixels after each block
    std::vector<datagen::FlicImage> palettes;  // expected 6-bit palette after each block
    std::string file;
};

datagen::FlicImage pattern(int w, int h, int seed) {
    datagen::FlicImage img(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Stretches of equal values and noisy ones, so both packet kinds occur.
            int v = (x / 5 + y * seed) % 3 == 0 ? seed * 7 : (x * 31 + y * 17 + seed * 13) % 251;
            img[size_t(y) * w + x] = u8(v);
        }
    return img;
}

Movie make_movie(int w, int h) {
    Movie m{w, h, {}, {}, {}};
    std::vector<u8> pal8(768), pal6(768), pal64(768);
    for (int i = 0; i < 768; i++) {
        pal8[i] = u8((i * 7) % 256);
        // The decoder stores a 256-level palette divided by 4, so pal6 is what must be found after
        // pal8 was written.
        pal6[i] = u8(pal8[i] >> 2);
    }
    pal64 = pal6;
    // Changes the second component of ten colours. The writer gets pal6 as the earlier palette, so
    // it can leave out the colours that stayed the same.
    for (int c = 40; c < 50; c++) pal64[c * 3 + 1] = u8(c % 64);

    auto f1 = pattern(w, h, 1);
    auto f2 = f1;  // a few scattered changes for the deltas
    // Values from pattern() are at most 250, so adding 1 changes the pixel without wrapping round
    // to 0.
    for (size_t i = 3; i < f2.size(); i += 11) f2[i] = u8(f2[i] + 1);
    f2[f2.size() - 1] = 200;  // the last pixel: a last-byte word when the width is odd
    auto f3 = f2;
    for (int x = 0; x < w; x++) f3[size_t(h / 2) * w + x] = 9;  // one row becomes a repeat
    // Pixel 0 of f1 is 7, since its stretch index is 0, so this is a real change and makes the
    // byte delta begin at row 0.
    f3[0] = 1;
    auto f4 = pattern(w, h, 4);
    datagen::FlicImage black(size_t(w) * h, 0);
    auto f6 = pattern(w, h, 6);

    // The order matters: each delta is made against the picture the block before it leaves. The
    // last frames test what stays put: black clears the pixels but keeps the palette, chunk type
    // 18 draws nothing, and the empty frame leaves f6 in place.
    std::vector<std::string> blocks = {
        datagen::flic_prefix_block(),
        datagen::flic_frame(
            {datagen::flic_palette_chunk(datagen::kFlicPalette256, pal8), datagen::flic_byte_run_chunk(w, h, f1)}),
        datagen::flic_frame({datagen::flic_word_delta_chunk(w, h, f1, f2)}),
        datagen::flic_frame({datagen::flic_byte_delta_chunk(w, h, f2, f3)}),
        datagen::flic_frame({datagen::flic_copy_chunk(f4)}),
        datagen::flic_frame({datagen::flic_black_chunk()}),
        datagen::flic_frame({datagen::flic_palette_chunk(datagen::kFlicPalette64, pal64, &pal6),
                             datagen::flic_chunk(18, "stamp"), datagen::flic_byte_run_chunk(w, h, f6)}),
        datagen::flic_frame({}),
    };
    datagen::FlicImage none(size_t(w) * h, 0);
    m.frames = {none, f1, f2, f3, f4, black, f6, f6};
    m.palettes = {std::vector<u8>(768, 0), pal6, pal6, pal6, pal6, pal6, pal64, pal64};
    m.file = datagen::flic_file(w, h, blocks);
    return m;
}

// Decodes every frame, checking those from `first` on (the buffers hold
// whatever came before until a frame sets them).
void expect_movie(TFAnimation* a, const Movie& m, size_t first = 0) {
    for (size_t i = 0; i < m.frames.size(); i++) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // A failed ASSERT leaves this function but not the test that called it, so the caller goes
        // on with its next line.
        ASSERT_TRUE(TFFrame_Decode(a));
        EXPECT_EQ(a->frame, i + 1);
        // An unchecked frame is still decoded and counted, since later deltas build on it.
        if (i < first) continue;
        EXPECT_EQ(datagen::FlicImage(a->pixels, a->pixels + m.frames[i].size()), m.frames[i]);
        EXPECT_EQ(std::vector<u8>(a->palette, a->palette + 768), m.palettes[i]);
    }
}

TEST_F(Flic, WrittenFramesDecodeFromMemoryAndFile) {
    TempDir dir;
    // Width 13 is odd and brings in the last-byte word, 16 is even, and 300 is more than a
    // one-byte count can span, so a full row needs several packets.
    for (auto [w, h] : {std::pair{13, 7}, std::pair{16, 5}, std::pair{300, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Movie m = make_movie(w, h);
        Bytes image = bytes_of(m.file);
        TFAnimation* a = TFAnimation_NewMem(image.data(), u32(image.size()));
        ASSERT_NE(a, nullptr);
        ExactBuffers buffers(a, 0);
        expect_movie(a, m);
        EXPECT_FALSE(TFFrame_Decode(a));
        EXPECT_EQ(last_message(), "End of animation in TFFrame_Decode()");
        TFAnimation_Delete(a);

        std::string path = dir.write("MOVIE.FLC", m.file);
        a = TFAnimation_NewFile(path.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(TFBuffers_Alloc(a));
        // The first expected picture and palette are all zero, so this also requires
        // TFBuffers_Alloc() to hand out zeroed buffers.
        expect_movie(a, m);
        EXPECT_TRUE(TFAnimation_Delete(a));
    }
    // One end-of-animation report for each of the three sizes. The passes through a file stop at
    // the last frame and must add none.
    EXPECT_EQ(messages.size(), 3u);
}

TEST_F(Flic, AnimationFromAnOpenFileStartsAtItsPosition) {
    TempDir dir;
    Movie m = make_movie(6, 4);
    std::string path = dir.write("PACK.BIN", "junk!" + m.file);
    plat::FileHandle f = plat::open_file(path.c_str(), plat::FileMode::read);
    ASSERT_NE(f, plat::INVALID_HANDLE_VALUE);
    // Steps over the five bytes of "junk!". Offsets inside the animation must count from here, and
    // the reset below has to come back to this place rather than to the start of the file.
    ASSERT_EQ(plat::seek_file(f, 5, plat::FILE_BEGIN), 5);
    TFAnimation* a = TFAnimation_NewHandle(f);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(TFBuffers_Alloc(a));
    expect_movie(a, m);
    ASSERT_TRUE(TFFrame_Reset(a));
    EXPECT_EQ(a->frame, 0);
    // The buffers still show the last picture and the prefix block draws nothing, so checking
    // starts at the second frame, which sets the palette and every pixel.
    expect_movie(a, m, 1);
    TFAnimation_Delete(a);
    // The caller's file stays open.
    EXPECT_EQ(plat::seek_file(f, 0, plat::FILE_BEGIN), 0);
    plat::close_file(f);
}

TEST_F(Flic, LoopSeekAndEnd) {
    Movie m = make_movie(8, 3);
    Bytes image = bytes_of(m.file);
    TFAnimation* a = TFAnimation_NewMem(image.data(), u32(image.size()));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(TFBuffers_Alloc(a));
    ASSERT_TRUE(TFFrame_Seek(a, 5));
    EXPECT_EQ(a->frame, 5);
    // Frame numbers start at 1 and the expected pictures at index 0, so frame 5 is m.frames[4].
    // The 24 pixels are 8 x 3.
    EXPECT_EQ(datagen::FlicImage(a->pixels, a->pixels + 24), m.frames[4]);
    // Below the current frame starts again from the first.
    ASSERT_TRUE(TFFrame_Seek(a, 3));
    EXPECT_EQ(a->frame, 3);
    EXPECT_EQ(datagen::FlicImage(a->pixels, a->pixels + 24), m.frames[2]);
    // The movie has 8 frames. A seek beyond them must fail and leave the current frame at 3, with
    // no partial move.
    EXPECT_FALSE(TFFrame_Seek(a, 9));
    EXPECT_EQ(last_message(), "Decoding error in TFFrame_Seek()");
    EXPECT_EQ(a->frame, 3);

    ASSERT_TRUE(TFFrame_Seek(a, 8));
    // Looping is switched on at the last frame, where the next decode would otherwise fail with
    // the end-of-animation report.
    TFAnimation_SetLoop(a, true);
    ASSERT_TRUE(TFFrame_Decode(a));  // the prefix block again
    ASSERT_TRUE(TFFrame_Decode(a));
    EXPECT_EQ(a->frame, 2);
    EXPECT_EQ(datagen::FlicImage(a->pixels, a->pixels + 24), m.frames[1]);

    TFAnimationInfo info;
    ASSERT_TRUE(TFAnimation_GetInfo(a, &info));
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.frame_count, 8);
    EXPECT_EQ(info.frame, 2);
    // The info hands out the animation's own pixel pointer, not a copy of the picture.
    EXPECT_EQ(info.pixels, a->pixels);
    EXPECT_EQ(info.loop, 1);
}

TEST_F(Flic, OpeningFailuresAndBuffers) {
    TempDir dir;
    EXPECT_EQ(TFAnimation_NewFile(dir.file("NONE.FLC").c_str()), nullptr);
    // Texts from the opening functions end in a newline and those from decoding and buffer calls
    // do not; the comparisons are exact, so keep the difference.
    EXPECT_EQ(last_message(), "Error opening file in TFAnimation_NewFile()\n");
    std::string deep = dir.write("DEEP.FLC", datagen::flic_file(4, 4, {}, 16));
    EXPECT_EQ(TFAnimation_NewFile(deep.c_str()), nullptr);
    EXPECT_EQ(last_message(), "Animation format error in TFAnimation_NewFile()\n");
    std::string stub = dir.write("STUB.FLC", std::string(100, '\0'));
    EXPECT_EQ(TFAnimation_NewFile(stub.c_str()), nullptr);
    EXPECT_EQ(last_message(), "Error reading file in TFAnimation_NewFile()\n");
    Bytes header = bytes_of(hand_header(4, 4, 1));
    // One byte short of a header. From memory this is a format error, whereas the 100-byte file
    // above is a read error.
    EXPECT_EQ(TFAnimation_NewMem(header.data(), 127), nullptr);
    EXPECT_EQ(last_message(), "Animation format error in TFAnimation_NewMem()\n");

    // Opening looks no further than the header: it promises a frame that the data does not hold,
    // and the animation still opens.
    TFAnimation* a = TFAnimation_NewMem(header.data(), u32(header.size()));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(TFFrame_Decode(a));
    EXPECT_EQ(last_message(), "No buffers present in TFFrame_Decode()");
    u8 pixels[16], palette[768];
    TFBuffers_Set(a, pixels, palette);
    // The decoder refuses to free memory it did not allocate, but TFBuffers_Alloc() may replace
    // such buffers directly and then clears user_buffers.
    EXPECT_FALSE(TFBuffers_Free(a));
    EXPECT_EQ(last_message(), "User supplied buffers present in TFBuffers_Free()");
    EXPECT_TRUE(TFBuffers_Alloc(a));
    EXPECT_NE(a->pixels, pixels);
    EXPECT_EQ(a->user_buffers, 0);
    EXPECT_TRUE(TFBuffers_Free(a));
    EXPECT_EQ(a->pixels, nullptr);

    // Every open animation is on the list that DeleteAll empties.
    ASSERT_NE(TFAnimation_NewMem(header.data(), u32(header.size())), nullptr);
    ASSERT_NE(TFAnimation_NewMem(header.data(), u32(header.size())), nullptr);
    // Counted with three animations open and no buffers attached, so each accounts for one block
    // and DeleteAll must give back exactly three.
    i32 blocks = mem.block_count();
    EXPECT_TRUE(TFAnimation_DeleteAll());
    EXPECT_EQ(mem.block_count(), blocks - 3);
}

// A header claiming 65535 x 32000 pixels gets no buffers: neither the
// decoder's own nor the reader's (they would be 2 GB).
TEST_F(Flic, HugeFrameGetsNoBuffers) {
    Bytes file = bytes_of(hand_header(0, 0, 1) + hand_frame(std::string("\x06\0\0\0\x0D\0", 6), 1));
    // hand_header() takes one byte for each dimension, so both bytes are patched here. The area is
    // 65535 * 32000 = 2,097,120,000, still below 2^31, so the refusal cannot rely on a signed
    // 32-bit product turning negative.
    file[8] = file[9] = char(0xFF);
    file[10] = char(32000 & 0xFF), file[11] = char(32000 >> 8);
    const i32 blocks = mem.block_count();
    TFAnimation* a = TFAnimation_NewMem(file.data(), u32(file.size()));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(TFBuffers_Alloc(a));
    EXPECT_EQ(last_message(), "Memory allocation error in TFBuffers_Alloc()");
    EXPECT_EQ(a->pixels, nullptr);
    TFAnimation_Delete(a);
    FlcReader reader;
    EXPECT_EQ(reader.open_mem(file.data(), u32(file.size())), 0);
    // The failed open must release everything it took on the way, which brings the count back to
    // its value before either attempt.
    EXPECT_EQ(mem.block_count(), blocks);
}

// Decodes every frame of an image cut to `length` bytes (an exact heap copy,
// so a read past it is caught). True when all frames decoded.
bool decode_all(const std::string& file, size_t length) {
    // Length 0 still allocates one byte, but the decoder is told the true length.
    std::unique_ptr<u8[]> copy(new u8[length ? length : 1]);
    std::copy_n(file.data(), length, copy.get());
    TFAnimation* a = TFAnimation_NewMem(copy.get(), u32(length));
    if (!a) return false;
    ExactBuffers buffers(a, 0);
    bool ok = true;
    for (int i = 0; i < a->frame_count && ok; i++) ok = TFFrame_Decode(a);
    TFAnimation_Delete(a);
    return ok;
}

TEST_F(Flic, TruncatedAtAnyByteIsRefused) {
    Movie m = make_movie(11, 4);
    // The whole file has to decode first; otherwise the refusals below could have a cause other
    // than the cut.
    ASSERT_TRUE(decode_all(m.file, m.file.size()));
    for (size_t length = 0; length < m.file.size(); length++) {
        messages.clear();
        ASSERT_FALSE(decode_all(m.file, length)) << length;
        // Below 128 bytes the header is incomplete and opening fails with another text. From 128
        // on the animation opens and the cut shows up while decoding.
        if (length >= 128) {
            EXPECT_EQ(last_message(), "Unexpected end of animation in TFFrame_Decode()") << length;
        }
    }

    // The same through a file, at a few places: in a frame header, in a chunk, at the end.
    TempDir dir;
    FlcReader reader;
    for (size_t length : {size_t(131), size_t(160), m.file.size() - 1}) {
        std::string path = dir.write("CUT.FLC", m.file.substr(0, length));
        // Each cut lies behind the header, so opening succeeds and next_frame() is what has to
        // stop.
        ASSERT_EQ(reader.open_file(path.c_str()), 1);
        int decoded = 0;
        while (reader.next_frame()) decoded++;
        EXPECT_LT(decoded, int(m.frames.size())) << length;
        EXPECT_EQ(last_message(), "Unexpected end of animation in TFFrame_Decode()") << length;
    }
}

struct Damage {
    const char* name;
    std::string frame;  // one frame for a 4 x 2 animation
};

TEST_F(Flic, DamagedSizesAndRunsAreRefused) {
    // Builds a chunk with its true size, data plus 6 header bytes, unless `size` is given; then
    // the header states that size whatever the data holds.
    auto chunk = [](u8 type, const std::string& data, int size = -1) {
        u32 n = size < 0 ? u32(data.size() + 6) : u32(size);
        return std::string{
                   char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24), char(type), 0} +
               data;
    };
    // Does the same for the frame header by overwriting the low two size bytes that hand_frame()
    // wrote.
    auto frame = [](const std::string& chunks, u8 count, int size = -1) {
        std::string f = hand_frame(chunks, count);
        if (size >= 0) {
            f[0] = char(size & 0xFF);
            f[1] = char((size >> 8) & 0xFF);
        }
        return f;
    };
    std::string bs(1, '\0');
    // Rows are 4 bytes and there are 2 of them, so most cases overshoot by little. Copying "abc"
    // and "de" makes 5 bytes in a row; a word copy of 2 after skipping 2 bytes ends at 6; a
    // palette skip of 255 with 2 changes would reach colour 256.
    const std::vector<Damage> cases = {
        {"frame smaller than its header", frame("", 0, 10)},
        {"chunk count beyond the frame", frame(chunk(13, ""), 2)},
        {"chunk size 0", frame(chunk(13, "", 0), 1)},
        {"chunk size below its header", frame(chunk(13, "\0\0", 5), 1)},
        {"chunk size beyond the frame", frame(chunk(13, "", 40), 1)},
        {"copy shorter than the frame", frame(chunk(16, "1234567"), 1)},
        {"byte run repeat past the row", frame(chunk(15, std::string("\x01\x05\x07\x01\x04\x07", 6)), 1)},
        {"byte run copy past the row", frame(chunk(15, std::string("\x02\xFD"
                                                                   "abc"
                                                                   "\xFE"
                                                                   "de"
                                                                   "\x01\x04\x07",
                                                                   11)),
                                             1)},
        {"byte run missing rows", frame(chunk(15, std::string("\x01\x04\x07", 3)), 1)},
        {"byte run copy past the chunk", frame(chunk(15, std::string("\x01\xFC"
                                                                     "ab",
                                                                     4)),
                                               1)},
        {"byte delta line past the height", frame(chunk(12, std::string("\x02\x00\x01\x00\x01\x00\x01\x07", 8)), 1)},
        {"byte delta skip past the row", frame(chunk(12, std::string("\x00\x00\x01\x00\x01\x04\x01\x07", 8)), 1)},
        {"byte delta repeat past the row", frame(chunk(12, std::string("\x00\x00\x01\x00\x01\x01\xFC\x07", 8)), 1)},
        {"byte delta lines past the chunk", frame(chunk(12, std::string("\x00\x00\x02\x00\x00", 5)), 1)},
        {"word delta skip past the height",
         frame(chunk(7, std::string("\x01\x00\xFD\xFF\x01\x00\x00\x01\x11\x22", 10)), 1)},
        {"word delta copy past the row", frame(chunk(7, std::string("\x01\x00\x01\x00\x02\x02"
                                                                    "abcd",
                                                                    10)),
                                               1)},
        {"word delta repeat past the row", frame(chunk(7, std::string("\x01\x00\x01\x00\x00\xFD\x11\x22", 8)), 1)},
        {"word delta last byte below the frame",
         frame(chunk(7, std::string("\x01\x00\xFE\xFF\x09\x80\x00\x00", 8)), 1)},
        {"word delta lines past the chunk", frame(chunk(7, std::string("\x02\x00\x00\x00", 4)), 1)},
        {"palette past colour 255", frame(chunk(4, std::string("\x01\x00\xFF\x02", 4) + std::string(6, '\x10')), 1)},
        {"palette second packet past 255",
         frame(chunk(11, std::string("\x02\x00\x00\x00", 4) + std::string(768, '\x01') + "\x00\x01\x01\x02\x03"), 1)},
        {"palette triples past the chunk", frame(chunk(11, std::string("\x01\x00\x00\x02\x01\x02\x03", 7)), 1)},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A good frame behind the damaged one decodes: the damage costs one frame.
        std::string good = frame(chunk(16, "ABCDEFGH"), 1);
        Bytes file = bytes_of(hand_header(4, 2, 2) + c.frame + good);
        TFAnimation* a = TFAnimation_NewMem(file.data(), u32(file.size()));
        ASSERT_NE(a, nullptr);
        ExactBuffers buffers(a, 0x55);
        EXPECT_FALSE(TFFrame_Decode(a));
        EXPECT_EQ(last_message(), "Animation format error in TFFrame_Decode()");
        // The good frame is tried when the counter shows that the damaged one was stepped over.
        // Its copy chunk sets all 8 pixels, so nothing the damaged frame drew may remain.
        if (a->frame == 1) {
            EXPECT_TRUE(TFFrame_Decode(a));
            EXPECT_EQ(std::string(buffers.pixels.get(), buffers.pixels.get() + 8), "ABCDEFGH");
        }
        TFAnimation_Delete(a);
    }

    // A frame size beyond the data is a truncation.
    Bytes file = bytes_of(hand_header(4, 2, 1) + frame(chunk(13, ""), 1, 0x7000));
    TFAnimation* a = TFAnimation_NewMem(file.data(), u32(file.size()));
    ExactBuffers buffers(a, 0);
    EXPECT_FALSE(TFFrame_Decode(a));
    EXPECT_EQ(last_message(), "Unexpected end of animation in TFFrame_Decode()");
}

TEST_F(Flic, ReaderCopiesRectangles) {
    TempDir dir;
    Movie m = make_movie(9, 5);
    std::string path = dir.write("FLX/MODELO.FLR", m.file);
    FlcReader reader;
    // The file was written in upper case with a forward slash, so the reader has to ignore case
    // and accept a backslash.
    EXPECT_EQ(reader.open_file(dir.file("flx\\modelo.flr").c_str()), 1);
    EXPECT_EQ(reader.info.width, 9);
    EXPECT_EQ(reader.info.frame_count, 8);
    ASSERT_EQ(reader.next_frame(), 1);
    ASSERT_EQ(reader.next_frame(), 1);
    const datagen::FlicImage& f = m.frames[1];
    Bytes expected;
    // Both corners belong to the rectangle: columns 2 to 6 and rows 1 to 3 give 5 x 3 = 15 bytes,
    // packed without gaps.
    for (int y = 1; y <= 3; y++)
        for (int x = 2; x <= 6; x++) expected.push_back(f[size_t(y) * 9 + x]);
    // The same rectangle named from each pair of opposite corners; the reader has to put the
    // coordinates in order itself.
    const int corners[][4] = {{2, 1, 6, 3}, {6, 3, 2, 1}, {6, 1, 2, 3}, {2, 3, 6, 1}};
    for (const auto& [x1, y1, x2, y2] : corners) {
        // The extra byte is a guard that shows a write past the end of the rectangle.
        Bytes out(expected.size() + 1, 0xEE);
        reader.get_rect(out.data(), x1, y1, x2, y2);
        EXPECT_EQ(Bytes(out.begin(), out.end() - 1), expected);
        EXPECT_EQ(out.back(), 0xEE);
    }
    Bytes whole(45);
    reader.get_rect(whole.data(), 0, 0, 8, 4);
    EXPECT_EQ(whole, f);

    EXPECT_EQ(reader.rewind(), 1);
    EXPECT_EQ(reader.animation->frame, 0);
    // Opening another animation closes the first; memory animations work the same.
    i32 blocks = mem.block_count();
    EXPECT_EQ(reader.open_mem(m.file.data(), u32(m.file.size())), 1);
    // The new animation takes as many blocks as the old one gave back; a higher count would mean
    // the first was not released.
    EXPECT_EQ(mem.block_count(), blocks);
    reader.close();
    EXPECT_EQ(reader.open, 0);
    EXPECT_EQ(reader.next_frame(), 0);
    EXPECT_EQ(reader.open_file(dir.file("MISSING.FLR").c_str()), 0);
    // An open reader accounts for three blocks. close() returns them, and the failed open after it
    // keeps none.
    EXPECT_EQ(mem.block_count(), blocks - 3);
}

TEST(FlicDeath, ReaderRectangleOutsideTheFrame) {
    std::string file = datagen::flic_file(4, 3, {datagen::flic_frame({datagen::flic_black_chunk()})});
    FlcReader reader;
    ASSERT_EQ(reader.open_mem(file.data(), u32(file.size())), 1);
    u8 out[64];
    // Corners are inclusive, so in a frame 4 wide column 3 is the last and 4 is already outside.
    // The expected text is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(reader.get_rect(out, 0, 0, 4, 2), ::testing::ExitedWithCode(254),
                "FlcReader::get_rect : \\(0, 0\\)-\\(4, 2\\) is outside the 4 x 3 frame.");
    EXPECT_EXIT(reader.get_rect(out, -1, 0, 3, 2), ::testing::ExitedWithCode(254), "outside the 4 x 3 frame");
    reader.close();
    // After close() the frame counts as 0 x 0, so even the single pixel (0, 0) is refused.
    EXPECT_EXIT(reader.get_rect(out, 0, 0, 0, 0), ::testing::ExitedWithCode(254), "outside the 0 x 0 frame");
}

}  // namespace
