#pragma once
// The game's one way to its panels. The game opens, closes, draws and asks
// the panels only through the PanelHooks object installed in panel_hooks;
// the interface implements it and the program's globals install it. With no
// object installed the game runs without panels: panels() then answers with
// an object that shows nothing, takes no input and answers every question
// as if no panel were open.
#include "engine/base/types.h"

class PanelHooks {
public:
    virtual ~PanelHooks() = default;

    // ---- loading and release --------------------------------------------------------------------------------
    // The interface picture sets, one loading-screen step each, while the
    // interface set is open; and their release.
    virtual void load_pictures() = 0;
    virtual void release_pictures() = 0;
    // The panels' loading steps, in their fixed order, each shown on the
    // loading screen as "Loading <global>".
    virtual void load() = 0;
    // The display mode changed: the panels that cover the display take its
    // new size and keep whether they were shown.
    virtual void recreate() = 0;
    // The panels' release steps, in order, each after a "Reloading..." step.
    virtual void release() = 0;

    // ---- the loading screen ---------------------------------------------------------------------------------
    // Its pictures are loaded (init) and freed (release_loading_screen) with
    // the resources; begin shows it with the picture of `screen` for a
    // loading game; step advances it with a text; end closes it.
    static constexpr i32 kLoadScreen = 2, kLoadScreenCampaign1 = 3, kLoadScreenCampaign2 = 4;
    virtual void init_loading_screen() = 0;
    virtual void release_loading_screen() = 0;
    virtual void begin_loading_screen(i32 screen) = 0;
    virtual void loading_step(const char* text) = 0;
    virtual void clear_loading_count() = 0;
    virtual void end_loading_screen() = 0;
    // Runs without a window print every step as "loading: <text>".
    virtual void echo_loading_steps(bool on) = 0;

    // ---- the tick step ----------------------------------------------------------------------------------------
    virtual void process() = 0;

    // ---- the views' input ----------------------------------------------------------------------------------
    // The front end's screens ahead of the city view: true when they took
    // the pass, so the city view's own input does not run.
    virtual bool front_end_input() = 0;
    // The city view's panels, in their order.
    enum Input : u8 { INPUT_FREE = 0, INPUT_USED = 1, INPUT_STOP = 2 };
    virtual Input city_input(bool view_blocked) = 0;
    // A pop-up that, while open, takes the whole of the city view's input
    // pass right after the dialogues: true when it took it.
    virtual bool popup_input() { return false; }
    // The place view's panels: true when one took the input.
    virtual bool place_input() = 0;
    // A key of the city view's shortcuts: true when a panel's key. A key is
    // its character, kKeyEscape, or a scan code shifted by kKeyScanShift.
    static constexpr i32 kKeyEscape = 27, kKeyScanShift = 8;
    virtual bool city_key(i32 key) = 0;
    // Escape in the place view (outside a cut-scene): the system menu
    // closes, else the in-game menu opens unless `contest`.
    virtual void place_escape(bool contest) = 0;

    // ---- the views' draw layers and previews -------------------------------------------------------------
    enum Layer : u8 {
        CITY_PANELS,     // the front end, the in-game menu, the wizard and the bars, under the dialogues
        CITY_OVER,       // the win-or-lose screen and the top bar's lists, over the dialogues
        CITY_PREVIEWS,   // the 3D previews over the panels (the sandbox set-up's)
        CITY_FRONT,      // the demo screen over everything of layer 1
        CITY_POPUPS,     // layer 2: the panels' second drawing steps and pop-ups
        CITY_TOP,        // layer 4: the pop-up panels over everything, under the help boxes
        PLACE_PANELS,    // the place view's panels
        PLACE_POPUPS,    // the place view's pop-ups
        CITY_LISTS,      // the panels' drop-down lists, after all panels of layer 1 so that they cover the pages
        CITY_ZOOMS,      // the 3D views inside pop-up windows, after layer 2 (the recipe panel's zoom)
        PLACE_PREVIEWS,  // the 3D previews over the place view's panels (the cooking stage's dish)
        PLACE_TOP,       // the tutorial window over the place view's pop-ups
    };
    // `pass` is the 2D toolkit's pass (1, 2 or 4); the previews and the
    // front layer are drawn once, with pass 0.
    virtual void draw(Layer layer, i32 pass) = 0;
    // The screen fade over the front end's frame.
    virtual void draw_fade() = 0;

