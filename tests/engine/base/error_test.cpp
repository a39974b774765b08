/*
 * Checks the global error reporter and the yes/no question box through what they print to stderr,
 * how many boxes the platform layer counts and how the process ends. Plain messages must return to
 * the caller, while the fatal forms must exit with code 254, so those run inside death tests.
 */
#include "engine/base/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/msgbox.h"

namespace {

int after_calls = 0;
void count_after() { ++after_calls; }

TEST(Error, MessagesShowOneBoxEachAndReturn) {
    int before = plat::message_box_count();
    after_calls = 0;
    // The hook sits on the shared reporter, so it is cleared again below before later tests can
    // trigger it.
    error.after_box = &count_after;
    testing::internal::CaptureStderr();
    error.message("first %d", 1);
    error.message("second");
    std::string out = testing::internal::GetCapturedStderr();
    error.after_box = nullptr;
    EXPECT_EQ(plat::message_box_count(), before + 2);
    EXPECT_EQ(after_calls, 2);
    EXPECT_EQ(out, "Vantrello 2: first 1\nVantrello 2: second\n");
    EXPECT_FALSE(Error::reporting());
}

void nested_fatal() { error.fatal("nested"); }

// EXPECT_EXIT runs its statement in a child process, so neither the exit nor the before_box hook
// set there reaches the other tests.
TEST(ErrorDeath, FatalFormsAndNesting) {
    EXPECT_EXIT(error.fatal("Error opening file %s.", "X.RES"), ::testing::ExitedWithCode(254),
                "Vantrello 2: Error opening file X.RES.");
    // Without a message text, run reports only the file and line, under a different heading.
    EXPECT_EXIT(error.run(nullptr, "a.cpp", 7), ::testing::ExitedWithCode(254), "Error on File : a.cpp\nLine : 7");
    EXPECT_EXIT(error.run("bad", "a.cpp", 7), ::testing::ExitedWithCode(254), "Error : bad\nFile : a.cpp\nLine : 7");
    EXPECT_EXIT(error.mem_exhausted(), ::testing::ExitedWithCode(254), "Insufficient Memory, execution interrupt.");
    // A fatal report made while another is showing its box returns at once;
    // the first report still ends the process.
    EXPECT_EXIT(
        {
            error.before_box = &nested_fatal;
            error.fatal("outer");
        },
        ::testing::ExitedWithCode(254),
        ::testing::AllOf(::testing::HasSubstr("Vantrello 2: outer\n"), ::testing::Not(::testing::HasSubstr("nested"))));
}

TEST(MsgBox, AskAnswers) {
    testing::internal::CaptureStderr();
    plat::set_message_box_answer(plat::IDNO);
    EXPECT_FALSE(msg_box.ask("Retry ?"));
    plat::set_message_box_answer(plat::IDYES);
    EXPECT_TRUE(msg_box.ask("Retry ?"));
    plat::set_message_box_answer(plat::IDCANCEL);
    EXPECT_FALSE(msg_box.ask("Retry ?"));
    // An answer of 0 also counts as no, and leaving it set keeps IDYES or IDCANCEL from carrying
    // over.
    plat::set_message_box_answer(0);
    EXPECT_FALSE(msg_box.ask("Retry ?"));
    testing::internal::GetCapturedStderr();
}

}  // namespace
