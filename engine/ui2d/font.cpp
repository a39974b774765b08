/*
 * Measures, lays out and draws text with fonts whose glyphs are cells of a texture. Font2D::init
 * finds each glyph's rectangle from the texture's alpha, and the layout methods turn those
 * rectangles into quads for the canvas. put_text, put_text_right and center_text first look for a
 * kept line and replay it; otherwise they run lay_out_line with `recording` set, so that
 * draw_glyph notes each quad. The paragraph methods break text into lines themselves. Results
 * beyond the return value sit in statics shared by all fonts, so they must be read before the next
 * measuring or layout call.
 */
#include "engine/ui2d/font.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/base/error.h"
#include "engine/ui2d/draw_log.h"
#include "engine/base/mb_ptr.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/code_page.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/kept_lines.h"
#include "platform/d3dx9.h"

// Left by text_width and put back by replay_line, whichever font ran it; last_text_height reads
// it. A measurement with another font in between replaces it.
i32 Font2D::last_line_count = 0;
// Set with paragraph_stop at the end of a put_paragraph that returns 1. A call that returns 0
// leaves both at their former values, so test the return value before reading them.
i32 Font2D::paragraph_lines = 0;
const char* Font2D::paragraph_stop = nullptr;

namespace {

constexpr u32 kNewline = 10;
constexpr u32 kTab = 9;
constexpr u32 kSpace = 32;

// A font that is not loaded draws nothing: every character of the line is
// a miss for whoever watches the drawing.
void log_unloaded(const Font2D* font, const char* text, i32 x, i32 y, u32 colour) {
    // The rectangle has no extent, (x, y) to (x, y), because nothing was laid out. The count of
    // misses is in bytes, blanks included.
    if (draw_log && text) draw_log->text(font, text, x, y, x, y, colour, i32(std::strlen(text)));
}
// Ends a text like the terminating 0 does, but only in put_paragraph and measure_lines; the other
// layout methods treat it as an ordinary character.
constexpr u32 kEndOfText = 26;
constexpr u32 kUnderscore = '_';
constexpr u32 kDigitOne = 49;
constexpr i32 kTextBlend = 3;

// Text is mostly drawn at its own size, where rounding gives the value back.
i32 scaled(i32 value, float scale) { return scale == 1.0f ? value : misc.round(double(value) * double(scale)); }

// Whether a pixel of the texture's top level has a glyph pixel (alpha that is
// not 0), from the level's alpha mask; outside the level nothing is set, so a
// cell that runs past the texture's edge reads as empty there.
struct PixelScan {
    // One byte per pixel, rows packed at `width` bytes each. The mask is borrowed from the
    // GlyphMask that init was given and must outlive the scan.
    const u8* mask;
    i32 width;
    i32 height;

    // The spans are clipped to the level once; the pixels within are read
    // without a check each.
    bool row_set(i32 y, i32 left, i32 right) const {
        if (y < 0 || y >= height) return false;
        const u8* row = mask + i64(y) * width;
        // Both ends are inclusive. A span wholly outside the level gives x > end at once, so the
        // loop body is not entered and the row reads as empty.
        for (i32 x = std::max(left, 0), end = std::min(right, width - 1); x <= end; x++)
            if (row[x]) return true;
        return false;
    }
    bool column_set(i32 x, i32 top, i32 bottom) const {
        if (x < 0 || x >= width) return false;
        for (i32 y = std::max(top, 0), end = std::min(bottom, height - 1); y <= end; y++)
            if (mask[i64(y) * width + x]) return true;
        return false;
    }
};

// Narrows the cell (left, top)-(right, bottom) to the pixels of its glyph:
// rows first, then the columns within the rows found. An empty cell shrinks
// to its bottom-right pixel.
void glyph_extent(const PixelScan& scan, i32& left, i32& top, i32& right, i32& bottom) {
    // The order matters: the columns are tested only between the final top and bottom. For a cell
    // with no set pixel t runs past bottom, top becomes bottom, and the same happens with left and
    // right, which leaves a rectangle of one pixel with width and height 1 rather than an inverted
    // one.
    i32 t = top;
    while (t <= bottom && !scan.row_set(t, left, right)) t++;
    top = t <= bottom ? t : bottom;
    i32 b = bottom;
    while (b >= top && !scan.row_set(b, left, right)) b--;
    bottom = b >= top ? b : top;
    i32 l = left;
    while (l <= right && !scan.column_set(l, top, bottom)) l++;
    left = l <= right ? l : right;
    i32 r = right;
    while (r >= left && !scan.column_set(r, top, bottom)) r--;
    right = r >= left ? r : left;
}

// The line is passed in by the caller as __LINE__, so a failure is reported at the Direct3D call
// that caused it and not at this helper.
void check_d3d(HRESULT result, int line) {
    if (FAILED(result)) error.run(d3d_error_name(result), __FILE__, line);
}

// Only the value 1 switches the conversion on. It goes through the current char_routines, which is
// why a kept line also remembers them in its key.
u32 upper_if(u32 c, i32 upper) { return upper == 1 ? char_routines->to_upper(c) : c; }

// Copies the characters from start up to end into a line buffer of
// Font2D::kLineBuffer bytes, cutting at a character boundary when the line
// would not fit.
void copy_line(char* buffer, const char* start, const char* end) {
    MbPtr p;
    p.set(start);
    char* out = buffer;
    // Points at the last byte of the buffer, held back for the terminating 0. A character of
    // several bytes is copied whole or not at all, since n covers all its bytes before the test.
    char* limit = buffer + Font2D::kLineBuffer - 1;
    while (p.get_ptr() < end && p.get_char() != 0) {
        MbPtr next = p;
        next.next();
        i64 n = next.get_ptr() - p.get_ptr();
        if (out + n > limit) break;
        std::memcpy(out, p.get_ptr(), size_t(n));
        out += n;
        p = next;
    }
    *out = 0;
}

// ---- lines laid out before

// The bars and menus draw the same few short lines every frame. Each line
// drawn is kept with the key of everything its layout reads and the glyph
// quads it made; the same call again puts those quads into the canvas in
// one run and answers what the layout answered, skipping the walk over its
// characters and the width measured for centring. Any difference in the key
// (one character of the text included) lays the line out afresh.
struct TextLine {
    // In bytes, as keepable_length counts them. One quad at most comes from each character, so 64
    // quads hold such a line; only the dots of a cut line can go past that, and a cut line is not
    // replayed.
    static constexpr i32 kMaxChars = 63;
    static constexpr i32 kMaxQuads = 64;
    enum Kind : u8 { EMPTY, AT, CENTRED, RIGHT };

