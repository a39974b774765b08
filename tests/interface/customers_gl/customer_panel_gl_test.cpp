// The customer panel for real on the GL backend at 1024 x 768, over a free
// game in Paris with the player's new restaurant staffed and five guests
// inside: the list's rows in their two strips with the guests' names, and
// the customer page's profile, order and complaints with the guest's
// figure in its frame. The pictures go to VANTRELLO_IMAGE_DIR. Skipped
// where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/interior/item.h"
#include "game/interior/floor.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/business/company_recipe.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_custin.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/customers/offer_dish_panel.h"
#include "interface/hud/hud_panels.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/guests.h"
#include "tests/support/staffed_bistro.h"

namespace {

i32 red(u32 c) { return i32((c >> 16) & 0xFF); }
i32 green(u32 c) { return i32((c >> 8) & 0xFF); }
i32 blue(u32 c) { return i32(c & 0xFF); }
bool near(u32 a, u32 b, i32 tolerance = 10) {
    return std::abs(red(a) - red(b)) <= tolerance && std::abs(green(a) - green(b)) <= tolerance &&
           std::abs(blue(a) - blue(b)) <= tolerance;
}
bool bright(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }
bool dark(u32 c) { return red(c) < 70 && green(c) < 70 && blue(c) < 70; }

// The sample pictures' colours (data/src/pictures/customers.txt).
constexpr u32 kParchment = 0xF6E7B0, kSpeechCream = 0xF8F2DC;
constexpr u32 kChoiceBody = 0x2A3648;
bool skin(u32 c) { return red(c) > 190 && green(c) > 150 && blue(c) > 100 && red(c) > blue(c) + 40; }
bool marked(u32 c) { return green(c) > 200 && red(c) < 160 && blue(c) < 160; }
bool yellow(u32 c) { return red(c) > 200 && green(c) > 180 && blue(c) < 120; }
constexpr u32 kRowDark = 0xE8D8A0, kRowLight = 0xF8F0D0, kPanelNavy = 0x4E6A8E, kFigureFrame = 0x0C1018;

class CustomerPanelGlTest : public FreeGameGlTest {
protected:
    static constexpr i32 kGuests = 5;

    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
        Floor* floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(i32(guests::add(*firm, *floor, kGuests).size()), kGuests);
        customer_panel_res.load("CUSTOM");
        customer_panel.init();
        customer_panel.open_list();
    }
    void TearDown() override {
        if (!on_gl) return;
        customer_panel.deinit();
        customer_panel_res.free();
        FreeGameGlTest::TearDown();
    }
    // With `upkeep` the panel's tick step runs first (it builds a missing figure).
    std::vector<u32> picture(const std::string& name, bool upkeep = true) {
        if (upkeep) customer_panel.process();
        draw_frames();
        std::vector<u32> px = read_back_buffer(width, height, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }

    Firm* firm = nullptr;
};

TEST_F(CustomerPanelGlTest, TheListShowsEveryGuestOnAlternatingStrips) {
    if (!on_gl) GTEST_SKIP();
    const std::vector<u32> px = picture("customer_list");
    ASSERT_EQ(customer_panel.list_count, kGuests);
    EXPECT_TRUE(near(at(px, 12, 300), kPanelNavy)) << std::hex << at(px, 12, 300);
    EXPECT_GT(count(px, 24, 36, 120, 48, bright), 20) << "the title";
    for (i32 k = 0; k < kGuests; ++k) {
        const i32 y = 72 + 16 * k;
        EXPECT_TRUE(near(at(px, 17, y + 1), k % 2 ? kRowLight : kRowDark))
            << "row " << k << std::hex << " " << at(px, 17, y + 1);
        EXPECT_GT(count(px, 25, y + 2, 119, y + 14, dark), 15) << "guest " << k << "'s name in black";
    }
    EXPECT_TRUE(near(at(px, 17, 72 + 16 * kGuests + 4), kPanelNavy)) << "nothing under the last row";
    EXPECT_GT(count(px, 34, customer_panel.bottom_piece_top + 10, 160, customer_panel.bottom_piece_top + 24, bright),
              20)
        << "the count line";
}

TEST_F(CustomerPanelGlTest, TheCustomerPageShowsTheFigureAndEachSubPage) {
    if (!on_gl) GTEST_SKIP();
    CustomerInfoPanel& p = customer_panel;
    picture("customer_list_first");
    p.select_entry(1);
    ASSERT_NE(p.body_actor, nullptr);
    const std::vector<u32> profile = picture("customer_profile");
    EXPECT_GT(count(profile, 42, 80, 182, 96, bright), 20) << "the guest's name on its bar";
    EXPECT_GT(count(profile, 24, 280, 120, 395, bright), 150) << "the profile's labels";
    EXPECT_GT(count(profile, 143, 280, 200, 292, bright), 10) << "the minutes here";
    // Without its actors the figure's box shows only its dark frame.
    p.remove_preview_actors();
    p.reset_preview_scene();
    const std::vector<u32> empty = picture("customer_profile_no_figure", false);
    EXPECT_TRUE(near(at(empty, 60, 150), kFigureFrame)) << std::hex << at(empty, 60, 150);
    EXPECT_GT(changed(profile, empty, 26, 106, 94, 158), 150) << "the guest's figure fills part of its box";
    EXPECT_EQ(changed(profile, empty, 24, 280, 200, 395), 0) << "and nothing else changes";

    const struct {
        Button2D CustomerInfoPanel::*tab;
        const char* name;
    } kTabs[] = {{&CustomerInfoPanel::order_tab, "customer_order"},
                 {&CustomerInfoPanel::complaints_tab, "customer_complaints"}};
    for (const auto& t : kTabs) {
        (p.*t.tab).down = 1;
        p.sub_page = t.tab == &CustomerInfoPanel::order_tab ? CustomerInfoPanel::ORDER : CustomerInfoPanel::COMPLAINTS;
        p.profile_tab.down = 0;
        const std::vector<u32> px = picture(t.name);
        EXPECT_GT(count(px, 24, 182, 120, 194, dark), 15) << t.name << ": its header in black";
        EXPECT_LT(count(px, 24, 280, 120, 395, bright), 40) << t.name << ": no profile labels";
        (p.*t.tab).down = 0;
    }
}

// The order page: each ordered dish and drink shows its own picture in its
// box, the plate of the dish and the glass of the drink.
TEST_F(CustomerPanelGlTest, TheOrderPageShowsTheDishesAndDrinksPictures) {
    if (!on_gl) GTEST_SKIP();
    CustomerInfoPanel& p = customer_panel;
    recipe_preview_res.load("RECIPREV");
    beverage_preview_res.load("BEVEPREV");
    picture("order_list_first");
    p.select_entry(1);
    UnitCustomer* guest = p.selected();
    ASSERT_NE(guest, nullptr);
    const i16 definition = i16(recipe_res.find_recipe("STEAK"));
    i16 steak = i16(recipe_array.find_recipe(definition));
    if (!steak) steak = i16(recipe_array.add(definition, true, 0));
    const i16 beer = i16(beverage_res.find("BEER"));
    ASSERT_GT(beer, 0);
    guest->dish_count = 2;
    guest->dishes[0] = DishEntry{steak, 4, 12.5f, 0, DishEntry::ORDERED, -1};
    guest->dishes[1] = DishEntry{beer, DishEntry::kColdBeverage, 3.0f, 0, DishEntry::ORDERED, -1};
    p.sub_page = CustomerInfoPanel::ORDER;
    const std::vector<u32> px = picture("customer_order_pictures");
    // The sample pictures' fillings (data/src/pictures/): the steak and the beer.
    constexpr u32 kSteak = 0x8A4A2A, kBeer = 0xE0A030;
    EXPECT_GT(count(px, 21, 199, 67, 231, [](u32 c) { return near(c, kSteak, 16); }), 150) << "the steak";
    EXPECT_GT(count(px, 21, 199 + 47, 67, 231 + 47, [](u32 c) { return near(c, kBeer, 16); }), 80) << "the beer";
    EXPECT_GT(count(px, 68, 196, 198, 224, dark), 15) << "the dish's name";
    recipe_preview_res.free();
    beverage_preview_res.free();
}

// Whether a pixel of a text's box is the text drawn on the panel: the
// panel's colour, the text's, or a blend of the two, and nothing else.
bool text_on_panel(u32 c, u32 ink) {
    const float d[3] = {float(red(ink) - red(kPanelNavy)), float(green(ink) - green(kPanelNavy)),
                        float(blue(ink) - blue(kPanelNavy))};
    const float p[3] = {float(red(c) - red(kPanelNavy)), float(green(c) - green(kPanelNavy)),
                        float(blue(c) - blue(kPanelNavy))};
    const float t =
        std::clamp((p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.0f, 1.0f);
    float off = 0;
    for (i32 k = 0; k < 3; ++k) off += (p[k] - t * d[k]) * (p[k] - t * d[k]);
    return off <= 24.0f * 24.0f;
}

// The customer page's texts stand clear of its pictures: the profile's
// heading beside the tabs, the label over the ordered dish's box beside
// the dish's course tag, the order page's heading over the first dish's
// tag; and each price keeps its dollar sign beside the dish's picture.
TEST_F(CustomerPanelGlTest, TheCustomerPagesTextsStandClearOfItsPictures) {
    if (!on_gl) GTEST_SKIP();
    CustomerInfoPanel& p = customer_panel;
    recipe_preview_res.load("RECIPREV");
    beverage_preview_res.load("BEVEPREV");
    ASSERT_EQ(staffed_bistro::furnish(firm), nullptr);
    picture("texts_list_first");
    p.select_entry(1);
    UnitCustomer* guest = p.selected();
    ASSERT_NE(guest, nullptr);
    // Seated at a table with a dish of the menu served and a drink ordered.
    Item* chair = nullptr;
    for (i32 i = 1; i <= item_array.size() && !chair; ++i)
        if (Item* item = item_array.get(i); item && item->as_dining_chair()) chair = item;
    ASSERT_NE(chair, nullptr);
    guest->target_items[UnitCustomer::kSeatItem] = chair->id;
    guest->phase = PHASE_EATING;
    const FoodMenuDish* dish = firm->get_food_menu()->get_dish(1);
    ASSERT_NE(dish, nullptr);
    const i16 beer = i16(beverage_res.find("BEER"));
    guest->dish_count = 2;
    guest->dishes[0] = DishEntry{dish->recipe_id, 4, 12.5f, 0, DishEntry::ORDERED, -1};
    guest->dishes[1] = DishEntry{beer, DishEntry::kColdBeverage, 3.0f, 0, DishEntry::ORDERED, -1};
    guest->current_food_order = guest->place_dish_order(1, 4);
    FoodOrder* served = guest->get_current_food_order();
    ASSERT_NE(served, nullptr);
    served->state = ORDER_SERVED;

    // A text's box: its width and the rows its letters take.
    struct Label {
        Font2D* font;
        const char* text;
        i32 x, y;
        u32 ink;
    };
    auto check_clear = [this](const std::vector<u32>& px, const Label& l, const char* what) {
        constexpr i32 kLetterRows = 9;
        const i32 x2 = l.x + l.font->text_width(l.text, -1, 0, 0, 1.0f) - 1, y2 = l.y + kLetterRows - 1;
        EXPECT_GT(count(px, l.x, l.y, x2, y2, [&](u32 c) { return near(c, l.ink, 40); }), 10) << what << " drawn";
        EXPECT_EQ(count(px, l.x, l.y, x2, y2, [&](u32 c) { return !text_on_panel(c, l.ink); }), 0)
            << what << ": something else in its box";
    };
    constexpr u32 kText = 0xFFFFFF, kInk = 0x000000, kSignGold = 0xD9A441;
    auto gold = [](u32 c) { return near(c, kSignGold, 30); };
    char price[16];

    const std::vector<u32> profile = picture("customer_texts_profile");
    check_clear(profile, {&font_verdana_10_bold, t_custin_custin_23(), 24, 66, kInk}, "the heading");
    check_clear(profile, {&font_verdana_10, t_custin_custin_15(), 24, 223, kText}, "the ordered dish's label");
    std::snprintf(price, sizeof price, "%s", misc.format_float(served->price, 1));
    check_clear(profile, {&font_verdana_10, price, 80, 266, kInk}, "its price");
    EXPECT_GE(count(profile, 64, 266, 79, 275, gold), 14) << "the price's whole dollar sign";

    p.select_tab(CustomerInfoPanel::ORDER);
    const std::vector<u32> order = picture("customer_texts_order");
    check_clear(order, {&font_verdana_10_bold, t_custin_custin_18(), 24, 182, kInk}, "the order's heading");
    for (i32 k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const i32 dy = CustomerInfoPanel::kOrderRowHeight * k;
        std::snprintf(price, sizeof price, "%s", misc.format_float(guest->dishes[k].price, 1));
        check_clear(order, {&font_verdana_10, price, 80, 222 + dy, kInk}, "the item's price");
        EXPECT_GE(count(order, 64, 222 + dy, 79, 231 + dy, gold), 14) << "the price's whole dollar sign";
    }
    p.select_tab(CustomerInfoPanel::PROFILE);
    recipe_preview_res.free();
    beverage_preview_res.free();
}

// The offer panel over the customer page: the guest, the dish and the chef
// in their frames, the labels in black, the price on its bar.
TEST_F(CustomerPanelGlTest, TheOfferPanelShowsTheGuestTheDishAndTheChef) {
    if (!on_gl) GTEST_SKIP();
    CustomerInfoPanel& p = customer_panel;
    offer_favor_food_panel_res.load("OFFERFD");
    Frame2D::open(&offer_favor_food_panel, -1, -1, 0, 0, 0, 1, 0);
    picture("offer_list_first");
    p.select_entry(1);
    const i16 definition = i16(recipe_res.find_recipe("ONIONSP"));
    if (!recipe_array.find_recipe(definition)) recipe_array.add(definition, true, 0);
    p.selected()->set_favourite_recipe(definition);
    offer_favor_food_panel.open();
    const std::vector<u32> px = picture("offer_dish");
    const i32 x = offer_favor_food_panel.left, y = offer_favor_food_panel.top;
    EXPECT_TRUE(near(at(px, x + 100, y + 140), kParchment)) << std::hex << at(px, x + 100, y + 140);
    EXPECT_GT(count(px, x + 10, y + 5, x + 175, y + 19, bright), 20) << "the title";
    for (const i32 dy : {38, 80, 144, 170})
        EXPECT_GT(count(px, x + 16, y + dy, x + 120, y + dy + 12, dark), 15) << "the label at " << dy;
    EXPECT_GT(count(px, x + 16, y + 52, x + 221, y + 72, dark), 15) << "the guest's name";
    EXPECT_GT(count(px, x + 16, y + 93, x + 221, y + 137, dark), 15) << "the dish's name";
    EXPECT_GT(count(px, x + 16, y + 157, x + 221, y + 171, dark), 15) << "the chef's name";
    EXPECT_GT(count(px, x + 38, y + 187, x + 100, y + 198, bright), 10) << "the price";
    for (const i32 dy : {18, 146})
        EXPECT_GT(count(px, x + 256, y + dy + 2, x + 320, y + dy + 50, [](u32 c) { return !near(c, kFigureFrame); }),
                  150)
            << "a figure in the frame at " << dy;
    EXPECT_EQ(offer_favor_food_panel.second_actor[OfferFavorFoodPanel::DISH_PREVIEW], nullptr) << "soup is no plate";
    // A dish served on a plate stands on it in the dish's frame.
    offer_favor_food_panel.close();
    const i16 steak = i16(recipe_res.find_recipe("STEAK"));
    if (!recipe_array.find_recipe(steak)) recipe_array.add(steak, true, 0);
    p.selected()->set_favourite_recipe(steak);
    offer_favor_food_panel.open();
    Actor* plate = offer_favor_food_panel.second_actor[OfferFavorFoodPanel::DISH_PREVIEW];
    ASSERT_NE(plate, nullptr);
    const std::vector<u32> on_plate = picture("offer_dish_on_plate");
    plate->visible = 0;
    const std::vector<u32> bare = picture("offer_dish_without_plate");
    plate->visible = 1;
    EXPECT_GT(changed(on_plate, bare, x + 256, y + 84, x + 320, y + 132), 50) << "the plate shows under the dish";
    offer_favor_food_panel.close();
    Frame2D::close(&offer_favor_food_panel);
    offer_favor_food_panel_res.free();
}

// A conversation: the guest's question with three answers (one hidden) in
// the upper bubble, the chef's reply in the lower one, both portraits.
TEST_F(CustomerPanelGlTest, AConversationShowsBothBubblesWithTheAnswers) {
    if (!on_gl) GTEST_SKIP();
    CustomerDialogPanel& d = customer_dialog_panel;
    customer_dialog_res.load("CUST4DLG");
    Frame2D::open(&customer_dialog_panel, -1, -1, 0, 0, 0, 1, 0);
    picture("dialog_list_first");
    d.open();
    ASSERT_GT(d.chef, 0);
    const i16 guest = customer_panel.entry_id(1);
    d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "Good evening! What would you recommend tonight?");
    d.add_choice(CustomerDialogPanel::CUSTOMER, "The onion soup.", true);
    d.add_choice(CustomerDialogPanel::CUSTOMER, "Nothing at all.", false);
    d.add_choice(CustomerDialogPanel::CUSTOMER, "The chef's special.", true);
    d.add_speech(CustomerDialogPanel::CHEF, d.chef, "Everything is fresh today.");
    // The chef's reply types out at 40 characters a second: a second of frames shows it whole.
    sys.elapsed_ms = 100;
    for (i32 i = 0; i < 3; ++i) picture("dialog_typing");
    const std::vector<u32> px = picture("dialog_answers");
    // The chef's waiting dots step on the frames' tick time, never the wall clock: frames
    // without time draw the same dots, and four frames of half a second step them four times.
    {
        const CustomerDialogPanel::Bubble& b = d.bubbles[CustomerDialogPanel::CHEF];
        const i32 r = b.x + b.width - 1, dots_y = b.y + b.height - 1 - 33;
        sys.elapsed_ms = 0;
        const u8 phase = d.indicator_phase;
        const std::vector<u32> still = picture("dialog_dots_still");
        EXPECT_EQ(d.indicator_phase, phase);
        EXPECT_EQ(changed(px, still, r - 60, dots_y, r - 24, dots_y + 15), 0);
        sys.elapsed_ms = 500;
        const std::vector<u32> stepped = picture("dialog_dots_stepped");
        EXPECT_EQ(d.indicator_phase, phase % 3 + 1);
        EXPECT_GT(changed(still, stepped, r - 60, dots_y, r - 24, dots_y + 15), 0) << "the dots moved";
    }
    sys.elapsed_ms = 0;
    const CustomerDialogPanel::Entry& reply = d.speeches[CustomerDialogPanel::CHEF].entry;
    EXPECT_GT(count(px, reply.x, reply.y, reply.x + reply.width, reply.y + 12, dark), 30) << "the chef's reply";
    const CustomerDialogPanel::Bubble& top = d.bubbles[CustomerDialogPanel::CUSTOMER];
    const CustomerDialogPanel::Bubble& low = d.bubbles[CustomerDialogPanel::CHEF];
    EXPECT_TRUE(near(at(px, top.x + 150, top.y + 95), kSpeechCream)) << std::hex << at(px, top.x + 150, top.y + 95);
    EXPECT_GT(count(px, top.x + 16, top.y + 4, top.x + 200, top.y + 20, yellow), 20) << "the guest's name";
    EXPECT_GT(count(px, low.x + 16, low.y + 4, low.x + 200, low.y + 20, yellow), 20) << "the chef's name";
    const CustomerDialogPanel::Speech& s = d.speeches[CustomerDialogPanel::CUSTOMER];
    EXPECT_GT(count(px, s.entry.x, s.entry.y, s.entry.x + s.entry.width, s.entry.y + 12, dark), 30) << "the question";
    for (const i32 i : {0, 2}) {
        const CustomerDialogPanel::Entry& a = s.answers[i];
        EXPECT_GT(count(px, a.x, a.y, a.x + a.width, a.y + a.height, dark), 20) << "answer " << i + 1;
        EXPECT_GT(count(px, a.x - 14, a.y + 3, a.x - 7, a.y + 10, yellow), 10) << "answer " << i + 1 << "'s lamp";
    }
    EXPECT_GT(count(px, top.x + 14, top.y + 30, top.x + 82, top.y + 98, [](u32 c) { return !near(c, kFigureFrame); }),
              300)
        << "the guest's portrait";
    EXPECT_GT(count(px, low.x + 14, low.y + 30, low.x + 82, low.y + 98, [](u32 c) { return !near(c, kFigureFrame); }),
              300)
        << "the chef's portrait";

    // The chef choice over it: a face per chef, the conversation's chef marked.
    CustomerDialogSelectChefPanel& c = customer_dialog_select_chef_panel;
    customer_select_chef_res.load("CUST4SEL");
    chef_face_res.load("CFACE");
    Frame2D::open(&customer_dialog_select_chef_panel, -1, -1, 0, 0, 0, 1, 0);
    c.open();
    const std::vector<u32> choice = picture("dialog_chef_choice");
    ASSERT_GE(c.face_count, 2) << "the bistro's two chefs";
    EXPECT_TRUE(near(at(choice, c.left + 200, c.top + 200), kChoiceBody))
        << std::hex << at(choice, c.left + 200, c.top + 200);
    EXPECT_GT(count(choice, c.left + 10, c.top + 5, c.left + 120, c.top + 19, bright), 20) << "the title";
    for (i32 k = 0; k < std::min(c.face_count, 6); ++k) {
        const i32 x = c.left + 15 + 72 * k, y = c.top + 31;
        EXPECT_GT(count(choice, x + 16, y + 12, x + 39, y + 40, skin), 200) << "face " << k + 1;
        EXPECT_EQ(count(choice, x, y, x + 2, y + 72, marked) > 100, c.faces[k].selected != 0) << "face " << k + 1;
    }
    c.close();
    Frame2D::close(&customer_dialog_select_chef_panel);
    customer_select_chef_res.free();
    chef_face_res.free();
    d.close();
    Frame2D::close(&customer_dialog_panel);
    customer_dialog_res.free();
}

// Talks end with their figures kept for the next figure of that look: after
// a talk with another guest, the first guest's talk again draws the panel,
// both portraits included (taken from the kept figures), pixel for pixel as
// the first time.
TEST_F(CustomerPanelGlTest, ATalkAgainWithTheSameGuestDrawsTheSamePanel) {
    if (!on_gl) GTEST_SKIP();
    CustomerDialogPanel& d = customer_dialog_panel;
    customer_dialog_res.load("CUST4DLG");
    Frame2D::open(&customer_dialog_panel, -1, -1, 0, 0, 0, 1, 0);
    picture("dialog_again_list_first");
    auto talk = [&](i16 guest, const char* name) {
        d.open();
        d.add_speech(CustomerDialogPanel::CUSTOMER, guest, "Good evening! Is the soup ready?");
        d.add_speech(CustomerDialogPanel::CHEF, d.chef, "In a minute.");
        sys.elapsed_ms = 500;
        for (i32 i = 0; i < 3; ++i) picture("dialog_again_typing");
        sys.elapsed_ms = 0;
        std::vector<u32> px = picture(name);
        d.close();
        return px;
    };
    const std::vector<u32> first = talk(customer_panel.entry_id(1), "dialog_again_first");
    const i32 x1 = d.left, y1 = d.top, x2 = d.right, y2 = d.bottom;
    const CustomerDialogPanel::Bubble top = d.bubbles[CustomerDialogPanel::CUSTOMER];
    const std::vector<u32> other = talk(customer_panel.entry_id(2), "dialog_again_other");
    const std::vector<u32> again = talk(customer_panel.entry_id(1), "dialog_again_first_again");
    EXPECT_GT(changed(first, other, top.x + 16, top.y + 4, top.x + 200, top.y + 20), 20)
        << "the talk between shows another guest's name";
    EXPECT_EQ(changed(first, again, x1, y1, x2, y2), 0);
    Frame2D::close(&customer_dialog_panel);
    customer_dialog_res.free();
}

}  // namespace
