#pragma once
// The compiled form of an event script: a tree of statements, one class per
// statement kind, built from the token stream by each class's `parse` and
// run a little every frame by `execute`. A statement owns its children, its
// declared variables, the root's block entries and its value buffer.
//
// `execute` returns -1 (exit), 0 (not finished: resume here next frame),
// 1 (done), 2 (jumped: positions were set by a GOTO) or -2 (run-time
// failure). A failed statement is passed over, so a broken jump or an
// operand of the wrong type never holds the script in one place; the root
// then answers -2 for that frame.
#include <cstring>

#include "engine/base/mem_arena.h"
#include "engine/base/string.h"
#include "engine/base/types.h"
#include "game/script/event_tokenizer.h"
#include "game/state/event_script.h"

class DialogTextRes;
class File;
class ScriptStatementBlockId;
class ScriptStatementDialogCode;
class ScriptStatementFunctionCode;
class ScriptStatementVariable;

enum ScriptStatementKind : i32 {
    SSK_COMPILE = 1,
    SSK_BLOCK_ID,
    SSK_INIT,
    SSK_RESET,
    SSK_SPEAKER,
    SSK_UNIT,
    SSK_OBJECT,
    SSK_WAIT,
    SSK_GOTO,
    SSK_EXIT,
    SSK_CHOICE,
    SSK_IF,
    SSK_IF_CONDITION,
    SSK_CONDITIONS,
    SSK_CONDITION_PARAMETER,
    SSK_VARIABLE,
    SSK_VARIABLE_ASSIGNMENT,
    SSK_CONSTANT,
    SSK_FUNCTION,
    SSK_FUNCTION_CODE,
    SSK_DIALOG_CODE,
    SSK_CAMERA_CODE,
    SSK_ACTION_CODE,
    SSK_PARAMETER_CODE,
    SSK_POSITION,
    SSK_SCRIPT,
    SSK_MATH_EXPRESSION,
};

// The holder kinds (ScriptHolderKind) are those of game/state/event_script.h.

// A name a statement keeps from its token: a copy in the tree's arena (in a
// tracked block of its own without one). A few bytes in the statement, where
// a full-length text buffer in each of many thousand statements made a long
// script's tree several times larger than its text.
class ScriptText {
public:
    ScriptText() = default;
    ~ScriptText() { drop(); }
    ScriptText(const ScriptText&) = delete;
    ScriptText& operator=(const ScriptText&) = delete;

    // Keeps up to String::kMaxLength characters of the text.
    void assign(const char* text, MemArena* arena = nullptr);
    const char* c_str() const { return text ? text : ""; }

private:
    void drop();
    char* text = nullptr;
    bool owned = false;
};

// Execution results.
enum ScriptResult : i32 { SR_FAILED = -2, SR_EXIT = -1, SR_WAIT = 0, SR_DONE = 1, SR_JUMPED = 2 };

class ScriptStatement {
public:
    ScriptStatement() = default;
    virtual ~ScriptStatement();
    ScriptStatement(const ScriptStatement&) = delete;
    ScriptStatement& operator=(const ScriptStatement&) = delete;

    virtual void set_parent(ScriptStatement* statement) { parent = statement; }
    virtual void clear();
    virtual i32 execute(u8 holder_kind, void* holder);
    virtual void parse(EventSystemTokenizer& tokens);
    virtual const void* value() const { return value_buffer; }
    virtual i32 value_type() const { return type; }
    virtual ScriptStatementBlockId* as_block_id() { return nullptr; }
    virtual ScriptStatementDialogCode* as_dialog_code() { return nullptr; }
    virtual ScriptStatementFunctionCode* as_function_code() { return nullptr; }

    // Creates a statement of the kind as the last child; returns its index.
    i32 create_by_kind(i32 statement_kind);
    // The statement a token starts (a declaration becomes a variable).
    ScriptStatement* create_by_token(i32 token_type);

    ScriptStatement* child(i32 n) const { return n >= 1 && n <= children.count ? children.items[n - 1] : nullptr; }
    i32 child_count() const { return children.count; }
    ScriptStatement* current_child() const;
    i32 position() const { return children.current; }
    void rewind();
    bool advance();
    void set_current(i32 n);
    void remove_child(i32 n);

    i32 add_variable();
    ScriptStatementVariable* variable(i32 n) const;
    i32 variable_count() const { return variables ? variables->count : 0; }
    ScriptStatementVariable* find_variable(const char* name) const;
    // `find_variable` for a statement that names the same variable on every
    // run: the declarations are fixed when the script compiles, so the
    // answer is kept until a variable is removed anywhere.
    ScriptStatementVariable* find_variable_cached(const char* name, ScriptStatementVariable*& cache,
                                                  u32& generation) const;
    void remove_variable(i32 n);
    ScriptStatement* find_block(i32 number);
    // The root's entries of its numbered blocks, in the order their parse
    // finished.
    void add_block_entry(ScriptStatementBlockId* entry);
    ScriptStatementBlockId* block_entry(i32 n) const;
    i32 block_entry_count() const { return blocks ? blocks->count : 0; }

