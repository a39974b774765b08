// The statement base (child and variable lists, values, creation by kind
// and by token) and the root: compiling a text and running the tree.
#include "game/script/script_statement.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "engine/base/error.h"
#include "engine/base/mem.h"

namespace {

// Most statements have one or two children.
constexpr i32 kFirstChildRoom = 2;
// The status from construction, renew or the start of a compile; only a failed compile replaces
// it, with its report.
constexpr const char* kCompiledOk = "0 error(s), you're good to go!";

// Moves on whenever a variable is removed, which drops every kept lookup.
// Starts at 1 so that a statement that never looked has nothing kept.
u32 variable_generation = 1;

// Zero means that the type has no storable value, and prepare_value and take_value refuse it on
// that ground. Int and float share a size, so a value can change between them without a new
// buffer.
i32 buffer_bytes(i32 value_type) {
    switch (value_type) {
    case SVT_INT:
    case SVT_FLOAT: return 4;
    case SVT_STRING: return i32(sizeof(String));
    case SVT_VECTOR: return 12;
    default: return 0;
    }
}

template <class T>
ScriptStatement* make_in(MemArena* arena) {
    ScriptStatement* statement = arena ? arena_new<T>(*arena) : make_in<T>(arena);
    // Tells destroy how to release the statement. It is kept apart from the arena field, which
    // says where the statement puts its children: a root's arena is its own tree, wherever the
    // root itself was made.
    statement->in_arena = arena != nullptr;
    return statement;
}

// An unknown kind gives null, which create_by_kind turns into index 0.
ScriptStatement* make_of_kind(i32 kind, MemArena* arena) {
    switch (kind) {
    case SSK_COMPILE: return make_in<ScriptStatementCompile>(arena);
    case SSK_BLOCK_ID: return make_in<ScriptStatementBlockId>(arena);
    case SSK_INIT: return make_in<ScriptStatementInit>(arena);
    case SSK_RESET: return make_in<ScriptStatementReset>(arena);
    case SSK_SPEAKER: return make_in<ScriptStatementSpeaker>(arena);
    case SSK_UNIT: return make_in<ScriptStatementUnit>(arena);
    case SSK_OBJECT: return make_in<ScriptStatementObject>(arena);
    case SSK_WAIT: return make_in<ScriptStatementWait>(arena);
    case SSK_GOTO: return make_in<ScriptStatementGoto>(arena);
    case SSK_EXIT: return make_in<ScriptStatementExit>(arena);
    case SSK_CHOICE: return make_in<ScriptStatementChoice>(arena);
    case SSK_IF: return make_in<ScriptStatementIf>(arena);
    case SSK_IF_CONDITION: return make_in<ScriptStatementIfCondition>(arena);
    case SSK_CONDITIONS: return make_in<ScriptStatementConditions>(arena);
    case SSK_CONDITION_PARAMETER: return make_in<ScriptStatementConditionParameter>(arena);
    case SSK_VARIABLE: return make_in<ScriptStatementVariable>(arena);
    case SSK_VARIABLE_ASSIGNMENT: return make_in<ScriptStatementVariableAssignment>(arena);
    case SSK_CONSTANT: return make_in<ScriptStatementConstant>(arena);
    case SSK_FUNCTION: return make_in<ScriptStatementFunction>(arena);
    case SSK_FUNCTION_CODE: return make_in<ScriptStatementFunctionCode>(arena);
    case SSK_DIALOG_CODE: return make_in<ScriptStatementDialogCode>(arena);
    case SSK_CAMERA_CODE: return make_in<ScriptStatementCameraCode>(arena);
    case SSK_ACTION_CODE: return make_in<ScriptStatementActionCode>(arena);
    case SSK_PARAMETER_CODE: return make_in<ScriptStatementParameterCode>(arena);
    case SSK_POSITION: return make_in<ScriptStatementPosition>(arena);
    case SSK_SCRIPT: return make_in<ScriptStatementScript>(arena);
    case SSK_MATH_EXPRESSION: return make_in<ScriptStatementMathExpression>(arena);
    default: return nullptr;
    }
}

}  // namespace

