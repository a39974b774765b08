#pragma once
// The panel tests' record of what the 2D toolkit drew: every picture (with
// its set), text line (with its font) and button (with its help code) of
// the frames since the last `clear`, where each went on the screen, and
// what was asked for and not found. Installed for its lifetime.
#include <string>
#include <vector>

#include "engine/ui2d/draw_log.h"

class PanelDrawLog final : public DrawLog {
public:
    enum Kind : u8 { PICTURE, TEXT, BUTTON };
    struct Entry {
        Kind kind;
        i32 pass;
        const void* source;  // the BmpRes of a picture, the Font2D of a text
        std::string name;    // the picture's name, the text, the button's help code
        i32 left, top, right, bottom;
        u32 colour;
        bool missed;  // a picture not found, a text with characters the font lacks
        bool enabled;
    };

    PanelDrawLog();
    ~PanelDrawLog() override;
    PanelDrawLog(const PanelDrawLog&) = delete;
    PanelDrawLog& operator=(const PanelDrawLog&) = delete;

    void picture(const BmpRes* set, const char* name, i32 left, i32 top, i32 right, i32 bottom, u32 colour,
                 bool found) override;
    void text(const Font2D* font, const char* text, i32 x, i32 y, i32 end_x, i32 bottom, u32 colour,
              i32 missing) override;
    void button(i32 pass, const char* help, i32 left, i32 top, i32 right, i32 bottom, bool enabled) override;

    // Forgets what was drawn: the next frame starts here.
    void clear() { entries.clear(); }

    // A text line containing `part`.
    const Entry* drew_text(const char* part) const;
    // The picture `name` of `set` (letter case ignored), at (x, y) unless
    // x and y are -1.
    const Entry* drew_picture(const BmpRes* set, const char* name, i32 x = -1, i32 y = -1) const;
    // The last button drawn that registered the help code.
    const Entry* button_with_help(const char* help) const;
    i32 count(Kind kind, const void* source = nullptr) const;
    // Pictures not found and texts with characters their font lacks (of
    // `source` only, when given).
    i32 misses(const void* source = nullptr) const;
    // Entries of `source` (all when null) lying wholly outside the w x h
    // screen.
    i32 off_screen(i32 w, i32 h, const void* source = nullptr) const;
    // The entries in a readable form, for failure messages.
    std::string describe(const void* source = nullptr) const;

    std::vector<Entry> entries;

private:
    DrawLog* saved = nullptr;
};