    ScriptStatement* root();

    // Value access that never reads past the buffer: an int or float gives
    // its four bytes, a string its text, a vector its three floats; false or
    // null for any other type.
    bool value_bits(i32* out) const;
    const char* value_text() const;
    const float* value_vector() const;
    // Makes this statement's buffer fit `value_type` and gives it (null for
    // a type without a buffer).
    void* prepare_value(i32 value_type);
    // Copies another statement's type and value; false for a type without
    // a value.
    bool take_value(const ScriptStatement& source);

    // The dialogue texts below this statement, selected by function name
    // and argument position as the dialogue functions read them: the check
    // logs each text the table lacks; the writer makes one numbered record
    // of each.
    void check_dialog_texts(const DialogTextRes& table, File& log);
    void extract_dialog_texts(i32& counter, File& file);

    // The fields are ordered to leave no holes: a long script holds many
    // thousand statements, and the walks over its tree read all of them.
    i32 index = 0;
    i32 kind = -1;
    ScriptStatement* parent = nullptr;
    // Where the statements below this one are made: the root's arena, so
    // that a tree is built in order in a few blocks and freed at once (null:
    // each in a block of its own).
    MemArena* arena = nullptr;

    // Makes a statement of the kind in this tree's arena (a block of its own
    // without one); `destroy` undoes either.
    ScriptStatement* make_statement(i32 statement_kind) const;
    static void destroy(ScriptStatement* statement);

protected:
    // Runs the children from the current one, as every block does: 0 stays,
    // 2 passes the jump up, -1 rewinds, 1 (and a passed-over failure)
    // advances; after the last child it rewinds and gives 1.
    i32 run_children(u8 holder_kind, void* holder);
    // Parses statements until the closing brace; leaves the stream on it.
    void parse_statements(EventSystemTokenizer& tokens);
    // Reports a run-time failure to the root of this tree.
    void note_failure();

    // Room for plain data that lives as long as the tree: from the arena the
    // children are made in (a tracked block without one). `tree_free` gives
    // back what `tree_alloc` gave; arena room goes with the arena.
    void* tree_alloc(i32 bytes) const;
    void tree_free(void* room) const;

    // Most statements have children: their list lives in the statement, and
    // its room beside them in the tree's arena (none for a leaf).
    struct ChildList {
        ScriptStatement** items = nullptr;
        i32 count = 0;
        i32 room = 0;
        i32 current = 0;
    } children;
    // Adds a statement at the end of a list whose room doubles when full
    // (a block of many thousand statements would otherwise be copied again
    // every few of them); gives its 1-based place.
    i32 append_to(ChildList& list, ScriptStatement* statement);
    // An empty list in the tree's room, and the undoing of one with its
    // statements.
    ChildList* make_list() const;
    void delete_list(ChildList*& list);
    i32 type = 0;
    i32 value_bytes = 0;
    // The declared variables and the root's block entries: lists like the
    // children's, in the tree's room, made with their first statement.
    ChildList* variables = nullptr;
    ChildList* blocks = nullptr;
    void* value_buffer = nullptr;
    // Ints, floats and vectors live here, beside the rest of the statement,
    // so that reading a value touches no other block; strings get a buffer
    // of their own, in the tree's room.
    alignas(4) u8 small_value[12]{};

public:
    // This statement lives in an arena: it is destroyed, never freed alone.
    bool in_arena = false;
};

class ScriptStatementCompile : public ScriptStatement {
public:
    static constexpr i32 kReportMax = 254;
    // Jumps in one `execute` before the rest waits for the next frame, so
    // that a GOTO loop cannot hold the game inside one frame.
    static constexpr i32 kMaxJumpsPerExecute = 64;

    ScriptStatementCompile();
    ~ScriptStatementCompile() override;
    // Frees the tree; the arena keeps its blocks for the next compile.
    void clear() override;
    // Frees the tree and makes this root as a new one (its name, status and
    // failure flag too), keeping only the arena's blocks: a compile into it
    // is a new root's compile that takes nothing from the heap where the
    // blocks suffice.
    void renew();
    // Takes the block a tree's first statements would take, ahead of any
    // compile (see MemArena::keep_first_block).
    void keep_tree_block() { tree.keep_first_block(); }
    bool compile(const char* text);
    // The same with the caller's tokenizer, whose token list and scratch are
    // then used again instead of made for this compile.
    bool compile(const char* text, EventSystemTokenizer& tokens);
    // Compiles a script included by another one; the chain names the files
    // around it.
    bool compile_included(const char* text, const ScriptIncludeChain* includes);
    i32 execute(u8 holder_kind, void* holder) override;
    void parse(EventSystemTokenizer& tokens) override;

