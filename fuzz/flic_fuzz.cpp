// FLIC animations through the reader, from memory and from a file. The
// first byte picks the source (bit 0) and looping (bit 1); the rest is the
// animation.
#include <string>
#include <vector>

#include "engine/base/flc_reader.h"
#include "engine/base/flic.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/flic_writer.h"

namespace {

constexpr const char* kPath = "ANIM\\FUZZ.FLC";

// Refused animations are ordinary here, so their reports are dropped.
void ignore_report(const char*) {}

// Runs two steps more than the frame count so that the end, or the loop point, is crossed: 6
// frames give 8 steps. The cap of 20 holds a header that claims thousands of frames to 22.
void play(FlcReader& reader, bool loop) {
    TFAnimation_SetLoop(reader.animation, loop);
    const int frames = reader.info.frame_count;
    const int steps = (frames < 20 ? frames : 20) + 2;
    for (int i = 0; i < steps; i++) reader.next_frame();
    // One seek lands inside the animation and one beyond its end; the rewind after them has to
    // recover from whatever position they leave.
    TFFrame_Seek(reader.animation, frames / 2);
    TFFrame_Seek(reader.animation, frames + 1);
    reader.rewind();
    reader.next_frame();
    const int w = reader.animation->width, h = reader.animation->height;
    if (w > 0 && h > 0) {
        std::vector<u8> rect(size_t(w < 16 ? w : 16) * size_t(h < 16 ? h : 16));
        // The corners are inclusive, and the rectangle is the bottom right part, at most 16 x 16,
        // matching the buffer. A width of 100 reads columns 84 to 99.
        reader.get_rect(rect.data(), w - 1, h - 1, w > 16 ? w - 16 : 0, h > 16 ? h - 16 : 0);
    }
}

// The salt is multiplied by the row number, so pictures of different salt share row 0 and part
// from row 1 on: at width 13, index 14 is 99 for salt 1 and 101 for salt 3.
std::vector<u8> image(int w, int h, int salt) {
    std::vector<u8> p(size_t(w) * size_t(h));
    for (size_t i = 0; i < p.size(); i++) p[i] = u8((i * 7 + size_t(salt) * (i / size_t(w))) % 251);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    TFError_SetHandler(ignore_report);
    using namespace datagen;
    // The width is odd so that a line does not divide evenly into the pixel pairs of the word
    // delta chunk.
    const int w = 13, h = 9;
    std::vector<u8> palette(768);
    for (size_t i = 0; i < palette.size(); i++) palette[i] = u8(i * 5);
    std::vector<u8> palette2 = palette;
    // Bytes 30 to 89 are colours 10 to 29, so only a run in the middle of the palette changes.
    for (size_t i = 30; i < 90; i++) palette2[i] ^= 0x3C;
    const auto a = image(w, h, 1), b = image(w, h, 3);
    auto c = b;
    for (size_t i = 20; i < 40; i++) c[i] = 0;
    // The order matters: each delta is taken against the picture the frame before leaves, first a
    // to b, then b to c.
    const std::string anim = flic_file(
        w, h,
        {flic_prefix_block(), flic_frame({flic_palette_chunk(kFlicPalette256, palette), flic_byte_run_chunk(w, h, a)}),
         flic_frame({flic_palette_chunk(kFlicPalette64, palette2, &palette), flic_byte_delta_chunk(w, h, a, b)}),
         flic_frame({flic_word_delta_chunk(w, h, b, c)}), flic_frame({flic_copy_chunk(c)}),
         flic_frame({flic_black_chunk()}), flic_frame({})});
    std::vector<std::string> seeds = {std::string(1, '\0') + anim, std::string(1, '\3') + anim};
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    // An exact copy, so a read past the animation shows.
    std::vector<u8> block(data + 1, data + size);
    fuzz::attempt([&] {
        TFError_SetHandler(ignore_report);
        FlcReader reader;
        // The comma makes sure the file is written before it is opened under the same name.
        const int opened = (mode & 1) ? (fuzz::put(kPath, block.data(), block.size()), reader.open_file(kPath))
                                      : reader.open_mem(block.data(), u32(block.size()));
        if (opened) play(reader, mode & 2);
    });
    return 0;
}
