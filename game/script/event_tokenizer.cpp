/*
 * Turns the pieces a splitter cuts from a script's text into typed tokens and hands them out one
 * at a time. add_token classifies each piece and appends it to a list; start then puts a cursor on
 * the first entry, so it has to come after the list is filled. The reading methods share that
 * cursor: each checks the type it stands on, converts the text and steps on. Anything unexpected
 * leaves as a thrown ScriptError, and reset clears what an abandoned run left before the next one.
 */
#include "game/script/event_tokenizer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct TokenText {
    const char* text;
    i32 type;
};

// A token is compared with these as a whole, so "<" standing before "<=" cannot shadow it.
constexpr TokenText kOperators[] = {
    {"+", STT_PLUS},    {"-", STT_MINUS},       {"*", STT_TIMES},
    {"/", STT_DIVIDE},  {"^", STT_POWER},       {"<", STT_LESS},
    {">", STT_GREATER}, {"<=", STT_LESS_EQUAL}, {">=", STT_GREATER_EQUAL},
    {"==", STT_EQUAL},  {"!=", STT_NOT_EQUAL},  {"&&", STT_AND},
    {"||", STT_OR},     {"(", STT_OPEN_PAREN},  {")", STT_CLOSE_PAREN},
};

constexpr TokenText kPunctuation[] = {
    {"{", STT_OPEN_BRACE}, {"}", STT_CLOSE_BRACE}, {"=", STT_ASSIGN},
    {",", STT_COMMA},      {":", STT_COLON},       {"\n", STT_END_OF_LINE},
};

// Spelled in capitals because the lookup raises the token's letters before comparing: "Init" and
// "init" both find INIT.
constexpr TokenText kKeywords[] = {
    {"EVENTSYSTEM", STT_EVENTSYSTEM},
    {"ID", STT_ID},
    {"INIT", STT_INIT},
    {"RESET", STT_RESET},
    {"WAIT", STT_WAIT},
    {"CHOICE", STT_CHOICE},
    {"IF", STT_IF},
    {"SPEAKER", STT_SPEAKER},
    {"UNIT", STT_UNIT},
    {"OBJECT", STT_OBJECT},
    {"GOTO", STT_GOTO},
    {"EXIT", STT_EXIT},
    {"FUNC", STT_FUNC},
    {"DIALOG", STT_DIALOG},
    {"CAMERA", STT_CAMERA},
    {"ACTION", STT_ACTION},
    {"PARA", STT_PARA},
    {"XYZ", STT_XYZ},
    {"SCRIPT", STT_SCRIPT},
    {"INT", STT_INT_KEYWORD},
    {"FLOAT", STT_FLOAT_KEYWORD},
    {"STRING", STT_STRING_KEYWORD},
    {"VECTOR", STT_VECTOR_KEYWORD},
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The C library's decimal conversion, held at the 32-bit ends instead of
// overflowing.
i32 text_to_i32(const char* text) {
    // strtoll holds at its own 64-bit ends, so even a longer run of digits reaches the range tests
    // below with the right sign: "3000000000" gives 2147483647.
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return i32(value);
}

}  // namespace

ScriptError::ScriptError(const char* message) {
    std::strncpy(text, message, String::kMaxLength);
    // strncpy writes no terminator when the message fills the whole length, so the end is set by
    // hand.
    text[String::kMaxLength] = 0;
}

void throw_script_error(const char* message) { throw ScriptError(message); }

ScriptNesting::ScriptNesting(EventSystemTokenizer& t) : tokens(t) {
    // When this throws, the object was never completed and its destructor does not run, so the
    // level just added stays counted until reset zeroes it.
    if (++tokens.nesting > EventSystemTokenizer::kMaxNesting) throw_script_error("Script nested too deeply.");
}

ScriptNesting::~ScriptNesting() { --tokens.nesting; }

EventSystemTokenizer::EventSystemTokenizer() {
    tokens.init(sizeof(ScriptToken), kTokenGrowStep, kInitialTokens);
    expression_items.init(sizeof(i32));
    expression_ops.init(sizeof(i32));
}

EventSystemTokenizer::~EventSystemTokenizer() { tokens.release(); }

void EventSystemTokenizer::add_token(const char* text, i32 line) {
    if (!text || !text[0]) return;
    // The splitter's copy in the pool is the token's text: nothing is copied
    // again, and a token costs a few bytes whatever its length.
    ScriptToken token{text, STT_OTHER, line};
    // Must come before the append, since it sets the type and, for a string literal, replaces the
    // text pointer.
    classify_token(token);
    // A long script doubles the list instead of growing it by the step each
    // time: every growth copies the whole list, and step-wise growth made a
    // long compile quadratic in its length.
    if (tokens.count == tokens.capacity) tokens.set_capacity(tokens.capacity * 2 + kTokenGrowStep);
    tokens.append(&token);
    // Measures the piece as split, a literal's quotes included; exactly kMaxTokenText characters
    // still pass.
    if (std::strlen(text) > size_t(kMaxTokenText)) {
        char message[64];
        std::snprintf(message, sizeof message, "String Length longer then MAX_STR_LEN %d", kMaxTokenText);
        throw_script_error(message);
    }
}

