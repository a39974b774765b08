/*
 * Builds each line in a local buffer, indent and stamp first and text after, and takes the lock
 * only to write it. Both line writers end in finish_line, which calls roll() before the write, so
 * a rolling log changes files between lines. The openings append through `File` and prepare the
 * lock before is_open lets lines in. A millisecond counter decides when the rolling name is worked
 * out again, and the local date and time decide what it is.
 */
#include "engine/base/log_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace {

// Text of a line stops here, so that the line end still fits.
constexpr int kTextLimit = 509;

// localtime_r fills the caller's own struct. Lines are stamped before the lock is taken, so a
// buffer shared between threads would not do here.
std::tm local_now() {
    std::time_t t = std::time_t(plat::calendar_seconds());
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

// Creates every folder along the name: each part that ends in "\" or "/".
void create_folders_along(const char* name) {
    // Parents come first: "a\b\c.log" gives "a", then "a\b"; what follows the last separator is
    // left alone.
    char part[261];
    for (size_t i = 0; name[i] && i < sizeof part - 1; ++i) {
        if (name[i] != '\\' && name[i] != '/') continue;
        if (i == 0) continue;
        std::memcpy(part, name, i);
        part[i] = 0;
        if (!plat::is_folder(part)) plat::create_folder(part);
    }
}

}  // namespace

LogFile::~LogFile() { close(); }

// The lock is prepared and is_open set only after the append succeeds, so a failed opening leaves
// nothing for close() to undo.
bool LogFile::open(const char* path, bool report_errors, bool record_header) {
    close();
    daily = 0;
    ten_minute = 0;
    if (!File::append(path, report_errors, record_header)) return false;
    lock.init();
    is_open = 1;
    return true;
}

bool LogFile::open_daily(const char* new_prefix, bool report_errors, bool record_header) {
    daily = 1;
    ten_minute = 0;
    return open_rolling(new_prefix, report_errors, record_header);
}

bool LogFile::open_ten_minute(const char* new_prefix, bool report_errors, bool record_header) {
    daily = 0;
    ten_minute = 1;
    return open_rolling(new_prefix, report_errors, record_header);
}

bool LogFile::open_rolling(const char* new_prefix, bool report, bool record_header) {
    // The longest prefix accepted is 31 characters, which leaves room for the NUL.
    if (std::strlen(new_prefix) >= size_t(kPrefixRoom)) {
        error.fatal("log file prefix too long");
        return false;
    }
    close();
    std::snprintf(prefix, sizeof prefix, "%s", new_prefix);
    char path[kMaxPath + 1];
    build_name(path, sizeof path);
    create_folders_along(path);
    last_check = misc.get_time_ms();
    if (!File::append(path, report, record_header)) return false;
    lock.init();
    is_open = 1;
    return true;
}

