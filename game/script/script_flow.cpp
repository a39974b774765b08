// Blocks and flow control: numbered blocks and their jump targets, the
// one-shot INIT and RESET blocks, WAIT over calls, IF, GOTO and EXIT, and
// the statements that only keep data (SPEAKER, UNIT, OBJECT, CHOICE).
#include <cmath>
#include <cstring>
#include <new>

#include "game/res/item_res.h"
#include "game/script/script_statement.h"
#include "game/res/unit_res.h"

namespace {

// Most choices offer a few answers.
constexpr i32 kFirstTextRoom = 4;

// Moves past the keyword; the current token must then be `expected`.
void expect_after_keyword(EventSystemTokenizer& tokens, i32 expected, const char* message) {
    // Leaves `expected` as the current token; the caller steps over it itself.
    tokens.next();
    if (tokens.current_type() != expected) throw_script_error(message);
}

}  // namespace

// ---- numbered blocks ----------------------------------------------------------

void ScriptStatementBlockId::parse(EventSystemTokenizer& tokens) {
    tokens.next();
    if (tokens.current_type() != STT_INT) throw_script_error("Expecting int after ID.");
    // read_int also moves past the number, which is why the brace is tested without another
    // next().
    number = tokens.read_int();
    if (tokens.current_type() != STT_OPEN_BRACE) throw_script_error("Expecting '{' after ID.");
    tokens.next();
    parse_statements(tokens);
    // The root's entry for a GOTO: number, the block's index and parent.
    ScriptStatement* top = root();
    // A separate statement that records just the place of this block. It is added after the
    // block's own statements are parsed, so nested blocks stand before the enclosing one in the
    // root's list, and a GOTO takes the first entry with its number.
    auto* entry = static_cast<ScriptStatementBlockId*>(top->make_statement(SSK_BLOCK_ID));
    entry->number = number;
    entry->index = index;
    entry->block_parent = parent;
    top->add_block_entry(entry);
    tokens.next();
    if (child_count()) rewind();
}

i32 ScriptStatementBlockId::execute(u8 holder_kind, void* holder) {
    if (!child_count()) return SR_DONE;
    return run_children(holder_kind, holder);
}

void ScriptStatementOnce::parse(EventSystemTokenizer& tokens) {
    expect_after_keyword(tokens, STT_OPEN_BRACE,
                         kind == SSK_INIT ? "Expecting '{' after Init." : "Expecting '{' after Reset.");
    tokens.next();
    parse_statements(tokens);
    tokens.next();
    if (child_count()) rewind();
}

i32 ScriptStatementOnce::execute(u8 holder_kind, void* holder) {
    if (!child_count() || done) return SR_DONE;
    const i32 result = run_children(holder_kind, holder);
    // Nothing but a run to the end sets this; a block that waits, exits or jumps away stays open
    // and can be entered again.
    if (result == SR_DONE) done = 1;
    return result;
}

// ---- SPEAKER, UNIT, OBJECT, CHOICE ------------------------------------------

void ScriptStatementNamed::parse(EventSystemTokenizer& tokens) {
    const char* message = kind == SSK_SPEAKER ? "Expecting ':' after Speaker."
                          : kind == SSK_UNIT  ? "Expecting ':' after Unit."
                                              : "Expecting : after Object.";
    expect_after_keyword(tokens, STT_COLON, message);
    const ScriptToken* name = tokens.next();
    if (name->type != STT_STRING) throw_script_error("Expecting string after ':'.");
    // A speaker or unit is named by its job, an object by its item.
    record_index = kind == SSK_OBJECT ? item_res.find_info_by_name(name->text) : unit_res.find_job(name->text);
    tokens.next();
}

ScriptStatementChoice::~ScriptStatementChoice() { ScriptStatementChoice::clear(); }

void ScriptStatementChoice::clear() {
    tree_free(texts);
    // The pointer and both counters go back together, so that a later parse starts by allocating
    // new room.
    texts = nullptr;
    count = room = 0;
    ScriptStatement::clear();
}

