// The tutorial's lesson runner: the lesson file reader (tags, numbers,
// joined paragraphs, the bounds of a step's text and of a lesson), where a
// step's window goes on the screen, and starting, advancing and quitting a
// lesson with the panels seen through a recording hook object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "game/state/panel_hooks.h"
#include "tests/support/quiet_panels.h"
#include "game/res/campaign_vars.h"
#include "game/tutorial/tutorial.h"
#include "platform/msgbox.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/tutorial_writer.h"

namespace {

// Reads a lesson text straight from memory and owns the resulting block of steps, which the
// destructor gives back.
struct ReadSteps {
    TutorialSteps steps;
    explicit ReadSteps(const std::string& text) {
        // The file name is passed along for the error message; nothing is opened under it.
        Tutorial::read_steps(text.data(), i32(text.size()), "TUTORIAL\\tut01.res", steps);
    }
    ~ReadSteps() {
        if (steps.steps) MEM_DEL(steps.steps);
    }
    // Does not check the index, so tests assert the count before they call it.
    const TutorialStep& at(i32 i) const { return steps.steps[i]; }
};

datagen::TutorialStepContent step(const std::string& text, int x = 10, int y = 20) {
    datagen::TutorialStepContent s;
    s.message = {text};
    s.x = x;
    s.y = y;
    s.width = 200;
    s.height = 100;
    // Four different numbers, so a hint read in the wrong order or cut short would show.
    s.hint = {1, 2, 3, 4};
    return s;
}

TEST(TutorialReader, TwentyFiveStepsGrowTheBlockAndKeepEveryStep) {
    std::vector<datagen::TutorialStepContent> lesson;
    // Text and position are worked out from the index, so a step lost, moved or damaged when the
    // block grows is noticed.
    for (int i = 0; i < 25; ++i) lesson.push_back(step("Step number " + std::to_string(i), i, 2 * i));
    ReadSteps r(datagen::tutorial_lesson_text(lesson));
    ASSERT_EQ(r.steps.count, 25);
    // Room for 30 with 25 in use: the block grows by several records at a time, not one per step.
    EXPECT_EQ(r.steps.capacity, 30);
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(r.at(i).text), "Step number " + std::to_string(i));
        EXPECT_EQ(r.at(i).x, i);
        EXPECT_EQ(r.at(i).y, 2 * i);
        EXPECT_EQ(r.at(i).width, 200);
        EXPECT_EQ(r.at(i).hint[3], 4);
    }
}

// One lesson text per case and what its first step ends up with.
struct ReaderCase {
    const char* name;
    std::string text;
    i32 count;
    std::string message;
    i32 x, y;
};

TEST(TutorialReader, TagsNumbersAndParagraphs) {
    // A number is the digits found at the reading place. A blank or a minus sign there ends it at
    // 0 without being skipped, so "100, 50" gives 100 and 0, and "-4,7" gives 0 for both.
    const ReaderCase cases[] = {
        {"lower-case tags count", "[message]Hi\r\n[position]5,6\r\n", 1, "Hi", 5, 6},
        {"a blank after the comma gives 0", "[MESSAGE]Hi\r\n[POSITION]100, 50\r\n", 1, "Hi", 100, 0},
        {"a minus sign gives 0 and the next value reads from there", "[MESSAGE]Hi\r\n[POSITION]-4,7\r\n", 1, "Hi", 0,
         0},
        {"one empty line between lines joins them once", "[MESSAGE]One\r\n\r\nTwo\r\nThree\r\n", 1,
         "One\n\nTwo\n\nThree", 0, 0},
        {"text after POSITION is ignored", "[MESSAGE]One\r\n[POSITION]1,2\r\nstray\r\n", 1, "One", 1, 2},
        {"text after DIMENSION still joins", "[MESSAGE]One\r\n[DIMENSION]200,90\r\nTwo\r\n", 1, "One\n\nTwo", 0, 0},
        {"another tag is text", "[MESSAGE]One\r\n[NOTE]x\r\n", 1, "One\n\n[NOTE]x", 0, 0},
        {"tags before the first message go nowhere", "[POSITION]9,9\r\n[HINT]1,2,3,4\r\n[MESSAGE]One\r\n", 1, "One", 0,
         0},
        {"blanks inside the first line collapse", "[MESSAGE]One    two  three\r\n", 1, "One two three", 0, 0},
        {"no message, no step", "[POSITION]1,2\r\ntext\r\n", 0, "", 0, 0},
        {"a figure past a screen's is held there", "[MESSAGE]Hi\r\n[POSITION]2147483647,99999999999\r\n", 1, "Hi",
         32767, 32767},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSteps r(c.text);
        ASSERT_EQ(r.steps.count, c.count);
        // Without a step there is no record to look at.
        if (c.count == 0) continue;
        EXPECT_EQ(std::string(r.at(0).text), c.message);
        EXPECT_EQ(r.at(0).x, c.x);
        EXPECT_EQ(r.at(0).y, c.y);
        // Placing the window on the largest screen stays in range.
        i32 rect[4];
        Tutorial::place_rect(r.at(0), 1024, 768, rect);
        // The largest figure let through is 32767, so adding a screen's width stays far inside an
        // i32.
        EXPECT_LE(rect[0], c.x + 1024);
    }
}

