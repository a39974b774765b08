// The smoke tests' script reader: every line is checked before the run
// starts, and a bad one is named by its number in the file; a click finds
// the last thing drawn under its help code, picture name or text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/input_device.h"
#include "engine/app/input_script.h"
#include "engine/app/sys.h"

namespace {

TEST(InputScript, BadLinesAreRefusedByTheirNumberBeforeTheRun) {
    struct Case {
        const char* script;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"# a comment\n\nclick SandNext\nwait 5\nkey backspace 3\ntype Chez Rival\nend\n", ""},
        {"wait_until help SandPlay 100\r\nwait_until text Load this game? 100\nexpect_text 44,000", ""},
        {"click SandNext\nclik SandNext\n", "line 2: unknown command \"clik\""},
        {"\n\n\nclick\n", "line 4: \"click\" needs an argument"},
        {"wait 0\n", "line 1: cannot read \"wait 0\""},
        {"key shiftlock\n", "line 1: cannot read \"key shiftlock\""},
        {"type caf\xe9\n", "line 1: cannot read"},
        {"wait_until panel Recipes 10\n", "line 1: cannot read"},
        {"click_at 10\n", "line 1: cannot read \"click_at 10\""},
        {"right_click_at 600 300\n", ""},
        {"double_click_at 600 300\n", ""},
        {"double_click_at 600\n", "line 1: cannot read \"double_click_at 600\""},
        {"right_click_at 600\n", "line 1: cannot read \"right_click_at 600\""},
        {"drag 10 20 to 30 40\ndrag aroom_up to 300 200 12\n", ""},
        {"drag 10 20 30 40\n", "line 1: cannot read \"drag 10 20 30 40\""},
        {"drag 10 20 to 30\n", "line 1: cannot read"},
        {"drag 10 20 to 30 40 0\n", "line 1: cannot read"},
        {"drag 10 20 to 30 40 5 x\n", "line 1: cannot read"},
        {"drag 10 20 to 30 40 x\n", "line 1: cannot read"},
        {"drag two words to 30 40\n", "line 1: cannot read"},
    };
    auto script = std::make_unique<InputScript>();
    for (const Case& c : cases) {
        char error[256] = "";
        const bool ok = script->parse(c.script, error, sizeof error);
        if (!*c.error) {
            EXPECT_TRUE(ok) << c.script << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.script;
            EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
        }
    }
}

TEST(InputScript, AClickAimsAtTheLastThingDrawnUnderItsName) {
    auto script = std::make_unique<InputScript>();
    DrawLog* const saved = draw_log;
    script->before_draw();
    EXPECT_EQ(draw_log, script.get()) << "the script hears what the toolkit draws";
    script->button(1, "cusin_d", 0, 0, 9, 9, true);
    script->button(1, "cusin_d", 20, 0, 29, 9, true);
    script->button(1, "SandPlay", 40, 0, 49, 9, false);
    script->text(nullptr, "Paris, France", 50, 50, 120, 60, 0, 0);
    script->picture(nullptr, "sandboxF", 5, 5, 6, 6, 0, false);
    const InputScript::Shown* s = script->find(InputScript::SHOWN_BUTTON, "cusin_d");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->left, 20) << "the last drawn of two with one help code";
    EXPECT_EQ(script->find(InputScript::SHOWN_BUTTON, "SandPlay"), nullptr) << "a disabled button takes no click";
    EXPECT_NE(script->find(InputScript::SHOWN_TEXT, "Paris"), nullptr) << "a text by a part of it";
    EXPECT_EQ(script->find(InputScript::SHOWN_PICTURE, "sandboxF"), nullptr) << "a picture not found";
    // A name longer than the record keeps its first kNameLength - 1 characters.
    const std::string long_name(InputScript::kNameLength + 10, 'x');
    script->picture(nullptr, (long_name + "END").c_str(), 7, 7, 8, 8, 0, true);
    const std::string cut(InputScript::kNameLength - 1, 'x');
    const InputScript::Shown* pic = script->find(InputScript::SHOWN_PICTURE, cut.c_str());
    ASSERT_NE(pic, nullptr) << "found by its cut name";
    EXPECT_EQ(pic->left, 7);
    EXPECT_EQ(std::string(pic->name), cut);
    script->before_draw();
    EXPECT_EQ(script->find(InputScript::SHOWN_BUTTON, "cusin_d"), nullptr) << "each frame starts afresh";
    draw_log = saved;
}

