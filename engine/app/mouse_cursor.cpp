/*
 * Keeps the pointer's shape, position and visibility, and passes them to the 3D device. init opens
 * the image file, then reads the palette and the shape table, whose entries point into that file's
 * data, so it must stay open while shapes are in use. Choosing a shape repaints `pixels`, copies
 * them to the surface and gives that to the device. Moving only recomputes the cursor's rectangle
 * from its hot spot and shows or hides the cursor. Both paths share `image`, the hot spot and the
 * rectangle, and deinit undoes what init set up.
 */
#include "engine/app/mouse_cursor.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "platform/d3d9.h"
#include "platform/win32.h"

namespace {

const char* const IMAGE_FILE = "RESOURCE\\I_CURSOR.RES";
const char* const TABLE_FILE = "RESOURCE\\CURSOR.RES";
const char* const PALETTE_FILE = "RESOURCE\\PAL_STD.RES";

constexpr i32 PALETTE_OFFSET = 8;
// 256 colours of three bytes each: red, green, blue.
constexpr i32 PALETTE_BYTES = 768;
// Hot spot x and y (3 text characters each) and the image position (4 bytes).
constexpr i32 HOT_X_FIELD = 8;
constexpr i32 HOT_Y_FIELD = 11;
constexpr i32 IMAGE_FIELD = 14;
// The image position ends at 14 + 4 = 18, so a shorter record cannot hold every field.
constexpr i32 RECORD_BYTES = 18;

// An image starts with its width and height, two bytes each; its pixels follow from byte 4.
i32 image_width(const u8* image) { return get16(image); }
i32 image_height(const u8* image) { return get16(image + 2); }

// With no device nothing is shown, so the answer does not matter there.
bool device_windowed() { return !sys3d.device || sys3d.present_params.Windowed; }

}  // namespace

MouseCursor::~MouseCursor() {
    deinit();
    images.close();
}

// A second call tears the first down, so the memory is freed and the window system's show counter
// is restored before both are set up again.
void MouseCursor::init(i32 slots_wanted) {
    if (initialised) deinit();
    // The count is kept in a byte, so 300 becomes 255 and a negative number 0.
    slot_count = u8(slots_wanted < 0 ? 0 : (slots_wanted > 255 ? 255 : slots_wanted));
    // Must come before load_shapes, which reads every image through it.
    images.open(IMAGE_FILE, true, false);
    load_palette();
    load_shapes();
    std::memset(pixels, 0, sizeof(pixels));
    if (sys3d.device &&
        sys3d.device->CreateOffscreenPlainSurface(SIZE, SIZE, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface) != D3D_OK)
        surface = nullptr;
    // Without a surface this does nothing, and set_shape later paints `pixels` without giving the
    // device a new cursor.
    copy_to_surface();
    slots = slot_count ? static_cast<Slot*>(MEM_ALLOC_ZERO(i32(slot_count * sizeof(Slot)))) : nullptr;
    show_balance = 0;
    // The window system's own pointer shows only where the device cannot
    // draw a colour cursor of its own over a full screen.
    if (device_windowed() || (sys3d.caps.CursorCaps & D3DCURSORCAPS_COLOR)) {
        ++show_balance;
        // ShowCursor changes a counter and returns its new value; the pointer shows from 0 up.
        // From -2 the first call gives -1 and the second 0, leaving show_balance at 2 for deinit
        // to take back.
        if (ShowCursor(TRUE) < 0) {
            ShowCursor(TRUE);
            ++show_balance;
        }
    } else {
        --show_balance;
        // The mirror case: from 1 the calls give 0 and then -1, and show_balance ends at -2.
        if (ShowCursor(FALSE) >= 0) {
            ShowCursor(FALSE);
            --show_balance;
        }
    }
    initialised = 1;
}

