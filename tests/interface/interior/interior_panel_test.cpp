// The interior catalogue over the one-restaurant game: its grid at the
// display presets (the widest ones fitted left of the scroll bar), the
// order and selection of its entries, scrolling and the empty list, and
// what a click hands to the city view: placement with a new preview per
// pick, mode 1 on a category, walls changed at once, Escape closing it.
// Clicks go through the game's input pass on what the last frame drew.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"
#include "game/res/furni_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "generated/texts/t_inter.h"
#include "interface/frontend/option_menu.h"
#include "interface/interior/interior_panel.h"
#include "tests/support/one_restaurant.h"

namespace {

// The alias refers to the game's one catalogue panel, so whatever a test changes in it stays until
// TearDown puts it right.
InteriorPanel& panel = interior_panel;

// The fixture drives the catalogue as a player would. Tests open it through the bottom bar, pick a
// category and sub-category with choose(), then read the panel and the city view. The layout tests
// skip that path: reopen_with_entries() swaps in a known number of plain buttons, so that cell
// positions can be worked out by hand.
class InteriorPanelTest : public OneRestaurantTest {
protected:
    void TearDown() override {
        // The display preset is put back before the base class tears the game down. The frame is
        // closed and opened again after the mode is selected, so that the panel is laid out for
        // 1024 when the next test uses it.
        if (current_display_preset_changed) {
            select_display_mode(kPreset1024);
            Frame2D::close(&panel);
            panel.open_on_display();
        }
        // A test may end with the catalogue open, or have closed it itself with Escape, hence the
        // check.
        if (panel.visible) panel.close();
        OneRestaurantTest::TearDown();
    }

