#pragma once
// The cooking stage: the panel over the contest hall through which the
// player plays a round. It shows the round's requirement and an
// information page on the chosen chef (or a clicked competitor), lets the
// player step through the company recipes that meet the round, pick the
// cooking chef, press GO, watch the cooking's progress, and quit the
// contest through a small message box. The chosen dish turns in a small 3D
// preview at the top left. Everything it decides goes to the contest of
// the place on show (game/contest/cook_contest.h); the panel keeps only
// what it draws.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "game/contest/contest_def.h"
#include "interface/model_preview.h"

class Actor;
class BmpRes;
class ContestDef;
class CookContest;
class Slider2D;
class TextureBase;
class UnitChef;

// One row of a chef's recipe skill list: a course header (its cuisine type)
// or a recipe (its 1-based place in the chef's recipe list).
struct ContestSkillRow {
    enum Kind : u8 { HEADER = 0, RECIPE = 1 };
    u8 kind = HEADER;
    i16 id = 0;
};

class CookContCSPanel : public Frame2D {
public:
    static constexpr u32 kReleaseMs = 10000;
    static constexpr i32 kListGrow = 10;
    static constexpr i32 kPageRows = 10;
    static constexpr i32 kBoxWidth = 320;
    // The message box: none, the quit confirmation, the mini-game notice.
    enum StageDialogMode : u8 { DIALOG_NONE = 0, DIALOG_QUIT = 1, DIALOG_MINI_GAME = 2 };
    // The custom-drawn tabs' user values.
    enum Tab : i32 { TAB_RECIPE = 0, TAB_INGREDIENTS = 1 };
    // The message box's height in each mode.
    static i32 dialog_height(i32 mode) { return mode == DIALOG_MINI_GAME ? 230 : 150; }

    CookContCSPanel();
    ~CookContCSPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;
    void process();

    void show();
    void hide();
    void open_dialog(i32 mode);
    void disp_dialog(i32 pass);
    void deselect_unit();
    bool mini_game_open() const;
    bool mini_games_used_up() const;
    // The mini-game button's draw: one of the bonus games starts, seldom the
    // one played last.
    void start_mini_game();
    // What the ingredients tab does with a dish chosen: the chef panel opens
    // on the chosen chef's carried goods for the dish, or closes.
    void toggle_ingredients();
    bool is_mouse_on_scene();
    static CookContest* current_contest();
    static ContestDef* current_definition();

    // The information pages and lists (cook_cont_cs_pages.cpp).
    void disp_dish_page(i32 pass, i32 member);
    void disp_rival_page(i32 pass, i32 unit);
    void disp_cooking_progress(i32 pass);
    void select_chef(i32 unit);
    void build_recipe_list();
    static bool compare_recipes(i16 a, i16 b);
    ContestSkillRow* skill_row(i32 i) const;
    i32 skill_row_count() const { return skill_rows.count; }
    i16 recipe_id(i32 i) const;
    // The page's food rating of the chosen dish cooked by `chef`, as the
    // round will score it.
    i32 shown_food_rating(UnitChef* chef) const;
    // The progress bar's share 0..1.
    float progress_share() const;

    // The dish preview.
    void setup_preview_lights();
    void clear_preview();
    void render_preview();
    // The dish of a company recipe (0 or less, or an unknown id, empties the
    // preview); show_definition the dish of a recipe of the recipe table.
    void show_dish(i32 recipe);
    void show_definition(i32 definition);
    Actor* dish_actor = nullptr;
    Actor* plate_actor = nullptr;

    // The custom drawings.
    static bool draw_go_button(Button2D* button, i32 pass);
    static bool draw_quit_button(Button2D* button, i32 pass);
    static bool draw_tab_button(Button2D* button, i32 pass);
    static bool draw_chef_button(Button2D* button, i32 pass);
    static bool draw_slider(Slider2D* slider, i32 pass);

    TextureBase* stage_texture = nullptr;
    static constexpr i32 kChefTextures = 2;
    TextureBase* chef_textures[kChefTextures] = {};
    BmpRes* stage_set = nullptr;
    Button2D go_button;
    Button2D quit_button;
    Button2D recipe_tab;
    Button2D prev_recipe_button;
    Button2D next_recipe_button;
    Button2D ingredients_tab;
    Button2D mini_game_button;
    VSlider2D skill_slider;
    Button2D ok_button;
    Button2D cancel_button;
    DynArray chef_buttons;  // Button2D*, one per member of the player's team
    i16 recipe_cursor = 0;
    u32 hide_time = 0;
    float cook_progress = 0;
    // Each cook's finished share of the dish's budget, by unit: the player's
    // cook and one per computer team.
    struct CookShare {
        i16 unit = 0;
        float done = 0;
    };
    CookShare cook_shares[ContestDef::kMaxTeams + 1];
    u8 dialog_mode = DIALOG_NONE;
    i16 last_mini_game = 0;
    i16 skill_list_top = 0;
    ModelPreview preview;
    DynArray skill_rows;  // ContestSkillRow*
    DynArray recipe_ids;  // i16 company recipe ids
    // The recipe panel's contest list and the chef panel's ingredient mode
    // are open (both belong to panels the stage opens).
    bool recipe_list_open = false;
    bool chef_panel_open = false;

private:
    void accumulate_cooking();
    void free_chef_buttons();
    void release_textures();
    void free_skill_rows();
    void place_controls(i32 list_top);
    bool detect_dialog();
    void choose_recipe(i32 cursor);
    void choose_member(i32 member);
    void pick_contestant();
};

extern CookContCSPanel cook_cont_cs_panel;
extern BmpRes cook_cont_cs_res;
