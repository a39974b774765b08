/*
 * Holds the global format state and the routines that convert and tint pixels under it.
 * set_pixel_format fills that state with the pixel size, the shade masks and a table of function
 * pointers taken from a layout type. The conversion and tint calls then go through the table by
 * slot number, so they need no test of the format themselves. Until a format is set the slots are
 * null, and the calls check for that before jumping.
 */
#include "engine/device/pixel_format.h"

#include "engine/device/pixel_access.h"

PixelFormatState pixel_format_state;

namespace {

// A 16-bit layout: position and width of the red, green and blue fields.
template <int RS, int RB, int GS, int GB, int BS, int BB, u32 Mask1>
struct Layout16 {
    static constexpr u32 red_top = 1u << (RS + RB - 1);
    static constexpr u32 green_top = 1u << (GS + GB - 1);
    static constexpr u32 blue_top = 1u << (BS + BB - 1);
    static constexpr u32 mask1 = Mask1;

    static u32 to_pixel(u32 c) {
        u32 r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        return (r >> (8 - RB)) << RS | (g >> (8 - GB)) << GS | (b >> (8 - BB)) << BS;
    }
    // Widened fields keep zero low bits.
    static u32 to_colour(u32 p) {
        u32 r = (p >> RS) & ((1u << RB) - 1), g = (p >> GS) & ((1u << GB) - 1), b = (p >> BS) & ((1u << BB) - 1);
        // White does not survive the round trip: Layout1 turns 0xFFFF into 248, 252 and 248, that
        // is 0xF8FCF8.
        return r << (8 - RB) | (g << (8 - GB)) << 8 | (b << (8 - BB)) << 16;
    }
};

// Red in the low byte, as a colour value (codes 4, 6, 10).
struct LayoutRgb {
    static constexpr u32 red_top = 0x000080, green_top = 0x008000, blue_top = 0x800000;
    static constexpr u32 mask1 = 0x7F7F7F;
    static u32 to_pixel(u32 c) { return c; }
    static u32 to_colour(u32 p) { return p; }
};

// Red in the high byte (codes 5, 7 and every code without a set of its own).
struct LayoutBgr {
    static constexpr u32 red_top = 0x800000, green_top = 0x008000, blue_top = 0x000080;
    static constexpr u32 mask1 = 0x7F7F7F;
    // Swapping the outer bytes undoes itself, so both directions share one expression; bits 24-31
    // are dropped.
    static u32 to_pixel(u32 c) { return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16; }
    static u32 to_colour(u32 p) { return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16; }
};

using Layout0 = Layout16<0, 5, 5, 5, 10, 5, 0x3DEF>;
using Layout1 = Layout16<0, 5, 5, 6, 11, 5, 0x7BEF>;
using Layout2 = Layout16<10, 5, 5, 5, 0, 5, 0x3DEF>;
using Layout3 = Layout16<11, 5, 5, 6, 0, 5, 0x7BEF>;

template <class L, int Slot>
constexpr u32 tint_add() {
    // Slot 2 needs its own branch because n would be -1, whose low three bits are set, and the
    // tint would go towards white. Slot 7 gives n = 4, which adds the top red bit alone.
    if constexpr (Slot == 2) {
        return 0;
    } else {
        constexpr int n = Slot - 3;
        return ((n & 1) ? L::blue_top : 0) | ((n & 2) ? L::green_top : 0) | ((n & 4) ? L::red_top : 0);
    }
}

// Half way towards a basic colour; the halved field is at most half its
// scale minus one, so the addition never carries into the next field.
template <class L, int Slot>
u32 tint(u32 p) {
    // The mask clears the low bit that a field shifts into the one below it: with Layout0, 0x0020
    // (green 1) halves to 0x0010, which would read as red 16, and the mask makes it 0.
    return ((p >> 1) & L::mask1) + tint_add<L, Slot>();
}

// The order must follow the slot numbers, since tint_routine finds its entry by subtracting 237
// from the sprite code.
template <class L>
constexpr PixelRoutine kSlots[PIXEL_SLOT_COUNT] = {
    L::to_pixel, L::to_colour, tint<L, 2>, tint<L, 3>, tint<L, 4>,  tint<L, 5>,
    tint<L, 6>,  tint<L, 7>,   tint<L, 8>, tint<L, 9>, tint<L, 10>,
};

// Entry k keeps the bits left in each field after a shift by k: for k = 2 a 5-bit field keeps
// three, so 7 | 7 << 5 | 7 << 10 = 0x1CE7.
constexpr u16 kMask555[9] = {0x7FFF, 0x3DEF, 0x1CE7, 0x0C63, 0x0421, 0, 0, 0, 0};
constexpr u16 kMask565[9] = {0xFFFF, 0x7BEF, 0x39E7, 0x18E3, 0x0861, 0x0020, 0, 0, 0};
constexpr u32 kMask888[9] = {0xFFFFFF, 0x7F7F7F, 0x3F3F3F, 0x1F1F1F, 0x0F0F0F, 0x070707, 0x030303, 0x010101, 0};

void install(const PixelRoutine* slots) {
    for (int i = 0; i < PIXEL_SLOT_COUNT; i++) pixel_format_state.routines[i] = slots[i];
}

void install_masks16(const u16* masks) {
    for (int k = 0; k < 9; k++) pixel_format_state.shade_mask16[k] = masks[k];
}

void install_masks32() {
    for (int k = 0; k < 9; k++) pixel_format_state.shade_mask32[k] = kMask888[k];
}

u32 run_slot(int slot, u32 value) {
    PixelRoutine r = pixel_format_state.routines[slot];
    return r ? r(value) : 0;
}

// The tint routine of a sprite code, or none for a code outside 239-247.
PixelRoutine tint_routine(int code) {
    // The range check keeps the two conversion slots out of reach: 239 maps to slot 2 and 247 to
    // slot 10.
    if (code < TINT_CODE_FIRST || code > TINT_CODE_LAST) return nullptr;
    return pixel_format_state.routines[code - 237];
}

}  // namespace

