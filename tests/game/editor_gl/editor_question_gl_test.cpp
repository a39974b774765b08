// The editor's chooser and prompt drawn over the title city on the GL
// backend: a dark box in the middle of the screen with its title and hint in
// light text, the chooser's rows in white with the highlighted one on blue,
// the prompt's field white with the typed text in black. Text is counted as
// pixels of its colour inside the fill it lies on, so a caption drawn in the
// colour of its fill (or not at all) fails. Skipped where no EGL device
// offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/app/input_device.h"
#include "engine/ui2d/font.h"
#include "game/editor/editor_question.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::channel;
using pixels::near;

// Pixels of the rectangle (inclusive) within `tolerance` of `want`.
int count_near(const std::vector<u32>& px, int w, int l, int t, int r, int b, u32 want, int tolerance) {
    int n = 0;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) n += near(px[size_t(y) * size_t(w) + size_t(x)], want, tolerance);
    return n;
}

// A glyph stroke of ten-point text covers a good number of pixels of a line.
constexpr int kSomeText = 15;
constexpr int kWhite = 0xFFFFFFFF;

class EditorQuestionGlTest : public CityGlTest {
protected:
    void SetUp() override {
        CityGlTest::SetUp();
        enter_title_city();
        for (const FontSpec& f : font_specs) f.font->init(f.layout);
        input_device.x = 5;
        input_device.y = H - 5;
    }
    void TearDown() override {
        // The fonts' textures go with the device the fixture closes.
        for (const FontSpec& f : font_specs) f.font->free();
        CityGlTest::TearDown();
    }
    std::vector<u32> draw_with(EditorQuestion& q, const char* picture) {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_CITY);
        q.draw();
        return read_back_buffer(W, H, picture);
    }
    int count(const std::vector<u32>& px, int l, int t, int r, int b, u32 want, int tolerance) {
        return count_near(px, W, l, t, r, b, want, tolerance);
    }
};

TEST_F(EditorQuestionGlTest, ChooserRowsAndTitleAreReadableOnTheirFills) {
    const char* names[] = {"ALPHA.MAP", "BETA.MAP", "(new file)"};
    EditorQuestion q;
    q.open_chooser("(^_^) Save CityFile (^_^)", names, 3);
    q.highlighted = 1;
    const std::vector<u32> px = draw_with(q, "editor_chooser");
    const EditorQuestion::Layout l = q.layout();
    const int left = l.left + EditorQuestion::kPadding, right = l.right - EditorQuestion::kPadding;
    const int rh = EditorQuestion::kRowHeight;

    // The box's own fill between the title and the first row, at its edge.
    EXPECT_TRUE(near(px[size_t(l.body - 2) * W + size_t(l.left + 3)], EditorQuestion::kBoxColour, 12))
        << std::hex << px[size_t(l.body - 2) * W + size_t(l.left + 3)];
    // The highlighted row: mostly its blue, with white letters on it.
    const int row1 = l.body + rh;
    EXPECT_GT(count(px, left, row1, right, row1 + rh - 1, EditorQuestion::kHighlightColour, 12),
              (right - left) * rh / 2);
    EXPECT_GT(count(px, left, row1, right, row1 + rh - 1, kWhite, 40), kSomeText);
    // The other rows: white letters on the box; none below the last row.
    for (int row : {0, 2}) {
        const int top = l.body + row * rh;
        EXPECT_GT(count(px, left, top, right, top + rh - 1, kWhite, 40), kSomeText) << row;
        EXPECT_EQ(count(px, left, top, right, top + rh - 1, EditorQuestion::kHighlightColour, 12), 0) << row;
    }
    EXPECT_EQ(count(px, left, l.body + 3 * rh, right, l.body + 4 * rh - 1, kWhite, 40), 0);
    // The title above the list.
    EXPECT_GT(count(px, left, l.top + 4, right, l.body - 1, kWhite, 40), kSomeText);
}

TEST_F(EditorQuestionGlTest, PromptFieldShowsTheTypedTextInBlackOnWhite) {
    EditorQuestion q;
    q.open_prompt("Width", "TESTVILLE");
    // Without the focus the field draws neither caret nor selection line:
    // the black below is the letters alone.
    q.field.kill_focus();
    const std::vector<u32> px = draw_with(q, "editor_prompt");
    const EditorQuestion::Layout l = q.layout();
    const int left = l.left + EditorQuestion::kPadding, right = l.right - EditorQuestion::kPadding;
    const int top = l.body + 1, bottom = l.body + EditorQuestion::kFieldHeight + 2;

    // The field is white around black letters; the title is light on the dark box.
    EXPECT_GT(count(px, left + 1, top, right - 1, bottom, kWhite, 20), (right - left) * (bottom - top) / 2);
    EXPECT_GT(count(px, left + 1, top, right - 1, bottom, EditorQuestion::kFieldTextColour, 60), 3 * kSomeText);
    EXPECT_GT(count(px, left, l.top + 4, right, l.body - 1, kWhite, 40), kSomeText / 2);
    // The letters stand where the text starts, not across the whole field.
    const int mid = (left + right) / 2;
    EXPECT_EQ(count(px, mid, top + 2, right - 2, bottom - 2, EditorQuestion::kFieldTextColour, 60), 0);
    q.cancel();
}

}  // namespace
