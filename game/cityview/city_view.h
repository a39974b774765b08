#pragma once
// CityView: the outdoor 3D view of the game (game mode 3) and the owner of
// the city side of every tick: its input (the camera, then the panels and
// the handler of the interaction mode), the city step and the drawing of the
// city with the panels over it. Every subsystem reaches the city and the
// restaurant the player looks at through it. It exists once, as `city_view`.
#include "engine/base/types.h"
#include "game/cityview/base_view.h"

class Building;
class City;
class Decor;
class PlaceBuilding;
class Plane;
class Firm;
class Occupier;
class Road2;
class ScreenGlow;
struct Box3;
class StreetLight;
class TrafficLight2;
struct GameClockSnapshot;

// The interaction mode: what a click in the 3D scene does.
enum CityViewMode : i8 {
    CITY_MODE_SELECT = 0,
    CITY_MODE_INSPECT = 1,
    CITY_MODE_ADD_ITEM = 2,
    CITY_MODE_DELETE_ITEM = 3,
    CITY_MODE_MOVE_ITEM = 4,
    CITY_MODE_ADD_ITEM_SET = 5,
    CITY_MODE_NONE = 6,
    CITY_MODE_ADD_ROOM = 7,
    CITY_MODE_DELETE_ROOM = 8,
    CITY_MODE_ADJUST_ROOM = 9,
    CITY_MODE_DECOR = 10,
    CITY_MODE_ADD_DECOR = 11,
    CITY_MODE_DELETE_DECOR = 12,
    CITY_MODE_SELECT_DECOR = 13,
    CITY_MODE_NEW_CITY_BOX = 19,
    CITY_MODE_LAST = 25,
};

class CityView : public BaseView {
public:
    // Modes from this one up are the editing modes: other clip distances,
    // no camera limits beyond the angles' range.
    static constexpr i8 kFirstEditMode = CITY_MODE_DECOR;
    static constexpr u8 kDefaultWallDisplay = 2;
    static constexpr i16 kDefaultRoomType = 1;

    CityView() = default;
    ~CityView() override {}

    Scene* scene() override { return current_scene(); }
    void* floor() override { return current_floor(); }
    void clamp_camera(CameraParams* camera) override;
    SceneGroup* room_group(i16 room_id) override;

    // ---- life cycle (city_view.cpp) -----------------------------------------
    void init();
    void deinit();
    void enter();
    void leave(bool force, bool unload);
    void change_city(i16 index);
    // Changes to the last city of that CITY record name; nothing when none.
    void goto_city_by_name(const char* name);
    // The world's cities are gone: the view holds no city and draws nothing.
    void forget_city();
    void set_mode(i8 new_mode);

    // ---- what the player looks at; null for ids outside their arrays ------
    City* current_city();
    Scene* current_scene();
    void* current_floor();
    Firm* current_firm();
    // The selected occupier, or null.
    Occupier* selected();

    // ---- camera placements (city_view_camera.cpp) ---------------------------
    // The default camera, from the "DEF_CAM" keys.
    void reset_camera(bool at_once);
    // Straight down on the middle of the city's cell grid.
    void top_view(bool at_once);
    void look_at(float x, float y, bool at_once);
    // Aims at an occupier; with try_angles the first position and yaw
    // round it that the clamp leaves unchanged.
    void focus_on_occupier(Occupier* occupier, bool at_once, bool try_angles);
    i32 stop_follow(bool keep);
    // Clamps the copy, then sets it at once or starts a move to it.
    void apply_camera(CameraParams* camera, bool at_once);
    // Whether the editing modes' clip distances are in force.
    static bool is_edit_mode(i8 m) { return m >= kFirstEditMode; }

    // ---- scene groups (city_view_groups.cpp) ---------------------------------
    // Refresh bits: each rebuilds one part of the current city's scene.
    static constexpr u16 kRefreshFloorMeshes = 0x01;
    static constexpr u16 kRefreshFloorGroups = 0x08;
    static constexpr u16 kRefreshTerrain = 0x10;
    static constexpr u16 kRefreshCityGroups = 0x80;
    // What the view changing city or restaurant rebuilds.
    static constexpr u16 kRefreshAll = 0x1F;