// ---- names --------------------------------------------------------------------

void ScriptText::assign(const char* from, MemArena* arena) {
    // The old text is released before the new one is read, so the source must not be this object's
    // own text.
    drop();
    // Null counts as an empty text, and anything beyond String::kMaxLength characters is cut off.
    // The extra byte allocated below is for the terminator.
    const size_t length = from ? strnlen(from, size_t(String::kMaxLength)) : 0;
    const i32 bytes = i32(length) + 1;
    text = static_cast<char*>(arena ? arena->alloc(bytes) : MEM_ALLOC(bytes));
    // Only heap text is deleted by drop; text in an arena goes when the arena does.
    owned = !arena;
    if (length) std::memcpy(text, from, length);
    text[length] = 0;
}

void ScriptText::drop() {
    if (text && owned) MEM_DEL(text);
    text = nullptr;
    owned = false;
}

// ---- the base ---------------------------------------------------------------

ScriptStatement::~ScriptStatement() { ScriptStatement::clear(); }

ScriptStatement* ScriptStatement::make_statement(i32 statement_kind) const {
    return make_of_kind(statement_kind, arena);
}

// Must see the same arena as the matching tree_free, so the arena may not change once the
// statement has allocated anything. Only the heap path asks for zeroed memory here, so make_list
// and prepare_value construct their objects in the room they get.
void* ScriptStatement::tree_alloc(i32 bytes) const { return arena ? arena->alloc(bytes) : MEM_ALLOC_ZERO(bytes); }

void ScriptStatement::tree_free(void* room) const {
    if (room && !arena) MEM_DEL(room);
}

void ScriptStatement::destroy(ScriptStatement* statement) {
    if (!statement) return;
    // In an arena only the destructor runs and the memory stays where it is; a heap statement is
    // deleted as a whole.
    if (statement->in_arena)
        statement->~ScriptStatement();
    else
        mem_delete(statement);
}

// Deletes the statements of a list of variables or block entries, last
// first, and the list.
void ScriptStatement::delete_list(ChildList*& list) {
    if (!list) return;
    for (i32 n = list->count; n >= 1; --n) destroy(list->items[n - 1]);
    tree_free(list->items);
    tree_free(list);
    // The caller's pointer is reset through the reference, so a second clear finds no list. Clear
    // does run more than once, from a derived destructor and then from the base's.
    list = nullptr;
}

void ScriptStatement::clear() {
    // First to last: the children and their own children lie in the arena
    // in the order they were made, so the walk reads it forward.
    for (i32 n = 1; n <= children.count; ++n) destroy(children.items[n - 1]);
    tree_free(children.items);
    children = ChildList{};
    // The variables are about to go, and lookups kept by other statements may still point at them.
    // The new generation makes those look again.
    if (variables) ++variable_generation;
    delete_list(variables);
    delete_list(blocks);
    // Small values lie inside the statement itself, so only a separately allocated buffer is given
    // back.
    if (value_buffer != small_value) tree_free(value_buffer);
    value_buffer = nullptr;
    value_bytes = 0;
    type = SVT_NONE;
}

i32 ScriptStatement::execute(u8, void*) { return SR_DONE; }

void ScriptStatement::parse(EventSystemTokenizer&) {}

// Returns the new child's 1-based index, or 0 for an unknown kind.
i32 ScriptStatement::create_by_kind(i32 statement_kind) {
    ScriptStatement* statement = make_statement(statement_kind);
    if (!statement) return 0;
    // An included script keeps its own arena; every other statement makes
    // its children where it was made.
    if (!statement->arena) statement->arena = arena;
    // The parent link is what find_variable, find_block and root climb, so it has to be in place
    // before the child parses.
    statement->set_parent(this);
    statement->index = append_to(children, statement);
    // The newest child becomes the current one. A parse that adds children therefore ends with
    // rewind, or the first run would start at the last child.
    children.current = children.count;
    return statement->index;
}

