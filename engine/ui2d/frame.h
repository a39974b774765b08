#pragma once
// The panel base, the header every widget begins with, and the widget group.
//
// Views treat all panels alike through four wrappers that apply the common
// rules (open, visible, drawn, takes input) and then call the panel's own
// operations. The wrappers take the panel as their first argument so that a
// panel's own `detect` and `disp` keep the plain names.
#include "engine/base/types.h"

class Frame2D {
public:
    Frame2D() = default;
    virtual ~Frame2D() {}

    // The panel's own operations.
    // Ready to use; false leaves the panel closed.
    virtual bool init() = 0;
    // Released what it holds; false keeps the panel open.
    virtual bool deinit() = 0;
    // True when the panel used this tick's input. A non-zero `skip` tells the
    // panel to leave (the rest of) its own input handling out.
    virtual bool detect(u8 skip) = 0;
    // Pass 1 pictures, 2 lines and filled rectangles, 4 text; true when it drew.
    virtual bool disp(i32 pass) = 0;

    // The wrappers the views call.
    // Right and bottom become x + w - 1 and y + h - 1; the drawn flag is cleared.
    static bool open(Frame2D* panel, i16 x, i16 y, i16 w, i16 h, u8 scale, u8 input, u8 visible);
    static bool close(Frame2D* panel);
    // True when the left button went down or up over the panel this tick, or
    // when the panel's own `detect` (always called once the panel is open,
    // visible, drawn and takes input) used the input.
    static bool detect(Frame2D* panel, u8 skip);
    static bool disp(Frame2D* panel, i32 pass);

    // State, in the order the system keeps it.
    u8 opened = 0;
    i16 left = -1, top = -1, right = -1, bottom = -1;  // inclusive
    i16 width = 0, height = 0;
    u8 scaled = 0;  // the rectangle is on the 640 x 480 virtual screen
    u8 takes_input = 0;
    u8 visible = 0;
    u8 drawn = 0;
};

// Every widget begins with this header.
struct Widget2D {
    i16 id = 0;    // set by the owner; the widget group orders by it
    u8 scale = 1;  // the rectangle is on the virtual screen
    u8 enabled = 1;
    u8 visible = 1;
};

// An ordered set of widgets with Tab / Shift+Tab (and controller buttons 8
// and 9) moving the owner's current widget through it by id.
class WidgetGroup {
public:
    static constexpr i32 kGrowBy = 10;
    static constexpr i32 kControllerBack = 8;
    static constexpr i32 kControllerForward = 9;

    WidgetGroup() {}
    ~WidgetGroup() { free(); }
    WidgetGroup(const WidgetGroup&) = delete;
    WidgetGroup& operator=(const WidgetGroup&) = delete;

    // False when the widget is already a member.
    bool add(Widget2D* widget);
    // False when it is not a member; the last member takes its slot.
    bool remove(Widget2D* widget);
    void free();
    // The new current member, or null when nothing moved.
    Widget2D* cycle();

    // State, in the order the system keeps it.
    Widget2D** widgets = nullptr;
    i16 count = 0;
    i16 capacity = 0;
    u8 sorted = 0;
    u8 prev_back = 0;              // controller button 8 at the last cycle
    u8 prev_forward = 0;           // controller button 9 at the last cycle
    Widget2D** current = nullptr;  // the owner's current-widget pointer
};
