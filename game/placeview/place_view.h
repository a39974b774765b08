#pragma once
// The place view: game mode 4, which shows one story place (a `Place`) in 3D,
// runs its per-tick step (its script, its people), takes the player's input
// and draws the panels that belong to places. The game's own flow uses the
// play modes 0 (play) and 2 (cooking contest); the editor modes 3 to 24 are
// reached only through `set_mode`.
//
// The frame (drawing, input, camera, modes) is in place_view.cpp, entering
// and leaving places and the cinematics in place_view_enter.cpp, the
// operations place scripts call in place_view_script.cpp, the walk mode and
// the editor modes in place_view_edit.cpp.
#include "engine/math/vector.h"
#include "engine/app/world_object.h"
#include "engine/scene/colour.h"
#include "game/cityview/base_view.h"

class Actor;
class BmpRes;
class CamMan;
class DecorInfo;
class Place;
class SceneLight;
class TextureBase;

class PlaceView : public BaseView {
public:
    enum Mode : i8 {
        MODE_PLAY = 0,
        MODE_WALK = 1,
        MODE_CONTEST = 2,
        MODE_EDIT = 3,
        MODE_CELLS = 4,
        MODE_AREAS = 5,
        MODE_UNIQUE_UNITS = 6,
        MODE_UNITS_LAST = 11,
        MODE_SELECT_UNIT = 12,
        MODE_DELETE_UNIT = 13,
        MODE_ITEMS = 14,
        MODE_ITEM_SETS = 15,
        MODE_DELETE_ITEMS = 16,
        MODE_ADD_LIGHTS = 17,
        MODE_SELECT_LIGHTS = 18,
        MODE_DRAW_CURVES = 19,
        MODE_EDIT_CURVES = 20,
        MODE_ADD_DECOR = 21,
        MODE_DELETE_DECOR = 22,
        MODE_SELECT_DECOR = 23,
        MODE_CAMERA = 24,
        MODE_LAST = 24
    };
    // Refresh flags: the grid overlay's mesh, the actors of the first group.
    static constexpr u8 kRefreshOverlay = 1, kRefreshActors = 8;
    static constexpr float kNear = 1.0f, kFar = 3000.0f, kModeChangeFar = 2000.0f;
    // Ticks after entering during which the skip keys are ignored.
    static constexpr i32 kSettleTicks = 2;
    // Music cues: a place with a contest, the intro, every other place.
    static constexpr i32 kContestCue = 6, kIntroCue = 1, kPlaceCue = 5;
    static constexpr u32 kMusicRepeatMs = 180000;
    static constexpr i32 kEscape = 27;

    PlaceView() = default;
    ~PlaceView() override {}

    Scene* scene() override;
    void* floor() override;
    void clamp_camera(CameraParams* camera) override;
    SceneGroup* room_group(i16 room_id) override;
    bool ending_runs() const override { return is_ending(); }

    // ---- frame (place_view.cpp) ------------------------------------------------
    void init();
    void deinit();
    Place* get_current_place() const;
    void set_mode(i8 new_mode);
    static bool is_play_mode(i8 m) { return m >= MODE_PLAY && m < MODE_EDIT; }
    void draw();
    void after_draw();
    void pre_render();
    void process();
    bool screen_to_cell(i32 sx, i32 sy, i32* cell_x, i32* cell_y);
    void refresh(u8 flags);
    // Empties the shown place of what stands in it (the place editor's new
    // floor) and refreshes the view.
    void clear_place();
    void update_grid_overlay();

    // ---- entering and leaving (place_view_enter.cpp) ---------------------------------
    void enter_floor(i16 floor_id);
    // The floor id of the place shown; 0 when no place carries that name.
    i16 enter_place_by_name(const char* name);
    // Game mode 4 is entered and left.
    void enter();
    void leave();
    // Back to the city; the credits after the ending and the epilogue.
    void leave_place();
    void close_panels();
    // Adds (or removes) the contest's animation sets to the game's animated models.
    void keep_contest_animations(bool keep);
    // In contest mode: the followed unit is kept in view, and while the
    // contest waits for the dish or cooks the camera keeps to its limits.
    void contest_camera();
    // Once per tick while the game runs in mode 4.
    void place_step();
    i16 create_player_unit(i16 source_unit, i32 x, i32 y, i32 direction, const char* name);
    i16 copy_unit(i16 source_unit, i32 x, i32 y, i32 direction, const char* name);
    void del_unit(i32 unit_id);
    bool can_skip_cinematic() const;
    bool is_intro() const;
    bool is_ending() const;
    bool is_epilogue() const;
    bool is_cinematic() const { return is_intro() || is_ending() || is_epilogue(); }
    // The cue of the place shown: contest, intro or any other place.
    i32 music_cue() const;
    // The music of an ordinary place starts again every three minutes.
    void music_step(u32 now);
    // Escape or a left click: skips a cinematic, else Escape opens the menus.
    void skip_or_menu(i32 key, bool left_pressed);
    // The tick's key for the skip handling: Escape or 0.
    static i32 tick_key();

