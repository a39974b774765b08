#pragma once
// The push button of every panel: a rectangle drawn from one of four faces of
// a bitmap set (normal, pressed, mouse-over, disabled) or by a draw callback,
// with a click sound, hover help and an optional caption. `detect` reports a
// left (1) or right (2) click, a shortcut character (3), a controller button
// (4), or, while held in release mode, the negated repeat value.
#include <cstddef>

#include "engine/base/types.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_options.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class Font2D;
struct ScreenRect;
class Button2D;

// Draws the button in the pass instead of its faces; true when it drew.
using ButtonDrawFn = bool (*)(Button2D* button, i32 pass);

#pragma pack(push, 1)
struct ButtonFace {
    char name[9];  // bitmap name, 8 characters and NUL
    u32 colour;
    i16 mode_a, mode_b, mode_c;
};
#pragma pack(pop)
static_assert(sizeof(ButtonFace) == 19, "a button face is 19 bytes");

// How a button is created: the release mode (1 repeats while held), pressed
// look, scaling from the virtual screen, the enabled and visible switches,
// and for a box button its width and height.
struct ButtonOptions {
    u8 release_mode = 0;
    u8 down = 0;
    u8 scale = 0;
    u8 enabled = 1;
    u8 visible = 1;
    u8 box = 0;
    i16 width = 0;
    i16 height = 0;
};

// A caption: its colour and modes, and how far it moves (in virtual-screen
// pixels) while the button is down.
struct CaptionOptions {
    u32 colour = 0;
    DrawModes modes{};
    i16 down_dx = 0;
    i16 down_dy = 0;
};

class Button2D : public Widget2D {
public:
    enum State : i32 { NORMAL = 0, PRESSED = 1, OVER = 2, DISABLED = 3 };
    enum Activation : i32 { BY_LEFT = 0, BY_RIGHT = 1, BY_CONTROLLER = 3 };

    static constexpr i32 kNameLength = 8;
    static constexpr i32 kSoundLength = 32;
    static constexpr i32 kTitleLength = 80;
    static constexpr i32 kTextLength = 200;
    static constexpr i32 kCaptionLength = 256;
    // The first repeat comes kRepeatDelay + kRepeatInterval ms after the press.
    static constexpr u32 kRepeatDelay = 400;
    static constexpr u32 kRepeatInterval = 100;

    Button2D();

    // Creation; each is true when the button is created. Names may be null.
    // A button of bitmaps of `set`, sized by its first named face unless
    // the options ask for a box of their width and height.
    bool create(i16 x, i16 y, BmpRes* set, const char* normal, const char* pressed, const char* over,
                const char* disabled, const ButtonOptions& options);
    bool create_custom(i16 left, i16 top, i16 right, i16 bottom, ButtonDrawFn callback, const ButtonOptions& options);
    bool create_rect(i16 left, i16 top, i16 right, i16 bottom, const ButtonOptions& options);
    void deinit();

    // Setters: names and captions over their limit leave the old value, help
    // titles and texts are cut. These do nothing on a button not created.
    void set_face(i32 state, const char* name, u32 colour, DrawModes modes = {});
    void set_click_sound(const char* name);
    void set_help_bitmap(const char* key);
    void set_help_text(const char* title, const char* text);
    void set_disabled_help_bitmap(const char* key);
    void set_disabled_help_text(const char* title, const char* text);
    void set_caption(const char* text, Font2D* font, const CaptionOptions& options);
    // The hit area and the position work on any button.
    void set_hit_rect(i16 left, i16 top, i16 right, i16 bottom, u8 relative);
    void set_hit_shape(i16 x1, i16 y1, i16 x2, i16 y2, i16 x3, i16 y3, u8 relative);
    // right / bottom -1 keep the width / height.
    void move(i16 x, i16 y, i16 right, i16 bottom, u8 relative);

    // Pass 1 pictures, 2 lines, 4 text, 7 all; true when it drew.
    bool disp(i32 pass);