    // The scene a city is drawn with, or null.
    static Scene* city_scene(City* city);
    // The group a city actor joins; `moving` for walkers and cars.
    SceneGroup* find_actor_group(City* city, Actor* actor, bool moving);
    void refresh_city(u16 flags);
    void clear_terrain_meshes(City* city);
    void free_city_groups(City* city);
    // Both end the program for a city without the new terrain.
    static void check_terrain(City* city);
    static void check_terrain_groups(City* city);

    // The sector group of the city map that holds the point, or null.
    static SceneGroup* find_map_group(City* city, const D3DVECTOR& point);
    // Deletes every actor of every group of a scene (a city's own scene
    // about to be freed).
    static void delete_scene_actors(Scene* target);

    // ---- world actors (city_actors.cpp) -------------------------------------
    // The world actor at a 1-based actor id, or null.
    static Actor* world_actor(i32 id);
    Actor* create_decor_actor(ActorDef* model, Decor* decor);
    // An exterior upgrade's actor on its building, raised to its storey.
    Actor* create_upgrade_actor(ActorDef* model, Building* building, i32 storey, bool floor_linked);
    // Gives a decor without an actor its actor and its look.
    void apply_decor_appearance(Decor* decor);
    void add_city_decor(City* city);
    // The draw hook of decor, buildings and place buildings: lit parts
    // switch with the hour of the game day.
    void update_night_windows(Actor* actor, Decor* decor, Building* building, i32 upgrade,
                              PlaceBuilding* place_building);
    // A place building's exterior on its position and heading.
    Actor* create_place_building_actor(ActorDef* model, PlaceBuilding* building);
    void update_place_buildings(City* city);
    // The night-lit materials of a mesh.
    static i32 count_lit_parts(const Plane* mesh);
    // The per-frame pass that creates missing actors and moves moving ones.
    void update_actors();
    void update_decor(City* city);
    void update_upgrades(City* city);
    // Road pieces, traffic lights and street lamps (city_road_actors.cpp).
    Actor* create_road_actor(ActorDef* model, Road2* road);
    Actor* create_traffic_light_actor(ActorDef* model, TrafficLight2* light);
    // Part 0 the lamp's pole; part 1 its glow, a billboard of the city's
    // scene. A part that exists already is kept.
    Actor* create_street_light_actor(ActorDef* model, StreetLight* light, i32 part);
    void update_street_lights(City* city);
    void update_traffic_lights(City* city);
    void update_roads(City* city);
    // Every city's road network hook and junction phases, once per step.
    static void step_roads();

    // ---- the frame (city_view_frame.cpp) ------------------------------------
    // What the panels did with the tick's input: nothing, used it (the
    // shortcuts are skipped, and the mode handler but in modes 7 and 9), or
    // ended the input pass.
    enum PanelInput : u8 { PANELS_FREE = 0, PANELS_USED = 1, PANELS_STOP = 2 };
    // One handler per interaction mode: its clicks and drags in the scene.
    using ModeHandler = void (*)(CityView& view);
    static ModeHandler mode_handlers[CITY_MODE_LAST + 1];
    // Cursor shapes of the placement modes.
    static constexpr i32 kCursorArrow = 1;
    static constexpr i32 kCursorMove = 2;
    static constexpr i32 kCursorPlace = 4;
    static constexpr i32 kCursorCarry = 5;

    u8 process_input();
    void step();
    // The scene of the frame; the panels follow with draw_panels.
    void render();
    // The panels in their four layers over the scene, with the canvas
    // flushed between layers.
    void draw_panels();
    void pre_render();
    // The handler of the current mode, with in_dispatch set while it runs.
    void dispatch_mode();
    // The placement modes' cursor and previews: hidden over the bars.
    void update_placement_cursor();
    // Whether the mouse is over the top bar, the control bar or the open
    // interior panel.
    static bool mouse_over_bars();
    // Brings the scene up to date for the frame about to be drawn.
    void prepare_scene();

