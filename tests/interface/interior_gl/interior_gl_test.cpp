// The interior catalogue for real on the GL backend at 1024 x 768, over the
// free game's new restaurant in Paris: the strip on its cream and navy
// background with the ceiling lamp's picture in a gold-framed cell and the
// lamp itself turning in the preview box; the walls in tall cells with the
// chosen texture as the swatch; the reception desk's card; an entry without
// a picture as its name in white on the navy grid. The pictures go to VANTRELLO_IMAGE_DIR. Skipped
// where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/ui2d/bitmap_set.h"
#include "game/cityview/city_view.h"
#include "game/res/furni_res.h"
#include "interface/hud/top_menu_bar.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/res/perform_group_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/interior/performance_panels.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

i32 red_of(u32 c) { return i32((c >> 16) & 0xFF); }
i32 green_of(u32 c) { return i32((c >> 8) & 0xFF); }
i32 blue_of(u32 c) { return i32(c & 0xFF); }
bool close_to(u32 a, u32 b, i32 tolerance = 10) {
    return std::abs(red_of(a) - red_of(b)) <= tolerance && std::abs(green_of(a) - green_of(b)) <= tolerance &&
           std::abs(blue_of(a) - blue_of(b)) <= tolerance;
}
bool white(u32 c) { return red_of(c) > 200 && green_of(c) > 200 && blue_of(c) > 200; }

// The sample strip's colours (data/src/pictures/interior.txt).
constexpr u32 kCream = 0xF3EAD2, kNavy = 0x1F2A3A, kSelected = 0xFFCC00, kLampCard = 0xC0A030, kDeskCard = 0x7A5A3A;

InteriorPanel& strip = interior_panel;

class InteriorGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        top_menu_bar.next_restaurant();
        ASSERT_NE(city_view.shown_floor(), nullptr);
        interior_panel_res.load("INTERIN");
        if (!strip.opened) strip.open_on_display();
        strip.open_menu(InteriorPanel::menu_of_selection());
        strip.show();
    }
    void TearDown() override {
        if (!on_gl) return;
        if (strip.visible) strip.close();
        Frame2D::close(&strip);
        interior_panel_res.free();
        FreeGameGlTest::TearDown();
    }
    // The category and sub-category chosen as their clicks choose them.
    static bool choose(i16 category, i16 sub) {
        for (i32 c = 1; c <= strip.categories.count; ++c)
            if (strip.button(strip.categories, c)->id == category) strip.category_sel = i16(c);
        if (strip.category_kind() != category) return false;
        strip.build_subcategories(false);
        for (i32 s = 1; s <= strip.subcategories.count; ++s)
            if (strip.button(strip.subcategories, s)->id == sub) strip.subcategory_sel = i16(s);
        if (strip.subcategory_kind() != sub) return false;
        for (i32 c = 1; c <= strip.categories.count; ++c)
            strip.button(strip.categories, c)->down = c == strip.category_sel;
        for (i32 s = 1; s <= strip.subcategories.count; ++s)
            strip.button(strip.subcategories, s)->down = s == strip.subcategory_sel;
        strip.build_entries();
        strip.build_preview();
        return strip.entries.count > 0;
    }
    Firm* firm = nullptr;
};

