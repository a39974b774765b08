#include "engine/ui2d/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/async_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/kept_lines.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/texture_writer.h"
#include "tests/support/panel_draw_log.h"

namespace {

using Vtx = CanvasVertex;

// The test font: cells of 10 x 12, eleven to a row of a 128-pixel texture,
// characters '!' to 'Z'. Every glyph is 6 wide and 8 high, starting one
// pixel into its cell and two rows down, except: '1' is 7 wide (the digit
// width), '.' is 2 x 2 low in the cell, 'Q' reaches the cell's bottom row,
// '"' starts one row higher than the rest and '9' is empty.
constexpr int kCellW = 10, kCellH = 12, kPerRow = 11, kFirst = 33, kLast = 90;

struct Box {
    int left, width, top, height;
};

Box box_of(int code) {
    switch (code) {
    case '1': return {1, 7, 2, 8};
    case '.': return {1, 2, 8, 2};
    case 'Q': return {1, 6, 2, 10};
    case '"': return {1, 6, 1, 3};
    case '9': return {0, 0, 0, 0};
    default: return {1, 6, 2, 8};
    }
}

void cell_origin(int code, int* x, int* y) {
    int i = code - kFirst;
    *x = 1 + (i % kPerRow) * (kCellW + 1);
    *y = 1 + (i / kPerRow) * (kCellH + 1);
}

// Background pixels are white with alpha 0: only alpha marks a glyph.
std::string test_font_tga() {
    datagen::Image image = datagen::solid_image(128, 128, 0x00FFFFFFu);
    for (int code = kFirst; code <= kLast; code++) {
        int cx, cy;
        cell_origin(code, &cx, &cy);
        Box b = box_of(code);
        for (int y = 0; y < b.height; y++)
            for (int x = 0; x < b.width; x++)
                image.pixels[size_t(cy + b.top + y) * 128 + size_t(cx + b.left + x)] = 0xFFFFFFFFu;
    }
    return datagen::tga_file(image, 32, false);
}

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kInk = 0xFF102030u;

class FontTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        select_display_mode(0);
        game_config.texture_quality = 1;
        tmp.write("TEXTURE/INTERFACE/TESTFONT.TGA", test_font_tga());
        texture_directory.init();
        texture_manager.init();
        saved_x = input_device.x;
        saved_y = input_device.y;
        input_device.x = input_device.y = -100;
        help_system.custom_title[0] = 0;
    }

    void TearDown() override {
        input_device.x = saved_x;
        input_device.y = saved_y;
        help_system.custom_title[0] = 0;
        canvas.free();
        font.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }

    void build(i32 per_row = kPerRow, i32 last = kLast, i32 reduction = 0) {
        ASSERT_TRUE(font.init({"testfont", kCellW, kCellH, per_row, kFirst, last, 1, 1, reduction}));
    }

    // The canvas batch, for the drawing tests.
    Plane* start_canvas() {
        EXPECT_TRUE(canvas.recreate());
        return canvas.batch();
    }
    static const Vtx* verts(Plane* plane) { return static_cast<const Vtx*>(plane->get_vertices(nullptr)); }
    // Left edge (screen pixel) of quad q of the batch.
    static float quad_left(Plane* plane, int q) { return verts(plane)[q * 4].x + 0.5f + 320.0f; }
    static float quad_top(Plane* plane, int q) { return verts(plane)[q * 4].y + 0.5f + 240.0f; }

    Font2D font;
    i32 saved_x = 0, saved_y = 0;
};

TEST_F(FontTest, InitFindsEachGlyphInItsCell) {
    // The same cells whether the rows end by the count or by the texture's width.
    for (i32 per_row : {kPerRow, 99}) {
        SCOPED_TRACE(per_row);
        build(per_row);
        EXPECT_EQ(font.loaded, 1);
        EXPECT_STREQ(font.texture_name, "testfont");
        EXPECT_EQ(font.glyph_count, kLast - kFirst + 1);
        EXPECT_EQ(font.max_width, 7);
        EXPECT_EQ(font.max_height, 10);
        // From the '"' top (row 1) to the bottom row of 'Q' and of the empty '9'.
        EXPECT_EQ(font.font_height, 11);
        EXPECT_EQ(font.line_height, 10);
        EXPECT_EQ(font.digit_width, 7);
        EXPECT_EQ(font.spacing, 1);

        for (int code : {'A', ',', '1', '.', 'Q', '"', 'Z'}) {
            SCOPED_TRACE(code);
            int cx, cy;
            cell_origin(code, &cx, &cy);
            Box b = box_of(code);
            const Glyph2D* g = font.glyph(u32(code));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->x1, cx + b.left);
            EXPECT_EQ(g->x2, cx + b.left + b.width - 1);
            EXPECT_EQ(g->y1, cy + b.top);
            EXPECT_EQ(g->y2, cy + b.top + b.height - 1);
            EXPECT_EQ(g->width, b.width);
            EXPECT_EQ(g->height, b.height);
            EXPECT_EQ(g->y_offset, b.top - 1);
            EXPECT_EQ(g->code, u32(code));
        }
        // An empty cell shrinks to its bottom-right pixel.
        int cx, cy;
        cell_origin('9', &cx, &cy);
        const Glyph2D* nine = font.glyph('9');
        EXPECT_EQ(nine->x1, cx + kCellW - 1);
        EXPECT_EQ(nine->y1, cy + kCellH - 1);
        EXPECT_EQ(nine->width, 1);
        EXPECT_EQ(nine->y_offset, kCellH - 2);
        EXPECT_FALSE(font.has_glyph(' '));
        EXPECT_FALSE(font.has_glyph('a'));
        EXPECT_TRUE(font.free());
        EXPECT_EQ(font.loaded, 0);
    }
}

