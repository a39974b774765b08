// Model and animation files: the model packs first, then the disk.
#include "engine/model/model_files.h"

#include <new>

#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/model/model_dir.h"

bool model_file_exists(const char* path) {
    ResLX* pack = nullptr;
    i32 record = 0;
    return model_dir.locate(path, &pack, &record) || misc.file_exists(path);
}

// seek_item places the pack's own file at the record and gives its size, so the read must follow
// directly. If the seek fails, the disk is tried.
bool model_file_open(FileMem& image, const char* path, bool must_exist) {
    ResLX* pack = nullptr;
    i32 record = 0;
    i32 size = 0;
    if (model_dir.locate(path, &pack, &record) && pack->seek_item(record, &size))
        return image.open_file_part(&pack->file, size);
    // Checked beforehand only for optional files; a required one goes straight to open, which
    // reports its absence.
    if (!must_exist && !misc.file_exists(path)) return false;
    return image.open(path, must_exist, false);
}

bool model_text_open(FileTxt& text, const char* path) {
    ResLX* pack = nullptr;
    i32 record = 0;
    i32 size = 0;
    if (model_dir.locate(path, &pack, &record) && pack->seek_item(record, &size))
        return text.open_file(&pack->file, size);
    return text.open(path);
}

AsyncFile* model_file_request(const char* path, bool check_exists) {
    // Placement new in MEM_ALLOC memory: the request must be released through drop_request, which
    // runs the destructor and then MEM_DEL.
    AsyncFile* request = new (MEM_ALLOC(sizeof(AsyncFile))) AsyncFile();
    ResLX* pack = nullptr;
    i32 record = 0;
    if (model_dir.locate(path, &pack, &record))
        request->file_open_from_res_index(pack, record);
    else
        request->open(path, !check_exists);
    // Only starts the read; callers poll is_done before they touch the buffer.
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
    // A null or unfinished request also answers false, so false alone does not mean that the read
    // failed.
    return request && request->is_done() && request->error == AsyncFile::ERROR_NONE;
}
