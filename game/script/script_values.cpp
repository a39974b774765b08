// Variables, assignments, literal constants, the value node that every value
// position uses, and SCRIPT inclusion of a loose script file.
#include <cstring>
#include <strings.h>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/script/script_statement.h"

// ---- declarations and assignments ------------------------------------------

void ScriptStatementVariable::parse(EventSystemTokenizer& tokens) {
    switch (tokens.current_type()) {
    case STT_INT_KEYWORD: prepare_value(SVT_INT); break;
    case STT_FLOAT_KEYWORD: prepare_value(SVT_FLOAT); break;
    case STT_STRING_KEYWORD: prepare_value(SVT_STRING); break;
    // No check is made here that the token is a type keyword: anything but the three above
    // declares a vector.
    default: prepare_value(SVT_VECTOR); break;
    }
    // Whatever follows the type keyword is the name.
    name.assign(tokens.next()->text, arena);
    tokens.next();
}

bool ScriptStatementVariable::assign(const ScriptStatement& source) {
    const i32 from = source.value_type();
    const bool four_bytes = type == SVT_INT || type == SVT_FLOAT;
    if (four_bytes && (from == SVT_INT || from == SVT_FLOAT)) {
        // Same-size values take each other's bits, without conversion.
        source.value_bits(static_cast<i32*>(value_buffer));
        return true;
    }
    if (from != type) return false;
    // Int and float were dealt with above, so what is left is a string or a vector of three
    // floats, 12 bytes.
    if (type == SVT_STRING)
        static_cast<String*>(value_buffer)->assign(source.value_text());
    else
        std::memcpy(value_buffer, source.value_vector(), 12);
    return true;
}

void ScriptStatementVariableAssignment::parse(EventSystemTokenizer& tokens) {
    variable_name.assign(tokens.current()->text, arena);
    if (tokens.next()->type != STT_ASSIGN) throw_script_error("Expecting = after Variable Name.");
    tokens.next();
    // The value node becomes child 1, where execute looks for it.
    child(create_by_kind(SSK_CONDITION_PARAMETER))->parse(tokens);
    rewind();
}

i32 ScriptStatementVariableAssignment::execute(u8 holder_kind, void* holder) {
    ScriptStatementVariable* target = find_variable_cached(variable_name.c_str(), found, found_generation);
    ScriptStatement* source = child(1);
    if (!source) return SR_FAILED;
    // The value runs before the target is tested, so calls inside it take effect even when the
    // variable's name is unknown.
    const i32 result = source->execute(holder_kind, holder);
    if (result == SR_WAIT) return SR_DONE;
    if (result == SR_EXIT) return SR_EXIT;
    // An unknown name or a value that does not fit the variable.
    if (!target || !target->assign(*source)) return SR_FAILED;
    return SR_DONE;
}

// ---- constants and value nodes ----------------------------------------------

void ScriptStatementConstant::parse(EventSystemTokenizer& tokens) {
    switch (tokens.current_type()) {
    case STT_INT: {
        const i32 n = tokens.read_int();
        *static_cast<i32*>(prepare_value(SVT_INT)) = n;
        break;
    }
    case STT_FLOAT: {
        const float f = tokens.read_float();
        *static_cast<float*>(prepare_value(SVT_FLOAT)) = f;
        break;
    }
    case STT_STRING:
        static_cast<String*>(prepare_value(SVT_STRING))->assign(tokens.current()->text);
        // The text was taken straight from the token, so the step past it is made here, after the
        // copy.
        tokens.next();
        break;
    case STT_XYZ: {
        float v[3];
        tokens.read_vector(v);
        std::memcpy(prepare_value(SVT_VECTOR), v, sizeof v);
        break;
    }
    default: throw_script_error("Undefined Constant!");
    }
    rewind();
}

// The first token decides where the value comes from. Literals, calls, included scripts and math
// in parentheses become child 1, which parses its own tokens. A bare name makes no child: it is
// only stored, and execute looks the variable up by it.
void ScriptStatementConditionParameter::parse(EventSystemTokenizer& tokens) {
    const ScriptNesting level(tokens);
    switch (tokens.current_type()) {
    case STT_INT:
    case STT_FLOAT:
    case STT_STRING:
    case STT_XYZ: child(create_by_kind(SSK_CONSTANT))->parse(tokens); break;
    case STT_FUNC:
    case STT_DIALOG:
    case STT_CAMERA:
    case STT_ACTION:
    case STT_PARA: child(create_by_kind(SSK_FUNCTION))->parse(tokens); break;
    case STT_SCRIPT: child(create_by_kind(SSK_SCRIPT))->parse(tokens); break;
    case STT_OPEN_PAREN: child(create_by_kind(SSK_MATH_EXPRESSION))->parse(tokens); break;
    case STT_NAME:
        variable_name.assign(tokens.current()->text, arena);
        tokens.next();
        break;
    default: throw_script_error("Expecting script/function/variable/constant/math expression!");
    }
    // A literal's copy is made now, so that running the script later never
    // allocates it.
    if (ScriptStatement* source = child(1); source && source->kind == SSK_CONSTANT) literal = take_value(*source);
    rewind();
}