TEST_F(FontTest, ReductionNarrowsGlyphsButNotTheDigitWidth) {
    build(kPerRow, kLast, 2);
    EXPECT_EQ(font.glyph('A')->width, 4);
    EXPECT_EQ(font.digit_width, 7);
    EXPECT_FALSE(font.has_glyph('.'));  // 2 - 2 leaves nothing: drawn as digit-width space
    EXPECT_EQ(font.text_width(".", -1, 0, 0, 1.0f), 7);
}

TEST_F(FontTest, CellsPastTheTextureReadAsEmpty) {
    // Up to 255 the grid runs far below the 128-pixel texture: those cells are
    // scanned as empty, never read from outside the locked level.
    build(kPerRow, 255);
    EXPECT_EQ(font.glyph_count, 255 - kFirst + 1);
    EXPECT_EQ(font.glyph('A')->width, 6);
    const Glyph2D* far = font.glyph(250);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->width, 1);
    EXPECT_EQ(far->height, 1);
}

TEST_F(FontTest, RebuildAndFreeReleaseTheTexture) {
    build();
    TextureBase* t = font.texture;
    build();  // a loaded font is freed before it is built again
    EXPECT_EQ(font.texture, t);
    EXPECT_TRUE(font.free());
    EXPECT_EQ(font.texture, nullptr);
    EXPECT_EQ(font.glyphs, nullptr);
    // No reference is left behind: emptying the cache destroys the texture.
    texture_manager.purge(0);
    EXPECT_EQ(texture_manager.find("testfont"), nullptr);
}

TEST_F(FontTest, MissingTextureIsFatal) {
    EXPECT_EXIT(font.init({"no such font", 10, 12, 11, 33, 90, 1, 1, 0}), ::testing::ExitedWithCode(254),
                "sorry, your 3D graphics card is not capable of running Vantrello 2\\. The game will quite now\\.");
}

TEST_F(FontTest, FailingToReadTheTextureIsFatal) {
    // Loading creates and fills the texture first; the font's own reading is
    // the one that fails. A picture not decoded yet is measured without a
    // lock: the level is made to hold its pixels so that the font locks it.
    for (plat::D3DCall call : {plat::D3DCall::Texture_LockRect, plat::D3DCall::Texture_GetLevelDesc}) {
        EXPECT_EXIT(
            {
                TextureBase* t = texture_manager.load("testfont", 1, false, false);
                IDirect3DTexture9* image = nullptr;
                t->device_texture->QueryInterface(&image);
                D3DLOCKED_RECT locked{};
                image->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
                image->UnlockRect(0);
                image->Release();
                plat::d3d_inject_failure(call, D3DERR_INVALIDCALL);
                texture_manager.release(t);
                font.init({"testfont", kCellW, kCellH, kPerRow, kFirst, kLast, 1, 1, 0});
            },
            ::testing::ExitedWithCode(254), "Error : D3DERR_INVALIDCALL\nFile : .*font\\.cpp\nLine : [0-9]+");
    }
}

