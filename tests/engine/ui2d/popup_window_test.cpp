// The pop-up window: opening and placing, its buttons, the result codes of
// mouse and keys, what it draws, and the pop-up list.
#include "engine/ui2d/popup_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/engine/ui2d/popup_fixture.h"

namespace {

using popup_test::PopupTest;

// Every test here drives one pop-up by the same cycle: open, show, one drawing pass, then
// simulated input followed by detect() or a draw read back from the canvas batch. The order
// matters because open leaves the pop-up hidden and a button that was never drawn takes no mouse
// input.
class PopUpWinTest : public PopupTest {
protected:
    void teardown_widgets() override { pop.close(); }

    // Opens at (100, 80), 311 x 150: R = 410, B = 229.
    void open(u8 cancel, u8 ok = 1) {
        // Closing first lets a test call this helper once per case on the same pop-up, so that no
        // case inherits text, texture or button state from the one before.
        pop.close();
        // A failed ASSERT returns from this helper only: show and draw are skipped, but the
        // calling test goes on. The 200 is the text capacity that SetTextCutsAtTheCapacity relies
        // on.
        ASSERT_NE(pop.open(100, 80, 311, 150, cancel, &font, ok, 200), nullptr);
        pop.show();
        draw();
    }
    // A drawing pass marks the buttons drawn, which they need to take input.
    void draw() {
        pop.disp(7);
        // Drops the quads of the preparing pass, so canvas_quads() later returns only what the
        // test itself draws.
        canvas.clear_batch();
    }

    PopUpWin pop;
};

TEST_F(PopUpWinTest, OpenRaisesSmallSizesAndStartsHidden) {
    struct Case {
        i16 w, h, want_w, want_h;
    };
    // The least size is 269 x 127. The second case lies one below both limits and is raised, the
    // third sits exactly on them and is kept, and the last is larger and passes through unchanged.
    const Case cases[] = {{100, 50, 269, 127}, {268, 126, 269, 127}, {269, 127, 269, 127}, {400, 300, 400, 300}};
    for (const Case& c : cases) {
        pop.close();
        // close() keeps the shown flag, so setting it here makes the is_shown() check below prove
        // that open itself clears it.
        pop.state = PopUpWin::kShown;
        char* buffer = pop.open(10, 20, c.w, c.h, 0, &font, 1, 50);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer, pop.text);
        EXPECT_FALSE(pop.is_shown()) << c.w;
        EXPECT_EQ(pop.width, c.want_w);
        EXPECT_EQ(pop.height, c.want_h);
        // The right and bottom edges are inclusive: a box 269 wide at x 10 ends at 10 + 269 - 1 =
        // 278.
        EXPECT_EQ(pop.right, 10 + c.want_w - 1);
        EXPECT_EQ(pop.bottom, 20 + c.want_h - 1);
        EXPECT_EQ(pop.capacity, 50);
        EXPECT_EQ(pop.set, &popup_win_res);
        ASSERT_NE(pop.texture, nullptr);
        EXPECT_EQ(pop.keep_active, 0);
    }
}

TEST_F(PopUpWinTest, ButtonsStandInTheBottomBandByTheCancelFlag) {
    struct Case {
        u8 cancel, ok;
        i16 ok_left;
        u8 ok_visible, cancel_visible;
    };
    // OK's place depends on the cancel flag alone. Without Cancel it takes the outer place, R - 45
    // = 365; with Cancel it moves one button width of 30 inwards to 335, and it keeps that place
    // even when OK itself is invisible.
    const Case cases[] = {{0, 1, 410 - 45, 1, 0}, {1, 1, 410 - 75, 1, 1}, {1, 0, 410 - 75, 0, 1}};
    for (const Case& c : cases) {
        open(c.cancel, c.ok);
        EXPECT_EQ(pop.ok_button.draw_rect[0], c.ok_left);
        EXPECT_EQ(pop.ok_button.draw_rect[1], 229 - 45);
        EXPECT_EQ(pop.ok_button.draw_rect[2], c.ok_left + 29);  // the size of "OKU"
        EXPECT_EQ(pop.ok_button.draw_rect[3], 229 - 45 + 19);
        // Cancel is placed at R - 45 in every case, also when invisible. In the first case both
        // buttons therefore cover the same rectangle and only visibility tells them apart.
        EXPECT_EQ(pop.cancel_button.draw_rect[0], 410 - 45);
        EXPECT_EQ(pop.cancel_button.draw_rect[1], 229 - 45);
        EXPECT_EQ(pop.ok_button.visible, c.ok_visible);
        EXPECT_EQ(pop.cancel_button.visible, c.cancel_visible);
        EXPECT_EQ(pop.ok_button.release_mode, 1);
        EXPECT_EQ(pop.ok_button.scale, 0);
        EXPECT_STREQ(pop.ok_button.help_key, "okD");
        EXPECT_STREQ(pop.cancel_button.help_key, "cancelD");
    }
}

