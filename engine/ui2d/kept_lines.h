#pragma once
// A few lines of text a panel centres in their boxes every frame, drawn as
// one kept stretch of the canvas. The bars' figures stand unchanged on most
// frames, yet each line cost a look-up of its kept layout and a material
// compare for its glyphs; while every line's font, box, colour, modes and
// text, the screen, the code page, the textures' names and the fonts' builds
// are as they were, the stretch kept from the last frame is put again in one
// step. What the key holds is what a kept line of the font module is found
// by, so the stretch put again is the batch the lines' own calls would add.
#include "engine/base/types.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_options.h"

class Font2D;

// Changes whenever a font is built or freed: its glyphs may change with it,
// whatever its texture.
u32 font_builds();

class KeptLines {
public:
    static constexpr i32 kMaxLines = 4;
    // Longer lines are drawn as the font draws them, with the block's others.
    static constexpr i32 kMaxChars = 40;

    // Starts the frame's lines. Nothing else may be added to the canvas
    // before `finish`.
    void begin();
    // A line as `font.center_text(x1, y1, x2, y2, text, colour, 0, modes, {})`
    // draws it; the text is copied. A line the block cannot hold (too long,
    // one too many) draws the lines before it and itself at once, and the
    // rest of the block is drawn as it comes, not kept.
    void centre(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour, DrawModes modes = {});
    // Puts the stretch kept from an earlier frame again when every line and
    // the key's rest are as they were, else draws the lines in order and
    // keeps them.
    void finish();
    // Forgets the kept stretch.
    void drop() { run.filled = false; }
    // The last `finish` put the kept stretch again.
    bool put_again = false;

private:
    struct Line {
        Font2D* font;
        const void* texture;
        i32 box[4];
        u32 colour;
        DrawModes modes;
        u8 loaded;
        u8 length;
        char text[kMaxChars + 1];
    };
    // Zero-filled before the fields are set: compared byte for byte.
    struct Key {
        i32 width, height, mode;
        u32 name_changes, font_builds;
        const void* code_page;
        i32 count;
        Line lines[kMaxLines];
    };
    static void draw(const Line& line);
    // Draws the lines taken so far; the block draws the rest as they come.
    void draw_now();

    bool open = false;
    bool direct = false;
    Key now{}, kept{};
    CanvasKeptRun run;
};