TEST_F(FontTest, TextWidth) {
    build();
    // Digit width 7, glyphs 6, spacing 1.
    struct Case {
        const char* text;
        i32 count, wrap, upper;
        float scale;
        i32 width, lines;
    } cases[] = {
        {"A B", -1, 0, 0, 1.0f, 21, 1},
        {"A\tB", -1, 0, 0, 1.0f, 6 + 1 + 56 + 1 + 6, 1},
        {"AB\nA", -1, 0, 0, 1.0f, 14, 2},  // the widest line keeps its spacing
        {"AB\n", -1, 0, 0, 1.0f, 14, 1},   // a trailing newline adds no line
        {"ABAB", 2, 0, 0, 1.0f, 13, 1},
        {"ABAB", -5, 0, 0, 1.0f, 27, 1},
        {"a", -1, 0, 0, 1.0f, 7, 1},  // no glyph: the digit width
        {"a", -1, 0, 1, 1.0f, 6, 1},  // upper-cased to 'A'
        {"", -1, 0, 0, 1.0f, 0, 1},
        {"AAAA AAAA", -1, 30, 0, 1.0f, 30, 2},
        {"AAAA AAAA", -1, 0, 0, 1.0f, 63, 1},
        {"A B", -1, 0, 0, 2.0f, 12 + 2 + 14 + 2 + 12, 1},
        // Each glyph rounds on its own: 9, spacing 2, digit 10.5 -> 11.
        {"A B", -1, 0, 0, 1.5f, 9 + 2 + 11 + 2 + 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font.text_width(c.text, c.count, c.wrap, c.upper, c.scale), c.width);
        EXPECT_EQ(Font2D::last_line_count, c.lines);
    }
    font.text_width("A\nB\nC", -1, 0, 0, 1.0f);
    EXPECT_EQ(font.last_text_height(3, 1.0f), 3 * 10 + 2 * 3);
    EXPECT_EQ(font.last_text_height(3, 1.5f), 3 * 15 + 2 * 5);  // round(4.5) = 5
    EXPECT_EQ(font.line_height_scaled(1.25f), 13);              // 12.5 rounds away from zero
    EXPECT_EQ(font.digit_width_scaled(1.5f), 11);
}

TEST_F(FontTest, PutTextDrawsOneQuadPerGlyph) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    // The result keeps the spacing after the last character.
    EXPECT_EQ(font.put_text(10, 20, "A B", kInk, -1, 0, {1, 2, 0}, {}), 10 + 21 + 1 - 1);
    ASSERT_EQ(plane->vertex_count, 8);
    EXPECT_EQ(plane->triangle_count, 4);
    const Vtx* v = verts(plane);
    // 'A' covers pixels 10..15 and, one row below the font's top, 21..28.
    EXPECT_FLOAT_EQ(v[0].x, 9.5f - 320.0f);
    EXPECT_FLOAT_EQ(v[0].y, 20.5f - 240.0f);
    EXPECT_FLOAT_EQ(v[2].x, 15.5f - 320.0f);
    EXPECT_FLOAT_EQ(v[2].y, 28.5f - 240.0f);
    EXPECT_EQ(v[0].colour, kInk);
    EXPECT_FLOAT_EQ(quad_left(plane, 1), 10 + 6 + 1 + 7 + 1);  // 'B' after the space
    ASSERT_GE(plane->material_count, 1);
    EXPECT_EQ(plane->materials[plane->material_count - 1].textures[0], font.texture);
    // The source rectangle: texture coordinates of 'A' in the 128-wide texture.
    const Glyph2D* a = font.glyph('A');
    EXPECT_FLOAT_EQ(v[0].u, float(a->x1) / 128.0f);
    EXPECT_FLOAT_EQ(v[0].v, float(a->y1) / 128.0f);

    // Scaled: widths and offsets round per glyph.
    canvas.clear_batch();
    EXPECT_EQ(font.put_text(0, 0, "AA", kInk, -1, 0, {1, 2, 0}, {1.5f, 2.0f}), 9 + 2 + 9 + 2 - 1);
    EXPECT_FLOAT_EQ(quad_left(plane, 1), 11.0f);
    EXPECT_FLOAT_EQ(quad_top(plane, 0), 2.0f);  // y offset 1 x 2
    EXPECT_FLOAT_EQ(verts(plane)[2].y + 240.0f - 0.5f, 2.0f + 16 - 1);

    // Letters outside the glyph table (the two "FUTURA XBLK" fonts) are digit-wide blanks.
    canvas.clear_batch();
    font.free();
    build(kPerRow, '9');
    EXPECT_EQ(font.text_width("A1", -1, 0, 0, 1.0f), 7 + 1 + 7);
    EXPECT_EQ(font.put_text(0, 0, "A1", kInk, -1, 0, {1, 2, 0}, {}), 15);
    EXPECT_EQ(plane->vertex_count, 4);
    EXPECT_FLOAT_EQ(quad_left(plane, 0), 8.0f);
}