    String name;
    String status;
    bool failed_this_frame = false;
    // Bytes of the tree in its arena (the statements, their lists and names).
    i64 tree_bytes() const { return tree.bytes_used(); }

private:
    bool compile_with(const char* text, EventSystemTokenizer& tokens);

    // Every statement, list and expression record below this root.
    MemArena tree;
};

class ScriptStatementBlockId : public ScriptStatement {
public:
    ScriptStatementBlockId() { kind = SSK_BLOCK_ID; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;
    ScriptStatementBlockId* as_block_id() override { return this; }

    i32 number = 0;
    // In a root's block entry: the block's parent (the block's index is the
    // entry's own index).
    ScriptStatement* block_parent = nullptr;
};

// INIT and RESET: a block that runs to its end once per compiled tree.
class ScriptStatementOnce : public ScriptStatement {
public:
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    u8 done = 0;
};

class ScriptStatementInit : public ScriptStatementOnce {
public:
    ScriptStatementInit() { kind = SSK_INIT; }
};

class ScriptStatementReset : public ScriptStatementOnce {
public:
    ScriptStatementReset() { kind = SSK_RESET; }
};

// SPEAKER, UNIT and OBJECT keep the index of the name they give.
class ScriptStatementNamed : public ScriptStatement {
public:
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8, void*) override { return SR_DONE; }

    i32 record_index = 0;
};

class ScriptStatementSpeaker : public ScriptStatementNamed {
public:
    ScriptStatementSpeaker() { kind = SSK_SPEAKER; }
};

class ScriptStatementUnit : public ScriptStatementNamed {
public:
    ScriptStatementUnit() { kind = SSK_UNIT; }
};

class ScriptStatementObject : public ScriptStatementNamed {
public:
    ScriptStatementObject() { kind = SSK_OBJECT; }
};

class ScriptStatementWait : public ScriptStatement {
public:
    ScriptStatementWait() { kind = SSK_WAIT; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    u8 started = 0;
};

class ScriptStatementGoto : public ScriptStatement {
public:
    ScriptStatementGoto() { kind = SSK_GOTO; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;
};

class ScriptStatementExit : public ScriptStatement {
public:
    ScriptStatementExit() { kind = SSK_EXIT; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8, void*) override { return SR_EXIT; }
};

class ScriptStatementChoice : public ScriptStatement {
public:
    ScriptStatementChoice() { kind = SSK_CHOICE; }
    ~ScriptStatementChoice() override;
    void clear() override;
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8, void*) override { return SR_DONE; }

    i32 text_count() const { return count; }
    const String* text(i32 n) const { return n >= 1 && n <= count ? &texts[n - 1] : nullptr; }

private:
    // In the tree's room, doubling like the lists of statements.
    String* texts = nullptr;
    i32 count = 0;
    i32 room = 0;
};

class ScriptStatementIf : public ScriptStatement {
public:
    ScriptStatementIf() { kind = SSK_IF; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;
};

// Kinds 13, 14 and 25 belong to no syntax; they are kept so that every kind
// number makes a statement.
class ScriptStatementIfCondition : public ScriptStatement {
public:
    ScriptStatementIfCondition() { kind = SSK_IF_CONDITION; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    i32 op = STT_OTHER;
};

class ScriptStatementConditions : public ScriptStatement {
public:
    ScriptStatementConditions() { kind = SSK_CONDITIONS; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    i32 op = STT_OTHER;
};

class ScriptStatementPosition : public ScriptStatement {
public:
    ScriptStatementPosition() { kind = SSK_POSITION; }
    void parse(EventSystemTokenizer& tokens) override { tokens.read_vector(position); }
    i32 execute(u8, void*) override { return SR_DONE; }

    float position[3]{};
};

class ScriptStatementConditionParameter : public ScriptStatement {
    // Before the name, on the cache line of the statement's own fields:
    // every run reads them.
    ScriptStatementVariable* found = nullptr;
    u32 found_generation = 0;
    // Set when the value is a literal, whose copy is taken at compile time.
    u8 literal = 0;

public:
    ScriptStatementConditionParameter() { kind = SSK_CONDITION_PARAMETER; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    ScriptText variable_name;
};

class ScriptStatementVariable : public ScriptStatement {
public:
    ScriptStatementVariable() { kind = SSK_VARIABLE; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8, void*) override { return SR_DONE; }
    // The buffer as the assignment writes it: same-size ints and floats
    // take each other's bits; anything else must match the declared type.
    bool assign(const ScriptStatement& source);

