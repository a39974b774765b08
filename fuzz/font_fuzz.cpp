// Fonts cut from a hostile texture: the texture TEXTURE\INTERFACE\FUZZFONT.TGA
// is loaded on the headless device and every cell of the grid scanned for
// its glyph's extent, then text is measured and wrapped with the glyphs.
// Bytes 0-5: cell width and height, glyphs per row, first and last
// character, gap (the grid may run past the texture); the rest is the file.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/font.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr const char* kPath = "TEXTURE\\INTERFACE\\FUZZFONT.TGA";
constexpr size_t kLayoutBytes = 6;

std::string layout_bytes(const datagen::FontLayout& l) {
    return {char(l.cell_width), char(l.cell_height), char(l.per_row), char(l.first), char(l.last), char(l.gap)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    sys3d.device = fuzz::headless_device();
    datagen::GlyphSet glyphs = datagen::parse_glyph_source(
        "size 3 3\n"
        "glyph 49 1\n.#.\n##.\n.#.\n"
        "glyph 65 A\n.#.\n###\n#.#\n");
    const datagen::FontLayout layout{6, 7, 8, 32, 90, 1};
    const datagen::Image image = datagen::font_image(layout, glyphs, datagen::FONT_OUTLINE);
    const std::string tga = datagen::tga_file(image, 32, true);
    datagen::FontLayout past = layout;
    past.last = 255;
    fuzz::setup(
        argc, argv,
        {layout_bytes(layout) + tga, layout_bytes(past) + tga, layout_bytes({2, 2, 1, 48, 50, 0}) + tga.substr(0, 40)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kLayoutBytes) return 0;
    fuzz::put(kPath, data + kLayoutBytes, size - kLayoutBytes);
    fuzz::attempt([&] {
        // The font, its texture and the folder index are given back on the
        // way out of a refused input too, before its blocks are.
        Font2D font;
        struct Release {
            Font2D& font;
            ~Release() {
                font.free();
                texture_manager.purge(0);
                texture_manager.deinit();
                texture_directory.deinit();
            }
        } release{font};
        texture_directory.deinit();
        texture_manager.init();
        font.init({"FUZZFONT", data[0], data[1], data[2], data[3], data[4], data[5], 1, 0});
        font.text_width("A1 glyphs and gaps", -1, 0, 0, 1.0f);
        font.text_width("wrapped over a narrow width, again and again", -1, 12, 1, 1.5f);
        font.last_text_height(2, 1.0f);
    });
    return 0;
}