TEST_F(FontTest, PutTextCutsWithAnEllipsisAndRegistersTheWholeText) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    input_device.x = 5;
    input_device.y = 3;
    // Ten letters need 69 pixels; the limit leaves 41. The dots take 3 x (2 + 1),
    // so letters may end at 31: four fit, "..." follows at 28.
    EXPECT_EQ(font.put_text(0, 0, "AAAAAAAAAA", kInk, 40, 0, {1, 2, 0}, {}), 27);
    ASSERT_EQ(plane->vertex_count, 7 * 4);
    EXPECT_FLOAT_EQ(quad_left(plane, 4), 28.0f);
    EXPECT_FLOAT_EQ(quad_left(plane, 6), 34.0f);
    EXPECT_STREQ(help_system.custom_title, "AAAAAAAAAA");
    EXPECT_STREQ(help_system.custom_text, "");
    // The hover area runs to the end of the dots (36), within the limit.
    EXPECT_EQ(help_system.area[0], 0);
    EXPECT_EQ(help_system.area[2], 36);
    EXPECT_EQ(help_system.area[3], 10);
    EXPECT_EQ(help_system.area[4], -1);

    // Exactly as wide as the room: no dots, no help.
    help_system.custom_title[0] = 0;
    canvas.clear_batch();
    EXPECT_EQ(font.put_text(0, 0, "AAAAAA", kInk, 40, 0, {1, 2, 0}, {}), 41);
    EXPECT_EQ(plane->vertex_count, 6 * 4);
    EXPECT_STREQ(help_system.custom_title, "");

    // Limits of -1 or past the screen never cut: the text stops at the edge.
    for (i32 limit : {-1, 640, 5000}) {
        SCOPED_TRACE(limit);
        canvas.clear_batch();
        input_device.x = 632;
        EXPECT_EQ(font.put_text(630, 0, "AAAA", kInk, limit, 0, {1, 2, 0}, {}), 636);
        EXPECT_EQ(plane->vertex_count, 4);
        EXPECT_STREQ(help_system.custom_title, "");
    }
}

TEST_F(FontTest, RightCentredAndVerticallyCentredText) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(font.put_text_right(100, 0, "AB", kInk, 0, {1, 2, 0}, {}), 100 - 13 + 1);
    EXPECT_FLOAT_EQ(quad_left(plane, 0), 88.0f);
    canvas.clear_batch();
    // Width 13 in 0..99: x = (99 - 13 + 1) / 2 = 43; y = (49 - 10 + 1) / 2 = 20, plus the y offset.
    font.center_text(0, 0, 99, 49, "AB", kInk, 0, {1, 2, 0}, {});
    EXPECT_FLOAT_EQ(quad_left(plane, 0), 43.0f);
    EXPECT_FLOAT_EQ(quad_top(plane, 0), 21.0f);
    canvas.clear_batch();
    // A text wider than the box starts at its left edge.
    font.center_text(30, 0, 35, 49, "AB", kInk, 0, {1, 2, 0}, {});
    EXPECT_FLOAT_EQ(quad_left(plane, 0), 30.0f);
    canvas.clear_batch();
    // (0 + 50 - 11 + 1) / 2 = 20 from the font height.
    font.put_text_vcenter(5, 0, 50, "A", kInk, -1, 0, {1, 2, 0}, {});
    EXPECT_FLOAT_EQ(quad_top(plane, 0), 21.0f);
}

// What a batch holds, byte for byte: vertices, indices with their
// materials, and each material's texture and modes.
std::vector<u32> batch_words(const Plane* plane) {
    std::vector<u32> out;
    const auto* v = static_cast<const u32*>(const_cast<Plane*>(plane)->get_vertices(nullptr));
    out.assign(v, v + plane->vertex_count * 6);
    for (i32 i = 0; i < plane->triangle_count * 3; ++i) out.push_back(plane->indices[i]);
    for (i32 i = 0; i < plane->triangle_count; ++i) out.push_back(plane->triangle_materials[i]);
    for (i32 i = 0; i < plane->material_count; ++i) {
        const Material& m = plane->materials[i];
        out.insert(out.end(), {u32(m.stage_mode), u32(m.filter_mode), u32(m.shade_mode),
                               u32(reinterpret_cast<uintptr_t>(m.textures[0]))});
    }
    return out;
}

