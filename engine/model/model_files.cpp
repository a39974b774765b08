// Model and animation files: the model packs first, then the disk.
#include "engine/model/model_files.h"

#include "engine/base/mem_file.h"
#include "engine/base/misc.h"

bool model_file_exists(const char* path) {
    // The model directory's packs are searched first here once the model
    // directory exists; until then every file comes from the disk.
    return misc.file_exists(path);
}

bool model_file_open(FileMem& image, const char* path, bool must_exist) {
    // A pack record is read here (the entry's pack, its record for this file
    // type) once the model directory exists.
    if (!must_exist && !misc.file_exists(path)) return false;
    return image.open(path, must_exist, false);
}