    // What pass 1 of `disp` would draw now, for a panel that keeps its
    // drawing from frame to frame and compares this byte for byte: the
    // face the button's state and the mouse choose, where, and from which
    // set. Zero-filled before the fields are set.
    struct Look {
        const BmpRes* set;
        const void* callback;
        u32 set_generation;
        ButtonFace face;
        u8 state, created, visible, box;
        i16 rect[4];
    };
    void look(Look* out) const;
    // What pass 1 of `disp` does besides drawing, for a panel that put the
    // button's picture again with its kept stretch (which the draw log saw
    // too): the help it registers and its drawn mark. A button drawn by a
    // callback is not kept: false, nothing done.
    bool disp_again();
    // Pass 1 of `disp` for a `ButtonRow`: the help registered and the
    // drawn mark set as `disp` would, nothing drawn or logged; `look` and
    // `logged_help` (kNameLength + 1 bytes, zero-filled by the caller) take
    // what the drawing would show and tell the draw log.
    // `help`, when given, takes the help call made: its kind (0 none, 1 a
    // key, 2 a title and text), area and whether the mouse was in it.
    struct HelpCall {
        u8 kind, hit;
        i32 area[6];
    };
    bool disp_for_row(Look* look, char* logged_help, HelpCall* help = nullptr);
    // Draws a look `disp_for_row` took (and tells the draw log), as pass 1
    // of `disp` would have drawn it then.
    void draw_look(const Look& look, const char* logged_help, bool enabled);
    // `controller` with bit 7 set (255) means none.
    i32 detect(i32 c1, i32 c2, i32 controller, u8 right_allowed, u8 keep_down, i32 repeat);
    i32 detect_double_click(u8 right_allowed);

    // State, in the order the system keeps it (after the widget header).
    i32 activation = 0;
    u8 created = 0;
    i16 draw_rect[4] = {-1, -1, -1, -1};  // left, top, right, bottom
    i16 hit_shape[6] = {};                // three points
    i16 hit_rect[4] = {};
    u8 release_mode = 0;
    u8 down = 0;
    u8 drawn = 0;
    u8 hit_kind = 0;   // 0 rectangle, 1 three-point shape
    u8 box = 0;        // faces are nine-part boxes filling the draw rectangle
    u8 help_kind = 0;  // 0 none, 1 help key, 2 title and text
    u8 disabled_help_kind = 0;
    u32 press_time = 0;
    u16 shortcut = 0;
    BmpRes* set = nullptr;
    ButtonFace faces[4] = {};
    // Each face's bitmap, or its box's nine, found by name once rather than
    // on every draw. A button row tells a button unchanged by the bytes
    // before these (ButtonRow::Seen): a new field that pass 1 of `show`
    // reads goes above them, or into what Seen compares on its own.
    BmpHandle face_handles[4] = {};
    BmpBoxHandle box_handles[4] = {};
    char click_sound[kSoundLength + 1];
    char help_key[kNameLength + 1];
    char help_title[kTitleLength + 1];
    char help_text[kTextLength + 1];
    char disabled_help_key[kNameLength + 1];
    char disabled_help_title[kTitleLength + 1];
    char disabled_help_text[kTextLength + 1];
    char caption[kCaptionLength + 1];
    Font2D* caption_font = nullptr;
    u32 caption_colour = 0;
    DrawModes caption_modes{};
    i16 caption_dx = 0, caption_dy = 0;
    ButtonDrawFn draw_callback = nullptr;

private:
    // `disp`; `again` leaves out the pictures and the draw log, which a
    // row's `look` and `logged_help` take instead when given.
    bool show(i32 pass, bool again, Look* look = nullptr, char* logged_help = nullptr, HelpCall* help = nullptr);
    // A look's set, switches and rectangle (the state and face are the caller's).
    void describe(Look* out, const ScreenRect& r) const;
    // The drawn rectangle on the screen, scaled from the virtual screen when
    // the button scales (the factors through sx, sy).
    ScreenRect screen_rect(float* sx, float* sy) const;
    // NORMAL, DISABLED, PRESSED or OVER (the mouse in `shape` or `r`).
    i32 face_state(const ScreenRect& r, const i32 shape[6]) const;
    // The hit area on the screen: the rectangle, or the six shape coordinates.
    void screen_hit_area(i32 out[6]) const;
    bool press_inside(const i32 area[6], i32 button) const;
    bool release_inside(const i32 area[6], i32 button) const;
    void play_click();
    void take_options(const ButtonOptions& options);
};

