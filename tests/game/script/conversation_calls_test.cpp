// The DIALOG functions of the customer conversation, against panel hooks
// that log what they are asked: which side's speech is cleared and filled,
// which answers are offered with their shown flags, what the calls answer,
// and that a line with a rectangle goes to the dialogue window instead.
#include <gtest/gtest.h>

#include <string>

#include "game/state/panel_hooks.h"
#include "tests/support/quiet_panels.h"
#include "game/script/dialog_system.h"
#include "tests/game/script/script_test_support.h"

namespace {

class LoggingPanels : public QuietPanels {
public:
    void add_speech(i32 side, i16, const char* text) override {
        log += "say " + std::to_string(side) + ":" + text + "|";
    }
    void add_answer(i32 side, const char* text, bool shown) override {
        log += "answer " + std::to_string(side) + ":" + text + ":" + (shown ? "1" : "0") + "|";
    }
    void delete_speech(i32 side) override { log += "del " + std::to_string(side) + "|"; }
    i32 chosen_answer(i32 side) override { return side == CHEF_SIDE ? 2 : 3; }
    std::string log;
};

class ConversationCallsTest : public testing::Test {
protected:
    void SetUp() override {
        previous = panel_hooks;
        panel_hooks = &logged;
    }
    void TearDown() override {
        panel_hooks = previous;
        dialog_system.clear();
    }
    LoggingPanels logged;
    PanelHooks* previous = nullptr;
};

TEST_F(ConversationCallsTest, EachFunctionFillsOrAsksItsSideOfThePanel) {
    // Speaker 9 names no unit: the lines go without a name and no order is issued.
    const struct {
        const char* call;
        const char* log;
        i32 result;
    } kCases[] = {
        {R"(DIALOG("add_customer_dialog", 9, "Good evening."))", "del 0|say 0:Good evening.|", 1},
        {R"(DIALOG("ADD_CHEF_DIALOG", 9, "Welcome.", -100))", "del 1|say 1:Welcome.|", 1},
        {R"(DIALOG("add_customer_choice_dialog", 9, "Which one?", "The soup.", 1, "The fish.", 0))",
         "del 0|say 0:Which one?|answer 0:The soup.:1|answer 0:The fish.:0|", 1},
        // The pairs end at the first int at an odd place: the start and time-out.
        {R"(DIALOG("add_chef_choice_dialog", 9, "Ready?", "Yes.", 1, 0, 3000))", "del 1|say 1:Ready?|answer 1:Yes.:1|",
         1},
        {R"(DIALOG("del_customer_dialog"))", "del 0|", 0},
        {R"(DIALOG("del_chef_dialog"))", "del 1|", 0},
        {R"(DIALOG("get_customer_choice"))", "", 3},
        {R"(DIALOG("get_chef_choice"))", "", 2},
    };
    for (const auto& c : kCases) {
        logged.log.clear();
        const CallResult r = run_call(c.call);
        EXPECT_EQ(logged.log, c.log) << c.call;
        if (c.result) {
            EXPECT_EQ(r.bits, c.result) << c.call;
        }
    }
}

TEST_F(ConversationCallsTest, ALineWithARectangleGoesToTheDialogueWindowNotTheBubble) {
    dialog_system.clear();
    const CallResult r = run_call(R"(DIALOG("add_customer_dialog", 9, "Over here!", 10, 20, 300, 80))");
    EXPECT_EQ(logged.log, "del 0|") << "the customer's bubble is only cleared";
    ASSERT_EQ(dialog_system.count(), 1);
    EXPECT_EQ(r.bits, 1) << "the entry's number";
}

}  // namespace