    // The key.
    Kind kind = EMPTY;
    const Font2D* font = nullptr;
    // Kept beside the font because the quads refer to rectangles of this texture; a font that has
    // since been given another one must not match.
    const TextureBase* texture = nullptr;
    const CharRoutines* code_page = nullptr;
    i32 place[4] = {};  // AT: x, y, limit; CENTRED: x1, y1, x2, y2; RIGHT: right, y
    u32 colour = 0;
    i32 upper = 0;
    DrawModes modes;
    TextScale scale;
    // Part of the key because lay_out_line replaces a negative or too large limit with the
    // screen's right edge, so the same call can give other quads after a change of display mode.
    i32 screen_width = 0, screen_height = 0;
    i32 length = 0;
    char text[kMaxChars + 1] = {};

    // What the layout drew and answered.
    i32 result = 0;
    // Filled in while recording even with no log installed, so that a log installed later still
    // hears about a line that is merely replayed.
    bool logged = false;  // the draw log's line below was worked out
    i32 log_x = 0, log_y = 0, log_end_x = 0, log_bottom = 0, missing = 0;
    bool measured = false;  // text_width ran: its line count is left behind
    i32 measured_lines = 0;
    i32 quad_count = 0;
    TextureQuad quads[kMaxQuads];
    // Every glyph's vertices were kept too (a line of at most
    // kVertexQuads glyphs, each drawn): put again by copying them.
    bool vertices_kept = false;

    u32 used = 0;         // the table's clock when last drawn
    bool usable = false;  // a whole layout was recorded
};

constexpr i32 kLineSets = 16;
constexpr i32 kLineWays = 4;
TextLine text_lines[kLineSets][kLineWays];
// The glyphs' vertices of each kept line, apart from the lines so that they
// take memory only once used.
constexpr i32 kVertexQuads = 40;
CanvasQuadVertices line_vertices[kLineSets * kLineWays][kVertexQuads];

// The index is the line's distance from the first element of text_lines, so the argument must be a
// reference into that table. A copy of a TextLine would give a meaningless index.
CanvasQuadVertices* vertices_of(const TextLine& line) { return line_vertices[&line - &text_lines[0][0]]; }
u32 text_line_clock = 0;
// Counts text_width's calls, so a recording knows whether one ran.
u32 text_width_runs = 0;
// The line whose layout is being recorded; null outside one.
TextLine* recording = nullptr;

// Counts the fonts built and freed, for the blocks of lines kept apart.
u32 font_build_count = 1;

// Resetting the kind is enough: the keys looked up carry AT, CENTRED or RIGHT, so an EMPTY line
// cannot match even with its `usable` flag still set. Needed whenever a font is built or freed,
// because the key compares font and texture by address and a new texture may get the address of an
// old one.
void clear_text_lines() {
    for (auto& set : text_lines)
        for (TextLine& line : set) line.kind = TextLine::EMPTY;
    ++font_build_count;
}

// The length of a line short enough to keep, else -1.
i32 keepable_length(const char* text) {
    // Counts bytes, so a text with multi-byte characters reaches the limit with fewer characters.
    // 63 bytes are kept, 64 are not. The answer -1 sends the caller straight to lay_out_line
    // without a recording.
    if (!text) return -1;
    i32 n = 0;
    while (text[n])
        if (++n > TextLine::kMaxChars) return -1;
    return n;
}

// The arguments of one draw call, gathered for lookup and for filling a line. It borrows the
// caller's text pointer and lives only for the call; start_line copies the text into the line.
// Unused places must be given as 0, as matches compares all four.
struct LineKey {
    TextLine::Kind kind;
    const Font2D* font;
    i32 place[4];
    u32 colour;
    i32 upper;
    DrawModes modes;
    TextScale scale;
    const char* text;
    i32 length;

