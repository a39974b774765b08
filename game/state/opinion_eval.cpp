// The opinion conditions' interpreter: operands push their variable's
// value, operators pop two values and push their result. Division by zero
// gives 0 and zero to a non-positive power gives 1, the two cases a rule's
// designer would otherwise see as a customer's odd opinion.
#include "game/state/opinion_eval.h"

#include <cmath>

namespace {

struct MissingGroup {
    u8 first_type;
    u8 types;
    u8 base[5];
};

// Variables 71..73, 74..76 and 77..79: the restaurant's, the coffee shop's
// and the dessert shop's dish groups, with their level-1 minimums.
constexpr MissingGroup kMissingGroups[3] = {
    {2, 4, {1, 1, 3, 1, 0}},
    {6, 5, {1, 1, 1, 1, 3}},
    {11, 5, {1, 1, 2, 2, 3}},
};
constexpr u8 kFirstMissingVariable = 71;
constexpr u8 kLastMissingVariable = 79;

// Pops the two operands of an operator into a (left) and b (right).
bool pop_operands(float* a, float* b) { return opinion_value_stack.pop(b) && opinion_value_stack.pop(a); }

float apply(u8 code, float a, float b, bool* known) {
    switch (code) {
    case 1: return a + b;
    case 2: return a - b;
    case 3: return a * b;
    case 4: return b == 0.0f ? 0.0f : a / b;
    case 5: return a == 0.0f && !(b > 0.0f) ? 1.0f : float(std::pow(double(a), double(b)));
    case 6: return a < b;
    case 7: return a > b;
    case 8: return a <= b;
    case 9: return a >= b;
    case 10: return a == b;
    case 11: return a != b;
    case 12: return a != 0.0f && b != 0.0f;
    case 13: return a != 0.0f || b != 0.0f;
    default: *known = false; return 0.0f;
    }
}

}  // namespace

bool eval_opinion_condition(const OpinionCondition& condition, OpinionVariables& variables) {
    if (opinion_value_stack.record_size != i32(sizeof(float))) opinion_value_stack.init(sizeof(float));
    opinion_value_stack.clear();
    for (i32 i = 0; i < condition.token_count; ++i) {
        const OpinionToken& token = condition.tokens[i];
        u8 id = token.code >> 1;
        float value;
        if (token.code & 1) {
            if (id < OPINION_OPERAND_LITERAL || id > OPINION_OPERAND_LAST) return false;
            value = id == OPINION_OPERAND_LITERAL ? token.value : variables.value(id);
        } else {
            float a, b;
            if (!pop_operands(&a, &b)) return false;
            bool known = true;
            value = apply(id, a, b, &known);
            if (!known) return false;
        }
        opinion_value_stack.push(&value);
    }
    float result;
    if (!opinion_value_stack.pop(&result)) return false;
    return result != 0.0f;
}

i8 find_opinion_condition(const OpinionInfo& rule, OpinionVariables& variables) {
    for (i32 n = rule.condition_count; n >= 1; --n)
        if (eval_opinion_condition(rule.conditions[n - 1], variables)) return i8(n);
    return 0;
}

i32 menu_variety_modifier(i32 quality_expectation) {
    if (quality_expectation <= 50) return -1;
    return quality_expectation <= 80 ? 0 : 1;
}

i32 missing_dish_count(u8 variable_id, i32 modifier, const i32 dishes_of_type[16]) {
    if (variable_id < kFirstMissingVariable || variable_id > kLastMissingVariable) return 0;
    const MissingGroup& group = kMissingGroups[(variable_id - kFirstMissingVariable) / 3];
    i32 level = (variable_id - kFirstMissingVariable) % 3 + 1;
    i32 missing = 0;
    for (i32 t = 0; t < group.types; ++t) {
        i32 wanted = group.base[t] + (level - 1) + modifier;
        i32 short_by = wanted - dishes_of_type[group.first_type + t];
        if (short_by > 0) missing += short_by;
    }
    return missing;
}
