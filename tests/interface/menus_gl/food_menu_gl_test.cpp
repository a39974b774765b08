// The food-menu book and the beverage panel for real on the GL backend at
// 1024 x 768, over a free game in Paris with the player's new restaurant on
// show: the cover with the restaurant's name in the title font, a spread of
// dishes with the selected dish's price framed and its rating's stars, the
// set's page with its price and steps, and the beverage panel's lists with
// their ticks; and the leaf turning over the cover, showing the cover it
// lifts and then the first page it lays down. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL
// device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/device/texture.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "platform/clock.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/food_menu.txt): the
// CLASSIC background's cover and paper, the price frame, a star and the
// steps' green; the text colour is the background's (FDMNBG).
constexpr u32 kCover = 0x6E2A1E, kPaper = 0x4A2A22, kPriceFrame = 0xD9A441, kStar = 0xE0A010, kStepUp = 0x3A7D44;
constexpr u32 kTick = 0x1F8F2A, kCream = 0xF6E7B0;

class FoodMenuGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        city_view.selected_occupier = firm->id;
        menu = firm->get_food_menu();
        ASSERT_NE(menu, nullptr);
        // The company's recipes the restaurant can serve, up to three dishes, the first also in set 1.
        for (i32 r = 1; r <= recipe_array.size() && menu->dish_count() < 3; ++r) {
            Recipe* recipe = recipe_array.get(r);
            const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
            if (!def || !def->find_cuisine_class(firm->cuisine_class) || menu->find_dish(i16(r))) continue;
            menu->set_dish(i16(r), recipe->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        }
        ASSERT_GE(menu->dish_count(), 2);
        ASSERT_EQ(menu->add_item(1, menu->get_dish(1)->recipe_id, true), 1);
        food_menu_interface.open = 1;
        food_menu_interface.load_menu();
    }
    void TearDown() override {
        if (on_gl) {
            beverage_panel.close();
            food_menu_interface.close_subpanels();
            food_menu_interface.close();
        }
        PanelPictureTest::TearDown();
    }
    static i32 mid() { return FoodMenuPanel::mid(); }
    static i32 y0() { return FoodMenuPanel::y0(); }
    Firm* firm = nullptr;
    FoodMenu* menu = nullptr;
};

TEST_F(FoodMenuGlTest, TheCoverNamesTheRestaurantAndItsDiscount) {
    if (!on_gl) GTEST_SKIP();
    food_menu_interface.current_page = 0;
    menu->discount = 15;
    std::vector<u32> px = picture("food_menu_cover");
    EXPECT_TRUE(near(at(px, mid() + 40, y0() + 200), kCover)) << std::hex << at(px, mid() + 40, y0() + 200);
    EXPECT_GT(count(px, mid() + 35, y0() + 45, mid() + 230, y0() + 125, bright), 40)
        << "the name in the title font, in the background's light colour";
    EXPECT_GT(count(px, mid() + 60, y0() + 319, mid() + 210, y0() + 331, dark), 30) << "the discount line in black";
    EXPECT_TRUE(food_menu_interface.buttons[FoodMenuPanel::NEXT_PAGE].visible);
    EXPECT_FALSE(food_menu_interface.buttons[FoodMenuPanel::PREV_PAGE].visible);
}

TEST_F(FoodMenuGlTest, ASpreadOfDishesAndTheSetsPage) {
    if (!on_gl) GTEST_SKIP();
    FoodMenuPanel& book = food_menu_interface;
    ASSERT_EQ(book.current_page, 1);
    // The first line of the left page, selected: its price framed between its steps.
    MenuBookEntry* line = nullptr;
    for (i32 c = 1; c <= FoodMenuPanel::kFoodTypeCategories && !line; ++c)
        if (book.category(c).first_page == 1) line = book.entry(c, 1);
    ASSERT_NE(line, nullptr);
    line->selected = 1;
    std::vector<u32> px = picture("food_menu_dishes");
    EXPECT_TRUE(near(at(px, mid() - 260, y0() + 340), kPaper)) << std::hex << at(px, mid() - 260, y0() + 340);
    EXPECT_TRUE(near(at(px, mid() + 260, y0() + 340), kPaper)) << "the right page";
    const i32 x = line->left, y = line->top;
    EXPECT_EQ(x, mid() - 248) << "a left page's line";
    EXPECT_GT(count(px, x + 2, y, x + 217, y + 32, bright), 30) << "the dish's name";
    EXPECT_GT(count(px, x, y + 33, x + 236, y + 48, [](u32 c) { return near(c, kPriceFrame); }), 60)
        << "the price's frame";
    EXPECT_GT(count(px, x + 60, y + 35, x + 176, y + 47, bright), 15) << "the price readable inside it";
    EXPECT_TRUE(line->plus_button.visible && line->minus_button.visible);
    EXPECT_GT(count(px, x, y + 36, x + 236, y + 45, [](u32 c) { return near(c, kStar, 30); }), 5) << "its stars";
    // Each page's heading keeps to its band above the first line: a clear row lies between them.
    for (const i32 left : {mid() - 248, mid()}) {
        EXPECT_GT(count(px, left, y0() + 75, left + 248, y0() + 93, bright), 20) << "the heading at " << left;
        EXPECT_EQ(count(px, left, y0() + 94, left + 248, y0() + 94, bright), 0) << "under the heading at " << left;
    }

    // The set's page, its line selected: the price with its steps.
    book.deselect_all();
    book.current_page = i16(book.category(FoodMenuPanel::kSet1Category).first_page);
    MenuBookEntry* item = book.entry(FoodMenuPanel::kSet1Category, 1);
    ASSERT_NE(item, nullptr);
    item->selected = 1;
    px = picture("food_menu_set");
    EXPECT_GT(count(px, item->left + 2, item->top, item->left + 217, item->bottom, bright), 30) << "the item's name";
    const Button2D& up = book.buttons[FoodMenuPanel::SET1_UP];
    ASSERT_TRUE(up.visible);
    EXPECT_GT(count(px, up.draw_rect[0], up.draw_rect[1], up.draw_rect[2], up.draw_rect[3],
                    [](u32 c) { return near(c, kStepUp); }),
              50)
        << "the set price's step";
}

