// The options dialog and the credits for real on the GL backend at
// 1024 x 768 over the title city of the whole sample data set: each tab of
// the dialog (its frame, the chosen tab's face, OK's face, a box's head and
// the black labels on the cream body), the video tab with its detail box
// dropped, and the credits' second stage holding the chef in its picture
// under its title. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no
// EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/state/panel_hooks.h"
#include "interface/frontend/credits_screen.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/pixels.h"
#include "tests/support/sample_set.h"

// Named: the test sources of this folder are compiled together.
namespace options_credits_gl {

constexpr int W = 1024, H = 768;

// The sample pictures' colours (data/src/pictures/options.txt, system_menu.txt, performance.txt, credits.txt).
constexpr u32 kCream = 0xF3EAD2, kChosenTab = 0xB33951, kTab = 0x5A1E16, kOkFace = 0x3A7D44, kBoxHead = 0x3A2A3A;
constexpr u32 kListBack = 0x1F2A3A, kFrameGold = 0xD9A441;

u32 rgb(u32 c) { return c & 0xFFFFFFu; }
bool near(u32 a, u32 b) { return pixels::near(a, b, 8); }
using pixels::bright;
bool dark(u32 c) { return pixels::dark(c, 60); }

class OptionsCreditsGlTest : public GlDeviceTest {
protected:
    OptionsCreditsGlTest() {
        width = W;
        height = H;
    }
    void prepare_files() override { write_sample_set(tmp.path()); }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_hooks = tick_hooks;
        tick_hooks = &game_hooks;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(canvas.recreate());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        for (const TextTable& t : text_tables) t.res->load(t.path);
        for (const FontSpec& f : font_specs) f.font->init(f.layout);
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.logo_phase = 0;
        main_menu.logo_offset = main_menu.logo_drop;
    }

    void TearDown() override {
        if (!on_gl) return;
        if (credits_screen.visible) credits_screen.stop();
        if (game_option_ex.visible) game_option_ex.close();
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.clear_world();
        game.release_resources();
        game.deinit();
        load_progress.type = 0;
        sys.speed = 1;
        sys.running = 1;
        for (const FontSpec& f : font_specs) f.font->free();
        for (const TextTable& t : text_tables) t.res->deinit();
        tick_hooks = saved_hooks;
        main_menu.saved_draw_distance = 0;
        game_set.deinit();
        canvas.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    std::vector<u32> draw(const char* picture) {
        for (int frame = 0; frame < 3; ++frame) {
            game_hooks.draw_view(GAME_MODE_CITY);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_CITY);
        std::vector<u32> px = read_back_buffer(W, H, picture);
        for (u32& p : px) p = rgb(p);
        return px;
    }
    static int count(const std::vector<u32>& px, int x1, int y1, int x2, int y2, bool (*is)(u32)) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += is(px[size_t(y) * W + x]);
        return n;
    }

    TickHooks* saved_hooks = nullptr;
};

TEST_F(OptionsCreditsGlTest, EachTabOfTheDialogOverTheTitle) {
    game_option_ex.open(GameOptionEX::TITLE_MODE);
    const int x = game_option_ex.left, y = game_option_ex.top;
    ASSERT_EQ(x, (W - 500) / 2);
    struct Tab {
        GameOptionEX::TabIndex tab;
        const char* picture;
        int box_top;  // a box's head on the tab, relative; 0 for none
    };
    for (const Tab& t :
         {Tab{GameOptionEX::VIDEO_TAB, "options_video", 109}, Tab{GameOptionEX::AUDIO_TAB, "options_audio", 0},
          Tab{GameOptionEX::GAMEPLAY_TAB, "options_gameplay", 141}}) {
        SCOPED_TRACE(t.picture);
        game_option_ex.select_tab(t.tab);
        const std::vector<u32> px = draw(t.picture);
        auto at = [&px](int px_x, int px_y) { return px[size_t(px_y) * W + px_x]; };
        EXPECT_TRUE(near(at(x + 470, y + 300), kCream)) << std::hex << at(x + 470, y + 300);
        for (int i = 0; i < 3; ++i) {
            const u32 face = i == t.tab ? kChosenTab : kTab;
            EXPECT_TRUE(near(at(x + 166 + 66 * i + 30, y + 20), face))
                << i << " " << std::hex << at(x + 196 + 66 * i, y + 20);
        }
        EXPECT_TRUE(near(at(x + 276 + 3, y + 657 + 4), kOkFace)) << std::hex << at(x + 279, y + 661);
        // The tab's title and first label in black on the cream body.
        EXPECT_GT(count(px, x + 34, y + 82, x + 220, y + 94, dark), 15) << "the title";
        // Its face is the dark ink, white only the pressed edge below and right of it: along
        // each row the first ink met from the left is dark.
        int dark_first = 0, white_first = 0;
        for (int row = y + 82; row <= y + 94; ++row)
            for (int col = x + 34; col <= x + 220; ++col) {
                const u32 c = at(col, row);
                if (near(c, kCream) || !(dark(c) || pixels::dark(~c, 20))) continue;
                (dark(c) ? dark_first : white_first) += 1;
                break;
            }
        EXPECT_GT(dark_first, 3 * white_first) << "the title's face is dark";
        EXPECT_GT(count(px, x + 34, y + 108, x + 240, y + 122, dark), 15) << "the first label";
        if (t.box_top) {
            EXPECT_TRUE(near(at(x + 310 + 4, y + t.box_top + 3), kBoxHead))
                << std::hex << at(x + 314, y + t.box_top + 3);
            EXPECT_GT(count(px, x + 312, y + t.box_top + 2, x + 440, y + t.box_top + 17, bright), 10) << "its text";
        }
    }
}

