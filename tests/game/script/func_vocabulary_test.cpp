// The table-driven call keywords: a name finds its row whole and in any
// case, results land in the calling statement and reuse its buffer, a WAIT
// block polls "wait_time" on the millisecond clock and a skippable wait
// ends on a click, and the shared lookups read unit ids and directions.
#include "game/script/func_vocabulary.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/input_device.h"
#include "platform/clock.h"
#include "tests/game/script/script_test_support.h"

namespace {

// Runs `x = FUNC(...)` style scripts: the value the script's variable ends
// with is read back through the statement tree by running the script and
// asking the last function statement it holds.
class FuncVocabularyTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::use_virtual_clock(true);
        plat::advance_virtual_clock(kStartMs);
    }
    void TearDown() override {
        input_device.event_is_mouse = 0;
        input_device.event_type = 0;
        input_device.held_key = 0;
        plat::use_virtual_clock(false);
    }

    static constexpr u32 kStartMs = 100000;
};

// The code statement of the first call in a compiled script.
ScriptStatementFunctionCode* first_call(ScriptStatement* s) {
    if (ScriptStatementFunctionCode* code = s->as_function_code()) return code;
    for (i32 n = 1; n <= s->child_count(); ++n)
        if (ScriptStatementFunctionCode* code = first_call(s->child(n))) return code;
    return nullptr;
}

TEST_F(FuncVocabularyTest, ANameMatchesWholeAndInAnyCase) {
    struct Case {
        const char* name;
        bool runs;
    };
    const Case cases[] = {
        {"convert_to_string", true},   {"CONVERT_TO_STRING", true},   {"Convert_To_String", true},
        {"convert_to_string ", false}, {" convert_to_string", false}, {"convert_to_strin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRoot script = compile_script(std::string("\"t\" { FUNC(\"") + c.name + "\", 1234567) EXIT }");
        ASSERT_TRUE(script);
        ScriptStatementFunctionCode* code = first_call(script.get());
        ASSERT_NE(code, nullptr);
        script->execute(SHK_GAME, nullptr);
        if (c.runs) {
            ASSERT_EQ(code->value_type(), SVT_STRING);
            EXPECT_STREQ(code->value_text(), "1,234,567");
        } else {
            // Nothing ran: the statement has no value.
            EXPECT_EQ(code->value_type(), SVT_NONE);
        }
    }
}

TEST_F(FuncVocabularyTest, ConvertToStringByTheValuesType) {
    struct Case {
        const char* argument;
        const char* text;
    };
    const Case cases[] = {
        {"-1234", "(1,234)"},  // the number formatter's style for negatives
        {"2.5", "2.50"},
        {"\"as it is\"", "as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ScriptRoot script =
            compile_script(std::string("\"t\" { FUNC(\"convert_to_string\", ") + c.argument + ") EXIT }");
        ASSERT_TRUE(script);
        script->execute(SHK_GAME, nullptr);
        ScriptStatementFunctionCode* code = first_call(script.get());
        ASSERT_EQ(code->value_type(), SVT_STRING);
        EXPECT_STREQ(code->value_text(), c.text);
    }
}

TEST_F(FuncVocabularyTest, ACallMadeAgainReusesItsValueBuffer) {
    ScriptStatementFunctionCode code;
    code.function_name.assign("convert_to_string");
    FuncCall call{code, SHK_GAME, nullptr};
    call.result_text("first");
    const void* buffer = code.value();
    call.result_text("second");
    EXPECT_EQ(code.value(), buffer);
    EXPECT_STREQ(code.value_text(), "second");
}

TEST_F(FuncVocabularyTest, WaitTimeWaitsOnTheMillisecondClock) {
    // Start 0 is over at once.
    ScriptRoot at_once = compile_script("\"t\" { WAIT { FUNC(\"wait_time\", 0, 1000) } EXIT }");
    ASSERT_TRUE(at_once);
    EXPECT_EQ(at_once->execute(SHK_GAME, nullptr), SR_EXIT);

    const std::string now = std::to_string(plat::time_ms());
    ScriptRoot timed = compile_script("\"t\" { WAIT { FUNC(\"wait_time\", " + now + ", 1000) } EXIT }");
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->execute(SHK_GAME, nullptr), SR_WAIT);
    plat::advance_virtual_clock(999);
    EXPECT_EQ(timed->execute(SHK_GAME, nullptr), SR_WAIT);
    plat::advance_virtual_clock(1);
    EXPECT_EQ(timed->execute(SHK_GAME, nullptr), SR_EXIT);
}

