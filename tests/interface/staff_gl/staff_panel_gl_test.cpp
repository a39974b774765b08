// The staff panel for real on the GL backend, at 1024 x 768 and 800 x 600,
// over a free game in Paris with the player's new restaurant, staffed and
// shown inside, and a second one in Paris: the overview with its division titles,
// rows and bars; the chef page while hiring with the hire list's rows and
// skill bars; the staff page on the pay action with the proposed wage; and
// the transfer list with the second restaurant's row; the chef page's
// recipes by cuisine type with their skill bars; the status view with the
// dish being cooked and the queue; the inventory with its quality bars; the
// link action's confirmation pair. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui2d/bitmap_set.h"
#include "game/business/company_recipe.h"
#include "game/business/food_order.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_staff.h"
#include "game/state/mysterious_item.h"
#include "interface/hud/hud_panels.h"
#include "interface/interior/performance_panels.h"
#include "interface/staff/staff_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/staffed_bistro.h"
#include "tests/interface/staff_gl/staff_colours.h"

namespace {

using staff_colours::blue;
using staff_colours::bright;
using staff_colours::dark;
using staff_colours::green;
using staff_colours::greenish;
using staff_colours::near;
using staff_colours::red;

bool orange(u32 c) { return red(c) > 170 && green(c) > 90 && blue(c) < 80 && red(c) > green(c) + 30; }
bool pale(u32 c) { return red(c) > 150 && green(c) > 150 && blue(c) > 150; }

// The sample pictures' colours (data/src/pictures/staff.txt).
constexpr u32 kPanelBlue = 0x1F2A3A, kDivision = 0x3A4A66, kRowDark = 0x2E3E5C, kRowLight = 0x3A4C6E;
constexpr u32 kFrameGold = 0xD9A441;
// The skill view's title strip and the icon of cuisine type 2, the sample set's soups.
constexpr u32 kTitleStrip = 0x141B28, kSoupIcon = 0x30A050;
// The status view's dish box.
constexpr u32 kDishBox = 0xF2EEE0;
// The inventory's trash button.
constexpr u32 kTrash = 0x8A3030;

struct Size {
    i32 width, height;
};

class StaffPanelGlTest : public FreeGameGlTest, public ::testing::WithParamInterface<Size> {
protected:
    StaffPanelGlTest() {
        width = GetParam().width;
        height = GetParam().height;
    }
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_second_restaurant());
        if (build_wizard_shown()) close_build_wizard();
        // Staff with their records' names, wages and skills; two chefs.
        for (i16 job : staffed_bistro::kStaff)
            ASSERT_GT(staffed_bistro::hire(firm, job, staffed_bistro::staff_record(job)), 0);
        close_hud_panels(true, true);
        city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
        ASSERT_EQ(city_view.current_firm(), firm);
        chef_panel_res.load("CHEF");
        chef_hire_list_res.load("CHEFHLST");
        chef_panel.init();
        chef_panel.open();
        chef_panel.show();
    }
    void TearDown() override {
        if (!on_gl) return;
        chef_panel.deinit();
        chef_panel_res.free();
        chef_hire_list_res.free();
        FreeGameGlTest::TearDown();
    }
    // The wizard's steps on any free plot of Paris, with the money for it.
    void open_second_restaurant() {
        GroupBase* player = group_array.player();
        if (player->get_cash() < 600000.0f) player->add_cash(600000.0f - player->get_cash());
        bot_menu_bar.open_build_wizard();
        draw_frames();
        i32 row = -1;
        for (i32 i = 0; i < plots().plot_count && row < 0; ++i) {
            Occupier* o = occupier_array.get_occupier(plots().plot_rows[i].occupier_id);
            if (o && o->as_empty_space()) row = i;
        }
        ASSERT_GE(row, 0) << "Paris has a second plot";
        plots().plot_sel = i16(row);
        plots().selection_kind = BuildRtBdPanel::KIND_PLOT;
        plots().confirm_site(plots().building_sel, BuildRtBdPanel::KIND_PLOT);
        types().confirm();
        naming().commit_sequence();
        ASSERT_EQ(player->firm_count(), 2);
        second = occupier_array.get_occupier(player->get_firm_id(2))->as_firm();
        ASSERT_NE(second, nullptr);
    }
    // The staff page showing the member at that place of the restaurant's
    // staff list.
    static void show_on_staff_page(const Unit& member, i32 cursor) {
        ChefInfoPanel& p = chef_panel;
        p.page = ChefInfoPanel::STAFF_PAGE;
        p.staff_unit_id = member.id;
        p.staff_cursor = i16(cursor);
        p.staff_chosen = 1;
        p.chef_tab_button.down = 0;
        p.staff_tab_button.down = 1;
    }
    std::vector<u32> picture(const std::string& name) {
        chef_panel.process();
        draw_frames();
        std::vector<u32> px =
            read_back_buffer(width, height, name + "_" + std::to_string(width) + "x" + std::to_string(height));
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }

    Firm* firm = nullptr;
    Firm* second = nullptr;
};

