#pragma once
// The contest registration: a 632 x 408 panel, centred, through which the
// player enters a team of chefs for a contest. Step 1 shows the contest
// (its requirements, rounds and fee) with Join, Forget and Close; a join the
// contest refuses puts up a box listing what is missing. Step 2, inside the
// contest place once the presentation is ready for it, turns through the
// candidate chefs with two arrows, adds and drops them and enters the team,
// which opens the contest. The candidates stand on a circle in the panel's
// own 3D scene, the camera facing the selected one; a click on him brings
// the camera closer and shows his cuisine skills and recipes. The rules and
// the candidates are the contest's (game/contest/contest_registration.h);
// the panel shows them and passes its buttons on.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "game/cityview/cam_man.h"

class Actor;
class ActorList;
class BmpRes;
class TextureBase;
class View;

class CookContRegPanel : public Frame2D {
public:
    static constexpr i32 kWidth = 632, kHeight = 408;
    static constexpr u32 kReleaseMs = 10000;
    // The text buttons' kinds, which choose their face and label.
    enum Kind : i32 { KIND_JOIN = 0, KIND_FORGET = 1, KIND_DROP = 2, KIND_ENTER = 3 };

    CookContRegPanel();
    ~CookContRegPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // Opens the registration for the contest of the place on that floor,
    // with a chef the caller names listed among the candidates.
    void open(i32 floor_id, i16 leading_chef);
    void close();
    // The textures go back once the panel has stayed closed 10 s.
    void process();
    // Drawn by the views after the panels, over them.
    void disp_refusal_box(i32 pass);
    bool is_open() const { return visible != 0; }

    // The panel's left and top on the screen.
    static i32 x();
    static i32 y();

    // The chef view. The candidates stand this far from the circle's centre.
    static constexpr float kCircleRadius = 60.0f;
    // Camera turns and close-up moves take this long.
    static constexpr i32 kTurnMs = 1500;
    // The close-up brings the camera this much nearer and tilts it down.
    static constexpr float kCloseUpStep = 25.0f, kCloseUpPitch = 0.1775f;
    static constexpr i32 kRecipeRowsShown = 10;
    // The area of the chef view where the selected chef stands, from the
    // panel's corner: hovering it shows the hand, a click toggles the close-up.
    static constexpr i32 kChefX1 = 295, kChefY1 = 80, kChefX2 = 425, kChefY2 = 300;

    // A row of the selected chef's recipe list: a cuisine type's header or
    // a recipe (its 1-based index in the chef's list).
    enum RowKind : u8 { ROW_HEADER = 0, ROW_RECIPE = 1 };
    struct RecipeRow {
        u8 kind;
        i16 id;
    };
    // A candidate's figure: a whole-body actor, or a body and its head.
    struct ChefFigure {
        Actor* body;
        Actor* head;
    };

    // The camera's heading that looks at the chef `selection` of `count`
    // from outside the circle, within (-pi, pi].
    static float heading_towards(i32 selection, i32 count);
    // Empties the chef view's scene, lights it and sets its camera.
    void reset_scene();
    // One figure per candidate on the circle, the camera on the selected one.
    void place_chef_actors();
    void clear_actors();
    // The unit's recipes grouped under the cuisine types' headers.
    void build_recipe_list(i16 unit);
    const RecipeRow* recipe_row(i32 i) const;
    i32 recipe_row_count() const { return recipe_rows.count; }
    // Drawn by the place view after the panels' passes: the chef view, then
    // what lies over it (team slots, arrows, buttons, the close-up).
    void render_view();
    void disp_step2_overlay(i32 pass);
    // Step 2's buttons for the selected chef: add or drop, enter, the arrows.
    void show_step2_buttons();
    // Step 2 is on show: the chef view is drawn and takes input.
    // The chef view's camera goes on with its move while something else has the input.
    void step_chef_camera();
    bool team_step_shown() const;

    Scene chef_scene{};
    View* chef_view = nullptr;
    ActorList* chef_actors = nullptr;
    CamMan chef_cam{};
    DynArray chef_figures;  // ChefFigure per candidate
    DynArray recipe_rows;   // RecipeRow
    VSlider2D recipe_slider;
    u8 close_up = 0;

    BmpRes* pictures = nullptr;
    TextureBase* step_texture = nullptr;
    TextureBase* close_up_texture = nullptr;
    TextureBase* face_texture = nullptr;
    u32 close_time = 0;
    Button2D join_button;
    Button2D forget_button;
    Button2D close_button;
    Button2D ok_button;
    Button2D drop_button;
    Button2D enter_button;
    Button2D right_arrow;
    Button2D left_arrow;

private:
    bool detect_step1();
    bool detect_step2();
    void disp_step1(i32 pass);
    void disp_step2(i32 pass);
    void leave();
    void selection_changed();
    bool detect_chef_view();
    bool detect_close_up();
    void toggle_close_up();
    void turn_camera(const CameraParams& target);
    void disp_close_up(i32 pass);
    void create_view();
    void release_view();
    static bool draw_action_button(Button2D* button, i32 pass);
    static bool draw_scroll_bar(Slider2D* s, i32 pass);
};

extern CookContRegPanel cook_cont_reg_panel;
extern BmpRes cook_cont_step1_res;