    bool matches(const TextLine& line) const {
        // Compares every field that the layout reads, the global code page and display size
        // included. A new input to the layout has to be added to TextLine, here and in start_line,
        // or stale quads would be drawn. The lengths are compared before memcmp, so it stays
        // within both texts.
        return line.kind == kind && line.font == font && line.texture == font->texture &&
               line.code_page == char_routines && line.place[0] == place[0] && line.place[1] == place[1] &&
               line.place[2] == place[2] && line.place[3] == place[3] && line.colour == colour && line.upper == upper &&
               line.modes.a == modes.a && line.modes.b == modes.b && line.modes.c == modes.c &&
               line.scale.h == scale.h && line.scale.v == scale.v && line.screen_width == current_display_mode.width &&
               line.screen_height == current_display_mode.height && line.length == length &&
               std::memcmp(line.text, text, size_t(length)) == 0;
    }
    TextLine* set() const {
        // The hash only chooses a set, so it may leave fields out. The text is one of them:
        // different texts drawn at the same place in the same colour share one set of four ways.
        // Unsigned arithmetic wraps, which makes negative coordinates fine as input.
        u32 h = u32(reinterpret_cast<uintptr_t>(font) >> 4) * 2654435761u;
        h ^= u32(kind) * 97u + u32(place[0]) * 31u + u32(place[1]) * 131u + u32(place[2]) * 7u + colour;
        h ^= h >> 13;
        return text_lines[h % kLineSets];
    }
};

// The kept line for the key, or null.
TextLine* find_line(const LineKey& key) {
    TextLine* ways = key.set();
    for (i32 i = 0; i < kLineWays; ++i)
        if (ways[i].usable && key.matches(ways[i])) {
            // A hit renews the line's time, so lines drawn every frame stay and start_line takes
            // those no longer drawn.
            ways[i].used = ++text_line_clock;
            return &ways[i];
        }
    return nullptr;
}

// Starts recording the layout of the key's line into the way of its set
// drawn longest ago.
TextLine* start_line(const LineKey& key) {
    TextLine* ways = key.set();
    TextLine* line = &ways[0];
    for (i32 i = 0; i < kLineWays; ++i) {
        // An empty way is taken before the ages are compared, because clear_text_lines leaves
        // `used` as it was and an emptied way may still look recent.
        if (ways[i].kind == TextLine::EMPTY) {
            line = &ways[i];
            break;
        }
        if (ways[i].used < line->used) line = &ways[i];
    }
    line->kind = key.kind;
    line->font = key.font;
    line->texture = key.font->texture;
    line->code_page = char_routines;
    // The whole key is written before the layout runs. No lookup can meet the half-finished line,
    // since calls made while `recording` is set skip the cache.
    for (i32 i = 0; i < 4; ++i) line->place[i] = key.place[i];
    line->colour = key.colour;
    line->upper = key.upper;
    line->modes = key.modes;
    line->scale = key.scale;
    line->screen_width = current_display_mode.width;
    line->screen_height = current_display_mode.height;
    line->length = key.length;
    std::memcpy(line->text, key.text, size_t(key.length));
    line->text[key.length] = 0;
    line->logged = false;
    line->measured = false;
    line->quad_count = 0;
    // Both flags start as true and are only withdrawn during the layout: draw_glyph clears
    // vertices_kept when a glyph was not drawn or there are more than 40, and lay_out_line clears
    // usable when the line is cut with dots.
    line->vertices_kept = true;
    line->used = ++text_line_clock;
    line->usable = true;
    return line;
}

// Ends a recording begun before `width_runs` text_width calls had run.
i32 finish_line(TextLine* line, u32 width_runs, i32 result) {
    // Must be cleared before control returns to the caller of the drawing method; otherwise the
    // next line drawn would add its quads to this one and bypass the cache.
    recording = nullptr;
    if (!line) return result;
    line->result = result;
    // The caller took width_runs before its layout, so a different count now means text_width ran
    // in between and last_line_count belongs to this line.
    line->measured = text_width_runs != width_runs;
    line->measured_lines = Font2D::last_line_count;
    return result;
}

// Draws a kept line again: its quads, its line count, its note to the draw
// log, its answer.
i32 replay_line(const TextLine& line, const Font2D* font, const char* text) {
    // The copied vertices are the shorter way. The quads serve as fallback for lines of more than
    // 40 glyphs or with a glyph the canvas did not draw, for which the vertex block is incomplete.
    // The colour needs no passing in the first case, since it is part of the key that matched.
    if (line.quad_count > 0 && line.vertices_kept)
        canvas.put_quads_again(font->texture, vertices_of(line), line.quad_count, line.modes, kTextBlend);
    else if (line.quad_count > 0)
        canvas.put_texture_run(font->texture, line.quads, line.quad_count, line.colour, line.modes, kTextBlend);
    // Puts back the side effect of the skipped measurement, so last_text_height answers the same
    // after a replay as after a fresh layout.
    if (line.measured) Font2D::last_line_count = line.measured_lines;
    if (draw_log && line.logged)
        draw_log->text(font, text, line.log_x, line.log_y, line.log_end_x, line.log_bottom, line.colour, line.missing);
    return line.result;
}

}  // namespace

// The value changes whenever a font is built or freed. A holder of glyph quads can store it and
// lay out again once it differs.
u32 font_builds() { return font_build_count; }

GlyphMask::~GlyphMask() {
    if (bytes) MEM_DEL(bytes);
}

u8* GlyphMask::room(size_t size) {
    // The buffer only grows, and the old contents are dropped rather than copied. A pointer from
    // an earlier call is invalid after a larger request; the GlyphMask keeps ownership and frees
    // the buffer in its destructor.
    if (size > capacity) {
        if (bytes) MEM_DEL(bytes);
        bytes = static_cast<u8*>(MEM_ALLOC(i32(size)));
        capacity = size;
    }
    return bytes;
}

void init_fonts(const FontSpec* specs, i32 count) {
    // One mask serves all the fonts, so its buffer is allocated again only when a texture needs
    // more pixels than those before it.
    GlyphMask mask;
    for (i32 i = 0; i < count; i++) specs[i].font->init(specs[i].layout, mask);
}

bool Font2D::init(const FontLayout& layout) {
    GlyphMask mask;
    return init(layout, mask);
}

bool Font2D::init(const FontLayout& layout, GlyphMask& glyph_mask) {
    const char* name = layout.texture;
    const i32 cell_width = layout.cell_width, cell_height = layout.cell_height, per_row = layout.per_row;
    const i32 first_char = layout.first, last_char = layout.last, gap = layout.gap;
    const i32 char_spacing = layout.spacing, width_reduction = layout.reduction;
    // Frees first, because the glyph table and the texture are about to be overwritten and would
    // otherwise never be given back.
    if (loaded) free();
    clear_text_lines();
    texture = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
    // The glyphs are measured from the texture's pixels below, so the load has to be complete
    // before init goes on.
    texture_manager.wait_for_loads();
    std::snprintf(texture_name, sizeof(texture_name), "%s", name ? name : "");
    if (!texture || !texture->is_ready())
        error.fatal("sorry, your 3D graphics card is not capable of running Vantrello 2. The game will quite now.");

    first = u16(first_char);
    last = u16(last_char);
    glyph_count = last_char >= first_char ? last_char - first_char + 1 : 0;
    if (glyph_count > 0) glyphs = static_cast<Glyph2D*>(MEM_ALLOC_ZERO(size_t(glyph_count) * sizeof(Glyph2D)));

    IDirect3DTexture9* image = nullptr;
    // QueryInterface adds a reference, which the Release below gives back once the mask is filled.
    // The font's own hold on the texture is a separate one, ended in free().
    check_d3d(texture->device_texture->QueryInterface(&image), __LINE__);
    D3DSURFACE_DESC desc{};
    check_d3d(image->GetLevelDesc(0, &desc), __LINE__);
    // The glyphs are measured from where the picture has alpha: read for
    // that alone, the picture is decoded only when text is drawn.
    u8* mask = glyph_mask.room(size_t(desc.Width) * desc.Height);
    check_d3d(plat::texture_alpha_mask(image, mask, desc.Width), __LINE__);
    image->Release();
    PixelScan scan{mask, i32(desc.Width), i32(desc.Height)};

    // Walks the cells from left to right and then down, with `gap` pixels before each cell. For
    // cells 18 wide and a gap of 1 they start at x = 1, 20, 39 and so on.
    i32 x = gap, y = gap, column = 0;
    i32 widest = 0, tallest = 0, top_min = cell_height, bottom_max = 0;
    for (i32 i = 0; i < glyph_count; i++) {
        // Inclusive corners: a cell 18 wide at x = 1 runs from 1 to 18. glyph_extent then narrows
        // them to the glyph's pixels.
        i32 left = x, top = y, right = x + cell_width - 1, bottom = y + cell_height - 1;
        glyph_extent(scan, left, top, right, bottom);
        Glyph2D& g = glyphs[i];
        g.x1 = i16(left);
        g.y1 = i16(top);
        g.x2 = i16(right);
        g.y2 = i16(bottom);
        // An empty cell comes out with width 1, so with no width reduction it still counts as a
        // glyph in has_glyph and advances by one pixel.
        g.width = i16(right - left + 1);
        g.height = i16(bottom - top + 1);
        g.y_offset = i16(top - y);
        g.code = u32(first_char + i);
        if (g.width > widest) widest = g.width;
        if (g.height > tallest) tallest = g.height;
        if (top - y < top_min) top_min = top - y;
        if (bottom - y > bottom_max) bottom_max = bottom - y;

        x += cell_width + gap;
        // A row ends when the next cell would pass the texture's right edge or when per_row cells
        // are done. The first test skips the count, which does no harm as the column starts again
        // at 0 either way.
        if (i32(desc.Width) < x + cell_width || ++column == per_row) {
            x = gap;
            y += cell_height + gap;
            column = 0;
        }
    }

    max_width = u16(widest);
    max_height = u16(tallest);
    if (glyph_count == 0) top_min = 0;
    // The span from the highest glyph top to the lowest bottom, whereas line_height is the tallest
    // single glyph. With one glyph at rows 3 to 14 and another at rows 5 to 17 the font height is
    // 15 and the line height 13.
    font_height = u16(bottom_max - top_min + 1);
    // Makes the offsets relative to the highest glyph, so the y given to the drawing calls is the
    // top of that glyph. In the example above the offsets 3 and 5 become 0 and 2.
    for (i32 i = 0; i < glyph_count; i++) glyphs[i].y_offset = i16(glyphs[i].y_offset - top_min);
    line_height = u16(tallest);
    // The lookup needs first, last, glyph_count and the table, all set by now. It comes before the
    // reduction, so the digit width, which also serves as the width of a space and of characters
    // without a glyph, is the full one.
    const Glyph2D* one = glyph(kDigitOne);
    digit_width = u16(one ? one->width : 0);
    spacing = u16(char_spacing);
    reduction = u16(width_reduction);
    // Narrows only the advance and the drawn width; the source rectangle stays. A glyph whose
    // width falls to 0 or below is treated as missing by has_glyph from here on.
    if (width_reduction != 0)
        for (i32 i = 0; i < glyph_count; i++) glyphs[i].width = i16(glyphs[i].width - width_reduction);

    loaded = 1;
    return true;
}

