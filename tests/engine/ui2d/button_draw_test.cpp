// What a button adds to the canvas batch, on the headless device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/base/async_file.h"
#include "engine/base/mem_file.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_log.h"
#include "engine/ui2d/font.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/interface_set_writer.h"
#include "tools/datagen/texture_writer.h"
#include "tests/engine/ui2d/canvas_batch.h"

namespace {

using Vtx = CanvasVertex;

// The faces lie side by side in a 256 x 32 texture; "frm0".."frm8" are the
// nine pieces of a box face, 4 x 4 pixels each.
std::vector<datagen::BitmapRow> face_rows() {
    std::vector<datagen::BitmapRow> rows = {
        {"btn_u", "BUTTONS", 0, 0, 39, 19, 0, 40, 20},
        {"btn_d", "BUTTONS", 40, 0, 79, 29, 0, 40, 30},
        {"btn_o", "BUTTONS", 80, 0, 119, 19, 0, 40, 20},
        {"btn_x", "BUTTONS", 120, 0, 159, 19, 0, 40, 20},
    };
    for (int k = 0; k < 9; ++k)
        rows.push_back({"frm" + std::to_string(k), "BUTTONS", 4 * k, 20, 4 * k + 3, 23, 0, 4, 4});
    return rows;
}

class ButtonDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        input = std::make_unique<WidgetInput>();
        game_config.texture_quality = 1;
        tmp.write("TEXTURE/ITEM/BUTTONS.TGA", datagen::tga_file(datagen::solid_image(256, 32, 0xFF808080u), 32, false));
        write_caption_font();
        texture_directory.init();
        texture_manager.init();
        texture = texture_manager.load("buttons", 1, false, false);
        ASSERT_TRUE(texture && texture->is_ready());
        const std::string image = datagen::bitmap_cache_image(face_rows());
        FileMem mem;
        mem.open_mem(image.data(), i32(image.size()), true, false);
        faces.read_cache(&mem);
        input->mouse(600, 400);
    }
    void TearDown() override {
        canvas.free();
        faces.free();
        if (texture) texture_manager.release(texture);
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        input.reset();
        DeviceTest::TearDown();
    }

    // A caption font with two solid glyphs, 'O' and 'K', in 8 x 8 cells.
    void write_caption_font() {
        datagen::GlyphSet glyphs;
        glyphs.width = glyphs.height = 4;
        glyphs.shapes['O'] = {"####", "#..#", "#..#", "####"};
        glyphs.shapes['K'] = {"#..#", "###.", "###.", "#..#"};
        const datagen::FontLayout layout = {8, 8, 16, 32, 127, 1};
        tmp.write("TEXTURE/INTERFACE/CAPFONT.TGA",
                  datagen::tga_file(datagen::font_image(layout, glyphs, datagen::FONT_PLAIN), 32, false));
    }

    // The canvas for display preset n, emptied.
    void canvas_for(i32 n) {
        select_display_mode(n);
        ASSERT_TRUE(canvas.recreate());
        plane = canvas.batch();
        ASSERT_NE(plane, nullptr);
    }
    const Vtx* verts() const { return static_cast<const Vtx*>(plane->get_vertices(nullptr)); }
    // Screen rectangle covered by the quad at vertex v: corners 0 and 2.
    void expect_covers(i32 v, i32 x1, i32 y1, i32 x2, i32 y2) {
        const float hw = current_display_mode.width / 2.0f, hh = current_display_mode.height / 2.0f;
        const Vtx* q = verts() + v;
        EXPECT_FLOAT_EQ(q[0].x, x1 - 0.5f - hw);
        EXPECT_FLOAT_EQ(q[0].y, y1 - 0.5f - hh);
        EXPECT_FLOAT_EQ(q[2].x, x2 + 0.5f - hw);
        EXPECT_FLOAT_EQ(q[2].y, y2 + 0.5f - hh);
    }
    // The texture column a quad starts at.
    float first_column(i32 v) const { return verts()[v].u * 256.0f; }

    std::unique_ptr<WidgetInput> input;
    TextureBase* texture = nullptr;
    BmpRes faces;
    Plane* plane = nullptr;
};

