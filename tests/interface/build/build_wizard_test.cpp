// The build wizard on the whole sample data set: a free game in Paris (two
// plots for sale, 3 x 3 and 4 x 4, and a town house for sale), driven by
// clicks through the game's own input pass from the control bar's Build to
// the restaurant standing on its plot and its floors shown by Space, the
// floor buttons and Page Up / Page Down; then the rules of each step as
// tables: the sizes a site offers, the naming step's refusals, the commit's
// placement and the mended commit that pays only for a restaurant it made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "engine/scene/view.h"
#include "game/cityview/city_view.h"
#include "game/state/messages.h"
#include "game/res/firm_res.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "generated/texts/t_basic.h"
#include "engine/ui2d/text_box.h"
#include "platform/dinput.h"
#include "tests/game/flow/title_game_fixture.h"

namespace {

BuildRtBdPanel& plots() { return building_resturant_building_detail_panel; }
BuildRtIpPanel& types() { return building_resturant_independent_panel; }
BuildRtRrPanel& naming() { return building_resturant_rename_panel; }

class BuildWizardTest : public TitleGameTest {
protected:
    static constexpr float kStartCash = 500000.0f;

    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        start_in_paris();
    }
    void TearDown() override {
        if (build_wizard_shown()) close_build_wizard();
        TitleGameTest::TearDown();
    }
    void draw_panels(i32 pass) override {
        TitleGameTest::draw_panels(pass);
        if (sys.game_mode != GAME_MODE_CITY) return;
        Frame2D::disp(&plots(), pass);
        Frame2D::disp(&types(), pass);
        Frame2D::disp(&naming(), pass);
    }
    void start_in_paris() {
        click_title(MainMenu::SANDBOX);
        ASSERT_TRUE(sand_box_panel.visible);
        click(sand_box_panel.next_page_button);
        // Rome too, for a restaurant name borne in another city.
        SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i)
            if (std::strcmp(city_res.get(p.row(p.city_buttons, i)->value)->name, "Rome") == 0)
                p.row(p.city_buttons, i)->button->down = 1;
        click(sand_box_panel.play_button);
        ASSERT_EQ(sys.game_mode, GAME_MODE_CITY);
        ASSERT_STREQ(city_name(), "Paris");
    }
    // The wizard's buttons lie on the virtual 640 x 480 screen.
    void click_wizard(const Button2D& b) {
        click(wizard_x((b.draw_rect[0] + b.draw_rect[2]) / 2), wizard_y((b.draw_rect[1] + b.draw_rect[3]) / 2));
    }
    // The plot row whose plot is `wide` cells wide, -1 when none.
    static i32 plot_row(i32 wide) {
        for (i32 i = 0; i < plots().plot_count; ++i) {
            Occupier* o = occupier_array.get_occupier(plots().plot_rows[i].occupier_id);
            if (o && o->as_empty_space() && o->as_empty_space()->plot_width == wide) return i;
        }
        return -1;
    }
    // Build on the control bar, then the plot row of that width and the
    // plot step's confirm.
    void choose_plot(i32 wide) {
        click(bot_menu_bar.buttons[ControlBar::BUILD]);
        ASSERT_TRUE(plots().visible);
        frame();  // the lists are built by the first draw
        const i32 row = plot_row(wide);
        ASSERT_GE(row, 0);
        click_wizard(plots().plot_rows[row].button);
        ASSERT_EQ(plots().selection_kind, BuildRtBdPanel::KIND_PLOT);
        click_wizard(plots().confirm_button);
        ASSERT_TRUE(types().visible);
    }
    static Firm* player_firm() {
        GroupBase* player = group_array.get(1);
        if (!player || player->firm_count() == 0) return nullptr;
        Occupier* o = occupier_array.get_occupier(player->get_firm_id(player->firm_count()));
        return o ? o->as_firm() : nullptr;
    }
    static float cash() { return group_array.get(1)->get_cash(); }
    // A key without a character, by its scan code.
    void scan_key(i32 scan) {
        frame();
        input->key(0);
        input_device.event_key = scan;
        input_device.event_type = InputDevice::KEY_DOWN;
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }
};

