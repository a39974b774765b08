/*
 * Runs a button: it holds the geometry, a picture for each state, help and caption, shows them in
 * passes and turns mouse, controller and keyboard input into a result code. A create call comes
 * first, since the setters of faces, sound, help and caption do nothing before it, and show has to
 * mark the button drawn before detect reacts. The row collects buttons and pictures between begin
 * and finish as plain bytes; finish compares them with the last row kept and, when nothing
 * differs, has the canvas put its kept drawing again.
 */
#include "engine/ui2d/button.h"

#include <cstring>

#include "engine/app/help_system.h"
#include "engine/ui2d/draw_log.h"
#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

constexpr const char* kDefaultSound = "I_BUTTON";

// Copies `text` when it fits in `limit` characters; true when copied.
bool copy_if_fits(char* dst, const char* text, size_t limit) {
    // A text that is too long is refused whole, because a shortened name could match another
    // picture. The buffer then keeps what it held, so a caller that needs it empty clears it. It
    // must have room for limit + 1 bytes.
    if (!text || std::strlen(text) > limit) return false;
    std::memcpy(dst, text, std::strlen(text) + 1);
    return true;
}

// Copies at most `limit` characters of `text`.
void copy_cut(char* dst, const char* text, size_t limit) {
    if (!text) return;
    size_t n = std::strlen(text);
    if (n > limit) n = limit;
    std::memcpy(dst, text, n);
    dst[n] = 0;
}

bool given(const char* name) { return name && *name; }

}  // namespace

Button2D::Button2D() {
    click_sound[0] = 0;
    help_key[0] = help_title[0] = help_text[0] = 0;
    disabled_help_key[0] = disabled_help_title[0] = disabled_help_text[0] = 0;
    caption[0] = 0;
}

// ---------------------------------------------------------------- creation

bool Button2D::create(i16 x, i16 y, BmpRes* bitmap_set, const char* normal, const char* pressed, const char* over,
                      const char* disabled, const ButtonOptions& options) {
    if (!bitmap_set) return false;
    set = bitmap_set;

    // The first name given in this order decides the size, so a button with just an over picture
    // can still be made. A box takes its width and height from the options instead.
    const char* size_name = given(normal)     ? normal
                            : given(pressed)  ? pressed
                            : given(over)     ? over
                            : given(disabled) ? disabled
                                              : nullptr;
    const BmpEntry* size_bitmap = size_name ? set->find_bitmap(size_name) : nullptr;
    if (!options.box && !size_bitmap) return false;

    const i16 w = options.box ? options.width : size_bitmap->width;
    const i16 h = options.box ? options.height : size_bitmap->height;
    draw_rect[0] = x;
    draw_rect[1] = y;
    // Edges are inclusive: x 10 and width 20 give a right edge of 29.
    draw_rect[2] = i16(x + w - 1);
    draw_rect[3] = i16(y + h - 1);
    std::memcpy(hit_rect, draw_rect, sizeof hit_rect);

    const char* names[4] = {normal, pressed, over, disabled};
    for (i32 i = 0; i < 4; ++i) {
        // A missing or too long name has to clear the face, as the button may have been created
        // before with other pictures. An empty name makes show() put nothing for that state.
        if (!copy_if_fits(faces[i].name, names[i], kNameLength)) faces[i].name[0] = 0;
        faces[i].mode_c = 0;
        face_handles[i] = {};
    }

    take_options(options);
    box = options.box;
    drawn = 0;
    hit_kind = 0;
    help_kind = 1;
    copy_if_fits(help_key, pressed, kNameLength);
    std::strcpy(click_sound, kDefaultSound);
    created = 1;
    return true;
}

void Button2D::take_options(const ButtonOptions& options) {
    release_mode = options.release_mode;
    down = options.down;
    scale = options.scale;
    enabled = options.enabled;
    visible = options.visible;
}

