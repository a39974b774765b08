// Model and animation files: the model packs first, then the disk.
#include "engine/model/model_files.h"

#include <new>

#include "engine/base/async_file.h"
#include "engine/base/mem.h"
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

AsyncFile* model_file_request(const char* path, bool check_exists) {
    AsyncFile* request = new (MEM_ALLOC(sizeof(AsyncFile))) AsyncFile();
    // The pack record is opened here (AsyncFile::file_open_from_res_index on
    // the entry's pack) once the model directory exists.
    request->open(path, !check_exists);
    request->read(nullptr, 0, -1, nullptr, nullptr);
    return request;
}

void drop_request(AsyncFile*& request) {
    if (!request) return;
    request->~AsyncFile();
    MEM_DEL(request);
    request = nullptr;
}

bool request_succeeded(const AsyncFile* request) {
    return request && request->is_done() && request->error == AsyncFile::ERROR_NONE;
}
