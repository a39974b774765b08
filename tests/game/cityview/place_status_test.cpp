// The placement status line's verdict: stored only while the tick's mode
// handler runs, the later of two reports winning, and otherwise the mode's
// own instructions.
#include <gtest/gtest.h>

#include <string>

#include "game/cityview/city_view.h"
#include "interface/frontend/option_menu.h"
#include "tests/support/inter_texts.h"
#include "tests/support/temp_dir.h"

namespace {

// The tests drive the global city_view, so the fixture puts back the mode and the add-item handler
// it found and resets the item and room-edit fields to 0 instead of restoring them.
class PlaceStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_inter_texts(dir);
        saved_mode = city_view.mode;
        // The view's own starting tool (the item to place) stays out of it.
        city_view.held_item = 0;
        // The handler table is shared by the whole test program. One test overwrites this entry,
        // and without the saved value that replacement would still run in later tests.
        saved_handler = CityView::mode_handlers[CITY_MODE_ADD_ITEM];
    }
    void TearDown() override {
        CityView::mode_handlers[CITY_MODE_ADD_ITEM] = saved_handler;
        city_view.mode = saved_mode;
        // A stored verdict goes before the mode's own text, so one left behind would show up in
        // the next test.
        city_view.clear_place_error();
        city_view.held_item = 0;
        city_view.holding_item_set = 0;
        city_view.room_edit_active = city_view.room_edit_resizes = city_view.room_edit_moves = 0;
        unload_inter_texts();
    }

    // Returns a copy that outlives the local String; the code is handed out only when the caller
    // passes a pointer.
    std::string shown(i8* code = nullptr) {
        String text;
        const i8 c = city_view.status_text(text);
        if (code) *code = c;
        return text.c_str();
    }

    // As a member it lasts until after TearDown has unloaded the texts.
    TempDir dir;
    i8 saved_mode = 0;
    CityView::ModeHandler saved_handler = nullptr;
};

TEST_F(PlaceStatusTest, OnlyTheModeHandlersReportsCountAndTheLaterWins) {
    city_view.set_place_error("outside the handler", CityView::kPlaceBad);
    EXPECT_EQ(shown(), "");

    city_view.mode = CITY_MODE_ADD_ITEM;
    CityView::mode_handlers[CITY_MODE_ADD_ITEM] = [](CityView& view) {
        view.set_place_error("first", CityView::kPlaceBad);
        view.set_place_error("second", CityView::kPlaceGood);
    };
    // Both reports arrive during this call. The second replaces the first even though it is good
    // and the first was bad: order decides, not severity.
    city_view.dispatch_mode();
    i8 code = 0;
    EXPECT_EQ(shown(&code), "second");
    EXPECT_EQ(code, CityView::kPlaceGood);
    // Recording is off again after the handler.
    city_view.set_place_error("late", CityView::kPlaceBad);
    EXPECT_EQ(shown(), "second");
    city_view.clear_place_error();
    EXPECT_EQ(shown(), "");
}

TEST_F(PlaceStatusTest, WithoutAVerdictTheModeSaysWhatItExpects) {
    // Adding looks at held_item (3 gives instructions, 0 gives nothing), while moving looks at
    // holding_set. With a room edit active, resizes and moves both 1 give code 1, and both 0 give
    // code 0.
    struct Case {
        i8 mode;
        i16 held_item;
        u8 holding_set, edit_active, resizes, moves;
        std::string text;
        i8 code;
    } cases[] = {
        {CITY_MODE_SELECT, 0, 0, 0, 0, 0, "", 0},
        {CITY_MODE_INSPECT, 0, 0, 0, 0, 0, "", 0},  // no restaurant, no interior panel
        {CITY_MODE_ADD_ITEM, 0, 0, 0, 0, 0, "", 0},
        {CITY_MODE_ADD_ITEM, 3, 0, 0, 0, 0, "INSTRUCT 8 INSTRUCT 9 INSTRUCT 10", 0},
        {CITY_MODE_MOVE_ITEM, 0, 0, 0, 0, 0, "INSTRUCT 3", 0},
        {CITY_MODE_MOVE_ITEM, 0, 1, 0, 0, 0, "INSTRUCT 8 INSTRUCT 9 INSTRUCT 10 INSTRUCT 11", 0},
        {CITY_MODE_DELETE_ITEM, 0, 0, 0, 0, 0, "INSTRUCT 4", 0},
        {CITY_MODE_ADD_ROOM, 0, 0, 0, 0, 0, inter_text("INSTRUCT", 5, ""), 0},
        {CITY_MODE_DELETE_ROOM, 0, 0, 0, 0, 0, "INSTRUCT 6", 0},
        {CITY_MODE_ADJUST_ROOM, 0, 0, 0, 0, 0, "INSTRUCT 7", 0},
        {CITY_MODE_ADJUST_ROOM, 0, 0, 1, 1, 1, "ROOM 18 ROOM 20", 1},
        {CITY_MODE_ADJUST_ROOM, 0, 0, 1, 0, 1, "ROOM 19", 1},
        {CITY_MODE_ADJUST_ROOM, 0, 0, 1, 0, 0, "ROOM 17", 0},
        {CITY_MODE_DECOR, 0, 0, 0, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        // Each row sets all six inputs, so nothing carries over from the row before.
        city_view.mode = c.mode;
        city_view.held_item = c.held_item;
        city_view.holding_item_set = c.holding_set;
        city_view.room_edit_active = c.edit_active;
        city_view.room_edit_resizes = c.resizes;
        city_view.room_edit_moves = c.moves;
        // No row expects -5, so a code that was never written cannot pass.
        i8 code = -5;
        EXPECT_EQ(shown(&code), c.text) << int(c.mode);
        EXPECT_EQ(code, c.code) << int(c.mode);
    }
    // A recorded verdict goes before the mode's text.
    city_view.place_error_recording = 1;
    // The flag is raised by hand here, without a handler. The verdict outlasts its lowering.
    city_view.set_place_error("ITEM 18", CityView::kPlaceBad);
    city_view.place_error_recording = 0;
    i8 code = 0;
    EXPECT_EQ(shown(&code), "ITEM 18");
    EXPECT_EQ(code, CityView::kPlaceBad);
}

TEST_F(PlaceStatusTest, TheOptionsMenuHidesTheLine) {
    // The fixture does not cover the menu's flag, so the test restores it itself; failed EXPECT
    // checks do not end the test early.
    const bool was = option_menu.visible;
    option_menu.visible = false;
    EXPECT_TRUE(city_view.is_status_line_shown());
    option_menu.visible = true;
    EXPECT_FALSE(city_view.is_status_line_shown());
    option_menu.visible = was;
}

}  // namespace
