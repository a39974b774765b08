// Splitting, classification and the value parsers of the particle tokenizer.
#include "engine/fx/tokenizer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace {

// Runs short texts through the particle tokenizer and compares what comes out with tables of
// expected results. The splitting tests copy the tokens out of the tokenizer and look at their
// text, kind and line, while classification is also tried on single tokens built by hand. The
// value tests put an end marker behind the text, start the parser on the first token, and expect
// it either to stop on the marker or to throw a script error with an exact message. The box
// counter is shared state, so the test that uses it sets it to zero and puts the error hook back.
struct Piece {
    std::string text;
    i32 kind;
    i32 line;
};

// Copies each token's text into a string of its own, because the tokenizer is a local and is gone
// when the pieces are compared.
std::vector<Piece> split(const char* text) {
    ParticleEmitterTokenizer t;
    t.tokenize(text);
    std::vector<Piece> out;
    // Token numbers start at 1, so the loop includes token_count() itself.
    for (i32 i = 1; i <= t.token_count(); ++i) out.push_back({t.token(i)->text, t.token(i)->kind, t.token(i)->line});
    return out;
}

std::vector<std::string> texts(const char* text) {
    std::vector<std::string> out;
    for (const Piece& p : split(text)) out.push_back(p.text);
    return out;
}

using V = std::vector<std::string>;

TEST(Tokenizer, SplitsAtWhitespaceBreaksStringsAndComments) {
    struct Case {
        const char* text;
        V expected;
    };
    // A parenthesis that ends a word becomes a piece of its own, but one that starts a piece takes
    // the following characters with it: "a(b" gives "a", "(", "b", while "a (b" gives "a", "(b".
    // The equals sign does not split at all. An open string stops at the first line-break
    // character and keeps it, so with "\r\n" it keeps the "\r" and the "\n" is passed over as
    // whitespace.
    const Case cases[] = {
        {"a(b, c)", {"a", "(", "b", ",", "c", ")"}},
        {"a (b", {"a", "(b"}},
        {"LIFETIME = 5", {"LIFETIME", "=", "5"}},
        {"LIFETIME=5", {"LIFETIME=5"}},
        {"x // note", {"x"}},
        {"x// note\ny", {"x", "y"}},
        {"// all comment", {}},
        {"\"abc\" d", {"\"abc\"", "d"}},
        {"\"abc\nd", {"\"abc\n", "d"}},
        {"\"abc\r\n", {"\"abc\r"}},
        {"a/b:c", {"a", "/", "b", ":", "c"}},
        {"x\"q\"y", {"x", "\"q\"", "y"}},
        {"Random(1, 2)", {"Random", "(", "1", ",", "2", ")"}},
        {"", {}},
        {"  \n\t ", {}},
        {"}\n", {"}"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(c.text), c.expected) << c.text;
}

TEST(Tokenizer, ClassifiesByFirstCharacterAndKeyword) {
    struct Case {
        const char* text;
        i32 kind;
    };
    // Case does not matter. The underscore does: "Color_Texture" is an operation mode,
    // "ColorAlpha" is nothing known. A number has to begin with a digit or a minus, which leaves
    // out ".5" and "+1", and "=5" counts as an equals sign on its first character alone.
    const Case cases[] = {
        {"Random", PTK_RANDOM},
        {"random", PTK_RANDOM},
        {"Color_Texture", PTK_COLOR_OP_MODE},
        {"alpha_vertex", PTK_ALPHA_OP_MODE},
        {"ColorAlpha", PTK_OTHER},
        {"COLOROP", PTK_COLOROP},
        {"color", PTK_EVENT_COLOR_PROPERTY},
        {"velocity", PTK_EVENT_VECTOR_PROPERTY},
        {"VelocityZ", PTK_EVENT_NUMERIC_PROPERTY},
        {"ParticleSystem", PTK_PARTICLESYSTEM},
        {"rotation_center", PTK_VECTOR_PROPERTY},
        {"position", PTK_SYSTEM_VECTOR_PROPERTY},
        {"ZZZ", PTK_OTHER},
        {"-3", PTK_NUMBER},
        {"7.5", PTK_NUMBER},
        {".5", PTK_OTHER},
        {"+1", PTK_OTHER},
        {"=", PTK_EQUALS},
        {"=5", PTK_EQUALS},
        {"{", PTK_OPEN_BRACE},
        {"}", PTK_CLOSE_BRACE},
        {"\"s\"", PTK_STRING},
        {"LIFETIME=5", PTK_OTHER},
    };
    for (const Case& c : cases) {
        ParticleToken token{c.text, 0, 1};
        ParticleEmitterTokenizer::classify(token);
        EXPECT_EQ(token.kind, c.kind) << c.text;
    }
    // A parenthesis glued to what follows keeps both characters.
    const std::vector<Piece> glued = split("a (b");
    // Ends the test here if the split went wrong, since the next line reads the second piece.
    ASSERT_EQ(glued.size(), 2u);
    EXPECT_EQ(glued[1].kind, PTK_OPEN_PAREN);
}

TEST(Tokenizer, PiecesCarryTheLineOfTheirLastCharacter) {
    const std::vector<Piece> pieces = split("a\n\nb c\n\"open\nd");
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].line, 1);
    EXPECT_EQ(pieces[1].line, 3);
    EXPECT_EQ(pieces[2].line, 3);
    EXPECT_EQ(pieces[3].line, 4);  // the unterminated string ends with its line feed
    EXPECT_EQ(pieces[4].line, 5);
}

