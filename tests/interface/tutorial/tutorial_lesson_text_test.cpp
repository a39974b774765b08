// The lessons' step texts filled with names and hours: only the placeholders
// of the kinds the lesson hands over are filled, never anything a lesson file
// could use to read or write beyond its arguments, and the result stays in
// its buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/tutorial/tutorial_lesson_text.h"

namespace {

struct FormatCase {
    const char* name;
    const char* format;
    FormatArg args[3];
    i32 count;
    const char* expected;
    bool all_used;
};

const FormatCase kCases[] = {
    {"one text", "Hire %s for the stage.", {FormatArg("The Jazz Cats")}, 1, "Hire The Jazz Cats for the stage.", true},
    {"three integers: the show's hours",
     "The show starts at %d:%02d and lasts %d hours.",
     {FormatArg(20), FormatArg(5), FormatArg(2)},
     3,
     "The show starts at 20:05 and lasts 2 hours.",
     true},
    {"two texts: a chef's names",
     "Link %s %s to your master chef.",
     {FormatArg("Anna"), FormatArg("Roth")},
     2,
     "Link Anna Roth to your master chef.",
     true},
    {"a percent sign kept", "100%% sure, %s.", {FormatArg("Anna")}, 1, "100% sure, Anna.", true},
    // A text where an integer waits, and the reverse, are left as written.
    {"integer placeholder given a text", "At %d.", {FormatArg("noon")}, 1, "At %d.", false},
    {"text placeholder given an integer", "Hello %s.", {FormatArg(7)}, 1, "Hello %s.", false},
    // Conversions a lesson file must never reach printf with.
    {"write-back and pointer conversions", "%n%p%x %s", {FormatArg("ok")}, 1, "%n%p%x ok", true},
    {"more placeholders than arguments", "%s and %s", {FormatArg("one")}, 1, "one and %s", true},
    {"fewer placeholders than arguments", "Only %s.", {FormatArg("a"), FormatArg("b")}, 2, "Only a.", false},
    {"precision and long widths stay", "%.3s %123d %5s|", {FormatArg(9)}, 1, "%.3s %123d %5s|", false},
    {"a trailing percent", "50%", {}, 0, "50%", true},
};

TEST(TutorialLessonText, FillsOnlyTheExpectedKinds) {
    for (const FormatCase& c : kCases) {
        char out[256];
        const bool used = format_step_text(c.format, c.args, c.count, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.name;
        EXPECT_EQ(used, c.all_used) << c.name;
    }
}

// A step record holds 1,500 bytes: a long name is cut at the buffer, which
// stays terminated and untouched beyond it.
TEST(TutorialLessonText, CutsAtTheBuffer) {
    const std::string name(3000, 'x');
    char out[1500 + 16];
    std::memset(out, '#', sizeof out);
    const FormatArg args[] = {FormatArg(name.c_str())};
    EXPECT_FALSE(format_step_text("Meet %s!", args, 1, out, 1500));
    EXPECT_EQ(std::strlen(out), 1499u);
    EXPECT_EQ(std::string(out, 5), "Meet ");
    EXPECT_EQ(out[1500], '#');

    char small[8];
    const FormatArg hours[] = {FormatArg(123456), FormatArg(7), FormatArg(8)};
    EXPECT_FALSE(format_step_text("%d:%02d %d", hours, 3, small, sizeof small));
    EXPECT_STREQ(small, "123456:");
}

}  // namespace