TEST_F(BuildWizardTest, BuildPlotTypeNameOkPutsTheRestaurantOnThePlotAndPaysForIt) {
    frame();
    EXPECT_EQ(bot_menu_bar.buttons[ControlBar::BUILD].enabled, 1) << "Paris has plots";
    EXPECT_EQ(BuildRtBdPanel::count_buildings_for_sale(), 1);
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    frame();
    EXPECT_EQ(bot_menu_bar.buttons[ControlBar::BUILD].down, 1) << "pressed while a step is shown";
    Occupier* plot = occupier_array.get_occupier(plots().plot_rows[plot_row(3)].occupier_id);
    ASSERT_NE(plot, nullptr);
    const float plot_x = plot->position.x, plot_y = plot->position.y;
    const i16 plot_id = plot->id;

    // A 3 x 3 plot offers 3x2 only; French cuisine's first type is the
    // French restaurant; two floors by default.
    EXPECT_EQ(types().size_index, BuildRtIpPanel::SIZE_3X2);
    EXPECT_EQ(types().size_buttons[BuildRtIpPanel::SIZE_3X3].enabled, 0);
    EXPECT_EQ(types().size_buttons[BuildRtIpPanel::SIZE_4X3].enabled, 0);
    EXPECT_STREQ(firm_res.get_info(types().firm_type)->code, "FRENCH");
    EXPECT_EQ(types().floor_index, 1);
    // (3·3·20000 + 60·200) land + (12000 + 30000)·3·2 + 60·200 building.
    EXPECT_FLOAT_EQ(types().stored_price, 456000.0f);
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    EXPECT_FALSE(types().visible);
    EXPECT_STREQ(naming().name, "Le Petit Four") << "the first French name nobody in Paris bears";

    EXPECT_EQ(naming().check_confirm(), BuildRtRrPanel::CHECK_OK);
    click_wizard(naming().confirm_button);
    EXPECT_FALSE(naming().message_box.is_shown()) << naming().message_box.text;
    EXPECT_FALSE(build_wizard_shown());
    Firm* firm = player_firm();
    ASSERT_NE(firm, nullptr);
    EXPECT_STREQ(firm->get_name(), "Le Petit Four");
    EXPECT_STREQ(group_array.get(1)->display_name, "Le Petit Four");
    EXPECT_FLOAT_EQ(cash(), kStartCash - 456000.0f);
    // The player sees the new restaurant: it is the one on show, named in
    // the top bar, and the camera looks at it.
    EXPECT_EQ(city_view.current_firm(), firm);
    EXPECT_NEAR(city_view.view->camera.target.x, plot_x, 3 * 128.0f);
    EXPECT_NEAR(city_view.view->camera.target.y, plot_y, 3 * 128.0f);
    EXPECT_FLOAT_EQ(firm->position.x, plot_x) << "a restaurant that fills its plot lies on it";
    EXPECT_FLOAT_EQ(firm->position.y, plot_y);
    EXPECT_EQ(firm->storeys, 2);
    EXPECT_EQ(firm->footprint_w, 3);
    EXPECT_EQ(firm->footprint_h, 3);
    EXPECT_EQ(firm->sale_state, Building::FOR_SALE);
    EXPECT_EQ(firm->city, city_view.city_index);
    Occupier* at_plot_id = occupier_array.get_occupier(plot_id);
    EXPECT_TRUE(!at_plot_id || !at_plot_id->as_empty_space()) << "the plot is gone";
    EXPECT_EQ(city_view.current_city()->list_count(City::EMPTY_SPACES), 1);
    // Message 1 reached the new restaurant with the company, the type and
    // the city.
    ASSERT_GT(firm->message_count(), 0);
    const MessageRecord* m = message_array.get(firm->get_message_id(firm->message_count()));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(std::strstr(m->text, "French Restaurant"), nullptr) << m->text;
    EXPECT_NE(std::strstr(m->text, "Paris"), nullptr) << m->text;

    // Space shows the new restaurant's street floor; the floor buttons step
    // between its two floors and stop at each end.
    key(' ');
    ASSERT_EQ(city_view.current_firm(), firm);
    const i32 street = firm->get_main_floor_index();
    ASSERT_NE(firm->get_floor(street), nullptr);
    EXPECT_EQ(city_view.shown_floor(), firm->get_floor(street));
    frame();
    Button2D* up = &bot_menu_bar.buttons[ControlBar::FLOOR_UP];
    Button2D* down = &bot_menu_bar.buttons[ControlBar::FLOOR_DOWN];
    EXPECT_EQ(up->enabled, 1);
    EXPECT_EQ(down->enabled, 0) << "at the street floor";
    EXPECT_EQ(bot_menu_bar.buttons[ControlBar::BUILD].enabled, 0) << "inside a restaurant";
    click(*up);
    EXPECT_EQ(city_view.shown_floor(), firm->get_floor(street + 1));
    frame();
    EXPECT_EQ(up->enabled, 0) << "at the top floor";
    EXPECT_EQ(down->enabled, 1);
    click(*down);
    EXPECT_EQ(city_view.shown_floor(), firm->get_floor(street));
    // Page Up and Page Down step as the buttons do, only while they are offered.
    struct Page {
        i32 key;
        i32 floor;
        const char* what;
    };
    for (const Page& p : {Page{DIK_NEXT, street, "no floor below the street"}, Page{DIK_PRIOR, street + 1, "up"},
                          Page{DIK_PRIOR, street + 1, "no floor above the top"}, Page{DIK_NEXT, street, "down"}}) {
        scan_key(p.key);
        EXPECT_EQ(city_view.shown_floor(), firm->get_floor(p.floor)) << p.what;
    }
}

