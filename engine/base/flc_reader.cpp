/*
 * Keeps one FLIC animation together with the pixel and palette buffers its frames are decoded
 * into. Opening closes the previous animation, checks the new one in attach and hands it the
 * buffers; after that next_frame advances the picture and get_rect copies parts of it out.
 */
#include "engine/base/flc_reader.h"

#include <cstring>
#include <utility>

#include "engine/base/error.h"
#include "engine/base/mem.h"

int FlcReader::open_file(const char* path) {
    close();
    return attach(TFAnimation_NewFile(path));
}

int FlcReader::open_mem(const void* block, u32 size) {
    close();
    return attach(TFAnimation_NewMem(block, size));
}

int FlcReader::attach(TFAnimation* anim) {
    if (!anim) return 0;
    u64 frame_bytes = u64(anim->width) * anim->height;
    if (!TFAnimation_GetInfo(anim, &info) || frame_bytes > TF_MAX_FRAME_BYTES) {
        TFAnimation_Delete(anim);
        return 0;
    }
    animation = anim;
    // The limit check above keeps this cast in range: 2^26 bytes is far below the i32 maximum.
    pixels = static_cast<u8*>(MEM_ALLOC_ZERO(i32(frame_bytes)));
    palette = static_cast<u8*>(MEM_ALLOC_ZERO(TF_PALETTE_SIZE));
    TFBuffers_Set(animation, pixels, palette);
    open = 1;
    return 1;
}

void FlcReader::close() {
    if (!open) return;
    // Deletion leaves both buffers alone, because TFBuffers_Set marked them as the caller's, so
    // they are freed here.
    TFAnimation_Delete(animation);
    MEM_DEL(pixels);
    MEM_DEL(palette);
    animation = nullptr;
    pixels = palette = nullptr;
    open = 0;
}

int FlcReader::next_frame() {
    if (!open) return 0;
    return TFFrame_Decode(animation) ? 1 : 0;
}

int FlcReader::rewind() {
    if (!open) return 0;
    TFFrame_Reset(animation);
    return 1;
}

void FlcReader::set_error_handler(TFErrorHandler handler) { TFError_SetHandler(handler); }

void FlcReader::get_rect(u8* dest, int x1, int y1, int x2, int y2) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // With nothing open the frame is 0 x 0, so any rectangle is fatal.
    int width = open ? animation->width : 0;
    int height = open ? animation->height : 0;
    if (x1 < 0 || y1 < 0 || x2 >= width || y2 >= height)
        error.fatal("FlcReader::get_rect : (%d, %d)-(%d, %d) is outside the %d x %d frame.", x1, y1, x2, y2, width,
                    height);
    // Corners (3, 5) and (1, 4) give rows 4 and 5 of 3 bytes, 6 in all.
    size_t row_bytes = size_t(x2 - x1 + 1);
    for (int y = y1; y <= y2; y++) {
        std::memcpy(dest, pixels + size_t(y) * size_t(width) + size_t(x1), row_bytes);
        dest += row_bytes;
    }
}