// Returns the new count, which is also the entry's 1-based index. Room goes 2, 4, 8: the third
// entry finds count 2 equal to room 2 and moves the list to room for 4.
i32 ScriptStatement::append_to(ChildList& list, ScriptStatement* statement) {
    if (list.count == list.room) {
        // Old room in an arena stays there, less than the newest room all
        // together.
        const i32 room = std::max(list.room * 2, kFirstChildRoom);
        auto** items = static_cast<ScriptStatement**>(tree_alloc(room * i32(sizeof(ScriptStatement*))));
        if (list.count) std::memcpy(items, list.items, size_t(list.count) * sizeof(ScriptStatement*));
        tree_free(list.items);
        list.items = items;
        list.room = room;
    }
    list.items[list.count++] = statement;
    return list.count;
}

ScriptStatement::ChildList* ScriptStatement::make_list() const {
    return new (tree_alloc(i32(sizeof(ChildList)))) ChildList();
}

// The token is not consumed: the new statement's parse starts on its own keyword, which
// ScriptStatementFunction::parse, for one, still has to read.
ScriptStatement* ScriptStatement::create_by_token(i32 token_type) {
    i32 statement_kind = 0;
    switch (token_type) {
    case STT_ID: statement_kind = SSK_BLOCK_ID; break;
    case STT_INIT: statement_kind = SSK_INIT; break;
    case STT_RESET: statement_kind = SSK_RESET; break;
    case STT_WAIT: statement_kind = SSK_WAIT; break;
    case STT_CHOICE: statement_kind = SSK_CHOICE; break;
    case STT_IF: statement_kind = SSK_IF; break;
    case STT_SPEAKER: statement_kind = SSK_SPEAKER; break;
    case STT_UNIT: statement_kind = SSK_UNIT; break;
    case STT_OBJECT: statement_kind = SSK_OBJECT; break;
    case STT_GOTO: statement_kind = SSK_GOTO; break;
    case STT_EXIT: statement_kind = SSK_EXIT; break;
    case STT_FUNC:
    case STT_DIALOG:
    case STT_CAMERA:
    case STT_ACTION:
    case STT_PARA: statement_kind = SSK_FUNCTION; break;
    case STT_SCRIPT: statement_kind = SSK_SCRIPT; break;
    case STT_NAME: statement_kind = SSK_VARIABLE_ASSIGNMENT; break;
    case STT_INT_KEYWORD:
    case STT_FLOAT_KEYWORD:
    case STT_STRING_KEYWORD:
    // Declarations go to the variable list instead of the children, so run_children does not step
    // through them.
    case STT_VECTOR_KEYWORD: return variable(add_variable());
    default: throw_script_error("Token type does not correspond to a statement!");
    }
    return child(create_by_kind(statement_kind));
}

ScriptStatement* ScriptStatement::current_child() const { return child(children.current); }

// Positions count from 1; 0 stands for an empty list.
void ScriptStatement::rewind() { children.current = children.count ? 1 : 0; }

// At the last child this returns false and leaves the position alone; run_children then rewinds.
bool ScriptStatement::advance() {
    if (children.current >= children.count) return false;
    ++children.current;
    return true;
}

void ScriptStatement::set_current(i32 n) {
    // A number outside the list is ignored and the old position stays.
    if (n >= 1 && n <= child_count()) children.current = n;
}

void ScriptStatement::remove_child(i32 n) {
    ScriptStatement* statement = child(n);
    if (!statement) return;
    destroy(statement);
    // Closes the gap over the destroyed entry: removing child 2 of 4 moves two pointers down.
    std::memmove(children.items + (n - 1), children.items + n, size_t(children.count - n) * sizeof(ScriptStatement*));
    --children.count;
    // If the last child was current and is gone, the position falls back to the new last one, or
    // to 0 when the list is empty.
    if (children.current > children.count) children.current = children.count;
    // A child's index must match its place in the list, so those that moved down are renumbered.
    for (i32 i = n; i <= children.count; ++i) child(i)->index = i;
}

// Works like create_by_kind but on the separate variable list, so neither the children nor the
// current position change.
i32 ScriptStatement::add_variable() {
    if (!variables) variables = make_list();
    ScriptStatement* statement = make_statement(SSK_VARIABLE);
    statement->arena = arena;
    statement->set_parent(this);
    statement->index = append_to(*variables, statement);
    return statement->index;
}

