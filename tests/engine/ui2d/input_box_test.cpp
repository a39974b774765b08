// The input box: opening, the prompt's fitting, the keys and clicks that
// accept or dismiss it, what reaches the text field, drawing, and giving
// the texture back after it was hidden.
#include "engine/ui2d/input_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "tests/engine/ui2d/popup_fixture.h"

namespace {

using popup_test::PopupTest;

class InputBoxTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        saved_tick = sys.last_tick_time;
    }
    void teardown_widgets() override {
        box.close();
        text_box_focus = nullptr;
        sys.last_tick_time = saved_tick;
    }

    // At (100, 80), 311 x 150: R = 410, B = 229; the field from x 120 to
    // 390 at y 150.
    void open(u8 cancel, i16 w = 311) {
        box.close();
        box.open(100, 80, w, 150, 100, &font, cancel);
        box.show();
        box.disp(7);  // marks the buttons drawn
        canvas.clear_batch();
    }

    InputBox box;
    u32 saved_tick = 0;
};

TEST_F(InputBoxTest, OpenSizesTheBoxAndPlacesButtonsAndField) {
    for (u8 cancel : {1, 0}) {
        box.close();
        box.open(10, 20, 200, 100, 40, &font, cancel);
        EXPECT_FALSE(box.is_shown());
        EXPECT_EQ(box.width, 269);
        EXPECT_EQ(box.height, 127);
        const i16 r = 10 + 268, b = 20 + 126;
        EXPECT_EQ(box.right, r);
        EXPECT_EQ(box.bottom, b);
        // OK stays beside the Cancel place also without Cancel.
        EXPECT_EQ(box.ok_button.draw_rect[0], r - 75) << int(cancel);
        EXPECT_EQ(box.ok_button.draw_rect[1], b - 45);
        EXPECT_EQ(box.cancel_button.draw_rect[0], r - 45);
        EXPECT_EQ(box.cancel_button.visible, cancel);
        EXPECT_STREQ(box.ok_button.help_key, "PopUpOk");
        EXPECT_STREQ(box.cancel_button.help_key, "PopUpCan");
        EXPECT_EQ(box.ok_button.release_mode, 1);

        EXPECT_EQ(box.field.left, 30);
        EXPECT_EQ(box.field.top, 90);
        EXPECT_EQ(box.field.right, r - 20);
        EXPECT_EQ(box.field.max_length, 100);
        EXPECT_EQ(box.field.alignment, TextBox2D::ALIGN_CENTRE);
        EXPECT_EQ(box.field.colour, 0xFF000000u);
        EXPECT_EQ(box.field.scale, 0);
        EXPECT_EQ(box.field.font, &font);
        ASSERT_NE(box.prompt, nullptr);
        EXPECT_EQ(box.prompt[0], 0);
        EXPECT_NE(box.texture, nullptr);
    }
}

TEST_F(InputBoxTest, PromptIsCutToTheCapacityAndToOneLineNarrowerThanTheBox) {
    open(1);
    box.set_prompt("Save as");
    EXPECT_STREQ(box.prompt, "Save as");

    // 'A' advances several pixels: 100 of them are far wider than 311.
    const std::string wide(100, 'A');
    box.set_prompt(wide.c_str());
    const i32 n = i32(std::strlen(box.prompt));
    ASSERT_GT(n, 0);
    ASSERT_LT(n, 100);
    EXPECT_EQ(std::string(box.prompt), wide.substr(0, size_t(n)));
    EXPECT_LT(font.text_width(box.prompt, -1, 0, 0, 1.0f), 311);
    // It is the longest such prefix.
    const std::string one_more = wide.substr(0, size_t(n) + 1);
    EXPECT_GE(font.text_width(one_more.c_str(), -1, 0, 0, 1.0f), 311);

    // The capacity cuts first.
    box.close();
    box.open(100, 80, 311, 150, 5, &font, 1);
    box.set_prompt("Saved games");
    EXPECT_STREQ(box.prompt, "Saved");
}

TEST_F(InputBoxTest, EnterAcceptsWhenTheKeyIsLetGo) {
    open(1);
    box.set_field_text("Game one");
    input->key(13);
    EXPECT_EQ(box.detect(), InputBox::DISMISSED);
    EXPECT_TRUE(box.is_shown());
    EXPECT_STREQ(box.field.text, "Game one");  // Enter never reaches the field
    input->key_up();
    input->idle();
    sys.last_tick_time = 5000;
    EXPECT_EQ(box.detect(), InputBox::ACCEPTED);
    EXPECT_FALSE(box.is_shown());
    EXPECT_STREQ(box.field.text, "Game one");
    EXPECT_EQ(box.field.visible, 0);
    EXPECT_EQ(box.field.enabled, 0);
    EXPECT_EQ(text_box_focus, nullptr);
    EXPECT_EQ(box.hide_time, 5000u);
    EXPECT_EQ(box.detect(), 0);
}