void ScriptStatementChoice::parse(EventSystemTokenizer& tokens) {
    expect_after_keyword(tokens, STT_OPEN_BRACE, "Expecting '{' after Choice.");
    for (;;) {
        ScriptToken* token = tokens.next();
        if (token->type != STT_STRING) break;
        if (count == room) {
            room = room ? room * 2 : kFirstTextRoom;
            // Room grows 4, 8, 16 and so on. The Strings move as raw bytes and the old room is
            // freed without destructors, which holds only as long as a String keeps no pointer
            // into itself.
            auto* more = static_cast<String*>(tree_alloc(room * i32(sizeof(String))));
            if (count) std::memcpy(more, texts, size_t(count) * sizeof(String));
            tree_free(texts);
            texts = more;
        }
        // The room is raw memory, so a String has to be constructed in place before a text can be
        // assigned to it.
        String* text = new (&texts[count++]) String();
        text->assign(token->text);
        // A comma may also stand last: the token after it is then no string and ends the loop, and
        // the brace is tested below. An empty list passes in the same way.
        if (tokens.next()->type != STT_COMMA) break;
    }
    if (tokens.current_type() != STT_CLOSE_BRACE) throw_script_error("Expecting '}' after Choice.");
    tokens.next();
    rewind();
}

// ---- WAIT ---------------------------------------------------------------------

void ScriptStatementWait::parse(EventSystemTokenizer& tokens) {
    expect_after_keyword(tokens, STT_OPEN_BRACE, "Expecting '{' after Wait.");
    tokens.next();
    for (;;) {
        // Calls and assignments are all that a WAIT takes. The first other token ends the list and
        // must be the closing brace, so the parse of an item has to leave the token after it
        // current.
        const i32 t = tokens.current_type();
        if (t == STT_FUNC || t == STT_DIALOG || t == STT_CAMERA || t == STT_ACTION || t == STT_PARA)
            child(create_by_kind(SSK_FUNCTION))->parse(tokens);
        else if (t == STT_NAME)
            child(create_by_kind(SSK_VARIABLE_ASSIGNMENT))->parse(tokens);
        else
            break;
    }
    if (tokens.current_type() != STT_CLOSE_BRACE) throw_script_error("Expecting '}' after Wait.");
    tokens.next();
    rewind();
}

namespace {

// The call a WAIT item stands for: the call itself, or the call whose
// result an assignment takes; null for an item without one (it is not
// waited for).
ScriptStatementFunction* waited_call(ScriptStatement* item) {
    if (item->kind == SSK_FUNCTION) return static_cast<ScriptStatementFunction*>(item);
    if (item->kind != SSK_VARIABLE_ASSIGNMENT) return nullptr;
    // The path runs from the assignment to its value and on to the value's first child. A value
    // that starts with something other than a call is assigned but not waited for.
    ScriptStatement* value = item->child(1);
    ScriptStatement* source = value ? value->child(1) : nullptr;
    return source && source->kind == SSK_FUNCTION ? static_cast<ScriptStatementFunction*>(source) : nullptr;
}

}  // namespace

i32 ScriptStatementWait::execute(u8 holder_kind, void* holder) {
    if (!child_count()) return SR_DONE;
    // The items run once, on the first tick, all in one go and whatever they return; later ticks
    // go straight to the polls, so no call is made twice during one wait.
    if (!started) {
        for (i32 n = 1; n <= child_count(); ++n) child(n)->execute(holder_kind, holder);
        started = 1;
        rewind();
    }
    for (i32 n = 1; n <= child_count(); ++n) {
        // Polling stops at the first unfinished call: of two calls, the second is not asked while
        // the first still runs. Finished calls are asked again on each tick, so the wait ends on a
        // tick where all of them answer true.
        ScriptStatementFunction* call = waited_call(child(n));
        if (call && !call->poll(holder)) {
            rewind();
            return SR_WAIT;
        }
    }
    rewind();
    // Lets the block start its calls anew the next time it is run, for instance after a GOTO back
    // to it.
    started = 0;
    return SR_DONE;
}

// ---- GOTO and EXIT --------------------------------------------------------------

