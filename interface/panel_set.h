#pragma once
// The interface's side of the game's panel hooks: every panel the game
// loads, draws, asks and releases, reached through one object that the
// program's globals install as panel_hooks.
#include <span>

#include "game/state/panel_hooks.h"

class InterfacePanels final : public PanelHooks {
public:
    void load_pictures() override;
    void release_pictures() override;
    void load() override;
    void recreate() override;
    void release() override;

    void init_loading_screen() override;
    void release_loading_screen() override;
    void begin_loading_screen(i32 screen) override;
    void loading_step(const char* text) override;
    void clear_loading_count() override;
    void end_loading_screen() override;
    void echo_loading_steps(bool on) override;

    void process() override;

    bool front_end_input() override;
    Input city_input(bool view_blocked) override;
    bool popup_input() override;
    bool place_input() override;
    bool city_key(i32 key) override;
    void place_escape(bool contest) override;
    // The credits.
    void start_credits() override;
    bool credits_shown() override;

    void draw(Layer layer, i32 pass) override;
    void draw_fade() override;

    bool title_shown() override;
    bool front_end_shown(bool with_title) override;
    bool system_menu_open() override;
    bool in_game_menu_shown() override;
    bool over_bars(i32 x, i32 y) override;
    bool over_lesson_window(i32 x, i32 y) override;
    bool covers_scene(i32 x, i32 y) override;
    bool wheel_taken() override;
    bool interior_shown() override;
    void room_selected() override;
    void open_item_panel(i32 view, i32 item) override;
    bool item_panel_shown() override;
    bool hides_status_line() override;
    bool save_enabled() override;
    i32 speed_level(i32 multiplier) override;

    void set_speed(i32 level, bool pause_only) override;
    void hide_title() override;
    void title_city_built() override;
    void won(bool won) override;
    void month_end() override;
    void messages_changed() override;
    void month_report() override;
    bool month_report_shown() override;
    void open_ingredients(i16 seller) override;
    void set_ingredients_buyer(i16 unit) override;
    bool ingredients_shown() override;
    void close_ingredients() override;
    void enable_save(bool on) override;
    void place_entered() override;
    void place_left(bool save_enabled) override;
    void game_loaded(bool ok) override;
    void back_to_title() override;
    // The title menu behind a campaign's ending.
    void show_title_menu() override;
    void saves_changed(i16 selected) override;
    void close_all(bool restaurant_list, bool full_map) override;
    void open_staff_member(i16 unit_id) override;
    void open_recipe(i16 company_recipe) override;
    void open_customer(i16 unit_id) override;
    // The customer conversation panel.
    void open_conversation() override;
    void close_conversation() override;
    void close_chef_choice() override;
    bool conversation_shown() override;
    void add_speech(i32 side, i16 speaker, const char* text) override;
    void add_answer(i32 side, const char* text, bool shown) override;
    void delete_speech(i32 side) override;
    i32 chosen_answer(i32 side) override;
    bool speech_read() override;
    bool answer_chosen(i32 side) override;
    i16 conversation_chef() override;
    void allow_chef_choice(bool on) override;
    i32 update_fade(u32 now) override;
    bool fading(Fade direction) override;
    void start_fade(Fade direction, u32 seconds, u32 now) override;
    // The contest registration.
    void open_contest_registration(i32 floor_id, i16 leading_chef) override;
    bool contest_registration_open() override;
    void close_contest_registration() override;
    // The exterior upgrade panel.
    void close_upgrade_panel() override;
    void flip_upgrade_star_waiver() override;
    // The contest's cooking stage, score board and result panel.
    void show_cooking_stage() override;
    bool cooking_stage_shown() override;
    void hide_cooking_stage() override;
    void show_score_board() override;
    bool score_board_shown() override;
    void show_contest_result() override;
    void close_contest_panels() override;
    // The contest's bonus games.
    void reset_mini_game_levels(bool all) override;
    bool mini_game_open() override;
    void close_mini_games() override;
    // The tile-game panel.
    void start_tile_game(const char* level, i32 slot, i32 easier, bool from_file) override;
    void leave_tile_game() override;
    void close_tile_game() override;
    // The research result card.
    void research_day_started() override;
    void research_result(i16 recipe, i16 grade) override;
    // The recipe panel's view-only mode for scripts.
    void open_recipe_view_only(i16 recipe) override;
    bool recipe_panel_shown() override;
    void hide_recipe_panel() override;
    // The tutorial window.
    void tutorial_place(i32 x, i32 y, i32 w, i32 h) override;
    void tutorial_step_begun(bool new_step) override;
    void tutorial_reset() override;
    void tutorial_show() override;
    void tutorial_set_chef(i16 record) override;
};

extern InterfacePanels interface_panels;

// The option panel: after a new resolution every panel is closed and opened
// again for the new screen, the option panel only placed anew.
void recreate_all_panels();
// One panel's step of the tick, by its global's name.
struct PanelStep {
    const char* name;
    void (*run)();
};
// The panels' steps in the order the tick runs them.
std::span<const PanelStep> panel_step_order();