ScriptStatementVariable* ScriptStatement::variable(i32 n) const {
    return n >= 1 && n <= variable_count() ? static_cast<ScriptStatementVariable*>(variables->items[n - 1]) : nullptr;
}

// Searches from this statement outwards and, in each scope, from the newest variable back. An
// inner variable thus hides an outer one of the same name, and the later of two in one scope wins.
// Names compare without regard to case.
ScriptStatementVariable* ScriptStatement::find_variable(const char* name) const {
    for (const ScriptStatement* s = this; s; s = s->parent)
        for (i32 n = s->variable_count(); n >= 1; --n) {
            ScriptStatementVariable* v = s->variable(n);
            if (strcasecmp(v->name.c_str(), name) == 0) return v;
        }
    return nullptr;
}

// The cache and generation belong to the caller and must serve one name looked up from one
// statement. A null result is kept too, so an unknown name is not searched for again until the
// generation moves.
ScriptStatementVariable* ScriptStatement::find_variable_cached(const char* name, ScriptStatementVariable*& cache,
                                                               u32& generation) const {
    if (generation != variable_generation) {
        cache = find_variable(name);
        generation = variable_generation;
    }
    return cache;
}

void ScriptStatement::remove_variable(i32 n) {
    ScriptStatementVariable* v = variable(n);
    if (!v) return;
    // Moved on before the variable is destroyed, so no lookup kept from earlier is used again.
    ++variable_generation;
    destroy(v);
    std::memmove(variables->items + (n - 1), variables->items + n,
                 size_t(variables->count - n) * sizeof(ScriptStatement*));
    --variables->count;
    for (i32 i = n; i <= variables->count; ++i) variable(i)->index = i;
}

// Looks at the direct children of this statement, then at those of each ancestor, but never down
// into sibling blocks. The nearest level wins, and within one level the last block with the
// number.
ScriptStatement* ScriptStatement::find_block(i32 number) {
    for (ScriptStatement* s = this; s; s = s->parent)
        for (i32 n = s->child_count(); n >= 1; --n) {
            ScriptStatementBlockId* block = s->child(n)->as_block_id();
            if (block && block->number == number) return block;
        }
    return nullptr;
}

// The list takes ownership: clear destroys its entries, so an entry must not also be among the
// children. Parent and index are left for the caller to set.
void ScriptStatement::add_block_entry(ScriptStatementBlockId* entry) {
    if (!blocks) blocks = make_list();
    append_to(*blocks, entry);
}

ScriptStatementBlockId* ScriptStatement::block_entry(i32 n) const {
    return n >= 1 && n <= block_entry_count() ? static_cast<ScriptStatementBlockId*>(blocks->items[n - 1]) : nullptr;
}

ScriptStatement* ScriptStatement::root() {
    ScriptStatement* s = this;
    while (s->parent) s = s->parent;
    return s;
}

void ScriptStatement::note_failure() {
    ScriptStatement* top = root();
    // The kind test is what makes the cast valid, since a tree without a compile root has nowhere
    // to keep the flag. ScriptStatementCompile::execute reads it once the run ends.
    if (top->kind == SSK_COMPILE) static_cast<ScriptStatementCompile*>(top)->failed_this_frame = true;
}

// ---- values -----------------------------------------------------------------

bool ScriptStatement::value_bits(i32* out) const {
    const i32 t = value_type();
    const void* v = value();
    // Only the two 4-byte types pass; on false the output is left untouched.
    if ((t != SVT_INT && t != SVT_FLOAT) || !v) return false;
    // The bits are copied without conversion, so a float 1.5 arrives as 0x3FC00000 and the caller
    // must check value_type to read it rightly.
    std::memcpy(out, v, 4);
    return true;
}

// Null for anything but a text. The pointer leads into the stored String, so whoever needs the
// text beyond the next change of value must copy it, as take_value does.
const char* ScriptStatement::value_text() const {
    const void* v = value();
    return value_type() == SVT_STRING && v ? static_cast<const String*>(v)->c_str() : nullptr;
}

