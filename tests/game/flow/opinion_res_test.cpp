// The opinion rules: the rule-text compiler (postfix order, the lexer's and
// the syntax check's rejections, the id checks, the signed-byte limits), the
// OPINION tool's output against hand-computed bytes and the sample file,
// and the reader's checks of a damaged OPINION.RES.
#include "game/state/opinion_res.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/opinion_writer.h"

namespace {

// One rule of one condition whose expression is `expression`, in CR LF
// lines as the designers write them.
std::string one_rule(const std::string& expression) {
    // All but the expression is valid, so an error can be put down to the expression. It stands on
    // the sixth line, which is the line number the rejection test looks for.
    return "[ID]1\r\n[CLASS]FOOD_QUALITY\r\n[TYPE]FOOD_QUALITY\r\n[STR]Good food.\r\n[SERIOUS]5\r\n[COND]" +
           expression + "\r\n";
}

// The postfix tokens of a condition as text: variable names, literal
// values, operator texts.
std::string postfix(const OpinionCondition& c) {
    // Indexed by operator number. Operators run from 1 to 13, so place 0 holds a filler.
    static const char* const ops[] = {"?", "+", "-", "*", "/", "^", "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
    std::string out;
    for (i32 i = 0; i < c.token_count; ++i) {
        const OpinionToken& t = c.tokens[i];
        if (!out.empty()) out += ' ';
        u8 id = t.code >> 1;
        // The low bit tells operand from operator. A literal is printed with six decimals and
        // loses its trailing zeros but keeps the point: 10 becomes "10.000000" and then "10.",
        // while 1.5 stays "1.5". The expected texts below are written that way.
        if (!(t.code & 1))
            out += id <= 13 ? ops[id] : "?";
        else if (id == OPINION_OPERAND_LITERAL)
            out += std::to_string(t.value).substr(0, std::to_string(t.value).find_last_not_of('0') + 1);
        else
            out += OpinionRes::variable_name(id);
    }
    return out;
}

// A result of 0 means both passes succeeded; messages holds what they wrote to stderr, which may
// be of use in either case.
struct ParseResult {
    int result;
    std::string messages;
};

// Runs the check of the whole rule set only after the text itself was accepted, so a syntax error
// is not buried under errors that follow from it. The caller passes res in because it reads the
// compiled rules afterwards.
ParseResult parse(OpinionRes& res, const std::string& text) {
    testing::internal::CaptureStderr();
    int result = res.parse_text(text.c_str(), i32(text.size()));
    if (result == 0) result = res.check();
    return {result, testing::internal::GetCapturedStderr()};
}

TEST(OpinionCompile, ExpressionsBecomePostfixByPrecedenceGroupingFromTheLeft) {
    struct Case {
        const char* expression;
        const char* tokens;
    } cases[] = {
        {"FIRM_RATING+FIRM_SEAT_COUNT*STAFF_SKILL", "FIRM_RATING FIRM_SEAT_COUNT STAFF_SKILL * +"},
        {"FIRM_RATING*FIRM_SEAT_COUNT+STAFF_SKILL", "FIRM_RATING FIRM_SEAT_COUNT * STAFF_SKILL +"},
        {"FIRM_RATING-FIRM_SEAT_COUNT-STAFF_SKILL", "FIRM_RATING FIRM_SEAT_COUNT - STAFF_SKILL -"},
        {"FIRM_RATING^FIRM_SEAT_COUNT^STAFF_SKILL", "FIRM_RATING FIRM_SEAT_COUNT ^ STAFF_SKILL ^"},
        {"FIRM_RATING<FIRM_SEAT_COUNT&&STAFF_SKILL>FIRM_DISH_COUNT||FIRM_NOISE_LEVEL",
         "FIRM_RATING FIRM_SEAT_COUNT < STAFF_SKILL FIRM_DISH_COUNT > && FIRM_NOISE_LEVEL ||"},
        {"(FIRM_RATING + 2) * 3", "FIRM_RATING 2. + 3. *"},
        {"cur_firm_rating > 10", "CUR_FIRM_RATING 10. >"},
        // A second decimal point ends the number's value.
        {"FIRM_RATING > 1.5.7", "FIRM_RATING 1.5 >"},
        {"((FIRM_RATING))", "FIRM_RATING"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so that rule 1 of the case before cannot count as a
        // duplicate.
        OpinionRes res;
        ParseResult r = parse(res, one_rule(c.expression));
        // Fatal on failure, because the next line dereferences rule 1.
        ASSERT_EQ(r.result, 0) << c.expression << r.messages;
        EXPECT_EQ(postfix(res.get(1)->conditions[0]), c.tokens) << c.expression;
    }
}

TEST(OpinionCompile, BadExpressionsAreRejectedWithTheirMessage) {
    struct Case {
        const char* expression;
        const char* message;
    } cases[] = {
        {"FIRM_RATING<-1", "Error: Illegal operator \"<-\"."},
        {"-1 < FIRM_RATING", "Error: Illegal expression."},
        {"FIRM_RATING 3", "Error: Illegal expression."},
        {"FIRM_RATING > 3a", "Error: Invalid character 'a' after number 3."},
        {"(FIRM_RATING > 3", "Error: 1 unmatched opening parenthesis."},
        {"FIRM_RATING > 3)", "Error: Unmatched closing parenthesis."},
        {"NO_SUCH_NAME > 3", "Error: Illegal operand \"NO_SUCH_NAME\"."},
        {"FIRM_RATING > 3 #", "Error: Unknown character '#'."},
        {"FIRM_RATING$ > 3", "Error: Invalid character '$' after identifer FIRM_RATING."},
        {"! FIRM_RATING", "Error: Illegal expression."},
        // Ending in an operator would take a value the evaluator never pushed.
        {"FIRM_RATING >", "Error: Illegal expression."},
        {"FIRM_RATING > 3 &&", "Error: Illegal expression."},
    };
    // Operator characters are read as one run, so "<-" is an unknown operator rather than a
    // less-than and a minus. With a space or not, a minus needs a left operand, which is why "-1 <
    // FIRM_RATING" fails as well.
    for (const Case& c : cases) {
        OpinionRes res;
        ParseResult r = parse(res, one_rule(c.expression));
        EXPECT_NE(r.result, 0) << c.expression;
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.expression << "\n" << r.messages;
        // The general message follows the specific one and is matched letter for letter, spelling
        // included.
        EXPECT_NE(r.messages.find("Error paring expression.\r\nLine 6"), std::string::npos) << c.expression;
    }
}

TEST(OpinionCompile, CountsBeyondASignedByteAreCompileErrors) {
    std::string long_expression = "FIRM_RATING";
    // One operand and 63 times an operand with its operator make 1 + 63 * 2 = 127 tokens, the most
    // a signed byte can count.
    for (int i = 0; i < 63; ++i) long_expression += " + 1";  // 127 tokens
    OpinionRes fits;
    EXPECT_EQ(parse(fits, one_rule(long_expression)).result, 0);
    EXPECT_EQ(fits.get(1)->conditions[0].token_count, 127);

    OpinionRes over;
    // One more addition brings two tokens, 129 in all, which would wrap to a negative count if it
    // were stored.
    ParseResult r = parse(over, one_rule(long_expression + " + 1"));
    EXPECT_NE(r.result, 0);
    EXPECT_NE(r.messages.find("Error: Expression too long"), std::string::npos) << r.messages;

    std::string many = "[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n";
    // The same limit for the conditions of one rule: 128 is the first count that no longer fits.
    // The shortest valid condition, a lone literal, keeps the text small.
    for (int i = 0; i < 128; ++i) many += "[STR]Dear.\n[SERIOUS]1\n[COND]1\n";
    OpinionRes too_many;
    r = parse(too_many, many);
    EXPECT_NE(r.result, 0);
    EXPECT_NE(r.messages.find("More than 127 sub-opinions"), std::string::npos) << r.messages;
}

TEST(OpinionCompile, RulesAreCheckedAndSorted) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]A\n[SERIOUS]1\n[COND]1\n[ID]2\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]B\n["
         "SERIOUS]1\n[COND]1\n[ID]2\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]C\n[SERIOUS]1\n[COND]1\n",
         "Error: Opinion id duplicated (id=2)."},
        {"[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]A\n[SERIOUS]1\n[COND]1\n[ID]3\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]B\n["
         "SERIOUS]1\n[COND]1\n",
         "Error: Opinion id missing (id=2)."},
        {"[ID]0\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]A\n[SERIOUS]1\n[COND]1\n", "Error: Illegal opinion id (id=0)."},
        {"[ID]1\n[CLASS]price\n", "Error: Invalid opinion class."},
        {"[ID]1\n[TYPE]NOISE\n", "Error: Invalid opinion type."},
        {"[CLASS]PRICE\n", "Error: Opinion id not found.\r\nLine 1"},
        // Line numbers count CR LF pairs: with bare line feeds they advance
        // every second line.
        {"[ID]1\n[COND]1\n", "Error: Opinion string not found.\r\nLine 1"},
        {"[ID]1\n[class]PRICE\n", "Error: Unknown format.\r\nLine 1\r\n[class]PRICE"},
        {"[ID]1\n[TYPE]PRICE\n[STR]A\n[SERIOUS]1\n[COND]1\n", "Error: Illegal class id (id=1)."},
        {"[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n", "Error: No sub-opinion for opinion (id=1)."},
        {"[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]A\n[SERIOUS]11\n[COND]1\n",
         "Error: Seriousness not between 1 and 10 (id=1)."},
        {"[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]A\n[SERIOUS]1\n", "Error: No condition for opinion (id=1)."},
        {"[ID]1\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]\n[SERIOUS]1\n[COND]1\n", "Error: Empty opinion string (id=1)."},
        {"[ID]1\n[STR]"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456"
         "789012345678901234567890123456789012345678901234567890X\n",
         "Error: Opinion name too long."},
    };
    // Ids must run from 1 without gaps or repeats: 1, 2, 2 is a duplicate, 1, 3 lacks 2, and 0 is
    // illegal. Keywords and class names are case-sensitive, unlike variable names in expressions.
    for (const Case& c : cases) {
        OpinionRes res;
        ParseResult r = parse(res, c.text);
        EXPECT_NE(r.result, 0) << c.text;
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.text << "\n" << r.messages;
    }

    // Out of order in the text, in order after the check; spaces collapsed;
    // a last line without a line break is not taken; CR LF lines count once.
    OpinionRes res;
    ParseResult r =
        parse(res,
              "// rules\r\n[ID]2\r\n[CLASS]PRICE\r\n[TYPE]PRICE\r\n[STR]B\r\n[SERIOUS]1\r\n[COND]1\r\n[ID]1\r\n["
              "CLASS]ENVIRON\r\n[TYPE]ENVIRON_VIEW\r\n[STR]  Nice    view,  really\r\n[SERIOUS]5\r\n[COND]1\r\n[STR]"
              "Plain\r\n[SERIOUS]2\r\n[COND]1\r\n[STR]Wow\r\n[SERIOUS]9\r\n[COND]1 \\\r\n   > 0\r\n[STR]Lost");
    ASSERT_EQ(r.result, 0) << r.messages;
    ASSERT_EQ(res.count, 2);
    const OpinionInfo* first = res.get(1);
    // Class and type names are stored as their numbers, here ENVIRON as 3 and ENVIRON_VIEW as 11.
    EXPECT_EQ(first->class_id, 3);
    EXPECT_EQ(first->type_id, 11);
    ASSERT_EQ(first->condition_count, 3);
    // Written as 5, 2, 9 and stored by rising seriousness. The unfinished "[STR]Lost" adds no
    // fourth condition.
    EXPECT_EQ(first->conditions[0].seriousness, 2);
    EXPECT_EQ(first->conditions[1].seriousness, 5);
    EXPECT_EQ(first->conditions[2].seriousness, 9);
    // Runs of spaces shrink to one inside the text, but the two leading spaces stay.
    EXPECT_STREQ(first->conditions[1].text, "  Nice view, really");
    // The backslash at the line's end joins the next line to it, so "1 \" and "> 0" compile as one
    // expression.
    EXPECT_EQ(postfix(first->conditions[2]), "1. 0. >");
    EXPECT_EQ(res.get(3), nullptr);
    EXPECT_EQ(res.get(0), nullptr);
}

