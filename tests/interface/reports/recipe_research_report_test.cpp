// The research result card: its place, the walk through three results by
// click and by half a minute with the cue each time, a click another panel
// used, the pause it holds, the text by grade, an empty queue and the front
// end, and how the research fills and lets go of the queue.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/music.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/texts/text_tables.h"
#include "game/business/recipe_research.h"
#include "game/state/panel_hooks.h"
#include "game/res/recipe_res.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/panel_set.h"
#include "interface/reports/recipe_research_report.h"
#include "platform/clock.h"
#include "platform/dmusic.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/interface/hud/sample_pictures.h"
#include "tests/support/panel_draw_log.h"
#include "tools/datagen/txr_writer.h"

namespace dm = plat::dm;

namespace {

class ResearchCardTest : public RestaurantFixture {
protected:
    // The sample tables without the fixture's restaurant, so that every
    // recipe is still to be found.
    void SetUp() override {
        FirmFixture::SetUp();
        misc.set_random_seed(7);
        recipe_research.init();
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_recipe.load("RESOURCE\\T_RECIPE.TXR");
        ASSERT_TRUE(load_sample_pictures(cook_cont_winlose_res, "CCWINLOS"));
        ASSERT_TRUE(load_sample_pictures(recipe_preview_res, "RECIPREV"));
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        set_display(1024, 768);
        saved_hooks = panel_hooks;
        panel_hooks = &hooks;
        input = new WidgetInput();
        saved_speed = sys.speed;
        saved_mode = sys.game_mode;
        saved_running = sys.running;
    }
    void TearDown() override {
        sys.speed = saved_speed;
        sys.game_mode = saved_mode;
        sys.running = saved_running;
        delete input;
        panel_hooks = saved_hooks;
        Frame2D::close(&card());
        plat::use_virtual_clock(false);
        cook_cont_winlose_res.free();
        recipe_preview_res.free();
        release_music_script();
        recipe_research.clear();
        RestaurantFixture::TearDown();
        text_recipe.deinit();
    }
    static RecipeResearchReport& card() { return recipe_research_report; }
    static void set_display(i32 w, i32 h) {
        current_display_mode.width = w;
        current_display_mode.height = h;
        Frame2D::open(&card(), 0, 0, 0, 0, 0, 1, 0);
    }
    void add_results(i32 n) {
        for (i32 i = 1; i <= n; ++i) card().add_result(i16(i), i16(i));
    }
    static void frame() {
        for (i32 pass : {1, 2, 4}) Frame2D::disp(&card(), pass);
    }
    // A click at the screen's corner; `used` when a panel before took it.
    bool click(bool used = false) {
        frame();
        input->press(0, 5, 5);
        const bool taken = Frame2D::detect(&card(), u8(used));
        input->release(0, 5, 5);
        input->idle();
        return taken;
    }
    static void run(u32 ms) {
        for (u32 done = 0; done < ms; done += 100) {
            plat::advance_virtual_clock(100);
            card().process();
        }
    }
    InterfacePanels hooks;
    PanelHooks* saved_hooks = nullptr;
    WidgetInput* input = nullptr;
    i16 saved_speed = 0;
    i8 saved_mode = 0;
    decltype(sys.running) saved_running = 0;
};

TEST_F(ResearchCardTest, TheCardLiesTwentyPixelsBelowTheCentre) {
    set_display(640, 480);
    EXPECT_EQ(card().left, 168);
    EXPECT_EQ(card().top, 204);
    EXPECT_EQ(card().right, 471);
    EXPECT_EQ(card().bottom, 315);
}

TEST_F(ResearchCardTest, ThreeResultsStepByClickAndByHalfAMinuteWithTheCueEachTime) {
    // The cue's routine in a music script of its own, to count its calls.
    const std::string routine = music_cue_routine(RecipeResearchReport::kCue);
    dir.write("MUSIC/script1.spt", "vantrello music script 1\n" + routine + " = stop\n");
    dir.write("MUSIC/audiopath1.aud", "vantrello audio path 1\nchannels = 2\n");
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    dm::clear_log();
    auto cues = [&] {
        i32 n = 0;
        for (i32 i = 0; i < dm::log_count(); ++i)
            if (const dm::LogEntry* e = dm::log_entry(i);
                e && std::string(e->what) == "call_routine" && e->name == routine)
                ++n;
        return n;
    };
    add_results(3);
    card().open();
    EXPECT_EQ(card().visible, 1);
    EXPECT_EQ(card().current, 1);
    EXPECT_TRUE(click());
    EXPECT_EQ(card().current, 2);
    // A click another panel used does not move the card on.
    click(true);
    EXPECT_EQ(card().current, 2);
    run(RecipeResearchReport::kShowMs - 100);
    EXPECT_EQ(card().current, 2);
    run(200);
    EXPECT_EQ(card().current, 3);
    EXPECT_TRUE(click());
    EXPECT_EQ(card().visible, 0);
    EXPECT_EQ(cues(), 3);
    // The queue stays: a second opening starts again from the first.
    card().open();
    EXPECT_EQ(card().current, 1);
    EXPECT_EQ(card().result_count(), 3);
}

TEST_F(ResearchCardTest, TheGameStaysPausedInTheCityView) {
    add_results(1);
    sys.game_mode = GAME_MODE_CITY;
    sys.running = 1;
    sys.speed = 2;
    card().open();
    card().process();
    EXPECT_EQ(sys.speed, 0);
    click();
    EXPECT_EQ(card().visible, 0);
    card().process();
    EXPECT_EQ(sys.speed, 0);
}

TEST_F(ResearchCardTest, TheCardShowsTheDishByNameAndPictureWithTheLineOfItsGrade) {
    struct Case {
        i16 grade;
        const char* text;
    };
    const Case cases[] = {{1, "researchers"}, {4, "researchers"}, {5, "breakthrough"}};
    for (const Case& c : cases)
        EXPECT_NE(std::string(RecipeResearchReport::grade_text(c.grade)).find(c.text), std::string::npos) << c.grade;
    const i16 steak = i16(recipe_res.find_recipe("STEAK"));
    ASSERT_GT(steak, 0);
    card().add_result(steak, 4);
    card().open();
    PanelDrawLog log;
    frame();
    EXPECT_NE(log.drew_text("Grilled Steak"), nullptr);
    // The dish's own picture, by its code (drawn here without textures: asked for, not found).
    bool picture = false;
    for (const PanelDrawLog::Entry& e : log.entries)
        picture = picture || (e.kind == PanelDrawLog::PICTURE && e.source == &recipe_preview_res && e.name == "STEAK" &&
                              e.left == card().left + 38 && e.top == card().top + 25);
    EXPECT_TRUE(picture) << log.describe(&recipe_preview_res);
    // A result whose recipe the table does not have draws the card without it.
    card().clear_results();
    card().add_result(i16(recipe_res.count + 1), 1);
    card().open();
    frame();
    EXPECT_EQ(card().visible, 1);
}

TEST_F(ResearchCardTest, NothingToShowOrAFrontEndScreenKeepsTheCardHidden) {
    card().open();
    EXPECT_EQ(card().visible, 0);
    add_results(1);
    sand_box_panel.visible = 1;
    card().open();
    sand_box_panel.visible = 0;
    EXPECT_EQ(card().visible, 0);
    card().open();
    EXPECT_EQ(card().visible, 1);
}

TEST_F(ResearchCardTest, TheResearchQueuesItsFindsUntilTheCardHasShownThem) {
    // Italian main courses: fish of grade 1 and spaghetti of grade 2, both
    // found on one day with a large budget.
    for (i32 r = 1; r <= recipe_res.count; ++r) recipe_res.get_recipe(r)->grade_fixed = 0;
    const i16 fish = recipe_res.find_recipe("FISHLEM"), spaghetti = recipe_res.find_recipe("SPAGHETT");
    ASSERT_GT(fish, 0);
    ASSERT_GT(spaghetti, 0);
    for (auto [recipe, grade] : {std::pair{fish, i16(1)}, std::pair{spaghetti, i16(2)}}) {
        recipe_res.get_recipe(recipe)->grade = grade;
        recipe_res.get_recipe(recipe)->grade_fixed = 1;
    }
    const i16 italian = recipe_res.find_cuisine_class("IT"), main = recipe_res.find_cuisine_type("MAIN");
    for (i32 i = 1; i <= recipe_research.entry_count(); ++i)
        if (ResearchEntry* e = recipe_research.get_entry(i); e->cuisine_class == italian && e->cuisine_type == main)
            e->budget = 40000.0f;
    recipe_research.daily_step();
    ASSERT_EQ(card().result_count(), 2);
    EXPECT_EQ(card().result(1)->recipe, fish);
    EXPECT_EQ(card().result(1)->grade, 1);
    EXPECT_EQ(card().result(2)->recipe, spaghetti);
    EXPECT_EQ(card().result(2)->grade, 2);
    // The next days keep them for the card until it has shown them.
    recipe_research.daily_step();
    EXPECT_EQ(card().result_count(), 2);
    card().open();
    recipe_research.daily_step();
    EXPECT_EQ(card().result_count(), 0);
}

}  // namespace
