// The message panel for real on the GL backend at 1024 x 768, over a free
// game in Paris with the player's new restaurant on show: the title in
// black on the parchment, the day's three messages on their alternating rows with red lights and black times, then
// the newest in detail, its white text on the dark strip and its light
// turned green once read. The pictures go to VANTRELLO_IMAGE_DIR. Skipped
// where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/misc.h"
#include "game/state/game_clock.h"
#include "game/state/messages.h"
#include "interface/hud/message_panel.h"
#include "platform/clock.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/messages.txt).
constexpr u32 kMessageDarkRow = 0xE6D092, kUnreadRed = 0xD03020, kReadGreen = 0x30C040;

class MessagePanelGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        city_view.selected_occupier = firm->id;
    }
    Firm* firm = nullptr;
};

TEST_F(MessagePanelGlTest, TheDaysMessagesAndOneInDetail) {
    if (!on_gl) GTEST_SKIP();
    const char* texts[] = {"The kitchen is short of tomatoes.", "A guest praised the soup.",
                           "Your head chef asks for a raise."};
    // The opening's own message leaves; three of the morning come.
    while (firm->message_count() > 0) firm->remove_message(1);
    for (i32 k = 0; k < 3; ++k) {
        game_clock.minute = float(9 * 60 + 90 * k);
        firm->add_message(1, texts[k]);
    }
    message_panel.open();
    std::vector<u32> px = picture("message_list");
    ASSERT_TRUE(message_panel.visible);
    ASSERT_EQ(message_panel.row_count, 3);
    const i32 x0 = W - 360, y0 = H - 290;
    EXPECT_TRUE(near(at(px, x0 + 40, y0 + 60), kParchment)) << std::hex << at(px, x0 + 40, y0 + 60);
    // The title black on the parchment head and inside it, clear of the head's top edge.
    EXPECT_GT(count(px, x0 + 46, y0 + 4, x0 + 140, y0 + 18, dark), 15) << "the title";
    EXPECT_EQ(count(px, x0 + 46, y0 + 2, x0 + 140, y0 + 3, [](u32 c) { return !near(c, kParchment); }), 0)
        << "the rows between the head's top edge and the title";
    EXPECT_EQ(count(px, x0 + 46, y0 + 4, x0 + 140, y0 + 18, bright), 0) << "no white letters on the paper";
    EXPECT_GT(count(px, x0 + 55, y0 + 28, x0 + 200, y0 + 44, dark), 15) << "the list day in black";
    // The "Read" tab stands clear of the panel's left border: parchment between them, its navy face after.
    EXPECT_EQ(count(px, x0 + 2, y0 + 13, x0 + 3, y0 + 28, [](u32 c) { return !near(c, kParchment); }), 0)
        << "the rows between the border and the tab";
    EXPECT_TRUE(near(at(px, x0 + 12, y0 + 16), kNavy)) << std::hex << at(px, x0 + 12, y0 + 16);
    EXPECT_GT(count(px, x0 + 10, y0 + 15, x0 + 46, y0 + 27, [](u32 c) { return red(c) > 200 && green(c) > 200; }), 10)
        << "the tab's label light on its face";
    // Rows from H - 187, 40 high: dark, light, dark.
    const i32 rx = W - 315;
    for (i32 k = 0; k < 3; ++k) {
        const i32 y = H - 187 + 40 * k;
        SCOPED_TRACE(k);
        EXPECT_TRUE(near(at(px, rx + 2, y + 2), k == 1 ? kParchment : kMessageDarkRow))
            << std::hex << at(px, rx + 2, y + 2);
        EXPECT_GT(count(px, rx + 5, y, rx + 200, y + 39, dark), 30) << "the time and the kind in black";
        EXPECT_TRUE(near(at(px, W - 55 + 6, y + 9 + 6), kUnreadRed)) << "unread";
    }

    // The newest in detail; read at the next frame, more than 10 ms on.
    message_panel.page = MessagePanel::DETAIL_PAGE;
    message_panel.current_entry = 0;
    message_panel.lists_built = 0;
    draw_frames();
    plat::advance_virtual_clock(20);
    if (!plat::virtual_clock_active()) misc.delay(0.02);
    px = picture("message_detail");
    const MessageRecord* shown = message_panel.current_message();
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->text, texts[2]);
    EXPECT_EQ(shown->state, 1);
    EXPECT_TRUE(near(at(px, W - 317 + 6, H - 222 + 6), kReadGreen)) << std::hex << at(px, W - 311, H - 216);
    EXPECT_TRUE(near(at(px, W - 300, H - 150), kNavy)) << std::hex << at(px, W - 300, H - 150);
    EXPECT_GT(count(px, W - 285, H - 195, W - 55, H - 150, bright), 60) << "the message in white on the dark strip";
}

}  // namespace