    void open_catalogue() {
        click(bot_menu_bar.buttons[ControlBar::INTERIOR]);
        ASSERT_TRUE(panel.visible) << "the Interior button opens the catalogue";
        // The extra frame draws the open panel, because later clicks are matched against what the
        // last frame drew.
        frame();
    }
    void click_button(const Button2D& b) {
        // The frame comes first so that draw_rect is current after a list was rebuilt. The click
        // goes to the middle of the rectangle: corners 100 and 155 give 127.
        frame();
        click((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
    }
    // The position of the button of that kind in a list; 0 when none.
    static i32 find(const DynArray& list, i16 kind) {
        // Lists count from 1, which leaves 0 free to mean that no button has the kind.
        for (i32 n = 1; n <= list.count; ++n)
            if (panel.button(list, n)->id == kind) return n;
        return 0;
    }
    // Both arguments are kinds, not positions. A failed ASSERT leaves only this helper, so a
    // caller that must not go on wraps the call in ASSERT_NO_FATAL_FAILURE.
    void choose(i16 category, i16 sub) {
        const i32 c = find(panel.categories, category);
        ASSERT_GT(c, 0) << "category " << category;
        // A category that is already selected is not clicked again, since even that click acts on
        // the city view and would end a placement.
        if (c != panel.category_sel) click_button(*panel.button(panel.categories, c));
        ASSERT_EQ(panel.category_kind(), category);
        // The sub-category is looked up after the category is settled, because the list searched
        // here belongs to the selected category.
        const i32 s = find(panel.subcategories, sub);
        ASSERT_GT(s, 0) << "sub-category " << sub;
        if (s != panel.subcategory_sel) click_button(*panel.button(panel.subcategories, s));
        ASSERT_EQ(panel.subcategory_kind(), sub);
    }
    // The panel reopened at another display preset, with `count` plain
    // entries in its list.
    void reopen_with_entries(i32 preset, i32 count) {
        // The flag is raised before the mode changes, so TearDown restores the preset even if a
        // later step fails.
        current_display_preset_changed = true;
        select_display_mode(preset);
        Frame2D::close(&panel);
        panel.open_on_display();
        panel.open_menu(kWholeRestaurantMenu);
        panel.show();
        // The entries are filled in last, replacing whatever list opening the menu has built.
        fill_entries(count);
    }
    static void fill_entries(i32 count) {
        // Only the entry list is replaced: the sub-category stays.
        for (i32 n = panel.entries.count; n >= 1; --n) mem_delete(panel.button(panel.entries, n));
        // The list holds pointers, so the buttons were deleted one by one before the list itself
        // is emptied.
        panel.entries.clear(false);
        for (i32 i = 0; i < count; ++i) {
            Button2D* b = mem_new<Button2D>();
            b->create_custom(0, 0, 0, 0, nullptr, {});
            // The ids fall from count to 1, the same descending order the real catalogue uses:
            // nine entries get 9, 8 and so on down to 1.
            b->id = i16(count - i);
            // The element type is the pointer to the button, so it is the address of that pointer
            // that is handed over.
            panel.entries.append(&b);
        }
        // The panel has to take up the new list before the selection, the first visible entry and
        // the scroll range are read.
        panel.entries_built();
    }
    static void expect_cell(i32 n, i32 x, i32 y, i32 w, i32 h) {
        const Button2D* b = panel.button(panel.entries, n);
        // The right and bottom edges in draw_rect are inclusive: a cell 56 wide at x = 352 ends at
        // 407, hence the - 1 below.
        EXPECT_EQ(b->draw_rect[0], x) << n;
        EXPECT_EQ(b->draw_rect[1], y) << n;
        EXPECT_EQ(b->draw_rect[2], x + w - 1) << n;
        EXPECT_EQ(b->draw_rect[3], y + h - 1) << n;
    }

    // The first room of that room type on the shown floor; null when none.
    static Room* room_of_kind(i32 room_type) {
        Floor* floor = city_view.shown_floor();
        // The floor is tested in the loop condition, so with no floor shown the loop never starts
        // and the result is null.
        for (i32 i = 1; floor && i <= floor->rooms.count; ++i)
            if (Room* room = floor->get_room(i); room && room->room_type == room_type) return room;
        return nullptr;
    }

    // Set by reopen_with_entries() and read by TearDown, so tests that keep the usual preset skip
    // the second layout.
    bool current_display_preset_changed = false;
};

// The game gives the first four room types their meanings by number; the
// sample's rooms of those numbers are what the panel calls them, and the
// sample's dining room is furnished from the whole restaurant's menu, with
// its tables and chairs.
TEST_F(InteriorPanelTest, TheSampleRoomsAreWhatThePanelCallsThem) {
    // Each room type number is paired with the function that returns its title, and the text is
    // fetched when it is compared.
    const std::pair<i32, const char* (*)()> titles[] = {
        {1, t_inter_interin_11}, {2, t_inter_interin_12}, {3, t_inter_interin_13}, {4, t_inter_interin_15}};
    for (const auto& [type, title] : titles) EXPECT_STREQ(room_res.display_name(type), title()) << type;

    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    Room* kitchen = room_of_kind(room_res.find("KITCHEN"));
    ASSERT_NE(kitchen, nullptr);
    city_view.select_room(kitchen->id);
    // A kitchen has a menu of its own, numbered like its room type, which is 1.
    EXPECT_EQ(panel.menu, 1) << "the kitchen's own menu";

    Room* dining = room_of_kind(room_res.find("DINING"));
    ASSERT_NE(dining, nullptr) << "the sample restaurant has a dining room";
    city_view.select_room(dining->id);
    // Unlike the kitchen, the dining room does not switch to a menu numbered by its room type but
    // uses the one for the whole restaurant.
    EXPECT_EQ(panel.menu, kWholeRestaurantMenu);
    ASSERT_NO_FATAL_FAILURE(choose(CATEGORY_FURNITURE, FURNI_SETS_1));
    const i32 table = item_set_res.find_set("TABLE2");  // the Italian restaurants' own
    ASSERT_GT(table, 0);
    bool offered = false;
    // For set kinds an entry's id is the set's number, so it can be compared with what find_set()
    // returned.
    for (i32 n = 1; n <= panel.entries.count; ++n) offered |= panel.button(panel.entries, n)->id == table;
    EXPECT_TRUE(offered) << "a table for two with its chairs";
    city_view.select_room(0);
}

// Every item and set the sample catalogue offers has its entry picture
// ("_" and its name): a missing one shows the name wrapped in the cell.
TEST_F(InteriorPanelTest, EverySampleEntryHasItsPicture) {
    // The names are collected instead of failing at the first one, so a single run reports all the
    // missing pictures, each once.
    std::set<std::string> missing;
    i32 entries = 0;
    for (i32 kind = FURNI_SETS_1; kind <= FURNI_LAST_KIND; ++kind) {
        // Textures and room types are neither items nor sets, so this check leaves them out.
        if (kind == FURNI_WALL_TEXTURES || kind == FURNI_FLOOR_TEXTURES || kind == FURNI_ROOMS) continue;
        // The count gives the range of numbers to try, not how many belong to the kind;
        // matches_kind() picks those out.
        for (i32 n = furni_res.count_of_kind(kind); n >= 1; --n) {
            if (!furni_res.matches_kind(kind, n)) continue;
            // Items the catalogue lists: placeable and marked for the catalogue.
            if (const ItemInfo* info = kind > FURNI_SETS_2 ? item_res.get_info(n) : nullptr) {
                // Set kinds leave info null and skip this test. An item needs both flags, so one
                // that is placeable but not marked for the catalogue is passed over.
                const ItemType* type = item_res.get_type(info->type);
                if (!type || !(type->flags & ITEM_FLAG_PLACEABLE) || !(type->flags & ITEM_FLAG_CATALOGUE)) continue;
            }
            const char* name = "";
            const char* description = "";
            furni_res.get_entry_texts(kind, n, &name, &description);
            ++entries;
            // An entry named Fern needs the picture _Fern. A texture that loads is released
            // straight away, so the check does not keep hold of it.
            const std::string picture = std::string("_") + name;
            if (TextureBase* t = texture_manager.load(picture.c_str(), 1, false, false))
                texture_manager.release(t);
            else
                missing.insert(name);
        }
    }
    // Without this an empty catalogue would pass, since nothing could be missing from it.
    EXPECT_GT(entries, 20) << "the sample catalogue";
    EXPECT_EQ(missing, std::set<std::string>{});
}

TEST_F(InteriorPanelTest, TheSmallestScreenShowsTwoRowsOfFourCellsAndWallsOneRowOfTallOnes) {
    // Nine entries are one more than the eight cells of two rows of four, so the list has to
    // scroll.
    reopen_with_entries(0, 9);
    const i32 x0 = panel.left + 352, y0 = panel.top + 40;
    const InteriorGrid g = panel.grid();
    EXPECT_EQ(g.rows, 2);
    EXPECT_EQ(g.columns, 4);
    // Cells are 56 pixels with a gap of 8, which makes the step 64. Entry 6 has column 5 % 4 = 1
    // and row 5 / 4 = 1, so it lies at x0 + 64, y0 + 64.
    for (i32 n = 1; n <= 8; ++n) expect_cell(n, x0 + 64 * ((n - 1) % 4), y0 + 64 * ((n - 1) / 4), 56, 56);
    // 9 entries at 4 columns: rows 0..2, the last showing entry 9 alone.
    EXPECT_EQ(panel.scrollbar.min, 0);
    EXPECT_EQ(panel.scrollbar.last_value(), 2);
    // Scrolling goes by whole rows: row 2 starts at entry 2 * 4 + 1 = 9, which moves to the grid's
    // first cell.
    panel.scroll_to(2);
    EXPECT_EQ(panel.first_visible, 9);
    expect_cell(9, x0, y0, 56, 56);

    choose(CATEGORY_RAW, FURNI_WALL_TEXTURES);
    // Choosing the wall textures brought in their own entries, so the nine plain ones are put in
    // again.
    fill_entries(9);
    EXPECT_EQ(panel.grid().rows, 1);
    // A tall cell covers two ordinary rows and the gap between them: 56 + 8 + 56 = 120.
    for (i32 n = 1; n <= 4; ++n) expect_cell(n, x0 + 64 * (n - 1), y0, 56, 120);
}

TEST_F(InteriorPanelTest, EveryCellLiesLeftOfTheScrollBarAtEveryPreset) {
    for (i32 preset = 0; preset < kDisplayModePresets; ++preset) {
        SCOPED_TRACE(preset);
        // The loop below asks for a button for each visible cell, so the list must hold at least
        // as many entries as the largest grid shows.
        reopen_with_entries(preset, 60);
        const InteriorGrid g = panel.grid();
        // The preset's record names the columns it would like; the panel may use fewer where they
        // would run into the scroll bar.
        const i32 record = get_display_mode(preset)->interior_columns;
        // Where the record's columns fit they are all kept.
        if (g.x0 + record * 64 - 8 <= panel.right - 28) {
            EXPECT_EQ(g.columns, record);
        }
        for (i32 n = 1; n <= g.visible(); ++n) {
            const Button2D* b = panel.button(panel.entries, n);
            // The right edge is inclusive, so the last pixel column a cell may use is panel.right
            // - 28.
            EXPECT_LT(b->draw_rect[2], panel.right - 27) << "cell " << n;
            EXPECT_LE(b->draw_rect[3], panel.bottom) << "cell " << n;
        }
    }
}

TEST_F(InteriorPanelTest, EntriesComeInDescendingCatalogueOrderWithTheFirstSelected) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    EXPECT_EQ(panel.menu, InteriorPanel::menu_of_selection());
    struct Row {
        i16 category, sub;
    };
    // The three rows cover the different sources of entries: room types, textures and items.
    for (const Row& row :
         {Row{CATEGORY_RAW, FURNI_ROOMS}, Row{CATEGORY_RAW, FURNI_WALL_TEXTURES}, Row{CATEGORY_LIGHTING, 9}}) {
        SCOPED_TRACE(row.sub);
        ASSERT_NO_FATAL_FAILURE(choose(row.category, row.sub));
        ASSERT_GT(panel.entries.count, 0) << "the sample catalogue lists some";
        EXPECT_EQ(panel.entry_sel, 1);
        EXPECT_EQ(panel.first_visible, 1);
        EXPECT_TRUE(panel.button(panel.entries, 1)->down);
        for (i32 n = 2; n <= panel.entries.count; ++n) {
            // The comparison is strict, so it also rules out the same entry being listed twice.
            EXPECT_LT(panel.button(panel.entries, n)->id, panel.button(panel.entries, n - 1)->id);
            EXPECT_FALSE(panel.button(panel.entries, n)->down);
        }
        // The highest number that passes the filters is first.
        for (i32 k = furni_res.count_of_kind(row.sub); k > panel.button(panel.entries, 1)->id; --k)
            EXPECT_FALSE(furni_res.matches_kind(row.sub, k) &&
                         furni_res.fits_cuisine(row.sub, k, rome->cuisine_class) &&
                         furni_res.is_available(row.sub, k, kWholeRestaurantMenu, rome->firm_type,
                                                city_view.shown_floor_number(), rome->storeys, false) &&
                         furni_res.is_offered_to(row.sub, k, nullptr, 0, true))
                << "entry " << k << " was left out";
    }
}

TEST_F(InteriorPanelTest, AnEmptyListHasNoSelectionAndAScrollBarThatCannotMove) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    fill_entries(0);
    // Positions count from 1, so 0 stands for no selection and no first entry.
    EXPECT_EQ(panel.entry_sel, 0);
    EXPECT_EQ(panel.first_visible, 0);
    EXPECT_EQ(panel.entry_number(), 0);
    panel.scrollbar.set_value(3);
    EXPECT_EQ(panel.scrollbar.value, 0);
    // The row asked for does not exist, and first_visible must stay 0 instead of being worked out
    // from the row number.
    panel.scroll_to(3);
    EXPECT_EQ(panel.first_visible, 0);
    // Drawing and clicking the empty grid are harmless.
    frame();
    click(panel.left + 380, panel.top + 60);
    EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT);
}

