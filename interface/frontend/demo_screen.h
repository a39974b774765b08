#pragma once
// The demo screen: a full-screen slide show of up to seven pictures
// ("demo0" .. "demo6") with Next and Quit buttons, drawn over the city view.
// It is built with the interface and polled every frame; only opening it
// makes it show.
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"
#include "engine/ui2d/button.h"

class DemoScreen {
public:
    static constexpr i32 kPages = 7;
    static constexpr i32 kBandHeight = 65;
    static constexpr u32 kBandColour = 0xA0000000u;  // black at alpha 160

    DemoScreen() = default;
    ~DemoScreen();
    DemoScreen(const DemoScreen&) = delete;
    DemoScreen& operator=(const DemoScreen&) = delete;

    // Places the buttons for the current screen size; again after every
    // display-mode change.
    void init();
    void deinit();
    // mode 0: Quit closes the screen; 1: Quit ends the game.
    void open_screen(i32 mode);
    void close_screen();
    // Quit: closes the screen or ends the game, as the mode says.
    void quit();
    // 1 when the input of this tick was used.
    i32 detect(u8 consume);
    // Draws `picture`, or the current page when it is 0, in all passes.
    void disp(i32 picture);
    void process() {}

    // State, in the order the system keeps it.
    i32 mode = 0;
    u8 open = 0;
    u8 page = 0;
    CameraParams* saved_camera = nullptr;
    Button2D next_button;
    Button2D quit_button;
};

extern DemoScreen demo_screen;

// Keeps the city view's camera in `saved` and turns the view to look
// straight down at nothing, so that a full-screen panel has nothing behind it.
void turn_camera_away(CameraParams* saved);
