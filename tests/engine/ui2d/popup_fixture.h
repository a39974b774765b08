#pragma once
// The pop-up's bitmap set, its texture and a small font on the headless
// device, shared by the pop-up window and input box tests.
//
// "POPUPWIN" (256 x 64): the six button faces 30 x 20 on the top row, the
// nine 8 x 8 pieces of the box "top" below them, then the six band pieces
// "panel_10".."panel_15" (16, 16, 24 wide; 26 rows high in the band, 25 in
// the foot; "panel_15" 18 rows).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/mem_file.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/popup_window.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/interface_set_writer.h"
#include "tools/datagen/texture_writer.h"

namespace popup_test {

inline std::vector<datagen::BitmapRow> popup_rows() {
    std::vector<datagen::BitmapRow> rows = {
        {"OKU", "POPUPWIN", 0, 0, 29, 19, 0, 30, 20},          {"okD", "POPUPWIN", 30, 0, 59, 19, 0, 30, 20},
        {"OKH", "POPUPWIN", 60, 0, 89, 19, 0, 30, 20},         {"cancelU", "POPUPWIN", 90, 0, 119, 19, 0, 30, 20},
        {"cancelD", "POPUPWIN", 120, 0, 149, 19, 0, 30, 20},   {"cancelH", "POPUPWIN", 150, 0, 179, 19, 0, 30, 20},
        {"panel_10", "POPUPWIN", 160, 20, 175, 45, 0, 16, 26}, {"panel_11", "POPUPWIN", 176, 20, 191, 45, 0, 16, 26},
        {"panel_12", "POPUPWIN", 192, 20, 215, 45, 0, 24, 26}, {"panel_13", "POPUPWIN", 216, 20, 231, 44, 0, 16, 25},
        {"panel_14", "POPUPWIN", 232, 20, 247, 44, 0, 16, 25}, {"panel_15", "POPUPWIN", 160, 46, 183, 63, 0, 24, 18},
    };
    for (int k = 0; k < 9; ++k)
        rows.push_back({"top" + std::to_string(k), "POPUPWIN", 8 * k, 20, 8 * k + 7, 27, 0, 8, 8});
    return rows;
}

class PopupTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        input = std::make_unique<WidgetInput>();  // also selects 640 x 480
        game_config.texture_quality = 1;
        tmp.write("TEXTURE/INTERFACE/POPUPWIN.TGA",
                  datagen::tga_file(datagen::solid_image(256, 64, 0xFF808080u), 32, false));
        write_font();
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        const std::string image = datagen::bitmap_cache_image(popup_rows());
        FileMem mem;
        mem.open_mem(image.data(), i32(image.size()), true, false);
        popup_win_res.read_cache(&mem);
        ASSERT_TRUE(font.init({"popfont", 8, 8, 16, 32, 127, 1, 1, 0}));
        input->mouse(639, 479);
    }
    void TearDown() override {
        teardown_widgets();
        font.free();
        canvas.free();
        popup_win_res.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        input.reset();
        DeviceTest::TearDown();
    }
    // Widgets holding texture references close here, before the manager goes.
    virtual void teardown_widgets() {}

    // 'A' is a solid 4 x 4 glyph, 'B' a hollow one; space is blank.
    void write_font() {
        datagen::GlyphSet glyphs;
        glyphs.width = glyphs.height = 4;
        glyphs.shapes['A'] = {"####", "####", "####", "####"};
        glyphs.shapes['B'] = {"###.", "#..#", "#..#", "###."};
        const datagen::FontLayout layout = {8, 8, 16, 32, 127, 1};
        tmp.write("TEXTURE/INTERFACE/POPFONT.TGA",
                  datagen::tga_file(datagen::font_image(layout, glyphs, datagen::FONT_PLAIN), 32, false));
    }

    // The quads of the batch covering exactly this rectangle.
    static int quads_at(const std::vector<CanvasQuad>& quads, int l, int t, int r, int b) {
        int n = 0;
        for (const CanvasQuad& q : quads) n += q.left == l && q.top == t && q.right == r && q.bottom == b;
        return n;
    }

    std::unique_ptr<WidgetInput> input;
    Font2D font;
};

}  // namespace popup_test