bool Button2D::create_custom(i16 left, i16 top, i16 right, i16 bottom, ButtonDrawFn callback,
                             const ButtonOptions& options) {
    create_rect(left, top, right, bottom, options);
    // create_rect leaves the callback alone, so it is stored afterwards. From then on show() hands
    // its passes to it instead of putting faces or the caption.
    draw_callback = callback;
    return true;
}

bool Button2D::create_rect(i16 left, i16 top, i16 right, i16 bottom, const ButtonOptions& options) {
    draw_rect[0] = hit_rect[0] = left;
    draw_rect[1] = hit_rect[1] = top;
    draw_rect[2] = hit_rect[2] = right;
    draw_rect[3] = hit_rect[3] = bottom;
    take_options(options);
    drawn = 0;
    hit_kind = 0;
    help_kind = 1;
    std::strcpy(click_sound, kDefaultSound);
    created = 1;
    return true;
}

void Button2D::deinit() {
    // The pointers are dropped and nothing is freed. With `created` at 0 the button neither draws
    // nor reacts until it is created again.
    set = nullptr;
    caption_font = nullptr;
    draw_callback = nullptr;
    created = 0;
}

// ---------------------------------------------------------------- setters

void Button2D::set_face(i32 state, const char* name, u32 colour, DrawModes modes) {
    if (!created || state < NORMAL || state > DISABLED) return;
    ButtonFace& f = faces[state];
    // A face set again to the name it shows keeps the picture its handle
    // found: the bars set their blinking faces on every frame.
    if (!name || std::strcmp(f.name, name) != 0) {
        // A handle carries no name, so one found for the old name would still pass as current; it
        // is emptied to force a new search. A null or too long name leaves the old name, which is
        // then searched again.
        copy_if_fits(f.name, name, kNameLength);
        face_handles[state] = {};
    }
    f.colour = colour;
    // A face keeps each mode in 16 bits.
    f.mode_a = i16(modes.a);
    f.mode_b = i16(modes.b);
    f.mode_c = i16(modes.c);
}

void Button2D::set_click_sound(const char* name) {
    if (!created) return;
    copy_if_fits(click_sound, name, kSoundLength);
}

void Button2D::set_help_bitmap(const char* key) {
    if (!created) return;
    copy_if_fits(help_key, key, kNameLength);
    // The kind picks the call show() makes: 1 sends the key, 2 sends title and text. The setter
    // called last wins.
    help_kind = 1;
}

void Button2D::set_help_text(const char* title, const char* text) {
    if (!created) return;
    copy_cut(help_title, title, kTitleLength);
    copy_cut(help_text, text, kTextLength);
    help_kind = 2;
}

void Button2D::set_disabled_help_bitmap(const char* key) {
    if (!created) return;
    copy_if_fits(disabled_help_key, key, kNameLength);
    disabled_help_kind = 1;
}

void Button2D::set_disabled_help_text(const char* title, const char* text) {
    if (!created) return;
    copy_cut(disabled_help_title, title, kTitleLength);
    copy_cut(disabled_help_text, text, kTextLength);
    disabled_help_kind = 2;
}

void Button2D::set_caption(const char* text, Font2D* font, const CaptionOptions& options) {
    if (!created) return;
    copy_if_fits(caption, text, kCaptionLength);
    caption_font = font;
    caption_colour = options.colour;
    caption_modes = options.modes;
    caption_dx = options.down_dx;
    caption_dy = options.down_dy;
}

void Button2D::set_hit_rect(i16 left, i16 top, i16 right, i16 bottom, u8 relative) {
    // Also ends the use of a triangle. Relative edges are offsets from the drawn top-left corner:
    // with the button at 100, 50 the values 5, 5, 20, 10 become 105, 55, 120, 60.
    hit_kind = 0;
    const i16 dx = relative ? draw_rect[0] : 0;
    const i16 dy = relative ? draw_rect[1] : 0;
    hit_rect[0] = i16(left + dx);
    hit_rect[1] = i16(top + dy);
    hit_rect[2] = i16(right + dx);
    hit_rect[3] = i16(bottom + dy);
}

