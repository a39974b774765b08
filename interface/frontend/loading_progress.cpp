/*
 * Draws the loading screen (background, title and, for types that have one, a bar) from inside
 * long blocking work. `begin` picks a screen type and resets the counters; each `step` then draws
 * with the current count, presents the result only if `draw` reports a change, and advances the
 * count. `end` fills the bar and returns to no screen, after which `step` does nothing until the
 * next `begin`.
 */
#include "interface/frontend/loading_progress.h"

#include <cstdio>

#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/flow/game.h"

namespace {

constexpr u32 kOpaqueWhite = 0xFFFFFFFFu;
constexpr u32 kDarkened = 0x80000000u;  // black at opacity 128
constexpr i32 kTextureKind = 1;
constexpr i32 kBackgroundRight = 1023, kBackgroundBottom = 767;

struct ScreenType {
    const char* background;
    const char* title;
    i16 total;
};

// Types 1..9; the quit and leave-game screens have no bar.
constexpr ScreenType kTypes[LOADING_TYPE_COUNT] = {
    {"load", "LdKQ", 318},   {"load", "LdGame", 79},   {"camp1", "LdGame", 79},
    {"camp2", "LdGame", 79}, {"exit", "LvKQ", 200},    {"exit", "LvGame", 6},
    {"load", "NwGame", 201}, {"camp1", "NwGame", 201}, {"camp2", "NwGame", 201},
};

// Types count from 1, so type 5 reads kTypes[4]. A type out of range gives null, which the callers
// test before they use a title, total or background.
const ScreenType* screen_type(i32 type) {
    return type >= 1 && type <= LOADING_TYPE_COUNT ? &kTypes[type - 1] : nullptr;
}

}  // namespace

i32 LoadingProgress::total_of(i32 screen_type_number) {
    const ScreenType* t = screen_type(screen_type_number);
    return t ? t->total : 0;
}

// Overwrites the texture pointers without releasing them, so no texture may be held when it is
// called.
void LoadingProgress::init(BmpRes* set) {
    pictures = set;
    set_texture = nullptr;
    background_texture = nullptr;
    clear_count = 0;
    count = 0;
    begin(LOADING_TYPE_START);
}

void LoadingProgress::begin(i32 new_type) {
    type = i8(new_type);
    clear_count = 0;
    count = 0;
    last_bar_width = -1;
    // The clear count is unsigned and can't equal -1, so the first draw after a begin counts as
    // changed even with an empty bar.
    last_clear_count = -1;
    if (!set_texture) set_texture = texture_manager.load("Progress", kTextureKind, false, false);
    if (background_texture) texture_manager.release(background_texture);
    background_texture = nullptr;
    if (const ScreenType* t = screen_type(type))
        background_texture = texture_manager.load(t->background, kTextureKind, false, false);
}

bool LoadingProgress::draw() {
    const ScreenType* t = screen_type(type);
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    const i16 right = i16(w - 1), bottom = i16(h - 1);

    canvas.put_texture(
        0, 0, right, bottom, background_texture,
        {.colour = kOpaqueWhite, .src_x1 = 0, .src_y1 = 0, .src_x2 = kBackgroundRight, .src_y2 = kBackgroundBottom}, 3);
    if (!has_bar(type) && clear_count > 0) canvas.put_texture(0, 0, right, bottom, nullptr, {.colour = kDarkened}, 3);
    bool changed = false;
    if (clear_count != last_clear_count) {
        last_clear_count = clear_count;
        changed = true;
    }

    if (t && pictures) {
        if (const BmpEntry* title = pictures->find_bitmap(t->title)) {
            // The bar's back starts 233 pixels from the right edge, so a title beside it ends 10
            // pixels short of it. Without a bar the title is centred.
            const i32 x = has_bar(type) ? w - title->width - 243 : (w - title->width) / 2;
            canvas.put_bitmap(i16(x), i16(h - title->height - 12), t->title, pictures, {.colour = kOpaqueWhite});
        }
    }

    if (t && has_bar(type)) {
        float fraction = float(count) / float(t->total);
        if (fraction > 1.0f) fraction = 1.0f;
        const i16 width = i16(float(LOADING_BAR_WIDTH) * fraction);
        if (pictures) {
            canvas.put_bitmap(i16(w - 233), i16(h - 30), "BarBk", pictures, {.colour = kOpaqueWhite});
            // The fill is cut at the bar's current end.
            if (const BmpEntry* fill = pictures->find_bitmap("BarFt")) {
                // Comes to width - 1, so a bar of width 1 shows no fill yet. The cut below keeps
                // the source rectangle inside the picture.
                const i32 visible = (w - 233 + width) - (w - 232);
                if (visible > 0) {
                    const i32 cut = visible < fill->width ? visible : fill->width;
                    canvas.put_bitmap(i16(w - 232), i16(h - 29), "BarFt", pictures,
                                      {.colour = kOpaqueWhite,
                                       .src_x1 = 0,
                                       .src_y1 = 0,
                                       .src_x2 = cut - 1,
                                       .src_y2 = fill->height - 1});
                }
            }
        }
        // With a total of 318, count 2 gives 200 * 2 / 318 = 1, two above the initial -1, and is
        // shown. Count 4 gives 2, only one more, and waits; count 5 gives 3 and is shown.
        if (width - last_bar_width > 1 || (width == LOADING_BAR_WIDTH && width != last_bar_width)) {
            last_bar_width = width;
            changed = true;
        }
    }
    return changed;
}

void LoadingProgress::step(const char* message) {
    if (type == LOADING_TYPE_NONE) return;
    if (echo_steps && message) std::printf("loading: %s\n", message);
    if (draw()) {
        ++presents;
        game.draw_loading_frame(&canvas, nullptr);
    } else {
        // Nothing new to show: the batch drawn for this step is dropped.
        canvas.clear_batch();
    }
    ++count;
}

void LoadingProgress::end() {
    // At the total the fraction is 1. The first step presents the full bar if it is not up yet;
    // the second finds no change and drops its batch.
    count = i16(total_of(type));
    step("final");
    step("final");
    type = LOADING_TYPE_NONE;
    release();
}

// The pointers are nulled, so `end` and the destructor can both call it without releasing a
// texture twice.
void LoadingProgress::release() {
    if (set_texture) texture_manager.release(set_texture);
    if (background_texture) texture_manager.release(background_texture);
    set_texture = nullptr;
    background_texture = nullptr;
}
