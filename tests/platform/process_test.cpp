/*
 * Checks the process-level services of the platform layer: FILETIME and calendar conversions, the
 * single-instance lock, the documents folder, memory figures and stop signals. Conversions are
 * compared with fixed instants, while clock and memory readings are held to tolerances and
 * relations, since they differ from run to run. Time zone and folder lookups depend on environment
 * variables, which are shared by the whole process, so a scoped helper sets them and restores them
 * when it goes out of scope. File tests work inside temporary directories. The signal test ends
 * with a child process, because its last step kills the process that runs it.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Sets or clears environment variables for one test and puts them back.
class ScopedEnv {
public:
    // A null value unsets the variable, while an empty string sets it to empty; the folder tests
    // use both. Objects for the same variable may be nested, since they are destroyed in reverse
    // order and each puts back what it found.
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        // Copied before the variable changes, because setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (old) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        // The C library keeps its own parsed copy of TZ, which tzset refreshes. The destructor
        // needs the same call after it restores the value.
        tzset();
    }
    ~ScopedEnv() {
        if (had)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
        tzset();
    }

private:
    std::string name;
    std::string previous;
    // Tells a variable that was unset from one that was empty, which previous alone cannot do.
    bool had = false;
};

// ---- FILETIME ----

TEST(FileTime, UnixConversionsAreExact) {
    struct Case {
        std::int64_t seconds;
        std::uint32_t nanoseconds;
        std::uint64_t filetime;
    } cases[] = {
        {0, 0, 116444736000000000ull},
        {1, 0, 116444736010000000ull},
        {-1, 0, 116444735990000000ull},
        {-11644473600ll, 0, 0},
        {1234567890, 123456789, 128790414901234567ull},  // nanoseconds truncate to 100 ns
        {951827696, 789000000, 125963012967890000ull},   // 2000-02-29 12:34:56.789
    };
    // The epochs lie 11644473600 seconds apart, or 116444736000000000 ticks of 100 ns, so Unix
    // second -11644473600 is FILETIME 0.
    for (const Case& c : cases) {
        EXPECT_EQ(plat::filetime_from_unix(c.seconds, c.nanoseconds), c.filetime) << c.seconds;
        // The remainder comes back in 100 ns ticks: 123456789 ns gives 1234567. The preset 99
        // matches no case, so an output left unwritten is noticed.
        std::uint32_t rest = 99;
        EXPECT_EQ(plat::unix_from_filetime(c.filetime, &rest), c.seconds);
        EXPECT_EQ(rest, c.nanoseconds / 100);
    }
    // One second before 1601 cannot be expressed in an unsigned count, and the result stays at 0
    // instead of wrapping.
    EXPECT_EQ(plat::filetime_from_unix(-11644473601ll), 0u);
    FILETIME split = plat::make_filetime(0x0123456789ABCDEFull);
    EXPECT_EQ(split.dwLowDateTime, 0x89ABCDEFu);
    EXPECT_EQ(split.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(plat::filetime_value(split), 0x0123456789ABCDEFull);
}

TEST(FileTime, SystemTimeFieldsOfKnownInstants) {
    struct Case {
        std::uint64_t filetime;
        SYSTEMTIME expected;
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},                            // a Monday
        {116444736000000000ull, {1970, 1, 4, 1, 0, 0, 0, 0}},        // a Thursday
        {125963012967890000ull, {2000, 2, 2, 29, 12, 34, 56, 789}},  // a Tuesday, leap day
        {126543540310000000ull, {2002, 1, 2, 1, 10, 20, 31, 0}},     // a Tuesday
        {159992927980000000ull, {2107, 12, 6, 31, 23, 59, 58, 0}},   // a Saturday
    };
    // In the table the day of the week comes before the day of the month, and Sunday counts as 0,
    // so Monday 1601-01-01 reads 1601, 1, 1, 1.
    for (const Case& c : cases) {
        FILETIME ft = plat::make_filetime(c.filetime);
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.filetime;
        EXPECT_EQ(st.wYear, c.expected.wYear) << c.filetime;
        EXPECT_EQ(st.wMonth, c.expected.wMonth) << c.filetime;
        EXPECT_EQ(st.wDayOfWeek, c.expected.wDayOfWeek) << c.filetime;
        EXPECT_EQ(st.wDay, c.expected.wDay) << c.filetime;
        EXPECT_EQ(st.wHour, c.expected.wHour) << c.filetime;
        EXPECT_EQ(st.wMinute, c.expected.wMinute) << c.filetime;
        EXPECT_EQ(st.wSecond, c.expected.wSecond) << c.filetime;
        EXPECT_EQ(st.wMilliseconds, c.expected.wMilliseconds) << c.filetime;
        // The way back is exact because the instants are whole milliseconds; finer ticks have no
        // field in SYSTEMTIME.
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        EXPECT_EQ(plat::filetime_value(back), c.filetime);
    }
    // The top bit makes the value negative as a signed 64-bit number, and such times are refused.
    FILETIME too_big = plat::make_filetime(1ull << 63);
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&too_big, &st));
}

TEST(FileTime, SystemTimeRejectsImpossibleDates) {
    SYSTEMTIME bad[] = {
        {1900, 2, 0, 29, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0},   {2004, 13, 0, 1, 0, 0, 0, 0},
        {2004, 4, 0, 31, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},  {2004, 1, 0, 1, 24, 0, 0, 0},
        {2004, 1, 0, 1, 0, 0, 60, 0}, {2004, 1, 0, 1, 0, 0, 0, 1000},
    };
    // Each entry breaks one rule: 29 February in 1900 and 2001, month 13, 31 April, a year before
    // 1601, hour 24, second 60 and millisecond 1000.
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft;
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }
    // 2000 divides by 400, so it is a leap year although 1900 is not. The weekday field says
    // Sunday while that day was a Tuesday, so a wrong weekday must not cause a refusal.
    SYSTEMTIME leap{2000, 2, 0, 29, 0, 0, 0, 0};
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
}

TEST(FileTime, DosDateAndTime) {
    struct Case {
        std::uint64_t filetime;
        bool ok;
        WORD date;
        WORD time;
    } cases[] = {
        {119600064000000000ull, true, 0x0021, 0x0000},  // 1980-01-01 00:00:00
        {126543540310000000ull, true, 11297, 21135},    // 2002-01-01 10:20:31: seconds halve down
        {159992927980000000ull, true, 0xFF9F, 0xBF7D},  // 2107-12-31 23:59:58, the last one
        {119600063990000000ull, false, 0, 0},           // 1979-12-31 23:59:59
        {159992928000000000ull, false, 0, 0},           // 2108-01-01
    };
    // The date packs year - 1980, month and day as 7, 4 and 5 bits: 2002-01-01 is 22 * 512 + 32 +
    // 1 = 11297. The time packs hour, minute and half seconds: 10:20:31 is 10 * 2048 + 20 * 32 +
    // 15 = 21135.
    for (const Case& c : cases) {
        FILETIME ft = plat::make_filetime(c.filetime);
        WORD date = 0, time = 0;
        EXPECT_EQ(FileTimeToDosDateTime(&ft, &date, &time) != FALSE, c.ok) << c.filetime;
        EXPECT_EQ(CoFileTimeToDosDateTime(&ft, &date, &time) != FALSE, c.ok) << c.filetime;
        if (!c.ok) continue;
        EXPECT_EQ(date, c.date) << c.filetime;
        EXPECT_EQ(time, c.time) << c.filetime;
    }
}

TEST(FileTime, LocalTimeUsesTheOffsetOfThatInstant) {
    // POSIX zone strings count hours west of UTC, so CET-1 is one hour ahead. Summer time runs
    // from the last Sunday of March to the last Sunday of October.
    ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        std::uint64_t utc;
        std::int64_t shift_hours;
    } cases[] = {
        {126543168000000000ull, 1},  // 2002-01-01 00:00 UTC, winter
        {126699984000000000ull, 2},  // 2002-07-01 12:00 UTC, summer
    };
    for (const Case& c : cases) {
        FILETIME utc = plat::make_filetime(c.utc), local;
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        // One hour is 36000000000 ticks. The July case must give two of them whatever the season
        // in which the test runs.
        EXPECT_EQ(plat::filetime_value(local) - c.utc, std::uint64_t(c.shift_hours) * 36000000000ull);
    }
    FILETIME zero = plat::make_filetime(0), out;
    // Five hours behind UTC, FILETIME 0 would become a negative local time, so the conversion has
    // to fail.
    ScopedEnv west("TZ", "EST5");
    EXPECT_FALSE(FileTimeToLocalFileTime(&zero, &out));  // before 1601 locally
}

TEST(FileTime, NowAgreesWithTheCalendarClock) {
    // With a zone of UTC, GetLocalTime and GetSystemTime should agree, and the limit of 20000000
    // ticks below is two seconds.
    ScopedEnv tz("TZ", "UTC0");
    FILETIME now;
    EXPECT_EQ(CoFileTimeNow(&now), S_OK);
    std::int64_t seconds = plat::unix_from_filetime(plat::filetime_value(now));
    EXPECT_LE(std::llabs(seconds - std::int64_t(std::time(nullptr))), 2);

    SYSTEMTIME local, system;
    GetLocalTime(&local);
    GetSystemTime(&system);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&system, &b));
    // The subtraction is signed, so a slightly earlier second reading gives a small negative
    // number and not a huge unsigned one.
    std::int64_t apart = std::int64_t(plat::filetime_value(b)) - std::int64_t(plat::filetime_value(a));
    EXPECT_LE(std::llabs(apart), 20000000);
}

// ---- Single instance ----

TEST(InstanceLock, SecondHolderIsRefusedUntilReleased) {
    TempDir dir;
    int first = plat::acquire_instance_lock("VANTRELLO MUTEX", dir.path().c_str());
    // Descriptors 0 to 2 are the standard streams, so a lock's descriptor is expected from 3 up;
    // negative results are failures.
    ASSERT_GE(first, 3);
    // The refusal must work within one process too. A classic fcntl record lock would not give
    // that by itself, as it never conflicts with its own process.
    EXPECT_EQ(plat::acquire_instance_lock("VANTRELLO MUTEX", dir.path().c_str()), -1);
    int other = plat::acquire_instance_lock("OTHER MUTEX", dir.path().c_str());
    EXPECT_GE(other, 3);

    char path[512];
    ASSERT_TRUE(plat::instance_lock_path("VANTRELLO MUTEX", dir.path().c_str(), path, sizeof path));
    // The file name is the lock name in lower case with the space turned into an underscore, plus
    // the user id, so different users do not block each other.
    EXPECT_EQ(std::string(path), dir.path() + "/.vantrello_mutex." + std::to_string(getuid()) + ".lock");
    struct stat st;
    EXPECT_EQ(stat(path, &st), 0);

    plat::release_instance_lock(first);
    int again = plat::acquire_instance_lock("VANTRELLO MUTEX", dir.path().c_str());
    EXPECT_GE(again, 3);
    plat::release_instance_lock(again);
    plat::release_instance_lock(other);

    // The folder is not created for the caller, and -2 keeps this failure apart from -1, a lock
    // already held.
    EXPECT_EQ(plat::acquire_instance_lock("VANTRELLO MUTEX", (dir.path() + "/missing").c_str()), -2);
    EXPECT_FALSE(plat::instance_lock_path("VANTRELLO MUTEX", dir.path().c_str(), path, 8));
}

TEST(InstanceLock, DefaultFolderFollowsTheDocumentsOverride) {
    TempDir dir;
    ScopedEnv docs("VANTRELLO_DOCUMENTS", dir.path().c_str());
    char path[512];
    ASSERT_TRUE(plat::instance_lock_path("VANTRELLO MUTEX", nullptr, path, sizeof path));
    // rfind with position 0 looks for a match at the start alone, which makes it a prefix test.
    EXPECT_EQ(std::string(path).rfind(dir.path() + "/", 0), 0u);
    int held = plat::acquire_instance_lock("VANTRELLO MUTEX");
    ASSERT_GE(held, 3);
    EXPECT_EQ(plat::acquire_instance_lock("VANTRELLO MUTEX"), -1);
    plat::release_instance_lock(held);
}

// ---- Documents folder ----

TEST(DocumentsFolder, ResolutionOrder) {
    TempDir dir;
    std::string docs = dir.path() + "/docs";
    std::string docs_slash = docs + "/";
    std::string xdg = dir.path() + "/xdg";
    struct Case {
        const char* override_dir;
        const char* xdg_dir;
        const char* home;
        std::string expected;
    } cases[] = {
        {docs.c_str(), xdg.c_str(), "/home/cook", docs}, {docs_slash.c_str(), nullptr, "/home/cook", docs},
        {nullptr, xdg.c_str(), "/home/cook", xdg},       {nullptr, nullptr, "/home/cook/", "/home/cook/Documents"},
        {"", "", "/home/cook", "/home/cook/Documents"},
    };
    // The override wins, then XDG_DOCUMENTS_DIR, then Documents under HOME. Empty values count as
    // unset and a trailing slash is dropped. The docs and xdg folders do not exist, so with FALSE
    // the path is answered without needing the folder.
    for (const Case& c : cases) {
        ScopedEnv a("VANTRELLO_DOCUMENTS", c.override_dir);
        ScopedEnv b("XDG_DOCUMENTS_DIR", c.xdg_dir);
        ScopedEnv h("HOME", c.home);
        char path[260];
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, FALSE)) << c.expected;
        EXPECT_EQ(std::string(path), c.expected);
    }
}

TEST(DocumentsFolder, CreatesOnRequestAndRefusesOtherFolders) {
    TempDir dir;
    std::string nested = dir.path() + "/a/b/Documents";
    ScopedEnv docs("VANTRELLO_DOCUMENTS", nested.c_str());
    char path[260];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, TRUE));
    struct stat st;
    ASSERT_EQ(stat(nested.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // Puts a visible character in the buffer, so that the check below proves the failing call
    // emptied it.
    path[0] = 'x';
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x1A, TRUE));
    EXPECT_EQ(path[0], '\0');

    // 301 characters cannot fit the 260-byte path buffer, and the call must fail rather than cut
    // the path short.
    std::string too_long = "/" + std::string(300, 'd');
    ScopedEnv long_docs("VANTRELLO_DOCUMENTS", too_long.c_str());
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(path[0], '\0');

    // A file in the way cannot become the folder.
    std::string blocked = dir.write("file", "x");
    // The temporary string may go after this statement, since setenv copies the value and the
    // object keeps no pointer to it.
    ScopedEnv file_docs("VANTRELLO_DOCUMENTS", (blocked + "/Documents").c_str());
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, TRUE));
}

// ---- Memory ----

TEST(MemoryStatus, ReportsConsistentFigures) {
    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    EXPECT_EQ(ms.dwLength, 32u);
    EXPECT_GT(ms.dwTotalPhys, 0u);
    EXPECT_GT(ms.dwAvailPhys, 0u);
    EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
    EXPECT_GE(ms.dwTotalPageFile, ms.dwTotalPhys);
    EXPECT_EQ(ms.dwTotalVirtual, 0x7FFE0000u);
}

TEST(MemoryStatus, AvailableMemoryIsTheKernelsEstimateNotFreeMemory) {
    struct Case {
        const char* text;
        bool found;
        std::uint64_t bytes;
    };
    // The figure is in kB and times 1024 can pass 32 bits, as 20480000000 does here. The label
    // must start its line, needs digits after it, and a number too big for 64 bits counts as not
    // found.
    const Case cases[] = {
        {"MemTotal:       24000000 kB\nMemFree:          300000 kB\nMemAvailable:   20000000 kB\n", true,
         20000000ull * 1024},
        {"MemAvailable: 0 kB\n", true, 0},
        {"MemTotal: 1 kB\nMemFree: 2 kB\n", false, 0},
        {"XMemAvailable: 5 kB\n", false, 0},
        {"MemAvailable:   kB\n", false, 0},
        {"MemAvailable: 99999999999999999999999 kB\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t bytes = 12345;
        EXPECT_EQ(plat::meminfo_available_bytes(c.text, &bytes), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

}  // namespace

// SIGTERM and SIGINT become a stop request the main loop reads; the first
// one gives the default actions back, so a second one ends the process.
TEST(StopSignals, FirstSignalRequestsAStopASecondEndsTheProcess) {
    // This style runs the test binary again for the child instead of just forking, so the child
    // passes through the loop below before it reaches the death test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int first : {SIGTERM, SIGINT}) {
        plat::clear_stop_request();
        // Needed on every pass, because the signal of the previous one put the default actions
        // back.
        plat::install_stop_signals();
        EXPECT_FALSE(plat::stop_requested());
        // raise returns after the handler has run in this thread, so the flag can be read straight
        // away.
        ASSERT_EQ(raise(first), 0);
        EXPECT_TRUE(plat::stop_requested()) << first;
        plat::clear_stop_request();
    }
    // The handlers are installed again inside the child. SIGINT should be caught and SIGTERM
    // should then kill; if no stop was recorded, the child exits with 0 and the expectation fails.
    EXPECT_EXIT(
        {
            plat::install_stop_signals();
            raise(SIGINT);
            if (plat::stop_requested()) raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}