TEST_P(StaffPanelGlTest, TheOverviewListsTheStaffByDivision) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    ASSERT_EQ(p.page, ChefInfoPanel::OVERVIEW_PAGE);
    const DivisionList& chefs = p.division_lists[1];
    ASSERT_EQ(chefs.count, 2);
    ASSERT_EQ(chefs.first_row, 0);
    std::vector<u32> px = picture("staff_overview");
    EXPECT_TRUE(near(at(px, 12, 60), kPanelBlue)) << std::hex << at(px, 12, 60);
    EXPECT_GT(count(px, 24, 36, 200, 48, bright), 20) << "the title";
    // The chefs' title line at y 112, then their rows at 128 and 144.
    EXPECT_TRUE(near(at(px, 26, 113), kDivision)) << std::hex << at(px, 26, 113);
    EXPECT_GT(count(px, 24, 110, 121, 126, bright), 15) << "the title text";
    EXPECT_TRUE(near(at(px, 26, 129), kRowDark)) << std::hex << at(px, 26, 129);
    EXPECT_TRUE(near(at(px, 26, 145), kRowLight)) << std::hex << at(px, 26, 145);
    EXPECT_GT(count(px, 30, 128, 117, 143, bright), 15) << "the chef's name in white";
    EXPECT_GT(count(px, 140, 128, 147, 143, greenish), 3) << "the morale bar";
    EXPECT_GT(count(px, 24, 104, 192, 104, bright), 150) << "the white rule";
    // Every division's title stands whole in its box (24 to 121, before the
    // skill and morale icons): its white text centred, with room at both
    // ends. The porters' title, longer once, was cut at the box's end.
    for (i32 k = 1; k <= ChefInfoPanel::kDivisions; ++k) {
        const DivisionList& d = p.division_lists[k];
        const i32 line = d.first_row - p.division_slider.value;
        if (d.count == 0 || line < 0 || line >= p.division_rows) continue;
        const i32 y = 112 + 16 * line;
        i32 first = -1, last = -1;
        for (i32 x = 24; x <= 121; ++x)
            if (count(px, x, y, x, y + 13, bright) > 0) {
                if (first < 0) first = x;
                last = x;
            }
        SCOPED_TRACE(testing::Message() << "division " << k);
        ASSERT_GE(first, 0) << "the title drawn";
        EXPECT_GE(first - 24, 2) << "room before the title";
        EXPECT_GE(121 - last, 2) << "room after the title";
        EXPECT_LE(std::abs((first - 24) - (121 - last)), 3) << "the title centred, not cut";
    }
    ASSERT_GT(p.division_lists[UNIT_PORTER - 1].count, 0) << "the porters' title among them";
}