TEST_F(BuildWizardTest, RebuildingKeepsTheRestaurantAndItsSiteAndChargesAgainWithoutAMessage) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    click_wizard(types().confirm_button);
    click_wizard(naming().confirm_button);
    Firm* firm = player_firm();
    ASSERT_NE(firm, nullptr);
    const i16 id = firm->id;
    const i32 founding[3] = {firm->created_position[0], firm->created_position[1], firm->created_position[2]};
    const i32 messages = firm->message_count();
    group_array.get(1)->cash = 1e6f;

    // As the rebuild entries start it: the type step on the restaurant.
    types().rebuild_firm_id = naming().rebuild_firm_id = id;
    types().show();
    plots().selection_kind = BuildRtBdPanel::KIND_BUILDING;
    types().size_from_founding_site();
    EXPECT_EQ(types().size_index, BuildRtIpPanel::SIZE_3X2) << "from the 3 x 3 plot it stands on";
    click_wizard(types().floor_buttons[0]);
    frame();
    // The restaurant's own land again, and one floor of 3x2.
    const float price = types().stored_price;
    EXPECT_FLOAT_EQ(price, 456000.0f - 12000.0f * 3 * 2);
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    naming().set_name(firm->get_name());
    EXPECT_EQ(naming().check_confirm(), BuildRtRrPanel::CHECK_OK) << "its own name passes";
    click_wizard(naming().confirm_button);
    ASSERT_TRUE(naming().confirm_box.is_shown()) << "a rebuild asks first";
    click(naming().confirm_box.ok_button);

    EXPECT_FALSE(build_wizard_shown());
    Occupier* o = occupier_array.get_occupier(id);
    ASSERT_NE(o, nullptr);
    Firm* rebuilt = o->as_firm();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->storeys, 1) << "rebuilt with one floor";
    // The saved block is packed: its fields are copied before comparing.
    const i32 kept[3] = {rebuilt->created_position[0], rebuilt->created_position[1], rebuilt->created_position[2]};
    EXPECT_EQ(kept[0], founding[0]);
    EXPECT_EQ(kept[1], founding[1]);
    EXPECT_EQ(kept[2], founding[2]);
    EXPECT_NEAR(cash(), 1e6f - price, 1.0f);
    EXPECT_LE(rebuilt->message_count(), messages) << "no message for a rebuild";
}