    // ---- script operations (place_view_script.cpp) -----------------------------------
    void load_floor_map(const char* name);
    // False, with nothing changed, for a name that is no cell type.
    bool set_floor_loc(i32 x1, i32 y1, i32 x2, i32 y2, const char* cell_type_name);
    // Directions of the compass letters N, E, S and W; -1 for any other.
    static i32 compass_direction(const char* compass);
    i32 add_item(const char* name, const char* compass, i32 x, i32 y);
    void del_item(i32 item_id);
    i32 add_set(const char* name, const char* compass, i32 x, i32 y);
    void del_set(i32 set_id);
    SceneLight* add_light(const char* kind_name, const D3DVECTOR& position, float heading, float pitch, float radius,
                          float brightness, const D3DVECTOR& colour);
    void del_light(SceneLight* light);
    i32 add_curve_straight(const D3DVECTOR& a, const D3DVECTOR& b);
    i32 add_curve_bezier(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c1, const D3DVECTOR& c2);
    void del_curve(i32 curve_id);
    i32 add_decor(const char* folder, const char* name, const D3DVECTOR& position, float heading);
    // The decor type a script names: found by name and folder, else loaded
    // from that folder, else from the default decor folder; null when none.
    static DecorInfo* script_decor_type(const char* folder, const char* name);
    // The rectangle, cut to the grid first, joins or leaves the area of a
    // kind 1..max_area; other kinds, and rectangles wholly off the grid,
    // change nothing.
    void add_area(i32 kind, i32 x1, i32 y1, i32 x2, i32 y2);
    void del_area(i32 kind, i32 x1, i32 y1, i32 x2, i32 y2);
    // A story character by the names of its model set and models: a head
    // and a body, or with an empty body name one unique model. 0 when the
    // set is unknown or the place takes no unit.
    i16 add_unit(const char* set_name, const char* model_name, const char* body_name, i32 x, i32 y, i32 direction,
                 const char* script, const char* unit_name);
    // The same by model numbers: type 12 with a body, else type 13. It
    // stands still, faces the direction, runs the script when one is named
    // and carries the name.
    i16 add_unit_by_models(i16 model_class, i16 model, i16 body, i32 x, i32 y, i32 direction, const char* script,
                           const char* unit_name);
    // Whether the 2 x 2 cells from the one under a world point lie wholly
    // in an area; the unit's form asks with the unit's position.
    i32 point_is_in_area(float x, float y, i32 kind) const;
    i32 unit_is_in_area(i32 unit_id, i32 kind) const;
    i32 create_subplace();
    i32 goto_subplace(i32 floor_id);
    // Appends the name and ".TXT" to a place's script name: 0 the place
    // shown, -1 its parent, else a sub-place's floor id. Refused, with
    // nothing changed, when the result would not fit the name's field.
    bool append_script_name(const char* name, i32 which);

    // The camera along a curve (the script's camera statement): the camera
    // manager runs an eased move whose every step asks `curve_camera`. Mode
    // names "normal", "reverse", "item" and "unit", any case; another name
    // keeps the mode.
    enum CurveMode : i32 { CURVE_NORMAL = 1, CURVE_REVERSE = 2, CURVE_ITEM = 3, CURVE_UNIT = 4 };
    struct CurveMove {
        i32 curve_id = 0;
        i32 target_id = 0;
    };
    void follow_curve(i32 curve_id, i32 duration, float ease_in, float ease_out, const char* mode_name, i32 target_id);
    // The camera at progress f of the move; kind, roll and scales stay the current camera's.
    static void curve_camera(CameraParams* current, CamMan* man, const CameraParams* to, float progress, void* slot);

