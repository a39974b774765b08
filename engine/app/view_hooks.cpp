/*
 * Draws a captioned button rectangle for a panel in two separate passes, fill and border in one
 * and text in the other, after scaling it when the panel is scaled.
 */
#include "engine/app/view_hooks.h"

#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/frame.h"

namespace {

constexpr i32 kPassLines = 2;
constexpr i32 kPassText = 4;
constexpr u32 kPressed = 0xFFBBDDFFu;
constexpr u32 kHover = 0xFFCC8888u;
constexpr u32 kPlain = 0xFFDDDDDDu;
constexpr u32 kFrame = 0xFF000000u;
constexpr u32 kCaption = 0xFF003366u;

}  // namespace

void ViewHooks::draw_rect_button(const Frame2D* panel, i32 pass, i16 x1, i16 y1, i16 x2, i16 y2, const char* caption,
                                 bool pressed, bool hover) {
    ScreenRect r{x1, y1, x2, y2};
    float sx = 1.0f, sy = 1.0f;
    if (panel && panel->scaled) Canvas2D::scale_rect(ScreenRect{x1, y1, x2, y2}, &sx, &sy, &r);
    if (pass & kPassLines) {
        // Pressed wins over hover when both are set.
        const u32 fill = pressed ? kPressed : hover ? kHover : kPlain;
        canvas.put_texture(r.left, r.top, r.right, r.bottom, nullptr, {.colour = fill}, 3);
        canvas.draw_frame(r.left, r.top, r.right, r.bottom, 1, nullptr, {.colour = kFrame});
    }
    if ((pass & kPassText) && caption) {
        // A pressed caption moves right and down by the horizontal scale rounded to whole pixels,
        // 1 at scale 1.0 and 2 at 1.5, to keep pace with an enlarged button.
        const i32 shift = pressed ? i32(sx + 0.5f) : 0;
        font_verdana_10.center_text(r.left + shift, r.top + shift, r.right + shift, r.bottom + shift, caption, kCaption,
                                    0, {}, {sx, sy});
    }
}