TEST_F(PopUpWinTest, CentringMovesTheButtonsAndTheSettersDoNot) {
    open(1);
    select_display_mode(1);  // 800 x 600
    // On the 800 x 600 screen, left is (800 - 311) / 2 = 244 with the half dropped, and right is
    // 244 + 310 = 554. Vertically, (600 - 150) / 2 = 225 and 225 + 149 = 374.
    pop.center_horizontally(311);
    pop.center_vertically(150);
    EXPECT_EQ(pop.left, 244);
    EXPECT_EQ(pop.top, 225);
    EXPECT_EQ(pop.right, 554);
    EXPECT_EQ(pop.bottom, 374);
    EXPECT_EQ(pop.ok_button.draw_rect[0], 554 - 75);
    EXPECT_EQ(pop.ok_button.draw_rect[1], 374 - 45);
    EXPECT_EQ(pop.ok_button.draw_rect[2], 554 - 75 + 29);
    EXPECT_EQ(pop.cancel_button.draw_rect[0], 554 - 45);
    EXPECT_EQ(pop.cancel_button.hit_rect[1], 374 - 45);

    // The setters keep the size and recompute the opposite edge, 0 + 310 and 10 + 149, but the
    // buttons stay where centring put them.
    pop.set_left(0);
    pop.set_top(10);
    EXPECT_EQ(pop.right, 310);
    EXPECT_EQ(pop.bottom, 159);
    EXPECT_EQ(pop.ok_button.draw_rect[0], 554 - 75);

    // A width wider than the screen: the division truncates toward zero.
    pop.center_horizontally(803);
    // (800 - 803) / 2 is -3 / 2, which gives -1 where rounding down would give -2. The right edge,
    // -1 + 802 = 801, shows that the passed width replaced the old 311.
    EXPECT_EQ(pop.left, -1);
    EXPECT_EQ(pop.right, 801);
}

TEST_F(PopUpWinTest, SetTextCutsAtTheCapacity) {
    open(0);
    const std::string long_text(250, 'A');
    pop.set_text(long_text.c_str());
    // Comparing as a std::string also checks the terminator: it must stand right after the 200th
    // character.
    EXPECT_EQ(std::string(pop.text), std::string(200, 'A'));
    // A short text over a full buffer shows that the terminator is written anew, otherwise the old
    // letters would follow.
    pop.set_text("Short");
    EXPECT_STREQ(pop.text, "Short");
}

TEST_F(PopUpWinTest, EnterAndEscapeWithTheirButtons) {
    open(1);
    input->key(13);
    EXPECT_EQ(pop.detect(), PopUpWin::ENTER_KEY);  // the button only notes the key
    EXPECT_TRUE(pop.is_shown());
    input->key_up();
    input->idle();
    EXPECT_EQ(pop.detect(), PopUpWin::OK);  // reported when the key is let go
    EXPECT_FALSE(pop.is_shown());
    EXPECT_EQ(pop.detect(), PopUpWin::NOTHING);

    // Accepting with Enter hid the pop-up, so it must be shown again before Escape can be tried.
    pop.show();
    input->key(27);
    EXPECT_EQ(pop.detect(), PopUpWin::ESCAPE_KEY);
    input->key_up();
    input->idle();
    EXPECT_EQ(pop.detect(), PopUpWin::CANCEL);
    EXPECT_FALSE(pop.is_shown());
}

TEST_F(PopUpWinTest, KeysWithoutTheirButtonsNeverHide) {
    open(0, 0);
    // The second round shows that no key noted in the first one is left over to be reported later.
    for (int round = 0; round < 2; ++round) {
        input->key(13);
        EXPECT_EQ(pop.detect(), PopUpWin::ENTER_KEY);
        input->key_up();
        input->idle();
        EXPECT_EQ(pop.detect(), PopUpWin::NOTHING);
        input->key(27);
        EXPECT_EQ(pop.detect(), PopUpWin::ESCAPE_KEY);
        input->key_up();
        input->idle();
        EXPECT_EQ(pop.detect(), PopUpWin::NOTHING);
    }
    EXPECT_TRUE(pop.is_shown());
}