TEST_F(ButtonDrawTest, EachStateDrawsItsFaceStretchedToTheButton) {
    canvas_for(0);
    Button2D b;
    ASSERT_TRUE(b.create(100, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {.scale = 1}));
    struct Case {
        const char* what;
        u8 enabled, down;
        i32 mouse_x;
        float column;
    };
    const Case cases[] = {
        {"normal", 1, 0, 600, 0}, {"pressed", 1, 1, 600, 40}, {"over", 1, 0, 120, 80}, {"disabled", 0, 1, 120, 120}};
    for (const Case& c : cases) {
        canvas.clear_batch();
        b.enabled = c.enabled;
        b.down = c.down;
        input->mouse(c.mouse_x, 110);
        EXPECT_TRUE(b.disp(1)) << c.what;
        ASSERT_EQ(plane->vertex_count, 4) << c.what;
        expect_covers(0, 100, 100, 139, 119);  // the taller pressed face too
        EXPECT_NEAR(first_column(0), c.column, 0.5f) << c.what;
    }

    // The lines pass and a text pass without a caption add nothing.
    canvas.clear_batch();
    EXPECT_FALSE(b.disp(2));
    EXPECT_TRUE(b.disp(4));
    EXPECT_EQ(plane->vertex_count, 0);
    EXPECT_TRUE(b.disp(7));
    EXPECT_EQ(plane->vertex_count, 4);
}

// A blinking face is set every frame, to the same name or the next one:
// each frame draws the face named last.
TEST_F(ButtonDrawTest, AFaceSetEveryFrameDrawsTheNameSetLast) {
    canvas_for(0);
    Button2D b;
    ASSERT_TRUE(b.create(100, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {.scale = 1}));
    const struct {
        const char* name;
        float column;
    } frames[] = {{"btn_u", 0}, {"btn_u", 0}, {"btn_o", 80}, {"btn_o", 80}, {"btn_x", 120}, {"btn_u", 0}};
    for (const auto& f : frames) {
        canvas.clear_batch();
        b.set_face(Button2D::NORMAL, f.name, 0xFFFFFFFFu);
        ASSERT_TRUE(b.disp(1)) << f.name;
        ASSERT_EQ(plane->vertex_count, 4) << f.name;
        EXPECT_NEAR(first_column(0), f.column, 0.5f) << f.name;
    }
    // The set's pictures read again: the kept face looks its name up anew.
    faces.free();
    const std::string image = datagen::bitmap_cache_image({{"btn_u", "BUTTONS", 160, 0, 199, 19, 0, 40, 20}});
    FileMem mem;
    mem.open_mem(image.data(), i32(image.size()), true, false);
    faces.read_cache(&mem);
    canvas.clear_batch();
    b.set_face(Button2D::NORMAL, "btn_u", 0xFFFFFFFFu);
    ASSERT_TRUE(b.disp(1));
    EXPECT_NEAR(first_column(0), 160.0f, 0.5f);
}

TEST_F(ButtonDrawTest, ScaledButtonsDrawOnTheScaledRectangle) {
    canvas_for(1);  // 800 x 600
    Button2D b;
    ASSERT_TRUE(b.create(100, 100, &faces, "btn_u", nullptr, nullptr, nullptr, {.scale = 1}));
    EXPECT_TRUE(b.disp(1));
    ASSERT_EQ(plane->vertex_count, 4);
    expect_covers(0, 125, 125, 174, 149);

    canvas.clear_batch();
    b.scale = 0;
    EXPECT_TRUE(b.disp(1));
    expect_covers(0, 100, 100, 139, 119);
}

TEST_F(ButtonDrawTest, BoxFacesFillTheGivenSize) {
    canvas_for(0);
    Button2D b;
    ASSERT_TRUE(b.create(10, 20, &faces, "frm", nullptr, nullptr, nullptr, {.box = 1, .width = 50, .height = 30}));
    EXPECT_TRUE(b.disp(1));
    ASSERT_EQ(plane->vertex_count, 9 * 4);
    expect_covers(0, 10, 20, 13, 23);      // the top-left corner at natural size
    expect_covers(8 * 4, 56, 46, 59, 49);  // the bottom-right corner ends the box
}

// Records what the toolkit tells the draw log, in order.
struct LogLines final : DrawLog {
    std::vector<std::string> lines;
    void picture(const BmpRes*, const char* name, i32 l, i32 t, i32 r, i32 b, u32 colour, bool found) override {
        lines.push_back("picture " + std::string(name) + " " + std::to_string(l) + "," + std::to_string(t) + "-" +
                        std::to_string(r) + "," + std::to_string(b) + " " + std::to_string(colour) +
                        (found ? "" : " missing"));
    }
    void text(const Font2D*, const char* text, i32, i32, i32, i32, u32, i32) override {
        lines.push_back("text " + std::string(text));
    }
    void button(i32 pass, const char* help, i32 l, i32 t, i32 r, i32 b, bool enabled) override {
        lines.push_back("button " + std::to_string(pass) + " " + help + " " + std::to_string(l) + "," +
                        std::to_string(t) + "-" + std::to_string(r) + "," + std::to_string(b) +
                        (enabled ? "" : " disabled"));
    }
};

