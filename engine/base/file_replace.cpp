/*
 * Keeps new data in a temporary file until a commit puts it over the target. `started` means a
 * temporary may exist that this object must remove; both commits and abandon clear it, so the
 * destructor then deletes nothing. Writers use either `file` or the temporary's path, and commit
 * handles both.
 */
#include "engine/base/file_replace.h"

#include <cstring>

#include "engine/base/error.h"
#include "platform/files.h"

namespace {
constexpr char kTempSuffix[] = ".TMP";
}  // namespace

bool FileReplace::prepare(const char* path) {
    abandon();
    size_t length = std::strlen(path);
    // The suffix adds 4 characters, so the longest path accepted is 256.
    if (length + sizeof(kTempSuffix) - 1 > size_t(File::kMaxPath)) return false;
    std::memcpy(target, path, length + 1);
    std::memcpy(temp, path, length);
    std::memcpy(temp + length, kTempSuffix, sizeof(kTempSuffix));
    started = true;
    return true;
}

bool FileReplace::begin(const char* path, bool record_header) {
    if (!prepare(path)) {
        error.fatal("The path %s is too long.", path);
        return false;
    }
    return file.create(temp, true, record_header);
}

bool FileReplace::commit() {
    if (!started) return false;
    bool flushed;
    if (file.is_open()) {
        // Gathered bytes must reach the file before the device flush can cover them.
        flushed = file.flush_writes() && plat::flush_file(file.handle);
        file.close();
    } else {
        // Written by name: the data is flushed through a handle of our own.
        plat::FileHandle handle = plat::open_file(temp, plat::FileMode::read);
        flushed = plat::flush_file(handle);
        plat::close_file(handle);
    }
    if (!flushed || !plat::rename_file(temp, target, true)) {
        abandon();
        return false;
    }
    started = false;
    // The new file is whole either way; a folder that cannot be flushed only
    // leaves the rename to the system's own schedule.
    plat::flush_folder_of(target);
    return true;
}

bool FileReplace::commit_later() {
    if (!started || !file.is_open() || !file.flush_writes()) {
        abandon();
        return false;
    }
    file.close();
    // Cleared before the hand-over, so the destructor does not delete the temporary that is still
    // to be renamed.
    started = false;
    plat::replace_file_later(temp, target);
    return true;
}

void FileReplace::abandon() {
    file.close();
    if (!started) return;
    started = false;
    plat::delete_file(temp);
}

void replace_file(const char* path, const void* data, i32 size) {
    FileReplace replace;
    replace.begin(path);
    // The result can be ignored because begin opens with the report flag, which makes a failed
    // write fatal.
    replace.file.write(data, size);
    if (!replace.commit()) error.fatal("Error writing file %s", path);
}
