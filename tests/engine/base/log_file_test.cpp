/*
 * Runs LogFile against real files in a temporary folder and compares the bytes on disk. The tests
 * cover line layout, the cut at the maximum length, names built from the clock, the reopening
 * after a minute, copying an open log, the debugger echo and writing from several threads. Opening
 * appends, so a test that needs an empty log must remove the old file first. Clock-based names are
 * compared with stamps taken before and after the open, because the time may move on in between.
 */
#include "engine/base/log_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

std::string local_stamp(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm parts{};
    localtime_r(&t, &parts);
    // Integer division drops the last digit of the minute, so 47 becomes 40.
    parts.tm_min = parts.tm_min / 10 * 10;  // only used with %M by the ten-minute names
    char out[64];
    std::strftime(out, sizeof out, format, &parts);
    return out;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(LogFile, LinesWithIndentDateAndTime) {
    TempDir dir;
    std::string path = dir.file("game.log");
    LogFile log;
    // Writing to a log that is not open is no error for the caller: it returns 0 and nothing is
    // stored.
    EXPECT_EQ(log.write_line("too early", 0), 0);
    ASSERT_TRUE(log.open(path.c_str(), true, false));
    EXPECT_EQ(log.is_open, 1);
    EXPECT_EQ(log.write_line("plain", 0), 1);
    EXPECT_EQ(log.write_line("indented", 3), 1);
    // The indent count and the flags share one argument. Here the 1 gives the single space that
    // comes before the date.
    EXPECT_EQ(log.write_line("dated", LogFile::WITH_DATE | LogFile::WITH_TIME | 1), 1);
    EXPECT_EQ(log.write_line("no end", LogFile::NO_LINE_END), 1);
    EXPECT_EQ(log.write_line("", LogFile::NO_LINE_END), 1);  // nothing to write
    EXPECT_EQ(log.printf(LogFile::WITH_TIME, "%d apples, %s", 12, "two pears"), 1);
    log.close();
    EXPECT_EQ(log.write_line("too late", 0), 0);

    std::string text = TempDir::read(path);
    // The match covers the whole file, so "no end" must be followed directly by the time of the
    // next entry, and the empty write must leave no trace.
    std::regex expected(
        "plain\r\n"
        "   indented\r\n"
        " \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d dated\r\n"
        "no end"
        "\\d\\d:\\d\\d:\\d\\d 12 apples, two pears\r\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;

    // Opening again appends.
    ASSERT_TRUE(log.open(path.c_str(), true, false));
    log.write_line("more", 0);
    log.close();
    // The text of the first session is skipped by its length, so only what the second one appended
    // is compared.
    EXPECT_EQ(TempDir::read(path).substr(text.size()), "more\r\n");
}

// The limit of 508 bytes includes the indent but not the line end. With an indent of 8, a text of
// 501 makes 509 and loses one x, while 499 makes 507 and is kept whole.
TEST(LogFile, LongTextsAreCutToTheLine) {
    TempDir dir;
    std::string path = dir.file("long.log");
    struct Case {
        int indent;
        size_t text;
        size_t line;  // bytes before the line end
    } cases[] = {
        {0, 508, 508}, {0, 509, 508}, {0, 700, 508}, {8, 500, 508}, {8, 501, 508}, {8, 499, 507}, {0, 0, 0},
    };
    for (bool formatted : {false, true}) {
        for (const Case& c : cases) {
            // Without this the next case would append to the lines of the one before.
            std::remove(path.c_str());
            LogFile log;
            log.open(path.c_str(), true, false);
            std::string text(c.text, 'x');
            if (formatted)
                log.printf(u32(c.indent), "%s", text.c_str());
            else
                log.write_line(text.c_str(), u32(c.indent));
            log.close();
            std::string expected = std::string(size_t(c.indent), ' ') + std::string(c.line - size_t(c.indent), 'x');
            EXPECT_EQ(TempDir::read(path), expected + "\r\n")
                << c.indent << "/" << c.text << (formatted ? " printf" : "");
        }
    }
}

TEST(LogFile, DailyAndTenMinuteNames) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    LogFile daily;
    // One of the two stamps must match even if midnight passes during the open. The ten-minute
    // name below is handled the same way.
    std::string before = local_stamp("%Y%m%d");
    ASSERT_TRUE(daily.open_daily("logs\\day\\app_", true, false));
    std::string after = local_stamp("%Y%m%d");
    EXPECT_EQ(daily.daily, 1);
    EXPECT_TRUE(exists("logs/day/app_" + before + ".log") || exists("logs/day/app_" + after + ".log"));
    daily.close();

    LogFile ten;
    before = local_stamp("%Y%m%d/%H%M");
    ASSERT_TRUE(ten.open_ten_minute("tm\\", true, false));
    after = local_stamp("%Y%m%d/%H%M");
    EXPECT_EQ(ten.ten_minute, 1);
    EXPECT_TRUE(exists("tm/" + before + ".log") || exists("tm/" + after + ".log")) << before;
    // The folder member keeps its backslashes although the file is found on disk under forward
    // slashes. The first eight characters of the stamp are the date part.
    EXPECT_TRUE(std::string(ten.folder) == "tm\\" + before.substr(0, 8) + "\\" ||
                std::string(ten.folder) == "tm\\" + after.substr(0, 8) + "\\")
        << ten.folder;
    ten.close();
}

TEST(LogFile, RollsToTheCurrentNameOnceAMinuteHasPassed) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    LogFile log;
    ASSERT_TRUE(log.open_daily("roll_", true, false));
    std::string name = log.name;
    log.write_line("one", 0);
    // The open handle follows the renamed file, so later lines land in old.log until the log
    // reopens. A new file under the old name is thus the sign of a reopening.
    std::filesystem::rename(name, "old.log");

    // Within the minute the open file takes the line.
    log.write_line("two", 0);
    EXPECT_FALSE(exists(name));
    // After it the log is reopened under the day's name.
    log.last_check -= 60001;
    log.write_line("three", 0);
    log.close();
    EXPECT_EQ(TempDir::read("old.log"), "one\r\ntwo\r\n");
    EXPECT_EQ(TempDir::read(log.name), "three\r\n");
}

