#pragma once
// The game's mouse pointer: numbered shapes from RESOURCE\CURSOR.RES (hot
// spots and image positions) over the 8-bit images of RESOURCE\I_CURSOR.RES,
// painted through the standard palette into a 32x32 image with alpha that
// the 3D device shows as its hardware cursor. The input devices move it and
// set its hidden flag; panels and views choose the shape.
#include "engine/base/res_db.h"
#include "engine/base/types.h"

class IDirect3DSurface9;

class MouseCursor {
public:
    static constexpr i32 SIZE = 32;
    static constexpr u8 TRANSPARENT_INDEX = 255;

    struct Shape {
        i16 hot_x;
        i16 hot_y;
        const u8* image;  // 8-bit PixelImage inside `images`
    };

    // One per back buffer of the device; freed at deinit, used by nothing else.
    struct Slot {
        u8* buffers[5];
        u16 value;
    };

    struct TrackedArea {
        u8 valid;
        i32 left, top, right, bottom;
        i32 last_x, last_y;
    };

    // The shapes the shell itself selects: the arrow, and the hourglass of
    // long operations and mode changes.
    static constexpr i32 kShapeNormal = 1;
    static constexpr i32 kShapeBusy = 8;

    MouseCursor() = default;
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    void init(i32 slots);
    void deinit();
    void load_shapes();
    void set_shape(i32 n);
    void move_to(i32 x, i32 y);
    void show_at();
    // Before a frame is presented: the device draws the cursor itself, so
    // drawing keeps it at (x, y), held inside the clip rectangle, with
    // shape n (-1: the current one).
    void draw(i32 clip_x1, i32 clip_y1, i32 clip_x2, i32 clip_y2, i32 x, i32 y, i32 n);
    void hide();

    void set_custom_image(const u8* custom, i32 hot_x_value, i32 hot_y_value);
    void select_shape(i32 n);
    void set_confined(u8 flag) { confined = flag; }
    void set_confine_rect(i32 x1, i32 y1, i32 x2, i32 y2);
    void grow_tracked_area(i32 x, i32 y);
    void rotate_slots();

    // The exclusion of a screen area and the refresh after drawing never
    // apply in this system: the hardware cursor needs neither.
    void exclude_rect(i32, i32, i32, i32) {}
    void refresh() {}
    i32 overlaps(i32 x1, i32 y1, i32 x2, i32 y2) const;

    // The painted image, A8R8G8B8, row by row, as last handed to the device.
    const u32* image_pixels() const { return pixels; }
    i32 mouse_x() const { return left + hot_x; }
    i32 mouse_y() const { return top + hot_y; }

    // State, in the order the system keeps it.
    u8 initialised = 0;
    u8 slot_count = 0;
    u8 hidden = 0;
    u8 exclude_set = 0;
    i32 exclude_rect_coords[4] = {};
    i16 shape = 0;
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 hot_x = 0, hot_y = 0;
    i32 width = 0, height = 0;
    u8 busy = 0;
    const u8* image = nullptr;
    IDirect3DSurface9* surface = nullptr;  // 32 x 32 A8R8G8B8, owned
    u32 pixels[SIZE * SIZE] = {};
    const u8* custom_image = nullptr;
    i32 custom_hot_x = 0, custom_hot_y = 0;
    u8 confined = 0;
    TrackedArea tracked = {};
    i32 confine_rect[4] = {};
    Slot* slots = nullptr;
    i16 shape_count = 0;
    Shape* shapes = nullptr;
    ResDb images;
    u32 palette[256] = {};  // A8R8G8B8; index 255 fully transparent
    i32 show_balance = 0;

private:
    void load_palette();
    void paint();
    void copy_to_surface();
    void place(i32 x, i32 y);
};

extern MouseCursor mouse_cursor;