    // ---- queries ------------------------------------------------------------------------------------------------
    virtual bool title_shown() { return false; }
    // Campaign selection, sandbox set-up or the demo screen (with the flag,
    // also the title menu).
    virtual bool front_end_shown(bool /*with_title*/) { return false; }
    virtual bool system_menu_open() { return false; }
    virtual bool in_game_menu_shown() { return false; }
    // The credits: start them (the title menu hidden) and whether they play.
    virtual void start_credits() {}
    virtual bool credits_shown() { return false; }
    // Whether the screen point lies on the top or the control bar.
    virtual bool over_bars(i32 /*x*/, i32 /*y*/) { return false; }
    // Whether the screen point lies on the shown lesson window.
    virtual bool over_lesson_window(i32 /*x*/, i32 /*y*/) { return false; }
    // Whether a panel lies over the city's scene at the screen point, so the
    // view neither picks there nor zooms with the wheel.
    virtual bool covers_scene(i32 /*x*/, i32 /*y*/) { return false; }
    // The ingredient-buying, exterior-upgrade and report panels keep the wheel wherever the cursor is.
    virtual bool wheel_taken() { return false; }
    // Whether the interior catalogue is open: it takes clicks over it and
    // decides what the status line says in mode 1.
    virtual bool interior_shown() { return false; }
    // The city view selected another room (or none): the open catalogue
    // follows with that room's menu.
    virtual void room_selected() {}
    // A double click on a placed item: the item detail panel in view 1
    // (table), 2 (light) or 3 (other), or view 4 the performer panel of a stage.
    virtual void open_item_panel(i32 /*view*/, i32 /*item*/) {}
    // The item detail panel: while shown, the placement verdict stays for the next frame.
    virtual bool item_panel_shown() { return false; }
    // Whether a shown panel hides the city view's status line.
    virtual bool hides_status_line() { return false; }
    virtual bool save_enabled() { return false; }
    // The play speed level (1..4) of a speed multiplier; 0 for none.
    virtual i32 speed_level(i32 /*multiplier*/) { return 0; }