void Button2D::set_hit_shape(i16 x1, i16 y1, i16 x2, i16 y2, i16 x3, i16 y3, u8 relative) {
    // From here on hits, the over state and the help area go by the triangle, while the picture
    // still fills draw_rect.
    hit_kind = 1;
    const i16 dx = relative ? draw_rect[0] : 0;
    const i16 dy = relative ? draw_rect[1] : 0;
    const i16 points[6] = {x1, y1, x2, y2, x3, y3};
    for (i32 i = 0; i < 6; i += 2) {
        hit_shape[i] = i16(points[i] + dx);
        hit_shape[i + 1] = i16(points[i + 1] + dy);
    }
}

void Button2D::move(i16 x, i16 y, i16 right, i16 bottom, u8 relative) {
    const i16 draw_w = i16(draw_rect[2] - draw_rect[0]);  // width - 1
    const i16 draw_h = i16(draw_rect[3] - draw_rect[1]);
    if (hit_kind == 1) {
        // The shape moves with the rectangle's top-left corner; a right or
        // bottom of -1 keeps the width or height, as for a rectangle.
        const i16 dx = relative ? x : i16(x - draw_rect[0]);
        const i16 dy = relative ? y : i16(y - draw_rect[1]);
        for (i32 i = 0; i < 6; i += 2) {
            hit_shape[i] = i16(hit_shape[i] + dx);
            hit_shape[i + 1] = i16(hit_shape[i + 1] + dy);
        }
        if (relative) {
            draw_rect[0] = i16(draw_rect[0] + x);
            draw_rect[1] = i16(draw_rect[1] + y);
            draw_rect[2] = i16(draw_rect[2] + (right == -1 ? x : right));
            draw_rect[3] = i16(draw_rect[3] + (bottom == -1 ? y : bottom));
        } else {
            draw_rect[0] = x;
            draw_rect[1] = y;
            draw_rect[2] = right == -1 ? i16(x + draw_w) : right;
            draw_rect[3] = bottom == -1 ? i16(y + draw_h) : bottom;
        }
        return;
    }
    // Right and bottom are shifts of their own edges: x 5 with right 8 moves the left edge by 5
    // and the right by 8, so the button grows by 3. A right of -1 is not a shift of -1 but the
    // same shift as x.
    if (relative) {
        draw_rect[0] = i16(draw_rect[0] + x);
        draw_rect[1] = i16(draw_rect[1] + y);
        hit_rect[0] = i16(hit_rect[0] + x);
        hit_rect[1] = i16(hit_rect[1] + y);
        if (right == -1) {
            draw_rect[2] = i16(draw_rect[2] + x);
            hit_rect[2] = i16(hit_rect[0] + draw_w);
        } else {
            draw_rect[2] = i16(draw_rect[2] + right);
            hit_rect[2] = i16(hit_rect[2] + right);
        }
        if (bottom == -1) {
            draw_rect[3] = i16(draw_rect[3] + y);
            hit_rect[3] = i16(hit_rect[1] + draw_h);
        } else {
            draw_rect[3] = i16(draw_rect[3] + bottom);
            hit_rect[3] = i16(hit_rect[3] + bottom);
        }
        return;
    }
    draw_rect[0] = x;
    draw_rect[1] = y;
    draw_rect[2] = right == -1 ? i16(x + draw_w) : right;
    draw_rect[3] = bottom == -1 ? i16(y + draw_h) : bottom;
    // The hit rectangle becomes the drawn one again, so a hit area of its own has to be set after
    // the move.
    std::memcpy(hit_rect, draw_rect, sizeof hit_rect);
}

// ---------------------------------------------------------------- drawing

bool Button2D::disp(i32 pass) { return show(pass, false); }

// Registers the help area and sets the drawn mark again without putting or logging the picture. A
// button with a callback is refused, as show() would run the callback.
bool Button2D::disp_again() { return !draw_callback && show(1, true); }