TEST_P(StaffPanelGlTest, TheChefPageWhileHiringShowsTheHireList) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.start_action(ChefInfoPanel::HIRE);
    ASSERT_EQ(p.page, ChefInfoPanel::CHEF_PAGE);
    ASSERT_FALSE(p.no_chef_candidate) << "Paris's market offers French chefs";
    ASSERT_GT(p.hire_groups[2].count, 0);
    std::vector<u32> px = picture("staff_hiring");
    // The list's panel right of the frame, the chef group's title and its rows.
    EXPECT_TRUE(near(at(px, 230, 300), kPanelBlue)) << std::hex << at(px, 230, 300);
    EXPECT_TRUE(near(at(px, 240, 81), kDivision)) << std::hex << at(px, 240, 81) << ": the group's title line";
    EXPECT_GT(count(px, 234, 80, 480, 99, bright), 15) << "the job's title";
    EXPECT_GT(count(px, 237, 100, 480, 119, bright), 30) << "the first candidate's name";
    EXPECT_GT(count(px, 554, 100, 620, 119, bright), 8) << "the wage";
    EXPECT_GT(count(px, 42, 104, 174, 120, bright), 15) << "the candidate's name on the chef page";
    EXPECT_TRUE(p.hire_ok_button.enabled) << "a candidate is offered";
}

// A captain of a restaurant of two storeys: the staff page offers the
// floors it serves (every floor, the first, the second) as three radios
// with their texts in white, the radio of its floor down.
TEST_P(StaffPanelGlTest, TheStaffPageOffersACaptainTheFloorsOfATwoStoreyRestaurant) {
    if (!on_gl) GTEST_SKIP();
    ASSERT_GE(firm->floor_count(), 2) << "the new restaurant has an upper storey";
    UnitCaptain* captain = nullptr;
    i32 cursor = 0;
    for (i32 i = 1; i <= firm->unit_count() && !captain; ++i)
        if (Unit* u = unit_array.get(firm->get_unit_id(i))) {
            captain = u->as_captain();
            cursor = i;
        }
    ASSERT_NE(captain, nullptr);
    captain->assigned_floor = 2;
    show_on_staff_page(*captain, cursor);
    ChefInfoPanel& p = chef_panel;
    std::vector<u32> px = picture("staff_captain_floors");
    ASSERT_TRUE(p.assign_radio_1.enabled) << "a captain in a two-storey restaurant";
    EXPECT_FALSE(p.assign_radio_1.down);
    EXPECT_FALSE(p.assign_radio_2.down);
    EXPECT_TRUE(p.assign_radio_3.down) << "the second floor's";
    for (const Button2D* r : {&p.assign_radio_1, &p.assign_radio_2, &p.assign_radio_3}) {
        const i16* b = r->draw_rect;
        EXPECT_GT(count(px, b[0], b[1], b[2], b[3], [](u32 c) { return !near(c, kPanelBlue, 6); }), 20)
            << "the radio drawn at " << b[0] << "," << b[1];
        // Its text beside it, white on the panel's blue.
        EXPECT_GT(count(px, 39, b[1], 170, b[1] + 13, bright), 15) << "the text beside the radio at " << b[1];
    }
}

// The staff page's assignment heading ("Serves:" over a captain's or a
// server's floors, "Works on:" over a porter's) is black, as the layout
// gives it: the panel's art under it is a pale band, so that it reads. The
// skill bar's white label stands between the portrait frame and the bar,
// with a clear row at either side: it stood on the frame's bottom edge.
struct HeadingRow {
    const char* picture;
    bool porter;
};
const HeadingRow kHeadings[] = {{"staff_serves_heading", false}, {"staff_works_on_heading", true}};