// Refills the mask array of the chosen pixel size and leaves the other as it was. The brightness
// tables are not touched, so a change of format also calls for build_brightness_tables before
// brightening.
void set_pixel_format(i32 code) {
    PixelFormatState& s = pixel_format_state;
    s.format = code;
    switch (code) {
    case 0:
        s.bytes_per_pixel = 2;
        install_masks16(kMask555);
        install(kSlots<Layout0>);
        break;
    case 1:
        s.bytes_per_pixel = 2;
        install_masks16(kMask565);
        install(kSlots<Layout1>);
        break;
    case 2:
        s.bytes_per_pixel = 2;
        install_masks16(kMask555);
        install(kSlots<Layout2>);
        break;
    case 3:
        s.bytes_per_pixel = 2;
        install_masks16(kMask565);
        install(kSlots<Layout3>);
        break;
    case 4:
    case 6:
    case 10:
        s.bytes_per_pixel = code == 4 ? 3 : 4;
        install_masks32();
        install(kSlots<LayoutRgb>);
        break;
    default:
        s.bytes_per_pixel = code == 5 ? 3 : 4;
        install_masks32();
        install(kSlots<LayoutBgr>);
        break;
    }
}

i32 get_pixel_format() { return pixel_format_state.format; }

u32 colour_to_pixel(u32 colour) { return run_slot(PIXEL_SLOT_TO_PIXEL, colour); }

u32 pixel_to_colour(u32 pixel) { return run_slot(PIXEL_SLOT_TO_COLOUR, pixel); }

void apply_tint_16(int code, u8* pixel) {
    if (PixelRoutine r = tint_routine(code)) store16(pixel, r(load16(pixel)));
}

void apply_tint_24(int code, u8* pixel) {
    if (PixelRoutine r = tint_routine(code)) store24(pixel, r(load24(pixel)));
}

void apply_tint_32(int code, u8* pixel) {
    // The tint mask covers three bytes, so a tinted pixel ends with bits 24-31 at 0.
    if (PixelRoutine r = tint_routine(code)) store32(pixel, r(load32(pixel)));
}

void set_stored_pair(i32 a, i32 b) {
    pixel_format_state.stored_pair[0] = a;
    pixel_format_state.stored_pair[1] = b;
}

void get_stored_pair(i32 out[2]) {
    out[0] = pixel_format_state.stored_pair[0];
    out[1] = pixel_format_state.stored_pair[1];
}