// Works out what pass 1 would put and stores it in `look`; draw_look() puts it when the row
// finishes. `logged_help` must be given along with `look`, since show() writes the help key there.
bool Button2D::disp_for_row(Look* look, char* logged_help, HelpCall* help) {
    return show(1, true, look, logged_help, help);
}

void Button2D::draw_look(const Look& l, const char* logged_help, bool is_enabled) {
    // show() does not log for a row, so it is done here, before the return below, and a button
    // without a picture is logged too.
    if (draw_log) draw_log->button(1, logged_help, l.rect[0], l.rect[1], l.rect[2], l.rect[3], is_enabled);
    if (!l.face.name[0] || !l.set) return;
    // The face's handle found that face's picture by its name; a face set
    // to another name since is found by the look's name afresh.
    const bool same_face = std::strcmp(faces[l.state].name, l.face.name) == 0;
    const DrawModes modes{l.face.mode_a, l.face.mode_b, l.face.mode_c};
    if (l.box) {
        BmpBoxHandle scratch{};
        canvas.put_box(l.rect[0], l.rect[1], l.rect[2], l.rect[3], same_face ? box_handles[l.state] : scratch,
                       l.face.name, l.set, l.face.colour, modes, 0.0f);
    } else {
        BmpHandle scratch{};
        canvas.put_bitmap(l.rect[0], l.rect[1], same_face ? face_handles[l.state] : scratch, l.face.name, l.set,
                          {.colour = l.face.colour, .modes = modes, .right = l.rect[2], .bottom = l.rect[3]});
    }
}

bool Button2D::show(i32 pass, bool again, Look* look, char* logged_help, HelpCall* help) {
    if (!created) return false;
    if (!visible) {
        // Without the mark detect() ignores a hidden button until it has been shown again.
        drawn = 0;
        return false;
    }

    // screen_rect() writes the factors only for a scaled button, so the caption needs 1 as the
    // starting value.
    float sx = 1.0f, sy = 1.0f;
    const ScreenRect r = screen_rect(&sx, &sy);
    i32 shape[6] = {};
    if (hit_kind == 1) screen_hit_area(shape);

    const u8 kind = enabled ? help_kind : disabled_help_kind;
    const char* key = enabled ? help_key : disabled_help_key;
    const char* title = enabled ? help_title : disabled_help_title;
    const char* text = enabled ? help_text : disabled_help_text;
    // Four edges and -1, -1 for a rectangle, or three x, y pairs for a triangle.
    i32 a[6] = {r.left, r.top, r.right, r.bottom, -1, -1};
    if (hit_kind == 1) std::memcpy(a, shape, sizeof a);
    if (draw_log && !again)
        draw_log->button(pass, kind == 1 ? key : "", r.left, r.top, r.right, r.bottom, enabled != 0);
    if (look) {
        describe(look, r);
        if (kind == 1) std::memcpy(logged_help, key, std::strlen(key) + 1);
    }
    i32 hit = 0;
    // Runs ahead of the pass tests below, so a pass that draws nothing still registers the help
    // area. The row keeps the result and repeats the call only if it hit.
    if (kind == 1)
        hit = help_system.set_help(a[0], a[1], a[2], a[3], key, a[4], a[5]);
    else if (kind == 2)
        hit = help_system.set_custom_help(a[0], a[1], a[2], a[3], title, text, a[4], a[5]);
    if (help) {
        help->kind = kind;
        help->hit = u8(hit);
        std::memcpy(help->area, a, sizeof a);
    }

    if (draw_callback) {
        if (!draw_callback(this, pass)) return false;
        drawn = 1;
        return true;
    }
    // Bit 1 puts the face and bit 4 the caption. Passes 2, 3 and 6 stop here for a button without
    // a callback, while 7 goes through and does both.
    if ((pass & 2) && pass != 7) return false;

    const i32 state = face_state(r, shape);
    const ButtonFace& face = faces[state];
    if (look) {
        look->state = u8(state);
        look->face = face;
    }
    if (!face.name[0] || !set) return false;

    if ((pass & 1) && !again) {
        if (box)
            canvas.put_box(r.left, r.top, r.right, r.bottom, box_handles[state], face.name, set, face.colour,
                           {face.mode_a, face.mode_b, face.mode_c}, 0.0f);
        else
            canvas.put_bitmap(r.left, r.top, face_handles[state], face.name, set,
                              {.colour = face.colour,
                               .modes = {face.mode_a, face.mode_b, face.mode_c},
                               .right = r.right,
                               .bottom = r.bottom});
    }
    // Set even when the face was not put here, because detect() refuses a button without the mark
    // and a row puts the face later.
    drawn = 1;

    if ((pass & 4) && caption[0] && caption_font) {
        // The shift is scaled with the button: 2 at a factor of 1.5 gives 3.
        const i32 dx = down ? misc.round(double(caption_dx) * sx) : 0;
        const i32 dy = down ? misc.round(double(caption_dy) * sy) : 0;
        caption_font->center_paragraph(r.left + dx, r.top + dy, r.right, r.bottom, caption, caption_colour,
                                       {.gap = 2, .modes = caption_modes, .scale = {sx, sy}});
    }
    return true;
}