TEST_P(StaffPanelGlTest, TheAssignmentHeadingAndTheSkillLabelReadClearOfTheFrame) {
    if (!on_gl) GTEST_SKIP();
    for (const HeadingRow& row : kHeadings) {
        SCOPED_TRACE(row.picture);
        Unit* member = nullptr;
        i32 cursor = 0;
        for (i32 i = 1; i <= firm->unit_count() && !member; ++i)
            if (Unit* u = unit_array.get(firm->get_unit_id(i));
                u && (row.porter ? u->as_porter() != nullptr : u->as_captain() != nullptr)) {
                member = u;
                cursor = i;
            }
        ASSERT_NE(member, nullptr);
        show_on_staff_page(*member, cursor);
        const std::vector<u32> px = picture(row.picture);
        ASSERT_TRUE(chef_panel.assign_radio_1.enabled) << "the heading shows over the assignment's radios";
        // The heading's letters from (24, 239), and the ground they stand on.
        const i32 ink = count(px, 24, 239, 84, 248, dark);
        EXPECT_GT(ink, 25) << "the heading's black letters";
        EXPECT_GT(count(px, 24, 239, 84, 248, pale), 61 * 10 / 2) << "on a pale ground";
        EXPECT_EQ(count(px, 24, 239, 84, 248, [](u32 c) { return near(c, kPanelBlue, 12); }), 0)
            << "none of the panel's dark blue under it";
        // The portrait frame's bottom edge (the last gold row above the bar),
        // then the label's rows under it, down to the bar's top at 220.
        i32 edge = -1, first = -1, last = -1;
        for (i32 y = 200; y < 220; ++y)
            if (count(px, 24, y, 80, y, [](u32 c) { return near(c, kFrameGold, 16); }) > 20) edge = y;
        ASSERT_GE(edge, 0) << "the portrait frame's edge";
        for (i32 y = edge + 1; y < 220; ++y)
            if (count(px, 24, y, 90, y, bright) > 0) {
                if (first < 0) first = y;
                last = y;
            }
        ASSERT_GE(first, 0) << "the skill label";
        EXPECT_GT(count(px, 24, first, 90, last, bright), 20) << "the label's white letters";
        EXPECT_GE(first, edge + 2) << "a clear row under the frame's edge at " << edge;
        EXPECT_LE(last, 218) << "a clear row above the bar";
    }
}

TEST_P(StaffPanelGlTest, TheStaffPageOnThePayActionShowsTheProposedWage) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.page = ChefInfoPanel::STAFF_PAGE;
    p.chef_tab_button.down = 0;
    p.staff_tab_button.down = 1;
    draw_frames();
    ASSERT_GT(p.staff_unit_id, 0);
    unit_array.get(p.staff_unit_id)->as_staff()->salary = 1500;
    p.start_action(ChefInfoPanel::PAY);
    ASSERT_EQ(p.new_wage, 1500);
    p.step_wage(true);
    std::vector<u32> px = picture("staff_pay");
    EXPECT_GT(count(px, 51, 280, 90, 292, bright), 15) << "the proposed wage 1510";
    EXPECT_GT(count(px, 24, 250, 170, 270, bright), 30) << "the pay texts";
    EXPECT_GT(count(px, 24, 220, 127, 228, greenish), 5) << "the member's skill bar";
}

TEST_P(StaffPanelGlTest, TheTransferListShowsTheOtherRestaurant) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.page = ChefInfoPanel::CHEF_PAGE;
    draw_frames();
    ASSERT_GT(p.chef_unit_id, 0);
    p.start_action(ChefInfoPanel::TRANSFER);
    std::vector<u32> px = picture("staff_transfer");
    // Paris's header on the first line, the other restaurant's row below it; the one on show has none.
    EXPECT_GT(count(px, 27, 273, 130, 288, bright), 15) << "the city's name";
    const i32 y = 273 + 16;
    EXPECT_TRUE(near(at(px, 26, y + 1), kRowDark)) << std::hex << at(px, 26, y + 1);
    EXPECT_GT(count(px, 27, y, 150, y + 15, bright), 15) << "the restaurant's name";
    EXPECT_FALSE(near(at(px, 26, y + 17), kRowDark) || near(at(px, 26, y + 17), kRowLight)) << "no second row";
}

