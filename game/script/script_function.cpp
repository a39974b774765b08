// Function calls: FUNC, DIALOG, CAMERA, ACTION and PARA with a quoted name
// and any number of values. The call statement evaluates the arguments
// (last first) and hands the call to its keyword's vocabulary, which also
// answers the WAIT blocks' polls.
#include <cstring>

#include "game/script/script_statement.h"

// Parses, runs and polls script calls, split between a call statement and its one child, the code
// statement. The call statement checks the brackets and picks the child's kind from the keyword;
// anything but the four listed keywords becomes SSK_FUNCTION_CODE. From then on it only forwards
// execute, value and poll to that child. The child holds the name and the arguments, and a
// vocabulary leaves its answer there through the set_result methods, where the value methods find
// it.
void ScriptStatementFunction::parse(EventSystemTokenizer& tokens) {
    const i32 keyword = tokens.current_type();
    if (tokens.next()->type != STT_OPEN_PAREN) throw_script_error("Expecting ( after a function.");
    tokens.next();
    i32 code_kind = SSK_FUNCTION_CODE;
    switch (keyword) {
    case STT_DIALOG: code_kind = SSK_DIALOG_CODE; break;
    case STT_CAMERA: code_kind = SSK_CAMERA_CODE; break;
    case STT_ACTION: code_kind = SSK_ACTION_CODE; break;
    case STT_PARA: code_kind = SSK_PARAMETER_CODE; break;
    default: break;
    }
    child(create_by_kind(code_kind))->parse(tokens);
    if (tokens.current_type() != STT_CLOSE_PAREN) throw_script_error("Expecting ) at the end of a function.");
    tokens.next();
    rewind();
}

ScriptStatementFunctionCode* ScriptStatementFunction::code() const {
    ScriptStatement* c = child(1);
    return c ? c->as_function_code() : nullptr;
}

// Without a code child this is SR_FAILED, which run_children notes as a failure before it goes on
// to the next statement.
i32 ScriptStatementFunction::execute(u8 holder_kind, void* holder) {
    ScriptStatementFunctionCode* c = code();
    return c ? c->execute(holder_kind, holder) : SR_FAILED;
}

const void* ScriptStatementFunction::value() const {
    ScriptStatementFunctionCode* c = code();
    return c ? c->value() : nullptr;
}

i32 ScriptStatementFunction::value_type() const {
    ScriptStatementFunctionCode* c = code();
    return c ? c->value_type() : SVT_NONE;
}

bool ScriptStatementFunction::poll(void* holder) {
    ScriptStatementFunctionCode* c = code();
    return !c || c->poll(holder);
}

// The arguments become children 1, 2 and so on in written order: ("a", 5, 7) gives child 1 = 5 and
// child 2 = 7. The list ends at the first token that is not a comma, and the caller checks that it
// is the closing bracket.
void ScriptStatementFunctionCode::parse(EventSystemTokenizer& tokens) {
    ScriptToken* token = tokens.current();
    if (!token || token->type != STT_STRING) throw_script_error("Expecting a function name!");
    function_name.assign(token->text, arena);
    vocabulary_row = nullptr;
    tokens.next();
    while (tokens.current_type() == STT_COMMA) {
        tokens.next();
        child(create_by_kind(SSK_CONDITION_PARAMETER))->parse(tokens);
    }
    rewind();
}

i32 ScriptStatementFunctionCode::evaluate_arguments(u8 holder_kind, void* holder) {
    for (i32 n = child_count(); n >= 1; --n) child(n)->execute(holder_kind, holder);
    return SR_DONE;
}

i32 ScriptStatementFunctionCode::execute(u8 holder_kind, void* holder) {
    evaluate_arguments(holder_kind, holder);
    call(holder_kind, holder);
    return SR_DONE;
}

ScriptVocabulary* ScriptStatementFunctionCode::vocabulary() const {
    // The kind's distance from SSK_FUNCTION_CODE is the table index, so the code kinds must stay
    // consecutive and in the order of script_vocabularies.
    const i32 n = kind - SSK_FUNCTION_CODE;
    return n >= 0 && n < kScriptVocabularyCount ? script_vocabularies[n] : nullptr;
}

void ScriptStatementFunctionCode::call(u8 holder_kind, void* holder) {
    // Kept on the statement because a later poll is handed the holder but not its kind.
    this->holder_kind = holder_kind;
    if (ScriptVocabulary* v = vocabulary()) v->call(*this, holder_kind, holder);
}

bool ScriptStatementFunctionCode::poll(void* holder) {
    ScriptVocabulary* v = vocabulary();
    return !v || v->poll(*this, holder);
}

void ScriptStatementFunctionCode::set_result_int(i32 n) { *static_cast<i32*>(prepare_value(SVT_INT)) = n; }

void ScriptStatementFunctionCode::set_result_float(float f) { *static_cast<float*>(prepare_value(SVT_FLOAT)) = f; }

void ScriptStatementFunctionCode::set_result_vector(const float v[3]) {
    std::memcpy(prepare_value(SVT_VECTOR), v, 3 * sizeof(float));
}

void ScriptStatementFunctionCode::set_result_text(const char* text) {
    static_cast<String*>(prepare_value(SVT_STRING))->assign(text);
}

i32 ScriptStatementFunctionCode::argument_type(i32 n) const {
    ScriptStatement* argument = child(n);
    return argument ? argument->value_type() : SVT_NONE;
}

bool ScriptStatementFunctionCode::argument_int(i32 n, i32* out) const {
    ScriptStatement* argument = child(n);
    // The type test matters: value_bits also accepts a float and copies its raw bits, so 1.0 would
    // arrive as 1065353216.
    return argument && argument->value_type() == SVT_INT && argument->value_bits(out);
}

const char* ScriptStatementFunctionCode::argument_text(i32 n) const {
    ScriptStatement* argument = child(n);
    return argument ? argument->value_text() : nullptr;
}