TEST_F(FuncVocabularyTest, ASkippableWaitEndsOnAClickOrTheSpaceBarsFirstTick) {
    struct Case {
        const char* name;
        int skippable;
        bool click, space;
        bool over;
    };
    const Case cases[] = {
        {"click skips", 1, true, false, true},
        {"space skips", 1, false, true, true},
        {"click does not skip a plain wait", 0, true, false, false},
        {"nothing pressed", 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string now = std::to_string(plat::time_ms());
        ScriptRoot script = compile_script("\"t\" { WAIT { FUNC(\"wait_time\", " + now + ", 60000, " +
                                           std::to_string(c.skippable) + ") } EXIT }");
        ASSERT_TRUE(script);
        EXPECT_EQ(script->execute(SHK_GAME, nullptr), SR_WAIT);
        input_device.event_is_mouse = c.click ? 1 : 0;
        input_device.event_type = c.click ? InputDevice::LEFT_PRESS : 0;
        input_device.left_button.click_count = c.click ? 1 : 0;
        input_device.held_key = c.space ? 32 : 0;
        input_device.held_since = plat::time_ms();
        EXPECT_EQ(script->execute(SHK_GAME, nullptr), c.over ? SR_EXIT : SR_WAIT);
        input_device.event_is_mouse = 0;
        input_device.event_type = 0;
        input_device.held_key = 0;
    }
}

TEST_F(FuncVocabularyTest, ARowRefusesArgumentsItDoesNotList) {
    struct Case {
        const char* arguments;
        const char* kinds;
        bool fits;
    };
    const Case cases[] = {
        {"1, 2", "ii|i", true},
        {"1, 2, 3", "ii|i", true},
        {"1", "ii|i", false},           // too few
        {"1, 2, 3, 4", "ii|i", false},  // too many
        {"1.5, 2", "ii", true},         // a float's bits read as an int
        {"\"x\", 2", "ii", false},      // a text where an int is read
        {"XYZ(1, 2, 3)", "i", false},   // a vector where four bytes are read
        {"1, \"x\"", "is", true},
        {"1, 2", "is", false},
        {"\"a\", 1, 2, 3", "s*", true},  // any number after the star
        {"", "", true},
        {"1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " / " + c.kinds);
        ScriptRoot script = compile_script(std::string("\"t\" { FUNC(\"any\"") + (c.arguments[0] ? ", " : "") +
                                           c.arguments + ") EXIT }");
        ASSERT_TRUE(script);
        script->execute(SHK_GAME, nullptr);
        EXPECT_EQ(arguments_fit(FuncCall{*first_call(script.get()), SHK_GAME, nullptr}, c.kinds), c.fits);
    }
}

TEST_F(FuncVocabularyTest, AWaitOnARefusedOrUnknownCallIsOverAtOnce) {
    // "wait_time" reads at most three arguments: with a fourth the call does
    // nothing and its WAIT does not hold the script, long as the wait is.
    const std::string now = std::to_string(plat::time_ms());
    ScriptRoot script = compile_script("\"t\" { WAIT { FUNC(\"wait_time\", " + now + ", 60000, 0, 1) } EXIT }");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->execute(SHK_GAME, nullptr), SR_EXIT);
    // Nor does a name that no row has.
    ScriptRoot unknown = compile_script("\"t\" { WAIT { FUNC(\"no_such_function\", 1) } EXIT }");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->execute(SHK_GAME, nullptr), SR_EXIT);
}

TEST(ScriptLookupTest, DirectionLettersAndViewNames) {
    i32 d = -1;
    EXPECT_TRUE(script_lookup::direction_letter("North", &d));
    EXPECT_EQ(d, 0);
    EXPECT_TRUE(script_lookup::direction_letter("W", &d));
    EXPECT_EQ(d, 6);
    EXPECT_FALSE(script_lookup::direction_letter("s", &d));  // case counts
    EXPECT_FALSE(script_lookup::direction_letter("", &d));
    EXPECT_EQ(script_lookup::direction_angle(2), 64);
    EXPECT_EQ(script_lookup::view_name("city_view"), SCRIPT_VIEW_CITY);
    EXPECT_EQ(script_lookup::view_name("PLACE_VIEW"), SCRIPT_VIEW_PLACE);
    EXPECT_EQ(script_lookup::view_name("PLACE_VIEW "), SCRIPT_VIEW_NONE);
}

TEST(ScriptLookupTest, UnitZeroIsTheHoldersOnlyWhereTheRowSaysSo) {
    ScriptStatementFunctionCode code;
    int fake_unit = 0;  // only its address is compared
    FuncCall as_player{code, SHK_PLAYER, &fake_unit};
    EXPECT_EQ(static_cast<void*>(as_player.unit(0, UNIT_HOLDER)), &fake_unit);
    EXPECT_EQ(as_player.unit(0, UNIT_PLAIN), nullptr);
    FuncCall as_place{code, SHK_PLACE, &fake_unit};
    EXPECT_EQ(as_place.unit(0, UNIT_HOLDER), nullptr);                   // a place has no unit
    EXPECT_EQ(as_place.unit(-1, UNIT_HOLDER_OR_PLACE_PLAYER), nullptr);  // no place shown
}

}  // namespace