TEST_P(StaffPanelGlTest, TheChefPageListsTheChefsRecipesWithTheirSkills) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.page = ChefInfoPanel::CHEF_PAGE;
    draw_frames();
    ASSERT_GT(p.chef_unit_id, 0);
    UnitChef* chef = unit_array.get(p.chef_unit_id)->as_chef();
    ASSERT_NE(chef, nullptr);
    // One recipe, at full skill and at half: one title line and two rows.
    while (chef->recipe_count() > 0) chef->remove_recipe(1);
    const i16 soup = recipe_res.find_recipe("ONIONSP"), other = recipe_res.find_recipe("TOMSOUP");
    ASSERT_GT(soup, 0);
    ASSERT_GT(other, 0);
    chef->add_recipe(soup, 100.0f);
    chef->add_recipe(other, 50.0f);
    draw_frames();  // the summary settles the view's top first
    p.build_skill_list();
    std::vector<u32> px = picture("staff_skills");
    const i32 type = recipe_res.get_recipe(soup)->default_cuisine_type();
    const SkillGroup& g = p.skill_groups[type];
    ASSERT_EQ(g.count, 2);
    ASSERT_EQ(g.first_row, 0);
    const i32 title = p.skill_top_y + 24;
    EXPECT_TRUE(near(at(px, 100, title + 2), kTitleStrip)) << std::hex << at(px, 100, title + 2);
    EXPECT_GT(count(px, 39, title, 139, title + 15, bright), 15) << "the cuisine type's name";
    EXPECT_TRUE(near(at(px, 26, title + 2), kSoupIcon)) << std::hex << at(px, 26, title + 2);
    struct Row {
        i32 j;
        u32 face;
        i32 min_bar, max_bar;
    };
    for (const Row& r : {Row{0, kRowDark, 70, 80}, Row{1, kRowLight, 30, 40}}) {
        const i32 y = title + 16 * (r.j + 1);
        EXPECT_TRUE(near(at(px, 100, y + 1), r.face)) << std::hex << at(px, 100, y + 1) << " row " << r.j;
        EXPECT_GT(count(px, 39, y, 149, y + 15, bright), 15) << "the recipe's name, row " << r.j;
        const i32 bar = count(px, 27, y + 3, 34, y + 12, greenish);
        EXPECT_GE(bar, r.min_bar) << "row " << r.j;
        EXPECT_LE(bar, r.max_bar) << "row " << r.j;
    }
    EXPECT_FALSE(near(at(px, 100, title + 16 * 3 + 1), kRowDark)) << "no third row";
}

// A line of black text in (x1, y1) - (x2, y2) and the pale ground it stands
// on, with none of the panel's dark blue.
void expect_black_on_pale(const std::vector<u32>& px, i32 width, i32 x1, i32 y1, i32 x2, i32 y2, i32 min_ink,
                          const char* what) {
    i32 ink = 0, ground = 0, blue_ground = 0;
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x) {
            const u32 c = px[size_t(y) * size_t(width) + size_t(x)];
            ink += dark(c);
            ground += pale(c);
            blue_ground += near(c, kPanelBlue, 12);
        }
    EXPECT_GT(ink, min_ink) << what << ": its black letters";
    EXPECT_GT(ground, (x2 - x1 + 1) * (y2 - y1 + 1) / 2) << what << ": on a pale ground";
    EXPECT_EQ(blue_ground, 0) << what << ": none of the panel's dark blue under it";
}

