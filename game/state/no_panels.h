#pragma once
// The panels the game runs with when the program installed none: nothing is
// loaded, drawn or shown, no input is taken and no panel is open. Tests that
// need quiet panels start from these too.
#include "game/state/panel_hooks.h"

class NoPanels : public PanelHooks {
public:
    void load_pictures() override {}
    void release_pictures() override {}
    void load() override {}
    void recreate() override {}
    void release() override {}
    void init_loading_screen() override {}
    void release_loading_screen() override {}
    void begin_loading_screen(i32) override {}
    void loading_step(const char*) override {}
    void clear_loading_count() override {}
    void end_loading_screen() override {}
    void echo_loading_steps(bool) override {}
    void process() override {}
    bool front_end_input() override { return false; }
    Input city_input(bool view_blocked) override { return view_blocked ? INPUT_STOP : INPUT_FREE; }
    bool place_input() override { return false; }
    bool city_key(i32) override { return false; }
    void place_escape(bool) override {}
    void draw(Layer, i32) override {}
    void draw_fade() override {}
};
