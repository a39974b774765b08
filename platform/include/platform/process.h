#pragma once
// Process services: the single-instance lock, the documents folder, the
// memory status and the FILETIME time functions.
#include <cstdint>

#include "platform/win_types.h"

// ---- Single instance ----
namespace plat {

// The lock that stands for a named mutex: an flock on a lock file whose name
// is derived from `name`, in `folder` (null: $VANTRELLO_DOCUMENTS when set,
// else $XDG_RUNTIME_DIR, else /tmp; /tmp also when the default folder
// cannot hold the file). Answers a handle >= 0; -1 when another holder has
// it (another process, or another handle of this one); -2 when the lock
// file cannot be made.
int acquire_instance_lock(const char* name, const char* folder = nullptr);
void release_instance_lock(int handle);
// The lock file's path for `name` in `folder` (same defaults); false when it
// does not fit `capacity`.
bool instance_lock_path(const char* name, const char* folder, char* out, int capacity);

}  // namespace plat

// ---- Stop requests ----
namespace plat {

// SIGTERM and SIGINT become a request to stop that the main loop takes up
// like a closed window, so settings are saved and the run ends normally. A
// second signal of either kind while the first is pending ends the process
// at once (the usual way out of a run that no longer reads the request).
void install_stop_signals();
bool stop_requested();
void clear_stop_request();

}  // namespace plat

// ---- Documents folder ----
constexpr int CSIDL_PERSONAL = 5;

// The per-user documents folder for CSIDL_PERSONAL: $VANTRELLO_DOCUMENTS,
// else $XDG_DOCUMENTS_DIR, else the home folder's "Documents". Written to
// `path` (at least MAX_PATH = 260 bytes) without a trailing separator;
// created (with its parents) when `create` is set. FALSE, with an empty
// path, for any other folder id, when no home folder is known, when the
// path is too long or when creating fails.
BOOL SHGetSpecialFolderPathA(HWND owner, char* path, int csidl, BOOL create);

// ---- Memory ----
// As a 32-bit program sees it: byte counts saturate at 0xFFFFFFFF.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;  // percent in use
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32);

// Physical memory from sysinfo, the page file as memory plus swap, the 2 GB
// user address space of a 32-bit process. Available memory is the kernel's
// estimate of what can be had without swapping (MemAvailable, which counts
// reclaimable cache as the other system's "available" does); free memory
// alone swings with every file a busy machine reads, and the detail level
// chosen from it must not.
void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace plat {
// The MemAvailable figure of a /proc/meminfo text, in bytes; false when the
// text has no such line.
bool meminfo_available_bytes(const char* text, std::uint64_t* bytes);
}  // namespace plat

// ---- Time ----
// 100-nanosecond intervals since 1 January 1601 UTC, in two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// The current time as a FILETIME (UTC); always S_OK.
HRESULT CoFileTimeNow(FILETIME* now);
// UTC to local time with the offset of the local zone at that instant.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// DOS date: bits 9-15 year - 1980, 5-8 month, 0-4 day; DOS time: bits 11-15
// hour, 5-10 minute, 0-4 seconds / 2. FALSE outside 1980..2107.
BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* dos_date, WORD* dos_time);
BOOL CoFileTimeToDosDateTime(const FILETIME* time, WORD* dos_date, WORD* dos_time);
// FALSE for values at or above 2^63.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out);
// FALSE for a field out of range (wDayOfWeek is ignored).
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* time);
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);

namespace plat {

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t FILETIME_UNIX_EPOCH = 116444736000000000ull;

inline std::uint64_t filetime_value(const FILETIME& t) {
    return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
inline FILETIME make_filetime(std::uint64_t value) { return FILETIME{DWORD(value & 0xFFFFFFFFu), DWORD(value >> 32)}; }

// Exact both ways for every instant from 1601 on; earlier Unix times clamp to 0.
std::uint64_t filetime_from_unix(std::int64_t seconds, std::uint32_t nanoseconds = 0);
// Seconds since 1970 (negative before it); the remainder in 100 ns units.
std::int64_t unix_from_filetime(std::uint64_t filetime, std::uint32_t* remainder_100ns = nullptr);

}  // namespace plat