// A price above the cash is refused where it shows, at the type step, with
// the naming step's own text; cash that just reaches the price goes on.
TEST_F(BuildWizardTest, ThePriceStepRefusesAPriceAboveTheCash) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    frame();
    const float price = types().stored_price;
    ASSERT_GT(price, 0.0f);
    group_array.get(1)->cash = price - 1.0f;
    click_wizard(types().confirm_button);
    ASSERT_TRUE(types().message_box.is_shown());
    EXPECT_STREQ(types().message_box.text, t_basic_extup_9());
    EXPECT_TRUE(types().visible);
    EXPECT_FALSE(naming().visible);
    // While the refusal shows the step takes nothing else; its OK closes it.
    click_wizard(types().cancel_button);
    EXPECT_TRUE(types().visible) << "the refusal took the click";
    click(types().message_box.ok_button);
    EXPECT_FALSE(types().message_box.is_shown());
    EXPECT_TRUE(types().visible);

    group_array.get(1)->cash = price;
    click_wizard(types().confirm_button);
    EXPECT_FALSE(types().message_box.is_shown());
    EXPECT_TRUE(naming().visible);
    EXPECT_EQ(text_box_focus, &naming().name_box) << "the name field takes the keys while the step shows";
    click_wizard(naming().cancel_button);
    EXPECT_EQ(text_box_focus, nullptr) << "and gives them back when it goes";
}

TEST_F(BuildWizardTest, TypingANameReplacesTheOfferedOne) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    ASSERT_STREQ(naming().name, "Le Petit Four");
    for (const char* c = "Chez Rival"; *c; ++c) key(*c);
    EXPECT_STREQ(naming().name, "Chez Rival") << "the typed name, not typed in front of the offered one";
}

TEST(BuildSitePriceSigns, ThePriceAgainstTheMaximumInFifthsTruncatedAndCapped) {
    struct Case {
        float land, max;
        i32 signs;
    };
    const Case cases[] = {
        {192000.9f, 400000, 2},  // the price is cut to whole money first
        {79999, 400000, 0},     {80000, 400000, 1}, {400000, 400000, 5}, {900000, 400000, 5},  // above the maximum
        {1000, 0, 5},                                                                          // no maximum read
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildRtBdPanel::price_signs(c.land, c.max), c.signs) << c.land << " of " << c.max;
}

TEST_F(BuildWizardTest, TheSiteDecidesTheSizesOffered) {
    // Only sizes whose building fits the site are offered (3x2 is 3 x 3
    // cells, 3x3 is 3 x 4, 4x3 is 4 x 4), the largest of them pressed.
    constexpr u8 kNone = 0xFF;
    struct Case {
        u8 width, depth;  // depth value: cells deep minus 1
        u8 three_by_two, three_by_three, four_by_three;
        u8 pressed;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, kNone},                     // 1 x 1 cells: nothing fits
        {2, 1, 0, 0, 0, kNone},                     // 2 x 2 cells, listed 1 x 1
        {2, 3, 0, 0, 0, kNone},                     // deep but narrow
        {3, 1, 0, 0, 0, kNone},                     // wide but shallow
        {3, 2, 1, 0, 0, BuildRtIpPanel::SIZE_3X2},  // 3 x 3 cells
        {3, 3, 1, 1, 0, BuildRtIpPanel::SIZE_3X3},  // 3 x 4 cells
        {4, 3, 1, 1, 1, BuildRtIpPanel::SIZE_4X3},  // 4 x 4 cells, listed 3 x 3
        {4, 2, 1, 0, 0, BuildRtIpPanel::SIZE_3X2},  // 4 x 3 cells: too shallow for 4x3
        {6, 5, 1, 1, 1, BuildRtIpPanel::SIZE_4X3},  // larger than every size
    };
    for (const Case& c : cases) {
        types().width = c.width;
        types().depth = c.depth;
        types().apply_site_size();
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.depth);
        EXPECT_EQ(types().size_buttons[BuildRtIpPanel::SIZE_3X2].enabled, c.three_by_two) << at;
        EXPECT_EQ(types().size_buttons[BuildRtIpPanel::SIZE_3X3].enabled, c.three_by_three) << at;
        EXPECT_EQ(types().size_buttons[BuildRtIpPanel::SIZE_4X3].enabled, c.four_by_three) << at;
        if (c.pressed != kNone) {
            EXPECT_EQ(types().size_index, c.pressed) << at;
        }
        for (i32 i = 0; i < BuildRtIpPanel::kSizes; ++i)
            EXPECT_EQ(types().size_buttons[i].down, u8(i == c.pressed)) << at << " button " << i;
        EXPECT_EQ(types().width, c.width) << "the site's values stay until a size is pressed";
    }
}