// The control strip's divider closes its label's box and stands clear of
// every control on the strip: no gold column of the strip runs above or below
// a button inside the strip (the title tab stood on the divider), and one
// stands between the label's box and the title font's left arrow. The tabs'
// labels read inside their faces.
TEST_F(FoodMenuGlTest, TheStripsDividerStandsClearOfItsControls) {
    if (!on_gl) GTEST_SKIP();
    FoodMenuPanel& book = food_menu_interface;
    const std::vector<u32> px = picture("food_menu_strip");
    const i32 x = FoodMenuPanel::x0(), top = y0() + 362, bottom = y0() + 411;  // inside the strip's edges
    const auto gold = [](u32 c) { return near(c, kPriceFrame, 16); };
    for (const FoodMenuPanel::ButtonId id :
         {FoodMenuPanel::TITLE_TAB, FoodMenuPanel::TEXT_TAB, FoodMenuPanel::BACK_TAB, FoodMenuPanel::DETAIL,
          FoodMenuPanel::BEVERAGES, FoodMenuPanel::ADD, FoodMenuPanel::DELETE, FoodMenuPanel::CLOSE}) {
        const Button2D& b = book.buttons[id];
        SCOPED_TRACE(b.draw_rect[0] - x);
        ASSERT_TRUE(b.visible);
        const i32 above =
            b.draw_rect[1] > top ? count(px, b.draw_rect[0], top, b.draw_rect[2], b.draw_rect[1] - 1, gold) : 0;
        const i32 below =
            b.draw_rect[3] < bottom ? count(px, b.draw_rect[0], b.draw_rect[3] + 1, b.draw_rect[2], bottom, gold) : 0;
        EXPECT_EQ(above + below, 0) << "a divider runs into the button";
    }
    i32 dividers = 0;
    for (i32 col = x + 185; col < x + 196; ++col)
        dividers += count(px, col, top, col, bottom, gold) == bottom - top + 1;
    EXPECT_GT(dividers, 0) << "the divider between the label and the title font's arrow";
    // Each tab's two letters in cream on its face, clear of its edges.
    const auto cream = [](u32 c) { return near(c, kCream, 24); };
    for (const FoodMenuPanel::ButtonId id :
         {FoodMenuPanel::TITLE_TAB, FoodMenuPanel::TEXT_TAB, FoodMenuPanel::BACK_TAB}) {
        const Button2D& b = book.buttons[id];
        EXPECT_GT(count(px, b.draw_rect[0] + 2, b.draw_rect[1] + 2, b.draw_rect[2] - 2, b.draw_rect[3] - 2, cream), 12)
            << "tab " << id;
    }
}

TEST_F(FoodMenuGlTest, TheBeveragePanelListsEveryBeverageWithItsTick) {
    if (!on_gl) GTEST_SKIP();
    menu->set_beverage(i16(beverage_res.find("COLA")), 2.0f);
    beverage_panel.target = BeveragePanel::BEVERAGE_LIST;
    beverage_panel.open();
    std::vector<u32> px = picture("beverage_panel");
    const i32 x = beverage_panel.left, y = beverage_panel.top;
    EXPECT_TRUE(near(at(px, x + 200, y + 10), kNavy)) << std::hex << at(px, x + 200, y + 10);
    EXPECT_EQ(count(px, x + 130, y + 5, x + 230, y + 30, bright), 0) << "none of the book's texts shows through";
    const i32 rows = beverage_panel.rows_16.count + beverage_panel.rows_17.count;
    EXPECT_EQ(rows, beverage_res.count);
    EXPECT_GT(count(px, x + 30, y + 54, x + 140, y + 54 + 14 * rows + 26, bright), 40 * rows)
        << "every beverage's name in white";
    EXPECT_EQ(count(px, x + 16, y + 54, x + 24, y + 54 + 14 * rows + 26, [](u32 c) { return near(c, kTick); }), 25)
        << "one tick of 5 x 5: the cola's";
    // The two column headings, each whole on its dark box: letters inside,
    // the box's last column clear of them.
    for (const char* heading : {"cost", "sgselpri"}) {
        const BmpEntry* e = beverage_panel.pictures->find_bitmap(heading);
        ASSERT_NE(e, nullptr) << heading;
        const i32 hx = x + (heading[0] == 'c' ? 152 : 208), hy = y + 34;
        const auto cream = [](u32 c) { return near(c, kCream); };
        EXPECT_GT(count(px, hx, hy, hx + e->width - 1, hy + e->height - 1, cream), 25) << heading;
        EXPECT_EQ(count(px, hx + e->width - 1, hy, hx + e->width - 1, hy + e->height - 1, cream), 0)
            << heading << ": a letter cut at the box's edge";
    }
}

