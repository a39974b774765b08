// Morph keyframe scripts: reading a line (limits, clamps, merging names),
// writing one however long, merging two tracks with the interpolation at
// the other track's times, the INTRO tool on files the test writes, and a
// unit playing a keyframe list on the clock.
#include "game/units/unit_morph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app/entry.h"
#include "tests/game/units/unit_fixture.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

// Holds its own copy of a keyframe entry's name and weight, so expected entries can be written as
// brace lists and compared as whole vectors. The entry's kind is left out here and checked on its
// own.
struct Entry {
    std::string name;
    float weight;
};

// Copies the slots below count and ignores the rest, so whatever lies past the end of the list
// cannot affect a comparison.
std::vector<Entry> entries_of(const MorphKeyframe& k) {
    std::vector<Entry> out;
    for (i32 i = 0; i < k.count; ++i) out.push_back({k.entries[i].name, k.entries[i].weight});
    return out;
}

// Names compare by case and weights without a tolerance. The expected weights are whole numbers,
// which a float holds exactly, and a merged entry has to keep its first spelling ("a", not "A").
bool operator==(const Entry& a, const Entry& b) { return a.name == b.name && a.weight == b.weight; }

// The string is built from the length format returns, not from a terminator, and it includes the
// closing \r\n.
std::string line_of(const MorphKeyframe& k) {
    char text[MorphKeyframe::kMaxWrittenLine + 1];
    const i32 n = k.format(text);
    return std::string(text, size_t(n));
}

std::string lines_of(const MorphKeyframeList& list) {
    std::string out;
    // The list counts from 1, so the loop runs up to and including count(). The lines bring their
    // own line ends and are simply joined.
    for (i32 i = 1; i <= list.count(); ++i) out += line_of(*list.get(i));
    return out;
}

// A list from lines, as the tool reads a file.
void fill(MorphKeyframeList& list, std::initializer_list<const char*> lines) {
    // One keyframe serves all the lines, which relies on parse replacing what the line before left
    // in it. Lines that fail to parse, and those that parse without being valid, are dropped
    // silently.
    MorphKeyframe k;
    for (const char* line : lines)
        if (k.parse(line) && k.is_valid()) list.join(k);
}

TEST(MorphKeyframeRead, LinesByTheRules) {
    // Parsed and valid are separate answers: a zero weight or an empty name still parses but makes
    // the keyframe invalid. Repeated names add up under the first spelling, so a[30]|A[50] gives
    // 80, and a[70]|a[70] stops at 100 instead of 140. The 26-letter name keeps its first 20
    // letters.
    struct Case {
        const char* line;
        bool parsed, valid;
        float time;
        std::vector<Entry> entries;
    } cases[] = {
        {"1.5s,mouth_a|EXsmile[40]", true, true, 1.5f, {{"mouth_a", 100}, {"EXsmile", 40}}},
        {"", false, false, 0, {}},
        {"/1s,mouth_a", false, false, 0, {}},
        {"1s mouth_a", false, false, 0, {}},
        {"2S,mouth_a", true, true, 2, {{"mouth_a", 100}}},
        {"1s,mouth_a[0]", true, false, 1, {{"mouth_a", 0}}},
        {"1s,mouth_a[30", true, true, 1, {{"mouth_a", 30}}},
        {"1s,a[30]|A[50]|b", true, true, 1, {{"a", 80}, {"b", 100}}},
        {"1s,a[250]|b[-5]", true, false, 1, {{"a", 100}, {"b", 0}}},
        {"1s,a[70]|a[70]", true, true, 1, {{"a", 100}}},
        {"1s,a|", true, false, 1, {{"a", 100}, {"", 100}}},
        {"soon s,a", true, true, 0, {{"a", 100}}},
        {"1e999s,a", false, false, 0, {}},
        {"0.25s,abcdefghijklmnopqrstuvwxyz[10]", true, true, 0.25f, {{"abcdefghijklmnopqrst", 10}}},
    };
    for (const Case& c : cases) {
        MorphKeyframe k;
        EXPECT_EQ(k.parse(c.line), c.parsed) << c.line;
        EXPECT_EQ(k.is_valid(), c.valid) << c.line;
        EXPECT_EQ(k.time, c.time) << c.line;
        EXPECT_EQ(entries_of(k), c.entries) << c.line;
    }
}

