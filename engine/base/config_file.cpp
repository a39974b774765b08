/*
 * Loads and saves small fixed-size records, each a whole file in the per-user folder. Loading
 * takes two steps on the caller's File: open_user_record checks presence and size, then
 * read_user_record reads on from the current position. Saving hands the image to replace_file.
 */
#include "engine/base/config_file.h"

#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "platform/files.h"

void user_file_path(char* out, const char* name) {
    size_t folder = std::strlen(user_folder_path);
    size_t length = std::strlen(name);
    // A sum of exactly kMaxPath still fits, since the buffers here have one byte more for the
    // terminator copied with the name.
    if (folder + length > size_t(File::kMaxPath)) {
        error.fatal("The path of %s in the user folder is too long.", name);
        return;
    }
    std::memcpy(out, user_folder_path, folder);
    std::memcpy(out + folder, name, length + 1);
}

RecordLoad open_user_record(const char* name, File& file, i32 size) {
    char path[File::kMaxPath + 1];
    user_file_path(path, name);
    if (!plat::file_exists(path)) return RecordLoad::missing;
    file.open(path, true, false);
    return file.size() == u32(size) ? RecordLoad::read : RecordLoad::wrong_size;
}

bool read_user_record(File& file, u8* image, i32 size) {
    if (size < 0 || size > 256) return false;
    u32 start = file.tell();
    return file.read(image, size) && file.tell() - start == u32(size);
}

bool save_user_record(const char* name, const u8* image, i32 size) {
    char path[File::kMaxPath + 1];
    user_file_path(path, name);
    replace_file(path, image, size);
    return true;
}