// The current file name of the rolling mode; the ten-minute mode also keeps
// the day's folder in `folder`.
void LogFile::build_name(char* out, int room) {
    std::tm now = local_now();
    if (ten_minute) {
        // The remainders hold the numbers to 4, 2 and 2 digits, so `folder` needs at most 31 + 8 +
        // 1 characters and a NUL, 41 of its 48 bytes.
        unsigned year = unsigned(now.tm_year + 1900) % 10000u;
        unsigned month = unsigned(now.tm_mon + 1) % 100u;
        unsigned day = unsigned(now.tm_mday) % 100u;
        std::snprintf(folder, sizeof folder, "%s%04u%02u%02u\\", prefix, year, month, day);
        // Minutes are rounded down to the ten: 14:37 gives 37 / 10 * 10 = 30, hence "1430.log".
        std::snprintf(out, size_t(room), "%s%02d%02d.log", folder, now.tm_hour, now.tm_min / 10 * 10);
    } else {
        std::snprintf(out, size_t(room), "%s%04d%02d%02d.log", prefix, now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    }
}

// Does nothing unless an opening succeeded, so it may be called repeatedly. The lock ends here, so
// no other thread may still be writing.
void LogFile::close() {
    if (!is_open) return;
    is_open = 0;
    lock.deinit();
    File::close();
}

// Runs with the lock held.
void LogFile::roll() {
    // The name is rebuilt about once a minute at most, so a new day or ten-minute span can start
    // its file up to a minute late. The unsigned difference stays right when the counter wraps.
    u32 now = misc.get_time_ms();
    bool due = (daily && now - last_check > 60000) || (ten_minute && now - last_check >= 60000);
    if (!due) return;
    char path[kMaxPath + 1];
    char old_folder[sizeof folder];
    std::memcpy(old_folder, folder, sizeof folder);
    // The file is closed and appended to again even when the name comes out the same.
    File::close();
    build_name(path, sizeof path);
    if (ten_minute && std::strcmp(old_folder, folder) != 0) create_folders_along(folder);
    File::append(path, report_errors != 0, record_header != 0);
    // Set even if the append failed: writes then return 0 until the next attempt a minute later.
    last_check = now;
}

int LogFile::line_head(char* line, u32 flags) {
    // At most 255 spaces, 9 characters of date and 9 of time: 273 in all, so there is always room
    // left for text.
    int n = int(flags & INDENT_MASK);
    std::memset(line, ' ', size_t(n));
    std::tm now{};
    if (flags & (WITH_DATE | WITH_TIME)) now = local_now();
    if (flags & WITH_DATE)
        n += std::snprintf(line + n, size_t(kMaxLine + 1 - n), "%02d-%02d-%02d ", now.tm_year % 100, now.tm_mon + 1,
                           now.tm_mday);
    if (flags & WITH_TIME)
        n += std::snprintf(line + n, size_t(kMaxLine + 1 - n), "%02d:%02d:%02d ", now.tm_hour, now.tm_min, now.tm_sec);
    line[n] = 0;
    return n;
}

// Adds the line end and writes the line under the lock.
int LogFile::finish_line(char* line, int length, u32 flags) {
    if (!(flags & NO_LINE_END)) {
        line[length++] = '\r';
        line[length++] = '\n';
    }
    line[length] = 0;
    // Only possible with NO_LINE_END; such a line neither takes the lock nor rolls the file.
    if (length == 0) return 1;
    lock.enter();
    roll();
    int result = File::is_open() && File::write(line, length) ? 1 : 0;
    plat::output_debug_string(line);
    lock.leave();
    return result;
}

int LogFile::write_line(const char* text, u32 flags) {
    if (!is_open) return 0;
    char line[kMaxLine + 1];
    int n = line_head(line, flags);
    size_t room = size_t(kTextLimit - 1 - n);  // a cut line holds 508 bytes
    size_t length = std::strlen(text);
    if (size_t(n) + length >= size_t(kTextLimit)) length = room;
    std::memcpy(line + n, text, length);
    return finish_line(line, n + int(length), flags);
}

int LogFile::printf(u32 flags, const char* format, ...) {
    if (!is_open) return 0;
    char line[kMaxLine + 1];
    int n = line_head(line, flags);
    size_t room = size_t(kTextLimit - n);
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would need, not what it stored. After an
    // 18-character stamp the room is 491, so longer text counts as 490 and the line stops at 508
    // bytes.
    int wanted = std::vsnprintf(line + n, room, format, args);
    va_end(args);
    if (wanted < 0) wanted = 0;
    int length = n + (size_t(wanted) < room ? wanted : int(room) - 1);
    return finish_line(line, length, flags);
}

bool LogFile::copy_to(const char* path) {
    if (!is_open) return false;
    lock.enter();
    char own[kMaxPath + 1];
    // The name is saved before the close because the reopening needs it. Holding the lock
    // throughout keeps other writers waiting, and the log is reopened whether or not the copy
    // worked.
    std::memcpy(own, name, sizeof own);
    File::close();
    bool copied = plat::copy_file(own, path, true);
    File::append(own, report_errors != 0, record_header != 0);
    lock.leave();
    return copied;
}