bool Font2D::free() {
    // The kept lines go first, as they hold the address of the texture that is released here.
    // Calling this on a font that is already free does nothing more than empty the lines again.
    clear_text_lines();
    if (glyphs) MEM_DEL(glyphs);
    glyphs = nullptr;
    glyph_count = 0;
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    loaded = 0;
    return true;
}

const Glyph2D* Font2D::glyph(u32 c) const {
    // A font without a table, or a code outside its range, gives null, so callers must test before
    // using the result. has_glyph does that and also asks for a positive width.
    if (!glyphs || c < first || c > last) return nullptr;
    u32 i = c - first;
    if (i >= u32(glyph_count)) return nullptr;
    return &glyphs[i];
}

bool Font2D::has_glyph(u32 c) const {
    const Glyph2D* g = glyph(c);
    return g && g->width > 0;
}

i32 Font2D::char_advance(u32 c, float hs, i32 d) const {
    // The advance without the letter spacing; the callers add that themselves. `d` is the scaled
    // digit width they have already worked out, given to characters without a glyph.
    if (has_glyph(c)) return scaled(glyph(c)->width, hs);
    return d;
}

// Returns the widest line in pixels and leaves the number of lines in last_line_count. A negative
// count means the whole text, and wrap 0 means no wrapping. With glyphs and digit 6 wide and
// spacing 1, "1 11" measures 6+1+6+1+6+1+6 = 27. With wrap 20 it returns 20 and counts two lines,
// as a wrapped line reports the full wrap width.
i32 Font2D::text_width(const char* text, i32 count, i32 wrap, i32 upper, float hs) {
    ++text_width_runs;
    const i32 d = scaled(digit_width, hs);
    const i32 s = scaled(spacing, hs);
    i32 line = 0, word = 0, widest = 0, lines = 1;
    u32 previous = 0;
    MbPtr p;
    p.set(text);
    for (i32 n = 0; count < 0 || n < count; n++) {
        u32 c = p.get_char();
        if (c == 0) break;
        c = upper_if(c, upper);
        // `line` already carries the spacing after its last character, hence the `- s`. The word
        // being read moves to the new line, which therefore starts with the width of that word.
        if (wrap && line - s > wrap) {
            widest = wrap;
            line = word;
            lines++;
        }
        if (c == kNewline) {
            if (line > widest) widest = line;
            line = 0;
            word = 0;
            lines++;
        } else {
            if (c == kSpace) {
                line += d;
                word = 0;
            } else if (c == kTab) {
                line += 8 * d;
                word = 0;
            } else {
                i32 w = char_advance(c, hs, d);
                line += w;
                word += w;
            }
            if (wrap && word > wrap) {
                // A word wider than the wrap width is held at that width, and the excess is taken
                // off the line as well.
                line -= word - wrap;
                word = wrap;
            } else if (word > 0) {
                word += s;
            }
        }
        line += s;
        previous = c;
        p.next();
    }
    // The test at the top of the loop sees each character only on the next round, so the last one
    // is tested here.
    if (wrap && line - s > wrap) {
        widest = wrap;
        line = word;
        lines++;
    }
    // Drops the spacing after the last character. For an empty text this would give a negative
    // width, but widest is 0 then and wins below.
    line -= s;
    // A newline at the very end opens no further line: "a" and "a" with a newline after it both
    // count as one.
    if (previous == kNewline) lines--;
    last_line_count = lines;
    return line > widest ? line : widest;
}

i32 Font2D::last_text_height(i32 gap, float vs) const {
    // n lines have n - 1 gaps between them: three lines of 13 with a gap of 2 give 39 + 4 = 43. It
    // uses the count of the latest text_width, so measure the text first.
    return last_line_count * scaled(line_height, vs) + (last_line_count - 1) * scaled(gap, vs);
}

i32 Font2D::line_height_scaled(float scale) const { return scaled(line_height, scale); }

i32 Font2D::digit_width_scaled(float scale) const { return scaled(digit_width, scale); }