TEST_F(FontTest, ALineDrawnAgainMatchesAFreshLayoutAndFollowsEveryChange) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    PanelDrawLog log;
    enum How { AT, AT_LIMIT, CENTRED, RIGHT };
    struct Draw {
        How how;
        const char* text;
        i32 x;
        u32 colour;
    };
    auto draw = [&](const Draw& d) {
        switch (d.how) {
        case AT: return font.put_text(d.x, 20, d.text, d.colour, -1, 0, {1, 2, 0}, {});
        case AT_LIMIT: return font.put_text(d.x, 20, d.text, d.colour, d.x + 80, 0, {1, 2, 0}, {});
        case CENTRED: return font.center_text(d.x, 10, d.x + 99, 49, d.text, d.colour, 0, {1, 2, 0}, {});
        case RIGHT: return font.put_text_right(d.x + 60, 20, d.text, d.colour, 0, {1, 2, 0}, {});
        }
        return 0;
    };
    struct Frame {
        std::vector<u32> words;
        i32 answer;
        std::string logged;
        i32 lines;
    };
    // Draws `d` into an empty batch (after `before`, which is not kept).
    auto frame = [&](const Draw* before, const Draw& d) {
        if (before) draw(*before);
        canvas.clear_batch();
        log.clear();
        Font2D::last_line_count = -1;
        Frame f;
        f.answer = draw(d);
        f.words = batch_words(plane);
        f.logged = log.describe();
        f.lines = Font2D::last_line_count;
        return f;
    };
    // Every way a line is drawn, then the same place with one thing changed:
    // the string by a letter (and its length), the colour, the place.
    const Draw cases[][2] = {
        {{AT, "AB C", 10, kInk}, {AT, "AB D", 10, kInk}},
        {{AT, "AB C", 10, kInk}, {AT, "AB CD", 10, kInk}},
        {{AT, "AB C", 10, kInk}, {AT, "AB C", 10, 0xFF00FF00u}},
        {{AT, "AB C", 10, kInk}, {AT, "AB C", 11, kInk}},
        {{AT_LIMIT, "ABCDE", 10, kInk}, {AT_LIMIT, "ABCDEFGHIJKL", 10, kInk}},
        {{CENTRED, "AB", 0, kInk}, {CENTRED, "ABCD", 0, kInk}},
        {{CENTRED, "A\nB", 0, kInk}, {CENTRED, "A\nBQ", 0, kInk}},
        {{RIGHT, "AB", 30, kInk}, {RIGHT, "AQB", 30, kInk}},
        // Longer than the lines whose glyphs' vertices are kept.
        {{AT, "ABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDABCD", 10, kInk},
         {AT, "ABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDA", 10, kInk}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].text + std::string(" then ") + c[1].text);
        for (const Draw& d : c) {
            // A fresh layout: building the font forgets every line kept.
            font.free();
            build();
            const Frame fresh = frame(nullptr, d);
            ASSERT_FALSE(fresh.words.empty());
            const Frame again = frame(&d, d);
            EXPECT_EQ(again.words, fresh.words) << "drawn again from the kept layout";
            EXPECT_EQ(again.answer, fresh.answer);
            EXPECT_EQ(again.logged, fresh.logged);
            EXPECT_EQ(again.lines, fresh.lines) << "the line count a measure leaves";
        }
        // The second of the pair drawn where the first was kept.
        font.free();
        build();
        const Frame fresh = frame(nullptr, c[1]);
        const Frame changed = frame(&c[0], c[1]);
        EXPECT_EQ(changed.words, fresh.words);
        EXPECT_EQ(changed.answer, fresh.answer);
        EXPECT_EQ(changed.logged, fresh.logged);
    }
    // A batch with room for two more quads takes the first two glyphs of
    // a kept line, as it takes them from a fresh layout.
    constexpr i32 kMostQuads = std::min(Canvas2D::kMaxVertices / 4, Canvas2D::kMaxPrimitives / 2);
    auto nearly_full = [&](const char* text) {
        canvas.clear_batch();
        for (i32 q = 0; q < kMostQuads - 2; ++q)
            ASSERT_TRUE(canvas.put_texture(0, 0, 1, 1, nullptr, {.colour = kInk}, 3));
        EXPECT_EQ(font.put_text(10, 20, text, kInk, -1, 0, {1, 2, 0}, {}), 10 + 4 * 7 - 1);
    };
    font.free();
    build();
    nearly_full("ABCD");
    const std::vector<u32> fresh_full = batch_words(plane);
    EXPECT_EQ(plane->vertex_count, 4 * kMostQuads) << "two of the four glyphs fit";
    nearly_full("ABCD");
    EXPECT_EQ(batch_words(plane), fresh_full) << "drawn again into the nearly full batch";
    // A cut line registers its whole text each time it is drawn.
    for (i32 round = 0; round < 2; ++round) {
        help_system.custom_title[0] = 0;
        input_device.x = 5;
        input_device.y = 3;
        canvas.clear_batch();
        font.put_text(0, 0, "AAAAAAAAAA", kInk, 40, 0, {1, 2, 0}, {});
        EXPECT_EQ(plane->vertex_count, 7 * 4);
        EXPECT_STREQ(help_system.custom_title, "AAAAAAAAAA") << round;
    }
}