void ScriptStatementGoto::parse(EventSystemTokenizer& tokens) {
    expect_after_keyword(tokens, STT_COLON, "Expecting ':' after Goto.");
    tokens.next();
    // The target is a parameter evaluated when the GOTO runs, so the block number need not be
    // fixed in the script.
    child(create_by_kind(SSK_CONDITION_PARAMETER))->parse(tokens);
    rewind();
}

i32 ScriptStatementGoto::execute(u8 holder_kind, void* holder) {
    ScriptStatement* target_value = child(1);
    if (!target_value) return SR_FAILED;
    if (target_value->execute(holder_kind, holder) == SR_EXIT) return SR_EXIT;
    i32 target = 0;
    if (!target_value->value_bits(&target)) return SR_FAILED;

    ScriptStatement* top = root();
    ScriptStatementBlockId* entry = nullptr;
    // The first entry wins where a number occurs twice. The GOTO has not moved any block's
    // position yet, so an unknown number fails and leaves the blocks where they stand.
    for (i32 n = 1; n <= top->block_entry_count() && !entry; ++n)
        if (top->block_entry(n)->number == target) entry = top->block_entry(n);
    if (!entry) return SR_FAILED;

    // Rewinding has to come before the new path is set: the GOTO and its target share at least the
    // root, which would otherwise lose its new position again.
    for (ScriptStatement* s = parent; s; s = s->parent) s->rewind();
    ScriptStatement* block = entry->block_parent->child(entry->index);
    block->rewind();
    ScriptStatement* below = block;
    // Climbs from the target to the root and makes each parent point at its child on the path. For
    // a block that is the root's third child, the root's position becomes 3 and the loop ends
    // there.
    for (ScriptStatement* s = entry->block_parent; s; s = s->parent) {
        s->set_current(below->index);
        below = s;
    }
    return SR_JUMPED;
}

void ScriptStatementExit::parse(EventSystemTokenizer& tokens) {
    tokens.next();
    rewind();
}

// ---- IF ---------------------------------------------------------------------------

void ScriptStatementIf::parse(EventSystemTokenizer& tokens) {
    tokens.next();
    // The condition has to be the first child; execute counts on the body starting at the second.
    child(create_by_kind(SSK_MATH_EXPRESSION))->parse(tokens);
    if (tokens.current_type() != STT_OPEN_BRACE) throw_script_error("Expecting { for the IF!");
    tokens.next();
    parse_statements(tokens);
    tokens.next();
    rewind();
}

namespace {

// The truth of a value: false for 0, 0.0, "" and (0, 0, 0); -1 for a
// statement without a value of the four types.
i32 truth_of(const ScriptStatement& s) {
    i32 bits = 0;
    switch (s.value_type()) {
    case SVT_INT: s.value_bits(&bits); return bits != 0;
    case SVT_FLOAT: {
        float f = 0;
        s.value_bits(&bits);
        // The value arrives as raw bits, and copying them gives the float without a conversion.
        // With the test below, -0.0 is false and a NaN is true.
        std::memcpy(&f, &bits, 4);
        return !(f == 0.0f);
    }
    case SVT_STRING: return s.value_text()[0] != 0;
    case SVT_VECTOR: {
        const float* v = s.value_vector();
        return !(v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f);
    }
    default: return -1;
    }
}

}  // namespace

i32 ScriptStatementIf::execute(u8 holder_kind, void* holder) {
    // Position 1 is the condition. When the body returns SR_WAIT, the position is left at the
    // waiting statement, so the next tick goes on there and does not evaluate the condition again.
    if (position() == 1) {
        ScriptStatement* condition = child(1);
        // A failed evaluation leaves the previous value to be tested.
        condition->execute(holder_kind, holder);
        const i32 truth = truth_of(*condition);
        if (truth < 0) return SR_FAILED;
        if (!truth) return SR_DONE;
        // Steps from the condition to the first statement of the body; an empty body has none and
        // is done.
        if (!advance()) return SR_DONE;
    }
    for (ScriptStatement* c = current_child(); c; c = current_child()) {
        const i32 result = c->execute(holder_kind, holder);
        if (result == SR_WAIT) return SR_WAIT;
        if (result == SR_EXIT || result == SR_JUMPED) {
            rewind();
            return result;
        }
        // A failed statement is noted, and the body goes on with the next one.
        if (result == SR_FAILED) note_failure();
        if (!advance()) break;
    }
    rewind();
    return SR_DONE;
}