TEST(LogFile, CopyKeepsTheLogGoing) {
    TempDir dir;
    std::string path = dir.file("main.log");
    std::string copy = dir.file("copy.log");
    LogFile log;
    log.open(path.c_str(), true, false);
    log.write_line("before", 0);
    EXPECT_TRUE(log.copy_to(copy.c_str()));
    // The refused second copy must also leave the first one as it was, which the comparison below
    // confirms.
    EXPECT_FALSE(log.copy_to(copy.c_str()));  // the target exists
    log.write_line("after", 0);
    log.close();
    EXPECT_EQ(TempDir::read(copy), "before\r\n");
    EXPECT_EQ(TempDir::read(path), "before\r\nafter\r\n");
}

TEST(LogFile, LinesGoToTheDebuggerOutputToo) {
    TempDir dir;
    LogFile log;
    log.open(dir.file("dbg.log").c_str(), true, false);
    setenv("VANTRELLO_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    log.write_line("seen twice", 2);
    std::string out = testing::internal::GetCapturedStderr();
    // The variable belongs to the whole process, so it is cleared before other tests write logs.
    unsetenv("VANTRELLO_DEBUG_OUTPUT");
    log.close();
    EXPECT_EQ(out, "  seen twice\r\n");
}

// Argument block for one thread. It borrows the log, so both must outlive the thread.
struct Writer {
    LogFile* log;
    char tag;
};

u32 write_many(void* p) {
    auto* w = static_cast<Writer*>(p);
    std::string text(40, w->tag);
    for (int i = 0; i < 300; ++i) w->log->write_line(text.c_str(), 0);
    return 0;
}

TEST(LogFile, ThreadsWriteWholeLines) {
    TempDir dir;
    std::string path = dir.file("threads.log");
    LogFile log;
    log.open(path.c_str(), true, false);
    Writer writers[4] = {{&log, 'a'}, {&log, 'b'}, {&log, 'c'}, {&log, 'd'}};
    plat::Thread threads[4];
    // Each thread gets its own Writer, but all four share one LogFile, whose locking is what is
    // being tested.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(threads[i].start(&write_many, &writers[i]));
    for (plat::Thread& t : threads) {
        // All threads must have finished before the log is closed and the array of writers goes
        // out of scope.
        t.wait(plat::INFINITE);
        t.close();
    }
    log.close();
    std::string text = TempDir::read(path);
    // Each line is 40 letters plus CR LF, 42 bytes. Stepping through the file by 42 works only if
    // no line was split or mixed with another.
    ASSERT_EQ(text.size(), size_t(4 * 300 * 42));
    int counts[4] = {};
    for (size_t at = 0; at < text.size(); at += 42) {
        char tag = text[at];
        ASSERT_TRUE(tag >= 'a' && tag <= 'd') << at;
        EXPECT_EQ(text.substr(at, 42), std::string(40, tag) + "\r\n") << at;
        ++counts[tag - 'a'];
    }
    for (int c : counts) EXPECT_EQ(c, 300);
}

TEST(LogFile, PrefixTooLongIsFatal) {
    LogFile log;
    // A prefix of 32 characters is already too long. The fatal exit happens in a child process.
    std::string prefix(32, 'p');
    EXPECT_EXIT(log.open_daily(prefix.c_str(), true, false), ::testing::ExitedWithCode(254),
                "log file prefix too long");
}

}  // namespace