ScreenRect Button2D::screen_rect(float* sx, float* sy) const {
    ScreenRect r = {draw_rect[0], draw_rect[1], draw_rect[2], draw_rect[3]};
    if (scale) {
        const ScreenRect in = r;
        Canvas2D::scale_rect(in, sx, sy, &r);
    }
    return r;
}

i32 Button2D::face_state(const ScreenRect& r, const i32 shape[6]) const {
    // The order is the priority: a disabled button looks disabled even when down, and a pressed
    // one stays pressed with the cursor away. The coordinates must already be scaled to the
    // screen.
    if (!enabled) return DISABLED;
    if (down) return PRESSED;
    if (hit_kind == 1 ? input_device.cursor_in_triangle(shape[0], shape[1], shape[2], shape[3], shape[4], shape[5])
                      : input_device.is_mouse_in_area(r.left, r.top, r.right, r.bottom))
        return OVER;
    return NORMAL;
}

void Button2D::describe(Look* out, const ScreenRect& r) const {
    out->set = set;
    // The generation goes in beside the pointer, so the same set loaded anew makes a different
    // look.
    out->set_generation = set ? set->generation : 0;
    out->callback = reinterpret_cast<const void*>(draw_callback);
    out->created = created;
    out->visible = visible;
    out->box = box;
    out->rect[0] = r.left;
    out->rect[1] = r.top;
    out->rect[2] = r.right;
    out->rect[3] = r.bottom;
}

void Button2D::look(Look* out) const {
    // Zeroed first so that padding is equal and looks can be compared as raw bytes. Unlike show(),
    // this registers no help and leaves the drawn mark alone.
    std::memset(out, 0, sizeof *out);
    if (!created || !visible) {
        describe(out, ScreenRect{});
        return;
    }
    float sx = 1.0f, sy = 1.0f;
    const ScreenRect r = screen_rect(&sx, &sy);
    i32 shape[6] = {};
    if (hit_kind == 1) screen_hit_area(shape);
    out->state = u8(face_state(r, shape));
    out->face = faces[out->state];
    describe(out, r);
}

// ---------------------------------------------------------------- input

void Button2D::screen_hit_area(i32 out[6]) const {
    if (hit_kind == 1) {
        ScreenPoint p[3] = {{hit_shape[0], hit_shape[1]}, {hit_shape[2], hit_shape[3]}, {hit_shape[4], hit_shape[5]}};
        if (scale) {
            float sx, sy;
            const ScreenPoint in[3] = {p[0], p[1], p[2]};
            Canvas2D::scale_triangle(in, &sx, &sy, p);
        }
        for (i32 i = 0; i < 3; ++i) {
            out[2 * i] = p[i].x;
            out[2 * i + 1] = p[i].y;
        }
        return;
    }
    ScreenRect r = {hit_rect[0], hit_rect[1], hit_rect[2], hit_rect[3]};
    if (scale) {
        float sx, sy;
        const ScreenRect in = r;
        Canvas2D::scale_rect(in, &sx, &sy, &r);
    }
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
    out[4] = out[5] = -1;
}

