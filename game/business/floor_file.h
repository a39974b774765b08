#pragma once
// The floor files a restaurant's storeys are built from, read into the cell
// layouts that `Floor::init` takes:
//  - ".FLR": a FLIC animation whose frames are the storeys' cell maps, one
//    byte per cell; a storey is the frame's top-left W x H corner.
//  - ".BMR": a Windows bitmap per storey, 24 bits per pixel (blue, green,
//    red), uncompressed, of exactly the grid's size.
// A file that does not fit the grid gives no storey and a message naming
// it; nothing is read beyond the bytes given.
#include "engine/base/flic.h"
#include "engine/base/types.h"

// The frames of a ".FLR" file, one storey's cell map at a time.
class FloorFlic {
public:
    FloorFlic() = default;
    ~FloorFlic() { close(); }
    FloorFlic(const FloorFlic&) = delete;
    FloorFlic& operator=(const FloorFlic&) = delete;

    // Opens a file by name or a block in memory (which must outlive the
    // reader) for a grid of width x height cells. One that cannot be opened
    // as an animation is fatal ("Error opening file"); one whose frames are
    // smaller than the grid answers false with a message naming it.
    bool open_file(const char* path, i32 width, i32 height);
    bool open_mem(const void* data, u32 size, const char* name, i32 width, i32 height);
    void close();

    i32 frame_count() const { return anim ? anim->frame_count : 0; }
    // Decodes the next frame; its top-left corner becomes the cells. False
    // when the frame cannot be read (the cells keep the frame before).
    bool next_frame();
    // width x height bytes, row by row.
    const u8* cells() const { return grid; }

private:
    bool start(const char* name, i32 width, i32 height);

    TFAnimation* anim = nullptr;
    u8* grid = nullptr;
    i32 grid_w = 0, grid_h = 0;
};

// The stored pixel rows of a ".BMR" bitmap (a whole file in memory), as
// `Floor::init` takes them: height rows of width x 3 bytes, each padded to
// a multiple of 4, the first stored row being grid row 0. Null, with a
// message naming `name` and the building, for a bitmap of another depth, a
// compressed one, one of another size, or one whose pixels lie beyond the
// bytes given.
const u8* floor_bitmap_rows(const u8* file, u32 size, const char* name, const char* building, i32 width, i32 height,
                            i32* data_size);