TEST(InputScript, ADragPressesAtItsStartAndMovesAStepATickToItsEnd) {
    auto script = std::make_unique<InputScript>();
    char error[256] = "";
    ASSERT_TRUE(script->parse("drag 10 20 to 50 60 4\n", error, sizeof error)) << error;
    DrawLog* const saved = draw_log;
    const i32 want[][2] = {{10, 20}, {20, 30}, {30, 40}, {40, 50}, {50, 60}};
    for (const auto& at : want) {
        ASSERT_TRUE(script->running());
        script->before_draw();
        script->after_draw();
        EXPECT_EQ(input_device.x, at[0]);
        EXPECT_EQ(input_device.y, at[1]);
    }
    // Let go at the end: the script waits for the release to be read, then ends.
    for (i32 tick = 0; tick < 10 && script->running(); ++tick) {
        script->before_draw();
        script->after_draw();
        EXPECT_EQ(input_device.x, 50) << "the cursor stays where the drag ended";
    }
    EXPECT_TRUE(script->finished);
    draw_log = saved;
    sys.quit = 0;
}

TEST(InputScript, ALongWaitLooksOnlyAtTheFramesItReads) {
    // The frames a long wait does not read go undrawn; short waits and
    // the frame each wait ends on (the next line's screen) are drawn, and a
    // wait_until sees a text drawn on one of its looks.
    auto script = std::make_unique<InputScript>();
    char error[256] = "";
    const i32 long_wait = InputScript::kLongWait + 200;
    const std::string text = "wait " + std::to_string(long_wait) + "\nwait_until text Done " +
                             std::to_string(InputScript::kLongWait * 3) + "\nwait 20\n";
    ASSERT_TRUE(script->parse(text.c_str(), error, sizeof error)) << error;
    DrawLog* const saved = draw_log;
    // The text appears part-way between two looks of the wait_until.
    const i32 done_from = long_wait + 1 + InputScript::kLookEvery * 3 + 7;
    std::vector<i32> drawn;
    for (i32 tick = 0; tick < 5000 && script->running(); ++tick) {
        if (!script->frame_unseen()) {
            drawn.push_back(tick);
            script->before_draw();
            if (tick >= done_from) script->text(nullptr, "Done", 0, 0, 9, 9, 0, 0);
        }
        script->after_draw();
    }
    EXPECT_TRUE(script->finished);
    // wait N ends on its (N + 1)-th tick, drawn, which is the wait_until's
    // first look; it looks each kLookEvery-th tick after, up to the first
    // look after the text appeared; the short wait draws all its ticks.
    std::vector<i32> want = {long_wait};
    i32 look = long_wait;
    while (look < done_from) want.push_back(look += InputScript::kLookEvery);
    for (i32 t = look + 1; t <= look + 20; ++t) want.push_back(t);
    EXPECT_EQ(drawn, want);
    draw_log = saved;
    sys.quit = 0;
}

}  // namespace

namespace {

TEST(InputScript, OnlyTheFramesALineReadsAreRecorded) {
    // A wait reads the frame it ends on and no other; a click's input
    // settles over frames nothing reads. Those frames draw for the eye only:
    // the toolkit tells the draw log it found, not the script.
    auto script = std::make_unique<InputScript>();
    char error[256] = "";
    ASSERT_TRUE(script->parse("wait 3\nclick_at 5 5\nwait_until help Go 20\n", error, sizeof error)) << error;
    DrawLog* const saved = draw_log;
    struct Listener final : DrawLog {
        i32 buttons = 0, pictures = 0;
        void picture(const BmpRes*, const char*, i32, i32, i32, i32, u32, bool) override { ++pictures; }
        void text(const Font2D*, const char*, i32, i32, i32, i32, u32, i32) override {}
        void button(i32, const char*, i32, i32, i32, i32, bool) override { ++buttons; }
    } other;
    draw_log = &other;
    std::vector<bool> read;
    for (i32 tick = 0; tick < 40 && script->running(); ++tick) {
        script->before_draw();
        read.push_back(draw_log == script.get());
        EXPECT_EQ(read.back(), script->frame_read()) << "tick " << tick;
        // What a frame draws goes to whoever listens; the button shows from tick 12.
        ASSERT_NE(draw_log, nullptr);
        draw_log->picture(nullptr, "back", 0, 0, 99, 99, 0, true);
        if (tick >= 12) draw_log->button(1, "Go", 0, 0, 9, 9, true);
        script->after_draw();
    }
    EXPECT_TRUE(script->finished) << "the wait_until saw the button drawn on a frame it read";
    // wait 3 reads its fourth frame (the click's screen); the click's input
    // settles over the next four; the wait_until reads every frame up to the
    // button's.
    const std::vector<bool> want = {false, false, false, true, false, false, false,
                                    false, true,  true,  true, true,  true};
    EXPECT_EQ(read, want);
    EXPECT_EQ(other.pictures, 7) << "the frames no line read";
    EXPECT_EQ(other.buttons, 0) << "the button was drawn on a frame the script read";
    EXPECT_EQ(draw_log, &other) << "the draw log found is back when the script ends";
    draw_log = saved;
    sys.quit = 0;
}

}  // namespace