bool Button2D::press_inside(const i32 area[6], i32 button) const {
    // `area` must come from screen_hit_area(), as hit_kind decides whether it is read as a
    // triangle or as four edges.
    if (hit_kind == 1) return input_device.press_count_in_triangle(area, button) != 0;
    return input_device.press_count_in_area(area[0], area[1], area[2], area[3], button) != 0;
}

bool Button2D::release_inside(const i32 area[6], i32 button) const {
    if (hit_kind == 1) return input_device.release_in_triangle(area, button) != 0;
    return input_device.release_in_area(area[0], area[1], area[2], area[3], button) != 0;
}

void Button2D::play_click() {
    if (!click_sound[0]) return;
    sound_man.play_sound_effect(SoundEffect{click_sound, 0.0f, 0.0f, 0.0f});
}

i32 Button2D::detect(i32 c1, i32 c2, i32 controller, u8 right_allowed, u8 keep_down, i32 repeat) {
    // The result is 1 for the left button, 2 for the right, 3 for a key, 4 for the controller and
    // 0 for nothing. In release mode a press only puts the button down and the code comes with the
    // release, in a later call; otherwise it comes at once.
    if (!created || !visible || !enabled || !drawn) return 0;
    i32 area[6];
    screen_hit_area(area);

    if (release_mode && down) {
        i32 value = 0;
        bool repeating = false;
        const bool inside =
            hit_kind == 1 ? input_device.cursor_in_triangle(area[0], area[1], area[2], area[3], area[4], area[5]) != 0
                          : input_device.is_mouse_in_area(area[0], area[1], area[2], area[3]) != 0;
        if (activation == BY_LEFT || activation == BY_RIGHT) {
            const i32 button = activation == BY_LEFT ? 0 : 1;
            const i32 sign = button + 1;
            // A release inside gives the code, one elsewhere its negative, which ends the press
            // below with result 0. A mouse button that is simply no longer down counts as released
            // elsewhere, so a missed release does not leave this one stuck.
            if (release_inside(area, button))
                value = sign;
            else if (input_device.release(button) || !input_device.is_button_down(button))
                value = -sign;
            else if (inside && repeat != 0) {
                // Returned negated, so that a repeat differs from the final release: with repeat 1
                // the left button yields -1 while held and 1 when released inside.
                value = sign * repeat;
                repeating = true;
            }
        } else if (activation == BY_CONTROLLER) {
            // Bit 0x80 in `controller` switches the controller test off. Controller and key
            // presses complete when let go, wherever the cursor is.
            if (!(controller & 0x80) && !input_device.controller_button(controller)) value = 4;
        } else if (input_device.held_char != activation) {
            value = 3;
        }

        if (repeating) {
            const u32 now = misc.get_time_ms();
            // Signed: within the first 400 ms the difference is negative.
            if (i32(now - press_time - kRepeatDelay) < i32(kRepeatInterval)) return 0;
            // Set back by the delay so that later repeats wait only for the interval. After a
            // press at 1000, the time 1200 gives 1200 - 1000 - 400 = -200 and waits; the first
            // repeat comes 400 ms plus one interval after the press.
            press_time = now - kRepeatDelay;
            return -value;
        }
        if (value == 0) return 0;
        down = 0;
        return value < 0 ? 0 : value;
    }

    i32 hit = 0;
    i32 typed = 0;
    if (press_inside(area, 0)) {
        hit = 1;
    } else if (right_allowed && press_inside(area, 1)) {
        hit = 2;
    } else if (!(controller & 0x80) && input_device.controller_button(controller)) {
        hit = 4;
    } else if (input_device.event_char) {
        typed = input_device.event_char;
        // c1, c2 and shortcut have to be capitals to match a letter: 'q' is 113 and becomes 81,
        // 'Q'. `typed` stays as it came, since it is compared with held_char while the key is
        // down.
        const i32 upper = typed >= 'a' && typed <= 'z' ? typed - 32 : typed;
        if (upper == c1 || upper == c2 || upper == shortcut) hit = 3;
    }
    if (!hit) return 0;

    play_click();
    if (release_mode) {
        activation = hit == 1 ? BY_LEFT : hit == 2 ? BY_RIGHT : hit == 4 ? BY_CONTROLLER : typed;
        down = 1;
        press_time = misc.get_time_ms();
        return 0;
    }
    // Outside release mode a press flips the button between up and down, unless keep_down leaves
    // it down.
    down = keep_down ? 1 : u8(!down);
    return hit;
}