// A panel's buttons shown through a row are drawn, or put again from an
// earlier frame, as plain `disp(1)` calls at the same places would have
// drawn them: the same batch and the same draw log, each button with the
// state it had where it was shown (a state changed after it counts from
// the next frame), a picture among them in its place.
TEST_F(ButtonDrawTest, ARowDrawsWhatItsButtonsDrewWhereTheyWereShown) {
    canvas_for(0);
    Button2D a, b, box;
    ASSERT_TRUE(a.create(100, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {}));
    ASSERT_TRUE(b.create(150, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {}));
    ASSERT_TRUE(box.create(10, 20, &faces, "frm", nullptr, nullptr, nullptr, {.box = 1, .width = 50, .height = 30}));
    a.set_disabled_help_bitmap("ADis");
    PictureSource source;
    std::memset(&source, 0, sizeof source);
    picture_source(&source, &faces);
    BmpHandle plain_handle, row_handle;
    ButtonRow row;
    LogLines log;
    DrawLog* const saved = draw_log;
    draw_log = &log;
    struct Frame {
        const char* what;
        i32 mouse_x;
        u8 b_down;
        bool put_again;
    };
    const Frame frames[] = {
        {"the first frame", 600, 0, false},
        {"the same frame", 600, 0, true},
        {"b pressed", 600, 1, false},
        {"b still pressed", 600, 1, true},
        {"the mouse over a", 110, 1, false},
        {"the mouse still over a", 110, 1, true},
        {"the mouse over b, which is down", 160, 1, false},
        {"the same with a box button, logged", 160, 1, false},
        {"the same again: a box's pieces are logged by names spelled for the call", 160, 1, false},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        const bool with_box = std::strstr(f.what, "box") != nullptr;
        input->mouse(f.mouse_x, 110);
        // The panel's frame, through the row or not.
        auto draw = [&](bool through_row) {
            auto show = [&](Button2D& button) {
                if (through_row)
                    row.show(button);
                else
                    button.disp(1);
            };
            if (through_row) row.begin(source);
            a.enabled = 1;
            show(a);
            a.enabled = 0;  // drawn as it was shown, enabled
            if (through_row)
                row.picture(200, 50, row_handle, "btn_x", &faces);
            else
                canvas.put_bitmap(200, 50, plain_handle, "btn_x", &faces, {});
            b.down = f.b_down;
            show(b);
            if (with_box) show(box);
            if (through_row) row.finish();
        };
        canvas.clear_batch();
        log.lines.clear();
        draw(false);
        const std::vector<std::string> plain_log = log.lines;
        const std::vector<u8> plain_vertices(reinterpret_cast<const u8*>(verts()),
                                             reinterpret_cast<const u8*>(verts() + plane->vertex_count));
        const std::vector<u16> plain_indices(plane->indices, plane->indices + 3 * plane->triangle_count);
        const std::vector<u16> plain_materials(plane->triangle_materials,
                                               plane->triangle_materials + plane->triangle_count);
        const i32 plain_material_count = plane->material_count;
        ASSERT_EQ(plane->vertex_count, 4 * (with_box ? 12 : 3)) << "a, the picture, b (and the box's nine pieces)";

        canvas.clear_batch();
        log.lines.clear();
        draw(true);
        EXPECT_EQ(row.put_again, f.put_again);
        EXPECT_EQ(log.lines, plain_log);
        EXPECT_EQ(std::vector<u8>(reinterpret_cast<const u8*>(verts()),
                                  reinterpret_cast<const u8*>(verts() + plane->vertex_count)),
                  plain_vertices);
        EXPECT_EQ(std::vector<u16>(plane->indices, plane->indices + 3 * plane->triangle_count), plain_indices);
        EXPECT_EQ(std::vector<u16>(plane->triangle_materials, plane->triangle_materials + plane->triangle_count),
                  plain_materials);
        EXPECT_EQ(plane->material_count, plain_material_count);
    }
    draw_log = saved;
}

