// Parenthesised expressions: checked and turned into postfix order when the
// script compiles, evaluated on the expression's own operand stack on every
// run. Integer arithmetic wraps as 32-bit two's complement and every
// float-to-int conversion is held at the 32-bit range, so no operand makes
// the evaluation undefined.
#include <cmath>
#include <cstring>

#include "engine/base/mem.h"
#include "game/script/script_statement.h"

namespace {

bool is_operator(i32 t) { return t >= STT_PLUS && t <= STT_OR; }

bool starts_operand(i32 t) {
    switch (t) {
    case STT_INT:
    case STT_FLOAT:
    case STT_STRING:
    case STT_FUNC:
    case STT_DIALOG:
    case STT_CAMERA:
    case STT_ACTION:
    case STT_PARA:
    case STT_XYZ:
    case STT_SCRIPT:
    case STT_NAME: return true;
    default: return false;
    }
}

i32 wrap_add(i32 a, i32 b) { return i32(u32(a) + u32(b)); }
i32 wrap_sub(i32 a, i32 b) { return i32(u32(a) - u32(b)); }
i32 wrap_mul(i32 a, i32 b) { return i32(u32(a) * u32(b)); }

i32 clamp_to_i32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return i32(value);
}

// L raised to |R| by repeated squaring, inverted for a negative R.
double int_power(i32 base, i32 exponent) {
    double result = 1.0;
    double square = double(base);
    u32 e = exponent < 0 ? u32(0) - u32(exponent) : u32(exponent);
    while (e) {
        if (e & 1u) result *= square;
        square *= square;
        e >>= 1;
    }
    return exponent < 0 ? 1.0 / result : result;
}

i32 compare(i32 op, double l, double r) {
    switch (op) {
    case STT_LESS: return l < r;
    case STT_GREATER: return l > r;
    case STT_LESS_EQUAL: return l <= r;
    case STT_GREATER_EQUAL: return l >= r;
    case STT_EQUAL: return l == r;
    default: return l != r;  // a NaN differs from everything
    }
}

bool is_comparison(i32 op) { return op >= STT_LESS && op <= STT_NOT_EQUAL; }

}  // namespace

ScriptStatementMathExpression::~ScriptStatementMathExpression() { ScriptStatementMathExpression::clear(); }

void ScriptStatementMathExpression::clear() {
    tree_free(postfix);
    postfix = nullptr;
    postfix_count = 0;
    tree_free(operands);
    operands = nullptr;
    ScriptStatement::clear();
}

i32 ScriptStatementMathExpression::precedence(i32 token_type) {
    switch (token_type) {
    case STT_POWER: return 6;
    case STT_TIMES:
    case STT_DIVIDE: return 5;
    case STT_PLUS:
    case STT_MINUS: return 4;
    case STT_AND: return 2;
    case STT_OR: return 1;
    default: return is_comparison(token_type) ? 3 : 0;
    }
}

