#pragma once
// Writing a file of the player's (settings, saved games, caches, screenshots)
// so that a kill or a power loss at any moment leaves the old file or the new
// one whole, never a mix: the bytes go to "<name>.TMP" beside it, which is
// flushed to the storage device, renamed over the file, and then the folder
// is flushed so the rename itself is on the device too. Every writer of the
// player's files goes through here.
#include "engine/base/file.h"
#include "engine/base/types.h"

class FileReplace {
public:
    FileReplace() = default;
    // An unfinished replacement leaves the old file and removes its temporary.
    ~FileReplace() { abandon(); }
    FileReplace(const FileReplace&) = delete;
    FileReplace& operator=(const FileReplace&) = delete;

    // Names the file to replace; false (nothing touched) when the temporary
    // name would not fit a path.
    bool prepare(const char* path);
    // prepare, then creates the temporary file for writing through `file`;
    // failing to create it is fatal.
    bool begin(const char* path, bool record_header = false);
    // The temporary file's path, for writers that write by name.
    const char* temp_path() const { return temp; }
    // Flushes the temporary file, renames it over the file and flushes the
    // folder. False when a step failed: the temporary is removed and the old
    // file stands as it was.
    bool commit();
    // For a cache, which the program makes again when it is missing: the
    // temporary is written out here, and flushed and put in place on a
    // thread of its own (plat::replace_file_later), so the caller does not
    // wait for the device. False when the writes did not reach the
    // temporary (which is then removed).
    bool commit_later();
    // Closes and removes the temporary file; the old file stays.
    void abandon();

    File file;

private:
    char target[File::kMaxPath + 1] = {};
    char temp[File::kMaxPath + 1] = {};
    bool started = false;
};

// The `size` bytes of `data` as the file `path`, through a FileReplace.
// Failing to create or write the temporary file, or to put it in place, is
// fatal, naming `path`.
void replace_file(const char* path, const void* data, i32 size);
