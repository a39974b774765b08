#pragma once
// Where the files of models and animations come from: the model packs that
// the model directory indexes, else the disk. Every loader of this folder
// asks here, so the packs are consulted in one place.
#include "engine/base/types.h"
#include "platform/sync.h"

class FileMem;
class FileTxt;

// True when the file can be had (known to the packs or present on disk).
bool model_file_exists(const char* path);
// The whole file into `image`. A missing file is fatal with the file
// layer's message when `must_exist`, else the answer is false.
bool model_file_open(FileMem& image, const char* path, bool must_exist);
// A text file (a sprite) from its pack record or the disk; a missing file is fatal.
bool model_text_open(FileTxt& text, const char* path);

// Drives a stepwise load of `loader` to its end before a one-call load of
// the same object, sleeping 5 ms alertably between steps so that the file
// loader's completion routines can run on this thread.
template <typename Loader, typename Step>
void finish_stepwise_load(Loader& loader, Step step) {
    constexpr u32 kWaitMs = 5;
    while (!loader.is_idle()) {
        plat::sleep_alertable(kWaitMs);
        (loader.*step)();
    }
}

class AsyncFile;
// A request reading the whole of a model or animation file (from its pack
// record or the disk) into a buffer it owns; with
// `check_exists` a file missing on disk is fatal ("Cannot open %s").
AsyncFile* model_file_request(const char* path, bool check_exists);
// Closes and deletes a request; null is allowed and the pointer is cleared.
void drop_request(AsyncFile*& request);
// Done without error: the request's bytes are ready to be read.
bool request_succeeded(const AsyncFile* request);