    ScriptText name;
};

class ScriptStatementVariableAssignment : public ScriptStatement {
    ScriptStatementVariable* found = nullptr;
    u32 found_generation = 0;

public:
    ScriptStatementVariableAssignment() { kind = SSK_VARIABLE_ASSIGNMENT; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    ScriptText variable_name;
};

class ScriptStatementConstant : public ScriptStatement {
public:
    ScriptStatementConstant() { kind = SSK_CONSTANT; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8, void*) override { return SR_DONE; }
};

class ScriptStatementScript : public ScriptStatement {
public:
    static constexpr i32 kMaxIncludeDepth = 8;
    static constexpr const char* kFolder = "SCRIPT\\RPG\\";

    ScriptStatementScript() { kind = SSK_SCRIPT; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;

    ScriptText script_name;
};

// One operand of an expression's evaluation stack.
struct ScriptOperand {
    i32 type;
    union {
        i32 i;
        float f;
        float v[3];
    };
    String s;
};

class ScriptStatementMathExpression : public ScriptStatement {
public:
    ScriptStatementMathExpression() { kind = SSK_MATH_EXPRESSION; }
    ~ScriptStatementMathExpression() override;
    void clear() override;
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;
    static i32 precedence(i32 token_type);
    // Applies an operator to two operands into `out`, which may be the left
    // operand itself; false for a pair the operator does not take.
    static bool apply(i32 op, const ScriptOperand& left, const ScriptOperand& right, ScriptOperand& out);

private:
    // Operand numbers and operator tokens in evaluation order, in the
    // tree's room; empty until the expression has parsed.
    i32* postfix = nullptr;
    i32 postfix_count = 0;
    // The evaluation's stack, one record per operand at most: made in the
    // tree's room on the first run and kept between evaluations, so that
    // running the expression allocates nothing after that.
    ScriptOperand* operands = nullptr;
};

// The calls of one function keyword: `call` performs or starts the function
// the code names, `poll` tells a WAIT block when it has finished.
class ScriptVocabulary {
public:
    virtual ~ScriptVocabulary() = default;
    virtual void call(ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) = 0;
    virtual bool poll(ScriptStatementFunctionCode& code, void* holder) = 0;
};

class ScriptStatementFunction : public ScriptStatement {
public:
    ScriptStatementFunction() { kind = SSK_FUNCTION; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;
    const void* value() const override;
    i32 value_type() const override;
    bool poll(void* holder);
    ScriptStatementFunctionCode* code() const;
};

class ScriptStatementFunctionCode : public ScriptStatement {
public:
    ScriptStatementFunctionCode() { kind = SSK_FUNCTION_CODE; }
    void parse(EventSystemTokenizer& tokens) override;
    i32 execute(u8 holder_kind, void* holder) override;
    ScriptStatementFunctionCode* as_function_code() override { return this; }
    i32 evaluate_arguments(u8 holder_kind, void* holder);
    virtual void call(u8 holder_kind, void* holder);
    virtual bool poll(void* holder);

    // A function's result (int, float, string or vector).
    void set_result_int(i32 n);
    void set_result_float(float f);
    void set_result_text(const char* text);
    void set_result_vector(const float v[3]);

    // Argument n (1-based) and its type; 0 / null when it does not exist.
    i32 argument_type(i32 n) const;
    bool argument_int(i32 n, i32* out) const;
    const char* argument_text(i32 n) const;

    ScriptText function_name;
    // The vocabulary's row for the name, found on the first call (the name
    // does not change once parsed); null until then.
    const void* vocabulary_row = nullptr;
    // The holder kind of the last call, so that a poll, which is handed
    // only the holder, knows whether the holder is a unit.
    u8 holder_kind = SHK_NONE;

protected:
    // The vocabulary of this keyword (null: the names do nothing yet).
    ScriptVocabulary* vocabulary() const;
};

class ScriptStatementDialogCode : public ScriptStatementFunctionCode {
public:
    ScriptStatementDialogCode() { kind = SSK_DIALOG_CODE; }
    ScriptStatementDialogCode* as_dialog_code() override { return this; }
};

class ScriptStatementCameraCode : public ScriptStatementFunctionCode {
public:
    ScriptStatementCameraCode() { kind = SSK_CAMERA_CODE; }
};

class ScriptStatementActionCode : public ScriptStatementFunctionCode {
public:
    ScriptStatementActionCode() { kind = SSK_ACTION_CODE; }
};

class ScriptStatementParameterCode : public ScriptStatementFunctionCode {
public:
    ScriptStatementParameterCode() { kind = SSK_PARAMETER_CODE; }
};

// The vocabularies of FUNC, DIALOG, CAMERA, ACTION and PARA, in that order;
// a keyword without one does nothing and its calls are finished at once.
constexpr i32 kScriptVocabularyCount = 5;
extern ScriptVocabulary* script_vocabularies[kScriptVocabularyCount];