// A panel's buttons (and pictures among them) of pass 1 drawn as one kept
// stretch of the canvas. The panel shows each where it would have drawn
// it: the row registers a button's help then, as `disp` would, and takes
// its look (the face its state of that moment and the mouse choose) and
// what the draw log would be told, drawing nothing yet. `finish` puts the
// stretch kept from an earlier frame again when the source and every look
// are as they were, else draws them in order from the looks taken, and
// keeps it. Nothing else may be added to the canvas between `begin` and
// `finish`. A button drawn by a callback, or one more than the row holds,
// finishes the row where it comes and is drawn as `disp` draws it, as is
// everything shown after it.
class ButtonRow {
public:
    static constexpr i32 kMaxEntries = 24;

    void begin(const PictureSource& source);
    void show(Button2D& button);
    // A picture of `set` through the caller's handle, at (x, y), stretched
    // to `right` and `bottom` when they are not -1.
    void picture(i16 x, i16 y, BmpHandle& handle, const char* name, const BmpRes* set, i16 right = -1, i16 bottom = -1);
    void finish();
    // Forgets the kept stretch (a test that changes what no key holds).
    void drop() { run.filled = false; }
    // The last `finish` put the kept stretch again.
    bool put_again = false;

private:
    enum Kind : u8 { NOTHING, BUTTON, PICTURE };
    struct Entry {
        Button2D::Look look;  // a picture's set in look.set
        char help[Button2D::kNameLength + 1];
        u8 kind, enabled;
        i16 x, y, right, bottom;
        const char* name;
    };
    struct Key {
        PictureSource source;
        i32 count;
        Entry entries[kMaxEntries];
    };
    size_t key_bytes(const Key& key) const { return offsetof(Key, entries) + size_t(key.count) * sizeof(Entry); }
    // A free entry, zero-filled; null (the row finished) when none is left.
    Entry* next_entry();
    // What a button was when the row last asked it for its look, with the
    // entry and help call that came of it: the look, the help and what the
    // draw log is told are made from these fields, the mouse, the screen
    // and the set's content alone, so that while all of them are as they
    // were the entry is taken again and the help call made again as it was
    // (a button whose help is a title and text is asked each time).
    struct Seen {
        // Room for a button's bytes from its start to its faces' handles:
        // the widget's switches, its rectangles, marks, help kinds, set and
        // faces (`head_bytes`).
        static constexpr size_t kHeadRoom = 192;
        const Button2D* button = nullptr;
        unsigned char head[kHeadRoom];
        char help_key[Button2D::kNameLength + 1];
        char disabled_help_key[Button2D::kNameLength + 1];
        u32 set_generation;
        i32 mouse_x, mouse_y;
        Button2D::HelpCall help;
        Entry entry;
        bool matches(const Button2D& b) const;
        void take(const Button2D& b, const Entry& e, const Button2D::HelpCall& call);
    };
    Seen seen[kMaxEntries];
    // The screen and pictures the seen entries were taken with.
    PictureSource seen_source{};
    bool same_source = false;
    bool open = false;
    Key now{}, kept{};
    Button2D* buttons[kMaxEntries] = {};
    BmpHandle* handles[kMaxEntries] = {};
    CanvasKeptRun run;
};
