/*
 * Implements Windows-style system calls and a few process helpers on top of POSIX: a
 * single-instance lock, the documents folder, memory figures, clock and calendar conversions, and
 * stop signals. Times travel as counts of 100 ns ticks since 1601; the clock is read in Unix
 * seconds, shifted to that epoch, and split into calendar fields by day arithmetic that needs no
 * time zone data. Only the conversions to local time consult the system's zone. The lock lasts as
 * long as its descriptor is open, and the stop flag is the one piece of state kept here, written
 * by a signal handler and polled by the program.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr std::uint64_t TICKS_PER_SECOND = 10000000ull;
constexpr std::int64_t SECONDS_1601_TO_1970 = 11644473600ll;
// The same distance as SECONDS_1601_TO_1970: 134774 * 86400 = 11644473600.
constexpr std::int64_t DAYS_1601_TO_1970 = 134774;
// Includes the terminating zero, so the longest path returned has 259 characters.
constexpr int PATH_LIMIT = 260;

// An unset variable and an empty one look alike to callers, which then try their next choice.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// ---- Civil calendar (proleptic Gregorian), exact for any day ----

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, so a leap day is the last day of
    // its year and does not shift other months.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May.
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1 January 1970. For that date
    // y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The inverse of days_from_civil, using the same eras and years that begin in March.
void civil_from_days(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096
    // becomes 145999 and yields year 399, not 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March: doy 30 gives 0 (31 March) and doy 31 gives 1 (1 April).
    unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = std::int64_t(yoe) + era * 400 + (*m <= 2);
}

bool leap(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table directly.
unsigned month_length(unsigned year, unsigned month) {
    static const unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : lengths[month - 1];
}

// Creates missing parents first by calling itself on the path up to the last slash. A path that
// already exists succeeds only if it is a folder.
bool make_folders(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
    // Another process may create the folder between the stat and the mkdir, so EEXIST counts as
    // success.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string default_lock_folder() {
    std::string folder = env("VANTRELLO_DOCUMENTS");
    if (folder.empty()) folder = env("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = "/tmp";
    return folder;
}

}  // namespace

// ---- Single instance ----

namespace plat {

// Builds the lock file's path: name "My App", folder "/run/" and user 1000 give
// "/run/.my_app.1000.lock". The user id gives each user a separate lock; names that differ only in
// case or punctuation share one.
bool instance_lock_path(const char* name, const char* folder, char* out, int capacity) {
    if (!name || !out || capacity <= 0) return false;
    std::string base;
    for (const char* p = name; *p; ++p) {
        // isalnum and tolower are undefined for negative values, which a plain char may hold.
        unsigned char c = static_cast<unsigned char>(*p);
        base += std::isalnum(c) ? char(std::tolower(c)) : '_';
    }
    std::string dir = folder ? folder : default_lock_folder();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::string path = dir + "/." + base + "." + std::to_string(::getuid()) + ".lock";
    // A path that does not fit is refused, not cut, because a shortened name could be another
    // program's lock.
    if (path.size() >= std::size_t(capacity)) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Returns the open descriptor that holds the lock, -1 when the lock could not be taken, usually
// because another instance has it, and -2 when no lock file could be opened. The kernel drops the
// lock when the process ends, even after a crash, so a leftover file does no harm.
int acquire_instance_lock(const char* name, const char* folder) {
    char path[4096];
    if (!instance_lock_path(name, folder, path, sizeof path)) return -2;
    // O_CLOEXEC keeps programs started through exec from inheriting the descriptor and holding the
    // lock after this process has gone.
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Only the default folder has this fallback; a folder named by the caller is used or fails.
    if (fd < 0 && !folder && std::strncmp(path, "/tmp/", 5) != 0) {
        // The preferred folder may not exist yet; the lock then lives in /tmp.
        if (!instance_lock_path(name, "/tmp", path, sizeof path)) return -2;
        fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd < 0) return -2;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void release_instance_lock(int handle) {
    // Covers the -1 and -2 of a failed acquire, so its result can be passed here unchecked. The
    // lock file itself stays on disk.
    if (handle < 3) return;
    ::flock(handle, LOCK_UN);
    ::close(handle);
}

}  // namespace plat

// ---- Documents folder ----

BOOL SHGetSpecialFolderPathA(HWND, char* path, int csidl, BOOL create) {
    if (!path) return FALSE;
    // Emptied before the checks, so a later failure leaves an empty string in the buffer.
    path[0] = '\0';
    if (csidl != CSIDL_PERSONAL) return FALSE;
    // Order of choice: the program's own variable, the XDG one, then Documents under the home
    // folder.
    std::string dir = env("VANTRELLO_DOCUMENTS");
    if (dir.empty()) dir = env("XDG_DOCUMENTS_DIR");
    if (dir.empty()) {
        std::string home = env("HOME");
        if (home.empty()) {
            // Without HOME the user database supplies the home folder.
            if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
        }
        if (home.empty()) return FALSE;
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        dir = home + (home == "/" ? "Documents" : "/Documents");
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.size() >= std::size_t(PATH_LIMIT)) return FALSE;
    // Without create the path is returned whether or not the folder exists.
    if (create && !make_folders(dir)) return FALSE;
    std::memcpy(path, dir.c_str(), dir.size() + 1);
    return TRUE;
}

// ---- Memory ----

namespace plat {

// Finds the MemAvailable line in meminfo text and converts its KiB figure to bytes: "MemAvailable:
// 2048 kB" gives 2097152. A null text, a missing key or a missing number gives false.
bool meminfo_available_bytes(const char* text, std::uint64_t* bytes) {
    static const char kKey[] = "MemAvailable:";
    for (const char* line = text; line && *line;) {
        // Compared only at the start of a line; sizeof less one leaves out the key's terminating
        // zero.
        if (std::strncmp(line, kKey, sizeof kKey - 1) == 0) {
            const char* p = line + sizeof kKey - 1;
            while (*p == ' ' || *p == '\t') ++p;
            if (*p < '0' || *p > '9') return false;
            std::uint64_t kib = 0;
            for (; *p >= '0' && *p <= '9'; ++p) {
                if (kib > (~std::uint64_t(0) >> 10) / 10) return false;
                kib = kib * 10 + std::uint64_t(*p - '0');
            }
            *bytes = kib << 10;
            return true;
        }
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
    return false;
}

}  // namespace plat

namespace {

// MemAvailable from /proc/meminfo; false where the kernel does not give it.
bool proc_available_bytes(std::uint64_t* bytes) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char text[4096];
    // One read of 4095 bytes is enough, as the wanted line stands near the top of the file.
    std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    return plat::meminfo_available_bytes(text, bytes);
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    // The status fields are 32 bits wide, so larger amounts are held at 0xFFFFFFFF instead of
    // wrapping; 8 GiB would otherwise read as 0.
    auto sat = [](std::uint64_t v) { return DWORD(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v); };
    struct sysinfo info;
    // If sysinfo fails, the zeros set here are reported instead of stack contents.
    std::memset(&info, 0, sizeof info);
    ::sysinfo(&info);
    std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    std::uint64_t total = std::uint64_t(info.totalram) * unit;
    std::uint64_t avail = 0;
    // Free plus buffer memory stands in when MemAvailable is not given; it leaves out reclaimable
    // page cache.
    if (!proc_available_bytes(&avail)) avail = (std::uint64_t(info.freeram) + std::uint64_t(info.bufferram)) * unit;
    // Keeps the load between 0 and 100. With 2 of 8 GiB available it is 100 - 25 = 75.
    if (avail > total) avail = total;
    std::uint64_t swap_total = std::uint64_t(info.totalswap) * unit;
    std::uint64_t swap_free = std::uint64_t(info.freeswap) * unit;
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = total ? DWORD(100 - avail * 100 / total) : 0;
    status->dwTotalPhys = sat(total);
    status->dwAvailPhys = sat(avail);
    status->dwTotalPageFile = sat(total + swap_total);
    status->dwAvailPageFile = sat(avail + swap_free);
    // Virtual sizes are fixed figures, not measurements.
    status->dwTotalVirtual = 0x7FFE0000u;
    status->dwAvailVirtual = 0x7FFE0000u;
}

// ---- Time ----

namespace plat {

// Clamps instead of wrapping: a time before 1601 gives 0 and one too late for 64 bits gives the
// largest value. The nanoseconds lose what is below 100.
std::uint64_t filetime_from_unix(std::int64_t seconds, std::uint32_t nanoseconds) {
    if (seconds < -SECONDS_1601_TO_1970) return 0;
    std::uint64_t since_1601 = std::uint64_t(seconds + SECONDS_1601_TO_1970);
    if (since_1601 > (~0ull - TICKS_PER_SECOND) / TICKS_PER_SECOND) return ~0ull;
    return since_1601 * TICKS_PER_SECOND + nanoseconds / 100;
}

// The remainder is counted forward from the second below, also before 1970: one tick before the
// Unix epoch gives -1 with remainder 9999999.
std::int64_t unix_from_filetime(std::uint64_t filetime, std::uint32_t* remainder_100ns) {
    if (remainder_100ns) *remainder_100ns = std::uint32_t(filetime % TICKS_PER_SECOND);
    return std::int64_t(filetime / TICKS_PER_SECOND) - SECONDS_1601_TO_1970;
}

}  // namespace plat

HRESULT CoFileTimeNow(FILETIME* now) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (now) *now = plat::make_filetime(plat::filetime_from_unix(ts.tv_sec, std::uint32_t(ts.tv_nsec)));
    return S_OK;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) return FALSE;
    std::uint64_t value = plat::filetime_value(*utc);
    time_t seconds = time_t(plat::unix_from_filetime(value));
    tm parts;
    if (!localtime_r(&seconds, &parts)) return FALSE;
    // The zone offset is the one in force at that moment, daylight saving included, not today's.
    std::int64_t shift = std::int64_t(parts.tm_gmtoff) * std::int64_t(TICKS_PER_SECOND);
    // Adding a negative shift as unsigned works as a subtraction, so these two checks keep the
    // result from wrapping at either end.
    if (shift < 0 && value < std::uint64_t(-shift)) return FALSE;
    if (shift > 0 && value > ~0ull - std::uint64_t(shift)) return FALSE;
    *local = plat::make_filetime(value + std::uint64_t(shift));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out) {
    if (!time || !out) return FALSE;
    std::uint64_t value = plat::filetime_value(*time);
    // Values with the top bit set are refused, as they would be negative when read as signed.
    if (value >= (1ull << 63)) return FALSE;
    std::uint64_t seconds = value / TICKS_PER_SECOND;
    std::uint64_t days = seconds / 86400;
    std::uint64_t of_day = seconds % 86400;
    std::int64_t year;
    unsigned month, day;
    civil_from_days(std::int64_t(days) - DAYS_1601_TO_1970, &year, &month, &day);
    out->wYear = WORD(year);
    out->wMonth = WORD(month);
    out->wDay = WORD(day);
    // 1 January 1601 was a Monday.
    out->wDayOfWeek = WORD((days + 1) % 7);
    out->wHour = WORD(of_day / 3600);
    out->wMinute = WORD(of_day / 60 % 60);
    out->wSecond = WORD(of_day % 60);
    // 10000 ticks make a millisecond; the finer part is lost, so converting back may give a
    // slightly earlier time.
    out->wMilliseconds = WORD(value % TICKS_PER_SECOND / 10000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* time) {
    if (!in || !time) return FALSE;
    // The month is tested before month_length uses it as an index. Ending at year 30827 keeps the
    // tick count below 2^63, which FileTimeToSystemTime requires. The day of the week is ignored.
    if (in->wYear < 1601 || in->wYear > 30827 || in->wMonth < 1 || in->wMonth > 12 || in->wDay < 1 ||
        in->wDay > month_length(in->wYear, in->wMonth) || in->wHour > 23 || in->wMinute > 59 || in->wSecond > 59 ||
        in->wMilliseconds > 999)
        return FALSE;
    std::int64_t days = days_from_civil(in->wYear, in->wMonth, in->wDay) + DAYS_1601_TO_1970;
    std::uint64_t seconds = std::uint64_t(days) * 86400 + in->wHour * 3600u + in->wMinute * 60u + in->wSecond;
    *time = plat::make_filetime(seconds * TICKS_PER_SECOND + in->wMilliseconds * 10000ull);
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* dos_date, WORD* dos_time) {
    SYSTEMTIME st;
    if (!dos_date || !dos_time || !FileTimeToSystemTime(time, &st)) return FALSE;
    // The year has seven bits counted from 1980, hence 2107. 15 March 2024 packs to 44 * 512 + 3 *
    // 32 + 15 = 22639. Seconds are stored in steps of two, so 31 comes back as 30.
    if (st.wYear < 1980 || st.wYear > 2107) return FALSE;
    *dos_date = WORD(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    *dos_time = WORD((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    return TRUE;
}

BOOL CoFileTimeToDosDateTime(const FILETIME* time, WORD* dos_date, WORD* dos_time) {
    return FileTimeToDosDateTime(time, dos_date, dos_time);
}

void GetLocalTime(SYSTEMTIME* out) {
    if (!out) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts;
    localtime_r(&ts.tv_sec, &parts);
    out->wYear = WORD(parts.tm_year + 1900);
    out->wMonth = WORD(parts.tm_mon + 1);
    out->wDayOfWeek = WORD(parts.tm_wday);
    out->wDay = WORD(parts.tm_mday);
    out->wHour = WORD(parts.tm_hour);
    out->wMinute = WORD(parts.tm_min);
    // A leap second may be reported as 60, which SystemTimeToFileTime would reject.
    out->wSecond = WORD(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    out->wMilliseconds = WORD(ts.tv_nsec / 1000000);
}

// Gives UTC. A null out is caught by FileTimeToSystemTime.
void GetSystemTime(SYSTEMTIME* out) {
    FILETIME now;
    CoFileTimeNow(&now);
    FileTimeToSystemTime(&now, out);
}

namespace plat {
namespace {

// volatile sig_atomic_t is a type that a signal handler may write while the main code reads it.
volatile sig_atomic_t stop_signal_seen = 0;

void on_stop_signal(int) {
    stop_signal_seen = 1;
    // A second signal of either kind takes its default action: a run that
    // does not stop by itself can still be ended.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGTERM, &fallback, nullptr);
    sigaction(SIGINT, &fallback, nullptr);
}

}  // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes many interrupted system calls, so a blocked read need not return on a
    // stop signal; the program has to poll stop_requested.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool stop_requested() { return stop_signal_seen != 0; }

// Clears only the flag. After a first signal the default actions are in force, so
// install_stop_signals must run again before another stop can be caught.
void clear_stop_request() { stop_signal_seen = 0; }

}  // namespace plat
