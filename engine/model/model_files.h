#pragma once
// Where the files of models and animations come from: the model packs that
// the model directory indexes, else the disk. Every loader of this folder
// asks here, so the packs are consulted in one place.
#include "engine/base/types.h"

class FileMem;

// True when the file can be had (known to the packs or present on disk).
bool model_file_exists(const char* path);
// The whole file into `image`. A missing file is fatal with the file
// layer's message when `must_exist`, else the answer is false.
bool model_file_open(FileMem& image, const char* path, bool must_exist);