    // ---- overlay shapes (city_overlay.cpp) -----------------------------------
    // Flat shapes in the current city's overlay mesh for one frame; nothing
    // without a current city.
    void draw_triangle(const D3DVECTOR points[3], ColorRGBA colour);
    // Cells x1..x2 by y1..y2 at the height, through the floor's world matrix
    // (none: as they are).
    void draw_cell_rect(i32 x1, i32 y1, i32 x2, i32 y2, ColorRGBA colour, const D3DMATRIX* floor_world, float height);
    void draw_rotated_rect(float centre_x, float centre_y, float z, float width, float height, float angle,
                           ColorRGBA colour);
    void draw_flat_rect(i32 x1, i32 y1, i32 x2, i32 y2, ColorRGBA colour, float z);
    // Faces at minimum y, maximum x, maximum y, minimum x, the top and the
    // bottom take the six colours in that order.
    void draw_box(const Box3& box, const ColorRGBA colours[6]);

    // ---- panels and keyboard shortcuts (city_view_shortcuts.cpp) -----------
    // Closes the panels of the city view; the flags also close the
    // restaurant list, the full map and the dialogues.
    void close_panels(bool restaurant_list, bool full_map, bool dialogues);
    // The dialogue window's share of one interface pass (1, 2 or 4).
    void draw_dialogues(i32 pass);
    // The panels' input in their order.
    PanelInput panels_input();
    // The tick's key turned into city-view actions; answers the key code
    // (a character, or a scan code shifted left by 8 for function and page
    // keys), 0 when there was none.
    i32 process_shortcuts();
    static bool shortcuts_locked() { return false; }
    // A lesson of the tutorial runs here once the tutorial exists.
    static bool tutorial_running() { return false; }
    // The key code of the tick's key press, as process_shortcuts reads it.
    static i32 shortcut_key();
    // The main menu, the campaign selection, the sandbox set-up and the
    // credits are closed and the demo screen does not run.
    static bool front_end_closed();

    void push_view_option(u8 option) {
        saved_view_option = view_option;
        view_option = option;
    }
    void pop_view_option() { view_option = saved_view_option; }

    // ---- fields, in record order --------------------------------------------
    ScreenGlow* screen_effect = nullptr;  // the screen glow, made on the first frame that wants it
    CameraParams* default_camera = nullptr;
    u8 input_enabled = 0;
    void* entering_place_building = nullptr;
    u8 zoom_step_done = 0;
    u8 picking_blocked = 0;
    u8 contest_pending = 0;
    u32 request_time = 0;
    u8 view_option = 0;
    u8 saved_view_option = 0;
    u8 cell_display_mode = 0;
    u8 wall_display = 0;
    ActorList* actor_list = nullptr;
    u8 lights_current = 0;
    u8 in_dispatch = 0;
    Firm* current_firm_cache = nullptr;
    i16 last_valid_selection = 0;
    i16 city_index = 0;
    i16 selected_occupier = 0;
    i16 floor_id = 0;
    i16 room_id = 0;
    i8 mode = 0;
    i8 previous_mode = 0;
    i16 room_type_shown = 0;
    u8 entered = 0;
    u32 entry_time = 0;

    // The clip distances of the "CITYV_3D" section, read once by init.
    float far_clip = 0.0f;
    float near_clip = 0.0f;
    float edit_far_clip = 0.0f;
    float edit_near_clip = 0.0f;

private:
    void set_clip_for_mode(i8 m);
    // Creates the city's map and builds its scene with everything on it;
    // a map already built stays as it is.
    static void build_map_of(City* city);
    // The light system's lights for the city's map and the sky it names.
    static void load_lights(City* city);
    void prepare_city(City* city);
};

extern CityView city_view;

// Forgets the "MOUSELIM" limits, so that the next clamp reads them again
// (a game-play table loaded anew).
void reset_city_camera_limits();
