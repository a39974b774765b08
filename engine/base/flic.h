#pragma once
// A small decoder of FLIC animations (FLI and FLC files with 8-bit pixels).
// An animation decodes frame after frame into a width x height pixel buffer
// and a 768-byte palette of 6-bit components. The functions never stop the
// program: a failure is reported to the error handler (when one is set) and
// answered with false or null.
//
// Every read is checked against the bytes of its frame and chunk and every
// write against the pixel buffer and palette. A damaged frame is reported as
// "Animation format error in TFFrame_Decode()", data that ends early as
// "Unexpected end of animation in TFFrame_Decode()" and a failing file as
// "Error reading file in TFFrame_Decode()". Chunks decoded before the damage
// stay in the buffers.
#include "engine/base/types.h"
#include "platform/files.h"

using TFErrorHandler = void (*)(const char* message);
using TFPaletteCallback = void (*)(u8* palette);

enum TFSourceKind : i16 {
    TF_SOURCE_FILE = 0,    // opened by name, closed by the decoder
    TF_SOURCE_HANDLE = 1,  // the caller's open file, left open
    TF_SOURCE_MEM = 2,     // a block in memory
};

constexpr int TF_HEADER_SIZE = 128;
constexpr int TF_PALETTE_SIZE = 768;
constexpr u16 TF_FRAME_MAGIC = 0xF1FA;
// The largest frame buffers are made for (8192 x 8192 pixels): a damaged
// header cannot make the decoder claim gigabytes.
constexpr u64 TF_MAX_FRAME_BYTES = u64(1) << 26;

// FLIC chunk types that are decoded; all others are skipped.
enum TFChunkType : u16 {
    TF_CHUNK_PALETTE_256 = 4,
    TF_CHUNK_WORD_DELTA = 7,
    TF_CHUNK_PALETTE_64 = 11,
    TF_CHUNK_BYTE_DELTA = 12,
    TF_CHUNK_BLACK = 13,
    TF_CHUNK_BYTE_RUN = 15,
    TF_CHUNK_COPY = 16,
};

struct TFAnimation {
    i16 source_kind;
    plat::FileHandle file;  // kinds 0 and 1
    u32 file_start;         // where the header starts in the file
    const u8* mem_block;    // kind 2
    u32 mem_pos;
    u32 mem_size;  // bytes of the block, for bounds
    u16 width;
    u16 height;
    u16 frame_count;
    u16 frame;        // frames decoded so far, 0 before the first
    u8 user_buffers;  // 1 when the buffers belong to the caller
    u8* pixels;
    u8* palette;
    TFAnimation* prev;
    TFAnimation* next;
    u8 loop;  // decoding past the last frame starts again at the first
    TFPaletteCallback palette_callback;
};

struct TFAnimationInfo {
    u16 width;
    u16 height;
    u16 frame_count;
    u16 frame;
    u8* pixels;
    u8* palette;
    u8 loop;
};

TFAnimation* TFAnimation_NewFile(const char* path);
// Starts at the file's current position; the file stays the caller's.
TFAnimation* TFAnimation_NewHandle(plat::FileHandle file);
// `size` is the number of bytes of `block`; nothing is read beyond it.
TFAnimation* TFAnimation_NewMem(const void* block, u32 size);
bool TFAnimation_ReadHeader(TFAnimation* anim, const u8* header);
void TFAnimation_Reset(TFAnimation* anim);
bool TFAnimation_Delete(TFAnimation* anim);
bool TFAnimation_DeleteAll();
bool TFAnimation_GetInfo(const TFAnimation* anim, TFAnimationInfo* info);
bool TFAnimation_SetLoop(TFAnimation* anim, bool loop);
bool TFAnimation_SetPaletteCallback(TFAnimation* anim, TFPaletteCallback callback);

// The caller's buffers must hold width x height bytes and 768 bytes.
bool TFBuffers_Set(TFAnimation* anim, u8* pixels, u8* palette);
bool TFBuffers_Alloc(TFAnimation* anim);
bool TFBuffers_Free(TFAnimation* anim);

// A frame whose chunks are damaged still counts as decoded, so the next call
// goes on with the frame behind it; a block that cannot be read at all leaves
// the animation where it was.
bool TFFrame_Decode(TFAnimation* anim);
bool TFFrame_Reset(TFAnimation* anim);
bool TFFrame_Seek(TFAnimation* anim, int frame);

bool TFError_SetHandler(TFErrorHandler handler);
void TFError_Report(const char* message);