    // ---- named requests -------------------------------------------------------------------------------------
    virtual void set_speed(i32 /*level*/, bool /*pause_only*/) {}
    virtual void hide_title() {}
    // The title city is being built: its menu keeps the player's draw distance.
    virtual void title_city_built() {}
    virtual void won(bool /*won*/) {}
    virtual void month_end() {}
    // The message panel, the closing panel and the month's report.
    // A message was posted to or removed from a restaurant.
    virtual void messages_changed() {}
    // After the month's change: the month's report waits for the restaurants to close.
    virtual void month_report() {}
    // The month's report is up (pending or shown): no quick save or load then.
    virtual bool month_report_shown() { return false; }
    // The ingredient purchase panel: opened by a place's script on the unit
    // that sells, given the chef who buys, asked whether it is up, and
    // closed with the place view's panels and the city view's dialogues.
    virtual void open_ingredients(i16 /*seller*/) {}
    virtual void set_ingredients_buyer(i16 /*unit*/) {}
    virtual bool ingredients_shown() { return false; }
    virtual void close_ingredients() {}
    virtual void enable_save(bool /*on*/) {}
    // The place view takes the in-game menu (no saving there) and gives it
    // back, with saving as it was before the entry.
    virtual void place_entered() {}
    virtual void place_left(bool /*save_enabled*/) {}
    // A game was loaded (`ok`) or its load failed and the world is gone.
    virtual void game_loaded(bool /*ok*/) {}
    // After a failed load: the title menu takes over.
    virtual void back_to_title() {}
    // The title menu: its pictures loaded and shown, behind a campaign's ending.
    virtual void show_title_menu() {}
    virtual void saves_changed(i16 /*selected*/) {}
    // The city view closes its panels (the restaurant list and the full
    // map only with their flags).
    virtual void close_all(bool /*restaurant_list*/, bool /*full_map*/) {}
    // The staff panel opens on a member of the restaurant on show (the view's pick).
    virtual void open_staff_member(i16 /*unit_id*/) {}
    // The recipe panel opens with that company recipe selected (a served dish picked in the view).
    virtual void open_recipe(i16 /*company_recipe*/) {}
    // The customer panel opens on a customer of the restaurant on show (the view's pick).
    virtual void open_customer(i16 /*unit_id*/) {}
    // The customer conversation panel, which event scripts fill and wait on:
    // side 0 the customer's speech, 1 the chef's. Without the panel a wait
    // ends at once and every answer is 0.
    enum Side : i32 { CUSTOMER_SIDE = 0, CHEF_SIDE = 1 };
    virtual void open_conversation() {}
    // Closes the chef choice too.
    virtual void close_conversation() {}
    virtual void close_chef_choice() {}
    virtual bool conversation_shown() { return false; }
    virtual void add_speech(i32 /*side*/, i16 /*speaker*/, const char* /*text*/) {}
    virtual void add_answer(i32 /*side*/, const char* /*text*/, bool /*shown*/) {}
    virtual void delete_speech(i32 /*side*/) {}
    virtual i32 chosen_answer(i32 /*side*/) { return 0; }
    virtual bool speech_read() { return true; }
    virtual bool answer_chosen(i32 /*side*/) { return true; }
    virtual i16 conversation_chef() { return 0; }
    virtual void allow_chef_choice(bool /*on*/) {}
    // The screen fade, on the game's time.
    virtual i32 update_fade(u32 /*now*/) { return 0; }
    enum Fade : i32 { FADE_ANY = 0, FADE_IN = 1, FADE_OUT = 2 };
    virtual bool fading(Fade /*direction*/) { return false; }
    virtual void start_fade(Fade /*direction*/, u32 /*seconds*/, u32 /*now*/) {}
    // The contest registration: opened for the contest of a place's floor,
    // with a chef the caller names among the candidates (0 none).
    virtual void open_contest_registration(i32 /*floor_id*/, i16 /*leading_chef*/) {}
    virtual bool contest_registration_open() { return false; }
    virtual void close_contest_registration() {}
    // The exterior upgrade panel: closed when the view shows a restaurant's
    // floors; the debugging key flips its star waiver and rebuilds its list.
    virtual void close_upgrade_panel() {}
    virtual void flip_upgrade_star_waiver() {}
    // The contest's cooking stage, score board and result panel: the
    // presentation shows them at their steps, the round's end hides the
    // stage, and leaving the contest closes all three.
    virtual void show_cooking_stage() {}
    virtual bool cooking_stage_shown() { return false; }
    virtual void hide_cooking_stage() {}
    virtual void show_score_board() {}
    virtual bool score_board_shown() { return false; }
    virtual void show_contest_result() {}
    virtual void close_contest_panels() {}
    // The contest's bonus games: the contest resets their play levels (all
    // five, or games 1 to 4 for a new round), asks whether one is up, and
    // when the cooking ends under one closes them all and opens the stage's
    // notice, whose OK ends the cooking.
    virtual void reset_mini_game_levels(bool /*all*/) {}
    virtual bool mini_game_open() { return false; }
    virtual void close_mini_games() {}
    // The research result card: the research's new day (announced results
    // are let go) and each recipe it finds, with its grade.
    virtual void research_day_started() {}
    virtual void research_result(i16 /*recipe*/, i16 /*grade*/) {}
    // The recipe panel: opened by a script on a definition's company recipes
    // to look at, asked whether it is still shown, hidden at a round's end.
    virtual void open_recipe_view_only(i16 /*recipe*/) {}
    virtual bool recipe_panel_shown() { return false; }
    virtual void hide_recipe_panel() {}
    // The tile-game panel: a slot's level starts (with its easier steps,
    // read from a file or the level archive); leaving the place view ends
    // it with its shown score as the slot's result; closing the place's
    // panels closes it.
    virtual void start_tile_game(const char* /*level*/, i32 /*slot*/, i32 /*easier*/, bool /*from_file*/) {}
    virtual void leave_tile_game() {}
    virtual void close_tile_game() {}
    // The tutorial window: the runner places it at a step's rectangle (un-minimised),
    // announces a new step (minimise then restore; its voice plays on the next
    // draw), resets and shows it, and hands it lesson 11's chef.
    virtual void tutorial_place(i32 /*x*/, i32 /*y*/, i32 /*w*/, i32 /*h*/) {}
    virtual void tutorial_step_begun(bool /*new_step*/) {}
    virtual void tutorial_reset() {}
    virtual void tutorial_show() {}
    virtual void tutorial_set_chef(i16 /*record*/) {}
};

// Null until the program installs the interface's object.
extern PanelHooks* panel_hooks;

// The installed panels, or the one that shows none.
PanelHooks& panels();
