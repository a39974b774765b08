/*
 * Draws a cinematic overlay: black bars, a black veil over the view, a picture or a paragraph, and
 * a dialog line. Picture and paragraph replace each other and share the text fade, while the veil
 * has its own. A setter only prepares a fade; its clock starts at the first draw in the shapes
 * pass of disp, so fade_done stays false until then. open hides the cursor and close shows it
 * again, so the two belong in pairs.
 */
#include "game/city/cinematics_panel.h"

#include <cstring>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

constexpr i32 kPassShapes = 2;
constexpr i32 kPassText = 4;
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kColourBits = 0x00FFFFFFu;
// Texture times the vertex colour, in colour and in alpha: the fades' alpha
// reaches the picture and the glyphs.
constexpr DrawModes kFadeModes{.a = 2, .b = 2};

// The colour's own alpha is dropped. The new one must be 0..255 to stay within its byte.
u32 with_alpha(u32 colour, i32 alpha) { return (colour & kColourBits) | u32(alpha) << 24; }

// Corners are inclusive, so reversed ones are how an empty bar is expressed.
void fill(i32 x1, i32 y1, i32 x2, i32 y2, u32 colour) {
    if (x2 < x1 || y2 < y1) return;
    canvas.put_texture(i16(x1), i16(y1), i16(x2), i16(y2), nullptr, {.colour = colour}, 3);
}

}  // namespace

Font2D& CinematicsPanel::paragraph_font() { return font_verdana_12; }

Font2D& CinematicsPanel::dialog_font() { return font_verdana12_bold_outline; }

bool CinematicsPanel::init() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // A screen wider than 16:9 has no room for bars: both stay empty.
    i32 c = (h - w * 9 / 16) / 2;
    if (c < 0) c = 0;
    // A 1024 x 768 screen gets (768 - 576) / 2 = 96 lines per bar, rows 0..95 and 672..767. With c
    // at 0 each bar ends one row before it starts, and fill skips it.
    const i16 top[4] = {0, 0, i16(w - 1), i16(c - 1)};
    const i16 bottom[4] = {0, i16(h - c), i16(w - 1), i16(h - 1)};
    std::memcpy(top_bar, top, sizeof top_bar);
    std::memcpy(bottom_bar, bottom, sizeof bottom_bar);
    background_fade = CinematicsFade{};
    text_fade = CinematicsFade{};
    release_picture();
    picture_name[0] = 0;
    free_paragraph();
    return true;
}

bool CinematicsPanel::deinit() {
    release_picture();
    free_paragraph();
    return true;
}

void CinematicsPanel::open() {
    input_device.hide_cursor();
    visible = 1;
}

void CinematicsPanel::close() {
    release_picture();
    free_paragraph();
    input_device.show_cursor();
    visible = 0;
}

void CinematicsPanel::release_picture() {
    if (!picture) return;
    texture_manager.release(picture);
    picture = nullptr;
}

void CinematicsPanel::clear_text() {
    free_paragraph();
    paragraph_width = 0;
    unset_dialog();
}

void CinematicsPanel::free_paragraph() {
    if (!paragraph_text) return;
    MEM_DEL(paragraph_text);
    paragraph_text = nullptr;
}

void CinematicsPanel::set_background_fade(u8 mode, i32 duration, i32 delay) {
    // The fields run start, mode, delay, duration, while the parameters have the duration first. A
    // start of 0 marks a fade not yet drawn.
    background_fade = CinematicsFade{0, mode, delay, duration};
}

void CinematicsPanel::set_text_fade(u8 mode, i32 duration, i32 delay) {
    text_fade = CinematicsFade{0, mode, delay, duration};
}

void CinematicsPanel::set_picture(const char* name) {
    // A name too long for picture_name is ignored and the old picture stays. An empty name passes
    // and just clears the picture and paragraph.
    if (!name || std::strlen(name) > size_t(kNameMax)) return;
    std::strcpy(picture_name, name);
    release_picture();
    free_paragraph();
    if (name[0]) picture = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
}

void CinematicsPanel::set_paragraph_text(const char* text, i32 width) {
    if (!text || !text[0] || width <= 0) return;
    release_picture();
    // The text must not be the current paragraph's own buffer, which is freed here before the
    // copy.
    free_paragraph();
    // An escape turns two characters into one or none, so the text's own length is enough.
    char* out = static_cast<char*>(MEM_ALLOC(i32(std::strlen(text)) + 1));
    char* to = out;
    for (const char* p = text; *p; p++) {
        if (*p != '\\') {
            *to++ = *p;
            continue;
        }
        // A backslash before any other character is dropped together with that character.
        if (p[1] == '\\')
            *to++ = '\\';
        else if (p[1] == 'n')
            *to++ = '\n';
        // For a lone backslash at the end, a further step would carry p past the terminator.
        if (!p[1]) break;
        p++;
    }
    *to = 0;
    paragraph_text = out;
    paragraph_width = i16(width);
}