TEST_F(InteriorGlTest, TheCeilingLampInItsFramedCellAndTurningInThePreview) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_TRUE(choose(CATEGORY_LIGHTING, 10)) << "the lamps on the floor";
    const i32 x1 = strip.left, y1 = strip.top;
    std::vector<u32> px = picture("interior_lamp");
    EXPECT_TRUE(close_to(at(px, x1 + 6, y1 + 175), kCream)) << std::hex << at(px, x1 + 6, y1 + 175);
    EXPECT_TRUE(close_to(at(px, x1 + 100, y1 + 10), kNavy)) << "the title band";
    EXPECT_GT(count(px, x1 + 13, y1 + 4, x1 + 110, y1 + 16, white), 15) << "the menu's title";
    // The lamp's card fills the first cell, framed in gold as the choice.
    const Button2D* cell = strip.button(strip.entries, 1);
    const i32 cx = cell->draw_rect[0], cy = cell->draw_rect[1];
    EXPECT_EQ(cx, x1 + 352);
    EXPECT_TRUE(close_to(at(px, cx + 28, cy + 20), kLampCard)) << std::hex << at(px, cx + 28, cy + 20);
    EXPECT_TRUE(close_to(at(px, cx + 28, cy), kSelected, 20)) << std::hex << at(px, cx + 28, cy);
    // The preview box is navy where the lamp is not: the model covers part of it.
    const i32 covered = count(px, x1 + 19, y1 + 43, x1 + 106, y1 + 130, [](u32 c) { return !close_to(c, kNavy, 12); });
    EXPECT_GT(covered, 100) << "the lamp shows in the preview";
    EXPECT_LT(covered, 88 * 88) << "over the box's navy";
    // The description in the information area.
    EXPECT_GT(count(px, x1 + 120, y1 + 40, x1 + 319, y1 + 70, white), 20) << "the description";
}

// The decoration menu's floor line, where the first lesson sends the player
// for a fireplace: both fireplaces show their cards among its cells.
TEST_F(InteriorGlTest, TheFloorDecorationsOfferTheFireplaces) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_TRUE(choose(CATEGORY_DECORATION, FURNI_FLOOR_ITEMS));
    std::vector<u32> px = picture("interior_fireplaces");
    // The sample cards' colours (data/src/pictures/interior.txt).
    const struct {
        const char* item;
        u32 card;
    } kCards[] = {{"Fireplace", 0x96462F}, {"StoveFire", 0x2A2A2E}};
    for (const auto& c : kCards) {
        const Button2D* cell = nullptr;
        for (i32 e = 1; e <= strip.entries.count; ++e)
            if (strip.button(strip.entries, e)->id == item_res.find_info_by_name(c.item))
                cell = strip.button(strip.entries, e);
        ASSERT_NE(cell, nullptr) << c.item << " is in the list";
        const u32 at_card = at(px, cell->draw_rect[0] + 28, cell->draw_rect[1] + 20);
        EXPECT_TRUE(close_to(at_card, c.card)) << c.item << " " << std::hex << at_card;
    }
}

TEST_F(InteriorGlTest, WallsInTallCellsWithTheTextureAsSwatchAndANameWithoutPicture) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_TRUE(choose(CATEGORY_RAW, FURNI_WALL_TEXTURES));
    const i32 x1 = strip.left, y1 = strip.top;
    std::vector<u32> px = picture("interior_walls");
    const Button2D* cell = strip.button(strip.entries, 1);
    ASSERT_EQ(cell->draw_rect[3] - cell->draw_rect[1] + 1, 120);
    const u32 texel = at(px, cell->draw_rect[0] + 28, cell->draw_rect[1] + 100);
    EXPECT_FALSE(close_to(texel, kNavy)) << "the texture fills the tall cell";
    EXPECT_TRUE(close_to(at(px, cell->draw_rect[0] + 28, cell->draw_rect[3] + 4), kNavy)) << "the gap below";
    // The swatch shows the same wall in the picture box.
    EXPECT_GT(count(px, x1 + 17, y1 + 41, x1 + 108, y1 + 132, [](u32 c) { return !close_to(c, kNavy, 12); }), 80 * 80)
        << "the swatch fills the picture box";

    // The reception desk shows its own card: the desk's brown top.
    ASSERT_TRUE(choose(CATEGORY_OTHER, 12)) << "the reception desk";
    px = picture("interior_reception_desk");
    Button2D* desk = strip.button(strip.entries, 1);
    const i32 dx = desk->draw_rect[0], dy = desk->draw_rect[1];
    EXPECT_EQ(desk->caption[0], '_') << "found by its picture";
    EXPECT_TRUE(close_to(at(px, dx + 28, dy + 28), kDeskCard)) << std::hex << at(px, dx + 28, dy + 28);

    // An entry whose picture is missing is looked up once, then shown by name.
    std::snprintf(desk->caption, sizeof desk->caption, "%s", "_NoSuchDesk");
    px = picture("interior_framed_name");
    EXPECT_EQ(desk->caption[0], '-') << "looked up once, then shown by name";
    EXPECT_GT(count(px, dx + 3, dy + 3, dx + 52, dy + 52, white), 20) << "the name in white";
    EXPECT_TRUE(close_to(at(px, dx + 28, dy), kSelected, 20)) << "the chosen cell's frame";
}

}  // namespace