// Draws one glyph and, during a recording, also notes its quad and lets the canvas lay its
// vertices into the line's block. Corners are inclusive, so a glyph 6 wide at x = 10 covers 10 to
// 15.
bool Font2D::draw_glyph(const Glyph2D& g, i32 x, i32 y, u32 colour, DrawModes modes, TextScale scale) {
    i32 w = scaled(g.width, scale.h);
    i32 h = scaled(g.height, scale.v);
    i32 top = y + scaled(g.y_offset, scale.v);
    CanvasQuadVertices* laid_out = nullptr;
    if (recording) {
        if (recording->quad_count < TextLine::kMaxQuads)
            recording->quads[recording->quad_count++] = {i16(x), i16(top), i16(x + w - 1), i16(top + h - 1),
                                                         g.x1,   g.y1,     g.x2,           g.y2};
        else
            recording->usable = false;
        // The quad was counted just above, so its vertices go to quad_count - 1. When the quads
        // are full the count stays at 64, which is over kVertexQuads, and no slot is handed out.
        if (recording->quad_count <= kVertexQuads)
            laid_out = &vertices_of(*recording)[recording->quad_count - 1];
        else
            recording->vertices_kept = false;
    }
    const bool drawn = canvas.put_texture(
        i16(x), i16(top), i16(x + w - 1), i16(top + h - 1), texture,
        {.colour = colour, .modes = modes, .src_x1 = g.x1, .src_y1 = g.y1, .src_x2 = g.x2, .src_y2 = g.y2}, kTextBlend,
        laid_out);
    // The slot of an undrawn glyph cannot be relied on, so the replay has to go through the quads.
    if (recording && !drawn) recording->vertices_kept = false;
    return drawn;
}

i32 Font2D::put_text(i32 x, i32 y, const char* text, u32 colour, i32 limit, i32 upper, DrawModes modes,
                     TextScale scale) {
    // Without a font the answer is the start x itself; with one it is the x just before where the
    // next character would go.
    if (!loaded) {
        log_unloaded(this, text, x, y, colour);
        return x;
    }
    const i32 length = keepable_length(text);
    // Within another line's recording (its centring, its dots) the outer
    // line keeps what this draws.
    if (recording || length < 0) return lay_out_line(x, y, text, colour, limit, upper, modes, scale);
    const LineKey key{TextLine::AT, this, {x, y, limit, 0}, colour, upper, modes, scale, text, length};
    if (const TextLine* kept = find_line(key)) return replay_line(*kept, this, text);
    const u32 width_runs = text_width_runs;
    recording = start_line(key);
    // A copy of the pointer for finish_line, which resets `recording`. While the latter is set,
    // nested drawing calls add to this line instead of starting their own.
    TextLine* line = recording;
    return finish_line(line, width_runs, lay_out_line(x, y, text, colour, limit, upper, modes, scale));
}

i32 Font2D::lay_out_line(i32 x, i32 y, const char* text, u32 colour, i32 limit, i32 upper, DrawModes modes,
                         TextScale scale) {
    const float hs = scale.h;
    const i32 screen_width = current_display_mode.width;
    const i32 d = scaled(digit_width, hs);
    const i32 s = scaled(spacing, hs);
    bool cut = false;
    i32 cut_limit = 0;
    // No limit, or one past the screen, means the right screen edge, and the text then simply
    // stops there. Only a limit within the screen has the text measured and, if too wide, cut with
    // dots.
    if (limit < 0 || limit >= screen_width) {
        limit = screen_width - 1;
    } else if (text_width(text, -1, 0, upper, hs) > limit - x + 1) {
        cut = true;
        // Leaves room for three dots and their spacing. With limit 109, dots 3 wide and spacing 1
        // it is 109 - 12 = 97, so at x = 90 a glyph 8 wide still fits (90 to 97) and one 9 wide
        // brings the dots.
        cut_limit = limit - 3 * (char_advance('.', hs, d) + s);
        if (cut_limit < 0) cut_limit = 0;
    }

    const i32 start_x = x;
    bool ellipsis = false;
    i32 missing = 0;
    MbPtr p;
    p.set(text);
    for (u32 c; (c = p.get_char()) != 0; p.next()) {
        c = upper_if(c, upper);
        // Also counted without a log while recording, because the kept line may be replayed to a
        // log later. Characters after the point where the line stops are not counted.
        if ((draw_log || recording) && c != kSpace && c != kTab && !has_glyph(c)) ++missing;
        if (limit < x) break;
        if (cut) {
            if (cut_limit < x) {
                ellipsis = true;
                break;
            }
            i32 w = has_glyph(c) ? scaled(glyph(c)->width, hs) : c == kSpace ? d : 0;
            if ((has_glyph(c) || c == kSpace) && x + w - 1 > cut_limit) {
                ellipsis = true;
                break;
            }
        }
        if (c == kSpace) {
            if (x + d - 1 > limit) break;
            x += d;
        } else if (has_glyph(c)) {
            const Glyph2D& g = *glyph(c);
            i32 w = scaled(g.width, hs);
            // A glyph that would pass the limit ends the line; it is not drawn in part.
            if (x + w - 1 > limit) break;
            if (w > 0) draw_glyph(g, x, y, colour, modes, scale);
            x += w;
        } else {
            // A character without a glyph leaves a gap of one digit width, a tab one of eight.
            x += c == kTab ? 8 * d : d;
        }
        x += s;
    }
    const i32 log_bottom = y + scaled(line_height, scale.v) - 1;
    if (recording) {
        recording->logged = true;
        recording->log_x = start_x;
        recording->log_y = y;
        recording->log_end_x = x - 1;
        recording->log_bottom = log_bottom;
        recording->missing = missing;
    }
    if (draw_log) draw_log->text(this, text, start_x, y, x - 1, log_bottom, colour, missing);
    if (!ellipsis) return x - 1;
    // A cut line also leaves its whole text as the help of its place: it is
    // laid out afresh each time.
    if (recording) recording->usable = false;

    // The limit -1 leaves the dots unmeasured and uncut, so this call cannot end in dots again and
    // call itself without end.
    i32 dots_end = put_text(x, y, "...", colour, -1, upper, modes, scale);
    help_system.set_custom_help(start_x, y, limit < dots_end ? limit : dots_end, y + scaled(line_height, hs), text, "",
                                -1, -1);
    return x - 1;
}