// ---- kinds no syntax makes ------------------------------------------------------

void ScriptStatementIfCondition::parse(EventSystemTokenizer& tokens) {
    const ScriptNesting level(tokens);
    // Reads two operands at most: "a and b or c" stops before the "or", so a longer condition
    // needs parentheses, each pair of which becomes a nested condition.
    for (i32 operand = 0; operand < 2; ++operand) {
        if (tokens.current_type() == STT_OPEN_PAREN) {
            tokens.next();
            child(create_by_kind(SSK_IF_CONDITION))->parse(tokens);
            if (tokens.current_type() != STT_CLOSE_PAREN) throw_script_error("Conditions must be ended with )");
            tokens.next();
        } else {
            child(create_by_kind(SSK_CONDITIONS))->parse(tokens);
        }
        if (operand == 1) break;
        const i32 t = tokens.current_type();
        op = t == STT_AND || t == STT_OR ? t : STT_OTHER;
        if (op == STT_OTHER) break;
        tokens.next();
    }
    rewind();
}

i32 ScriptStatementIfCondition::execute(u8 holder_kind, void* holder) {
    i32 a = 0;
    i32 b = 0;
    // Both operands are run whatever the first one gives, so a call on the right takes effect even
    // where the left already decides.
    if (ScriptStatement* first = child(1)) {
        first->execute(holder_kind, holder);
        first->value_bits(&a);
    }
    if (ScriptStatement* second = child(2)) {
        second->execute(holder_kind, holder);
        second->value_bits(&b);
    }
    // Without an operator the first operand's bits pass through unchanged, so 5 stays 5; the
    // operands 5 and 0 give 0 with STT_AND and 1 with STT_OR.
    i32 result = a;
    if (op == STT_AND) result = a && b;
    if (op == STT_OR) result = a || b;
    *static_cast<i32*>(prepare_value(SVT_INT)) = result;
    return SR_DONE;
}

void ScriptStatementConditions::parse(EventSystemTokenizer& tokens) {
    child(create_by_kind(SSK_CONDITION_PARAMETER))->parse(tokens);
    const i32 t = tokens.current_type();
    // Relies on the comparison tokens standing together in the token enum, from STT_LESS to
    // STT_NOT_EQUAL.
    if (t >= STT_LESS && t <= STT_NOT_EQUAL) {
        op = t;
        tokens.next();
        child(create_by_kind(SSK_CONDITION_PARAMETER))->parse(tokens);
    } else {
        op = STT_OTHER;
    }
    rewind();
}

i32 ScriptStatementConditions::execute(u8 holder_kind, void* holder) {
    ScriptStatement* left = child(1);
    ScriptStatement* right = child(2);
    i32 result = 0;
    if (left && right) {
        left->execute(holder_kind, holder);
        right->execute(holder_kind, holder);
        ScriptOperand l{};
        ScriptOperand r{};
        ScriptOperand out{};
        // A text is copied and other values are taken as four raw bytes; a value that cannot give
        // them is marked SVT_NONE before apply sees it.
        auto load = [](const ScriptStatement& s, ScriptOperand& o) {
            o.type = s.value_type();
            if (o.type == SVT_STRING)
                o.s.assign(s.value_text());
            else if (!s.value_bits(&o.i))
                o.type = SVT_NONE;
        };
        load(*left, l);
        load(*right, r);
        // Where apply refuses the pair, or gives something other than an int, the result stays 0,
        // which counts as false.
        if (ScriptStatementMathExpression::apply(op, l, r, out) && out.type == SVT_INT) result = out.i;
    }
    *static_cast<i32*>(prepare_value(SVT_INT)) = result;
    return SR_DONE;
}