void MouseCursor::load_palette() {
    File file;
    file.open(PALETTE_FILE, true, false);
    u8 rgb[PALETTE_BYTES];
    if (file.size() < u32(PALETTE_OFFSET + PALETTE_BYTES)) {
        error.fatal("Resource file %s is damaged: it holds no full palette.", PALETTE_FILE);
        return;
    }
    file.seek(PALETTE_OFFSET);
    if (!file.read(rgb, PALETTE_BYTES)) {
        error.fatal("Error reading file %s", PALETTE_FILE);
        return;
    }
    file.close();
    for (i32 i = 0; i < 256; ++i) {
        // Bytes 0x10, 0x20, 0x30 become 0xFF102030; the transparent index gets the same colour
        // bits with alpha 0.
        const u32 alpha = i == TRANSPARENT_INDEX ? 0u : 0xFF000000u;
        palette[i] = alpha | u32(rgb[i * 3]) << 16 | u32(rgb[i * 3 + 1]) << 8 | u32(rgb[i * 3 + 2]);
    }
}

// Checks each table record and its image before filling the shape, which keeps a pointer into
// `images` rather than a copy.
void MouseCursor::load_shapes() {
    DataBase table;
    table.open(TABLE_FILE, true, false);
    if (table.record_count() > 0 && table.record_size() < RECORD_BYTES) {
        error.fatal("Resource file %s is damaged: its records are shorter than %d bytes.", TABLE_FILE, RECORD_BYTES);
        return;
    }
    // shape_count is an i16, so 0x7FFF is the most it can hold.
    if (table.record_count() > 0x7FFF) {
        error.fatal("Resource file %s is damaged: too many cursor shapes.", TABLE_FILE);
        return;
    }
    if (shapes) MEM_DEL(shapes);
    shape_count = i16(table.record_count());
    // An empty table still allocates one byte, so the size asked for is never zero.
    shapes = static_cast<Shape*>(MEM_ALLOC_ZERO(shape_count > 0 ? i32(shape_count * sizeof(Shape)) : 1));
    // Records and shape numbers count from 1, the array from 0.
    for (i32 n = 1; n <= shape_count; ++n) {
        const char* record = table.read(n);
        const u32 offset = get32(reinterpret_cast<const u8*>(record + IMAGE_FIELD));
        // An image position outside the image file is damage of the table
        // that holds it, not of the image file.
        if (images.is_open && u64(offset) + 4 > images.size()) {
            error.fatal("Resource file %s is damaged: cursor shape %d has its image at %u, past the end of %s.",
                        TABLE_FILE, n, offset, IMAGE_FILE);
            return;
        }
        const u8* image = images.read(offset);
        if (!image) {
            error.fatal("Cursor shape %d: %s is not open.", n, IMAGE_FILE);
            return;
        }
        // The item's length sits just before its bytes; the image must fit in it and in 32 x 32.
        const u32 length = get32(image - 4);
        // The length is tested first because the width and height lie in the item's first four
        // bytes. A full 32x32 image needs 4 + 1024 = 1028 bytes.
        if (length < 4 || image_width(image) > SIZE || image_height(image) > SIZE ||
            u32(4 + image_width(image) * image_height(image)) > length) {
            error.fatal("Resource file %s is damaged: the image of cursor shape %d is not a cursor of at most %dx%d.",
                        IMAGE_FILE, n, SIZE, SIZE);
            return;
        }
        Shape& s = shapes[n - 1];
        s.image = image;
        s.hot_x = i16(misc.field_to_int(record + HOT_X_FIELD, 3));
        s.hot_y = i16(misc.field_to_int(record + HOT_Y_FIELD, 3));
    }
    table.close();
}

void MouseCursor::deinit() {
    if (!initialised) return;
    hide();
    // Runs the counter back by the net number of calls init made, leaving it as init found it.
    for (; show_balance > 0; --show_balance) ShowCursor(FALSE);
    for (; show_balance < 0; ++show_balance) ShowCursor(TRUE);
    if (surface) {
        surface->Release();
        surface = nullptr;
    }
    if (shapes) MEM_DEL(shapes);
    shapes = nullptr;
    shape_count = 0;
    if (slots) {
        for (i32 i = 0; i < slot_count; ++i)
            for (u8*& buffer : slots[i].buffers)
                if (buffer) {
                    MEM_DEL(buffer);
                    buffer = nullptr;
                }
        MEM_DEL(slots);
        slots = nullptr;
    }
    images.close();
    initialised = 0;
    // With no image, move_to returns at once and paint leaves the picture empty.
    image = nullptr;
    shape = 0;
}