void ScriptStatementMathExpression::parse(EventSystemTokenizer& tokens) {
    if (tokens.current_type() != STT_OPEN_PAREN) throw_script_error("Expecting (!");
    tokens.next();
    // The items of this expression go on the compile's scratch stack above
    // those of the expressions around it, and come off again at the end.
    StackT& items = tokens.expression_items;
    const i32 base = items.count;
    for (i32 depth = 0;;) {
        const i32 t = tokens.current_type();
        if (t == STT_CLOSE_PAREN && depth == 0) break;
        if (starts_operand(t)) {
            const i32 n = create_by_kind(SSK_CONDITION_PARAMETER);
            child(n)->parse(tokens);
            items.push(&n);
        } else if (t >= STT_PLUS && t <= STT_CLOSE_PAREN) {
            items.push(&t);
            if (t == STT_OPEN_PAREN) ++depth;
            if (t == STT_CLOSE_PAREN) --depth;
            tokens.next();
        } else {
            throw_script_error("Unrecognized entity in math expression!");
        }
    }
    tokens.next();
    auto item_at = [&](i32 n) { return *static_cast<i32*>(items.get(base + n)); };
    const i32 item_count = items.count - base;

    // Operands and operators must alternate: the expression starts as if
    // after an operator and must end on an operand or ")", which refuses
    // "( )" and "( 1 + )" here instead of at every run.
    i32 previous = STT_PLUS;
    i32 postfix_room = 0;
    for (i32 n = 1; n <= item_count; ++n) {
        const i32 item = item_at(n);
        const bool operand = item > 0;
        bool illegal;
        if (previous > 0 || previous == STT_CLOSE_PAREN)
            illegal = operand || item == STT_OPEN_PAREN;
        else
            illegal = item == STT_CLOSE_PAREN || is_operator(item);
        if (illegal) throw_script_error("Error: Illegal expression.");
        previous = item;
        if (item != STT_OPEN_PAREN && item != STT_CLOSE_PAREN) ++postfix_room;
    }
    if (!(previous > 0 || previous == STT_CLOSE_PAREN)) throw_script_error("Error: Illegal expression.");

    // Every item but the parentheses goes to the postfix list once.
    tree_free(postfix);
    postfix = static_cast<i32*>(tree_alloc(postfix_room * i32(sizeof(i32))));
    postfix_count = 0;
    auto to_postfix = [&](i32 item) {
        if (postfix_count < postfix_room) postfix[postfix_count++] = item;
    };
    StackT& ops = tokens.expression_ops;
    const i32 ops_base = ops.count;
    auto pop_op = [&](i32* top) { return ops.count > ops_base && ops.pop(top); };
    i32 top = 0;
    for (i32 n = 1; n <= item_count; ++n) {
        const i32 item = item_at(n);
        if (item > 0) {
            to_postfix(item);
        } else if (item == STT_OPEN_PAREN) {
            ops.push(&item);
        } else if (item == STT_CLOSE_PAREN) {
            while (pop_op(&top) && top != STT_OPEN_PAREN) to_postfix(top);
        } else {
            while (ops.count > ops_base) {
                top = *static_cast<i32*>(ops.top());
                if (top == STT_OPEN_PAREN || precedence(top) < precedence(item)) break;
                to_postfix(top);
                ops.pop(nullptr);
            }
            ops.push(&item);
        }
    }
    while (pop_op(&top)) to_postfix(top);
    while (items.count > base) items.pop(nullptr);
    rewind();
}