// Kept outside the test because the hook function takes no argument through which a counter could
// reach it.
int boxes_shown = 0;
void count_box() { ++boxes_shown; }

TEST(Tokenizer, OverlongWordIsCutWithOneReport) {
    // Both long words run 500 characters over the limit. Three tokens in the end mean that the
    // surplus is dropped and does not turn into further words, and two reports mean one for each
    // long word, not one for each surplus character.
    const std::string word(Tokenizer::kMaxTokenLength + 500, 'w');
    const std::string text = word + " next " + word;
    Error::Hook saved = error.before_box;
    error.before_box = count_box;
    boxes_shown = 0;
    ParticleEmitterTokenizer t;
    t.tokenize(text.c_str());
    // The hook goes back before the checks, because a failing ASSERT leaves the test at once and
    // would leave the counter installed for later tests.
    error.before_box = saved;
    EXPECT_EQ(t.overlong_reports, 2);
    EXPECT_EQ(boxes_shown, 2);
    ASSERT_EQ(t.token_count(), 3);
    EXPECT_EQ(std::string(t.token(1)->text), std::string(Tokenizer::kMaxTokenLength, 'w'));
    EXPECT_STREQ(t.token(2)->text, "next");
    // A string is cut quietly.
    ParticleEmitterTokenizer s;
    // With its quotes the string is 502 characters over the limit. The temporary text is gone
    // after this statement, so the checks below also depend on the tokenizer holding its own copy.
    s.tokenize(("\"" + word + "\"").c_str());
    EXPECT_EQ(s.overlong_reports, 0);
    ASSERT_EQ(s.token_count(), 1);
    EXPECT_EQ(std::string(s.token(1)->text).size(), size_t(Tokenizer::kMaxTokenLength));
}

TEST(Tokenizer, NextTokenAtTheEndThrowsAndKeepsThePosition) {
    ParticleEmitterTokenizer t;
    t.tokenize("a b");
    // Puts the stream on "a", so next_token() steps to "b" at position 2. The failing call after
    // that must leave the position at 2.
    t.set_position(1);
    EXPECT_STREQ(t.next_token()->text, "b");
    try {
        t.next_token();
        // Reached only when next_token() returns instead of throwing.
        FAIL() << "no error at the end of the stream";
    } catch (const ParticleScriptError& e) {
        EXPECT_STREQ(e.text, "Unexpected end-of-file.");
    }
    EXPECT_EQ(t.position(), 2);
    // Reset empties the stream for the next compile.
    t.reset();
    EXPECT_EQ(t.token_count(), 0);
    EXPECT_EQ(t.current_token(), nullptr);
}