const float* ScriptStatement::value_vector() const {
    const void* v = value();
    return value_type() == SVT_VECTOR && v ? static_cast<const float*>(v) : nullptr;
}

void* ScriptStatement::prepare_value(i32 value_type) {
    const i32 bytes = buffer_bytes(value_type);
    if (!bytes) return nullptr;
    // Sizes are compared, not types: going from int to float keeps the buffer and its old bits,
    // and a text that stays a text keeps its constructed String for the next assign.
    if (value_bytes != bytes) {
        // A value that changes type gets a buffer of its new size. A text's
        // room in an arena stays the statement's whatever it holds next (a
        // value that changed type on every run would otherwise take new
        // room each time): a number then lies at its start.
        const bool kept_room = arena && value_buffer && value_buffer != small_value;
        if (!kept_room) tree_free(value_buffer != small_value ? value_buffer : nullptr);
        if (bytes <= i32(sizeof small_value)) {
            if (!kept_room) value_buffer = small_value;
            std::memset(value_buffer, 0, sizeof small_value);
        } else {
            if (!kept_room) value_buffer = tree_alloc(bytes);
            // The room is either fresh or was last used for a number, so a String has to be
            // constructed in it before anyone can assign to it.
            new (value_buffer) String();
        }
        value_bytes = bytes;
    }
    // Set on every call, because int and float share a buffer size and would otherwise keep the
    // old type.
    type = value_type;
    return value_buffer;
}

bool ScriptStatement::take_value(const ScriptStatement& source) {
    const i32 t = source.value_type();
    const void* v = source.value();
    // On false the statement's own value is unchanged. Ruling out types without a size here also
    // means that prepare_value below returns a buffer.
    if (!v || !buffer_bytes(t)) return false;
    void* to = prepare_value(t);
    if (t == SVT_STRING)
        static_cast<String*>(to)->assign(static_cast<const String*>(v)->c_str());
    else
        std::memcpy(to, v, size_t(buffer_bytes(t)));
    return true;
}

// ---- running blocks ---------------------------------------------------------

i32 ScriptStatement::run_children(u8 holder_kind, void* holder) {
    // The position outlives the call, which is how a block resumes. With three children of which
    // the second waits, this run executes 1 and 2 and returns SR_WAIT; the next run starts at 2
    // again.
    for (ScriptStatement* c = current_child(); c; c = current_child()) {
        const i32 result = c->execute(holder_kind, holder);
        switch (result) {
        case SR_WAIT: return SR_WAIT;
        // The position already points at the jump's target, so advancing or rewinding here would
        // lose it.
        case SR_JUMPED: return SR_JUMPED;
        // Rewound so that a later run starts from the top. The result is passed up, and each
        // enclosing block that runs through here rewinds as well.
        case SR_EXIT: rewind(); return SR_EXIT;
        // A failed statement does not stop the block: the failure is noted at the root and the
        // next child runs.
        case SR_FAILED: note_failure(); [[fallthrough]];
        default:
            if (!advance()) {
                rewind();
                return SR_DONE;
            }
        }
    }
    return SR_DONE;
}

void ScriptStatement::parse_statements(EventSystemTokenizer& tokens) {
    // Has to be a named local so that it lasts until the function returns or throws; an unnamed
    // temporary would be gone before the first statement.
    const ScriptNesting level(tokens);
    // The closing brace is left as the current token for the caller. Each statement's parse must
    // move past its own tokens, or this loop would not get to the brace.
    while (tokens.current_type() != STT_CLOSE_BRACE) {
        ScriptStatement* statement = create_by_token(tokens.current_type());
        statement->parse(tokens);
    }
}

// ---- the root ---------------------------------------------------------------

ScriptStatementCompile::ScriptStatementCompile() {
    kind = SSK_COMPILE;
    // Set at construction, so create_by_kind finds an arena already there and leaves it when this
    // root is made as a child.
    arena = &tree;
    status.assign(kCompiledOk);
}

// The tree goes before the arena it lives in (the base's own clear would
// run after the arena is gone); the arena's blocks go with it.
ScriptStatementCompile::~ScriptStatementCompile() { ScriptStatement::clear(); }