TEST_P(StaffPanelGlTest, TheStatusViewShowsTheDishBeingCookedAndTheQueue) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.page = ChefInfoPanel::CHEF_PAGE;
    draw_frames();
    ASSERT_GT(p.chef_unit_id, 0);
    UnitChef* chef = unit_array.get(p.chef_unit_id)->as_chef();
    // Idle at the stove: the line saying so is black on the dish box's pale ground.
    p.start_action(ChefInfoPanel::STATUS_VIEW);
    expect_black_on_pale(picture("staff_status_idle"), width, 24, 253, 150, 263, 40, "the idle chef's line");
    const i16 recipe = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    ASSERT_GT(recipe, 0);
    // The chef cooks one soup; three more wait, a beverage does not.
    i32 cooking = 0;
    for (i32 i = 0; i < 5; ++i) {
        FoodOrder order{};
        order.clear();
        order.recipe_id = i16(i == 4 ? 0 : recipe);
        order.beverage_id = i16(i == 4 ? 1 : 0);
        order.state = i == 0 ? ORDER_COOKING : ORDER_ORDERED;
        order.firm = firm->id;
        order.time_ordered = float(i + 1);
        const i32 id = firm->add_customer_order(order);
        ASSERT_GT(id, 0);
        if (i == 0) cooking = id;
    }
    chef->current_order = i16(cooking);
    chef->current_order_stamp = 1.0f;
    chef->add_recipe(recipe_array.get(recipe)->definition, 100.0f);
    ASSERT_EQ(p.action, ChefInfoPanel::STATUS_VIEW);
    ASSERT_EQ(p.queue_count(), 3);
    std::vector<u32> px = picture("staff_status");
    const i32 skill = chef->get_dish_skill(recipe, false);
    const i32 gauge = count(px, 64, 318, 140, 320, orange) / 3;
    EXPECT_NEAR(gauge, ChefInfoPanel::gauge_width(skill), 2) << "skill " << skill;
    EXPECT_TRUE(near(at(px, 30, 268), kDishBox)) << std::hex << at(px, 30, 268);
    EXPECT_GT(count(px, 68, 268, 163, 308, dark), 15) << "the dish's name in black";
    expect_black_on_pale(px, width, 24, 253, 100, 263, 25, "\"Now cooking:\"");
    expect_black_on_pale(px, width, 68, 269, 140, 280, 25, "the dish's name");
    EXPECT_GT(count(px, 63, 387, 63 + 12 * 5, 398, bright), 20) << "at least one clock";
    // Three queue lines, light and dark in turn, each with its name; no fourth.
    for (i32 line = 0; line < 3; ++line) {
        const i32 y = 410 + 20 * line;
        EXPECT_TRUE(near(at(px, 140, y + 10), line % 2 ? kRowLight : kRowDark)) << std::hex << at(px, 140, y + 10);
        EXPECT_GT(count(px, 61, y + 3, 147, y + 16, bright), 15) << "queue line " << line;
    }
    EXPECT_FALSE(near(at(px, 140, 410 + 60 + 10), kRowDark) || near(at(px, 140, 410 + 60 + 10), kRowLight));
    EXPECT_GT(count(px, 140, p.list_bottom_y - 19, 164, p.list_bottom_y - 5, bright), 8) << "the count 3";
}

TEST_P(StaffPanelGlTest, TheInventoryShowsEachEntryWithItsQualityAndTrash) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.page = ChefInfoPanel::CHEF_PAGE;
    draw_frames();
    ASSERT_GT(p.chef_unit_id, 0);
    Unit* chef = unit_array.get(p.chef_unit_id);
    chef->remove_all_inventory();
    struct Entry {
        i16 quality;
        i32 bar;
    };
    const Entry entries[] = {{80, 32}, {100, 40}, {120, 40}};
    for (const Entry& e : entries) ASSERT_GT(chef->add_inventory(1, 1, 3.0f, e.quality, 1.0f), 0);
    p.start_action(ChefInfoPanel::INVENTORY_VIEW);
    std::vector<u32> px = picture("staff_inventory");
    ASSERT_EQ(p.trash_count, 3);
    for (i32 i = 0; i < 3; ++i) {
        const i32 y = 256 + 32 * i;
        EXPECT_TRUE(near(at(px, 100, y + 12), i % 2 ? kRowLight : kRowDark)) << std::hex << at(px, 100, y + 12);
        EXPECT_GT(count(px, 34, y + 2, 144, y + 15, bright), 15) << "the ingredient's name, entry " << i;
        EXPECT_GT(count(px, 34, y + 18, 92, y + 30, bright), 8) << "the amount, entry " << i;
        EXPECT_NEAR(count(px, 108, y + 23, 150, y + 23, greenish), entries[i].bar, 1) << "entry " << i;
        EXPECT_TRUE(near(at(px, 31, y + 19), kTrash)) << std::hex << at(px, 31, y + 19);
    }
    EXPECT_TRUE(near(at(px, 100, 256 + 96 + 12), kRowLight)) << "an empty place below";
}