TEST(MorphKeyframeRead, KindsAndTheLimitOfTwentyFiveNames) {
    MorphKeyframe k;
    ASSERT_TRUE(k.parse("1s,ex_brow|mouth_a"));
    EXPECT_EQ(k.first_kind(), 2) << "EX in any case marks an expression";
    EXPECT_EQ(k.entries[1].kind, 1);

    std::string line = "3s,";
    // Thirty names, n0 to n29, with no bar after the last one, because a trailing bar would add an
    // entry with an empty name, as in the "1s,a|" case.
    for (int i = 0; i < 30; ++i) line += "n" + std::to_string(i) + (i < 29 ? "|" : "");
    ASSERT_TRUE(k.parse(line.c_str()));
    EXPECT_EQ(k.count, 25) << "entries past the 25th are not read";
    EXPECT_EQ(std::string(k.entries[24].name), "n24");
    EXPECT_EQ(k.add_entry("another", 10), -1) << "a full keyframe keeps its 25";
    // Case is ignored, so N3 merges into n3 at 0-based index 3 and the answer is 4. Merging needs
    // no free slot, which is why it works on a full keyframe.
    EXPECT_EQ(k.add_entry("N3", 10), 4) << "a merged name answers its 1-based index";
    EXPECT_EQ(k.count, 25);

    k.clear();
    EXPECT_EQ(k.first_kind(), 0);
    EXPECT_EQ(k.add_entry("a", 10), 0) << "an appended name answers its 0-based index";
    EXPECT_EQ(k.add_entry("b", 10), 1);
    // The answer 1 here means "merged into the first entry", while the 1 just above means
    // "appended as the second". A caller that must tell them apart has to compare count before and
    // after.
    EXPECT_EQ(k.add_entry("a", 10), 1);
}

TEST(MorphKeyframeWrite, TheWholeLineHoweverLong) {
    MorphKeyframe k;
    ASSERT_TRUE(k.parse("1.5s,mouth_a|EXsmile[40.7]"));
    // A weight of 100 is written without brackets, and a fraction is cut rather than rounded: 40.7
    // becomes 40.
    EXPECT_EQ(line_of(k), "1.50s,mouth_a|EXsmile[40]\r\n");

    // Twenty-five full names with weights run far past the 400 characters a
    // short text holds.
    k.clear();
    k.time = 1234.5f;
    std::string expected = "1,234s,";
    // Each name is 18 equal letters and two digits, 20 characters in all, and the letters differ
    // so nothing merges. The line comes to 7 + 25 * 24 + 24 bars + 2 = 633 characters.
    for (int i = 0; i < 25; ++i) {
        const std::string name = std::string(18, char('a' + i)) + std::to_string(10 + i);
        k.add_entry(name.c_str(), 55.5f);
        expected += name + "[55]" + (i < 24 ? "|" : "\r\n");
    }
    ASSERT_GT(expected.size(), 600u);
    EXPECT_EQ(line_of(k), expected);
}

TEST(MorphKeyframeMerge, EachTrackTakesTheOthersWeightsBetweenItsKeyframes) {
    MorphKeyframeList speech, expression, out;
    fill(speech, {"0s,mouth_a", "2s,mouth_o"});
    fill(expression, {"1s,EXsmile"});
    // At 1 s, halfway from 0 s to 2 s, mouth_a falls from 100 to 50 and mouth_o rises from 0 to
    // 50, a missing name counting as 0. The lone smile has no second keyframe to mix with, so the
    // lines at 0 s and 2 s gain nothing.
    merge_morph_keyframes(speech, expression, out);
    EXPECT_EQ(lines_of(out), "0.00s,mouth_a\r\n1.00s,mouth_a[50]|mouth_o[50]|EXsmile\r\n2.00s,mouth_o\r\n");

    // Weights of a name in both neighbours mix; a quarter of the way along.
    MorphKeyframeList mixed, smile;
    fill(mixed, {"0s,mouth_a[80]", "4s,mouth_a[40]|mouth_o[20]"});
    fill(smile, {"1s,EXsmile[60]"});
    // At 1 s of 4, mouth_a is 80 + (40 - 80) / 4 = 70 and mouth_o is 0 + 20 / 4 = 5. The same out
    // list is used again, so the merge has to replace its old contents.
    merge_morph_keyframes(mixed, smile, out);
    EXPECT_EQ(lines_of(out),
              "0.00s,mouth_a[80]\r\n1.00s,mouth_a[70]|mouth_o[5]|EXsmile[60]\r\n4.00s,mouth_a[40]|mouth_o[20]\r\n");
}

TEST(MorphKeyframeMerge, NoInterpolationAtAnEqualTimeOrWithoutBothNeighbours) {
    MorphKeyframeList a, b, out;
    fill(a, {"0s,mouth_a", "2s,mouth_o"});
    fill(b, {"2s,EXsmile", "3s,EXfrown"});
    merge_morph_keyframes(a, b, out);
    EXPECT_EQ(lines_of(out), "0.00s,mouth_a\r\n2.00s,mouth_o|EXsmile\r\n3.00s,EXfrown\r\n");

    // Keyframes of the same kind are passed over.
    MorphKeyframeList c;
    // mouth_e falls halfway between the two keyframes of a but is a mouth shape like them, so it
    // comes out without a share of mouth_a or mouth_o.
    fill(c, {"1s,mouth_e"});
    merge_morph_keyframes(a, c, out);
    EXPECT_EQ(lines_of(out), "0.00s,mouth_a\r\n1.00s,mouth_e\r\n2.00s,mouth_o\r\n");
}

TEST(MorphKeyframeList, SameTimesMergeAndOthersGoInTimeOrder) {
    MorphKeyframeList list;
    fill(list, {"2s,c", "1s,a[30]", "3s,d", "1s,a[50]|b", "0.5s,z"});
    EXPECT_EQ(lines_of(list), "0.50s,z\r\n1.00s,a[80]|b\r\n2.00s,c\r\n3.00s,d\r\n");
}

class IntroToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two tracks, as their authors would write them.
        dir.write("speech.TXT", "// the speech track\r\n0s,mouth_a\r\n\r\n2s,mouth_o\r\n");
        // The last two lines must leave no trace in the result: one does not parse, and the other
        // parses but has a weight of 0.
        dir.write("Expr.txt", "1s,EXsmile\r\nno keyframe here\r\n1.5s,EXwink[0]\r\n");
    }
    // The arguments are taken by value because argv points into these strings, which must outlive
    // the call. There is no program name in front, so argv[0] is the first track. The working
    // directory is the temporary one during the run, since the tool opens its files by relative
    // name.
    int run(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        ScopedCwd cwd(dir.path());
        testing::internal::CaptureStderr();
        const int result = run_intro_tool(int(argv.size()), argv.data());
        messages = testing::internal::GetCapturedStderr();
        return result;
    }
    std::string written() const { return TempDir::read(dir.file("INTRO.TXT")); }

    TempDir dir;
    std::string messages;
};

TEST_F(IntroToolTest, MergesTheTwoNamedFilesIntoIntroTxt) {
    // "speech" gains ".TXT"; "Expr.txt" has it already, in another case.
    ASSERT_EQ(run({"speech", "Expr.txt"}), 0) << messages;
    EXPECT_EQ(written(), "0.00s,mouth_a\r\n1.00s,mouth_a[50]|mouth_o[50]|EXsmile\r\n2.00s,mouth_o\r\n");
}

TEST_F(IntroToolTest, AWrongCountOrAMissingFileWritesNothing) {
    EXPECT_EQ(run({"speech"}), 1);
    EXPECT_NE(messages.find("Error: Illegal number of arguments: 1\r\nexpecting 2 arguments only."), std::string::npos)
        << messages;
    EXPECT_EQ(run({"speech", "Expr.txt", "more"}), 1);
    EXPECT_EQ(run({"speech", "nowhere"}), 1);
    EXPECT_NE(messages.find("Error: File not found: nowhere.TXT"), std::string::npos) << messages;
    EXPECT_EQ(run({"speech", std::string(300, 'x')}), 1);
    // The first track was readable in some of these runs, so the output must not be created before
    // both inputs are known to be good.
    EXPECT_FALSE(plat::file_exists(dir.file("INTRO.TXT").c_str()));
}

TEST_F(IntroToolTest, TheCommandLineRunsItWithTheArgumentsAfterItsName) {
    // The hook is a global, so it is set for this test and cleared again below. The exit code
    // starts at -1 to show that the tool's own result of 0 was stored.
    intro_tool = run_intro_tool;
    std::string program = "vantrello", tool = "Intro", a = "speech", b = "Expr";
    char* argv[] = {program.data(), tool.data(), a.data(), b.data(), nullptr};
    int exit_code = -1;
    {
        ScopedCwd cwd(dir.path());
        EXPECT_EQ(run_command_line_tool(4, argv, &exit_code), 0);
    }
    intro_tool = nullptr;
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(written(), "0.00s,mouth_a\r\n1.00s,mouth_a[50]|mouth_o[50]|EXsmile\r\n2.00s,mouth_o\r\n");
}

class UnitMorphTest : public UnitTest {};

TEST_F(UnitMorphTest, KeyframesShowInTheirWindowsAndALoopStartsAgain) {
    Unit* unit = place(UNIT_PLAYER, plain_floor(8, 8), 2, 2);
    MorphKeyframeList list;
    fill(list, {"0s,a", "1s,b[50]", "2s,c"});
    unit->set_morph_keyframes(list);
    EXPECT_EQ(unit->morph_weight("c"), 1.0f) << "unstamped, the last keyframe shows";
    EXPECT_EQ(unit->morph_weight("a"), 0.0f);

    unit->morph_start();
    std::vector<std::string> shown;
    // The first sample falls at 0.25 s, so the first round shows a for three ticks. The second
    // round begins on a tick and shows it for four, which puts b at the 17th tick, 4.25 s.
    for (i32 i = 0; i < 17; ++i) {
        tick(unit);  // 250 ms each
        const MorphKeyframe* k = unit->morph_keyframe();
        shown.push_back(k ? k->entries[0].name : "-");
    }
    // From 0.25 s: a (played out), b from 1 s, c from 2 s, then the loop
    // starts again at 3.25 s.
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "a", "a", "b", "b", "b", "b", "c", "c", "c", "c", "c", "a", "a",
                                               "a", "a", "b"}));
    EXPECT_EQ(unit->morph_weight("B"), 0.5f);
    EXPECT_EQ(unit->morph_weight("a"), 0.0f);

    unit->morph_end();
    // Twenty ticks are 5 s, longer than a whole round of the list, so the c seen afterwards is the
    // resting keyframe and not a passing window.
    for (i32 i = 0; i < 20; ++i) tick(unit);
    EXPECT_EQ(unit->morph_weight("c"), 1.0f) << "ended, the last keyframe stays";
    EXPECT_FALSE(unit->flags & Unit::FLAG_MORPHING);
}

}  // namespace