bool ScriptStatementMathExpression::apply(i32 op, const ScriptOperand& l, const ScriptOperand& r, ScriptOperand& out) {
    const bool numbers = (l.type == SVT_INT || l.type == SVT_FLOAT) && (r.type == SVT_INT || r.type == SVT_FLOAT);
    if (l.type == SVT_INT && r.type == SVT_INT) {
        out.type = SVT_INT;
        switch (op) {
        case STT_PLUS: out.i = wrap_add(l.i, r.i); return true;
        case STT_MINUS: out.i = wrap_sub(l.i, r.i); return true;
        case STT_TIMES: out.i = wrap_mul(l.i, r.i); return true;
        case STT_DIVIDE:
            out.type = SVT_FLOAT;
            out.f = float(l.i) / float(r.i);
            return true;
        case STT_POWER: out.i = clamp_to_i32(std::trunc(int_power(l.i, r.i))); return true;
        case STT_AND: out.i = l.i != 0 && r.i != 0; return true;
        case STT_OR: out.i = l.i != 0 || r.i != 0; return true;
        default:
            if (!is_comparison(op)) return false;
            out.i = compare(op, double(l.i), double(r.i));
            return true;
        }
    }
    if (numbers) {
        const float a = l.type == SVT_INT ? float(l.i) : l.f;
        const float b = r.type == SVT_INT ? float(r.i) : r.f;
        out.type = SVT_FLOAT;
        switch (op) {
        case STT_PLUS: out.f = a + b; return true;
        case STT_MINUS: out.f = a - b; return true;
        case STT_TIMES: out.f = a * b; return true;
        case STT_DIVIDE: out.f = a / b; return true;
        case STT_POWER: out.f = float(std::pow(double(a), double(b))); return true;
        case STT_AND:
            out.type = SVT_INT;
            out.i = a != 0.0f && b != 0.0f;
            return true;
        case STT_OR:
            out.type = SVT_INT;
            out.i = a != 0.0f || b != 0.0f;
            return true;
        default:
            if (!is_comparison(op)) return false;
            out.type = SVT_INT;
            out.i = compare(op, a, b);
            return true;
        }
    }
    if (l.type == SVT_STRING && r.type == SVT_STRING) {
        if (op == STT_PLUS) {
            out.type = SVT_STRING;
            out.s.assign(l.s.c_str());
            out.s.append(r.s.c_str());
            return true;
        }
        if (!is_comparison(op)) return false;
        out.type = SVT_INT;
        out.i = compare(op, double(std::strcmp(l.s.c_str(), r.s.c_str())), 0.0);
        return true;
    }
    if (l.type == SVT_VECTOR && r.type == SVT_VECTOR) {
        if (op == STT_PLUS || op == STT_MINUS) {
            out.type = SVT_VECTOR;
            for (i32 k = 0; k < 3; ++k) out.v[k] = op == STT_PLUS ? l.v[k] + r.v[k] : l.v[k] - r.v[k];
            return true;
        }
        const bool same = l.v[0] == r.v[0] && l.v[1] == r.v[1] && l.v[2] == r.v[2];
        out.type = SVT_INT;
        if (op == STT_EQUAL)
            out.i = same;
        else if (op == STT_NOT_EQUAL)
            out.i = !same;
        else
            return false;
        return true;
    }
    return false;
}

i32 ScriptStatementMathExpression::execute(u8 holder_kind, void* holder) {
    if (!postfix_count) return SR_FAILED;
    // The deepest the evaluation can go is one record per operand (each is
    // in the postfix list once), and an operand record holds a whole string:
    // the room is made on the first run (an expression that never runs costs
    // none) and kept.
    if (!operands) operands = static_cast<ScriptOperand*>(tree_alloc(child_count() * i32(sizeof(ScriptOperand))));
    i32 depth = 0;
    for (i32 n = 0; n < postfix_count; ++n) {
        const i32 item = postfix[n];
        if (item > 0) {
            ScriptStatement* operand = child(item);
            if (operand->execute(holder_kind, holder) == SR_EXIT) return SR_EXIT;
            ScriptOperand* o = &operands[depth++];
            o->type = operand->value_type();
            if (o->type == SVT_STRING)
                o->s.assign(operand->value_text());
            else if (o->type == SVT_VECTOR)
                std::memcpy(o->v, operand->value_vector(), sizeof o->v);
            else if (!operand->value_bits(&o->i))
                return SR_FAILED;
        } else {
            if (depth < 2) return SR_FAILED;
            const ScriptOperand& right = operands[depth - 1];
            ScriptOperand& left = operands[depth - 2];
            // The result takes the left operand's place: `apply` reads each
            // operand before it writes the part of the result that overlaps.
            if (!apply(item, left, right, left)) return SR_FAILED;
            --depth;
        }
    }
    if (depth != 1) return SR_FAILED;
    const ScriptOperand* final_value = &operands[0];
    void* to = prepare_value(final_value->type);
    if (!to) return SR_FAILED;
    if (final_value->type == SVT_STRING)
        static_cast<String*>(to)->assign(final_value->s.c_str());
    else
        std::memcpy(to, &final_value->i, final_value->type == SVT_VECTOR ? 12 : 4);
    return SR_DONE;
}