// A block of centred lines put again from the last frame must add what the
// lines' own calls add, and must be drawn afresh the frame anything a line
// is drawn from changes: its text, colour, box or modes, the lines' number,
// or the font built again over the same texture with other glyph widths.
TEST_F(FontTest, KeptLinesAddWhatTheirCallsAddAndFollowEveryChange) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    struct Line {
        const char* text;
        i32 x;
        u32 colour;
        DrawModes modes;
    };
    using Lines = std::vector<Line>;
    // A glyph of the same font and colour comes first, so the block's first
    // material is the batch's last one.
    auto lead = [&] { font.put_text(0, 0, "Q", kInk, -1, 0, {1, 2, 0}, {}); };
    auto plain = [&](const Lines& lines) {
        canvas.clear_batch();
        lead();
        for (const Line& l : lines) font.center_text(l.x, 10, l.x + 99, 49, l.text, l.colour, 0, l.modes, {});
        return batch_words(plane);
    };
    KeptLines block;
    auto kept = [&](const Lines& lines) {
        canvas.clear_batch();
        lead();
        block.begin();
        for (const Line& l : lines) block.centre(font, l.x, 10, l.x + 99, 49, l.text, l.colour, l.modes);
        block.finish();
        return batch_words(plane);
    };
    const Lines base = {{"AB", 0, kInk, {1, 2, 0}}, {"12.5", 120, kInk, {1, 2, 0}}};
    struct Change {
        const char* what;
        Lines lines;
        bool rebuild;  // the font built again with narrower glyphs
    };
    const Change changes[] = {
        {"a letter", {{"AC", 0, kInk, {1, 2, 0}}, base[1]}, false},
        {"a longer text", {base[0], {"12.50", 120, kInk, {1, 2, 0}}}, false},
        {"the colour", {base[0], {"12.5", 120, 0xFF00FF00u, {1, 2, 0}}}, false},
        {"the box", {base[0], {"12.5", 121, kInk, {1, 2, 0}}}, false},
        {"the modes", {{"AB", 0, kInk, {2, 0, 0}}, base[1]}, false},
        {"a line more", {base[0], base[1], {"Q", 240, kInk, {1, 2, 0}}}, false},
        {"a line fewer", {base[0]}, false},
        {"the font built again", base, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        font.free();
        build();
        block.drop();
        EXPECT_EQ(kept(base), plain(base));
        EXPECT_FALSE(block.put_again);
        EXPECT_EQ(kept(base), plain(base));
        EXPECT_TRUE(block.put_again) << "unchanged, the kept stretch is put again";
        if (c.rebuild) {
            font.free();
            build(kPerRow, kLast, 1);
        }
        const std::vector<u32> fresh = plain(c.lines);
        EXPECT_EQ(kept(c.lines), fresh) << "the next frame draws the change";
        EXPECT_FALSE(block.put_again);
        EXPECT_EQ(kept(c.lines), fresh);
        EXPECT_TRUE(block.put_again);
    }
    // Lines the block cannot hold are drawn as their calls draw them, in
    // order, every frame.
    const Lines too_long = {base[0], {"ABCDABCDABCDABCDABCDABCDABCDABCDABCDABCDA", 0, kInk, {1, 2, 0}}, base[1]};
    const Lines too_many = {base[0], base[1], base[0], base[1], {"Q", 240, kInk, {1, 2, 0}}, base[0]};
    for (const Lines& lines : {too_long, too_many})
        for (i32 round = 0; round < 2; ++round) {
            EXPECT_EQ(kept(lines), plain(lines)) << lines.size() << " lines, round " << round;
            EXPECT_FALSE(block.put_again);
        }
    // A listening draw log hears the lines each frame, as their calls tell it.
    EXPECT_EQ(kept(base), plain(base));
    PanelDrawLog log;
    for (i32 round = 0; round < 2; ++round) {
        log.clear();
        const std::vector<u32> fresh = plain(base);
        const std::string told = log.describe();
        log.clear();
        EXPECT_EQ(kept(base), fresh) << round;
        EXPECT_EQ(log.describe(), told) << round;
        EXPECT_FALSE(block.put_again) << round;
    }
}

TEST_F(FontTest, ParagraphFirstShownLineDrawsAtTheTop) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    // One two-letter word per line in a 21-pixel column; advance 10 + 2.
    EXPECT_EQ(
        font.put_paragraph(0, 100, 20, 300, "AB CD EF GH", kInk, {.gap = 2, .first_shown = 3, .modes = {1, 2, 0}}), 1);
    EXPECT_EQ(Font2D::paragraph_lines, 4);
    EXPECT_EQ(*Font2D::paragraph_stop, 0);
    ASSERT_EQ(plane->vertex_count, 4 * 4);  // lines 3 and 4 only
    EXPECT_FLOAT_EQ(quad_top(plane, 0), 101.0f);
    EXPECT_FLOAT_EQ(quad_top(plane, 2), 113.0f);
    const Glyph2D* e = font.glyph('E');
    EXPECT_FLOAT_EQ(verts(plane)[0].u, float(e->x1) / 128.0f);

    // Refused: lower than a line, or (when drawing) off the screen.
    EXPECT_EQ(font.put_paragraph(0, 0, 20, 8, "AB", kInk, {.draw = 0, .modes = {1, 2, 0}}), 0);
    EXPECT_EQ(font.put_paragraph(0, 0, 640, 50, "AB", kInk, {.modes = {1, 2, 0}}), 0);
    EXPECT_EQ(font.put_paragraph(-1, 0, 20, 50, "AB", kInk, {.modes = {1, 2, 0}}), 0);
    EXPECT_EQ(font.put_paragraph(-1, 0, 20, 50, "AB", kInk, {.draw = 0, .modes = {1, 2, 0}}), 1);
}