bool CinematicsPanel::fading(const CinematicsFade& fade) { return fade.mode == FADE_IN || fade.mode == FADE_OUT; }

i32 CinematicsPanel::fade_alpha(CinematicsFade* fade, u32 now) {
    if (!fading(*fade)) return 0;
    if (fade->start == 0) fade->start = now + u32(fade->delay);
    // Signed, so it is negative during the delay and still right when the millisecond clock wraps.
    const i32 passed = i32(now - fade->start);
    const bool fading_in = fade->mode == FADE_IN;
    if (passed < 0) return fading_in ? 0 : kOpaque;
    // A fade of no length is over the moment it starts.
    if (fade->duration <= 0 || passed >= fade->duration) return fading_in ? kOpaque : 0;
    // A 1000 ms fade in stands at a quarter of kOpaque after 250 ms. The product is taken in 64
    // bits so that long fades do not overflow.
    const i32 part = i32(i64(kOpaque) * passed / fade->duration);
    return fading_in ? part : kOpaque - part;
}

bool CinematicsPanel::fade_done(const CinematicsFade& fade) {
    if (!fading(fade)) return true;
    if (fade.start == 0) return false;
    return i32(misc.get_time_ms() - fade.start) >= fade.duration;
}

void CinematicsPanel::draw_text_block(u8 alpha) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    Font2D& font = paragraph_font();
    const i32 x1 = (w - paragraph_width) / 2;
    font.center_paragraph(x1, 0, x1 + paragraph_width - 1, h - 1, paragraph_text, with_alpha(kWhite, alpha),
                          {.gap = kParagraphGap, .modes = kFadeModes, .alignment = 2});
}

void CinematicsPanel::draw_pictures(u32 now) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    if (black_bars) {
        fill(top_bar[0], top_bar[1], top_bar[2], top_bar[3], kBlack);
        fill(bottom_bar[0], bottom_bar[1], bottom_bar[2], bottom_bar[3], kBlack);
    }
    // Fading in makes the veil opaque and so darkens the view; fading out clears it. It goes
    // before the picture and text so that it does not cover them.
    const i32 veil = fade_alpha(&background_fade, now);
    if (veil > 0) fill(0, 0, w - 1, h - 1, with_alpha(kBlack, veil));

    // The picture and the text show without a fade until one is set.
    i32 a = kOpaque;
    if (fading(text_fade)) {
        a = fade_alpha(&text_fade, now);
        // Rounding keeps the alpha above 0 until the whole duration has passed. The fade stays set
        // afterwards, so a new picture or paragraph needs a new text fade, or the next draw drops
        // it too.
        if (text_fade.mode == FADE_OUT && a == 0) {
            // A text that has faded out is over.
            release_picture();
            free_paragraph();
        }
    }
    if (a <= 0) return;
    // A picture that is not ready is left out and tried again at the next draw.
    if (picture && picture->is_ready()) {
        const i32 x = (w - picture->width) / 2 + 1, y = (h - picture->height) / 2 - kPictureRaise;
        canvas.put_texture_image(i16(x), i16(y), picture, {.colour = with_alpha(kWhite, a), .modes = kFadeModes});
    }
    if (paragraph_text) draw_text_block(u8(a));
}

bool CinematicsPanel::disp(i32 pass) {
    // The paragraph is drawn in this pass as well, since it shares the picture's fade; the text
    // pass has only the dialog line.
    if (pass & kPassShapes) draw_pictures(misc.get_time_ms());
    if ((pass & kPassText) && dialog_line.length() > 0) {
        Font2D& font = dialog_font();
        // Without bars (a screen wider than 16:9) the line keeps to the
        // bottom of the screen, two lines high.
        i32 top = bottom_bar[1];
        // On a screen 720 lines high with 20-pixel lines, top becomes 719 + 1 - 40 = 680.
        if (bottom_bar[3] < top) top = bottom_bar[3] + 1 - 2 * font.line_height_scaled(1.0f);
        font.center_text(bottom_bar[0], top, bottom_bar[2], bottom_bar[3], dialog_line.c_str(), kWhite, 0, {}, {});
    }
    return true;
}