TEST_P(StaffPanelGlTest, TheMysteryListGreysWhatTheChefCannotReceive) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    performance_panel_res.load("PERFIN");
    mysterious_item_array.clear();
    ASSERT_GT(mysterious_item_array.add_by_name("GOLDLADLE", 2), 0);
    ASSERT_GT(mysterious_item_array.add_by_name("SERVBOOK", 1), 0);
    p.page = ChefInfoPanel::CHEF_PAGE;
    draw_frames();
    ASSERT_GT(p.chef_unit_id, 0);
    p.start_action(ChefInfoPanel::MYSTERY_ITEM);
    ASSERT_EQ(p.mystery_row_count, 2);
    std::vector<u32> px = picture("staff_mystery");
    i32 ladle = 0;
    for (i32 i = 0; i < 2; ++i)
        if (mysterious_item_array.get(p.mystery_rows[i].entry)->item == mysterious_item_res.find_by_name("GOLDLADLE"))
            ladle = i;
    const i32 book = 1 - ladle;
    EXPECT_TRUE(p.mystery_rows[ladle].button.enabled);
    EXPECT_FALSE(p.mystery_rows[book].button.enabled) << "waiters' book on a chef";
    for (i32 i = 0; i < 2; ++i) {
        const i32 y = 67 + 60 * i;
        EXPECT_GT(count(px, 232 + 85, y + 4, 232 + 329, y + 18, dark), 20) << "the item's name, row " << i;
        EXPECT_GT(count(px, 232 + 80, y + 20, 232 + 329, y + 39, dark), 40) << "the description, row " << i;
    }
    const u32 active = at(px, 232 + 100, 67 + 60 * ladle + 2), greyed = at(px, 232 + 100, 67 + 60 * book + 2);
    EXPECT_NE(active, greyed) << "the greyed row looks different";
    EXPECT_GT(count(px, 239, 35, 400, 52, bright), 15) << "the list's title";
    mysterious_item_array.clear();
    performance_panel_res.free();
}

// The link confirmation on an ordinary chef whom the company's master chef
// can take: its OK and cancel, gold-edged boxes with a white Y and N, stand
// under the chef's picture where nothing stood before the action.
TEST_P(StaffPanelGlTest, TheLinkActionShowsItsConfirmationPair) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    UnitChef* ordinary = nullptr;
    UnitChef* master = nullptr;
    for (i32 i = 1; i <= firm->unit_count(); ++i) {
        Unit* u = unit_array.get(firm->get_unit_id(i));
        UnitChef* chef = u ? u->as_chef() : nullptr;
        if (!chef) continue;
        if (!ordinary && !chef->is_special())
            ordinary = chef;
        else if (!master)
            master = chef;
    }
    ASSERT_TRUE(ordinary && master) << "two chefs, one of them ordinary";
    master->master = 1;
    p.page = ChefInfoPanel::CHEF_PAGE;
    p.chef_unit_id = i16(ordinary->id);
    p.chef_chosen = 1;
    ASSERT_EQ(p.action, ChefInfoPanel::NO_ACTION);
    std::vector<u32> before = picture("staff_no_action");
    p.start_action(ChefInfoPanel::LINK);
    ASSERT_EQ(p.action, ChefInfoPanel::LINK);
    std::vector<u32> px = picture("staff_link_pair");
    struct Spot {
        const Button2D& button;
        const char* name;
    };
    for (const Spot& s : {Spot{p.link_ok_button, "OK"}, Spot{p.link_cancel_button, "cancel"}}) {
        SCOPED_TRACE(s.name);
        const i32 x1 = s.button.draw_rect[0], y1 = s.button.draw_rect[1];
        EXPECT_EQ(y1, 277);
        EXPECT_GT(count(px, x1, y1, x1 + 17, y1 + 17, orange), 30) << "the gold edge";
        EXPECT_GT(count(px, x1 + 3, y1 + 3, x1 + 14, y1 + 14, bright), 3) << "the letter";
        EXPECT_LT(count(before, x1, y1, x1 + 17, y1 + 17, orange), 10) << "nothing there without the action";
    }
    master->master = 0;
}

INSTANTIATE_TEST_SUITE_P(Sizes, StaffPanelGlTest, ::testing::Values(Size{1024, 768}, Size{800, 600}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