namespace {

// The item detail panel's views over the same restaurant, its table, lamp
// and reception desk placed for the pictures.
class ItemDetailGlTest : public InteriorGlTest {
protected:
    void SetUp() override {
        InteriorGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        strip.close();
        item_detail_panel_res.load("IDETAIIN");
        if (!item_detail_panel.opened) Frame2D::open(&item_detail_panel, -1, -1, 0, 0, 0, 1, 0);
        floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
    }
    void TearDown() override {
        if (!on_gl) return;
        if (item_detail_panel.visible) item_detail_panel.close();
        Frame2D::close(&item_detail_panel);
        item_detail_panel_res.free();
        InteriorGlTest::TearDown();
    }
    i32 place(const char* name, i32 x, i32 y) {
        return floor->add_item(item_res.find_info_by_name(name), 0, x, y, false, true);
    }
    // The panel's virtual point on the screen.
    static i32 sx(i32 x) { return x * W / 640; }
    static i32 sy(i32 y) { return y * H / 480; }
    Floor* floor = nullptr;
};

TEST_F(ItemDetailGlTest, TheTableLampAndDeskViews) {
    if (!on_gl) GTEST_SKIP();
    const i32 set = item_set_res.find_set("TABLE2");
    ASSERT_GT(set, 0);
    const i32 cx = floor->width / 2, cy = floor->height / 2;
    ASSERT_GT(floor->add_item_set(set, 0, cx - 2, cy - 2, false, true), 0);
    Item* table = nullptr;
    for (i32 i = 1; i <= floor->all_items.count && !table; ++i)
        if (Item* it = floor->get_item(i); it && it->type == ITEM_TYPE_DINING_TABLE) table = it;
    ASSERT_NE(table, nullptr);
    struct View {
        i32 mode;
        i32 item;
        const char* picture;
    };
    const i32 lamp = place("CeilingLamp", cx + 3, cy + 3), desk = place("ReceptionDesk", cx - 4, cy + 3);
    ASSERT_GT(lamp * desk, 0);
    for (const View& v : {View{ItemDetailPanel::MODE_TABLE, table->id, "item_detail_table"},
                          View{ItemDetailPanel::MODE_LIGHT, lamp, "item_detail_light"},
                          View{ItemDetailPanel::MODE_OTHER, desk, "item_detail_other"}}) {
        SCOPED_TRACE(v.picture);
        panels().open_item_panel(v.mode, v.item);
        ASSERT_TRUE(item_detail_panel.visible);
        if (v.mode == ItemDetailPanel::MODE_TABLE) item_detail_panel.amenity_sel = 1;
        std::vector<u32> px = picture(v.picture);
        EXPECT_TRUE(close_to(at(px, sx(12), sy(200)), kCream)) << std::hex << at(px, sx(12), sy(200));
        EXPECT_TRUE(close_to(at(px, sx(150), sy(40)), kNavy)) << "the title band";
        EXPECT_GT(count(px, sx(24), sy(35), sx(120), sy(48), white), 15) << "the title";
        // The object turns in its navy box.
        const i32 bx1 = v.mode == ItemDetailPanel::MODE_TABLE ? 26 : 68,
                  by1 = v.mode == ItemDetailPanel::MODE_TABLE ? 74 : 102;
        const i32 bx2 = v.mode == ItemDetailPanel::MODE_TABLE ? 222 : 180,
                  by2 = v.mode == ItemDetailPanel::MODE_TABLE ? 182 : 214;
        EXPECT_GT(count(px, sx(bx1), sy(by1), sx(bx2), sy(by2), [](u32 c) { return !close_to(c, kNavy, 12); }), 200)
            << "the model in the preview";
        item_detail_panel.close();
    }
}

// The amenities' icons: the chosen one's in its frame on the table view,
// and each row's in the open list, their cards' colours scaled into the boxes.
TEST_F(ItemDetailGlTest, TheAmenitiesShowTheirIcons) {
    if (!on_gl) GTEST_SKIP();
    const i32 set = item_set_res.find_set("TABLE2");
    ASSERT_GT(set, 0);
    ASSERT_GT(floor->add_item_set(set, 0, floor->width / 2 - 2, floor->height / 2 - 2, false, true), 0);
    Item* table = nullptr;
    for (i32 i = 1; i <= floor->all_items.count && !table; ++i)
        if (Item* it = floor->get_item(i); it && it->type == ITEM_TYPE_DINING_TABLE) table = it;
    ASSERT_NE(table, nullptr);
    panels().open_item_panel(ItemDetailPanel::MODE_TABLE, table->id);
    ASSERT_TRUE(item_detail_panel.visible);
    ASSERT_GE(item_detail_panel.amenities.count, 3) << "no amenity and the two sample amenities";
    // The sample cards' colours (data/src/pictures/interior.txt).
    const auto card = [](const ItemInfo* info) -> u32 {
        if (!info) return 0;
        if (!std::strcmp(info->name, "TableFlowers")) return 0xCA4A6A;
        if (!std::strcmp(info->name, "TableCandle")) return 0xE0C060;
        return 0;
    };
    item_detail_panel.amenity_sel = 1;
    const u32 chosen = card(item_detail_panel.chosen_amenity());
    ASSERT_NE(chosen, 0u) << "a sample amenity is chosen";
    std::vector<u32> px = picture("item_detail_amenity_icon");
    EXPECT_TRUE(close_to(at(px, sx(48), sy(322)), chosen, 24)) << std::hex << at(px, sx(48), sy(322));
    item_detail_panel.amenity_list_open = 1;
    px = picture("item_detail_amenity_list");
    for (i32 r = 1; r <= 2; ++r) {
        const auto* a = static_cast<const ItemDetailPanel::Amenity*>(item_detail_panel.amenities.get(r + 1));
        const u32 colour = card(item_res.get_info(a->info));
        ASSERT_NE(colour, 0u);
        const i32 y = 325 + 53 * r;
        EXPECT_TRUE(close_to(at(px, sx(86), sy(y + 17)), colour, 24))
            << "row " << r << " " << std::hex << at(px, sx(86), sy(y + 17));
    }
    item_detail_panel.close();
}

}  // namespace