// Opening the cover with the animation on: while the leaf rises it shows the
// cover it lifts (over page 2, which lies under it), and while it falls the
// first page it uncovers (where nothing else is drawn); at the end of the
// animation the book rests open on pages 1 and 2.
TEST_F(FoodMenuGlTest, TheTurningLeafShowsTheCoverItLiftsAndThenTheFirstPage) {
    if (!on_gl) GTEST_SKIP();
    FoodMenuPanel& book = food_menu_interface;
    // The animation on and the clocks held still, whatever happens below.
    struct Restore {
        u8 animation = game_config.menu_animation;
        u32 ticks = sys.last_tick_time;
        ~Restore() {
            game_config.menu_animation = animation;
            sys.last_tick_time = ticks;
            plat::use_virtual_clock(false);
        }
    } restore;
    game_config.menu_animation = 1;
    plat::use_virtual_clock(true);
    plat::set_virtual_time(500000);
    const u32 ticks = restore.ticks;
    book.current_page = 0;
    picture("food_menu_before_turn");
    book.turn(FoodMenuPanel::TURN_OPEN_COVER);
    ASSERT_NE(book.leaf, nullptr) << "the sample leaf turns";
    ASSERT_GT(book.turn_length, 0u);
    // The faces wear the painted pages, and every vertex of the back face
    // has its v raised exactly once, however many triangles share it.
    Plane* mesh = book.leaf->mesh;
    ASSERT_EQ(mesh->kind, 4) << "position, colour and one texture pair";
    for (i32 t = 0; t < mesh->triangle_count; ++t) {
        const Material& m = mesh->materials[mesh->triangle_materials[t]];
        const bool back = m.textures[0] == book.back_texture;
        ASSERT_TRUE(back || m.textures[0] == book.front_texture) << "triangle " << t;
        EXPECT_EQ(m.stage_mode, 14);
        for (i32 k = 0; k < 3; ++k) {
            const float* vertex = reinterpret_cast<const float*>(static_cast<const u8*>(mesh->vertices[3]) +
                                                                 24 * mesh->indices[t * 3 + k]);
            const float v = vertex[5];
            EXPECT_TRUE(back ? v >= 1.0f && v <= 2.0f : v >= 0.0f && v <= 1.0f)
                << (back ? "back" : "front") << " vertex " << mesh->indices[t * 3 + k] << " v " << v;
        }
    }
    const i32 x = mid(), y = y0();
    // Only the cover's colour: not the page beneath, nor white or black.
    auto cover = [](u32 c) { return near(c, kCover, 16); };
    auto paper = [](u32 c) { return near(c, kPaper, 16); };

    sys.last_tick_time = ticks + book.turn_length / 4;
    std::vector<u32> px = picture("food_menu_leaf_rising");
    EXPECT_GT(count(px, x + 20, y + 100, x + 120, y + 260, cover), 12000)
        << "the leaf's front, painted with the cover, over page 2: " << std::hex << at(px, x + 60, y + 180);
    EXPECT_EQ(count(px, x - 260, y + 100, x - 20, y + 260, cover), 0) << "nothing on the left yet";

    sys.last_tick_time = ticks + book.turn_length * 3 / 4;
    px = picture("food_menu_leaf_falling");
    EXPECT_GT(count(px, x - 120, y + 100, x - 20, y + 260, paper), 12000)
        << "the leaf's back, painted with page 1, on the left: " << std::hex << at(px, x - 60, y + 180);
    EXPECT_EQ(count(px, x - 120, y + 100, x - 20, y + 260, cover), 0);
    EXPECT_EQ(book.current_page, 0) << "the turn still runs";

    plat::set_virtual_time(500000 + book.turn_length);
    sys.last_tick_time = ticks + book.turn_length;
    book.process();
    EXPECT_EQ(book.turn_state, FoodMenuPanel::TURN_NONE);
    EXPECT_EQ(book.leaf, nullptr) << "no 3D object while the book rests";
    EXPECT_EQ(book.current_page, 1);
    px = picture("food_menu_after_turn");
    EXPECT_TRUE(near(at(px, x - 260, y + 340), kPaper)) << "the left page: " << std::hex << at(px, x - 260, y + 340);
    EXPECT_TRUE(near(at(px, x + 260, y + 340), kPaper)) << "the right page";
}

}  // namespace