void EventSystemTokenizer::reset() {
    tokens.clear(false);
    Tokenizer::reset();
    line_counter = 1;
    nesting = 0;
    // A compile that failed may have left an expression's items behind.
    expression_items.clear();
    expression_ops.clear();
}

void EventSystemTokenizer::classify_token(ScriptToken& token) {
    const char* text = token.text;
    token.type = STT_OTHER;
    // Operators go first so that a lone "-" becomes STT_MINUS; the number test below accepts
    // anything that starts with a minus.
    for (const TokenText& op : kOperators)
        if (std::strcmp(text, op.text) == 0) {
            token.type = op.type;
            return;
        }
    if ((text[0] >= '0' && text[0] <= '9') || text[0] == '-') {
        // The point alone decides: "2.5" is a float, "2" an int, and read_float refuses the
        // latter.
        token.type = std::strchr(text, '.') ? STT_FLOAT : STT_INT;
        return;
    }
    if (text[0] == '"') {
        token.type = STT_STRING;
        const size_t n = std::strlen(text);
        // The closing character is whatever ended the literal (a quote or
        // the line end); a lone quote has none to lose.
        if (n >= 2) {
            // Leaving off the last character needs a copy that ends sooner: "hi" with its quotes
            // has n = 4, so 2 characters are stored from the second one on.
            const char* inner = store_text(text + 1, i32(n - 2));
            token.text = inner ? inner : "";
        }
        return;
    }
    for (const TokenText& p : kPunctuation)
        if (std::strcmp(text, p.text) == 0) {
            token.type = p.type;
            return;
        }
    // Keywords are matched without regard to case; no keyword is longer
    // than the buffer.
    char upper[16];
    size_t n = 0;
    while (n < sizeof upper - 1 && text[n]) {
        const char c = text[n];
        upper[n++] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    upper[n] = 0;
    // Text left over means the token did not fit the buffer, and its cut-off start must not be
    // taken for a keyword.
    if (!text[n])
        for (const TokenText& k : kKeywords)
            if (std::strcmp(upper, k.text) == 0) {
                token.type = k.type;
                return;
            }
    // A name consists of letters and underscores alone; a digit or other sign anywhere leaves the
    // token STT_OTHER.
    for (const char* p = text; *p; ++p)
        if (!is_letter(*p) && *p != '_') return;
    token.type = STT_NAME;
}

void EventSystemTokenizer::start() {
    // Positions count from 1; 0 marks an empty list, for which current returns null.
    tokens.current = tokens.count ? 1 : 0;
    line_counter = 1;
}

ScriptToken* EventSystemTokenizer::current() {
    if (!tokens.count || tokens.current < 1) return nullptr;
    auto* token = static_cast<ScriptToken*>(tokens.get(tokens.current));
    // Moves the shared cursor itself past line ends, so callers never step over them. The last
    // token is returned even if it is a line end, which keeps the position inside the list.
    while (token->type == STT_END_OF_LINE && tokens.current < tokens.count) {
        ++tokens.current;
        token = static_cast<ScriptToken*>(tokens.get(tokens.current));
    }
    // Reports name the line the splitter found the token on.
    line_counter = token->line;
    return token;
}

ScriptToken* EventSystemTokenizer::next() {
    // Stepping off the last token throws, so the read methods also fail when their value is the
    // script's final token.
    if (tokens.current >= tokens.count) throw_script_error("Unexpected end-of-file.");
    ++tokens.current;
    return current();
}

i32 EventSystemTokenizer::current_type() {
    ScriptToken* token = current();
    return token ? token->type : 0;
}

i32 EventSystemTokenizer::read_int() {
    ScriptToken* token = current();
    if (!token || token->type != STT_INT) throw_script_error("Expecting int.");
    const i32 value = text_to_i32(token->text);
    next();
    return value;
}

float EventSystemTokenizer::read_float() {
    ScriptToken* token = current();
    if (!token || token->type != STT_FLOAT) throw_script_error("Expecting float.");
    const float value = parse_script_float(token->text);
    next();
    return value;
}

// Reads XYZ(a, b, c) and leaves the cursor behind the closing parenthesis. On a throw, the
// components read so far are already in out.
void EventSystemTokenizer::read_vector(float out[3]) {
    if (current_type() != STT_XYZ) throw_script_error("Expecting XYZ(...)!");
    next();
    if (current_type() != STT_OPEN_PAREN) throw_script_error("Expecting ( after XYZ!");
    next();
    for (i32 i = 0; i < 3; ++i) {
        // Whole numbers are let through here because read_float accepts only tokens with a point:
        // XYZ(1, 2.5, 0) yields 1.0, 2.5 and 0.0.
        out[i] = current_type() == STT_INT ? float(read_int()) : read_float();
        if (i < 2) {
            if (current_type() != STT_COMMA) throw_script_error("Vector components must be seperated by a comma.");
            next();
        }
    }
    if (current_type() != STT_CLOSE_PAREN) throw_script_error("Expecting ) to close vector.");
    next();
}
