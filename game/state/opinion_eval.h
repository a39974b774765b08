#pragma once
// Evaluation of the opinion rules' compiled conditions: the postfix tokens
// run on one value stack kept for the life of the process, so that forming
// an opinion, many times per customer visit, neither parses nor allocates.
// The values of the named variables come from a source for one customer
// (its visitor record, floor, restaurant, menu and the judged staff member).
#include "engine/base/stack_t.h"
#include "game/state/opinion_res.h"

// The values of variables 15..100 for the customer being judged.
class OpinionVariables {
public:
    virtual ~OpinionVariables() = default;
    virtual float value(u8 id) = 0;
};

// Whether the condition holds; tokens that are not a sound program (an
// unknown operand or operator, an operator short of operands) make it false.
bool eval_opinion_condition(const OpinionCondition& condition, OpinionVariables& variables);
// The 1-based index of the most serious condition that holds, 0 when none.
i8 find_opinion_condition(const OpinionInfo& rule, OpinionVariables& variables);

// The customer's menu variety modifier: -1 up to an expectation of 50, 0 up
// to 80, +1 above.
i32 menu_variety_modifier(i32 quality_expectation);
// The dishes a menu misses for variable 71..79: its level is the last digit
// of the name, its group the cuisine types the name stands for.
// `dishes_of_type` holds the menu's dish counts of cuisine types 1..15 at
// [1..15]. 0 for any other id.
i32 missing_dish_count(u8 variable_id, i32 modifier, const i32 dishes_of_type[16]);

// The evaluator's value stack (float32 values).
extern StackT opinion_value_stack;

class UnitCustomer;

// The variables of one customer inside its restaurant (opinion_customer.cpp).
class CustomerOpinionVariables : public OpinionVariables {
public:
    explicit CustomerOpinionVariables(UnitCustomer& customer) : customer_(customer) {}
    float value(u8 id) override;

private:
    UnitCustomer& customer_;
};