namespace {

// The stage's panels over the same restaurant: a small stage with the
// singer engaged, then the choice of a group for it.
class StagePanelsGlTest : public ItemDetailGlTest {
protected:
    void SetUp() override {
        ItemDetailGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        performance_panel_res.load("PERFIN");
        if (!perf_detail_panel.opened) Frame2D::open(&perf_detail_panel, -1, -1, 0, 0, 0, 1, 0);
        if (!performance_panel.opened) Frame2D::open(&performance_panel, -1, -1, 0, 0, 0, 1, 0);
    }
    void TearDown() override {
        if (!on_gl) return;
        if (perf_detail_panel.visible) perf_detail_panel.close();
        if (performance_panel.visible) performance_panel.close();
        Frame2D::close(&perf_detail_panel);
        Frame2D::close(&performance_panel);
        performance_panel_res.free();
        ItemDetailGlTest::TearDown();
    }
};

TEST_F(StagePanelsGlTest, ThePerformerWithHerShowTimeAndTheChoiceOfGroups) {
    if (!on_gl) GTEST_SKIP();
    const i32 id = place("SmallStage", floor->width / 2 - 2, floor->height / 2 - 2);
    ItemStage* stage = item_array.get(id) ? item_array.get(id)->as_stage() : nullptr;
    ASSERT_NE(stage, nullptr);
    const i32 singer = perform_group_res.find_group("CHANSON"), trio = perform_group_res.find_group("JAZZTRIO");
    group_array.player()->add_perform_group_type(i16(singer));
    group_array.player()->add_perform_group_type(i16(trio));
    stage->assign_perform_group(firm->add_perform_group(singer));
    ASSERT_NE(stage->get_perform_group(), nullptr);
    panels().open_item_panel(4, id);
    ASSERT_TRUE(perf_detail_panel.visible);
    std::vector<u32> px = picture("performer_detail");
    EXPECT_TRUE(close_to(at(px, sx(100), sy(40)), kNavy)) << "the title bar";
    EXPECT_GT(count(px, sx(28), sy(72), sx(227), sy(183), [](u32 c) { return !close_to(c, kNavy, 12); }), 200)
        << "the stage turns in its box";
    // The stars in gold under the fee, the show time in its white box.
    EXPECT_GT(count(px, sx(30), sy(310), sx(120), sy(360), [](u32 c) { return close_to(c, 0xF5D142, 30); }), 20)
        << "the singer's stars";
    perf_detail_panel.close();

    performance_panel.open(i16(id));
    ASSERT_TRUE(performance_panel.visible);
    ASSERT_EQ(performance_panel.rows.count, 2) << "no group and the trio";
    performance_panel.selected = 2;
    performance_panel.place_rows();
    px = picture("group_choice");
    const i32 left = performance_panel.left;
    EXPECT_TRUE(close_to(at(px, sx(left + 30), sy(140)), kNavy)) << "the header row";
    EXPECT_TRUE(close_to(at(px, sx(left + 200), sy(160)), 0xFFFFFF, 20)) << "the no-group row in white";
    EXPECT_TRUE(close_to(at(px, sx(left + 200), sy(176)), 0xF5D142, 30)) << "the chosen trio in gold";
    EXPECT_GT(count(px, sx(left + 16), sy(151), sx(left + 130), sy(168), [](u32 c) { return close_to(c, 0, 60); }), 10)
        << "the no-group row's text in black";
}

}  // namespace

