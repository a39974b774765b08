#pragma once
// Files and folders, with paths in the system's form: "RESOURCE\T_BASIC.TXR",
// relative to the working folder, or absolute. Backslashes become slashes and
// every component is matched against the real folder without regard to
// letter case (an exact match wins), so a data set written on a
// case-insensitive file system reads unchanged.
#include <cstdint>
#include <string>

namespace plat {

// A file handle is a descriptor; handles of this layer are never the standard
// streams (0 to 2), so a zeroed handle can never close or write one of those.
using FileHandle = int;
constexpr FileHandle INVALID_HANDLE_VALUE = -1;

enum class FileMode {
    read,        // an existing file, reading
    create,      // created or truncated, writing
    append,      // opened or created, writing, positioned at its end
    read_write,  // an existing file, reading and writing
};

// Seek origins, with their published values.
enum : int { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };

// The real path for a path in the system's form. The existing folders of the
// path are matched; a last component that does not exist is kept as given
// (so that it can be created). Listings are cached per folder.
std::string resolve_path(const char* path);
// The working folder into `out` without allocating; false (and "") when it
// does not fit or cannot be read.
bool working_folder_into(char* out, std::size_t size);

FileHandle open_file(const char* path, FileMode mode);
void close_file(FileHandle handle);
// Reads up to `length` bytes; `got` tells how many arrived (fewer only at the
// end of the file). False on a failure of the device or a bad handle.
bool read_file(FileHandle handle, void* buffer, std::uint32_t length, std::uint32_t* got);
// Writes all `length` bytes or fails.
bool write_file(FileHandle handle, const void* buffer, std::uint32_t length);
// The new position, or -1 when the move fails (it then does not happen).
std::int64_t seek_file(FileHandle handle, std::int64_t offset, int origin);
std::int64_t tell_file(FileHandle handle);
// -1 for a bad handle.
std::int64_t file_size(FileHandle handle);
// Waits until the file's data and size are on the storage device; false when
// the device reports a failure or the handle is bad.
bool flush_file(FileHandle handle);
// The same for the folder that holds `path` (its list of names), so that a
// rename into it survives a power loss.
bool flush_folder_of(const char* path);
// Puts the written file `temp` in place of `target` as a replacement does
// (its data flushed to the device, renamed over the target, the folder
// flushed), on a thread of its own, for files the program can make again
// (caches), whose writer need not wait for the device. Until it is done, an
// operation of this layer on either path waits for it, and so does the
// program's end. A replacement that fails removes `temp`, leaves the target
// as it was and says so on the standard error.
void replace_file_later(const char* temp, const char* target);
// Waits for every replacement begun by replace_file_later.
void finish_replacements();

// One entry of a folder search.
struct FindData {
    char name[261];  // without the folder part
    bool is_folder;
    std::uint64_t size;
    std::uint64_t write_time;  // FILETIME: 100 ns units since 1 January 1601 UTC
};

class FindHandle;

// Searches the folder part of `pattern` for names matching its last component
// ('*' and '?', letter case ignored). Entries come in name order, ignoring case;
// "." and ".." are never reported. Null when nothing matches.
FindHandle* find_first(const char* pattern, FindData* out);
bool find_next(FindHandle* search, FindData* out);
void find_close(FindHandle* search);

// The wildcard rule of the searches. A pattern ending in ".*" also matches a
// name that has no extension ("*.*" matches every name).
bool wildcard_match(const char* pattern, const char* name);

bool is_folder(const char* path);
// True for an existing file that is not a folder.
bool file_exists(const char* path);
// One level; fails when the folder exists.
bool create_folder(const char* path);
bool delete_file(const char* path);
bool copy_file(const char* from, const char* to, bool fail_if_exists);
// Fails when `to` exists, unless `replace_existing` is set.
bool rename_file(const char* from, const char* to, bool replace_existing = false);
// Only an empty folder.
bool remove_folder(const char* path);

}  // namespace plat