// Parses `text` (followed by an end marker) with `parse`, returning the
// error message or "" and checking the stream stands on the marker.
template <class Parse>
std::string parse_value(const char* text, Parse parse) {
    ParticleEmitterTokenizer t;
    // The marker shows whether a parser took exactly its own tokens: "Random(1, 0)" is six tokens,
    // so a correct parser leaves the stream on the seventh.
    t.tokenize((std::string(text) + " END").c_str());
    // The parsers expect the stream to stand on the first token of the value already.
    t.set_position(1);
    try {
        parse(t);
    } catch (const ParticleScriptError& e) {
        // After an error only the message counts; where the stream stopped is not checked.
        return e.text;
    }
    EXPECT_STREQ(t.current_token()->text, "END") << text;
    return "";
}

TEST(ParticleValues, NumbersAndRanges) {
    struct Case {
        const char* text;
        float min, max;
    };
    // A plain number fills both ends of the range. Random keeps its numbers in the order written,
    // so Random(1, 0) has a minimum above its maximum. Reading stops at the first character that
    // does not fit, giving 4 for "4x" and 0 for a lone minus; too large a value is held at the
    // largest float and too small a one becomes 0.
    const Case cases[] = {
        {"2.5", 2.5f, 2.5f},
        {"-3", -3.0f, -3.0f},
        {"Random(1, 0)", 1.0f, 0.0f},
        {"1e2", 100.0f, 100.0f},
        {"4x", 4.0f, 4.0f},
        {"-", 0.0f, 0.0f},
        {"1e999", 3.4028235e38f, 3.4028235e38f},
        {"-1e-999", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        FloatRange r{};
        EXPECT_EQ(parse_value(c.text, [&](ParticleEmitterTokenizer& t) { r = t.parse_number(); }), "") << c.text;
        EXPECT_FLOAT_EQ(r.min, c.min) << c.text;
        EXPECT_FLOAT_EQ(r.max, c.max) << c.text;
    }
}

TEST(ParticleValues, NumbersIgnoreTheLocale) {
    const char* had = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the loop changes the locale.
    const std::string saved = had ? had : "C";
    // Any locale with a decimal comma that the machine offers.
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    // A parser that followed a comma locale would stop at the point and give 7.
    EXPECT_FLOAT_EQ(parse_script_float("7.25"), 7.25f) << (comma ? comma : "C");
    // The locale belongs to the whole process and would otherwise carry over into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ParticleValues, VectorsColoursAndOperations) {
    VectorRange v{};
    // Only y is given as a range, so x and z must have equal ends.
    EXPECT_EQ(parse_value("XYZ(1, Random(2, 3), -4)", [&](ParticleEmitterTokenizer& t) { v = t.parse_vector(); }), "");
    EXPECT_FLOAT_EQ(v.min.y, 2.0f);
    EXPECT_FLOAT_EQ(v.max.y, 3.0f);
    EXPECT_FLOAT_EQ(v.max.z, -4.0f);

    ColorRange c{};
    EXPECT_EQ(
        parse_value("RGBA(300, 256, Random(0, 255), 1e20)", [&](ParticleEmitterTokenizer& t) { c = t.parse_color(); }),
        "");
    // Components keep their low byte: 300 - 256 = 44, and 256 becomes 0.
    EXPECT_EQ(c.min.red, 44);
    EXPECT_EQ(c.min.green, 0);
    EXPECT_EQ(c.max.blue, 255);
    EXPECT_EQ(c.min.alpha, 255);  // held at the 32-bit end, whose low byte is all ones

    // Starts at a value that neither operation gives, so a parser that sets nothing is noticed.
    i32 op = -1;
    EXPECT_EQ(parse_value("color_texture", [&](ParticleEmitterTokenizer& t) { op = t.parse_color_op(); }), "");
    EXPECT_EQ(op, 2);
    EXPECT_EQ(parse_value("ALPHA_VERTEX", [&](ParticleEmitterTokenizer& t) { op = t.parse_alpha_op(); }), "");
    EXPECT_EQ(op, 16);

    ParticleTime time{};
    // "final" takes the second argument, here 4, as its time.
    EXPECT_EQ(parse_value("fade so final", [&](ParticleEmitterTokenizer& t) { time = t.parse_time(0, 4); }), "");
    EXPECT_TRUE(time.fade);
    EXPECT_FLOAT_EQ(time.range.min, 4.0f);
    // The range after "at" is kept unsorted, as for plain numbers, and the fade of the previous
    // parse must not remain.
    EXPECT_EQ(parse_value("at Random(2, 1)", [&](ParticleEmitterTokenizer& t) { time = t.parse_time(0, 4); }), "");
    EXPECT_FALSE(time.fade);
    EXPECT_FLOAT_EQ(time.range.min, 2.0f);
    EXPECT_FLOAT_EQ(time.range.max, 1.0f);
}

TEST(ParticleValues, MalformedValuesGiveTheirMessages) {
    struct Case {
        const char* text;
        i32 which;  // 0 number, 1 vector, 2 colour, 3 time, 4 colour op, 5 alpha op
        const char* message;
    };
    // Each text goes wrong at one particular token, so the message shows how far the parser came.
    // For the operations, a word of the wrong family gets the "Expecting" message, while the right
    // prefix with an unknown ending gets "Invalid".
    const Case cases[] = {
        {"abc", 0, "Expecting either Random(...) or a number value."},
        {"Random 1", 0, "Expecting opening paren after Random keyword."},
        {"Random(x", 0, "Expecting first number within Random(...)."},
        {"Random(1 2", 0, "Expecting comma within Random(...)."},
        {"Random(1, x", 0, "Expecting second number within Random(...)."},
        {"Random(1, 2 x", 0, "Missing close paren on Random(...)."},
        {"(1, 2, 3)", 1, "Expecting XYZ(...)!"},
        {"XYZ 1", 1, "Expecting ( after XYZ!"},
        {"XYZ(1 2", 1, "Vector components must be seperated by a comma."},
        {"XYZ(1, 2, 3 x", 1, "Expecting ) to close vector."},
        {"RGBA x", 2, "Expecting ( after RGBA!"},
        {"RGBA(1, 2, 3 4", 2, "Color components must be seperated by a comma."},
        {"RGBA(1, 2, 3, 4 x", 2, "Expecting ) to close vector."},
        {"fade at 1", 3, "Expecting \"so\" after \"fade\"."},
        {"fade so initial", 3, "Cannot use \"fade so\" modifier on \"initial\" times."},
        {"soon", 3, "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""},
        {"ALPHA_VERTEX", 4, "Expecting color op mode (COLOR_MODULATE, COLOR_VERTEX or COLOR_TEXTURE)."},
        {"COLOR_OTHER", 4, "Invalid color op mode!"},
        {"ALPHA_OTHER", 5, "Invalid alpha op mode!"},
    };
    for (const Case& c : cases) {
        const std::string got = parse_value(c.text, [&](ParticleEmitterTokenizer& t) {
            switch (c.which) {
            case 0: t.parse_number(); break;
            case 1: t.parse_vector(); break;
            case 2: t.parse_color(); break;
            case 3: t.parse_time(0, 1); break;
            case 4: t.parse_color_op(); break;
            default: t.parse_alpha_op(); break;
            }
        });
        // A parser that accepts the text gives an empty message and so fails here too.
        EXPECT_EQ(got, c.message) << c.text;
    }
}

}  // namespace