// A listening draw log hears each line a paragraph draws, where it stands
// (what a script's expect_text looks for); lines above the first shown
// and a measuring call tell it nothing.
TEST_F(FontTest, ParagraphTellsTheDrawLogEachLineItDraws) {
    build();
    ASSERT_NE(start_canvas(), nullptr);
    PanelDrawLog log;
    // One two-letter word per line in a 21-pixel column; advance 10 + 2.
    ASSERT_EQ(font.put_paragraph(0, 100, 20, 300, "AB CD\nEF", kInk, {.gap = 2, .modes = {1, 2, 0}}), 1);
    std::vector<std::pair<std::string, i32>> lines;
    for (const PanelDrawLog::Entry& e : log.entries)
        if (e.kind == PanelDrawLog::TEXT) lines.emplace_back(e.name, e.top);
    const std::vector<std::pair<std::string, i32>> expected = {{"AB", 100}, {"CD", 112}, {"EF", 124}};
    EXPECT_EQ(lines, expected);

    log.entries.clear();
    font.put_paragraph(0, 100, 20, 300, "AB CD EF", kInk, {.first_shown = 3, .modes = {1, 2, 0}});
    ASSERT_EQ(log.count(PanelDrawLog::TEXT), 1);
    EXPECT_EQ(log.entries.back().name, "EF");
    log.entries.clear();
    font.put_paragraph(0, 100, 20, 300, "AB CD EF", kInk, {.draw = 0, .modes = {1, 2, 0}});
    EXPECT_EQ(log.count(PanelDrawLog::TEXT), 0);
}

TEST_F(FontTest, ParagraphBreaksALongWordAndStopsAtTheBottom) {
    build();
    // Three letters (ending at 19) fit a line 0..20; the fourth would end at 26.
    const char* text = "AAAAAAAAAA";
    EXPECT_EQ(font.put_paragraph(0, 0, 20, 100, text, kInk, {.draw = 0, .modes = {1, 2, 0}}), 1);
    EXPECT_EQ(Font2D::paragraph_lines, 4);
    // Two lines fit 0..19: the layout stops at the seventh letter.
    EXPECT_EQ(font.put_paragraph(0, 0, 20, 19, text, kInk, {.draw = 0, .modes = {1, 2, 0}}), 1);
    EXPECT_EQ(Font2D::paragraph_lines, 2);
    EXPECT_EQ(Font2D::paragraph_stop, text + 6);
    // Not even one letter fits: nothing is laid out and the stop moves one on.
    EXPECT_EQ(font.put_paragraph(0, 0, 4, 19, text, kInk, {.draw = 0, .modes = {1, 2, 0}}), 1);
    EXPECT_EQ(Font2D::paragraph_stop, text + 1);
    // Character 26 ends the text.
    const char* cut =
        "AB\x1A"
        "CD";
    font.put_paragraph(0, 0, 100, 100, cut, kInk, {.draw = 0, .modes = {1, 2, 0}});
    EXPECT_EQ(Font2D::paragraph_stop, cut + 2);
}

TEST_F(FontTest, MeasureLinesAcrossRectangles) {
    build();
    struct Case {
        const char* text;
        i32 y2, total, first;
    } cases[] = {
        {"AAAAAAAAAA", 100, 4, 4},
        {"AAAAAAAAAA", 19, 4, 2},  // two lines a rectangle
        {"AB CD\nEF", 100, 3, 3},
        {"AB\x1A"
         "CD EF GH",
         100, 1, 1},
        {"", 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        i32 total = -1, first = -1;
        EXPECT_EQ(font.measure_lines(0, 0, 20, c.y2, c.text, 0, &total, &first, {}), c.total);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(first, c.first);
    }
}

TEST_F(FontTest, ParagraphHighlightAndGlyphLimit) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    font.put_paragraph(0, 0, 200, 100, "_A_A", kInk, {.modes = {1, 2, 0}, .highlight = 1});
    ASSERT_EQ(plane->vertex_count, 8);
    EXPECT_EQ(verts(plane)[0].colour, Font2D::kHighlightColour);
    EXPECT_EQ(verts(plane)[4].colour, kInk);
    EXPECT_FLOAT_EQ(quad_left(plane, 0), 1.0f);  // the marker takes the spacing
    EXPECT_FLOAT_EQ(quad_left(plane, 1), 9.0f);

    canvas.clear_batch();
    font.put_paragraph(0, 0, 200, 100, "AB CD", kInk, {.modes = {1, 2, 0}, .glyph_limit = 3});
    ASSERT_EQ(plane->vertex_count, 3 * 4);
    EXPECT_FLOAT_EQ(quad_left(plane, 2), 22.0f);
}