namespace {

// The catalogue at 640 x 480: the strip's record puts it at (8, 256), four
// columns of cells left of the scroll bar.
class InteriorGl640Test : public InteriorGlTest {
protected:
    static constexpr i32 kW = 640, kH = 480;
    InteriorGl640Test() {
        width = kW;
        height = kH;
    }
    std::vector<u32> small_picture(const char* name) {
        draw_frames();
        std::vector<u32> px = read_back_buffer(kW, kH, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
};

TEST_F(InteriorGl640Test, TheLampAndTheWallsOnTheSmallestScreen) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_EQ(strip.left, 8);
    ASSERT_EQ(strip.top, 256);
    ASSERT_TRUE(choose(CATEGORY_LIGHTING, 10));
    std::vector<u32> px = small_picture("interior_lamp_640");
    auto pixel = [&](i32 x, i32 y) { return px[size_t(y) * kW + size_t(x)]; };
    const Button2D* cell = strip.button(strip.entries, 1);
    EXPECT_TRUE(close_to(pixel(cell->draw_rect[0] + 28, cell->draw_rect[1] + 20), kLampCard));
    EXPECT_TRUE(close_to(pixel(strip.left + 100, strip.top + 10), kNavy)) << "the title band";
    EXPECT_LT(strip.grid().x0 + strip.grid().columns * 64 - 8, strip.right - 27) << "left of the scroll bar";

    ASSERT_TRUE(choose(CATEGORY_RAW, FURNI_WALL_TEXTURES));
    px = small_picture("interior_walls_640");
    const Button2D* wall = strip.button(strip.entries, 1);
    EXPECT_EQ(wall->draw_rect[3] - wall->draw_rect[1] + 1, 120);
    EXPECT_FALSE(close_to(pixel(wall->draw_rect[0] + 28, wall->draw_rect[1] + 100), kNavy)) << "the tall cell";
}

}  // namespace
