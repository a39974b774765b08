// The opinion conditions' interpreter: arithmetic with its two guarded
// cases, the most serious condition that holds, token lists that are not a
// sound program, the menu variety modifier and the missing-dish counts.
#include "game/state/opinion_eval.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/heap_allocations.h"

namespace {

// Variables by name; a variable not set reads as 0.
class FixedVariables : public OpinionVariables {
public:
    std::map<std::string, float> by_name;
    // Turns the operand's number back into its name, so the tests can set variables without
    // knowing the numbers. A misspelt key in by_name raises no error; the variable simply reads as
    // 0.
    float value(u8 id) override {
        auto it = by_name.find(OpinionRes::variable_name(id));
        return it == by_name.end() ? 0.0f : it->second;
    }
};

// A rule of conditions compiled from "[STR]/[SERIOUS]/[COND]" triples.
struct Rule {
    OpinionRes res;
    // Puts the head of rule 1 before the conditions and compiles the whole. The compiler's
    // messages are captured and shown if it fails. The expectation is a non-fatal one because
    // gtest's ASSERT macros cannot be used in a constructor.
    explicit Rule(const std::string& conditions) {
        std::string text = "[ID]1\r\n[CLASS]PRICE\r\n[TYPE]PRICE\r\n" + conditions;
        testing::internal::CaptureStderr();
        int result = res.parse_text(text.c_str(), i32(text.size()));
        if (result == 0) result = res.check();
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << messages;
    }
    // The reference points into res, so the Rule must outlive its use.
    const OpinionInfo& info() const { return *res.get(1); }
};

std::string condition(int seriousness, const std::string& expression) {
    return "[STR]Said.\r\n[SERIOUS]" + std::to_string(seriousness) + "\r\n[COND]" + expression + "\r\n";
}

TEST(OpinionEval, ConditionsHoldByTheirArithmetic) {
    FixedVariables vars;
    // The zero and the negative value come in as variables: FIRM_SEAT_COUNT serves as divisor and
    // as base, and STAFF_SKILL gives the negative power, since the expression text has no unary
    // minus.
    vars.by_name = {{"FIRM_RATING", 8}, {"FIRM_SEAT_COUNT", 0}, {"STAFF_SKILL", -1}, {"FIRM_DISH_COUNT", 2}};
    struct Case {
        const char* expression;
        bool holds;
    } cases[] = {
        {"0", false},
        {"3", true},
        // Division by zero gives 0.
        {"FIRM_RATING / FIRM_SEAT_COUNT > 1", false},
        {"FIRM_RATING / FIRM_SEAT_COUNT == 0", true},
        {"FIRM_RATING / FIRM_DISH_COUNT == 4", true},
        // Zero to a non-positive power gives 1, to a positive one 0.
        {"FIRM_SEAT_COUNT ^ FIRM_SEAT_COUNT == 1", true},
        {"FIRM_SEAT_COUNT ^ STAFF_SKILL == 1", true},
        {"FIRM_SEAT_COUNT ^ 2 == 0", true},
        {"FIRM_DISH_COUNT ^ 3 ^ 2 == 64", true},
        {"FIRM_RATING - FIRM_DISH_COUNT - 1 == 5", true},
        {"FIRM_RATING >= 8 && FIRM_RATING <= 8 && FIRM_RATING != 7", true},
        {"FIRM_RATING < 8 || FIRM_SEAT_COUNT", false},
        {"FIRM_RATING < 8 || FIRM_DISH_COUNT", true},
        {"fIrM_rAtInG * 2 + 1 == 17", true},
    };
    // Operators of one rank group from the left: 2 ^ 3 ^ 2 is 8 ^ 2 = 64 and not 2 ^ 9 = 512, and
    // 8 - 2 - 1 is 5, not 7.
    for (const Case& c : cases) {
        Rule rule(condition(1, c.expression));
        EXPECT_EQ(eval_opinion_condition(rule.info().conditions[0], vars), c.holds) << c.expression;
    }
}

TEST(OpinionEval, TheMostSeriousConditionThatHoldsIsFound) {
    FixedVariables vars;
    // Written with seriousness 5, 9, 2 but stored in rising order, so the thresholds stand as 0,
    // 10, 50.
    Rule rule(condition(5, "FIRM_RATING > 10") + condition(9, "FIRM_RATING > 50") + condition(2, "FIRM_RATING > 0"));
    struct Case {
        float rating;
        i8 index;
    } cases[] = {{0, 0}, {5, 1}, {20, 2}, {60, 3}};
    // The answer counts from 1, and 0 means that no condition holds. A rating of 20 passes the
    // thresholds 0 and 10 but not 50, which gives 2.
    for (const Case& c : cases) {
        vars.by_name["FIRM_RATING"] = c.rating;
        EXPECT_EQ(find_opinion_condition(rule.info(), vars), c.index) << c.rating;
    }
}

TEST(OpinionEval, TokensThatAreNoSoundProgramMakeTheConditionFalse) {
    FixedVariables vars;
    vars.by_name["FIRM_RATING"] = 1;
    // A token's low bit marks an operand and the other bits hold its number, so the literal is 14
    // * 2 + 1 = 29 and plus, operator 1, is 2.
    const u8 rating = 82 << 1 | 1, literal = 14 << 1 | 1, plus = 1 << 1;
    struct Case {
        const char* what;
        std::vector<OpinionToken> tokens;
    } cases[] = {
        {"nothing", {}},
        {"an operator short of one operand", {{rating, 0}, {plus, 0}}},
        {"an operator with no operand", {{plus, 0}, {plus, 0}}},
        {"operand 101", {{101 << 1 | 1, 0}}},
        {"operand 13", {{13 << 1 | 1, 0}}},
        {"operator 14", {{literal, 1}, {literal, 1}, {14 << 1, 0}}},
        {"operator 0", {{literal, 1}, {literal, 1}, {0, 0}}},
    };
    // The compiler rejects such programs, so the tokens are laid out by hand. The condition
    // borrows the vector's storage, which has to live until the evaluation is over.
    for (const Case& c : cases) {
        std::vector<OpinionToken> tokens = c.tokens;
        OpinionCondition cond{};
        cond.tokens = tokens.data();
        cond.token_count = i8(tokens.size());
        EXPECT_FALSE(eval_opinion_condition(cond, vars)) << c.what;
        // A left-over value of a failed evaluation never reaches the next one.
        std::vector<OpinionToken> zero = {{literal, 0}};
        // A lone literal 0 must come out false; a 1 left behind by the failed program, as in the
        // operator 14 case, could turn it true.
        cond.tokens = zero.data();
        cond.token_count = 1;
        EXPECT_FALSE(eval_opinion_condition(cond, vars)) << c.what;
    }
}

TEST(OpinionEval, EvaluationAllocatesNothingOnceTheStackHasGrown) {
    FixedVariables vars;
    vars.by_name["FIRM_RATING"] = 3;
    Rule rule(condition(1, "((FIRM_RATING + 1) * (FIRM_RATING + 2) * (FIRM_RATING + 3)) > 100"));
    const OpinionCondition& cond = rule.info().conditions[0];
    // This first run lets the stack grow, so it must come before the counter is made. With a
    // rating of 3 the product is 4 * 5 * 6 = 120.
    EXPECT_TRUE(eval_opinion_condition(cond, vars));
    HeapAllocations heap;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(eval_opinion_condition(cond, vars));
    EXPECT_EQ(heap.made(), 0u);
}

TEST(OpinionEval, MenuVarietyModifierAndMissingDishes) {
    struct ModifierCase {
        i32 expectation, modifier;
    } modifiers[] = {{50, -1}, {51, 0}, {80, 0}, {81, 1}, {-5, -1}};
    for (const ModifierCase& c : modifiers)
        EXPECT_EQ(menu_variety_modifier(c.expectation), c.modifier) << c.expectation;

    // One appetizer, no soup, three main courses, one dessert.
    i32 dishes[16] = {};
    // The index is the course: 2 appetizers, 3 soups, 4 main courses, 5 desserts. Soup stays at 0.
    dishes[2] = 1;
    dishes[4] = 3;
    dishes[5] = 1;
    struct MissingCase {
        u8 id;
        i32 modifier, missing;
    } missing[] = {
        {71, 1, 1 + 2 + 1 + 1},  // wants 2, 2, 4, 2
        {71, 0, 0 + 1 + 0 + 0},
        {71, -1, 0},
        {72, 0, 1 + 2 + 1 + 1},
        {73, 1, 3 + 4 + 3 + 3},
        {74, 0, 1 + 1 + 1 + 1 + 3},
        {79, 0, 3 + 3 + 4 + 4 + 5},
        {70, 1, 0},
        {80, 1, 0},
    };
    // The shortfalls are added up course by course. For id 71 with modifier 1, wanting 2, 2, 4, 2
    // against 1, 0, 3, 1 leaves 1 + 2 + 1 + 1 = 5. Ids 70 and 80 lie just outside the range and
    // miss nothing.
    for (const MissingCase& c : missing)
        EXPECT_EQ(missing_dish_count(c.id, c.modifier, dishes), c.missing) << int(c.id) << " m " << c.modifier;
}

}  // namespace
