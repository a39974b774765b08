#pragma once
// The scripted player of the smoke tests: a text file named by
// VANTRELLO_INPUT_SCRIPT whose lines click what the last frame showed by its
// help code, drag from a point or a button to a point, type, press keys and
// wait for what the screen must show. Its
// input goes through the same device items as a real mouse and keyboard, so
// a panel cannot tell the script from a player. While a script runs it is
// the 2D toolkit's draw log, and a line that cannot be carried out (an
// unknown command, a help code not on the screen, a wait that runs out) ends
// the run with the line's number and what the screen showed. Test-only: the
// game never reads the variable otherwise, and reads no script at all
// without it. Allocates nothing: its records are fixed arrays.
#include "engine/base/types.h"
#include "engine/ui2d/draw_log.h"

class InputScript final : public DrawLog {
public:
    static constexpr i32 kMaxText = 32 * 1024;
    static constexpr i32 kMaxLines = 1024;
    static constexpr i32 kMaxShown = 4096;
    static constexpr i32 kNameLength = 64;

    // Reads the script VANTRELLO_INPUT_SCRIPT names, checking every line
    // first; nothing when the variable is unset.
    void start();
    bool running() const { return line_count > 0 && !finished; }
    // Around each drawn frame: the record starts afresh before it, and the
    // script's next steps run after it, before the frame's input is read.
    // The script hears what the toolkit draws only on the frames a line
    // reads (`frame_read`); the others it leaves to the draw log it found.
    void before_draw();
    bool frame_read() const;
    void after_draw();
    // True when the script will not read the coming frame: it is inside a
    // long wait, and this is not one of the frames it looks at (every
    // kLookEvery-th of a wait_until, the last of a wait). The headless
    // program then leaves that frame's picture undrawn and calls
    // after_draw without before_draw, so the record keeps the last frame
    // drawn; the tick's logic runs as on any other. A day at the fastest
    // speed is some 60,000 ticks, most of a scripted road's processor time
    // if each drew the city.
    bool frame_unseen() const;
    static constexpr i32 kLongWait = 1000;
    static constexpr i32 kLookEvery = 50;

    // What the toolkit drew.
    void picture(const BmpRes* set, const char* name, i32 left, i32 top, i32 right, i32 bottom, u32 colour,
                 bool found) override;
    void text(const Font2D* font, const char* text, i32 x, i32 y, i32 end_x, i32 bottom, u32 colour,
              i32 missing) override;
    void button(i32 pass, const char* help, i32 left, i32 top, i32 right, i32 bottom, bool enabled) override;

    // Reads `text` as a script (the lines checked, the run not started);
    // false with `error` set to the first bad line's message.
    bool parse(const char* text, char* error, i32 error_size);

    enum Kind : u8 { SHOWN_PICTURE, SHOWN_TEXT, SHOWN_BUTTON };
    struct Shown {
        Kind kind;
        char name[kNameLength];
        i32 left, top, right, bottom;
    };
    // The last thing of `kind` drawn in this frame whose name is `name`
    // (texts: contains it).
    const Shown* find(Kind kind, const char* name) const;

    // Ticks since the script started, drawn or not, for its closing line.
    u32 frames = 0;
    bool finished = false;

private:
    enum Command : u8 {
        CLICK,
        DOUBLE_CLICK,
        RIGHT_CLICK,
        CLICK_PICTURE,
        CLICK_TEXT,
        CLICK_AT,
        DOUBLE_CLICK_AT,
        RIGHT_CLICK_AT,
        DRAG,
        TYPE,
        KEY,
        WAIT,
        WAIT_UNTIL_HELP,
        WAIT_UNTIL_TEXT,
        WAIT_UNTIL_PICTURE,
        EXPECT_TEXT,
        END
    };
    struct Line {
        Command command;
        i32 number;       // in the file, from 1
        const char* arg;  // into `source`
        i32 ticks;        // wait and wait_until limits
        i32 key;          // a key's scan code
        i32 x, y;         // click_at's and right_click_at's point; drag's start when `arg` is empty
        i32 to_x, to_y;   // drag's end
    };

    bool run_line(const Line& line);
    // Ends the run (a fatal report); false for callers that go on.
    bool fail(const Line& line, const char* what);
    void click_at(const Shown& s, i32 button, i32 clicks);
    void press_key(i32 scancode, bool shift);
    // One tick of a drag: pressed at its start, moved a step a tick, let go at
    // its end.
    bool drag_step(const Line& line);

    char source[kMaxText] = {};
    Line lines[kMaxLines] = {};
    i32 line_count = 0;
    i32 current = 0;
    i32 waited = 0;              // drawn ticks spent on the current line
    i32 settle = 0;              // drawn ticks left for the last input to be read
    i32 drag_x = 0, drag_y = 0;  // where the drag under way was pressed
    Shown shown[kMaxShown] = {};
    i32 shown_count = 0;
    DrawLog* saved = nullptr;
};

extern InputScript input_script;
