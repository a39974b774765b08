#pragma once
// Proportional bitmap fonts cut from a texture whose glyphs sit in a grid of
// equal cells. Building a font scans every cell for the pixels its glyph
// really covers, so narrow letters take little room. Every text operation
// takes horizontal and vertical scale factors (the 640 x 480 layout at any
// screen size); scaled sizes are rounded one character at a time, so a
// text's scaled width is the sum of the rounded glyph widths.
//
// Text is walked in the active code page; a character code indexes the
// glyph table directly. Drawing goes through the canvas, one quad a glyph.
#include "engine/base/types.h"
#include "engine/ui2d/draw_options.h"

class TextureBase;

struct Glyph2D {
    i16 y_offset;        // glyph top below the highest glyph top of the font
    i16 x1, y1, x2, y2;  // the glyph's pixels in the texture, inclusive
    i16 width;           // x2 - x1 + 1 less the width reduction: the advance
    i16 height;
    u32 code;
    u32 reserved[2];
};

class Font2D {
public:
    static constexpr i32 kNameMax = 36;
    static constexpr i32 kLineBuffer = 512;
    static constexpr u32 kHighlightColour = 0xFF00CCFFu;

    Font2D() = default;

    // A font that is loaded is freed and rebuilt. A missing or unready
    // texture is fatal.
    bool init(const struct FontLayout& layout);
    // The same, measuring the glyphs in `mask`'s memory, which fonts built
    // one after another share.
    bool init(const struct FontLayout& layout, class GlyphMask& mask);
    bool free();

    bool has_glyph(u32 c) const;
    const Glyph2D* glyph(u32 c) const;

    // count < 0: the whole text; wrap 0: no wrapping; upper 1: measure in
    // upper case. Records the line count for last_text_height.
    i32 text_width(const char* text, i32 count, i32 wrap, i32 upper, float hs);
    i32 last_text_height(i32 gap, float vs) const;
    i32 line_height_scaled(float scale) const;
    i32 digit_width_scaled(float scale) const;

    // Draws one line; a limit < 0 (or at the screen's right edge or beyond)
    // never cuts. Returns the x after the text minus 1. A short line drawn
    // again with the same text, place, colour, modes and scale reuses the
    // glyph quads and widths laid out the first time (a small table kept by
    // the font module, cleared whenever a font is built or freed).
    i32 put_text(i32 x, i32 y, const char* text, u32 colour, i32 limit, i32 upper, DrawModes modes, TextScale scale);
    i32 put_text_right(i32 right, i32 y, const char* text, u32 colour, i32 upper, DrawModes modes, TextScale scale);
    i32 center_text(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, i32 upper, DrawModes modes,
                    TextScale scale);
    i32 put_text_vcenter(i32 x, i32 y1, i32 y2, const char* text, u32 colour, i32 limit, i32 upper, DrawModes modes,
                         TextScale scale);
    // Greedy word wrap into the rectangle. 0 when the rectangle is invalid
    // or lower than one line, else 1. Lines before first_shown take no room;
    // glyph_limit -1: no limit on the glyphs drawn.
    i32 put_paragraph(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, const ParagraphOptions& options);
    // Word wrap centred vertically; alignment 1 left, 2 centred, 3 right.
    i32 center_paragraph(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, const ParagraphOptions& options);
    // Lines the text takes laid out like put_paragraph in rectangles of this
    // size one after another: in total and in the first one.
    i32 measure_lines(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, i32 gap, i32* total_lines, i32* first_lines,
                      TextScale scale);
    i32 put_char(i32 x, i32 y, u32 c, u32 colour, DrawModes modes, i32 rotation, i32 right, i32 bottom);

    u8 loaded = 0;
    char texture_name[kNameMax + 1] = {};
    TextureBase* texture = nullptr;
    u16 first = 0;
    u16 last = 0;
    u16 max_width = 0;
    u16 max_height = 0;
    u16 font_height = 0;
    u16 line_height = 0;
    u16 digit_width = 0;
    u16 spacing = 0;
    u16 reduction = 0;
    Glyph2D* glyphs = nullptr;
    i32 glyph_count = 0;

    // Kept for the whole module: the lines of the last text_width, and of
    // the last put_paragraph its line count and where its layout stopped.
    static i32 last_line_count;
    static i32 paragraph_lines;
    static const char* paragraph_stop;

private:
    // Width of one character as text_width and put_paragraph measure it:
    // the scaled glyph width, or the digit width d without a glyph.
    i32 char_advance(u32 c, float hs, i32 d) const;
    bool draw_glyph(const Glyph2D& g, i32 x, i32 y, u32 colour, DrawModes modes, TextScale scale);
    // put_text's layout and drawing, without the table of laid-out lines.
    i32 lay_out_line(i32 x, i32 y, const char* text, u32 colour, i32 limit, i32 upper, DrawModes modes,
                     TextScale scale);
    void end_wrapped_line(const char* start, const char* end, i32 x1, i32 x2, i32 y, i32 line_end_x, u32 colour,
                          const ParagraphOptions& options);
};

// How a font's texture is cut into glyphs: cells of cell_width x
// cell_height, per_row to a row, `gap` pixels apart and from the edges, for
// the characters first to last; `spacing` pixels between drawn glyphs, and
// every glyph `reduction` pixels narrower than its ink.
struct FontLayout {
    const char* texture = nullptr;
    i32 cell_width = 0;
    i32 cell_height = 0;
    i32 per_row = 0;
    i32 first = 0;
    i32 last = 0;
    i32 gap = 0;
    i32 spacing = 0;
    i32 reduction = 0;
};

// The layout with which the application shell builds each global font.
struct FontSpec {
    Font2D* font;
    FontLayout layout;
};

// Memory for the alpha mask of a font's texture, grown to the largest
// texture measured with it and freed with it.
class GlyphMask {
public:
    GlyphMask() = default;
    ~GlyphMask();
    GlyphMask(const GlyphMask&) = delete;
    GlyphMask& operator=(const GlyphMask&) = delete;
    // At least `size` bytes, their contents undefined.
    u8* room(size_t size);

private:
    u8* bytes = nullptr;
    size_t capacity = 0;
};

// Builds the fonts one after another, their glyphs measured in one mask.
void init_fonts(const FontSpec* specs, i32 count);

constexpr i32 kFontCount = 22;
extern const FontSpec font_specs[kFontCount];

extern Font2D font_futura_12_bold_outline;
extern Font2D font_futura_14_bold;
extern Font2D font_cc_large_font;
extern Font2D font_verdana_10;
extern Font2D font_verdana_10_bold;
extern Font2D font_verdana10_reg_outline;
extern Font2D font_verdana10_bold_outline;
extern Font2D font_verdana10_reg_outline_shadow;
extern Font2D font_verdana10_bold_outline_shadow;
extern Font2D font_verdana_12;
extern Font2D font_verdana_12_bold;
extern Font2D font_verdana12_bold_outline;
extern Font2D font_verdana12_bold_outline_shadow;
extern Font2D font_zapf_chancery_20;
extern Font2D font_poster_bodoni_20;
extern Font2D font_impact_20;
extern Font2D font_blacklight_d_20;
extern Font2D font_baker_signet_14;
extern Font2D font_square721_14;
extern Font2D font_glass_gauge_14;
extern Font2D font_futura_xblk_12_bold_shadow_crop;
extern Font2D font_futura_xblk_20_bold_shadow_crop;