// Calls the tool through its command-line entry point, with the input and output files in a
// temporary folder.
class OpinionToolTest : public testing::Test {
protected:
    int run(const std::string& input, const std::string& output) {
        // Local strings, because argv needs writable characters that last for the whole call.
        std::string self = "vantrello", tool = "OPINION";
        char* argv[] = {self.data(), tool.data(), const_cast<char*>(input.c_str()), const_cast<char*>(output.c_str())};
        testing::internal::CaptureStderr();
        int result = compile_opinion_file(4, argv);
        // Replaces the messages of the run before, so a test must look at them before it runs the
        // tool again.
        messages = testing::internal::GetCapturedStderr();
        return result;
    }
    TempDir tmp;
    std::string messages;
};

TEST_F(OpinionToolTest, OneRuleIsItsHandComputedBytes) {
    std::string in = tmp.write("rules.txt", one_rule("CUR_FIRM_RATING > 10"));
    ASSERT_EQ(run(in, tmp.file("out.res")), 0) << messages;
    std::string bytes = TempDir::read(tmp.file("out.res"));
    // The fixed part takes 168 bytes: 2 for the rule count, 9 for the rule's head, 1 for the
    // seriousness, 155 for the text field and 1 for the token count. Three tokens of 5 bytes each
    // make 183.
    ASSERT_EQ(bytes.size(), 183u);
    // The length is given because the bytes hold zeros, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(0, 11), std::string("\x01\x00\x01\x00\x01\x03\x00\x00\x00\x00\x01", 11));
    EXPECT_EQ(bytes[11], 5);  // seriousness
    EXPECT_STREQ(bytes.c_str() + 12, "Good food.");
    // Three tokens, each a code byte and a little-endian float. 0x23 is variable 17 (17 * 2 + 1)
    // with value 0, 0x1D is the literal with 10.0 stored as 00 00 20 41, and 0x0E is operator 7,
    // the greater-than sign.
    EXPECT_EQ(bytes.substr(167), std::string("\x03"
                                             "\x23\x00\x00\x00\x00"
                                             "\x1D\x00\x00\x20\x41"
                                             "\x0E\x00\x00\x00\x00",
                                             16));
    // The reader takes back what the tool wrote.
    OpinionRes back;
    back.read_bytes(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), "out.res");
    ASSERT_EQ(back.count, 1);
    EXPECT_EQ(postfix(back.get(1)->conditions[0]), "CUR_FIRM_RATING 10. >");
}