TEST(TutorialReader, ALongMessageIsCutToItsRecord) {
    // Three such lines come to over 2700 characters, more than a step's text can hold.
    const std::string line(900, 'a');
    ReadSteps r("[MESSAGE]" + line + "\r\n" + line + "\r\n" + line + "\r\n[POSITION]3,4\r\n[MESSAGE]Next\r\n");
    ASSERT_EQ(r.steps.count, 2);
    // The last place is kept for the terminating zero.
    EXPECT_EQ(std::string(r.at(0).text).size(), size_t(TutorialStep::kTextSize - 1));
    // The cut ends the text and not the reading: the position after it and the next step still
    // arrive.
    EXPECT_EQ(r.at(0).x, 3);
    EXPECT_EQ(std::string(r.at(1).text), "Next");
}

TEST(TutorialReaderDeath, MoreThan127StepsIsAnErrorNamingTheFile) {
    std::string text;
    for (int i = 0; i < 128; ++i) text += "[MESSAGE]Step\r\n";
    // gtest runs this statement in a child process, so the exit it expects does not end the test
    // run.
    EXPECT_EXIT(ReadSteps{text}, testing::ExitedWithCode(254), "tut01.res: a lesson has at most 127 steps");
    std::string most;
    // The largest lesson that is still accepted, one step below the failing case.
    for (int i = 0; i < 127; ++i) most += "[MESSAGE]Step\r\n";
    ReadSteps r(most);
    EXPECT_EQ(r.steps.count, 127);
}

TEST(TutorialWindow, AStepKeepsItsDistanceFromTheNearerEdge) {
    // A window on the right side is moved by the screen's width less 801: 600 + 1024 - 801 = 823,
    // and 599 on a screen 800 wide. One on the left keeps its x whatever the width.
    struct Case {
        i32 x, w, screen_w, screen_h, left;
    } cases[] = {
        {600, 200, 1024, 768, 823},
        {600, 200, 800, 600, 599},
        {100, 200, 1024, 768, 100},
        {100, 200, 800, 600, 100},
    };
    for (const Case& c : cases) {
        TutorialStep s{};
        s.x = c.x;
        s.width = c.w;
        s.y = 500;
        s.height = 80;
        i32 rect[4];
        Tutorial::place_rect(s, c.screen_w, c.screen_h, rect);
        EXPECT_EQ(rect[0], c.left) << c.x << " on " << c.screen_w;
        // The same rule downwards with 601: at 768 lines the window goes from 500 to 667.
        EXPECT_EQ(rect[1], 500 + c.screen_h - 601);
        EXPECT_EQ(rect[2], c.w);
    }
}

// The panels the runner talks to, recorded.
struct RecordingPanels : QuietPanels {
    void enable_save(bool on) override { save = on; }
    void set_speed(i32 level, bool) override { speed = level; }
    void tutorial_place(i32 x, i32 y, i32 w, i32 h) override { placed = {x, y, w, h}; }
    void tutorial_step_begun(bool) override { ++steps_begun; }
    void tutorial_reset() override { ++resets; }

    bool save = true;
    // A value the tests take to mean that set_speed was not called.
    i32 speed = -1;
    std::vector<i32> placed;
    i32 steps_begun = 0, resets = 0;
};

class TutorialRunner : public testing::Test {
protected:
    void SetUp() override {
        saved_hooks = panel_hooks;
        // In place before a lesson starts, so what the runner asks of the panels lands in hooks.
        panel_hooks = &hooks;
        saved_mode = current_display_mode;
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        // The first step lies on the right side, so its window must move on the 1024 wide screen
        // set above; the other two keep the default place on the left.
        std::vector<datagen::TutorialStepContent> three = {step("First", 600), step("Second"), step("Third")};
        tmp.write("TUTORIAL/tut01.res", datagen::tutorial_lesson_text(three));
        tmp.write("TUTORIAL/tut04.res", datagen::tutorial_lesson_text({step("Only")}));
        tmp.write("TUTORIAL/tut11.res", datagen::tutorial_lesson_text(three));
    }
    void TearDown() override {
        // The lesson is closed while the recording hooks are still installed; putting the old ones
        // back first would send its calls to the real panels.
        tutorial.close();
        tutorial.clear();
        // The variables are global too, and the lesson 11 test sets one.
        campaign_var_list.clear();
        panel_hooks = saved_hooks;
        current_display_mode = saved_mode;
    }