void ScriptStatementCompile::clear() {
    ScriptStatement::clear();
    // Only after the destructors have run, since the statements they work on lie in this memory.
    tree.reset();
}

// Goes further than clear, which leaves the name, status and failure flag as they were.
void ScriptStatementCompile::renew() {
    clear();
    name.init();
    status.assign(kCompiledOk);
    failed_this_frame = false;
}

bool ScriptStatementCompile::compile(const char* text) { return compile_included(text, nullptr); }

bool ScriptStatementCompile::compile(const char* text, EventSystemTokenizer& tokens) {
    // This tokenizer comes from the caller and may hold an earlier text; the one in
    // compile_included is new and needs no reset.
    tokens.reset();
    return compile_with(text, tokens);
}

// The chain is only pointed to, so it has to stay alive until the call returns.
bool ScriptStatementCompile::compile_included(const char* text, const ScriptIncludeChain* includes) {
    EventSystemTokenizer tokens;
    tokens.includes = includes;
    return compile_with(text, tokens);
}

// On success it returns from inside the try block. Both handlers only fill in the report and fall
// through to the shared failure path, which adds the position, shows the message and empties the
// tree.
bool ScriptStatementCompile::compile_with(const char* text, EventSystemTokenizer& tokens) {
    clear();
    status.assign(kCompiledOk);
    String report;
    try {
        tokens.tokenize(text ? text : "");
        tokens.start();
        parse(tokens);
        return true;
    } catch (const ScriptError& e) {
        report.assign(e.text);
    } catch (const std::bad_alloc&) {
        report.assign("Unhandled exception in ScriptStatementCompile::compile.");
    }
    report.append("\nLine number: ");
    report.append_number(tokens.line_counter);
    if (ScriptToken* token = tokens.current()) {
        report.append("\nError token type: ");
        report.append_number(token->type);
        report.append("\nError token string: ");
        report.append(token->text);
        char cut[kReportMax + 1];
        std::strncpy(cut, report.c_str(), kReportMax);
        // strncpy writes no terminator when the report fills the whole limit.
        cut[kReportMax] = 0;
        report.assign(cut);
    }
    // The report contains script text, so it is passed as an argument: a percent sign in it must
    // not be read as a format.
    error.message("%s", report.c_str());
    // Drops the half-built tree, so that executing after a failed compile finds no children and
    // returns SR_DONE. The status is set afterwards from the local report.
    clear();
    status.assign(report.c_str());
    return false;
}

void ScriptStatementCompile::parse(EventSystemTokenizer& tokens) {
    // The name and the opening brace are the least a script needs, and checking the count first
    // means there is a first token to look at below.
    if (tokens.token_count() < 2) throw_script_error("This script is too small to be valid.");
    ScriptToken* first = tokens.current();
    if (first->type != STT_STRING) throw_script_error("Must name script.");
    name.assign(first->text);
    if (tokens.next()->type != STT_OPEN_BRACE) throw_script_error("Missing opening brace for Script block.");
    tokens.next();
    parse_statements(tokens);
    // Adding statements left the last one current; the first run has to begin at the first.
    rewind();
}

i32 ScriptStatementCompile::execute(u8 holder_kind, void* holder) {
    if (!child_count()) return SR_DONE;
    // The flag covers one run only, so a failure in an earlier frame does not colour this one.
    failed_this_frame = false;
    i32 result = SR_DONE;
    for (i32 jumps = 0;; ++jumps) {
        result = run_children(holder_kind, holder);
        if (result != SR_JUMPED) break;
        // The GOTO has set the positions: go on at its target, but never
        // more than a bounded number of times in one frame.
        if (jumps >= kMaxJumpsPerExecute) {
            // The jump that exceeds the limit ends the frame as a wait. With a limit of 2, the
            // blocks run three times and the third jump stops here; the positions stay at its
            // target, so the next frame goes on from there.
            result = SR_WAIT;
            break;
        }
    }
    // A wait takes precedence over a noted failure, so the caller still learns that the script is
    // unfinished. A run that ended normally or by SR_EXIT reports the failure instead.
    if (failed_this_frame && result != SR_WAIT) return SR_FAILED;
    return result;
}