TEST_F(PopUpWinTest, MouseClicksByWhereTheyPressAndRelease) {
    // OK without Cancel: (365, 184)-(394, 203); the box (100, 80)-(410, 229).
    struct Case {
        const char* what;
        i32 button, press_x, press_y, release_x, release_y;
        // The codes are 2 for CLICK_INSIDE, 1 for OK and 0 for NOTHING. A press on OK still
        // answers 2, because the button reports only on release. If the release then misses OK,
        // its position alone decides: (200, 100) is inside the box and gives 2, (500, 300) is
        // outside and gives 0.
        i32 on_press, on_release;
        bool shown_after;
    };
    const Case cases[] = {
        {"click on OK", 0, 370, 190, 372, 192, 2, 1, false},
        {"OK released elsewhere inside", 0, 370, 190, 200, 100, 2, 2, true},
        {"OK released outside", 0, 370, 190, 500, 300, 2, 0, true},
        {"inside, off the buttons", 0, 150, 100, 150, 100, 2, 2, true},
        {"right click inside", 1, 150, 100, 150, 100, 0, 0, true},
        {"outside", 0, 5, 5, 5, 5, 0, 0, true},
    };
    for (const Case& c : cases) {
        open(0);
        input->press(c.button, c.press_x, c.press_y);
        EXPECT_EQ(pop.detect(), c.on_press) << c.what;
        input->release(c.button, c.release_x, c.release_y);
        EXPECT_EQ(pop.detect(), c.on_release) << c.what;
        EXPECT_EQ(pop.is_shown(), c.shown_after) << c.what;
        // Clears the release, so the next case starts without a mouse event pending.
        input->idle();
    }
}

TEST_F(PopUpWinTest, CancelClickHidesWithMinusOne) {
    // With Cancel present, OK covers x 335 to 364, so the point (370, 190), which hits OK in the
    // tests without Cancel, now hits Cancel.
    open(1);  // Cancel at (365, 184)
    input->press(0, 370, 190);
    EXPECT_EQ(pop.detect(), PopUpWin::CLICK_INSIDE);
    input->release(0, 370, 190);
    EXPECT_EQ(pop.detect(), PopUpWin::CANCEL);
    EXPECT_FALSE(pop.is_shown());
}

TEST_F(PopUpWinTest, ShowClearsAButtonLeftDown) {
    open(0);
    input->press(0, 370, 190);
    // Called for its effect: the OK button sees the press and marks itself down.
    pop.detect();
    ASSERT_EQ(pop.ok_button.down, 1);
    pop.state = 0;  // the owner hides it while the button is held
    // If show left the button down, the release below would complete the old press, answer OK and
    // hide the pop-up.
    pop.show();
    EXPECT_EQ(pop.ok_button.down, 0);
    input->release(0, 370, 190);
    EXPECT_EQ(pop.detect(), PopUpWin::CLICK_INSIDE);  // no click from the old press
    EXPECT_TRUE(pop.is_shown());
}

TEST_F(PopUpWinTest, HiddenPopUpDrawsAndTakesNothing) {
    open(1);
    // The pop-up has been opened, shown and drawn, so the empty batch and the NOTHING answers come
    // from the hidden state alone.
    pop.state = 0;
    pop.disp(7);
    EXPECT_TRUE(canvas_quads().empty());
    input->press(0, 150, 100);
    EXPECT_EQ(pop.detect(), PopUpWin::NOTHING);
    input->key(13);
    EXPECT_EQ(pop.detect(), PopUpWin::NOTHING);
}

