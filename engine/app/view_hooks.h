#pragma once
// Hooks the frames call that this game leaves empty: the frame of the
// shell, the city view and the place view call the draw and frame hooks in
// their draw step, and the shell asks the input hook before its own hot
// keys. They are the places where a debugging overlay would hook in.
#include "engine/base/types.h"

class Frame2D;

class ViewHooks {
public:
    // The pass mask the frames draw the hook with.
    static constexpr i32 kAllPasses = 7;

    void empty_view_draw_hook(void* object, i32 pass) {
        (void)object;
        (void)pass;
    }
    void empty_frame_hook() {}
    // Non-zero when the hook took the tick's input.
    i32 empty_input_hook() { return 0; }
    static void toggle_flag(u8* flag) { *flag ^= 1; }
    // A button-like rectangle of a panel with its caption, in the panel's
    // line (2) and text (4) passes; nothing draws one.
    static void draw_rect_button(const Frame2D* panel, i32 pass, i16 x1, i16 y1, i16 x2, i16 y2, const char* caption,
                                 bool pressed, bool hover);
};

extern ViewHooks view_hooks;