// Each row's label stands level with its control (a box, a slider's track,
// an on/off switch) on every tab: the middle of the label's ink in the label
// column lies within three pixels of the control's middle (the font's cell,
// centred, holds room for descenders below the ink). They stood 5 to 12
// pixels above.
TEST_F(OptionsCreditsGlTest, EachLabelStandsLevelWithItsControl) {
    game_option_ex.open(GameOptionEX::TITLE_MODE);
    const int x = game_option_ex.left;
    struct Row {
        int top, bottom;
    };
    auto rows_of = [](const GameOptionEX::Tab& tab, bool switches) {
        std::vector<Row> rows;
        for (int i = 0; i < tab.box_count; ++i) rows.push_back({tab.boxes[i].y1, tab.boxes[i].y2});
        for (int i = 0; i < tab.slider_count; ++i) rows.push_back({tab.sliders[i].track[1], tab.sliders[i].track[3]});
        for (int i = 0; switches && i < tab.radio_count; i += 2)
            rows.push_back({tab.radio_buttons[i].draw_rect[1], tab.radio_buttons[i].draw_rect[3]});
        return rows;
    };
    struct TabCase {
        GameOptionEX::TabIndex tab;
        const char* picture;
    };
    for (const TabCase& t : {TabCase{GameOptionEX::VIDEO_TAB, "options_video_labels"},
                             TabCase{GameOptionEX::AUDIO_TAB, "options_audio_labels"},
                             TabCase{GameOptionEX::GAMEPLAY_TAB, "options_gameplay_labels"}}) {
        SCOPED_TRACE(t.picture);
        game_option_ex.select_tab(t.tab);
        const std::vector<u32> px = draw(t.picture);
        const std::vector<Row> rows = rows_of(*game_option_ex.tabs[t.tab], t.tab == GameOptionEX::VIDEO_TAB);
        ASSERT_FALSE(rows.empty());
        for (const Row& r : rows) {
            // The runs of inked rows (text, not a heading's rule across the
            // column) round the control; the label is the run nearest its
            // middle, a heading close by another run.
            int first = -1, last = -1, run_first = -1;
            const auto take_run = [&](int run_last) {
                if (run_first < 0) return;
                if (first < 0 ||
                    std::abs(run_first + run_last - r.top - r.bottom) < std::abs(first + last - r.top - r.bottom)) {
                    first = run_first;
                    last = run_last;
                }
                run_first = -1;
            };
            for (int y = r.top - 4; y <= r.bottom + 4; ++y) {
                const int ink = count(px, x + 34, y, x + 240, y, dark);
                if (ink > 0 && ink < 150) {
                    if (run_first < 0) run_first = y;
                } else {
                    take_run(y - 1);
                }
            }
            take_run(r.bottom + 4);
            SCOPED_TRACE(testing::Message() << "control rows " << r.top << ".." << r.bottom);
            ASSERT_GE(first, 0) << "a label beside the control";
            EXPECT_LE(std::abs((first + last) - (r.top + r.bottom)), 6) << "label ink " << first << ".." << last;
        }
    }
}

TEST_F(OptionsCreditsGlTest, TheVideoTabWithItsDetailBoxDropped) {
    game_option_ex.open(GameOptionEX::TITLE_MODE);
    PopBox& box = game_option_ex.video()->boxes[GameOptionEX::VideoTab::DETAIL];
    box.dropped = 1;
    const std::vector<u32> px = draw("options_video_dropped");
    auto at = [&px](int px_x, int px_y) { return px[size_t(px_y) * W + px_x]; };
    const int top = box.list_top();
    // The list's backing over the resolution box below, and its five rows of text.
    EXPECT_TRUE(near(at(box.x1 + 8, top + box.row_height * 4 + 12), kListBack)) << std::hex << at(box.x1 + 8, top + 68);
    for (int row = 0; row < box.item_count; ++row)
        EXPECT_GT(count(px, box.x1 + 4, top + row * box.row_height, box.x1 + 126, top + (row + 1) * box.row_height - 1,
                        bright),
                  5)
            << "row " << row;
}

