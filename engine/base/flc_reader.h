#pragma once
// A thin reader over the FLIC decoder: opens one animation, decodes its
// frames into buffers of its own and copies rectangles of the frame out.
#include "engine/base/flic.h"
#include "engine/base/types.h"

class FlcReader {
public:
    FlcReader() {}
    ~FlcReader() { close(); }
    FlcReader(const FlcReader&) = delete;
    FlcReader& operator=(const FlcReader&) = delete;

    // 1 when the animation is open with its buffers, else 0.
    int open_file(const char* path);
    // `size` bytes of `block` hold the whole animation; the block must stay
    // valid while it is open.
    int open_mem(const void* block, u32 size);
    void close();
    int next_frame();
    int rewind();
    void set_error_handler(TFErrorHandler handler);
    // Copies the rectangle between two corners (either order, inclusive) out
    // of the frame, row after row, packed. A corner outside the frame is fatal.
    void get_rect(u8* dest, int x1, int y1, int x2, int y2) const;

    TFAnimation* animation = nullptr;
    u8* pixels = nullptr;
    u8* palette = nullptr;
    TFAnimationInfo info{};
    i32 open = 0;

private:
    int attach(TFAnimation* anim);
};