i32 Font2D::put_text_right(i32 right, i32 y, const char* text, u32 colour, i32 upper, DrawModes modes,
                           TextScale scale) {
    if (!loaded) {
        log_unloaded(this, text, right, y, colour);
        return right;
    }
    const i32 length = keepable_length(text);
    if (recording || length < 0) {
        // With inclusive edges, right = 200 and width 27 give x = 174. The room lay_out_line then
        // finds, 200 - 174 + 1, is exactly the width, so the text is not cut.
        const i32 x = right - text_width(text, -1, 0, upper, scale.h) + 1;
        lay_out_line(x, y, text, colour, right, upper, modes, scale);
        return x;
    }
    const LineKey key{TextLine::RIGHT, this, {right, y, 0, 0}, colour, upper, modes, scale, text, length};
    if (const TextLine* kept = find_line(key)) return replay_line(*kept, this, text);
    const u32 width_runs = text_width_runs;
    recording = start_line(key);
    TextLine* line = recording;
    const i32 x = right - text_width(text, -1, 0, upper, scale.h) + 1;
    lay_out_line(x, y, text, colour, right, upper, modes, scale);
    // Answers the left end of the text, unlike put_text, which answers the right end; the kept
    // line stores it so that a replay does too.
    return finish_line(line, width_runs, x);
}

i32 Font2D::center_text(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, i32 upper, DrawModes modes,
                        TextScale scale) {
    if (!loaded) {
        log_unloaded(this, text, x1, y1, colour);
        return x1;
    }
    const i32 length = keepable_length(text);
    TextLine* line = nullptr;
    // Taken before the text_width below, so that finish_line notices the measurement and the
    // replay restores its line count.
    const u32 width_runs = text_width_runs;
    if (!recording && length >= 0) {
        const LineKey key{TextLine::CENTRED, this, {x1, y1, x2, y2}, colour, upper, modes, scale, text, length};
        if (const TextLine* kept = find_line(key)) return replay_line(*kept, this, text);
        line = recording = start_line(key);
    }
    i32 w = text_width(text, -1, 0, upper, scale.h);
    // In a rectangle from 0 to 99 a text 27 wide starts at 73 / 2 = 36 and ends at 62. A text
    // wider than the rectangle would start left of it; it is held at x1, and the limit x2 then
    // makes lay_out_line cut it with dots.
    i32 x = x1 + (x2 - x1 - w + 1) / 2;
    if (x < x1) x = x1;
    if (x < 0) x = 0;
    i32 y = y1 + (y2 - y1 - scaled(line_height, scale.v) + 1) / 2;
    const i32 result = lay_out_line(x, y, text, colour, x2, upper, modes, scale);
    return line ? finish_line(line, width_runs, result) : result;
}

i32 Font2D::put_text_vcenter(i32 x, i32 y1, i32 y2, const char* text, u32 colour, i32 limit, i32 upper, DrawModes modes,
                             TextScale scale) {
    if (!loaded) {
        log_unloaded(this, text, x, y1, colour);
        return x;
    }
    // Centres by font_height, where center_text uses line_height. For rows 10 to 29 and a font
    // height of 15 this gives 25 / 2 = 12, so the text covers rows 12 to 26.
    i32 y = (y1 + y2 - scaled(font_height, scale.v) + 1) / 2;
    return put_text(x, y, text, colour, limit, upper, modes, scale);
}

i32 Font2D::put_char(i32 x, i32 y, u32 c, u32 colour, DrawModes modes, i32 rotation, i32 right, i32 bottom) {
    // Answers 0 whether or not something was drawn, so the result tells nothing. The glyph goes
    // straight to the canvas, outside the kept lines.
    if (!loaded || !has_glyph(c)) return 0;
    const Glyph2D& g = *glyph(c);
    canvas.put_texture_image(i16(x), i16(y), texture,
                             {.colour = colour,
                              .modes = modes,
                              .src_x1 = g.x1,
                              .src_y1 = g.y1,
                              .src_x2 = g.x2,
                              .src_y2 = g.y2,
                              .rotation = rotation,
                              .right = i16(right),
                              .bottom = i16(bottom)});
    return 0;
}