TEST_F(OpinionToolTest, AnErrorWritesNothingAndAnswersOne) {
    std::string in =
        tmp.write("rules.txt", one_rule("1") + "[ID]2\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]A\n[SERIOUS]1\n[COND]1\n" +
                                   "[ID]2\n[CLASS]PRICE\n[TYPE]PRICE\n[STR]B\n[SERIOUS]1\n[COND]1\n");
    // The repeated id shows up only once all rules are read, so the output file must not be opened
    // before the check has passed.
    EXPECT_EQ(run(in, tmp.file("out.res")), 1);
    EXPECT_NE(messages.find("Error: Opinion id duplicated (id=2)."), std::string::npos) << messages;
    EXPECT_FALSE(std::ifstream(tmp.file("out.res")).good());

    // A text of nothing but comments is no syntax error, yet it yields no rule and counts as a
    // failure too.
    EXPECT_EQ(run(tmp.write("empty.txt", "// nothing\n"), tmp.file("out.res")), 1);
    EXPECT_NE(messages.find("Error: No input read from"), std::string::npos) << messages;

    std::string self = "vantrello", tool = "OPINION";
    // Without the two file names the tool answers with its usage line.
    char* argv[] = {self.data(), tool.data()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(compile_opinion_file(2, argv), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Syntax: vantrello OPINION <inFileName> <outFileName>"),
              std::string::npos);
}

TEST_F(OpinionToolTest, TheSampleRulesCompileToTheSampleFileAndReadBack) {
    std::string source = sample_source_dir() + "/rules/opinion.txt";
    ASSERT_EQ(run(source, tmp.file("out.res")), 0) << messages;
    std::string bytes = TempDir::read(tmp.file("out.res"));
    // Two separate writers, the tool's compiler and the sample data generator, must agree byte for
    // byte on the same source.
    EXPECT_EQ(bytes, datagen::opinion_image(datagen::parse_opinion_text(TempDir::read(source))));

    OpinionRes res;
    res.read_bytes(reinterpret_cast<const u8*>(bytes.data()), u32(bytes.size()), "out.res");
    ASSERT_EQ(res.count, 53);
    // Indexed by class number from 1 to 4; place 0 is unused. The reader rejects class 5, so
    // class_id stays inside the array.
    bool classes[5] = {};
    for (i32 id = 1; id <= res.count; ++id) {
        const OpinionInfo* info = res.get(id);
        ASSERT_NE(info, nullptr);
        classes[info->class_id] = true;
        // get_condition counts from 1, hence n and n + 1. The rise must be strict: two conditions
        // of equal seriousness would fail here.
        for (i32 n = 1; n < info->condition_count; ++n)
            EXPECT_LT(info->get_condition(n)->seriousness, info->get_condition(n + 1)->seriousness);
    }
    EXPECT_TRUE(classes[1] && classes[2] && classes[3] && classes[4]);
    // The rules whose texts name the dish or the firm type, and the one that
    // names the judged staff member's job and name.
    for (i32 id : {9, 18, 26, 33}) {
        const char* text = res.get(id)->conditions[0].text;
        EXPECT_TRUE(std::strstr(text, "%1s")) << id;
        // Compares two truths, so it demands "%2s" in rule 33 and forbids it in the other three.
        EXPECT_EQ(std::strstr(text, "%2s") != nullptr, id == 33) << id;
    }

    // The game reads it from its resource folder; a reload replaces the rules.
    tmp.write("RESOURCE/OPINION.RES", bytes);
    // The resource path is relative, so the working directory has to change before the load.
    ScopedCwd cwd(tmp.path());
    opinion_res.load();
    // Adding to the rules instead of replacing them would give 106 here, not 53.
    opinion_res.load();
    EXPECT_EQ(opinion_res.count, 53);
    EXPECT_EQ(opinion_res.get(53)->id, 53);
    // opinion_res is a global, so it is emptied before the next test can see these rules.
    opinion_res.deinit();
    EXPECT_EQ(opinion_res.count, 0);
    EXPECT_EQ(opinion_res.get(1), nullptr);
}

TEST(OpinionRead, DamagedFilesAreFatalNamingTheFile) {
    // The smallest useful image, one rule with one condition of three tokens, so that each field
    // has a fixed offset.
    std::string good = datagen::opinion_image({{1, "PRICE", "PRICE", {{4, "Dear.", "FIRM_AVERAGE_FOOD_COST > 25"}}}});
    // Offsets: count 0, id 2, class 4, type 5, condition count 10, token
    // count 167, the tokens from 168 (an operand, a literal, ">" at 178).
    struct Case {
        const char* what;
        size_t offset;
        char value;
    } cases[] = {
        {"id 2 first", 2, 2},
        {"class 5", 4, 5},
        {"type 14", 5, 14},
        {"no conditions", 10, 0},
        {"no tokens", 167, 0},
        {"operand 101", 168, char(101 << 1 | 1)},
        {"operator 14", 178, char(14 << 1)},
    };
    // One byte is overwritten and the length stays right, so it takes a check of the value itself
    // to notice the damage.
    for (const Case& c : cases) {
        std::string bad = good;
        bad[c.offset] = c.value;
        // A damaged file ends the process, so gtest runs the read in a child process and compares
        // its exit code and stderr. The dots in the pattern match any character, whichever path
        // separator is printed.
        EXPECT_EXIT(
            {
                OpinionRes res;
                res.read_bytes(reinterpret_cast<const u8*>(bad.data()), u32(bad.size()), OpinionRes::kPath);
            },
            testing::ExitedWithCode(254), "RESOURCE.OPINION.RES is damaged")
            << c.what;
    }
    // The cuts fall inside the two-byte rule count, just before the condition count at offset 10,
    // and one byte short of the last token's end.
    for (size_t cut : {size_t(1), size_t(10), good.size() - 1}) {
        EXPECT_EXIT(
            {
                OpinionRes res;
                res.read_bytes(reinterpret_cast<const u8*>(good.data()), u32(cut), OpinionRes::kPath);
            },
            testing::ExitedWithCode(254), "RESOURCE.OPINION.RES is damaged")
            << cut;
    }
    // The rules themselves are intact here; the extra byte alone must make the file fatal, with a
    // message of its own.
    std::string longer = good + "x";
    EXPECT_EXIT(
        {
            OpinionRes res;
            res.read_bytes(reinterpret_cast<const u8*>(longer.data()), u32(longer.size()), OpinionRes::kPath);
        },
        testing::ExitedWithCode(254), "follow its last rule");
}

}  // namespace