i32 Button2D::detect_double_click(u8 right_allowed) {
    if (!created || !visible || !enabled || !drawn) return 0;
    i32 area[6];
    screen_hit_area(area);
    auto double_press = [&](i32 button) {
        return hit_kind == 1 ? input_device.double_press_in_triangle(area, button) != 0
                             : input_device.double_press_in_area(area[0], area[1], area[2], area[3], button) != 0;
    };
    i32 result = 0;
    if (double_press(0)) {
        result = 1;
        activation = BY_LEFT;
    } else if (right_allowed && double_press(1)) {
        result = 2;
        activation = BY_RIGHT;
    }
    if (!result) return 0;
    // The activation is recorded with it, so in release mode the next detect() watches for the
    // release of the same mouse button.
    down = 1;
    play_click();
    return result;
}

// ---------------------------------------------------------------- a row

void ButtonRow::begin(const PictureSource& source) {
    open = true;
    put_again = false;
    now.source = source;
    now.count = 0;
    // What the buttons looked like last time is used only if the source is byte for byte that of
    // the previous begin().
    same_source = std::memcmp(&source, &seen_source, sizeof source) == 0;
    seen_source = source;
}

namespace {

// A button's bytes from its start to its faces' handles: every field pass 1
// of Button2D::show reads for a row but the help keys and the set's content
// (the caption is pass 4's, the handles only cache where a face was found).
// The same for every button, and folded to a constant.
const unsigned char* head_of(const Button2D& b) { return reinterpret_cast<const unsigned char*>(&b); }
size_t head_bytes(const Button2D& b) {
    // This counts on the member order: a field that pass 1 reads has to stand before face_handles,
    // or the row would not notice a change to it.
    return size_t(reinterpret_cast<const unsigned char*>(&b.face_handles) - head_of(b));
}

}  // namespace

bool ButtonRow::Seen::matches(const Button2D& b) const {
    // The mouse position belongs to the match because the over face and the help hit depend on it;
    // after a mouse move the buttons are worked out again. Custom help text is not copied, so a
    // button with it does not match.
    const size_t n = head_bytes(b);
    return button == &b && n <= kHeadRoom && mouse_x == input_device.x && mouse_y == input_device.y &&
           set_generation == (b.set ? b.set->generation : 0) && b.help_kind != 2 && b.disabled_help_kind != 2 &&
           std::memcmp(head, head_of(b), n) == 0 && std::memcmp(help_key, b.help_key, sizeof help_key) == 0 &&
           std::memcmp(disabled_help_key, b.disabled_help_key, sizeof disabled_help_key) == 0;
}

void ButtonRow::Seen::take(const Button2D& b, const Entry& e, const Button2D::HelpCall& call) {
    // Has to run after disp_for_row(): the copied bytes then hold the drawn mark which that call
    // set. Taken earlier, a first showing would store 0 and fail to match the 1 found at the next
    // frame.
    const size_t n = head_bytes(b);
    // A button larger than the room is never matched (`matches`).
    button = &b;
    if (n <= kHeadRoom) std::memcpy(head, head_of(b), n);
    std::memcpy(help_key, b.help_key, sizeof help_key);
    std::memcpy(disabled_help_key, b.disabled_help_key, sizeof disabled_help_key);
    set_generation = b.set ? b.set->generation : 0;
    mouse_x = input_device.x;
    mouse_y = input_device.y;
    help = call;
    entry = e;
}