TEST_F(FontTest, CenterParagraphAlignsEachLine) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    // "AB CD" in a 21-pixel box: the space would pass the right edge, so two
    // lines, each ending at x 14, the block centred in 0..99: y = (100 - 10 - 11) / 2.
    struct Case {
        i32 alignment;
        float x;
    } cases[] = {{1, 0.0f}, {2, 3.0f}, {3, 20.0f - 13 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        canvas.clear_batch();
        font.center_paragraph(0, 0, 20, 99, "AB CD", kInk, {.modes = {1, 2, 0}, .alignment = c.alignment});
        ASSERT_EQ(plane->vertex_count, 4 * 4);
        EXPECT_FLOAT_EQ(quad_left(plane, 0), c.x);
        EXPECT_FLOAT_EQ(quad_left(plane, 2), c.x);
        EXPECT_FLOAT_EQ(quad_top(plane, 0), 39.0f + 1);
        EXPECT_FLOAT_EQ(quad_top(plane, 2), 49.0f + 1);
    }
    canvas.clear_batch();
    font.center_paragraph(0, 0, 20, 99, "AB CD", kInk, {.modes = {1, 2, 0}, .alignment = 4});
    EXPECT_EQ(plane->vertex_count, 0);

    // A word wider than the box is broken; the upper-case flag reaches the drawing.
    canvas.clear_batch();
    font.center_paragraph(0, 0, 20, 99, "aaaa", kInk, {.upper = 1, .modes = {1, 2, 0}, .alignment = 1});
    ASSERT_EQ(plane->vertex_count, 4 * 4);
    EXPECT_FLOAT_EQ(quad_left(plane, 3), 0.0f);
    EXPECT_FLOAT_EQ(quad_top(plane, 3) - quad_top(plane, 0), 10.0f);
}

TEST_F(FontTest, PutCharDrawsTheGlyphAtNaturalSize) {
    build();
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(font.put_char(50, 60, 'Q', kWhite, {1, 2, 0}, 0, -1, -1), 0);
    ASSERT_EQ(plane->vertex_count, 4);
    EXPECT_FLOAT_EQ(quad_left(plane, 0), 50.0f);
    EXPECT_FLOAT_EQ(verts(plane)[2].y + 240.0f - 0.5f, 60.0f + 10 - 1);
    font.put_char(50, 60, ' ', kWhite, {1, 2, 0}, 0, -1, -1);
    EXPECT_EQ(plane->vertex_count, 4);
}

TEST_F(FontTest, UnloadedFontDrawsNothing) {
    Plane* plane = start_canvas();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(font.put_text(12, 0, "AB", kInk, -1, 0, {1, 2, 0}, {}), 12);
    EXPECT_EQ(font.put_paragraph(0, 0, 100, 100, "AB", kInk, {.modes = {1, 2, 0}}), 0);
    EXPECT_EQ(plane->vertex_count, 0);
}

// The sample data's 22 fonts build as the application shell builds them.
TEST_F(FontTest, SampleFontsAllBuild) {
    datagen::sample_fonts(sample_source_dir(), tmp.path());
    texture_manager.deinit();
    texture_directory.deinit();
    texture_directory.init();
    texture_manager.init();
    // One mask serves fonts of every size, growing and shrinking in turn.
    init_fonts(font_specs, kFontCount);
    for (const FontSpec& spec : font_specs) {
        SCOPED_TRACE(spec.layout.texture);
        ASSERT_EQ(spec.font->loaded, 1);
        EXPECT_GT(spec.font->digit_width, 0);
        EXPECT_GT(spec.font->line_height, 0);
        EXPECT_TRUE(spec.font->has_glyph('!'));
        EXPECT_EQ(spec.font->has_glyph('A'), spec.layout.last >= 'A');
        // 'I' is narrower than 'W' in every font.
        if (spec.layout.last >= 'W') {
            EXPECT_LT(spec.font->glyph('I')->width, spec.font->glyph('W')->width);
        }
        // 'g' hangs below the line.
        if (spec.layout.last >= 'g') {
            EXPECT_GT(spec.font->glyph('g')->y_offset, spec.font->glyph('A')->y_offset);
        }
    }
    for (const FontSpec& spec : font_specs) spec.font->free();
}

}  // namespace