TEST_F(BuildWizardTest, TheNamingStepRefusesEmptyTakenAndUnaffordable) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    // A restaurant already in Paris, and one in another city.
    FirmSettings s;
    s.group_id = 2;
    s.name = "Chez Rival";
    ASSERT_NE(occupier_array.add_firm(city_view.city_index, 1024, 1024, 0, 0, 1, s), 0);
    // A free game keeps no firm outside its start city: the rival opens one in Rome.
    i16 rome = 0;
    for (i32 c = 1; c <= city_array.count(); ++c)
        if (City* other = city_array.get_city(c); other && other->id != city_view.city_index) rome = other->id;
    ASSERT_NE(rome, 0);
    s.name = "Trattoria Sole";
    ASSERT_NE(occupier_array.add_firm(rome, 1024, 1024, 0, 0, 1, s), 0);
    const float price = types().stored_price;
    struct Case {
        const char* name;
        float cash;
        BuildRtRrPanel::Check expected;
    };
    const Case cases[] = {
        {"", 1e7f, BuildRtRrPanel::CHECK_NO_NAME},
        {"Chez Rival", 1e7f, BuildRtRrPanel::CHECK_NAME_TAKEN},
        {"Chez rival", 1e7f, BuildRtRrPanel::CHECK_OK},      // the comparison is exact
        {"Trattoria Sole", 1e7f, BuildRtRrPanel::CHECK_OK},  // only in Rome
        {"Le Jardin", price - 1.0f, BuildRtRrPanel::CHECK_NO_CASH},
        {"Le Jardin", price, BuildRtRrPanel::CHECK_OK},
    };
    GroupBase* player = group_array.get(1);
    for (const Case& c : cases) {
        naming().set_name(c.name);
        player->cash = c.cash;
        EXPECT_EQ(naming().check_confirm(), c.expected) << '"' << c.name << "\" " << c.cash;
    }
    // A refusal shows its text and keeps the step open, nothing paid.
    naming().set_name("Chez Rival");
    player->cash = kStartCash;
    click_wizard(naming().confirm_button);
    EXPECT_TRUE(naming().visible);
    EXPECT_TRUE(naming().message_box.is_shown());
    EXPECT_FLOAT_EQ(cash(), kStartCash);
}

TEST_F(BuildWizardTest, TheNameFieldTakesAtMostTheSixtyThreeCharactersANameKeeps) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    // A name pasted whole, and narrow letters typed on: the field's width
    // alone would let more than 63 through.
    const std::string long_name(80, 'i');
    naming().name_box.set_text(long_name.c_str());
    EXPECT_EQ(std::strlen(naming().name_box.text), size_t(BuildRtRrPanel::kNameLen));
    naming().name_box.set_text("");
    naming().name_box.set_focus();
    for (i32 i = 0; i < 80; ++i) key('i');
    EXPECT_GT(std::strlen(naming().name), 0u) << "typed keys reach the name";
    EXPECT_LE(std::strlen(naming().name_box.text), size_t(BuildRtRrPanel::kNameLen));
    EXPECT_LE(std::strlen(naming().name), size_t(BuildRtRrPanel::kNameLen));
}