void MouseCursor::paint() {
    // Zero is fully transparent, so nothing of the previous shape shows around a smaller one.
    std::memset(pixels, 0, sizeof(pixels));
    if (!image) return;
    // load_shapes refuses larger images, but a custom one arrives unchecked and is cropped here.
    const i32 w = image_width(image) < SIZE ? image_width(image) : SIZE;
    const i32 h = image_height(image) < SIZE ? image_height(image) : SIZE;
    const u8* row = image + 4;
    // The row advances by the image's full width, not the cropped one: a 40-pixel row draws 32 and
    // skips 8.
    for (i32 j = 0; j < h; ++j, row += image_width(image))
        for (i32 i = 0; i < w; ++i)
            if (row[i] != TRANSPARENT_INDEX) pixels[j * SIZE + i] = palette[row[i]];
}

// Switches to shape n, or to the custom image for -1, keeping the pointed-at spot in place. An
// unknown number, or -1 with no custom image, leaves the current shape.
void MouseCursor::set_shape(i32 n) {
    if (!initialised) return;
    const u8* new_image;
    i32 new_hot_x, new_hot_y;
    if (n == -1) {
        if (!custom_image) return;
        new_image = custom_image;
        new_hot_x = custom_hot_x;
        new_hot_y = custom_hot_y;
    } else {
        // A number past the table would point the cursor at memory that is not a shape.
        if (n < 1 || n > shape_count) return;
        new_image = shapes[n - 1].image;
        new_hot_x = shapes[n - 1].hot_x;
        new_hot_y = shapes[n - 1].hot_y;
    }
    // The screen point is taken with the old hot spot before it is replaced. With left 100 and
    // hot_x 0 it is 100; a new hot_x of 16 moves left to 84, and mouse_x() still gives 100.
    const i32 px = left + hot_x;
    const i32 py = top + hot_y;
    image = new_image;
    hot_x = new_hot_x;
    hot_y = new_hot_y;
    width = image_width(image);
    height = image_height(image);
    shape = i16(n);
    left = px - hot_x;
    top = py - hot_y;
    right = left + width - 1;
    bottom = top + height - 1;
    paint();
    copy_to_surface();
    // Must follow the paint and the copy, since the device takes the cursor's picture from the
    // surface during this call.
    if (sys3d.device && surface) sys3d.device->SetCursorProperties(u32(hot_x), u32(hot_y), surface);
    if (!hidden) show_at();
}

void MouseCursor::copy_to_surface() {
    if (!surface) return;
    D3DLOCKED_RECT locked;
    if (surface->LockRect(&locked, nullptr, 0) != D3D_OK) return;
    // Copied row by row because the surface's pitch may be wider than the 128 bytes of a row.
    for (i32 j = 0; j < SIZE; ++j)
        std::memcpy(static_cast<u8*>(locked.pBits) + j * locked.Pitch, pixels + j * SIZE, SIZE * sizeof(u32));
    surface->UnlockRect();
}

void MouseCursor::show_at() {
    if (!sys3d.device) return;
    // The position is set only in full screen; in a window the device's cursor is left to follow
    // the system pointer.
    if (!device_windowed()) sys3d.device->SetCursorPosition(left + hot_x, top + hot_y, D3DCURSOR_IMMEDIATE_UPDATE);
    sys3d.device->ShowCursor(TRUE);
}

void MouseCursor::draw(i32 clip_x1, i32 clip_y1, i32 clip_x2, i32 clip_y2, i32 x, i32 y, i32 n) {
    if (!initialised) return;
    // Zero and negative numbers keep the current shape, so -1 does not select the custom image
    // here as it does in set_shape.
    if (n > 0 && n != shape) set_shape(n);
    x = x < clip_x1 ? clip_x1 : (x > clip_x2 ? clip_x2 : x);
    y = y < clip_y1 ? clip_y1 : (y > clip_y2 ? clip_y2 : y);
    move_to(x, y);
}