TEST_F(OptionsCreditsGlTest, TheCreditsHoldTheChefInTheirSecondStage) {
    main_menu.hide();
    credits_screen.start();
    ASSERT_EQ(credits_screen.run_count, 3);
    CreditsStageRun& chef = credits_screen.runs[1];
    ASSERT_NE(chef.view, nullptr);
    chef.state = 3;
    chef.state_moment = misc.get_time_ms();
    chef.update_layout(chef.state_moment);
    const std::vector<u32> px = draw("credits_chef");
    auto at = [&px](int px_x, int px_y) { return px[size_t(px_y) * W + px_x]; };
    const int x = chef.x, y = chef.y;
    EXPECT_EQ(x, (W - 407) / 2);
    EXPECT_EQ(y, (H - 412) / 2);
    EXPECT_TRUE(near(at(x + 1, y + 200), kFrameGold)) << std::hex << at(x + 1, y + 200);
    EXPECT_TRUE(dark(at(x - 20, y + 200))) << "black around the panel";
    // The title in light text in the top band; the chef lighter than the dark stage behind him.
    EXPECT_GT(count(px, x, y + 1, x + 406, y + 28, bright), 20) << "the title";
    int lit = 0;
    for (int py = y + 18; py <= y + 321; ++py)
        for (int px_x = x + 19; px_x <= x + 386; ++px_x) {
            const u32 c = at(px_x, py);
            lit += ((c >> 16) & 0xFF) > 0x70 || ((c >> 8) & 0xFF) > 0x70 || (c & 0xFF) > 0x70;
        }
    EXPECT_GT(lit, 300) << "the chef in the picture";
}

// Each framed stage at rest: its title sits in the frame's dark title band
// and its caption above the bottom band, every line of both shown, and the
// frame's gold lines run unbroken under neither. A frame whose bands were
// thinner than the texts' rectangles had the title over its top edge and
// the caption's last line dropped below its bottom.
TEST_F(OptionsCreditsGlTest, TheCreditsTextsStayInsideTheirFrame) {
    main_menu.hide();
    credits_screen.start();
    ASSERT_EQ(credits_screen.run_count, 3);
    struct Stage {
        i32 run;  // the runs hold the stages last first
        const char* picture;
        int caption_lines;
    };
    for (const Stage& stage : {Stage{2, "credits_stage_1", 2}, Stage{1, "credits_stage_2", 1}}) {
        SCOPED_TRACE(stage.picture);
        for (i32 i = 0; i < credits_screen.run_count; ++i) credits_screen.runs[i].state = 0;
        CreditsStageRun& run = credits_screen.runs[stage.run];
        run.state = 3;
        run.state_moment = misc.get_time_ms();
        run.update_layout(run.state_moment);
        const std::vector<u32> px = draw(stage.picture);
        auto at = [&px](int px_x, int px_y) { return px[size_t(px_y) * W + px_x]; };
        const int x = run.x, y = run.y;
        constexpr int kRight = 406, kBottom = 411, kBandLine = 30, kBottomBand = 402;

        // The gold lines: the outer edges, under the title band and over the bottom band.
        int broken = 0;
        for (int dx = 0; dx <= kRight; ++dx)
            for (int dy : {0, kBandLine, kBandLine + 1, kBottomBand, kBottomBand + 1, kBottom})
                broken += !near(at(x + dx, y + dy), kFrameGold);
        for (int dy = 0; dy <= kBottom; ++dy)
            for (int dx : {0, 1, kRight - 1, kRight}) broken += !near(at(x + dx, y + dy), kFrameGold);
        EXPECT_EQ(broken, 0) << "frame pixels not gold";

        // The title's letters inside the band, the caption's lines between
        // the picture and the bottom band, nothing light on the bands' gold
        // or brown.
        EXPECT_GT(count(px, x + 2, y + 1, x + kRight - 2, y + kBandLine - 1, bright), 100) << "the title";
        EXPECT_EQ(count(px, x, y + kBottomBand, x + kRight, y + kBottom, bright), 0) << "text on the bottom band";
        int lines = 0;
        bool in_line = false;
        for (int dy = 322; dy < kBottomBand; ++dy) {
            const bool inked = count(px, x + 2, y + dy, x + kRight - 2, y + dy, bright) > 0;
            lines += inked && !in_line;
            in_line = inked;
        }
        EXPECT_EQ(lines, stage.caption_lines) << "caption lines shown";
    }
}

}  // namespace options_credits_gl