TEST_F(InputBoxTest, EscapeDismissesOnBothTicksAndHidesOnTheSecond) {
    for (u8 cancel : {1, 0}) {
        open(cancel);
        box.set_field_text("Game one");
        input->key(27);
        EXPECT_EQ(box.detect(), InputBox::DISMISSED) << int(cancel);
        EXPECT_TRUE(box.is_shown());
        input->key_up();
        input->idle();
        EXPECT_EQ(box.detect(), cancel ? InputBox::DISMISSED : 0) << int(cancel);
        EXPECT_EQ(box.is_shown(), !cancel) << int(cancel);
        EXPECT_STREQ(box.field.text, "Game one");  // Escape never clears the field
    }
}

TEST_F(InputBoxTest, ClicksOnTheButtons) {
    open(1);  // OK at (335, 184), Cancel at (365, 184), 30 x 20
    input->press(0, 340, 190);
    EXPECT_EQ(box.detect(), 0);
    input->release(0, 340, 190);
    EXPECT_EQ(box.detect(), InputBox::ACCEPTED);
    EXPECT_FALSE(box.is_shown());

    open(1);
    input->press(0, 370, 190);
    EXPECT_EQ(box.detect(), 0);
    input->release(0, 370, 190);
    EXPECT_EQ(box.detect(), InputBox::DISMISSED);
    EXPECT_FALSE(box.is_shown());
}

TEST_F(InputBoxTest, OtherKeysGoToTheFocusedField) {
    open(1);
    EXPECT_EQ(text_box_focus, &box.field);
    box.set_field_text("Game");
    box.field.select_all();
    input->key('B');
    EXPECT_EQ(box.detect(), 'B');  // the field's answer
    EXPECT_STREQ(box.field.text, "B");
    input->key(8);
    EXPECT_EQ(box.detect(), 8);
    EXPECT_STREQ(box.field.text, "");
    EXPECT_TRUE(box.is_shown());
}

TEST_F(InputBoxTest, FieldHoldsAtMostOneHundredCharacters) {
    open(1, 1200);  // a field wide enough for more than 100 characters
    const std::string long_entry(150, 'A');
    box.set_field_text(long_entry.c_str());
    EXPECT_EQ(std::string(box.field.text), std::string(100, 'A'));
}

TEST_F(InputBoxTest, DrawsFramePromptAndFieldOnlyWhileShown) {
    open(0);
    box.set_prompt("AB");
    box.set_field_text("BA");
    box.disp(1);
    std::vector<CanvasQuad> quads = canvas_quads();
    ASSERT_EQ(quads.size(), 9u + 6u + 1u);              // frame and OK; Cancel is invisible
    EXPECT_EQ(quads_at(quads, 100, 180, 115, 205), 1);  // panel_10 at (L, B - 49)
    EXPECT_EQ(quads_at(quads, 335, 184, 364, 203), 1);  // OK at (R - 75, B - 45)

    canvas.clear_batch();
    box.disp(4);
    quads = canvas_quads();
    int prompt_glyphs = 0, field_glyphs = 0;
    for (const CanvasQuad& q : quads) {
        EXPECT_EQ(q.colour, 0xFF000000u);
        EXPECT_GE(q.left, 120);
        EXPECT_LE(q.right, 390);
        if (q.bottom < 150) {
            EXPECT_GE(q.top, 100);  // the band from T + 20 to the field's top
            ++prompt_glyphs;
        } else {
            EXPECT_LT(q.top, 150 + font.font_height);
            ++field_glyphs;
        }
    }
    EXPECT_EQ(prompt_glyphs, 2);
    EXPECT_EQ(field_glyphs, 2);

    canvas.clear_batch();
    box.hide();
    box.disp(7);
    EXPECT_TRUE(canvas_quads().empty());
}

TEST_F(InputBoxTest, ProcessGivesTheTextureBackTenSecondsAfterHiding) {
    open(1);
    sys.last_tick_time = 0xFFFFF000u;  // the difference is taken unsigned
    box.hide();
    const u32 hidden_at = box.hide_time;
    ASSERT_NE(box.texture, nullptr);
    sys.last_tick_time = hidden_at + 10000;
    box.process();
    EXPECT_NE(box.texture, nullptr);
    sys.last_tick_time = hidden_at + 10001;
    box.process();
    EXPECT_EQ(box.texture, nullptr);
    EXPECT_EQ(box.hide_time, 0u);

    // Shown again, it takes the texture back and draws its frame.
    box.show();
    ASSERT_NE(box.texture, nullptr);
    box.disp(1);
    EXPECT_GE(canvas_quads().size(), 15u);

    // A shown box keeps it however long ago it was last hidden.
    box.hide_time = 1;
    sys.last_tick_time = 100000;
    box.process();
    EXPECT_NE(box.texture, nullptr);
}

TEST_F(InputBoxTest, CloseReleasesEverythingAndANewBoxClosesCleanly) {
    open(1);
    box.close();
    EXPECT_EQ(box.texture, nullptr);
    EXPECT_EQ(box.prompt, nullptr);
    EXPECT_EQ(box.field.text, nullptr);
    EXPECT_EQ(box.font, nullptr);
    EXPECT_EQ(box.ok_button.created, 0);

    InputBox fresh;
    EXPECT_EQ(fresh.field.visible, 0);
    EXPECT_EQ(fresh.detect(), 0);
    fresh.close();
}

}  // namespace