// Leaves the `hidden` flag alone, so the next move_to shows the cursor again unless that flag is
// set.
void MouseCursor::hide() {
    if (sys3d.device) sys3d.device->ShowCursor(FALSE);
}

// (x, y) is the hot spot, and right and bottom are the last pixels covered: x 100, hot_x 5 and
// width 32 give 95 to 126.
void MouseCursor::place(i32 x, i32 y) {
    left = x - hot_x;
    top = y - hot_y;
    right = left + width - 1;
    bottom = top + height - 1;
}

void MouseCursor::move_to(i32 x, i32 y) {
    // A call made while another is under way is dropped, not queued.
    if (busy || !image) return;
    busy = 1;
    if (confined) {
        x = x < confine_rect[0] ? confine_rect[0] : (x > confine_rect[2] ? confine_rect[2] : x);
        y = y < confine_rect[1] ? confine_rect[1] : (y > confine_rect[3] ? confine_rect[3] : y);
        place(x, y);
        // The tracked area grows only while the pointer is confined, and from the point already
        // held inside the rectangle.
        grow_tracked_area(x, y);
    } else {
        place(x, y);
    }
    if (!hidden)
        show_at();
    else
        hide();
    busy = 0;
}

// Keeps the pointer, not a copy, so the caller's bytes must outlive its use. If the custom image
// is the current shape, the new one is applied at once.
void MouseCursor::set_custom_image(const u8* custom, i32 hot_x_value, i32 hot_y_value) {
    custom_image = custom;
    custom_hot_x = hot_x_value;
    custom_hot_y = hot_y_value;
    if (shape == -1) set_shape(-1);
}

void MouseCursor::select_shape(i32 n) {
    // set_shape refuses 0, so dropping the shape is done here; until another is chosen, move_to
    // does nothing.
    if (n == 0) {
        shape = 0;
        image = nullptr;
        return;
    }
    if (n != shape) set_shape(n);
}

// Corners are inclusive. Nothing moves now: the rectangle takes effect at the next move_to with
// `confined` set.
void MouseCursor::set_confine_rect(i32 x1, i32 y1, i32 x2, i32 y2) {
    confine_rect[0] = x1;
    confine_rect[1] = y1;
    confine_rect[2] = x2;
    confine_rect[3] = y2;
}

// Extends the tracked area to enclose the cursor's rectangle at (x, y); the first call sets it.
// With a 32-wide shape and hot_x 0, x 10 gives 10 to 41, and x 50 then widens it to 10 to 81.
void MouseCursor::grow_tracked_area(i32 x, i32 y) {
    const i32 l = x - hot_x, t = y - hot_y;
    const i32 r = l + width - 1, b = t + height - 1;
    if (!tracked.valid) {
        tracked.valid = 1;
        tracked.left = l;
        tracked.top = t;
        tracked.right = r;
        tracked.bottom = b;
    } else {
        if (l < tracked.left) tracked.left = l;
        if (t < tracked.top) tracked.top = t;
        if (r > tracked.right) tracked.right = r;
        if (b > tracked.bottom) tracked.bottom = b;
    }
    tracked.last_x = x;
    tracked.last_y = y;
}

// Moves the first slot to the end and the others one forward. Whole slots are copied, so each
// buffer pointer still ends up in exactly one slot for deinit to free.
void MouseCursor::rotate_slots() {
    if (!slots || slot_count < 2) return;
    const Slot first = slots[0];
    std::memmove(slots, slots + 1, (slot_count - 1) * sizeof(Slot));
    slots[slot_count - 1] = first;
}

// Edges are inclusive: a cursor whose right is 41 overlaps an area starting at 41, but not one
// starting at 42. The `hidden` flag plays no part.
i32 MouseCursor::overlaps(i32 x1, i32 y1, i32 x2, i32 y2) const {
    return left <= x2 && x1 <= right && top <= y2 && y1 <= bottom ? 1 : 0;
}