    // ---- the walk mode and the editor modes (place_view_edit.cpp) -----------------------
    static constexpr i32 kSetPreviews = 8;
    // One tick of the current mode's handler.
    void edit_input();
    void input_walk();
    void input_cells();
    void input_areas();
    void input_add_unit();
    void input_select_unit();
    void input_delete_unit();
    void input_items();
    void input_item_sets();
    void input_delete_items();
    void input_lights();
    void input_draw_curves();
    void input_edit_curves();
    void input_add_decor();
    void input_delete_decor();
    void input_select_decor();
    void input_camera();
    // The area swatches (kind i from 1 to maxArea) and the camera preview
    // window, drawn over the scene.
    void draw_area_swatches();
    void draw_camera_preview();
    // The leave actions of the editor modes.
    void leave_edit_mode(i8 old_mode);
    void delete_item_previews();
    // An actor deleted elsewhere is no preview of the editor any more.
    void forget_actor(const Actor* actor);
    // The decor type mode 21 places; it holds one use of the type while
    // chosen, so that removing the last decor of the type keeps it.
    void choose_decor(DecorInfo* info);
    // The colour of area kind i.
    static ColorRGBA area_colour(i32 kind);
    // A whole press of the button inside the view (count 1 single, 2 double).
    bool view_press(i32 button, i32 count) const;

    // Editor state, after the common fields.
    i16 area_x1 = 0, area_y1 = 0, area_x2 = 0, area_y2 = 0;
    i32 area_dragging = 0;
    i32 area_kind = 0;
    i16 unit_x = 0, unit_y = 0;
    i16 unique_model = 0, head_model = 0, body_model = 0;
    i32 selected_unit = 0;
    // Set by the editor's paint command; the cell mode paints by the
    // modifier keys and reads nothing of it.
    i32 paint_value = 0;
    // An on/off byte of the editor's state that the editor's setting
    // command flips; nothing reads it.
    u8 tool_switch_5 = 0;
    i16 item_x = 0, item_y = 0;
    i16 item_to_place = 0;
    u8 item_direction = 0;
    Actor* item_preview = nullptr;
    i16 set_x = 0, set_y = 0;
    i16 set_to_place = 0;
    Actor* set_previews[kSetPreviews] = {};
    i32 light_kind = 0;
    i32 selected_light = -1;
    D3DVECTOR curve_points[4] = {};
    i32 curve_point_count = 0;
    i32 curve_kind = 0;  // 0 straight, 1 Bezier
    u8 first_point_marker = 0;
    i32 picked_curve = 0;
    u8 picked_point = 0;
    // Mode 20's two curve settings, which the editor's commands set: the
    // drag switch (on from a press until the release) and the plane a
    // picked point is dragged in.
    enum DragConstraint : u8 { DRAG_FACING = 0, DRAG_XY = 1, DRAG_YZ = 2, DRAG_XZ = 3 };
    u8 curve_dragging = 0;
    u8 drag_constraint = DRAG_XY;
    DecorInfo* decor_to_place = nullptr;  // set through choose_decor
    u32 decor_to_place_generation = 0;    // of the type array it came from
    Actor* decor_preview = nullptr;
    // The yaw and height mode 21's preview gets when it is made.
    float decor_preview_yaw = 0.0f, decor_preview_height = 0.0f;
    float decor_grid = 0.0f;
    u8 decor_on_surface = 0;
    i32 highlighted_decor = 0;  // by decor id: a refresh may take its actor
    D3DVECTOR camera_eye = {}, camera_target = {};
    u8 camera_selection = 0;
    // The owner of the editor's decor preview, so that its deletion is seen.
    Object decor_preview_owner;

    i16 current_place = 0;
    u8 grid_overlay = 0;
    i8 view_mode = MODE_PLAY;
    i8 previous_view_mode = MODE_PLAY;
    u32 music_time = 0;
    TextureBase* picture_texture = nullptr;
    BmpRes* picture_set = nullptr;
    // Counts down once per tick after entering; the skip keys wait for 0.
    i32 settle_ticks = 0;
    i32 curve_mode = CURVE_NORMAL;
    // Between enter and leave, and whether the option menu offered Save before.
    u8 entered = 0;
    u8 save_was_enabled = 0;
    CurveMove curve_move;

private:
    void add_decor_actor(class Decor* decor);
    // The fake shadow of the decor's type centred under it, when its actor
    // was in the last frame.
    void add_decor_fake_shadow(const class Decor& decor);
    Place* target_place(i32 which) const;
};

extern PlaceView place_view;
extern BmpRes place_view_bmp_res;