TEST_F(PopUpWinTest, PicturePassDrawsTheFrameAndButtonsUntinted) {
    open(1);
    pop.disp(1);
    const std::vector<CanvasQuad> quads = canvas_quads();
    // Nine pieces of the box "top", six band pieces and two buttons.
    ASSERT_EQ(quads.size(), 9u + 6u + 2u);
    // The frame comes first; the buttons draw in their own face colours.
    for (size_t k = 0; k < 15; ++k) EXPECT_EQ(quads[k].colour, 0xFFFFFFFFu) << k;
    // L, T, R, B = 100, 80, 410, 229.
    EXPECT_EQ(quads_at(quads, 100, 80, 107, 87), 1);    // box "top": top-left corner
    EXPECT_EQ(quads_at(quads, 403, 172, 410, 179), 1);  // its bottom-right corner ends at B - 50
    EXPECT_EQ(quads_at(quads, 100, 180, 115, 205), 1);  // panel_10
    // The middle piece is 16 wide in the set but is stretched here to fill the gap between the
    // 16-wide left piece and the 24-wide right one, which starts at 410 - 23 = 387.
    EXPECT_EQ(quads_at(quads, 116, 180, 386, 205), 1);  // panel_11
    EXPECT_EQ(quads_at(quads, 387, 180, 410, 205), 1);  // panel_12
    // The foot pieces are 25 rows high and end at B, so they start at 229 - 24 = 205, which is
    // also the last row of the 26-row band above. The two overlap by one row.
    EXPECT_EQ(quads_at(quads, 100, 205, 115, 229), 1);  // panel_13
    EXPECT_EQ(quads_at(quads, 116, 205, 386, 229), 1);  // panel_14
    // Its 18 rows end at 205 + 17 = 222, short of B, because this piece is not stretched.
    EXPECT_EQ(quads_at(quads, 387, 205, 410, 222), 1);  // panel_15, natural size
    EXPECT_EQ(quads_at(quads, 335, 184, 364, 203), 1);  // OK
    EXPECT_EQ(quads_at(quads, 365, 184, 394, 203), 1);  // Cancel

    // Without Cancel the invisible button draws nothing.
    open(0);
    pop.disp(1);
    EXPECT_EQ(canvas_quads().size(), 9u + 6u + 1u);
}

// The text pass centres each wrapped line in (L + 20, T + 20)-(R - 20, B - 60)
// in black; fit_to_text makes the box as high as the wrapped text plus 80.
TEST_F(PopUpWinTest, TextIsWrappedInsideTheMessageAreaAndSetsTheFittedHeight) {
    struct Case {
        const char* what;
        std::string text;
        bool several_lines;
    };
    std::string long_text;
    // 120 characters, far too wide for one line of the message area, which runs from x 120 to 390.
    for (int i = 0; i < 40; ++i) long_text += "AB ";
    const Case cases[] = {{"short", "AB", false}, {"long", long_text, true}};
    for (const Case& c : cases) {
        // fit_to_text moves and resizes the box, so each case reopens it at (100, 80) for the
        // fixed bounds checked below.
        open(0);
        pop.set_text(c.text.c_str());
        pop.disp(4);
        const std::vector<CanvasQuad> quads = canvas_quads();
        ASSERT_FALSE(quads.empty()) << c.what;
        // Both test glyphs are four rows high, so the glyphs of one line share a top and the
        // number of distinct tops is the number of lines.
        std::set<int> rows;
        int min_x = 9999, max_x = -1;
        for (const CanvasQuad& q : quads) {
            EXPECT_EQ(q.colour, 0xFF000000u) << c.what;
            EXPECT_GE(q.top, 80 + 20) << c.what;
            EXPECT_LE(q.bottom, 229 - 60) << c.what;
            rows.insert(q.top);
            min_x = std::min(min_x, q.left);
            max_x = std::max(max_x, q.right);
        }
        EXPECT_GE(min_x, 120) << c.what;
        EXPECT_LE(max_x, 390) << c.what;
        // Centred: as much room on the left as on the right of the widest
        // line, whose measured width ends with the advance after its last glyph.
        EXPECT_NEAR(min_x - 120, 390 - max_x, 2) << c.what;
        const int lines = int(rows.size());
        EXPECT_EQ(lines > 1, c.several_lines) << c.what;

        canvas.clear_batch();
        pop.fit_to_text();
        // Two pixels separate neighbouring lines, so n lines have n - 1 gaps. The 80 is the margin
        // of 20 above the message area plus the 60 below it.
        EXPECT_EQ(pop.height, lines * font.line_height + (lines - 1) * 2 + 80) << c.what;
        // Fitting also centres the box on the 480-row screen again, and the buttons follow the new
        // bottom edge.
        EXPECT_EQ(pop.top, (480 - pop.height) / 2) << c.what;
        EXPECT_EQ(pop.bottom, pop.top + pop.height - 1) << c.what;
        EXPECT_EQ(pop.ok_button.draw_rect[1], pop.bottom - 45) << c.what;
    }
}