// A row takes a button's entry again while the button, the mouse and the
// screen stand: the help must still land where a plain draw lands it, and
// a changed key or a moved mouse must be asked of the button again.
TEST_F(ButtonDrawTest, ARowTakenAgainRegistersTheHelpItsButtonsRegister) {
    canvas_for(0);
    Button2D a, b;
    ASSERT_TRUE(a.create(100, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {}));
    ASSERT_TRUE(b.create(150, 100, &faces, "btn_u", "btn_d", "btn_o", "btn_x", {}));
    a.set_help_bitmap("AHelp");
    b.set_help_bitmap("BHelp");
    b.set_disabled_help_bitmap("BOff");
    PictureSource source;
    std::memset(&source, 0, sizeof source);
    picture_source(&source, &faces);
    ButtonRow row;
    struct Frame {
        const char* what;
        i32 mouse_x;
        const char* a_key;
        u8 b_enabled;
        const char* help;  // what the frame registers
    };
    const Frame frames[] = {
        {"over a", 110, "AHelp", 1, "AHelp"},
        {"over a again", 110, "AHelp", 1, "AHelp"},
        {"a's key changed under the mouse", 110, "ANew", 1, "ANew"},
        {"over b", 160, "ANew", 1, "BHelp"},
        {"over b, disabled", 160, "ANew", 0, "BOff"},
        {"over b, disabled, again", 160, "ANew", 0, "BOff"},
        {"over neither", 600, "ANew", 0, ""},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        input->mouse(f.mouse_x, 110);
        a.set_help_bitmap(f.a_key);
        b.enabled = f.b_enabled;
        auto help_after = [&](bool through_row) {
            help_system.code[0] = 0;
            std::memset(help_system.area, 0, sizeof help_system.area);
            canvas.clear_batch();
            if (through_row) {
                row.begin(source);
                row.show(a);
                row.show(b);
                row.finish();
            } else {
                a.disp(1);
                b.disp(1);
            }
            return std::string(help_system.code) + " " + std::to_string(help_system.area[0]);
        };
        const std::string plain = help_after(false);
        EXPECT_EQ(plain.substr(0, plain.find(' ')), f.help);
        EXPECT_EQ(help_after(true), plain);
    }
}

class ButtonCaptionTest : public ButtonDrawTest {
protected:
    void SetUp() override {
        ButtonDrawTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(font.init({"capfont", 8, 8, 16, 32, 127, 1, 1, 0}));
    }
    void TearDown() override {
        font.free();
        ButtonDrawTest::TearDown();
    }
    Font2D font;
};

// The caption is centred in the button's (scaled) rectangle whose left and
// top move by the down offsets, scaled and rounded, while it is down.
TEST_F(ButtonCaptionTest, CaptionRectangleMovesByTheScaledDownOffsets) {
    struct Case {
        i32 preset;
        i32 left, top, right, bottom;  // the scaled button
        float scale_x, scale_y;
        i32 dx, dy;  // the offsets 2 and 3, scaled and rounded
    };
    const Case cases[] = {
        {0, 100, 100, 139, 119, 1.0f, 1.0f, 2, 3},
        {1, 125, 125, 174, 149, 1.25f, 1.25f, 3, 4},  // round(2.5) = 3, round(3.75) = 4
    };
    for (const Case& c : cases) {
        canvas_for(c.preset);
        Button2D b;
        ASSERT_TRUE(b.create(100, 100, &faces, "btn_u", "btn_d", nullptr, nullptr, {.scale = 1}));
        b.set_caption("OK", &font, {.colour = 0xFF000000u, .down_dx = 2, .down_dy = 3});
        for (u8 down : {0, 1}) {
            b.down = down;
            canvas.clear_batch();
            EXPECT_TRUE(b.disp(4));  // text only: no face
            const std::vector<Vtx> drawn(verts(), verts() + plane->vertex_count);
            ASSERT_EQ(drawn.size(), 8u) << c.preset;

            canvas.clear_batch();
            const i32 dx = down ? c.dx : 0, dy = down ? c.dy : 0;
            font.center_paragraph(c.left + dx, c.top + dy, c.right, c.bottom, "OK", 0xFF000000u,
                                  {.gap = 2, .scale = {c.scale_x, c.scale_y}});
            ASSERT_EQ(plane->vertex_count, 8);
            for (size_t i = 0; i < drawn.size(); ++i) {
                EXPECT_FLOAT_EQ(drawn[i].x, verts()[i].x) << c.preset << " down " << int(down) << " vertex " << i;
                EXPECT_FLOAT_EQ(drawn[i].y, verts()[i].y) << c.preset << " down " << int(down) << " vertex " << i;
            }
        }

        canvas.clear_batch();
        b.set_caption(nullptr, nullptr, {});  // no font: no caption
        EXPECT_TRUE(b.disp(4));
        EXPECT_EQ(plane->vertex_count, 0);
    }
}

}  // namespace