// Wraps text into the rectangle until the text or the room ends, then leaves the place reached in
// paragraph_stop and the lines laid out in paragraph_lines, so a caller can go on with the rest.
// Returns 0 if the font is not loaded or not even one line fits.
i32 Font2D::put_paragraph(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour,
                          const ParagraphOptions& options) {
    if (!loaded) return 0;
    const i32 gap = options.gap, first_shown = options.first_shown, draw = options.draw;
    const i32 highlight = options.highlight, glyph_limit = options.glyph_limit;
    const float hs = options.scale.h, vs = options.scale.v;
    const i32 lh = scaled(line_height, vs);
    if (y1 + lh - 1 > y2) return 0;
    // Only drawing demands a rectangle within the screen; a measuring call may use any that holds
    // a line.
    if (draw && (x1 > x2 || y1 > y2 || x1 < 0 || y1 < 0 || x2 >= current_display_mode.width ||
                 y2 >= current_display_mode.height))
        return 0;
    const i32 d = scaled(digit_width, hs);
    const i32 s = scaled(spacing, hs);
    const i32 advance = scaled(line_height + gap, vs);

    i32 lines = 0, x = x1, y = y1, drawn = 0;
    bool lit = false;
    // `lines` counts finished lines. Lines before first_shown are laid out but take no height:
    // with first_shown 3 the first two end without moving y, and the third is drawn at y1.
    auto shown = [&] { return lines >= first_shown - 1; };
    // Ends the line; false when the next one does not fit the rectangle.
    auto new_line = [&] {
        if (shown()) {
            y += advance;
            if (y + lh - 1 > y2) return false;
        }
        // Not reached when the next line does not fit, so `lines` stays at the lines completed
        // before the last one and paragraph_lines, lines + 1, counts only lines that had room.
        lines++;
        x = x1;
        return true;
    };
    auto is_separator = [](u32 c) { return c == 0 || c == kEndOfText || c == kSpace || c == kTab || c == kNewline; };
    auto is_marker = [&](u32 c) { return highlight && c == kUnderscore; };
    // Places the characters from p up to end (a measured part of a word).
    auto place = [&](MbPtr p, const char* end) {
        for (; p.get_ptr() < end; p.next()) {
            u32 c = p.get_char();
            if (is_marker(c)) {
                // The marker draws nothing and takes only the spacing; the measuring loop below
                // counts it the same way. The highlight stays on across line ends until the next
                // marker.
                lit = !lit;
                x += s;
                continue;
            }
            if (has_glyph(c)) {
                const Glyph2D& g = *glyph(c);
                i32 w = scaled(g.width, hs);
                if (x + w - 1 > x2) return;
                if (draw && shown()) {
                    if (glyph_limit == -1 || drawn < glyph_limit)
                        draw_glyph(g, x, y, lit ? kHighlightColour : colour, options.modes, options.scale);
                    // Counted even past glyph_limit: glyphs beyond the limit are not drawn but
                    // keep their room, so the line breaks do not change as a text is revealed
                    // glyph by glyph.
                    drawn++;
                }
                x += w + s;
            } else {
                x += d + s;
            }
        }
    };

    // A listening draw log is told each line drawn, as the line ends.
    const char* line_from = text;
    i32 line_y = y;
    auto log_line = [&](const char* end) {
        if (!draw_log || !draw || !shown()) return;
        char line[kLineBuffer];
        copy_line(line, line_from, end);
        for (size_t n = std::strlen(line); n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'); --n) line[n - 1] = 0;
        if (line[0]) draw_log->text(this, line, x1, line_y, x - 1, line_y + lh - 1, colour, 0);
    };
    auto next_line = [&](const char* from) {
        const bool more = new_line();
        // Moved on even when no further line fits. The log_line after the main loop then finds an
        // empty piece and does not report the last line twice.
        line_from = from;
        line_y = y;
        return more;
    };

    MbPtr p;
    p.set(text);
    for (;;) {
        u32 c = p.get_char();
        if (c == 0 || c == kEndOfText) break;
        if (c == kNewline) {
            log_line(p.get_ptr());
            // The newline is consumed before the room is tested, so a text stopped here continues
            // after it and not with an empty line.
            p.next();
            if (!next_line(p.get_ptr())) break;
            continue;
        }
        if (c == kSpace || c == kTab) {
            i32 w = c == kTab ? 8 * d : d;
            // A blank that does not fit is dropped; the next word wraps.
            if (x + w <= x2 + 1) x += w + s;
            p.next();
            continue;
        }
        // q runs ahead over the word to measure it, and p stays at its start. With x2 = 19, glyphs
        // 6 wide and spacing 1, "11" at x = 14 has its second glyph end at 26: overflow, so the
        // whole word goes to the next line.
        MbPtr q = p;
        i32 word = 0;
        bool overflow = false;
        for (u32 k; !is_separator(k = q.get_char()); q.next()) {
            if (is_marker(k)) {
                word += s;
                continue;
            }
            i32 w = char_advance(k, hs, d);
            if (x + word + w - 1 > x2) {
                overflow = true;
                break;
            }
            word += w + s;
        }
        if (!overflow) {
            place(p, q.get_ptr());
            p = q;
            continue;
        }
        if (x == x1) {
            // A word wider than the line is broken where it overflows.
            if (q.equals(p)) break;
            place(p, q.get_ptr());
            p = q;
        }
        log_line(p.get_ptr());
        if (!next_line(p.get_ptr())) break;
    }
    log_line(p.get_ptr());

    MbPtr stop = p;
    // If nothing was consumed, one character is skipped. A caller that continues from
    // paragraph_stop, as measure_lines does, would otherwise get the same place back for ever.
    if (stop.get_ptr() == text && stop.get_char() != 0) stop.next();
    paragraph_stop = stop.get_ptr();
    paragraph_lines = lines + 1;
    return 1;
}

void Font2D::end_wrapped_line(const char* start, const char* end, i32 x1, i32 x2, i32 y, i32 line_end_x, u32 colour,
                              const ParagraphOptions& options) {
    const i32 upper = options.upper;
    const DrawModes modes = options.modes;
    const TextScale scale = options.scale;
    char buffer[kLineBuffer];
    const char* line = start;
    // A null end means the rest of the text, already terminated by its own 0, so no copy is made.
    // Otherwise the piece is copied to give it a terminator.
    if (end) {
        copy_line(buffer, start, end);
        line = buffer;
    }
    switch (options.alignment) {
    case 1: put_text(x1, y, line, colour, x2, upper, modes, scale); break;
    // line_end_x is where the line ended when laid out from x1, so half of what is left up to x2
    // moves it to the middle. For x1 = 10, x2 = 109 and an end at 60 the line starts at 10 + 24 =
    // 34.
    case 2: put_text(x1 + (x2 - line_end_x) / 2, y, line, colour, x2, upper, modes, scale); break;
    case 3: put_text_right(x2, y, line, colour, upper, modes, scale); break;
    default: break;
    }
}

i32 Font2D::center_paragraph(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour,
                             const ParagraphOptions& options) {
    if (!loaded) return 0;
    const i32 gap = options.gap, upper = options.upper;
    const float hs = options.scale.h, vs = options.scale.v;
    const i32 d = scaled(digit_width, hs);
    const i32 s = scaled(spacing, hs);
    const i32 lh = scaled(line_height, vs);
    const i32 advance = scaled(line_height + gap, vs);

    // The first pass measures where the last line lands; the second draws
    // the block moved down to sit in the middle of the rectangle.
    i32 ylast = y1;
    for (i32 pass = 1; pass <= 2; pass++) {
        i32 y = y1;
        if (pass == 2) {
            i32 centred = y1 + (y2 + 1 - ylast - scaled(font_height, vs)) / 2;
            if (centred > y1) y = centred;
        }
        i32 x = x1;
        const char* line_start = nullptr;  // null while the line is empty
        const char* line_end = nullptr;    // after the line's last complete word
        i32 line_end_x = x1;
        const char* after_last_space = nullptr;
        bool in_word = false;
        i32 word_x = x1;
        bool stopped = false;

        auto end_line = [&](const char* end, i32 end_x) {
            // The first pass moves y but draws nothing. A null start or end is an empty line,
            // which takes its height in both passes.
            if (pass == 2 && line_start && end) end_wrapped_line(line_start, end, x1, x2, y, end_x, colour, options);
            y += advance;
            if (y2 < y + lh) stopped = true;
            // Clears the state of the finished line, so a caller that still needs any of it must
            // take it out beforehand.
            line_start = nullptr;
            line_end = nullptr;
            after_last_space = nullptr;
            in_word = false;
        };

        MbPtr p;
        p.set(text);
        for (u32 c; !stopped && (c = p.get_char()) != 0;) {
            c = upper_if(c, upper);
            if (c == kSpace || c == kNewline) {
                if (in_word) {
                    line_end = p.get_ptr();
                    line_end_x = x;
                    in_word = false;
                }
                if (c == kNewline) {
                    end_line(line_end, line_end_x);
                    x = x1;
                } else if (line_start && x + d > x2) {
                    end_line(line_end, line_end_x);
                    x = x1;
                } else if (line_start) {
                    x += d + s;
                    MbPtr after = p;
                    after.next();
                    after_last_space = after.get_ptr();
                }
                p.next();
                continue;
            }
            // A tab counts here as part of a word, eight digits wide; unlike in put_paragraph only
            // a space or a newline separates words.
            i32 w = has_glyph(c) ? scaled(glyph(c)->width, hs) : c == kTab ? 8 * d : d;
            if (!line_start) {
                line_start = p.get_ptr();
                x = x1;
            }
            if (!in_word) {
                in_word = true;
                word_x = x;
            }
            if (x + w > x2) {
                if (line_end) {
                    // Read before end_line sets after_last_space to null. The unfinished word is
                    // carried over: the new line starts at its first character, and x goes on from
                    // the width already laid out, x - word_x.
                    const char* next_start = after_last_space ? after_last_space : p.get_ptr();
                    i32 carried = x - word_x;
                    end_line(line_end, line_end_x);
                    line_start = next_start;
                    x = x1 + carried;
                } else {
                    // The line holds no complete word, so the word itself is split before the
                    // character that does not fit.
                    end_line(p.get_ptr(), x);
                    line_start = p.get_ptr();
                    x = x1;
                }
                in_word = true;
                word_x = x1;
                if (stopped) break;
            }
            x += w + s;
            p.next();
        }
        if (!stopped) {
            if (line_start) {
                if (pass == 2) end_wrapped_line(line_start, nullptr, x1, x2, y, x, colour, options);
            } else {
                // The text ended with no line begun, after a final newline for example. y already
                // stands on the line that stayed empty and goes back to the last one used, so that
                // the centring does not count it.
                y -= advance;
            }
        }
        if (pass == 1) ylast = y;
    }
    return 1;
}

// Counts the lines of a text by laying it out page after page in the same rectangle without
// drawing. If ten lines fit and the text has 25, the pages give 10, 10 and 5: the total is 25 and
// first_lines gets 10. Either pointer may be null. paragraph_lines and paragraph_stop are
// overwritten on the way.
i32 Font2D::measure_lines(i32 x1, i32 y1, i32 x2, i32 y2, const char* text, i32 gap, i32* total_lines, i32* first_lines,
                          TextScale scale) {
    i32 total = 0, first_rect = 0;
    bool first_done = false;
    MbPtr p;
    p.set(text);
    while (p.get_char() != 0 && p.get_char() != kEndOfText) {
        // A rectangle lower than one line lays nothing out: stop rather
        // than count the same text for ever.
        if (!put_paragraph(x1, y1, x2, y2, p.get_ptr(), 0xFFFFFFFFu,
                           {.gap = gap, .draw = 0, .modes = {1, 2, 0}, .scale = scale}))
            break;
        if (!first_done) {
            first_rect = paragraph_lines;
            first_done = true;
        }
        total += paragraph_lines;
        // put_paragraph moves on by at least one character whenever it returns 1, so the loop
        // comes to an end.
        p.set(paragraph_stop);
    }
    if (total_lines) *total_lines = total;
    if (first_lines) *first_lines = first_rect;
    return total;
}

// The table init_fonts can build the fonts from. Fewer rows than kFontCount would still compile
// and leave entries at the end with no font to call init on, so the count and the rows must change
// together.
const FontSpec font_specs[kFontCount] = {
    {&font_futura_12_bold_outline, {"font_futura_12_bold_outline", 18, 18, 53, 33, 255, 1, 0, 0}},
    {&font_futura_14_bold, {"font_futura_14_bold", 18, 18, 53, 33, 255, 1, 0, 0}},
    {&font_cc_large_font, {"CC_large_font", 28, 28, 53, 33, 255, 1, 0, 0}},
    {&font_verdana_10, {"font_verdana_10", 12, 12, 39, 33, 255, 1, 1, 0}},
    {&font_verdana_10_bold, {"font_verdana_10_bold", 12, 12, 39, 33, 255, 1, 1, 0}},
    {&font_verdana10_reg_outline, {"verdana10_reg_outline", 14, 14, 69, 33, 255, 1, 0, 0}},
    {&font_verdana10_bold_outline, {"verdana10_bold_outline", 14, 14, 69, 33, 255, 1, 0, 0}},
    {&font_verdana10_reg_outline_shadow, {"verdana10_reg_outline_shadow", 17, 17, 56, 33, 255, 1, 0, 0}},
    {&font_verdana10_bold_outline_shadow, {"verdana10_bold_outline_shadow", 17, 17, 56, 33, 255, 1, 0, 0}},
    {&font_verdana_12, {"font_verdana_12", 14, 14, 34, 33, 255, 1, 1, 0}},
    {&font_verdana_12_bold, {"font_verdana_12_bold", 14, 14, 34, 33, 255, 1, 1, 0}},
    {&font_verdana12_bold_outline, {"verdana12_bold_outline", 16, 16, 60, 33, 255, 1, 0, 0}},
    {&font_verdana12_bold_outline_shadow, {"verdana12_bold_outline_shadow", 19, 19, 51, 33, 255, 1, 0, 0}},
    {&font_futura_xblk_12_bold_shadow_crop, {"FUTURA XBLK 12 BOLD SHADOW crop", 18, 18, 25, 33, 57, 1, 1, 0}},
    {&font_futura_xblk_20_bold_shadow_crop, {"FUTURA XBLK 20 BOLD SHADOW crop", 28, 28, 25, 33, 57, 1, 1, 0}},
    {&font_zapf_chancery_20, {"zapf chancery 20", 28, 28, 35, 33, 255, 1, 1, 0}},
    {&font_square721_14, {"square721 14", 20, 20, 48, 33, 255, 1, 1, 0}},
    {&font_poster_bodoni_20, {"poster bodoni 20", 28, 28, 35, 33, 255, 1, 1, 0}},
    {&font_impact_20, {"impact 20", 28, 28, 35, 33, 255, 1, 1, 0}},
    {&font_glass_gauge_14, {"glass gauge 14", 20, 20, 48, 33, 255, 1, 1, 0}},
    {&font_blacklight_d_20, {"blacklight d 20", 28, 28, 35, 33, 255, 1, 1, 0}},
    {&font_baker_signet_14, {"baker signet 14", 20, 20, 48, 33, 255, 1, 1, 0}},
};