TEST_F(PopUpWinTest, CloseReleasesWhatOpenTookAndKeepsTheShownFlag) {
    open(1);
    TextureBase* texture = pop.texture;
    texture_manager.add_ref(texture);  // keeps it alive to look at
    // Counted after the extra reference was added, so the difference after close() is the pop-up's
    // own reference.
    const i32 refs_open = texture->ref_count;
    pop.close();
    EXPECT_EQ(texture->ref_count, refs_open - 1);
    // Gives back the test's reference before TearDown shuts the texture manager down.
    texture_manager.release(texture);
    EXPECT_EQ(pop.texture, nullptr);
    EXPECT_EQ(pop.text, nullptr);
    EXPECT_EQ(pop.font, nullptr);
    EXPECT_EQ(pop.ok_button.created, 0);
    EXPECT_EQ(pop.cancel_button.created, 0);
    EXPECT_TRUE(pop.is_shown());
    EXPECT_EQ(pop.set, &popup_win_res);
    pop.close();  // twice is harmless

    // A never opened pop-up closes without freeing anything.
    PopUpWin fresh;
    EXPECT_EQ(fresh.ok_button.created, 0);
    EXPECT_EQ(fresh.ok_button.visible, 0);
    fresh.close();
    EXPECT_EQ(fresh.text, nullptr);
}

TEST_F(PopUpWinTest, SetFontIgnoresNull) {
    open(0);
    // Only its address is compared, so it needs no init.
    Font2D other;
    pop.set_font(nullptr);
    EXPECT_EQ(pop.font, &font);
    pop.set_font(&other);
    EXPECT_EQ(pop.font, &other);
}

// ---------------------------------------------------------------- list

struct Probe : PopUpListItem {
    // Writes each call to a log shared by several probes, so a test can compare the order across
    // elements. The log and the name are borrowed and must outlive the probe.
    explicit Probe(std::vector<std::string>* log_in, const char* name_in, bool takes_in)
        : log(log_in), name(name_in), takes(takes_in) {}
    void run() override { log->push_back(std::string("run ") + name); }
    // A nonzero argument means that an element asked earlier has already taken the input, logged
    // as "after"; otherwise the probe logs "first".
    bool detect(i32 taken) override {
        log->push_back(std::string(name) + (taken ? " after" : " first"));
        return takes;
    }
    std::vector<std::string>* log;
    const char* name;
    bool takes;
};

TEST(PopUpList, InsertRemoveAndFindWorkOnTheLastOccurrence) {
    std::vector<std::string> log;
    Probe a(&log, "a", false), b(&log, "b", false), c(&log, "c", false), d(&log, "d", false);
    PopUpList list;
    list.insert_after(&b, &a);  // nothing to insert next to
    EXPECT_EQ(list.count(), 0);
    // append takes the address of the element, here a pointer, hence the named variable. The first
    // item goes in directly because the insert calls need a neighbour already in the list.
    PopUpListItem* first = &a;
    list.items.append(&first);
    list.insert_after(&c, &a);   // a c
    list.insert_before(&b, &c);  // a b c
    list.insert_after(&a, &c);   // a b c a
    list.insert_before(&d, &a);  // a b c d a: before the last a
    ASSERT_EQ(list.count(), 5);
    const PopUpListItem* want[] = {&a, &b, &c, &d, &a};
    // Positions count from 1, which leaves 0 free as the "not found" answer of index_of; get
    // returns null on either side of the range.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(list.get(k), want[k - 1]) << k;
    EXPECT_EQ(list.get(0), nullptr);
    EXPECT_EQ(list.get(6), nullptr);
    // a stands at 1 and at 5, and the later position is reported.
    EXPECT_EQ(list.index_of(&a), 5);
    EXPECT_EQ(list.index_of(&d), 4);

    list.remove(&a);  // the last one goes
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.index_of(&a), 1);
    Probe absent(&log, "x", false);
    list.remove(&absent);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.index_of(&absent), 0);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(PopUpList, RunAndDetectWalkFromTheLastAndAskEveryElement) {
    std::vector<std::string> log;
    Probe a(&log, "a", false), b(&log, "b", true), c(&log, "c", false);
    PopUpList list;
    PopUpListItem* first = &a;
    list.items.append(&first);
    list.insert_after(&b, &a);
    list.insert_after(&c, &b);
    list.run_all();
    EXPECT_EQ(log, (std::vector<std::string>{"run c", "run b", "run a"}));
    log.clear();
    // c declines, b takes the input, and a is still asked but is told that it was taken. The
    // result is true if any element took it.
    EXPECT_TRUE(list.detect());
    EXPECT_EQ(log, (std::vector<std::string>{"c first", "b first", "a after"}));

    log.clear();
    b.takes = false;
    EXPECT_FALSE(list.detect());
    EXPECT_EQ(log, (std::vector<std::string>{"c first", "b first", "a first"}));
}

}  // namespace
