// The shadow picker: every rectangle of the shadow table drawn over the
// picker's texture at (40, 40), scaled by the picker's scale; a click on
// the texture gives the type of every marked decor the shadow under the
// mouse, the last rectangle holding the point winning.
#include "engine/app/input_device.h"
#include "engine/device/texture.h"
#include "engine/ui2d/canvas.h"
#include "game/city/decor.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/res/shadow_res.h"

namespace {

constexpr i32 kPickerOrigin = 40;
constexpr u32 kFrameColour = 0xFF006464;

bool pick_shadow(EditMenu& menu, i32 target) {
    const float s = menu.picker_scale;
    for (i32 n = 1; n <= shadow_res.count; ++n) {
        const ShadowInfo* r = shadow_res.get(n);
        const i16 x1 = i16(kPickerOrigin + r->x1 * s), y1 = i16(kPickerOrigin + r->y1 * s);
        const i16 x2 = i16(kPickerOrigin + r->x2 * s), y2 = i16(kPickerOrigin + r->y2 * s);
        canvas.draw_line(x1, y1, x2, y1, kFrameColour, kFrameColour);
        canvas.draw_line(x2, y1, x2, y2, kFrameColour, kFrameColour);
        canvas.draw_line(x2, y2, x1, y2, kFrameColour, kFrameColour);
        canvas.draw_line(x1, y2, x1, y1, kFrameColour, kFrameColour);
    }
    if (canvas.can_render()) canvas.render();
    const i32 w = menu.picker_texture ? menu.picker_texture->width : 0;
    const i32 h = menu.picker_texture ? menu.picker_texture->height : 0;
    if (!input_device.single_press_in_area(kPickerOrigin, kPickerOrigin, kPickerOrigin + w - 1, kPickerOrigin + h - 1,
                                           0))
        return input_device.is_button_down(2) != 0;
    const i16 shadow = shadow_record_at(shadow_res.get(1), shadow_res.count, s, input_device.x - kPickerOrigin,
                                        input_device.y - kPickerOrigin);
    if (shadow)
        for_target_decors(target, [&](Decor& d) {
            if (d.marker && d.info) d.info->shadow_index = shadow;
        });
    return true;
}

}  // namespace

i16 shadow_record_at(const ShadowInfo* records, i32 count, float scale, i32 x, i32 y) {
    i16 found = 0;
    for (i32 n = 1; n <= count; ++n) {
        const ShadowInfo& r = records[n - 1];
        if (x >= r.x1 * scale && x <= r.x2 * scale && y >= r.y1 * scale && y <= r.y2 * scale) found = i16(n);
    }
    return found;
}

void city_edit_pick_shadow(EditMenuItem*) { pick_shadow(city_edit_menu, 0); }

void place_edit_pick_shadow(EditMenuItem*) { pick_shadow(place_edit_menu, 1); }
