#pragma once
// The multi-line text field: a `TextBox2D` whose text wraps at the box's
// width into at most as many lines as the box's height holds. Newlines end
// lines; Enter types one. Up and Down move the caret a line, Home and End
// go to the ends of the caret's line. An edit that would need more lines
// than the box holds is undone. It has its own focus and caret blink.
#include "engine/ui2d/text_box.h"

class TextBox2DMulti : public TextBox2D {
public:
    static constexpr i32 kUp = 0x4800;
    static constexpr i32 kDown = 0x5000;
    // Lines are the font's line height plus this gap apart.
    static constexpr i32 kLineGap = 2;

    TextBox2DMulti();

    // The low four bits of the alignment align the lines (1 left, 2
    // centred, 3 right), the high four bits place the block of lines (16
    // top, 32 centred, 48 bottom). A box created again frees its old
    // buffers first.
    void create(i16 left, i16 top, i16 right, i16 bottom, const char* text, i16 max_length, Font2D* font,
                const TextBoxOptions& options);
    void free();

    // Copies at most the maximum length, then cuts the text at the start of
    // the first line past the maximum line count (and drops the newline
    // ending the last kept line).
    void set_text(const char* text);
    void clear();
    void set_focus();
    void kill_focus();

    // Line i (0-based) runs from line_start(i) up to line_start(i + 1).
    i32 line_start(i32 i) const;
    // The line holding character index n (the last line for the end).
    i32 line_of(i32 n) const;
    // Screen y of line i's top, and the distance between lines.
    i32 line_top(i32 i);
    i32 line_step();
    // Screen x at which character n starts on its line; -1 for an unknown
    // alignment.
    i32 char_x(i32 n);
    // The caret to the character start on the line under y (the nearest
    // line) at or left of x.
    void caret_from_point(i32 x, i32 y);

    bool disp(u8 draw_text, u8 draw_caret, i32 pass);

    // State after the one-line box's.
    i16 bottom = 0;
    u16* line_starts = nullptr;  // one per line after the first, owned
    u8 line_count = 0;
    u8 max_lines = 0;

private:
    // Lays the text out again; answers the number of lines it needs.
    i32 wrap();
    // Where line i's shown text ends: before the newline that ends it.
    i32 line_text_end(i32 i) const;
    // The last index the caret may take on line i: the shown end, or one
    // before it where the line was broken by width.
    i32 line_caret_end(i32 i) const;
    i32 handle_key(i32 key, bool shift, u8 escape_clears) override;
    void input_area(i32* l, i32* t, i32* r, i32* b) const override;
    void place_caret(i32 x, i32 y) override { caret_from_point(x, y); }
    void take_focus() override { set_focus(); }
    void prepare_input() override;
    void restart_blink() override;
    i32 align_h() const { return alignment & 0x0F; }
    i32 align_v() const { return alignment & 0xF0; }
    void screen_box(i32* l, i32* t, i32* r, i32* b, float* sx, float* sy) const;
};

// Misc::get_time_ms reading at which the multi-line caret blink began.
extern u32 text_box_multi_blink_start;
