#pragma once
// The token stream of the event-script compiler. The shared splitter hands
// over each piece of the text; the tokenizer classifies it (operator,
// literal, keyword, name) and keeps it with the line it came from, and the
// statements' parse operations walk the list and read literals from it.
// Every syntax error is thrown as a `ScriptError` and caught by the compile.
#include "engine/base/dyn_array.h"
#include "engine/base/stack_t.h"
#include "engine/base/string.h"
#include "engine/base/types.h"
#include "engine/fx/tokenizer.h"

struct ScriptError {
    char text[String::kMaxLength + 1];
    explicit ScriptError(const char* message);
};

[[noreturn]] void throw_script_error(const char* message);

// Counts one level of nesting while it lives; past the limit the script is
// refused, so that a hostile text cannot exhaust the stack.
class ScriptNesting {
public:
    explicit ScriptNesting(class EventSystemTokenizer& tokens);
    ~ScriptNesting();
    ScriptNesting(const ScriptNesting&) = delete;
    ScriptNesting& operator=(const ScriptNesting&) = delete;

private:
    class EventSystemTokenizer& tokens;
};

// Token types; the literal codes double as the value types of statements.
enum ScriptTokenType : i32 {
    STT_PLUS = -50,
    STT_MINUS = -49,
    STT_TIMES = -48,
    STT_DIVIDE = -47,
    STT_POWER = -46,
    STT_LESS = -45,
    STT_GREATER = -44,
    STT_LESS_EQUAL = -43,
    STT_GREATER_EQUAL = -42,
    STT_EQUAL = -41,
    STT_NOT_EQUAL = -40,
    STT_AND = -39,
    STT_OR = -38,
    STT_OPEN_PAREN = -37,
    STT_CLOSE_PAREN = -36,
    STT_INT = 1,
    STT_FLOAT = 2,
    STT_STRING = 3,
    STT_OPEN_BRACE = 4,
    STT_CLOSE_BRACE = 5,
    STT_ASSIGN = 6,
    STT_COMMA = 7,
    STT_COLON = 8,
    STT_END_OF_LINE = 9,
    STT_EVENTSYSTEM = 10,
    STT_ID,
    STT_INIT,
    STT_RESET,
    STT_WAIT,
    STT_CHOICE,
    STT_IF,
    STT_SPEAKER,
    STT_UNIT,
    STT_OBJECT,
    STT_GOTO,
    STT_EXIT,
    STT_FUNC,
    STT_DIALOG,
    STT_CAMERA,
    STT_ACTION,
    STT_PARA,
    STT_XYZ,
    STT_SCRIPT,
    STT_INT_KEYWORD,
    STT_FLOAT_KEYWORD,
    STT_STRING_KEYWORD,
    STT_VECTOR_KEYWORD,
    STT_NAME = 33,
    STT_OTHER = 34,
};

// Value types of statements (the literal token types, and XYZ for vectors).
enum ScriptValueType : i32 { SVT_NONE = 0, SVT_INT = 1, SVT_FLOAT = 2, SVT_STRING = 3, SVT_VECTOR = 27 };

// A token's text lives in the tokenizer's text pool until the tokenizer
// goes; a token is no larger than the pointer to it, its type and its line.
struct ScriptToken {
    const char* text;
    i32 type;
    i32 line;
};

// The chain of included script files being compiled, innermost first; an
// inclusion that would repeat a name of the chain or go too deep is refused.
struct ScriptIncludeChain {
    const char* name;
    const ScriptIncludeChain* outer;
    i32 depth;
};

class EventSystemTokenizer : public Tokenizer {
public:
    static constexpr i32 kInitialTokens = 2000;
    static constexpr i32 kTokenGrowStep = 300;
    static constexpr i32 kMaxTokenText = 350;

    EventSystemTokenizer();
    ~EventSystemTokenizer() override;

    void add_token(const char* text, i32 line) override;
    // The tokens go with the pool that holds their texts, and the stream is
    // as a new tokenizer's (the chain of includes aside); the token list, the
    // pool and the scratch keep their room for the next text.
    void reset() override;
    // Sets the token's type from its text; a string literal's text becomes
    // what lies between its quotes (stored in the pool).
    void classify_token(ScriptToken& token);

    // Positions the stream on its first token with the line counter at 1.
    void start();
    ScriptToken* current();
    // Throws "Unexpected end-of-file." at the last token (position kept).
    ScriptToken* next();
    i32 current_type();

    i32 read_int();
    float read_float();
    void read_vector(float out[3]);

    i32 token_count() const { return tokens.count; }
    i32 line_counter = 1;
    // How deeply blocks and values are nested where the parse is now; the
    // tree (and every walk over it) stays within kMaxNesting.
    static constexpr i32 kMaxNesting = 200;
    i32 nesting = 0;
    // The included files around this compile (null for a holder's script).
    const ScriptIncludeChain* includes = nullptr;
    // Scratch of the expressions' parse (their items, and the operators of
    // the postfix conversion), kept for the whole compile: a nested
    // expression works above the depth it found and leaves it as it was.
    StackT expression_items, expression_ops;

private:
    DynArray tokens;
};
