#pragma once
// Script text split into token texts with their line numbers. The base
// splitter is shared by the script compilers; each derived tokenizer stores
// and classifies the pieces it is handed. The particle tokenizer is also the
// token stream of the particle-script compiler and of the particle events:
// they read it through `current_token` / `next_token` and the value parsers,
// which report a malformed script by throwing a `ParticleScriptError`.
#include "engine/base/dyn_array.h"
#include "engine/base/string_pool.h"
#include "engine/base/types.h"
#include "engine/fx/particle_ranges.h"

// A script compile error: the message alone, without line or token.
struct ParticleScriptError {
    static constexpr i32 kMaxText = 400;
    char text[kMaxText + 1];

    explicit ParticleScriptError(const char* message);
};

[[noreturn]] void throw_particle_error(const char* message);

// The value of a decimal number text (sign, digits, fraction, exponent),
// read the same in every locale; it stops at the first character that does
// not fit and gives 0 for a text without digits. Out-of-range values are
// held at the largest finite float.
float parse_script_float(const char* text);
// Truncation toward zero that stays defined for every float: NaN gives 0,
// values beyond the 32-bit range are held at its ends.
i32 truncate_to_i32(float value);

class Tokenizer {
public:
    static constexpr i32 kMaxTokenLength = 2048;

    Tokenizer() = default;
    virtual ~Tokenizer() = default;
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Receives every piece (a copy kept in the pool until `reset`); empty
    // pieces reach it too and must be ignored.
    virtual void add_token(const char* text, i32 line) = 0;
    virtual void reset() { pool.reset(); }

    void tokenize(const char* text);
    const char* store_text(const char* text, i32 n);

    // Reports of words cut at the length limit since construction.
    i32 overlong_reports = 0;

protected:
    StringPool pool;
};

enum ParticleTokenKind : i32 {
    PTK_NUMBER = 1,
    PTK_EQUALS,
    PTK_COMMA,
    PTK_OPEN_PAREN,
    PTK_CLOSE_PAREN,
    PTK_OPEN_BRACE,
    PTK_CLOSE_BRACE,
    PTK_STRING,
    PTK_PARTICLESYSTEM,
    PTK_EVENTSEQUENCE,
    PTK_RANDOM,
    PTK_XYZ,
    PTK_RGBA,
    PTK_TEXTURE,
    PTK_MODEL,
    PTK_FADE,
    PTK_SO,
    PTK_AT,
    PTK_INITIAL,
    PTK_FINAL,
    PTK_COLOR_OP_MODE,
    PTK_ALPHA_OP_MODE,
    PTK_SYSTEM_VECTOR_PROPERTY,
    PTK_NUMERIC_PROPERTY,
    PTK_VECTOR_PROPERTY,
    PTK_COLOROP,
    PTK_ALPHAOP,
    PTK_EVENT_NUMERIC_PROPERTY,
    PTK_EVENT_VECTOR_PROPERTY,
    PTK_EVENT_COLOR_PROPERTY,
    PTK_OTHER,
};

struct ParticleToken {
    const char* text;
    i32 kind;
    i32 line;
};

struct ParticleKeyword {
    const char* text;
    i32 kind;
};

// The keywords (upper case) and the six punctuation texts.
constexpr i32 kParticleKeywordCount = 56;
extern ParticleKeyword particle_keyword_table[kParticleKeywordCount];

// The result of `parse_time`.
struct ParticleTime {
    FloatRange range;
    bool fade;
};

class ParticleEmitterTokenizer : public Tokenizer {
public:
    static constexpr i32 kInitialTokens = 2000;
    static constexpr i32 kTokenGrowStep = 300;

    ParticleEmitterTokenizer();
    ~ParticleEmitterTokenizer() override;

    void add_token(const char* text, i32 line) override;
    void reset() override;
    static void classify(ParticleToken& token);

    i32 token_count() const { return tokens.count; }
    ParticleToken* token(i32 n) const { return static_cast<ParticleToken*>(tokens.get(n)); }
    // The stream: 1-based current index, 0 before the first token.
    i32 position() const { return tokens.current; }
    void set_position(i32 n) { tokens.current = n; }
    ParticleToken* current_token() const;
    // Throws "Unexpected end-of-file." at the last token (position kept).
    ParticleToken* next_token();

    // Value parsers: each starts at the current token and leaves the stream
    // on the token after the value.
    FloatRange parse_number();
    VectorRange parse_vector();
    ColorRange parse_color();
    ParticleTime parse_time(float initial_time, float final_time);
    i32 parse_color_op();
    i32 parse_alpha_op();

private:
    // The current token, which must exist (the stream never runs past it).
    ParticleToken& here() const;
    // Advances; the new current token must be of `kind`, else `message`.
    ParticleToken& expect_next(i32 kind, const char* message);

    DynArray tokens;
};

extern ParticleEmitterTokenizer particle_emitter_tokenizer;
