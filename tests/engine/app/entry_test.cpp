/*
 * Checks the first decisions of the program's start: whether the command line names a tool or
 * starts the game, whether another instance already holds the lock, where the save folder goes,
 * and how the text is split into tokens. run_command_line_tool answers 1 when the game should
 * start and 0 when a tool has done its work, while a tool that is not available ends the process.
 * The entry tests share the global user_folder_path and set it to empty around their runs.
 */
#include "engine/app/entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets VANTRELLO_DOCUMENTS for one test and restores it after.
class Documents {
public:
    // The old value is copied before setenv, which may make the pointer from getenv invalid. The
    // flag tells a variable that was not set from one that was set to an empty text.
    explicit Documents(const std::string& path) {
        const char* old_value = std::getenv("VANTRELLO_DOCUMENTS");
        had = old_value != nullptr;
        if (had) old = old_value;
        setenv("VANTRELLO_DOCUMENTS", path.c_str(), 1);
    }
    ~Documents() {
        if (had)
            setenv("VANTRELLO_DOCUMENTS", old.c_str(), 1);
        else
            unsetenv("VANTRELLO_DOCUMENTS");
    }

private:
    bool had = false;
    std::string old;
};

int run_tool(const char* first, const char* second = nullptr) {
    char program[] = "vantrello";
    char* argv[4] = {program, const_cast<char*>(first), const_cast<char*>(second), nullptr};
    // argc counts only the arguments given, so a null first argument is the bare program name with
    // argc 1. The unused slots stay null, as argv requires.
    int argc = first ? (second ? 3 : 2) : 1;
    return run_command_line_tool(argc, argv);
}

TEST(CommandLineTools, EveryToolNameInAnyCaseEndsTheProcess) {
    // Earlier tests in this binary leave the network service thread running;
    // a forked child would see its memory as leaked, so the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* names[][2] = {
        {"INTRO", "intro"},
        {"OPINION", "Opinion"},
        {"SCRIPT", "script"},
        {"SCRIPT_DIFF", "Script_Diff"},
        {"CHECKLOCALIZE", "checkLocalize"},
        {"TESTSCRIPT", "testscript"},
    };
    for (auto& name : names) {
        // The message carries the upper-case name whatever case was typed, so "Opinion" must still
        // report OPINION.
        std::string pattern = std::string("Vantrello 2: The ") + name[0] + " tool is not available";
        EXPECT_EXIT(run_tool(name[1], "in.txt"), ::testing::ExitedWithCode(254), pattern) << name[1];
    }
}

// The OPINION tool's own answer becomes the process's exit code.
int opinion_answer = 0;
int last_opinion_argc = 0;
int fake_opinion_compiler(int argc, char**) {
    last_opinion_argc = argc;
    return opinion_answer;
}

TEST(CommandLineTools, TheOpinionCompilerAnswersTheExitCode) {
    opinion_compiler = fake_opinion_compiler;
    for (int answer : {0, 1}) {
        opinion_answer = answer;
        char program[] = "vantrello", tool[] = "opinion", in[] = "rules.txt", out[] = "out.res";
        char* argv[] = {program, tool, in, out, nullptr};
        // The starting value of -1 is neither of the answers, so the check proves that the code
        // was written. The compiler gets the whole command line, program and tool name included,
        // hence argc 4.
        int exit_code = -1;
        EXPECT_EQ(run_command_line_tool(4, argv, &exit_code), 0);
        EXPECT_EQ(exit_code, answer);
        EXPECT_EQ(last_opinion_argc, 4);
    }
    opinion_compiler = nullptr;
}

// Tool names must match as a whole: "SCRIPTS" begins with a tool name but still starts the game,
// and so does an empty argument.
TEST(CommandLineTools, AnythingElseStartsTheGame) {
    EXPECT_EQ(run_tool(nullptr), 1);
    EXPECT_EQ(run_tool("windowed"), 1);
    EXPECT_EQ(run_tool("SCRIPTS"), 1);
    EXPECT_EQ(run_tool(""), 1);
}

TEST(ProgramEntry, SecondInstanceEndsAtOnce) {
    TempDir dir;
    Documents documents(dir.path());
    // Takes the lock under the name win_main asks for, so this test plays the part of the first
    // instance.
    int held = plat::acquire_instance_lock("VANTRELLO MUTEX");
    ASSERT_GE(held, 0);
    char program[] = "vantrello";
    char* argv[] = {program, nullptr};
    // Emptied first to serve as a marker, since creating the save folder would fill it.
    user_folder_path[0] = 0;
    EXPECT_EQ(win_main(nullptr, 1, argv), 0);
    // It stopped before anything else of the start-up ran.
    EXPECT_EQ(user_folder_path[0], 0);
    plat::release_instance_lock(held);
}

TEST(ProgramEntry, SaveFolderLivesUnderTheDocumentsFolder) {
    TempDir dir;
    Documents documents(dir.path());
    create_save_folder(nullptr);
    // The stored path uses backslashes, while the folder on disk is looked up with forward
    // slashes.
    std::string expected = dir.path() + "\\My Games\\Vantrlelo 2\\";
    EXPECT_EQ(std::string(user_folder_path), expected);
    EXPECT_TRUE(plat::is_folder((dir.path() + "/My Games/Vantrlelo 2").c_str()));
    user_folder_path[0] = 0;
}

// The token spans start up to but not including end. In " \t\r\nword\n" four separators are
// skipped, giving 4 to 8 and length 4. With separators alone, both positions stop at the end of
// the text and the length is 0.
TEST(ProgramEntry, NextTokenSkipsSeparators) {
    struct Case {
        const char* text;
        int length, start, end;
    } cases[] = {
        {"abc def", 3, 0, 3}, {" \t\r\nword\n", 4, 4, 8}, {"", 0, 0, 0}, {" \r\n\t ", 0, 5, 5}, {"x", 1, 0, 1},
    };
    for (const Case& c : cases) {
        int start = -1, end = -1;
        EXPECT_EQ(next_token(c.text, &start, &end), c.length) << c.text;
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

}  // namespace
