// The credits: the script's reader on small scripts the project's writer
// makes (lines, empty lines, start times, damage), and the screen on the
// whole sample data set: started from the title, its stages timed on the
// virtual clock, the model stage with its own view, and Escape in any state
// bringing back the title and the city view's camera.
#include <string>

#include "engine/base/text_file.h"
#include "engine/scene/view.h"
#include "interface/frontend/credits_screen.h"
#include "platform/clock.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tools/datagen/credits_writer.h"

namespace {

using datagen::CreditsStageText;

void parse(CreditsScript& script, const std::string& text) {
    FileTxt file;
    file.open_mem(text.data(), i32(text.size()));
    script.parse(file, "RESOURCE\\CREDITS.RES");
}

TEST(CreditsScript, LinesEmptyLinesAndStartTimes) {
    CreditsScript script;
    parse(script, datagen::credits_script({
                      {{"top_image", "CrFrame"},
                       {"image_text1", "First"},
                       {"image_text1", "empty_line"},
                       {"image_text1", "Third line"},
                       {"scroller_text", "Thanks"},
                       {"scroller_text", "<empty_line>"},
                       {"scroller_text", "empty_line"},
                       {"unknown_key", "42"},
                       {"start_time", "700"},
                       {"delay_time", "300"}},
                      {{"model_name", "ChefMarc"}, {"action_name", "Server_IdleA"}, {"delay_time", "5000"}},
                      {{"action_name", "no such action"}, {"start_time", "9"}, {"delay_time", "250"}},
                  }));
    ASSERT_EQ(script.count, 3);
    const CreditsStage& a = *script.stage(0);
    EXPECT_EQ(a.number, 1);
    EXPECT_STREQ(a.top_image.c_str(), "CrFrame");
    EXPECT_STREQ(a.image_text1.c_str(), "First\n\nThird line");
    EXPECT_STREQ(a.scroller_text.c_str(), "Thanks\n\nempty_line");
    EXPECT_EQ(a.start_time, 1000u);  // the first stage's delay adds to its own start
    EXPECT_EQ(a.scroller_text_width, 400);
    const CreditsStage& b = *script.stage(1);
    EXPECT_STREQ(b.model_name.c_str(), "ChefMarc");
    EXPECT_EQ(b.action_index, 1);
    EXPECT_EQ(b.start_time, 6000u);  // the stage before + the delay
    const CreditsStage& c = *script.stage(2);
    EXPECT_EQ(c.action_index, 0);  // no such action: idle
    EXPECT_EQ(c.start_time, 6250u);
}

TEST(CreditsScriptDeathTest, AScriptNotBeginningWithAStageIsDamaged) {
    EXPECT_EXIT(
        {
            CreditsScript script;
            parse(script, "top_image CrFrame\r\nStageInfo\r\n{\r\n}\r\n");
        },
        testing::ExitedWithCode(254), "RESOURCE.CREDITS.RES is damaged: it must begin with StageInfo");
}

class CreditsScreenTest : public TitleGameTest {
protected:
    void SetUp() override {
        plat::use_virtual_clock(true);
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        finish_logo();
    }
    void TearDown() override {
        if (credits_screen.visible) credits_screen.stop();
        TitleGameTest::TearDown();
        plat::use_virtual_clock(false);
    }
    void draw_panels(i32 pass) override {
        TitleGameTest::draw_panels(pass);
        Frame2D::disp(&credits_screen, pass);
    }
    void use_script(const std::vector<CreditsStageText>& stages) {
        parse(credits_screen.script, datagen::credits_script(stages));
    }
    // `ms` of ticks of 25 ms, the credits stepped after each.
    static void run(u32 ms) {
        for (u32 done = 0; done < ms; done += 25) {
            plat::advance_virtual_clock(25);
            sys.last_tick_time += 25;
            credits_screen.process();
        }
    }
};

TEST_F(CreditsScreenTest, StagesRiseOnTheirTimesAndTheLastEndBringsBackTheTitle) {
    use_script({{{"top_image", "CrFrame"}, {"bot_image", "CrKitch"}, {"start_time", "0"}},
                {{"top_image", "CrFrame"}, {"delay_time", "5000"}}});
    click_title(MainMenu::CREDITS);
    ASSERT_TRUE(credits_screen.visible);
    EXPECT_FALSE(main_menu.visible);
    ASSERT_EQ(credits_screen.run_count, 2);
    const CreditsStageRun& first = credits_screen.runs[1];  // the runs hold the stages last first
    const CreditsStageRun& second = credits_screen.runs[0];
    run(100);
    EXPECT_EQ(first.state, 1);
    EXPECT_GT(first.y, (768 - 412) / 2);  // rising from the bottom edge
    run(4850);
    EXPECT_EQ(second.state, 0);
    run(100);
    EXPECT_EQ(second.state, 1);
    run(14700);
    EXPECT_TRUE(credits_screen.visible);
    EXPECT_EQ(first.state, CreditsStageRun::kEnded);
    EXPECT_LT(second.state, CreditsStageRun::kEnded);
    run(500);
    EXPECT_FALSE(credits_screen.visible);
    EXPECT_TRUE(main_menu.visible);
    EXPECT_EQ(credits_screen.run_count, 0);
}

TEST_F(CreditsScreenTest, EscapeInAnyStateBringsBackTheTitleAndTheCamera) {
    ASSERT_NE(city_view.view, nullptr);
    for (u32 wait : {0u, 1000u, 4000u, 6000u, 9000u, 12000u, 14500u}) {
        SCOPED_TRACE(wait);
        const CameraParams before = city_view.view->camera;
        click_title(MainMenu::CREDITS);
        ASSERT_TRUE(credits_screen.visible);
        EXPECT_NE(city_view.view->camera.target.z, before.target.z);  // looking at nothing
        run(wait);
        key(27);
        EXPECT_FALSE(credits_screen.visible);
        EXPECT_TRUE(main_menu.visible);
        EXPECT_EQ(city_view.view->camera.target.z, before.target.z);
        EXPECT_EQ(city_view.view->camera.distance, before.distance);
        EXPECT_EQ(city_view.input_enabled, 1);
        finish_logo();
    }
}

TEST_F(CreditsScreenTest, TheSampleCreditsShowTheChefInTheSecondStage) {
    ASSERT_EQ(credits_screen.script.count, 3);
    click_title(MainMenu::CREDITS);
    const CreditsStageRun& model_stage = credits_screen.runs[1];
    ASSERT_NE(model_stage.view, nullptr);
    EXPECT_NE(model_stage.body, nullptr);
    const CreditsStageRun& scroller = credits_screen.runs[0];
    EXPECT_EQ(scroller.view, nullptr);
    // The stage without a frame still runs its six states.
    run(30000);
    EXPECT_FALSE(credits_screen.visible);
}

}  // namespace