TEST_F(InteriorPanelTest, AnItemEntryStartsPlacementAndASecondClickMakesANewPreview) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    ASSERT_NO_FATAL_FAILURE(choose(CATEGORY_LIGHTING, 10));
    ASSERT_GT(panel.entries.count, 0);
    // The last entry is taken because the first is selected from the start; with more than one
    // entry, entry_sel has to move for the test to pass.
    const i32 n = panel.entries.count;
    const i16 info = panel.button(panel.entries, n)->id;
    click_button(*panel.button(panel.entries, n));
    EXPECT_EQ(city_view.mode, CITY_MODE_ADD_ITEM);
    EXPECT_EQ(city_view.held_item, info);
    EXPECT_EQ(panel.entry_sel, n);
    EXPECT_TRUE(panel.button(panel.entries, n)->down);
    ASSERT_NE(city_view.preview_actor, nullptr);
    // The count is taken with the first preview already in the list. After the second pick it must
    // be the same: one actor gone, one added.
    const i32 actors_before = city_view.actor_list->count();

    click_button(*panel.button(panel.entries, n));
    EXPECT_EQ(city_view.mode, CITY_MODE_ADD_ITEM);
    ASSERT_NE(city_view.preview_actor, nullptr) << "a new preview for the second pick";
    EXPECT_EQ(city_view.actor_list->count(), actors_before) << "the old preview was deleted";

    // A category click ends the placement.
    click_button(*panel.button(panel.categories, panel.category_sel));
    EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT);
    EXPECT_EQ(city_view.preview_actor, nullptr);
}

