#pragma once
// What every panel test drives a panel with: the display presets it must
// work at, clocks the test moves (never the wall clock), and input aimed by
// help code at what the last drawn frame showed: clicks, double and right
// clicks, holds, keys and typed text, each through the view's input pass.
#include <functional>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/support/panel_draw_log.h"

namespace panel_test {

// The display presets a panel is checked at: 640 x 480, 800 x 600,
// 1024 x 768, 1280 x 960, 1280 x 1024 and 1366 x 768.
constexpr i32 kPresets[] = {0, 1, 2, 3, 4, 5};
constexpr i32 kPreset1024 = 2;

// The game's clocks, moved by the test: the game time, the tick time and the
// millisecond clock when it is the virtual one. Each tick runs `step`.
class DrivenClock {
public:
    explicit DrivenClock(std::function<void()> step = nullptr) : step_(std::move(step)) {}
    void advance(u32 ms) {
        sys.game_time_ms += ms;
        sys.last_tick_time += ms;
        if (plat::virtual_clock_active()) plat::advance_virtual_clock(ms);
    }
    // `ms` in ticks of `tick_ms`, the step run after each.
    void run(u32 ms, u32 tick_ms = 33) {
        for (u32 done = 0; done < ms; done += tick_ms) {
            advance(ms - done < tick_ms ? ms - done : tick_ms);
            if (step_) step_();
        }
    }

private:
    std::function<void()> step_;
};

// Input by help code through the test's input device. `frame` draws one
// whole frame; `pass` runs one input pass of the view the panel lies in.
class PanelDriver {
public:
    PanelDriver(WidgetInput& input, std::function<void()> frame, std::function<void()> pass)
        : input(input), frame_(std::move(frame)), pass_(std::move(pass)) {}

    // A fresh frame, logged from its start.
    void frame() {
        log.clear();
        frame_();
    }
    // Presses and releases `button` (0 left, 1 right) `clicks` times at the
    // centre of what registered `help` in a fresh frame; false when nothing
    // did.
    bool click_help(const char* help, i32 button = 0, i32 clicks = 1) {
        i32 x, y;
        if (!centre_of(help, &x, &y)) return false;
        for (i32 n = 1; n <= clicks; ++n) {
            input.press(button, x, y, n);
            pass_();
            input.release(button, x, y);
            pass_();
        }
        input.idle();
        return true;
    }
    bool double_click_help(const char* help) { return click_help(help, 0, 2); }
    bool right_click_help(const char* help) { return click_help(help, 1); }
    // Holds the left button on `help` while `clock` runs `ms`, one input
    // pass per tick, then lets it go.
    bool hold_help(const char* help, DrivenClock& clock, u32 ms, u32 tick_ms = 33) {
        i32 x, y;
        if (!centre_of(help, &x, &y)) return false;
        input.press(0, x, y);
        pass_();
        for (u32 done = 0; done < ms; done += tick_ms) {
            clock.advance(tick_ms);
            input.idle();
            input_device.left_held = 1;
            pass_();
        }
        input.release(0, x, y);
        pass_();
        input.idle();
        return true;
    }
    // A key with its character, as the city view's input sees it.
    void key(i32 ch, u16 modifiers = 0) {
        frame();
        input.key(ch, modifiers);
        input_device.event_type = InputDevice::KEY_DOWN;
        pass_();
        input.key_up();
        input.idle();
    }
    // A key without a character, by its scan code.
    void scan_key(i32 scan) {
        frame();
        input.key(0);
        input_device.event_key = scan;
        input_device.event_type = InputDevice::KEY_DOWN;
        pass_();
        input.idle();
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) key(u8(*c));
    }

    WidgetInput& input;
    PanelDrawLog log;

private:
    bool centre_of(const char* help, i32* x, i32* y) {
        frame();
        const PanelDrawLog::Entry* b = log.button_with_help(help);
        if (!b) return false;
        *x = (b->left + b->right) / 2;
        *y = (b->top + b->bottom) / 2;
        return true;
    }

    std::function<void()> frame_;
    std::function<void()> pass_;
};

}  // namespace panel_test
