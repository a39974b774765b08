#pragma once
// Hover help: panels register the element under the mouse every frame, and
// once the mouse has rested on it a title box (and, with the fuller setting,
// a text box) is shown below the pointer. Texts come from the help file
// (entries found by a short code) or are handed over directly.
#include "engine/base/types.h"

#pragma pack(push, 1)
// One entry of the help file. The text is kept as an offset into
// `HelpSystem::texts` rather than a pointer, so the record keeps its 76 bytes
// on a 64-bit build and stays valid when the buffer moves.
struct HelpEntry {
    char code[9];  // empty when the code line does not begin with a letter
    char title[61];
    u32 text_offset;
    u16 text_length;  // terminator included
};
#pragma pack(pop)
static_assert(sizeof(HelpEntry) == 76, "a help entry is 76 bytes");

// Where the boxes go, in screen pixels: both share the left edge; a box
// covers [y, y + height) rows and [x, x + width) columns.
class Font2D;

struct HelpBoxLayout {
    i32 x;
    i32 title_y, title_width, title_height;
    i32 text_y, text_width, text_height;
};

// What the boxes are placed by: the pointer, the cursor image's height, the
// screen's size, the help level and the measured sizes of both boxes.
struct HelpBoxRequest {
    i32 mouse_x = 0;
    i32 mouse_y = 0;
    i32 cursor_height = 0;
    i32 screen_width = 0;
    i32 screen_height = 0;
    i32 level = 0;
    i32 title_width = 0;
    i32 title_height = 0;
    i32 text_width = 0;
    i32 text_height = 0;
};

class HelpSystem {
public:
    static constexpr i32 MAX_ENTRIES = 600;
    static constexpr i32 CODE_LENGTH = 8;
    static constexpr i32 ENTRY_TITLE_LENGTH = 60;
    static constexpr i32 CUSTOM_TITLE_LENGTH = 80;
    static constexpr i32 CUSTOM_TEXT_LENGTH = 400;
    static constexpr i32 PASS_PICTURES = 1;
    static constexpr i32 PASS_LINES = 2;
    static constexpr i32 PASS_TEXT = 4;
    static constexpr i32 PASS_ALL = 7;
    static constexpr u32 TITLE_DELAY_MS = 200;
    static constexpr u32 TEXT_DELAY_MS = 800;

    HelpSystem();
    ~HelpSystem();

    // Reads "RESOURCE\" + `file_name` once; later calls do nothing.
    void load(const char* file_name);
    void release();
    void parse(const char* path);

    // Register the element for this frame when the mouse lies in its area:
    // the rectangle (x1, y1)-(x2, y2) when x3 is -1, else the triangle of the
    // three points. Nonzero when registered.
    i32 set_help(i32 x1, i32 y1, i32 x2, i32 y2, const char* help_code, i32 x3 = -1, i32 y3 = -1);
    i32 set_custom_help(i32 x1, i32 y1, i32 x2, i32 y2, const char* title, const char* text, i32 x3 = -1, i32 y3 = -1);

    // Draws the registered help in this pass; the text pass clears the
    // registration for the next frame.
    i32 disp(i32 pass_flags);
    // The rest timer: whether a box is due, with `level` set to what it shows.
    bool hover_state();
    i32 draw_box(i32 x, i32 y, const char* title, const char* text, i32 pass_flags);
    HelpEntry* find(const char* help_code);
    const char* entry_text(const HelpEntry* entry) const;

    // Places the measured boxes: below the pointer by the cursor image's
    // height, above it when the text box would pass the screen's last row,
    // moved left to end at the last column. At level 2 both boxes take the
    // larger width.
    static i32 measure_box(Font2D& font, const char* text);
    static i32 box_lines(Font2D& font, const char* text, i32 box_width);
    static void draw_one_box(Font2D& font, const char* text, i32 x, i32 y, i32 width, i32 height, u32 fill, u32 ink,
                             i32 pass_flags);
    static HelpBoxLayout place_boxes(const HelpBoxRequest& request);

    // The boxes: text wrapped at kWrapWidth, inset kInsetX left and right,
    // kInsetTop above and kInsetBottom below, lines kLineGap apart; a
    // translucent grey title box in white, a light text box in black.
    static constexpr i32 kWrapWidth = 390;
    static constexpr i32 kInsetX = 5;
    static constexpr i32 kInsetTop = 4;
    static constexpr i32 kInsetBottom = 2;
    static constexpr i32 kLineGap = 4;
    static constexpr u32 kTitleFill = 0xCC666666u;
    static constexpr u32 kTitleInk = 0xFFFFFFFFu;
    static constexpr u32 kTextFill = 0xCCCCCCCCu;
    static constexpr u32 kTextInk = 0xFF000000u;

    // State, in the order the system keeps it.
    u8 loaded = 0;
    char custom_title[CUSTOM_TITLE_LENGTH + 1]{};
    char custom_text[CUSTOM_TEXT_LENGTH + 1]{};
    char code[CODE_LENGTH + 1]{};
    i16 anchor_x = 0, anchor_y = 0;
    i16 area[6]{};  // x1, y1, x2, y2, x3, y3; x3 -1 for a rectangle
    i16 prev_area[6]{};
    i16 rest_x = 0, rest_y = 0;
    u32 rest_since = 0;
    i16 entry_count = 0;
    i16 first_coded = 0, coded_end = 0;
    HelpEntry* entries = nullptr;
    char* texts = nullptr;
    u32 texts_size = 0;
    i16 level = 0;

private:
    void allocate_entries();
    void store_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3);
    bool mouse_in(i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3) const;
};

extern HelpSystem help_system;