TEST_F(InteriorPanelTest, ToolsSetTheirModesAndSetAndRoomEntriesTheirs) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    // Each row holds a pointer to a button member of the panel, so one loop can click the four
    // tools and compare the mode each sets.
    struct Row {
        Button2D InteriorPanel::*tool;
        i8 mode;
    };
    for (const Row& row : {Row{&InteriorPanel::adjust_item_button, CITY_MODE_MOVE_ITEM},
                           Row{&InteriorPanel::delete_item_button, CITY_MODE_DELETE_ITEM},
                           Row{&InteriorPanel::adjust_room_button, CITY_MODE_ADJUST_ROOM},
                           Row{&InteriorPanel::delete_room_button, CITY_MODE_DELETE_ROOM}}) {
        click_button(panel.*row.tool);
        EXPECT_EQ(city_view.mode, row.mode);
        // The pressed look follows the city view's mode, so a frame is run before it is read.
        frame();
        EXPECT_TRUE((panel.*row.tool).down) << "the tool of the mode shows pressed";
    }
    const i32 furniture = find(panel.categories, CATEGORY_FURNITURE);
    ASSERT_GT(furniture, 0);
    click_button(*panel.button(panel.categories, furniture));
    ASSERT_GT(panel.entries.count, 0);
    // The first entry is already selected, yet a click on it still has to start the placement.
    click_button(*panel.button(panel.entries, 1));
    EXPECT_EQ(city_view.mode, CITY_MODE_ADD_ITEM_SET);
    EXPECT_EQ(city_view.held_item_set, panel.entry_number());
    EXPECT_NE(city_view.set_actors[0], nullptr);

    // A room type: mode 7 with that type; the clicked entry is the selected one.
    ASSERT_NO_FATAL_FAILURE(choose(CATEGORY_RAW, FURNI_ROOMS));
    // The third entry is clicked next, so the list must reach that far.
    ASSERT_GE(panel.entries.count, 3);
    click_button(*panel.button(panel.entries, 3));
    EXPECT_EQ(city_view.mode, CITY_MODE_ADD_ROOM);
    EXPECT_EQ(city_view.new_room_type, panel.button(panel.entries, 3)->id);
    EXPECT_EQ(panel.entry_sel, 3);
    EXPECT_TRUE(panel.button(panel.entries, 3)->down);
    // The first entry was selected when the list was built; picking another must release it.
    EXPECT_FALSE(panel.button(panel.entries, 1)->down);
}

