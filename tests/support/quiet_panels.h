#pragma once
// Panel hooks that load, draw and take nothing: a test derives from it and
// overrides only the hooks it records.
#include "game/flow/panel_hooks.h"

struct QuietPanels : PanelHooks {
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
    Input city_input(bool) override { return INPUT_FREE; }
    bool place_input() override { return false; }
    bool city_key(i32) override { return false; }
    void place_escape(bool) override {}
    void draw(Layer, i32) override {}
    void draw_fade() override {}
};