ButtonRow::Entry* ButtonRow::next_entry() {
    if (!open) return nullptr;
    if (now.count == kMaxEntries) {
        // A full row is put at once, so that what the caller then draws directly still lands after
        // it.
        finish();
        return nullptr;
    }
    Entry* e = &now.entries[now.count];
    // finish() compares entries as raw bytes, so old contents and padding must not differ. The
    // caller raises the count.
    std::memset(e, 0, sizeof *e);
    return e;
}

void ButtonRow::show(Button2D& button) {
    // A callback draws as it draws; what came before it is drawn first.
    if (button.draw_callback && open) finish();
    // Matching goes by place in the row: one more button in front makes those after it be worked
    // out again.
    if (open && same_source && now.count < kMaxEntries && seen[now.count].matches(button)) {
        // As it was: what show made of it then, and its help call again
        // (the mouse is where it was, so it lands where it landed). The
        // drawn mark is as show left it: it is among the bytes matched.
        const Seen& s = seen[now.count];
        now.entries[now.count] = s.entry;
        buttons[now.count] = &button;
        handles[now.count] = nullptr;
        ++now.count;
        // A call that missed would miss again, so only a hit is repeated. Matched buttons have no
        // custom text, hence set_help() alone.
        if (s.help.hit) {
            const i32* a = s.help.area;
            help_system.set_help(a[0], a[1], a[2], a[3], button.enabled ? button.help_key : button.disabled_help_key,
                                 a[4], a[5]);
        }
        return;
    }
    Entry* e = next_entry();
    if (!e) {
        button.disp(1);
        return;
    }
    // Taken before the count goes up, so that it is this button's own slot.
    Seen& seen_here = seen[now.count];
    buttons[now.count] = &button;
    handles[now.count] = nullptr;
    ++now.count;
    // Nothing is drawn or logged of a button not created or not shown.
    if (button.created && button.visible) e->kind = BUTTON;
    e->enabled = button.enabled;
    Button2D::HelpCall call{};
    button.disp_for_row(&e->look, e->help, &call);
    seen_here.take(button, *e, call);
}

void ButtonRow::picture(i16 x, i16 y, BmpHandle& handle, const char* name, const BmpRes* set, i16 right, i16 bottom) {
    Entry* e = next_entry();
    if (!e) {
        canvas.put_bitmap(x, y, handle, name, set, {.right = right, .bottom = bottom});
        return;
    }
    // The handle and the name are held by address until finish(), so both must live that long.
    buttons[now.count] = nullptr;
    handles[now.count] = &handle;
    ++now.count;
    e->kind = PICTURE;
    e->look.set = set;
    e->look.set_generation = set ? set->generation : 0;
    e->x = x;
    e->y = y;
    e->right = right;
    e->bottom = bottom;
    e->name = name;
}

void ButtonRow::finish() {
    if (!open) return;
    // Closed first: a second finish() does nothing, and buttons shown after a callback are drawn
    // directly.
    open = false;
    if (run.filled && now.count == kept.count && std::memcmp(&now, &kept, key_bytes(now)) == 0 &&
        canvas.put_kept(run)) {
        put_again = true;
        return;
    }
    // A box's pieces are logged by names spelled for the call: the canvas
    // keeps no stretch with one while a draw log listens.
    canvas.begin_keep(&run);
    // Put in the order they were added, since later entries may cover earlier ones.
    for (i32 i = 0; i < now.count; ++i) {
        const Entry& e = now.entries[i];
        if (e.kind == BUTTON)
            buttons[i]->draw_look(e.look, e.help, e.enabled != 0);
        else if (e.kind == PICTURE)
            canvas.put_bitmap(e.x, e.y, *handles[i], e.name, e.look.set, {.right = e.right, .bottom = e.bottom});
    }
    // The key is stored only if the canvas kept the drawing, so that `kept` describes what `run`
    // holds.
    if (canvas.end_keep(&run)) std::memcpy(&kept, &now, key_bytes(now));
}