TEST_F(InteriorPanelTest, AWallEntryChangesTheWallsAtOnceWithoutAModeChange) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    // With no room selected the texture goes to the whole floor, which is why the floor's own
    // wall_texture is read below.
    ASSERT_EQ(panel.menu, kWholeRestaurantMenu);
    ASSERT_NO_FATAL_FAILURE(choose(CATEGORY_RAW, FURNI_WALL_TEXTURES));
    Floor* floor = city_view.shown_floor();
    // The search stops at the first texture the floor does not have yet; picking the current one
    // would show no change.
    i32 other = 0;
    for (i32 n = 1; n <= panel.entries.count && !other; ++n)
        if (panel.button(panel.entries, n)->id != floor->wall_texture) other = n;
    ASSERT_GT(other, 0) << "the sample offers a second wall texture";
    const i16 texture = panel.button(panel.entries, other)->id;
    click_button(*panel.button(panel.entries, other));
    EXPECT_EQ(floor->wall_texture, texture);
    EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT);
    EXPECT_EQ(panel.entry_sel, other);
    // The same again changes nothing.
    click_button(*panel.button(panel.entries, other));
    EXPECT_EQ(floor->wall_texture, texture);
}

TEST_F(InteriorPanelTest, SelectingARoomSwitchesToItsMenuAndEscapeClosesThePanelOnly) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    Room* room = room_of_kind(room_res.find("KITCHEN"));
    ASSERT_NE(room, nullptr) << "the restaurant has a kitchen";
    city_view.select_room(room->id);
    EXPECT_EQ(panel.menu, room->room_type);
    // A change of menu starts again at its first category.
    EXPECT_EQ(panel.category_sel, 1);
    city_view.select_room(0);
    EXPECT_EQ(panel.menu, kWholeRestaurantMenu);

    // A tool is switched on first, so that one Escape has both a mode to leave and a panel to
    // close.
    click_button(panel.adjust_item_button);
    ASSERT_EQ(city_view.mode, CITY_MODE_MOVE_ITEM);
    // 27 is the key code of Escape.
    key(27);
    EXPECT_FALSE(panel.visible);
    EXPECT_EQ(city_view.mode, CITY_MODE_INSPECT);
    EXPECT_FALSE(option_menu.visible) << "the Escape went no further";
    // Interior follows the catalogue: one click opens it again.
    frame();
    EXPECT_FALSE(bot_menu_bar.buttons[ControlBar::INTERIOR].down);
    click(bot_menu_bar.buttons[ControlBar::INTERIOR]);
    EXPECT_TRUE(panel.visible);
}