TEST_F(BuildWizardTest, ASmallerRestaurantKeepsThePlotsFirstCorner) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(4));
    EXPECT_EQ(types().size_index, BuildRtIpPanel::SIZE_4X3) << "a 4-wide plot offers all, 4x3 pressed";
    Occupier* plot = occupier_array.get_occupier(plots().plot_rows[plot_row(4)].occupier_id);
    ASSERT_NE(plot, nullptr);
    const float x = plot->position.x, y = plot->position.y;
    click_wizard(types().size_buttons[BuildRtIpPanel::SIZE_3X3]);  // 3 wide, 4 deep
    click_wizard(types().floor_buttons[0]);
    EXPECT_EQ(types().width, 3);
    EXPECT_EQ(types().depth, 3);
    group_array.get(1)->cash = 1e7f;  // a 4 x 4 plot costs more than the start capital
    click_wizard(types().confirm_button);
    click_wizard(naming().confirm_button);
    Firm* firm = player_firm();
    ASSERT_NE(firm, nullptr);
    EXPECT_EQ(firm->storeys, 1);
    EXPECT_NEAR(firm->position.x, x - 128.0f, 0.01f) << "one cell narrower: half a cell towards the first corner";
    EXPECT_NEAR(firm->position.y, y, 0.01f) << "as deep as the plot";
    EXPECT_EQ(firm->footprint_w, 4) << "the founding site is the plot";
    EXPECT_EQ(firm->footprint_h, 4);
}

TEST_F(BuildWizardTest, AShallowerRestaurantMovesAlongThePlotsDepth) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(4));
    Occupier* plot = occupier_array.get_occupier(plots().plot_rows[plot_row(4)].occupier_id);
    ASSERT_NE(plot, nullptr);
    const ObjectPoint at = plot->position;
    const float heading = plot->as_empty_space()->angle_x;
    click_wizard(types().size_buttons[BuildRtIpPanel::SIZE_3X2]);  // 3 wide, 3 deep
    click_wizard(types().floor_buttons[0]);
    group_array.get(1)->cash = 1e7f;
    click_wizard(types().confirm_button);
    click_wizard(naming().confirm_button);
    Firm* firm = player_firm();
    ASSERT_NE(firm, nullptr);
    // One cell narrower and one shallower: half a cell back along each of
    // the plot's turned axes.
    const float c = std::cos(heading), s = std::sin(heading);
    EXPECT_NEAR(firm->position.x, at.x - 128.0f * c + 128.0f * s, 0.01f);
    EXPECT_NEAR(firm->position.y, at.y - 128.0f * s - 128.0f * c, 0.01f);
}

// The commit once paid first and answered 1 (and played its cue) even when
// no restaurant was made.
TEST_F(BuildWizardTest, WithoutABuildingOrASiteTheCommitMakesAndPaysNothing) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    const i32 plots_before = city_view.current_city()->list_count(City::EMPTY_SPACES);
    // No French building is 3 wide and 2 deep.
    types().width = 3;
    types().depth = 1;
    click_wizard(naming().confirm_button);
    EXPECT_TRUE(naming().visible) << "the step stays with its message";
    EXPECT_TRUE(naming().message_box.is_shown());
    EXPECT_EQ(naming().commit(), 0);
    EXPECT_FLOAT_EQ(cash(), kStartCash);
    EXPECT_EQ(city_view.current_city()->list_count(City::EMPTY_SPACES), plots_before);
    EXPECT_EQ(player_firm(), nullptr);

    // A site that went away: nothing is paid either.
    types().width = 3;
    types().depth = 2;
    ASSERT_NE(plots().selected_plot(), nullptr);
    occupier_array.remove(plots().selected_plot()->id);
    EXPECT_EQ(naming().commit(), 0);
    EXPECT_FLOAT_EQ(cash(), kStartCash);
    EXPECT_EQ(player_firm(), nullptr);
}

TEST_F(BuildWizardTest, CancelStepsBackAndCloseEndsTheWizard) {
    ASSERT_NO_FATAL_FAILURE(choose_plot(3));
    click_wizard(types().confirm_button);
    ASSERT_TRUE(naming().visible);
    click_wizard(naming().cancel_button);
    EXPECT_TRUE(types().visible);
    click_wizard(types().cancel_button);
    EXPECT_TRUE(plots().visible);
    frame();
    click_wizard(plots().close_button);
    EXPECT_FALSE(build_wizard_shown());
    EXPECT_EQ(plots().plot_sel, -1);
    // Build again while a step is open only closes it.
    click(bot_menu_bar.buttons[ControlBar::BUILD]);
    EXPECT_TRUE(plots().visible);
    click(bot_menu_bar.buttons[ControlBar::BUILD]);
    EXPECT_FALSE(build_wizard_shown());
}

}  // namespace