i32 ScriptStatementConditionParameter::execute(u8 holder_kind, void* holder) {
    ScriptStatement* source = child(1);
    // A literal never changes: its copy was taken when the script compiled.
    if (literal) return SR_DONE;
    if (!source) source = find_variable_cached(variable_name.c_str(), found, found_generation);
    // A name that no declaration matches gives no value.
    if (!source) return SR_DONE;
    // The source's result code is not passed on: this node reports SR_DONE whatever came back. The
    // source must run before take_value, which picks up the value that the run left in it.
    source->execute(holder_kind, holder);
    take_value(*source);
    return SR_DONE;
}

// ---- SCRIPT inclusion ---------------------------------------------------------

namespace {

// A loose script is named by its file name alone: a folder part or a way
// up out of SCRIPT\RPG\ is refused.
bool plain_file_name(const char* name) {
    // Two dots are refused anywhere in the name, so `a..b.txt` fails just as `..\a.txt` does.
    if (!name[0] || std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return false;
    return true;
}

}  // namespace

// Reads SCRIPT("name"), loads that file and compiles it as child 1 while the outer script is still
// being parsed. The name, the depth and the chain of open inclusions are checked before the file
// is touched.
void ScriptStatementScript::parse(EventSystemTokenizer& tokens) {
    if (tokens.next()->type != STT_OPEN_PAREN) throw_script_error("Expecting ( after Script!");
    ScriptToken* name_token = tokens.next();
    if (name_token->type != STT_STRING) throw_script_error("Expecting script name");
    script_name.assign(name_token->text, arena);

    const char* name = script_name.c_str();
    if (!plain_file_name(name)) throw_script_error("Cannot open script");
    // With no chain yet the depth is 1; a file included from that one gets 2, and so on up to
    // kMaxIncludeDepth.
    const i32 depth = tokens.includes ? tokens.includes->depth + 1 : 1;
    if (depth > kMaxIncludeDepth) throw_script_error("Scripts included too deeply.");
    // The chain holds only the inclusions still open. If an included a.txt includes b.txt,
    // SCRIPT("A.TXT") inside b.txt is refused, but one script may include the same file twice in a
    // row.
    for (const ScriptIncludeChain* c = tokens.includes; c; c = c->outer)
        if (strcasecmp(c->name, name) == 0) throw_script_error("Script includes itself.");

    String path;
    path.assign(kFolder);
    path.append(name);
    if (!misc.file_exists(path.c_str())) throw_script_error("Cannot open script");
    File file;
    file.open(path.c_str(), false, false);
    const u32 size = file.size();
    // The buffer needs one more byte than the file, and that sum must fit an i32: the largest size
    // let through is 2147483646, which asks for 2147483647 bytes.
    if (size > u32(INT32_MAX - 1)) throw_script_error("Cannot open script");
    char* text = static_cast<char*>(MEM_ALLOC(i32(size) + 1));
    const bool read = file.read_whole(text, i32(size));
    file.close();
    // A failed read leaves an empty text, which is then compiled as an empty script.
    text[read ? size : 0] = 0;

    auto* included = static_cast<ScriptStatementCompile*>(child(create_by_kind(SSK_COMPILE)));
    included->set_parent(nullptr);
    // The chain entry lives in this call's frame and borrows the name, so it may be used only
    // until compile_included returns.
    const ScriptIncludeChain chain{name, tokens.includes, depth};
    included->compile_included(text, &chain);
    // The text is freed here, so the compiled tree must not keep pointers into it.
    MEM_DEL(text);

    // The included text was compiled without this tokenizer, which still stands at the name, so
    // the next token should be the closing parenthesis.
    if (tokens.next()->type != STT_CLOSE_PAREN) throw_script_error("Expecting ) for the ending script!");
    tokens.next();
    rewind();
}

// Runs the included script and keeps its result code as this node's int value, which a surrounding
// value node can take. Only SR_WAIT is passed up; any other result becomes SR_DONE, so an SR_EXIT
// from the included script does not reach the including one.
i32 ScriptStatementScript::execute(u8 holder_kind, void* holder) {
    ScriptStatement* included = child(1);
    if (!included) return SR_DONE;
    const i32 result = included->execute(holder_kind, holder);
    *static_cast<i32*>(prepare_value(SVT_INT)) = result;
    return result == SR_WAIT ? SR_WAIT : SR_DONE;
}
