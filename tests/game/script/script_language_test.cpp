/*
 * Takes event scripts from raw text to running statements and checks each stage. The tokenizer is
 * first tried alone; then a text is compiled into a root whose status holds the report, and one
 * execute call on that root stands for one frame. Calls made by a running script land in a
 * RecordingVocabulary, whose frame number the test moves on by hand to let waited calls finish.
 * Memory checks take a counter before the step they watch and compare it afterwards, so the order
 * of those lines is part of the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "platform/msgbox.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/temp_dir.h"

namespace {

// ---- tokens ---------------------------------------------------------------

TEST(EventTokenizer, ClassifiesTokenTexts) {
    // `stored` is the text the token holds after classification, which differs from `text` where
    // quotes are taken off.
    struct Case {
        const char* text;
        i32 type;
        const char* stored;
    };
    // Keywords match in any case but keep their spelling. The start of a token settles numbers:
    // "5abc" is an int with its letters kept, and "1.2.3" is still a float. A string that ends in
    // a carriage return instead of a quote loses that last character, while a lone quote stays as
    // it is. "x1" is not a name, which is why "x1 = 2" fails to compile further down.
    const Case cases[] = {
        {"iNiT", STT_INIT, "iNiT"},
        {"-", STT_MINUS, "-"},
        {"-7", STT_INT, "-7"},
        {"-7.5", STT_FLOAT, "-7.5"},
        {"1.2.3", STT_FLOAT, "1.2.3"},
        {"5abc", STT_INT, "5abc"},
        {"\"\"", STT_STRING, ""},
        {"\"abc\"", STT_STRING, "abc"},
        {"\"abc\r", STT_STRING, "abc"},
        {"\"", STT_STRING, "\""},
        {"x1", STT_OTHER, "x1"},
        {"my_var", STT_NAME, "my_var"},
        {"<=", STT_LESS_EQUAL, "<="},
        {"||", STT_OR, "||"},
        {"xyz", STT_XYZ, "xyz"},
        {":", STT_COLON, ":"},
        {"Vector", STT_VECTOR_KEYWORD, "Vector"},
    };
    EventSystemTokenizer tokens;
    for (const Case& c : cases) {
        ScriptToken token{c.text, 0, 1};
        // Classifying changes the token in place, so both its type and its text are read only
        // after this call.
        tokens.classify_token(token);
        EXPECT_EQ(token.type, c.type) << c.text;
        EXPECT_STREQ(token.text, c.stored) << c.text;
    }
}

TEST(EventTokenizer, ReadsVectorsAndStopsAtTheEnd) {
    EventSystemTokenizer tokens;
    tokens.tokenize("XYZ(1, 2.5, 3) last");
    tokens.start();
    float v[3];
    // Reads from the XYZ keyword through the closing parenthesis and leaves the current token on
    // the one after it, here "last".
    tokens.read_vector(v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.5f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_STREQ(tokens.current()->text, "last");
    // Stepping past the final token throws and does not move, so the current token stays valid for
    // an error report.
    EXPECT_THROW(tokens.next(), ScriptError);
    EXPECT_STREQ(tokens.current()->text, "last");
}

// A long script: the token list grows by doubling (a handful of tracked
// blocks for 50,000 tokens, where growing by a fixed step made hundreds and
// copied the whole list each time), and every token keeps its own text and
// line, string literals without their quotes.
TEST(EventTokenizer, ALongScriptsTokensGrowByDoublingAndKeepTheirTexts) {
    constexpr int kLines = 10000;
    std::string text;
    for (int i = 0; i < kLines; ++i) text += "v" + std::to_string(i) + " = \"s" + std::to_string(i) + "\" + 1\n";
    EventSystemTokenizer tokens;
    // blocks_made counts every block ever made, freed ones included, so each list outgrown on the
    // way is part of the difference.
    const u64 made = mem.blocks_made();
    tokens.tokenize(text.c_str());
    EXPECT_LE(mem.blocks_made() - made, 12u);
    // Name, =, string, + and 1 on each line.
    ASSERT_EQ(tokens.token_count(), 5 * kLines);
    tokens.start();
    for (int i = 0; i < kLines; i += 999) {
        SCOPED_TRACE(i);
        while (tokens.line_counter < i + 1) tokens.next();
        EXPECT_STREQ(tokens.current()->text, ("v" + std::to_string(i)).c_str());
        EXPECT_EQ(tokens.current()->line, i + 1);
        // next() returns the token it moves to, so the current() check at the end looks at the
        // same string token as the next() just before it.
        EXPECT_EQ(tokens.next()->type, STT_ASSIGN);
        EXPECT_STREQ(tokens.next()->text, ("s" + std::to_string(i)).c_str());
        EXPECT_EQ(tokens.current()->type, STT_STRING);
    }
}

// ---- compile reports ---------------------------------------------------------

std::string report_of(const std::string& text) {
    // Holds back what a failing compile prints; callers judge by the returned status alone.
    testing::internal::CaptureStderr();
    bool compiled = true;
    ScriptRoot root = compile_script(text, &compiled);
    testing::internal::GetCapturedStderr();
    // A failed compile must leave no half-built tree. Other tests rely on this and take a child
    // count of 0 to mean that the text did not compile.
    if (!compiled) {
        EXPECT_EQ(root->child_count(), 0);
    }
    // The status is handed over only on failure, because a compile that works sets one too ("0
    // error(s), you're good to go!").
    return compiled ? "" : root->status.c_str();
}

TEST(ScriptCompile, ReportsTheFirstError) {
    EXPECT_EQ(report_of(""), "This script is too small to be valid.\nLine number: 1");
    // Once there is a token to blame, its type and its text without quotes follow the line number.
    EXPECT_EQ(report_of("\"t\""),
              "This script is too small to be valid.\nLine number: 1\nError token type: 3\nError token string: t");
    struct Case {
        const char* text;
        const char* message;
    };
    // Spacing matters in "( - 1 )": the minus stands alone as an operator with nothing on its
    // left, where "-1" would be one int token. "( 1 2 )" has two operands and no operator, and "(
    // 1 + )" an operator short of an operand. In "( ( 1 ) {" the one closing parenthesis ends the
    // inner group, so the parser meets the brace while still inside the outer expression.
    const Case cases[] = {
        {"start { }", "Must name script."},
        {"\"t\" EXIT", "Missing opening brace for Script block."},
        {"\"t\" { EXIT", "Unexpected end-of-file."},
        {"\"t\" { x1 = 2 }", "Token type does not correspond to a statement!"},
        {"\"t\" { ID { } }", "Expecting int after ID."},
        {"\"t\" { WAIT { EXIT } }", "Expecting '}' after Wait."},
        {"\"t\" { GOTO 1 }", "Expecting ':' after Goto."},
        {"\"t\" { IF ( 1 ) EXIT }", "Expecting { for the IF!"},
        {"\"t\" { FUNC(name) }", "Expecting a function name!"},
        {"\"t\" { FUNC(\"a\" 1) }", "Expecting ) at the end of a function."},
        {"\"t\" { INT a\n a 5 }", "Expecting = after Variable Name."},
        {"\"t\" { IF ( - 1 ) { } }", "Error: Illegal expression."},
        {"\"t\" { IF ( 1 2 ) { } }", "Error: Illegal expression."},
        {"\"t\" { IF ( 1 + ) { } }", "Error: Illegal expression."},
        {"\"t\" { IF ( ) { } }", "Error: Illegal expression."},
        {"\"t\" { IF ( ( 1 ) { } }", "Unrecognized entity in math expression!"},
        {"\"t\" { GOTO : XYZ(1 2 3) }", "Vector components must be seperated by a comma."},
        {"\"t\" { CHOICE { \"a\" EXIT } }", "Expecting '}' after Choice."},
    };
    for (const Case& c : cases) {
        const std::string report = report_of(c.text);
        // rfind from position 0 matches only at the start, so this compares the message and leaves
        // out the line number and token details that may follow.
        EXPECT_EQ(report.rfind(c.message, 0), 0u) << c.text << " gave " << report;
    }
}

TEST(ScriptCompile, LimitsTokenLength) {
    const std::string ok(350, 'a');
    const std::string long_one(351, 'a');
    // The long token stands after the script's closing brace and is still refused, so the limit
    // holds for the whole text and not just for the part that becomes statements.
    EXPECT_EQ(report_of("\"t\" { } " + long_one).rfind("String Length longer then MAX_STR_LEN 350", 0), 0u);
    testing::internal::CaptureStderr();
    // Starts false so that the check below can pass only if the compile sets it. It also shows
    // that an extra token after the closing brace is no error.
    bool compiled = false;
    compile_script("\"t\" { } " + ok, &compiled);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(compiled);
}

TEST(ScriptCompile, RefusesNestingDeeperThanTheLimit) {
    // Gives a well-formed script with `depth` IF blocks inside each other, so that depth is the
    // only thing that can be wrong with it.
    auto nested = [](int depth) {
        std::string text = "\"t\" { ";
        for (int i = 0; i < depth; ++i) text += "IF ( 1 ) { ";
        for (int i = 0; i < depth; ++i) text += "} ";
        return text + "}";
    };
    // One less than the limit has to compile; four times the limit has to be refused. The exact
    // depth at which refusal begins is not pinned here.
    EXPECT_EQ(report_of(nested(EventSystemTokenizer::kMaxNesting - 1)), "");
    EXPECT_EQ(report_of(nested(4 * EventSystemTokenizer::kMaxNesting)).rfind("Script nested too deeply.", 0), 0u);
    // Calls nested in arguments count towards the depth as blocks do. The text never closes them,
    // so the depth report has to come before the parser runs out of tokens.
    std::string calls = "\"t\" { FUNC(\"a\"";
    for (int i = 0; i < 4 * EventSystemTokenizer::kMaxNesting; ++i) calls += ", FUNC(\"a\"";
    EXPECT_EQ(report_of(calls).rfind("Script nested too deeply.", 0), 0u);
}

TEST(ScriptCompile, SecondCompileReplacesTheTree) {
    ScriptRoot root = compile_script("\"a\" { EXIT EXIT }");
    EXPECT_EQ(root->child_count(), 2);
    // Compiles into the same root without renew(): the two EXIT statements and the old name must
    // be gone, not added to.
    EXPECT_TRUE(root->compile("\"b\" { }"));
    EXPECT_EQ(root->child_count(), 0);
    EXPECT_STREQ(root->name.c_str(), "b");
    EXPECT_STREQ(root->status.c_str(), "0 error(s), you're good to go!");
    EXPECT_EQ(root->execute(SHK_NONE, nullptr), SR_DONE);
}

// A long script's tree is made in its root's arena: a few dozen tracked
// blocks however many statements (one or more per statement before), its
// bytes in proportion to the text, and nothing left once the root goes,
// with string values, variables, numbered blocks and the operand stacks a
// run makes.
TEST(ScriptCompile, ALongTreeTakesFewBlocksInProportionAndLeavesNone) {
    // Each round adds one numbered block with an assignment and an IF, so the tree grows in step
    // with `statements`.
    auto script = [](int statements) {
        std::string text = "\"t\" { INT total\n STRING s\n s = \"text\"\n";
        for (int n = 0; n < statements; ++n)
            text += "ID " + std::to_string(n) + " { total = ( total + " + std::to_string(n) +
                    " ) IF ( total > 1000 ) { total = 0 } }\n";
        return text + "}";
    };
    // block_count is the number of blocks alive now, unlike blocks_made, which only rises. The
    // first shows leaks, the second how many blocks a compile asked for.
    const i32 blocks_before = mem.block_count();
    i64 bytes[2] = {};
    u64 made[2] = {};
    for (int i = 0; i < 2; ++i) {
        const u64 before = mem.blocks_made();
        // The root lives inside the loop, so both trees are gone before the block count is
        // compared after it.
        ScriptRoot root = compile_script(script(i ? 4000 : 1000));
        made[i] = mem.blocks_made() - before;
        ASSERT_STREQ(root->status.c_str(), "0 error(s), you're good to go!");
        bytes[i] = root->tree_bytes();
        EXPECT_EQ(root->execute(SHK_NONE, nullptr), SR_DONE);
        // Variables are numbered from 1 in the order they are declared: total is 1, s is 2.
        EXPECT_STREQ(root->variable(2)->value_text(), "text");
    }
    EXPECT_EQ(mem.block_count(), blocks_before);
    EXPECT_LT(made[1], 100u);
    // 3000 more numbered blocks may cost fewer than 30 more memory blocks, which rules out a block
    // per statement.
    EXPECT_LT(made[1] - made[0], 30u);
    // Four times the statements should take about four times the bytes; the tolerance leaves room
    // for the part that does not grow.
    EXPECT_NEAR(double(bytes[1]) / double(bytes[0]), 4.0, 0.2);
}

// ---- compiling again into a kept root ------------------------------------------------

// What a compiled script does for its holder over a few frames: its name and
// status, each frame's result, the calls it made and its variables at the
// end.
std::string run_trace(ScriptStatementCompile& root, RecordingVocabulary& funcs, RecordingVocabulary& dialogs) {
    // Five frames outlast the longest wait in the scripts traced here, done_on_3, so the trace
    // also covers a restart after the end.
    constexpr int kFrames = 5;
    std::string trace = std::string(root.name.c_str()) + "|" + root.status.c_str() + "|";
    // The same two recorders serve the new root and the kept one, so calls left from the run
    // before would end up in this trace.
    funcs.calls.clear();
    dialogs.calls.clear();
    for (int frame = 1; frame <= kFrames; ++frame) {
        funcs.frame = dialogs.frame = frame;
        trace += std::to_string(root.execute(SHK_GAME, nullptr)) + " ";
    }
    for (const std::string& call : funcs.calls) trace += call + ",";
    for (const std::string& call : dialogs.calls) trace += "dialog " + call + ",";
    for (i32 n = 1; n <= root.variable_count(); ++n) {
        const ScriptStatementVariable* v = root.variable(n);
        trace += std::string(" ") + v->name.c_str() + "=";
        // A FLOAT also comes through here, as its raw four bytes printed as an integer, so two
        // traces match only if the floats are identical bit for bit.
        i32 bits = 0;
        if (const char* text = v->value_text())
            trace += text;
        else if (const float* p = v->value_vector())
            trace += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
        else if (v->value_bits(&bits))
            trace += std::to_string(bits);
    }
    return trace;
}

// A root made new and compiled again with a kept tokenizer, after other
// scripts went through both and after the same script ran in it, runs as a
// new root compiled with a new tokenizer does, shows the same messages, and
// the second time compiles without a block from the heap.
TEST(ScriptCompile, AKeptRootCompiledAgainRunsAsANewOne) {
    RecordingVocabulary funcs;
    RecordingVocabulary dialogs(1);
    // The order matters, since one root and one tokenizer go through all of these. Each failing
    // script is followed by one that must compile and run with nothing of the failure left behind.
    const std::string scripts[] = {
        // Variables of every type, expressions, a string that grows.
        "\"values\" { INT n\n FLOAT f\n STRING s\n VECTOR p\n n = ( n + 2 )\n f = ( f + 0.5 * n )\n"
        " s = ( s + \"ab\" )\n p = ( XYZ(1,2,3) + p )\n IF ( n > 6 ) { EXIT } }",
        // Failing in the tokenizer after a script of many lines: the line
        // reported is the new text's.
        "\"long\" { } " + std::string(351, 'a'),
        // INIT and RESET once per tree, a WAIT over calls.
        "\"once\" { INIT { FUNC(\"setup\") } RESET { FUNC(\"reset\") } WAIT { FUNC(\"done_on_3\", 1) } "
        "FUNC(\"after\") }",
        // Failing in an expression's parse, with its items on the scratch.
        "\"broken\" { INT a\n a = ( 1 + ( 2 ) + ) }",
        // Numbered blocks and GOTO.
        "\"jumps\" { INT k\n ID 1 { k = ( k + 1 ) IF ( k < 3 ) { GOTO : 1 } FUNC(\"left\", k) } "
        "ID 2 { FUNC(\"two\", k) EXIT } }",
        // A conversation: speaker, dialogue calls waited for, a choice.
        "\"talk\" { INT said\n SPEAKER : \"Nobody\" WAIT { DIALOG(\"done_on_2\", 4, \"Hello.\") } "
        "said = DIALOG(\"answer\") CHOICE { \"Yes\", \"No\" } FUNC(\"heard\", said) }",
    };
    // Both outlive the loop, so lines, tokens or statements that survive from one script would
    // show up in the next.
    EventSystemTokenizer tokens;
    ScriptRoot kept(mem_new<ScriptStatementCompile>());
    for (const std::string& text : scripts) {
        testing::internal::CaptureStderr();
        ScriptRoot fresh = compile_script(text);
        const std::string fresh_boxes = testing::internal::GetCapturedStderr();
        const std::string expected = run_trace(*fresh, funcs, dialogs);
        // The first round may still enlarge the kept buffers for this script; the second has to
        // make do with them.
        for (int round = 0; round < 2; ++round) {
            testing::internal::CaptureStderr();
            // Done before the heap counter starts, so only the compile itself is counted.
            kept->renew();
            HeapAllocations heap;
            const bool compiled = kept->compile(text.c_str(), tokens);
            // Read at once, because the string building in the checks below allocates too.
            const unsigned long made = heap.made();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), fresh_boxes) << text;
            EXPECT_EQ(run_trace(*kept, funcs, dialogs), expected) << text << ", round " << round;
            if (round == 1 && compiled) {
                EXPECT_EQ(made, 0u) << text;
            }
        }
    }
}

// ---- expressions ---------------------------------------------------------------

// Runs "IF <expression> { }" once; gives the IF's result and leaves the
// expression in `value`.
struct Evaluated {
    // What execute returned for the whole script, SR_FAILED if the expression refused its
    // operands.
    i32 result;
    i32 type;
    // The value's raw four bytes. `f` holds the same bytes read as a float, so `type` tells which
    // of the two means anything.
    i32 i;
    float f;
    std::string s;
    float v[3];
};

// The expression brings its own outer parentheses, as IF needs them.
Evaluated evaluate(const std::string& expression) {
    ScriptRoot root = compile_script("\"t\" { IF " + expression + " { } }");
    EXPECT_EQ(root->child_count(), 1) << expression << ": " << root->status.c_str();
    Evaluated e{};
    // The text did not compile and there is no IF to look into. The check above has already failed
    // the test, and a zeroed result avoids reading a missing child.
    if (!root->child_count()) return e;
    e.result = root->execute(SHK_NONE, nullptr);
    // The root's first child is the IF, and the IF's first child is its expression, which keeps
    // its value after the run.
    ScriptStatement* value = root->child(1)->child(1);
    e.type = value->value_type();
    value->value_bits(&e.i);
    std::memcpy(&e.f, &e.i, 4);
    if (const char* s = value->value_text()) e.s = s;
    if (const float* v = value->value_vector()) std::memcpy(e.v, v, sizeof e.v);
    return e;
}

TEST(ScriptExpression, ComputesByPrecedenceAndType) {
    struct Case {
        const char* text;
        i32 type;
        double value;
    };
    // Dividing two ints gives a float. Equal operators group from the left, powers included: 2 ^ 3
    // ^ 2 is 8 ^ 2 = 64, not 2 ^ 9 = 512. An int power stays an int, so 2 ^ -1 is 0 while 2.0 ^ -1
    // is 0.5. In "-10 ^ 21" the minus belongs to the number, so the odd power is negative and is
    // held at the lower end.
    const Case cases[] = {
        {"( 1 + 2 * 3 )", SVT_INT, 7},
        {"( ( 1 + 2 ) * 3 )", SVT_INT, 9},
        {"( 7 / 2 )", SVT_FLOAT, 3.5},
        {"( 7 - 2 - 1 )", SVT_INT, 4},
        {"( 2 ^ 3 ^ 2 )", SVT_INT, 64},
        {"( 2 ^ -1 )", SVT_INT, 0},
        {"( 2 ^ 10 )", SVT_INT, 1024},
        {"( 2.0 ^ -1 )", SVT_FLOAT, 0.5},
        {"( 1 < 2 && 3 > 4 )", SVT_INT, 0},
        {"( 1 < 2 || 3 > 4 )", SVT_INT, 1},
        {"( 1 + 1 == 2 )", SVT_INT, 1},
        {"( 1 + 0.5 )", SVT_FLOAT, 1.5},
        {"( \"ab\" < \"b\" )", SVT_INT, 1},
        {"( XYZ(1,2,3) == XYZ(1,2,3) )", SVT_INT, 1},
        // Integer arithmetic wraps; powers are held at the 32-bit ends.
        {"( 2147483647 + 1 )", SVT_INT, -2147483648.0},
        {"( 65536 * 65536 )", SVT_INT, 0},
        {"( -2147483647 - 2 )", SVT_INT, 2147483647},
        {"( 10 ^ 20 )", SVT_INT, 2147483647},
        {"( -10 ^ 21 )", SVT_INT, -2147483648.0},
    };
    for (const Case& c : cases) {
        const Evaluated e = evaluate(c.text);
        EXPECT_EQ(e.type, c.type) << c.text;
        // A double holds every 32-bit int and float exactly, so both kinds can be compared without
        // a tolerance.
        EXPECT_EQ(c.type == SVT_INT ? double(e.i) : double(e.f), c.value) << c.text;
    }
}

TEST(ScriptExpression, StringsVectorsAndRefusedPairs) {
    Evaluated e = evaluate("( \"ab\" + \"cd\" )");
    EXPECT_EQ(e.type, SVT_STRING);
    EXPECT_EQ(e.s, "abcd");
    e = evaluate("( XYZ(1,2,3) + XYZ(1,1,1) )");
    ASSERT_EQ(e.type, SVT_VECTOR);
    EXPECT_EQ(e.v[0], 2.0f);
    EXPECT_EQ(e.v[1], 3.0f);
    EXPECT_EQ(e.v[2], 4.0f);
    // These pairs compile, as evaluate() checks, and fail only when run: vectors add but do not
    // multiply, strings join but do not subtract, and an int does not mix with a string.
    for (const char* refused : {"( XYZ(1,2,3) * XYZ(1,1,1) )", "( \"ab\" - \"cd\" )", "( 1 + \"a\" )"})
        EXPECT_EQ(evaluate(refused).result, SR_FAILED) << refused;
}

// An expression inside a call's argument is parsed while the outer one is
// half read: each keeps its own operands and operators.
TEST(ScriptExpression, ExpressionsNestedInCallArgumentsKeepTheirOwnItems) {
    RecordingVocabulary calls;
    ScriptRoot root = compile_script(
        "\"t\" { INT a\n a = ( 10 * FUNC(\"f\", ( 2 + 3 * ( 4 - FUNC(\"g\", ( 7 )) ) )) - ( 1 + 1 ) ) }");
    ASSERT_EQ(root->child_count(), 1) << root->status.c_str();
    root->execute(SHK_GAME, nullptr);
    // g is called first with 7 and gives 1; f gets 2 + 3 * (4 - 1) and gives 2.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"g:7", "f:11"}));
    // A recorded call gives its place among the calls as its value, so f gives 2, and a becomes 10
    // * 2 - (1 + 1) = 18.
    i32 a = 0;
    ASSERT_TRUE(root->find_variable("a")->value_bits(&a));
    EXPECT_EQ(a, 10 * 2 - 2);
}

TEST(ScriptExpression, ReadsVariablesOnEveryRunWithoutAllocating) {
    ScriptRoot root = compile_script("\"t\" { INT n\n n = ( n + 1 ) IF ( n * 2 + 1 - 1 > 6 ) { EXIT } }");
    ASSERT_EQ(root->child_count(), 2);
    // The first run makes the operand stacks, so it stays outside the count. Variables keep their
    // values between runs: n is 1 after this one.
    root->execute(SHK_NONE, nullptr);
    const u64 blocks = mem.blocks_made();
    HeapAllocations heap;
    for (int frame = 2; frame <= 3; ++frame) EXPECT_EQ(root->execute(SHK_NONE, nullptr), SR_DONE);
    EXPECT_EQ(root->execute(SHK_NONE, nullptr), SR_EXIT);  // n is 4: 8 > 6
    EXPECT_EQ(mem.blocks_made(), blocks);
    EXPECT_EQ(heap.made(), 0u);
}

// ---- flow -----------------------------------------------------------------------

TEST(ScriptFlow, WaitStartsCallsOnceAndPollsUntilAllFinish) {
    RecordingVocabulary calls;
    ScriptRoot root = compile_script(
        "\"t\" { INIT { FUNC(\"setup\") } WAIT { FUNC(\"done_on_1\", 1) FUNC(\"done_on_4\", 2) } FUNC(\"after\") }");
    ASSERT_EQ(root->child_count(), 3) << root->status.c_str();
    std::vector<i32> results;
    // The script is run once a frame. The loop leaves the frame at 5, and the restart below
    // depends on that.
    for (calls.frame = 1; calls.frame <= 4; ++calls.frame) results.push_back(root->execute(SHK_GAME, nullptr));
    EXPECT_EQ(results, (std::vector<i32>{SR_WAIT, SR_WAIT, SR_WAIT, SR_DONE}));
    // done_on_1 is over in the first frame, yet the WAIT holds until done_on_4 is over too. Each
    // appears once, so polling does not make the call again.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"setup", "done_on_1:1", "done_on_4:2", "after"}));
    // The next frame starts the script again, without its INIT.
    root->execute(SHK_GAME, nullptr);
    // In frame 5 both waited calls finish at once, so the whole script runs in one go and adds
    // three calls to the first four. An INIT run again would make it eight.
    EXPECT_EQ(calls.calls.size(), 7u);
    EXPECT_EQ(calls.calls[4], "done_on_1:1");
}

TEST(ScriptFlow, ArgumentsRunLastFirstAndCallsGiveValues) {
    RecordingVocabulary calls;
    ScriptRoot root = compile_script(
        "\"t\" { INT a\n a = FUNC(\"outer\", 5, FUNC(\"inner_b\"), FUNC(\"inner_a\")) "
        "FUNC(\"show\", a) }");
    root->execute(SHK_GAME, nullptr);
    // The last argument is worked out first: inner_a gives 1, inner_b gives 2 and outer gives 3,
    // which is the value show receives through a.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"inner_a", "inner_b", "outer:5", "show:3"}));
}

TEST(ScriptFlow, GotoFindsBlocksAndFailsWithoutOne) {
    RecordingVocabulary calls;
    // The target is worked out when the jump runs: a is 7, so control passes over block 3 and
    // lands in block 7.
    ScriptRoot root = compile_script(
        "\"t\" { INT a\n a = 7 GOTO : a FUNC(\"skipped\") ID 3 { FUNC(\"three\") } "
        "ID 7 { FUNC(\"seven\") EXIT } }");
    EXPECT_EQ(root->execute(SHK_GAME, nullptr), SR_EXIT);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"seven"}));

    calls.calls.clear();
    ScriptRoot missing = compile_script("\"t\" { GOTO : 9 FUNC(\"after\") }");
    // A jump without a target does not stop the script. The call after it still runs, and the
    // failure shows in the frame's result.
    EXPECT_EQ(missing->execute(SHK_GAME, nullptr), SR_FAILED);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"after"}));
}

TEST(ScriptFlow, GotoOutOfNestedBlocksRewindsThem) {
    RecordingVocabulary calls;
    // The first frame stops in the WAIT. In the second the jump leaves the IF and block 1
    // together, so "never" is not reached.
    ScriptRoot root = compile_script(
        "\"t\" { ID 1 { FUNC(\"a\") WAIT { FUNC(\"done_on_2\") } IF ( 1 ) { GOTO : 2 } FUNC(\"never\") } "
        "ID 2 { FUNC(\"b\") } }");
    EXPECT_EQ(root->execute(SHK_GAME, nullptr), SR_WAIT);
    calls.frame = 2;
    EXPECT_EQ(root->execute(SHK_GAME, nullptr), SR_DONE);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"a", "done_on_2", "b"}));
    // Block 1 was rewound by the jump: the next frame starts it from its top.
    calls.calls.clear();
    root->execute(SHK_GAME, nullptr);
    EXPECT_EQ(calls.calls.front(), "a");
}

TEST(ScriptFlow, EndlessJumpsWaitForTheNextFrame) {
    RecordingVocabulary calls;
    ScriptRoot root = compile_script("\"t\" { ID 1 { FUNC(\"tick\") GOTO : 1 } }");
    EXPECT_EQ(root->execute(SHK_GAME, nullptr), SR_WAIT);
    const size_t first_frame = calls.calls.size();
    // One tick for the first pass and one more after each allowed jump. The next jump is put off,
    // and execute returns SR_WAIT instead of looping forever.
    EXPECT_EQ(first_frame, size_t(ScriptStatementCompile::kMaxJumpsPerExecute + 1));
    root->execute(SHK_GAME, nullptr);
    // Each frame gets the full number of jumps again.
    EXPECT_EQ(calls.calls.size(), 2 * first_frame);
}

TEST(ScriptFlow, ConditionsAndScopes) {
    RecordingVocabulary calls;
    // The inner a hides the outer one only within block 5, so the outer a is still 1 afterwards,
    // and "A" finds it because names ignore case. The CHOICE, WAIT and SPEAKER at the end must not
    // hold the script up.
    ScriptRoot root = compile_script(
        "\"t\" { INT a\n a = 1 ID 5 { INT a\n a = 2 FUNC(\"inner\", a) } FUNC(\"outer\", A) "
        "IF ( 0 ) { FUNC(\"no\") } IF ( \"\" ) { FUNC(\"no\") } IF ( 0.0 ) { FUNC(\"no\") } "
        "IF ( \"x\" ) { FUNC(\"yes\") } CHOICE { } WAIT { } SPEAKER : \"Nobody\" }");
    ASSERT_GT(root->child_count(), 0) << root->status.c_str();
    EXPECT_EQ(root->execute(SHK_GAME, nullptr), SR_DONE);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"inner:2", "outer:1", "yes"}));
}

TEST(ScriptValues, AssignmentsCopyBitsOrFail) {
    ScriptRoot root = compile_script("\"t\" { INT i\n FLOAT f\n STRING s\n i = 1.5 f = 2 s = \"x\" }");
    EXPECT_EQ(root->execute(SHK_NONE, nullptr), SR_DONE);
    i32 bits = 0;
    root->find_variable("I")->value_bits(&bits);
    // No conversion takes place: 1.5 is 0x3FC00000 as a float, which reads as 1069547520. In the
    // same way f holds the bits of the int 2, not 2.0.
    EXPECT_EQ(bits, 1069547520);
    root->find_variable("f")->value_bits(&bits);
    EXPECT_EQ(bits, 2);
    // A string or vector does not fit a four-byte variable, nor an int a
    // string: each is a run-time failure that leaves the variable alone.
    for (const char* text : {"\"t\" { INT i\n i = \"long text\" }", "\"t\" { FLOAT f\n f = XYZ(1,2,3) }",
                             "\"t\" { STRING s\n s = 4 }", "\"t\" { missing = 4 }"}) {
        ScriptRoot bad = compile_script(text);
        // SR_FAILED also shows that these texts compiled, even the one assigning to an undeclared
        // name, which is looked up only when the script runs.
        EXPECT_EQ(bad->execute(SHK_NONE, nullptr), SR_FAILED) << text;
    }
}

// ---- included scripts ------------------------------------------------------------

class ScriptInclude : public testing::Test {
protected:
    void SetUp() override {
        // The call after EXIT would be recorded if EXIT did not end the included script.
        dir.write("SCRIPT/RPG/part.txt", "\"part\" { FUNC(\"in_part\") EXIT FUNC(\"never\") }");
        dir.write("SCRIPT/RPG/self.txt", "\"self\" { SCRIPT(\"self.txt\") }");
        dir.write("SCRIPT/RPG/broken.txt", "\"broken\" { EXIT");
        dir.write("secret.txt", "\"secret\" { }");
    }
    // Gives the root's status, a bar, and then whatever was printed during the compile, so an
    // error inside an included script can be told from one in the including script. The root goes
    // to `out` if the caller wants to run it.
    std::string compile_report(const std::string& text, ScriptRoot* out = nullptr) {
        testing::internal::CaptureStderr();
        ScriptRoot root = compile_script(text);
        const std::string boxes = testing::internal::GetCapturedStderr();
        // Copied before the root is moved away, since the status belongs to it.
        std::string report = root->status.c_str();
        if (out) *out = std::move(root);
        return report + "|" + boxes;
    }

    // Has to be declared before `cwd`, which is built from its path and is destroyed first.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(ScriptInclude, ExitEndsOnlyTheIncludedScript) {
    RecordingVocabulary calls;
    ScriptRoot root;
    compile_report("\"t\" { SCRIPT(\"part.txt\") FUNC(\"after\") }", &root);
    // SR_DONE and not SR_EXIT: the included EXIT does not reach the including script, which goes
    // on to its next call.
    EXPECT_EQ(root->execute(SHK_GAME, nullptr), SR_DONE);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"in_part", "after"}));
}

TEST_F(ScriptInclude, RefusesBadNamesCyclesAndMissingFiles) {
    // A name with a folder or drive part gets the same report as a file that does not exist, even
    // when it stays below the script folder, as "sub/part.txt" does.
    for (const char* name : {"missing.txt", "../secret.txt", "..\\\\secret.txt", "sub/part.txt", "C:part.txt"}) {
        const std::string report = compile_report(std::string("\"t\" { SCRIPT(\"") + name + "\") }");
        EXPECT_EQ(report.rfind("Cannot open script", 0), 0u) << name << ": " << report;
    }
    // The cycle is refused inside the include; the including script keeps
    // an empty copy and compiles.
    const std::string report = compile_report("\"t\" { SCRIPT(\"self.txt\") }");
    // The report begins with the including script's own status, so success at the start and the
    // cycle message further on can both hold.
    EXPECT_EQ(report.rfind("0 error(s)", 0), 0u) << report;
    EXPECT_NE(report.find("Script includes itself."), std::string::npos) << report;
    const std::string broken = compile_report("\"t\" { SCRIPT(\"broken.txt\") }");
    EXPECT_NE(broken.find("Unexpected end-of-file."), std::string::npos) << broken;
}

}  // namespace
