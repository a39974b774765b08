#pragma once
// The interface's message box: a framed box with a message, an OK button
// and, when asked for, a Cancel button. It is not a panel: its owner opens
// it once, copies a message in and shows it, draws it every pass and, while
// it is shown, offers it the tick's input before anything else. Everything
// is in screen pixels; nothing of it is scaled.
//
// Also the pop-up list: an ordered list of objects that run and take input
// from the last to the first.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"

class BmpRes;
class Font2D;
class TextureBase;

// Draws the frame of a pop-up over (left, top)-(right, bottom): the box
// "top" above the button band and the six pieces "panel_10".."panel_15"
// of the band, untinted. The input box draws the same frame.
void draw_popup_frame(i16 left, i16 top, i16 right, i16 bottom, BmpRes* set);

class PopUpWin {
public:
    // The smallest pop-up.
    static constexpr i16 kMinWidth = 269;
    static constexpr i16 kMinHeight = 127;
    static constexpr u8 kShown = 1;  // bit of `state`; also the modal bit the shell reads

    // Results of `detect`.
    enum Result : i32 {
        NOTHING = 0,
        OK = 1,            // OK clicked or Enter taken by the OK button; hidden
        CANCEL = -1,       // Cancel clicked or Escape taken by the Cancel button; hidden
        CLICK_INSIDE = 2,  // a left press or release inside the box
        ENTER_KEY = 3,     // Enter typed, the OK button reported nothing yet
        ESCAPE_KEY = 4,    // Escape typed, the Cancel button reported nothing yet
    };

    PopUpWin();
    ~PopUpWin();
    PopUpWin(const PopUpWin&) = delete;
    PopUpWin& operator=(const PopUpWin&) = delete;

    // Prepares the pop-up hidden and returns its new message buffer of
    // `capacity` + 1 bytes. Only while closed (new or after `close`).
    char* open(i16 x, i16 y, i16 w, i16 h, u8 cancel, Font2D* font, u8 ok, i16 capacity);
    // Releases buttons, texture reference, message buffer and font; the
    // shown flag and the bitmap set stay.
    void close();
    // At most `capacity` characters.
    void set_text(const char* text);
    void show();
    // Hidden again, keeping its buttons and text for the next `show`.
    void hide() { state = u8(state & ~kShown); }
    // Pass 1 pictures, 2 lines and rectangles, 4 text.
    void disp(u8 pass);
    // The result of this tick's input (Result).
    i32 detect();
    // A null font is ignored.
    void set_font(Font2D* new_font);

    // Placing after `open`: centring moves both buttons, the setters do not.
    void center_horizontally(i16 w);
    void center_vertically(i16 h);
    void set_left(i16 x);
    void set_top(i16 y);
    // Height from the wrapped message plus 80, centred vertically.
    void fit_to_text();

    bool is_shown() const { return (state & kShown) != 0; }

    // State, in the order the system keeps it.
    i16 left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    i16 width = 0, height = 0;
    i16 capacity = 0;
    u8 state = 0;
    u8 cancel_flag = 0;
    u8 ok_flag = 0;
    // Drawn and taking input while a tutorial lesson runs under the option menu.
    u8 keep_active = 0;
    BmpRes* set = nullptr;
    TextureBase* texture = nullptr;
    Button2D ok_button;
    Button2D cancel_button;
    Font2D* font = nullptr;
    char* text = nullptr;

private:
    bool suspended() const;
    void place_buttons();
};

// An element of a pop-up list.
class PopUpListItem {
public:
    virtual ~PopUpListItem() {}
    virtual void run() = 0;
    // `taken`: an element before this one took the input. True when this
    // one took it.
    virtual bool detect(i32 taken) = 0;
};

class PopUpList {
public:
    PopUpList();
    ~PopUpList();
    PopUpList(const PopUpList&) = delete;
    PopUpList& operator=(const PopUpList&) = delete;

    // Nothing happens when `existing` is not in the list.
    void insert_before(PopUpListItem* item, PopUpListItem* existing);
    void insert_after(PopUpListItem* item, PopUpListItem* existing);
    // The last occurrence; nothing when absent.
    void remove(PopUpListItem* item);
    void clear();
    // 1-based position of the last occurrence, 0 when absent.
    i32 index_of(PopUpListItem* item) const;
    // Null outside 1..count.
    PopUpListItem* get(i32 n) const;
    i32 count() const { return items.count; }
    // Both walk from the last element to the first.
    void run_all();
    // Every element is asked, also after one took the input.
    bool detect();

    DynArray items;  // of PopUpListItem*
};

extern BmpRes popup_win_res;
// The message box over the city and place views.
extern PopUpWin rt_popup_window;
// The application's second pop-up; the shell gives it the tick's input first.
extern PopUpWin popup_window;