    RecordingPanels hooks;
    PanelHooks* saved_hooks = nullptr;
    DisplayMode saved_mode{};
    TempDir tmp;
    ScopedCwd cwd{tmp.path()};
};

TEST_F(TutorialRunner, ALessonRunsFromItsFirstStepToCompleteAndQuits) {
    ASSERT_TRUE(tutorial.start(1));
    EXPECT_EQ(tutorial.lesson, 1);
    EXPECT_EQ(tutorial.step_count, 3);
    EXPECT_FALSE(hooks.save) << "Save greys out while a lesson runs";
    // No font is loaded here: the text measures no lines, the frame's 55
    // alone, and the file's 100 stands.
    EXPECT_EQ(hooks.placed, (std::vector<i32>{823, 20, 200, 100}));
    EXPECT_STREQ(tutorial.current_step_record()->text, "First");
    tutorial.next_step();
    EXPECT_EQ(tutorial.current_step(), 1);
    EXPECT_EQ(tutorial.finished, 0);
    tutorial.next_step();
    EXPECT_EQ(tutorial.current_step(), 2);
    EXPECT_EQ(tutorial.finished, 1) << "the last step offers Complete";
    // One call more than there are steps to go to.
    tutorial.next_step();
    EXPECT_EQ(tutorial.current_step(), 2) << "nothing after the last step";
    tutorial.quit_lesson();
    // Quitting clears the lesson number but leaves finished set, so finished alone does not tell
    // that a lesson is running.
    EXPECT_EQ(tutorial.lesson, 0);
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_EQ(tutorial.current_step_record(), nullptr);
    EXPECT_TRUE(hooks.save);
    EXPECT_EQ(hooks.resets, 1);
}

TEST_F(TutorialRunner, LessonNumbersOutsideTheTwelveAreRefused) {
    // 0 and 13 lie just outside the valid numbers 1 to 12.
    for (i32 n : {0, -1, 13, 99}) {
        EXPECT_FALSE(tutorial.start(n)) << n;
        EXPECT_EQ(tutorial.lesson, 0);
    }
    EXPECT_TRUE(hooks.save);
}

TEST_F(TutorialRunner, AOneStepLessonIsNotFinishedUntilQuit) {
    ASSERT_TRUE(tutorial.start(4));
    tutorial.next_step();
    // finished is set by moving on to the last step, and here there is no step to move to.
    EXPECT_EQ(tutorial.finished, 0);
    EXPECT_EQ(hooks.speed, -1);
    tutorial.quit_lesson();
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_EQ(hooks.speed, 1) << "quitting lesson 4 sets speed 1";
}

TEST_F(TutorialRunner, StartingAnotherLessonClosesTheOldWithoutItsCleanUp) {
    ASSERT_TRUE(tutorial.start(4));
    // No quit in between: quitting lesson 4 would have set the speed to 1, so the -1 below shows
    // that its clean-up was skipped.
    ASSERT_TRUE(tutorial.start(1));
    EXPECT_EQ(tutorial.lesson, 1);
    EXPECT_EQ(hooks.speed, -1);
}

TEST_F(TutorialRunner, LessonElevenWithoutItsChefQuitsWithAMessage) {
    const i32 boxes = plat::message_box_count();
    for (const char* value : {"", "0", "9999"}) {
        SCOPED_TRACE(value);
        // Set again for each value, because the clean-up of the failed start removes the variable.
        campaign_var_list.set_value("Tut11ChefRecno", 0, value);
        // Captured only to keep the message out of the test output; the count at the end checks
        // that it came.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(tutorial.start(11));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(tutorial.lesson, 0);
        EXPECT_EQ(tutorial.finished, 1);
        EXPECT_EQ(campaign_var_list.find("Tut11ChefRecno"), 0) << "the lesson's clean-up ran";
        EXPECT_TRUE(hooks.save);
    }
    // One message for each of the three values.
    EXPECT_EQ(plat::message_box_count() - boxes, 3);
}

}  // namespace
