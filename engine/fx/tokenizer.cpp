// The script splitter and the particle tokenizer with its value parsers.
#include "engine/fx/tokenizer.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/base/error.h"

namespace {

// A fixed list rather than `isspace`, so the split does not depend on the locale and a negative
// `char` is no hazard.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// These characters end a running word without any space. `=` and `-` are not among them: "size =
// 3" gives three tokens, but "size=3" stays one word and is classified as PTK_OTHER.
bool is_break(char c) {
    return c == '(' || c == ')' || c == ',' || c == '"' || c == '{' || c == '}' || c == '/' || c == ':';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// How much of an overlong word its one report shows.
constexpr i32 kReportedWordChars = 64;

}  // namespace

// `strncpy` writes no terminator when the message has 400 characters or more, so the last byte is
// set by hand. The text is held inside the object, so the exception does not depend on the
// lifetime of `message`.
ParticleScriptError::ParticleScriptError(const char* message) {
    std::strncpy(text, message, kMaxText);
    text[kMaxText] = 0;
}

void throw_particle_error(const char* message) { throw ParticleScriptError(message); }

// The sign is stepped over here and put back at the end from `text[0]`, so the digit test sees the
// bare number: "-2.5" is read as 2.5 and then negated, while "--5" and a lone "-" fail the test
// and give 0.
float parse_script_float(const char* text) {
    const char* p = text;
    const char* end = text + std::strlen(text);
    if (*p == '-') ++p;
    // Only digit forms: "inf" and "nan" are words here, not numbers.
    if (!is_digit(*p) && !(*p == '.' && is_digit(p[1]))) return 0.0f;
    // Read as a double so that a value such as 1e300, too big for a float, still arrives as a
    // number and can be clamped below.
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small to hold: the exponent's sign tells which.
        const char* e = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        // `from_chars` leaves `value` untouched when the number is out of range, so the result is
        // chosen here: "1e-999" becomes 0, and "1e999" becomes DBL_MAX, which the next clamp
        // lowers to FLT_MAX.
        value = (e + 1 < end && e[1] == '-') ? 0.0 : DBL_MAX;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // The clamp must come before the cast, because converting a double beyond the float range is
    // undefined. `value` is not negative here, so one bound is enough.
    if (value > FLT_MAX) value = FLT_MAX;
    return float(text[0] == '-' ? -value : value);
}

i32 truncate_to_i32(float value) {
    // NaN fails every ordered comparison, so it would slip past both range checks and reach the
    // cast.
    if (std::isnan(value)) return 0;
    // As a float, 2147483647 rounds up to 2147483648, so `>=` catches exactly the values that do
    // not fit; the next float below, 2147483520, still converts.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return i32(value);
}

// ---- splitting --------------------------------------------------------------

const char* Tokenizer::store_text(const char* text, i32 n) { return pool.add(text, n); }

// A state machine that takes one character at a time and looks one ahead for `//`. For "XYZ(1,2)"
// it emits XYZ, then at each break character the word before it and the character itself: "(", 1,
// ",", 2, ")". A pointer to one of these texts is good only until `reset` empties the pool.
void Tokenizer::tokenize(const char* text) {
    enum State { BETWEEN, WORD, STRING, COMMENT };
    char buffer[kMaxTokenLength + 1];
    i32 length = 0;
    i32 line = 1;
    State state = BETWEEN;
    bool reported = false;  // the current word's overlength was reported

    // Ends the current piece: terminates it, stores a copy and hands that on. `buffer` has one
    // byte more than the length limit, so the terminator fits even after a full-length word.
    auto emit = [&] {
        buffer[length] = 0;
        const char* copy = store_text(buffer, length);
        // A pool that cannot take the piece loses it rather than the script.
        if (copy) add_token(copy, line);
        length = 0;
        reported = false;
    };

    for (const char* p = text; *p; ++p) {
        const char c = *p;
        switch (state) {
        case BETWEEN:
            if (is_space(c)) break;
            buffer[0] = c;
            length = 1;
            // Looking at `p[1]` is valid even on the last character, since it is then the text's
            // terminator. A single slash does not start a comment.
            if (c == '/' && p[1] == '/') {
                length = 0;
                state = COMMENT;
            } else if (c == '"') {
                state = STRING;
            } else {
                state = WORD;
            }
            break;
        case WORD:
            if (is_space(c)) {
                // Emitted before `line` is advanced below, so a word ended by a newline carries
                // the line it stands on. After a break character the buffer may be empty here, as
                // in "a( b", which is how empty pieces reach `add_token`.
                emit();
                state = BETWEEN;
            } else if (is_break(c)) {
                emit();
                if (c == '"') {
                    buffer[0] = c;
                    length = 1;
                    state = STRING;
                } else if (c == '/' && p[1] == '/') {
                    state = COMMENT;
                } else {
                    // The break character becomes a piece of its own. The state stays WORD with an
                    // empty buffer, so the next character can start a word at once.
                    buffer[0] = c;
                    length = 1;
                    emit();
                }
            } else if (length < kMaxTokenLength) {
                buffer[length++] = c;
            } else if (!reported) {
                // One short report per overlong word; its further characters
                // are dropped quietly.
                reported = true;
                ++overlong_reports;
                // The buffer has no terminator yet at this point; the precision in `%.*s` keeps
                // the output to its first 64 characters.
                error.message("Tokenize Error\nLength:%d MaxLength:%d\nToken String:%.*s...", length, kMaxTokenLength,
                              kReportedWordChars, buffer);
            }
            break;
        case STRING:
            // The quotes stay in the text; the opening one is what `classify` recognises a string
            // by. A string also ends at a line break, so a forgotten closing quote cannot swallow
            // the rest of the script. Characters beyond the limit are dropped without a report.
            if (length < kMaxTokenLength) buffer[length++] = c;
            if (c == '"' || c == '\r' || c == '\n') {
                emit();
                state = BETWEEN;
            }
            break;
        case COMMENT:
            if (c == '\n') state = BETWEEN;
            break;
        }
        if (c == '\n') ++line;
    }
    // The text may end without a space after the last word or without a closing quote; that piece
    // would be lost without this.
    if (state == WORD || state == STRING) emit();
}

// ---- the particle tokenizer -------------------------------------------------

ParticleKeyword particle_keyword_table[kParticleKeywordCount] = {
    {"PARTICLESYSTEM", PTK_PARTICLESYSTEM},
    {"EVENTSEQUENCE", PTK_EVENTSEQUENCE},
    {"RANDOM", PTK_RANDOM},
    {"XYZ", PTK_XYZ},
    {"RGBA", PTK_RGBA},
    {"TEXTURE", PTK_TEXTURE},
    {"MODEL", PTK_MODEL},
    {"FADE", PTK_FADE},
    {"SO", PTK_SO},
    {"AT", PTK_AT},
    {"INITIAL", PTK_INITIAL},
    {"FINAL", PTK_FINAL},
    {"POSITION", PTK_SYSTEM_VECTOR_PROPERTY},
    {"LIFETIME", PTK_NUMERIC_PROPERTY},
    {"EMITRATE", PTK_NUMERIC_PROPERTY},
    {"NUMPARTICLES", PTK_NUMERIC_PROPERTY},
    {"LOOP", PTK_NUMERIC_PROPERTY},
    {"TIMEDELAY", PTK_NUMERIC_PROPERTY},
    {"SOURCEBLENDING", PTK_NUMERIC_PROPERTY},
    {"DESTBLENDING", PTK_NUMERIC_PROPERTY},
    {"FOLLOWCAMERA", PTK_NUMERIC_PROPERTY},
    {"SELFROTATION", PTK_NUMERIC_PROPERTY},
    {"SELFROTSPEED", PTK_NUMERIC_PROPERTY},
    {"HAS_ROTATION", PTK_NUMERIC_PROPERTY},
    {"ISSMO", PTK_NUMERIC_PROPERTY},
    {"TEXTURENUMBER", PTK_NUMERIC_PROPERTY},
    {"TEXTUREPERIOD", PTK_NUMERIC_PROPERTY},
    {"RCHANGE", PTK_NUMERIC_PROPERTY},
    {"ORIR", PTK_NUMERIC_PROPERTY},
    {"ROTATION_SPEED", PTK_NUMERIC_PROPERTY},
    {"SPAWNDIR", PTK_VECTOR_PROPERTY},
    {"EMITRADIUS", PTK_VECTOR_PROPERTY},
    {"GRAVITY", PTK_VECTOR_PROPERTY},
    {"ORIENTATION", PTK_VECTOR_PROPERTY},
    {"SELFROTAXIS", PTK_VECTOR_PROPERTY},
    {"ROTATION_CENTER", PTK_VECTOR_PROPERTY},
    {"ROTATION_AXIS", PTK_VECTOR_PROPERTY},
    {"OFFSET", PTK_VECTOR_PROPERTY},
    {"COLOROP", PTK_COLOROP},
    {"ALPHAOP", PTK_ALPHAOP},
    {"EVENTTIMER", PTK_EVENT_NUMERIC_PROPERTY},
    {"SIZE", PTK_EVENT_NUMERIC_PROPERTY},
    {"COLORRED", PTK_EVENT_NUMERIC_PROPERTY},
    {"COLORGREEN", PTK_EVENT_NUMERIC_PROPERTY},
    {"COLORBLUE", PTK_EVENT_NUMERIC_PROPERTY},
    {"VELOCITYX", PTK_EVENT_NUMERIC_PROPERTY},
    {"VELOCITYY", PTK_EVENT_NUMERIC_PROPERTY},
    {"VELOCITYZ", PTK_EVENT_NUMERIC_PROPERTY},
    {"VELOCITY", PTK_EVENT_VECTOR_PROPERTY},
    {"COLOR", PTK_EVENT_COLOR_PROPERTY},
    {"=", PTK_EQUALS},
    {",", PTK_COMMA},
    {"(", PTK_OPEN_PAREN},
    {")", PTK_CLOSE_PAREN},
    {"{", PTK_OPEN_BRACE},
    {"}", PTK_CLOSE_BRACE},
};

namespace {

// Per letter, the run [first, end) of the sorted table whose texts begin
// with it; built at the first lookup.
struct KeywordRuns {
    bool sorted = false;
    i32 first[26];
    i32 end[26];
};
KeywordRuns keyword_runs;

// Sorts the table in place, so an entry's index changes at the first lookup and must not be kept.
// The order has to come from the same `strcasecmp` that `find_keyword` searches with.
void sort_keywords() {
    std::sort(particle_keyword_table, particle_keyword_table + kParticleKeywordCount,
              [](const ParticleKeyword& a, const ParticleKeyword& b) { return strcasecmp(a.text, b.text) < 0; });
    for (i32 letter = 0; letter < 26; ++letter) {
        // A letter that begins no keyword, such as B, keeps the empty run [0, 0) and its lookups
        // end at once.
        keyword_runs.first[letter] = keyword_runs.end[letter] = 0;
        bool found = false;
        for (i32 i = 0; i < kParticleKeywordCount; ++i) {
            // Compares with upper case only, so a keyword added in lower case would belong to no
            // run and never be found. The punctuation entries are in no run either.
            if (particle_keyword_table[i].text[0] != char('A' + letter)) continue;
            if (!found) keyword_runs.first[letter] = i;
            found = true;
            keyword_runs.end[letter] = i + 1;
        }
    }
    keyword_runs.sorted = true;
}

// Binary search within one letter's run, ignoring case. `text` must begin with a letter, or the
// run index leaves its 26 entries; `classify` checks that first. With ALPHAOP and AT at 4 and 5,
// the run for A is [4, 6): "alphaop" is compared with AT, then found at 4.
i32 find_keyword(const char* text) {
    if (!keyword_runs.sorted) sort_keywords();
    const i32 letter = upper(text[0]) - 'A';
    i32 low = keyword_runs.first[letter];
    i32 high = keyword_runs.end[letter];
    while (low < high) {
        const i32 mid = (low + high) / 2;
        const int order = strcasecmp(text, particle_keyword_table[mid].text);
        if (order == 0) return particle_keyword_table[mid].kind;
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    // 0 can stand for "not a keyword" because the token kinds start at 1.
    return 0;
}

}  // namespace

ParticleEmitterTokenizer::ParticleEmitterTokenizer() {
    tokens.init(sizeof(ParticleToken), kTokenGrowStep, kInitialTokens);
}

ParticleEmitterTokenizer::~ParticleEmitterTokenizer() { tokens.release(); }

// Drops the empty pieces the splitter produces. The token holds only a pointer to the pooled text,
// not a copy.
void ParticleEmitterTokenizer::add_token(const char* text, i32 line) {
    if (!text[0]) return;
    ParticleToken token{text, 0, line};
    classify(token);
    tokens.append(&token);
}

// The tokens point into the pool, so both are emptied together; the stream goes back to before the
// first token.
void ParticleEmitterTokenizer::reset() {
    tokens.clear(false);
    tokens.current = 0;
    Tokenizer::reset();
}

// Apart from words, the first character alone decides the kind: "5abc" is a number and a lone "-"
// is too, which `parse_script_float` turns into 5 and 0.
void ParticleEmitterTokenizer::classify(ParticleToken& token) {
    const char c = token.text[0];
    if (is_digit(c)) {
        token.kind = PTK_NUMBER;
    } else if (is_letter(c)) {
        const i32 kind = find_keyword(token.text);
        // Keywords go first, then the prefixes. Only the prefix is checked here, so "COLOR_FOO"
        // passes as a colour mode and is rejected later by `parse_op`.
        if (kind)
            token.kind = kind;
        else if (strncasecmp(token.text, "COLOR_", 6) == 0)
            token.kind = PTK_COLOR_OP_MODE;
        else if (strncasecmp(token.text, "ALPHA_", 6) == 0)
            token.kind = PTK_ALPHA_OP_MODE;
        else
            token.kind = PTK_OTHER;
    } else {
        switch (c) {
        case '"': token.kind = PTK_STRING; break;
        case '(': token.kind = PTK_OPEN_PAREN; break;
        case ')': token.kind = PTK_CLOSE_PAREN; break;
        case ',': token.kind = PTK_COMMA; break;
        case '-': token.kind = PTK_NUMBER; break;
        case '=': token.kind = PTK_EQUALS; break;
        case '{': token.kind = PTK_OPEN_BRACE; break;
        case '}': token.kind = PTK_CLOSE_BRACE; break;
        default: token.kind = PTK_OTHER; break;
        }
    }
}

ParticleToken* ParticleEmitterTokenizer::current_token() const {
    return tokens.current > 0 ? token(tokens.current) : nullptr;
}

ParticleToken* ParticleEmitterTokenizer::next_token() {
    // Checked before the step, so the position is unchanged on failure. Since the value parsers
    // step past their value, a value that is the script's very last token also ends here.
    if (tokens.current >= tokens.count) throw_particle_error("Unexpected end-of-file.");
    ++tokens.current;
    return token(tokens.current);
}

ParticleToken& ParticleEmitterTokenizer::here() const {
    ParticleToken* t = current_token();
    if (!t) throw_particle_error("Unexpected end-of-file.");
    return *t;
}

// On a mismatch the stream already stands on the offending token, so whoever catches the error can
// take its line from `current_token`.
ParticleToken& ParticleEmitterTokenizer::expect_next(i32 kind, const char* message) {
    ParticleToken& t = *next_token();
    if (t.kind != kind) throw_particle_error(message);
    return t;
}

// A plain number gives a range with equal ends. Random(5, 2) gives {5, 2}: the ends stay in
// written order, so `min` may be the larger. Inside Random only literal numbers are accepted, not
// another Random.
FloatRange ParticleEmitterTokenizer::parse_number() {
    ParticleToken& t = here();
    if (t.kind == PTK_NUMBER) {
        const float v = parse_script_float(t.text);
        next_token();
        return {v, v};
    }
    if (t.kind != PTK_RANDOM) throw_particle_error("Expecting either Random(...) or a number value.");
    expect_next(PTK_OPEN_PAREN, "Expecting opening paren after Random keyword.");
    const float first = parse_script_float(expect_next(PTK_NUMBER, "Expecting first number within Random(...).").text);
    expect_next(PTK_COMMA, "Expecting comma within Random(...).");
    const float second =
        parse_script_float(expect_next(PTK_NUMBER, "Expecting second number within Random(...).").text);
    expect_next(PTK_CLOSE_PAREN, "Missing close paren on Random(...).");
    next_token();
    return {first, second};
}

// Each component may be a number or a Random: XYZ(Random(1,2), 0, 5) gives {1, 0, 5} and {2, 0,
// 5}.
VectorRange ParticleEmitterTokenizer::parse_vector() {
    if (here().kind != PTK_XYZ) throw_particle_error("Expecting XYZ(...)!");
    expect_next(PTK_OPEN_PAREN, "Expecting ( after XYZ!");
    next_token();
    FloatRange c[3];
    for (i32 i = 0; i < 3; ++i) {
        c[i] = parse_number();
        if (i < 2) {
            // `parse_number` has already moved onto the separator, so it is tested with `here`;
            // `expect_next` would skip it.
            if (here().kind != PTK_COMMA) throw_particle_error("Vector components must be seperated by a comma.");
            next_token();
        }
    }
    if (here().kind != PTK_CLOSE_PAREN) throw_particle_error("Expecting ) to close vector.");
    next_token();
    return {{c[0].min, c[1].min, c[2].min}, {c[0].max, c[1].max, c[2].max}};
}

ColorRange ParticleEmitterTokenizer::parse_color() {
    if (here().kind != PTK_RGBA) throw_particle_error("Expecting RGBA(...)!");
    expect_next(PTK_OPEN_PAREN, "Expecting ( after RGBA!");
    next_token();
    u8 low[4];
    u8 high[4];
    for (i32 i = 0; i < 4; ++i) {
        const FloatRange c = parse_number();
        // Only the low 8 bits of the truncated value are kept (256 gives 0).
        low[i] = u8(truncate_to_i32(c.min));
        // Going through `truncate_to_i32` keeps the conversion defined for negative and huge
        // values: 127.9 gives 127, and -1 wraps to 255.
        high[i] = u8(truncate_to_i32(c.max));
        if (i < 3) {
            if (here().kind != PTK_COMMA) throw_particle_error("Color components must be seperated by a comma.");
            next_token();
        }
    }
    if (here().kind != PTK_CLOSE_PAREN) throw_particle_error("Expecting ) to close vector.");
    next_token();
    return {{low[0], low[1], low[2], low[3]}, {high[0], high[1], high[2], high[3]}};
}

// Reads an optional "fade so" and then one time. "fade so at 2" gives {2, 2} with `fade` set;
// "final" with a `final_time` of 10 gives {10, 10}. The two arguments are used only for the words
// "initial" and "final".
ParticleTime ParticleEmitterTokenizer::parse_time(float initial_time, float final_time) {
    ParticleTime result{{0.0f, 0.0f}, false};
    if (here().kind == PTK_FADE) {
        expect_next(PTK_SO, "Expecting \"so\" after \"fade\".");
        result.fade = true;
        next_token();
    }
    switch (here().kind) {
    case PTK_AT:
        next_token();
        result.range = parse_number();
        break;
    case PTK_INITIAL:
        if (result.fade) throw_particle_error("Cannot use \"fade so\" modifier on \"initial\" times.");
        result.range = {initial_time, initial_time};
        next_token();
        break;
    case PTK_FINAL:
        result.range = {final_time, final_time};
        next_token();
        break;
    default: throw_particle_error("Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"");
    }
    return result;
}

namespace {

struct OpMode {
    const char* text;
    i32 value;
};

// Matches the whole word, ignoring case, and steps past it only on a match, so an invalid mode
// stays the current token. No return is needed at the end because `throw_particle_error` never
// returns.
i32 parse_op(ParticleEmitterTokenizer& tokens, i32 kind, const char* expecting, const OpMode (&modes)[3],
             const char* invalid) {
    // Uses `current_token` rather than `here`, so a stream not yet started reports the `expecting`
    // text instead of an end-of-file.
    ParticleToken* t = tokens.current_token();
    if (!t || t->kind != kind) throw_particle_error(expecting);
    for (const OpMode& mode : modes) {
        if (strcasecmp(t->text, mode.text) == 0) {
            tokens.next_token();
            return mode.value;
        }
    }
    throw_particle_error(invalid);
}

}  // namespace

i32 ParticleEmitterTokenizer::parse_color_op() {
    static const OpMode modes[3] = {{"COLOR_MODULATE", 0}, {"COLOR_VERTEX", 1}, {"COLOR_TEXTURE", 2}};
    return parse_op(*this, PTK_COLOR_OP_MODE,
                    "Expecting color op mode (COLOR_MODULATE, COLOR_VERTEX or COLOR_TEXTURE).", modes,
                    "Invalid color op mode!");
}

i32 ParticleEmitterTokenizer::parse_alpha_op() {
    // The values are the colour modes' shifted left by four bits, so one of each can be combined
    // without overlap: 2 | 32 is 34.
    static const OpMode modes[3] = {{"ALPHA_MODULATE", 0}, {"ALPHA_VERTEX", 16}, {"ALPHA_TEXTURE", 32}};
    return parse_op(*this, PTK_ALPHA_OP_MODE,
                    "Expecting alpha op mode (ALPHA_MODULATE, ALPHA_VERTEX or ALPHA_TEXTURE).", modes,
                    "Invalid alpha op mode!");
}