TEST_F(InteriorPanelTest, ThePreviewFitsTheSetsSizeFromCloserAndKeepsItsTurn) {
    ASSERT_NO_FATAL_FAILURE(open_catalogue());
    const i32 furniture = find(panel.categories, CATEGORY_FURNITURE);
    ASSERT_GT(furniture, 0);
    click_button(*panel.button(panel.categories, furniture));
    ASSERT_GT(panel.entries.count, 0);
    const SetInfo* set = interior_set(panel.entry_number());
    ASSERT_NE(set, nullptr);
    // The expected radius is the sum over the set's members, not the largest one. A member without
    // an item record or a model adds nothing.
    float radii = 0.0f;
    for (i32 m = 0; m < set->item_count; ++m)
        if (ItemInfo* info = item_res.get_info(set->items[m].item))
            if (ActorDef* model = info->get_model()) radii += model->model->radius;
    EXPECT_FLOAT_EQ(panel.fit_radius, radii);
    EXPECT_EQ(panel.fit_start, 200.0f);
    // Sets start at 200 and the distance does not go below 20. In steps of 5 that is (200 - 20) /
    // 5 + 1 = 37 measurements at most.
    EXPECT_LE(panel.fit_steps, 37);
    EXPECT_NE(panel.set_actors[0], nullptr);

    CameraParams before;
    panel.preview_view->get_camera(&before);
    // An argument of 1000 lowers the heading by 0.3. The camera is read before and after, so the
    // starting heading does not matter.
    panel.turn_preview(1000);
    CameraParams turned;
    panel.preview_view->get_camera(&turned);
    EXPECT_NEAR(turned.heading, before.heading - 0.3f, 1e-4f);
    ASSERT_NO_FATAL_FAILURE(choose(CATEGORY_LIGHTING, 10));
    CameraParams after;
    panel.preview_view->get_camera(&after);
    EXPECT_FLOAT_EQ(after.heading, turned.heading) << "a new entry keeps the yaw";
    // A single item starts farther away than a set, at 300 instead of 200, and is shown through
    // preview_actor, not set_actors.
    EXPECT_EQ(panel.fit_start, 300.0f);
    ASSERT_NE(panel.preview_actor, nullptr);
}

i32 fixed_length(void* length, float) { return *static_cast<i32*>(length); }

TEST(InteriorPreviewFit, ATinyModelStopsAtTwentyAfterFiftySevenSteps) {
    // A length of 3 is too small at any distance, so the search runs to its lower limit: from 300
    // to 20 in steps of 5 is 56 moves, or 57 measurements.
    i32 length = 3, steps = 0;
    EXPECT_EQ(fit_preview_distance(300.0f, fixed_length, &length, &steps), 20.0f);
    EXPECT_EQ(steps, 57);
    // A length of 67 is enough at the first measurement, so the starting distance comes back
    // unchanged.
    length = 67;
    EXPECT_EQ(fit_preview_distance(300.0f, fixed_length, &length, &steps), 300.0f);
    EXPECT_EQ(steps, 1);
}

