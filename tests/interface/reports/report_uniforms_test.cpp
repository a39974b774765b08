// The management page's uniforms tab on the sample uniforms: stepping
// through a kind's fitting uniforms round the ends, the restaurant wearing
// the choice at once, the gender buttons only where a uniform has both,
// a preview moving to the gender its uniform has, and nothing changing off
// a restaurant.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "game/res/model_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_res.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/staff_preview.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

using Mana = ReportManagement;
// Columns of the tab, used to index previews and uniform_buttons. They differ from the staff kinds
// below that the firm's uniforms go by: servers are column 2 but kind 7, captains column 1 but
// kind 5.
enum Column : i32 { RECEPTION, CAPTAIN, SERVER, PORTER };
constexpr i16 kServer = 7, kCaptain = 5;

class UniformsTabTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        // The model files hold a single letter, since the tests compare model numbers and not
        // shapes. They are written before the resources below load.
        for (const char* name : {"ChefMarc", "ChefRosa", "BodyMan", "BodyWoman"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".AM1", "m");
        for (const char* name : {"HeadMan", "HeadWoman"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".SMO", "m");
        unit_res.load();
        model_res.init();
        uniform_res.init();
        // A fixed seed makes random choices repeat from run to run.
        misc.set_random_seed(11);
        // A failed ASSERT leaves SetUp at once, and the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(load_sample_pictures(report_panel_res, "REPORT"));
        ASSERT_TRUE(load_sample_pictures(report_management_res, "REPOMANA"));
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        // The hub's frame is opened before the page's, and TearDown closes them the other way
        // round, before the pictures are freed.
        Frame2D::open(&report_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
        Frame2D::open(&report_management_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
        input = new WidgetInput();
    }
    void TearDown() override {
        delete input;
        Frame2D::close(&report_management_panel);
        Frame2D::close(&report_panel);
        report_panel_res.free();
        report_management_res.free();
        uniform_res.deinit();
        model_res.deinit();
        unit_res.deinit();
        RestaurantFixture::TearDown();
    }
    static Mana& page() { return report_management_panel; }
    static i16 uniform(const char* name) { return uniform_res.find(name); }
    // The hub on the restaurant's uniforms, one tick on.
    void open_uniforms() {
        report_panel.section = ReportPanel::MANAGEMENT;
        open_report_hub();
        report_panel.choose_section(ReportPanel::MANAGEMENT);
        page().select_tab(Mana::UNIFORMS);
        // The scope is set after the tab is chosen, and the tick that follows lets the page take
        // up the restaurant and dress its previews.
        report_panel.scope = ReportPanel::RESTAURANT;
        report_panel.firm_index = 1;
        tick();
    }
    static void tick() {
        // The hub goes first because the page works from the hub's scope and chosen restaurant.
        report_panel.process();
        page().process();
    }
    static void frame() {
        // Within each pass the hub is drawn before the page that lies on it.
        for (i32 pass : {1, 2, 4}) {
            Frame2D::disp(&report_panel, pass);
            Frame2D::disp(&report_management_panel, pass);
        }
    }
    // A click on a column's button through the page's input.
    void click(i32 column, i32 button) {
        // Drawing comes first so that draw_rect holds the button's current place; the click goes
        // to its centre. The page needs one detect for the press and one for the release, and the
        // closing tick brings previews and button states up to date.
        frame();
        const Button2D& b = page().uniform_buttons[column][button];
        const i32 x = (b.draw_rect[0] + b.draw_rect[2]) / 2, y = (b.draw_rect[1] + b.draw_rect[3]) / 2;
        input->press(0, x, y);
        page().detect(0);
        input->release(0, x, y);
        page().detect(0);
        input->idle();
        tick();
    }
    // Starts as null so that TearDown can delete it even when SetUp stopped before creating it.
    WidgetInput* input = nullptr;
};

TEST_F(UniformsTabTest, ArrowsStepRoundTheFittingUniforms) {
    // Uniforms 7, 4 and 2 fit, listed highest first; the restaurant wears 4.
    DynArray list;
    list.init(i32(sizeof(i16)), 4, 0);
    for (i16 u : {7, 4, 2}) list.append(&u);
    struct Case {
        i16 from;
        bool next;
        i16 to;
    };
    // Next moves down the list and wraps, so 4 gives 2 and 2 gives 7; the other direction wraps
    // from 7 back to 2.
    const Case cases[] = {{4, true, 2}, {2, true, 7}, {7, false, 2}, {4, false, 7}, {2, false, 4}};
    for (const Case& c : cases) EXPECT_EQ(Mana::step_uniform(list, c.from, c.next), c.to) << c.from << c.next;
    // A uniform that no longer fits gives one that does; none fit, nothing.
    const i16 any = Mana::step_uniform(list, 9, true);
    // 9 is not in the list, so it has no neighbour to step to. The test accepts whichever member
    // comes back and ties the code to none.
    EXPECT_TRUE(any == 7 || any == 4 || any == 2) << any;
    DynArray empty;
    empty.init(i32(sizeof(i16)), 4, 0);
    // 0 stands for no uniform.
    EXPECT_EQ(Mana::step_uniform(empty, 4, true), 0);
}

TEST_F(UniformsTabTest, TheRightArrowDressesTheRestaurantsServersAtOnce) {
    const i16 black_apron = uniform("Black Apron"), bistro_apron = uniform("Bistro Apron");
    ASSERT_GT(black_apron, 0);
    // The numbers must differ, or a step from one apron to the other could not be seen.
    ASSERT_GT(bistro_apron, black_apron);
    firm->set_uniform(kServer, black_apron);
    open_uniforms();
    EXPECT_EQ(page().previews[SERVER]->uniform, black_apron);
    // Two aprons fit a French restaurant: the arrows work.
    EXPECT_EQ(page().uniform_buttons[SERVER][Mana::RIGHT_ARROW].enabled, 1);
    // With two fitting uniforms a step always lands on the other one, so the second click comes
    // back to the first. The firm's own uniform is checked right after each click, with no
    // confirming step between.
    click(SERVER, Mana::RIGHT_ARROW);
    EXPECT_EQ(firm->get_uniform(kServer), bistro_apron);
    EXPECT_EQ(page().previews[SERVER]->uniform, bistro_apron);
    click(SERVER, Mana::RIGHT_ARROW);
    EXPECT_EQ(firm->get_uniform(kServer), black_apron);
    // Off a restaurant the arrows change nothing.
    report_panel.scope = ReportPanel::COMPANY;
    tick();
    // With two aprons a step in either direction would change the uniform, so the left arrow shows
    // just as well that nothing happens.
    click(SERVER, Mana::LEFT_ARROW);
    EXPECT_EQ(firm->get_uniform(kServer), black_apron);
}

TEST_F(UniformsTabTest, AManOnlyUniformDisablesTheGenderButtonsAndShowsAMan) {
    const i16 host_suit = uniform("Host Suit"), jacket = uniform("Evening Jacket");
    ASSERT_GT(jacket, 0);
    firm->set_uniform(kCaptain, host_suit);
    open_uniforms();
    // Points into the page's own buttons, so the checks below read their state as it is after each
    // click and tick.
    Button2D* captain = page().uniform_buttons[CAPTAIN];
    EXPECT_EQ(captain[Mana::MALE_BUTTON].enabled, 1);
    // The preview as a woman, then the restaurant's captains in the jacket.
    click(CAPTAIN, Mana::FEMALE_BUTTON);
    EXPECT_EQ(page().previews[CAPTAIN]->gender, StaffPreview::FEMALE);
    EXPECT_EQ(captain[Mana::FEMALE_BUTTON].down, 1);
    EXPECT_EQ(captain[Mana::MALE_BUTTON].down, 0);
    // The uniform is changed on the firm itself and not through the tab's arrows, so the next tick
    // has to notice it and move the preview back from the woman.
    firm->set_uniform(kCaptain, jacket);
    tick();
    EXPECT_EQ(captain[Mana::MALE_BUTTON].enabled, 0);
    EXPECT_EQ(captain[Mana::FEMALE_BUTTON].enabled, 0);
    EXPECT_EQ(page().previews[CAPTAIN]->gender, StaffPreview::MALE);
    // The model must follow too; a corrected gender alone would leave the woman's body on show.
    EXPECT_EQ(page().previews[CAPTAIN]->body_model_shown,
              uniform_res.get(jacket)->model_for_gender(StaffPreview::MALE));
}

TEST_F(UniformsTabTest, TheTabTakesTheHubFromTheCompanyToItsFirstRestaurant) {
    const i16 black_apron = uniform("Black Apron");
    firm->set_uniform(kServer, black_apron);
    report_panel.section = ReportPanel::MANAGEMENT;
    open_report_hub();
    report_panel.choose_section(ReportPanel::MANAGEMENT);
    // open_uniforms is not used here because it sets the restaurant scope itself. The scope is put
    // on the company just before the tab is selected, so the move to the restaurant must come from
    // the tab.
    report_panel.scope = ReportPanel::COMPANY;
    page().select_tab(Mana::UNIFORMS);
    tick();
    EXPECT_EQ(report_panel.scope, ReportPanel::RESTAURANT);
    EXPECT_EQ(report_panel.chosen_firm(), firm);
    EXPECT_EQ(page().previews[SERVER]->uniform, black_apron);
    EXPECT_EQ(page().preview_firm, report_panel.firm_index);
    // Leaving the tab lets the previews go.
    page().select_tab(Mana::POLICY);
    tick();
    // preview_firm holds the hub's restaurant index, counted from 1, so 0 means that no restaurant
    // is being previewed.
    EXPECT_EQ(page().preview_firm, 0);
}

}  // namespace