TEST_F(InteriorPanelTest, TheInformationAreaAveragesRatingsAndPricesTheLiftsTopEnd) {
    // Ratings: an item shows its first non-zero two of the first three; a
    // set the running mean of the members that have each.
    const i32 table = item_res.find_info_by_name("DiningTable"), chair = item_res.find_info_by_name("DiningChair"),
              plant = item_res.find_info_by_name("Fern");
    // One factor of 0 makes the product 0, so a single check covers all three lookups.
    ASSERT_GT(table * chair * plant, 0);
    // These are references into the game's item table, so the ratings written below change the
    // items themselves.
    ItemInfo& a = *item_res.get_info(table);
    ItemInfo& b = *item_res.get_info(chair);
    ItemInfo& c = *item_res.get_info(plant);
    // The copies are written back after the loop. In between the test uses EXPECT, not ASSERT,
    // because leaving early would keep the changed ratings in the table.
    const ItemInfo keep_a = a, keep_b = b, keep_c = c;
    struct Row {
        i16 a[4], b[4], c[4];
        i32 count, which0, value0, which1, value1;
    };
    // In the first row the chair's 0 is left out of the mean: (50 + 71) / 2 = 60.5, shown as 60.
    // In the second, equal members keep 40 and 80, and the fourth value is ignored. In the third,
    // only the fourth value is set, so nothing is shown.
    const Row rows[] = {
        {{50, 0, 0, 0}, {0, 0, 0, 0}, {71, 0, 0, 0}, 1, 0, 60, 0, 0},
        {{0, 40, 80, 10}, {0, 40, 80, 10}, {0, 40, 80, 10}, 2, 1, 40, 2, 80},
        {{0, 0, 0, 90}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0, 0},
    };
    SetInfo set{};
    set.item_count = 3;
    set.items[0].item = i16(table);
    set.items[1].item = i16(chair);
    set.items[2].item = i16(plant);
    for (const Row& row : rows) {
        // The arrays decay to pointers inside the pairs, so r walks the four ratings of whichever
        // member is being written.
        for (auto [info, r] : {std::pair{&a, row.a}, std::pair{&b, row.b}, std::pair{&c, row.c}}) {
            info->comfort = r[0], info->decoration = r[1], info->music = r[2], info->fourth_value = r[3];
        }
        const InteriorRatings shown = InteriorPanel::set_ratings(set);
        EXPECT_EQ(shown.count, row.count);
        // which and value are compared only as far as count reaches; the zeros in the table's
        // unused columns are fillers.
        if (row.count > 0) {
            EXPECT_EQ(shown.which[0], row.which0);
            EXPECT_EQ(shown.value[0], row.value0);
        }
        if (row.count > 1) {
            EXPECT_EQ(shown.which[1], row.which1);
            EXPECT_EQ(shown.value[1], row.value1);
        }
        // Only the second row shows two ratings, and there the table item holds 0, 40, 80 and 10,
        // so the first two that are not zero are 40 and 80.
        if (row.count == 2) {
            const InteriorRatings single = InteriorPanel::item_ratings(a);
            EXPECT_EQ(single.count, 2);
            EXPECT_EQ(single.value[0], 40);
            EXPECT_EQ(single.value[1], 80);
        }
    }
    a = keep_a, b = keep_b, c = keep_c;

    const ItemInfo* top = item_res.get_info(item_res.find_info_by_name("FoodLiftTop"));
    const ItemInfo* bottom = item_res.get_info(item_res.find_info_by_name("FoodLift"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    // The case depends on the top end having no price of its own; the panel then shows the price
    // of the bottom end.
    ASSERT_EQ(top->price, 0.0f);
    EXPECT_EQ(InteriorPanel::item_price(*top), i32(bottom->price));
    // The bottom end shows its own price, cut to a whole number in the same way.
    EXPECT_EQ(InteriorPanel::item_price(*bottom), i32(bottom->price));
}

}  // namespace
