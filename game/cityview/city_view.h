#pragma once
// CityView: the outdoor 3D view of the game (game mode 3) and the owner of
// the city side of every tick: its input (the camera, then the panels and
// the handler of the interaction mode), the city step and the drawing of the
// city with the panels over it. Every subsystem reaches the city and the
// restaurant the player looks at through it. It exists once, as `city_view`.
#include <vector>

#include "engine/base/string.h"
#include "engine/base/types.h"
#include "game/city/game_view_hooks.h"
#include "game/cityview/base_view.h"
#include "game/interior/placement_hooks.h"

class BmpRes;
class Building;
class Car2;
class City;
class CityMap;
class BuildingMesh;
class Decor;
class DecorInfo;
class PlaceBuilding;
class Plane;
class Firm;
class Walker;
class Floor;
class Item;
class ItemSet;
class Occupier;
class Room;
class Road2;
class ScreenGlow;
struct Box3;
class StreetLight;
class TextureBase;
class TrafficLight2;
class Unit;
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
    CITY_MODE_DECOR_LAST = 18,
    CITY_MODE_NEW_CITY_BOX = 19,
    CITY_MODE_MARK_CITY_BOXES = 20,
    CITY_MODE_EDIT_WALKER_EMITTERS = 21,
    CITY_MODE_MARK_WALKER_EMITTERS = 22,
    CITY_MODE_CAMERA_PLANES = 23,
    CITY_MODE_LIGHT_INFO = 24,
    CITY_MODE_MESH_NORMALS = 25,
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

    // ---- restaurants shown cut open (city_view.cpp) --------------------------
    void select_occupier(i16 occupier_id);
    // Selects the firm and shows its storey of that number (1-based in the
    // firm's floor list); a firm without that storey is only selected.
    void show_firm_floor(i16 occupier_id, i32 floor_number);
    // The last firm of that restaurant name; its occupier id, 0 when none.
    i16 show_firm_floor_by_name(const char* name, i32 floor_number);
    void select_room(i16 room);
    // The actors of the selected building's exterior upgrades go; the next
    // frame brings back those the shown floor leaves standing.
    void remove_upgrade_actors();
    // The shown floor as a Floor, or null.
    Floor* shown_floor() { return static_cast<Floor*>(current_floor()); }
    // The cell of the firm's storey under a screen point: 1 and the cell, 0
    // without a firm or storey or when the ray misses the floor's plane.
    i32 screen_to_cell(i32 sx, i32 sy, i32* cell_x, i32* cell_y, i32 floor_number, Firm* firm);
    // The wall cell under a screen point and the facing an item hung there
    // takes; item kind 6 (a door) turns to face the room behind the wall.
    i32 pick_wall_cell(i32 sx, i32 sy, i32* cell_x, i32* cell_y, i32* facing, i32 item_kind, i32 floor_number,
                       Firm* firm);
    // The wall face a segment in the floor's frame meets first: the first
    // crossing of a grid line within a storey's height into a wall-like cell
    // from one that is not; 0 when the walk meets open floor first.
    static i32 wall_under_segment(const Floor& floor, const D3DVECTOR& a, const D3DVECTOR& b, i32 item_kind,
                                  i32* cell_x, i32* cell_y, i32* facing);
    // A flat coloured quad on the ground of the current scene for one frame,
    // in the overlay mesh: centre, size in world units, heading.
    void draw_ground_quad(float x, float y, float z, float width, float depth, float heading, u8 red, u8 green, u8 blue,
                          u8 alpha);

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
    static constexpr u16 kRefreshFloorMeshes = ::kRefreshFloorMeshes;
    static constexpr u16 kRefreshFloorGroups = ::kRefreshFloorGroups;
    static constexpr u16 kRefreshTerrain = ::kRefreshTerrain;
    static constexpr u16 kRefreshEmptyHook = ::kRefreshEmptyHook;
    static constexpr u16 kRefreshCityGroups = ::kRefreshCityGroups;
    static constexpr u16 kRefreshFloorLights = ::kRefreshFloorLights;
    // What the view changing city or restaurant rebuilds.
    static constexpr u16 kRefreshAll = ::kRefreshAll;

    // The scene a city is drawn with, or null.
    static Scene* city_scene(City* city);
    // The group a city actor joins; `moving` for walkers and cars. Sets
    // `from_map`, when given, to whether the city map's sectors answered.
    SceneGroup* find_actor_group(City* city, Actor* actor, bool moving, bool* from_map = nullptr);
    // A car or walker set at `at`, turned to `yaw`, and the group it joins:
    // set_position_xyz, set_yaw and find_actor_group. One that stands as
    // this call left it (its node's matrix and angles untouched since, the
    // same place and turn asked) in an unchanged map with the new terrain
    // is left as it is and given the group the map answered then.
    SceneGroup* place_moving_actor(City* city, Actor* actor, const D3DVECTOR& at, float yaw);
    // Whether setting `actor` at `at` turned to `yaw` would write the matrix
    // it holds: it stands as place_moving_actor last left it, for the same
    // place and turn.
    bool placed_as_kept(const Actor* actor, const D3DVECTOR& at, float yaw) const;
    void refresh_city(u16 flags);
    void clear_terrain_meshes(City* city);

    // ---- the shown restaurant floor's groups (city_floor_groups.cpp) ----------
    // The room's group when the room exists, else the shown floor's group
    // (null with no floor shown).
    SceneGroup* get_room_group(i32 room);
    // The missing floor, room and unit groups of the shown floor.
    void build_floor_groups();
    void build_unit_group(Floor* floor);
    // The ambient and directional lights of the floor's group and of its
    // rooms' groups take a restaurant's light level.
    static void relight_floor(const Floor& floor, float level);
    // Of every floor and room of the game, not only the shown firm's.
    void delete_floor_groups();
    void delete_unit_groups();
    // Drops the floor and room meshes and the floors' reflection targets;
    // the groups and their actors stay.
    void clear_floor_meshes();
    // Whether the n-th (from 0) light of a floor or room group is baked into
    // the floor meshes' vertex colours.
    static bool floor_light_baked(i32 n);

    // ---- the shown floor drawn cut open (city_floor_mesh.cpp) -----------------
    // Quads reserved up front for a floor's own mesh and for a room's.
    static constexpr i32 kFloorMeshQuads = 5000;
    static constexpr i32 kRoomMeshQuads = 1000;
    // Builds the meshes when the shown floor's group has none; when it has
    // them and their lights are stale, bakes the lights into them again.
    void build_floor_meshes();
    // The floor texture cell (x, y) shows; 0 for none.
    static i32 cell_floor_texture(const Floor& floor, i32 x, i32 y);
    // 0: no wall face towards the direction (0 -y, 2 +x, 4 +y, 6 -x); 1 the
    // wall texture; 2 its second texture (walls facing the open floor
    // alternate every two cells).
    static i32 wall_face_code(const Floor& floor, i32 x, i32 y, i32 direction);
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
    // A restaurant's lobby door, at its cells on the street storey.
    Actor* create_door_actor(ActorDef* model, Item* door, Firm* firm);
    static void place_door_actor(Actor* actor, Item* door, Firm* firm);
    // The item's group's lights into its mesh's vertex colours, over black.
    static void light_item_mesh(Actor* actor, Item* item);
    // The lobby doors of the city's restaurants of the player.
    void update_lobby_doors(City* city);
    // The shown floor's items: actors made and kept, the tint of a light
    // level change applied once.
    void update_firm_items();
    // The units of the shown floor and those changing floors next to it.
    void update_floor_units();
    // The labels over the heads of the shown floor's units (the payment
    // display of a guest who has paid), drawn under the panels.
    void draw_unit_labels();
    // Road pieces, traffic lights and street lamps (city_road_actors.cpp).
    Actor* create_road_actor(ActorDef* model, Road2* road);
    Actor* create_traffic_light_actor(ActorDef* model, TrafficLight2* light);
    // Part 0 the lamp's pole; part 1 its glow, a billboard of the city's
    // scene. A part that exists already is kept.
    Actor* create_street_light_actor(ActorDef* model, StreetLight* light, i32 part);
    void update_street_lights(City* city);
    void update_traffic_lights(City* city);
    void update_roads(City* city);
    // What the street takes (city_street_reserve.cpp), made for a city a
    // step each frame from its first: the walkers' and groups' records for
    // as many people as its busiest hour shows at once, every pedestrian and
    // car look loaded, and kept actors for as many people (a body and a head
    // each) and cars, each grown to hold every one of those looks of its
    // model kind (the skinned bodies, the static heads and cars).
    void reserve_street(City* city);
    bool street_prepared() const { return street_step == kStreetPrepared; }
    // The most people and cars the city's street holds at once at the
    // camera's distance.
    void street_peak(City* city, i32* people, i32* cars);
    const City* street_reserved_city = nullptr;
    static constexpr i32 kStreetPrepared = -1;
    i32 street_step = 0;  // the next step, or kStreetPrepared
    // The kept actors wanted, by model kind (Actor::KIND_*) and room.
    static constexpr i32 kStreetKinds = 3;
    // Each kind's room, and its room apart (ActorDef::kept_apart).
    static constexpr i32 kStreetRooms = 2 * kStreetKinds;
    i32 street_wanted[kStreetRooms] = {};
    i32 street_people = 0, street_cars = 0;
    // The room a look's kept actors are counted in: its model kind's, or
    // the kind's room apart.
    static u8 street_kind(const ActorDef* def);
    std::vector<ActorDef*> street_looks;
    // Pedestrians (city_walker_actors.cpp): part 0 the body, part 1 the head
    // on the body's head bone.
    Actor* create_walker_actor(ActorDef* model, Walker* walker, i32 part);
    void update_walkers(City* city);
    // True while what the last pass over the city's walkers found stands.
    bool walkers_all_bodied(const City* city) const;
    // The draw hook of a walker's body: the actor follows its walker (one
    // placed there already this frame is left as it stands).
    void place_walker_actor(Actor* actor, Walker* walker);
    // Every city's road network hook and junction phases, once per step.
    static void step_roads();
    // Cars (city_car_actors.cpp): part 0 the body; the signals' parts are
    // never asked for and make nothing.
    Actor* create_car_actor(ActorDef* model, Car2* car, i32 part);
    void update_cars(City* city);
    // The draw hook of a car: its body tilts with the ground under it.
    void tilt_car_actor(Car2* car);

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
    static constexpr i32 kCursorPick = 3;
    static constexpr i32 kCursorCarry = 5;
    static constexpr i32 kCursorRoom = 6;
    static constexpr i32 kCursorEnter = 8;

    u8 process_input();
    void step();
    // The scene of the frame; the panels follow with draw_panels.
    // Unpictured (a frame no one looks at), the scene is drawn for what
    // drawing tells the world and no picture is made.
    void render(bool pictured = true);
    // The panels in their four layers over the scene, with the canvas
    // flushed between layers.
    void draw_panels();
    // The frame's last step, drawn or not: finished sounds released (their
    // slots free for the next), the listener at the camera.
    void end_frame_sounds();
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
    // A lesson of the tutorial runs.
    static bool tutorial_running();
    // While a lesson runs: whether the mode's handler gets this pass's input
    // (`used`: a panel or the lesson took it).
    bool lesson_lets_mode_input(bool used);
    // The key code of the tick's key press, as process_shortcuts reads it.
    static i32 shortcut_key();
    // Shift+Alt and Ctrl+Alt keys, tested after every handled key.
    static void developer_keys();
    // The main menu, the campaign selection, the sandbox set-up and the
    // credits are closed and the demo screen does not run.
    static bool front_end_closed();
    // The wall display between 2 and 0; the floor meshes are built again.
    void toggle_walls();

    // ---- furniture placement (city_view_place.cpp, city_view_move.cpp) ------
    // Owns the rotation arrow's actor; adds nothing to Object.
    class PreviewArrow : public Object {};
    static constexpr i32 kMaxDependants = 30;
    static constexpr i32 kSetActors = 8;
    // A press held longer than this turns what is placed instead of placing it.
    static constexpr u32 kTurnPressMs = 200;
    enum ArrowState : u8 { ARROW_NONE = 0, ARROW_LOADED = 1, ARROW_UNAVAILABLE = 255 };
    // Where a carried dependant stood: its rectangle, definition, direction
    // and height above the floor.
    struct Dependant {
        i16 x1, y1, x2, y2;
        i16 info;
        i16 direction;
        i16 height;
    };
    // The tools' starting values.
    static constexpr i16 kDefaultPlaceInfo = 3;
    static constexpr i16 kDefaultSetType = 1;

    // One frame of modes 2 to 5. Placing answers the new item's id (mode 2)
    // or 1 (mode 5) on the frame that placed, else 0.
    i32 input_add_item();
    void input_delete_item();
    void input_move_item();
    i32 input_add_item_set();
    // 1 only on the call that loaded the arrow.
    i32 load_rotate_arrow();
    void remove_rotate_arrow();
    // The shown floor's items standing on the item or set, from the last:
    // their ids, at most `capacity` written; answers how many there are.
    i32 collect_items_on_item(const Item& item, i32* out, i32 capacity);
    i32 collect_items_on_item_set(const ItemSet& set, i32* out, i32 capacity);
    // A translucent cell rectangle on the shown floor for this frame.
    void highlight_cells(i32 x1, i32 y1, i32 x2, i32 y2, ColorRGBA colour, float height);
    // The item the player means under a screen point: not busy, a seat
    // item's chair, a prop's stage; null when none.
    Item* pick_item(i32 sx, i32 sy);
    static void delete_preview(Actor** slot);
    // An actor deleted elsewhere (a refresh, a leave) is no preview or
    // arrow of the view any more.
    void forget_actor(const Actor* actor);
    void delete_set_previews();
    void delete_dependant_previews();
    // Mode 4: picks up the item, or the set it belongs to, with what stands
    // on it; false, with nothing moved, when too much stands on it.
    bool pick_up(Item* item);
    // Mode 3: whether the item may be sold (its refusal shows while the
    // mouse is over it), and selling it, its set, or a door of its room.
    bool can_sell(Item* item);
    void sell(Item* item);
    // Mode 4 left: what is still carried is given up and paid for.
    void discard_carried();
    // The drag rule: the direction a drag from the press cell gives an
    // item (sets turn the other way round); `current` when it gives none.
    static i32 drag_direction(i32 dx, i32 dy, i32 current, bool set);
    // While the left button has been held past kTurnPressMs, the drag from
    // the press cell turns `direction` (an item's, or a set's with `set`);
    // true while held that long.
    bool turn_by_held_press(i16& direction, bool set, i32 storey);
    // The shown floor's number in its firm's storey list; 0 when none.
    i32 shown_floor_number();

    // ---- room editing (city_view_rooms.cpp) ------------------------------------
    void input_add_room();
    void input_delete_room();
    void input_adjust_room();
    void clear_room_adjust();
    // The pulse of the room handles' alpha at the frame time.
    static u8 pulse_alpha(u32 ms);

    // ---- selection and inspection (city_view_select.cpp) ----------------------
    void input_select();
    void input_inspect();
    void input_none() {}
    // A double click on a place building: a place the player may enter is
    // entered (the place view shows it at once, the game mode follows once
    // the camera has closed in), an arena's contest registration is asked
    // for; any other does nothing.
    void enter_place_building(PlaceBuilding* building);
    // The player's restaurant a double click in the 3D view picks this
    // tick, when it is not the one selected; null otherwise.
    Firm* double_clicked_own_firm();
    // Once per tick: the pending entry's zoom, then the place view 3000 ms
    // (of the tick clock `now`) after the click, or the contest registration.
    void place_entry_step(u32 now);

    // ---- decor and terrain editing (city_view_decor.cpp) ----------------------
    // Mode 11 places the chosen decor type, mode 12 deletes decor, mode 13
    // marks it for the city editor's decor commands.
    void input_add_decor();
    void input_delete_decor();
    void input_select_decor();
    // The decor type mode 11 places, holding one use of it while chosen.
    void choose_decor(DecorInfo* info);
    // The leave actions of modes 11, 12 and 13.
    void drop_decor_preview();
    void drop_hovered_decor();
    void unmark_decors();
    // A marked or hovered decor: translucent red in every vertex, whatever
    // the vertex layout, its triangles sorted by material again.
    static void tint_decor_mesh(Plane* mesh);
    // Every vertex and material of the mesh in the colour (0xAARRGGBB).
    static void tint_mesh(Plane* mesh, u32 argb);
    // Terrain brushes over the current city's grid points, the ground
    // rectangle and the picking tool; the editor reaches them directly.
    void tool_raise_terrain();
    void tool_flatten_terrain();
    void tool_paint_terrain();
    void tool_ground_rect();
    void tool_pick();
    // Whether the grid point (i, j), at world (256 i, 256 j), lies in the
    // brush of that size around the point.
    bool in_brush(i32 i, i32 j, float cx, float cy, float radius) const;
    // Text boxes next to the mouse for the editing tools.
    void draw_emitter_info(i32 emitter_id);
    void draw_lot_info(i32 occupier_id);
    // Where a text box next to the mouse goes: 20 pixels right of it, kept
    // on the screen.
    static void info_text_origin(i32 text_w, i32 text_h, i32* x, i32* y);
    // The lines of a text from (x, y) down in the small font.
    static void draw_text_lines(i32 x, i32 y, const char* text, u32 colour);
    // A text box next to the mouse.
    static void draw_info_box(const char* text);

    // ---- scene and light editing (city_view_scene_edit.cpp) -------------------
    void input_new_city_box();
    void input_mark_city_boxes();
    void input_edit_walker_emitters();
    void input_mark_walker_emitters();
    void input_camera_bound_planes();
    void input_light_info();
    void input_mesh_normals();
    // The block editor of a building mesh, which no mode reaches: Shift
    // with a press starts a block on the grid, a drag sets its base, the
    // mouse its height, and the next press walls it in; Ctrl switches the
    // wall segment under the mouse, Alt splits it.
    void edit_building_mesh();
    // The building mesh made again and shown as a new actor.
    void rebuild_block_actor();
    // Walls the block in: four walls facing out, the one facing the
    // camera's quadrant first, of segments of the grid size.
    void add_block_walls(const D3DVECTOR& lo, const D3DVECTOR& hi);
    void free_block_mesh();
    // Tools no mode reaches (city_view_tools.cpp): street lamps placed at
    // the mouse and deleted, curves drawn point by point and edited.
    void place_street_light();
    void delete_street_light();
    void draw_curve();
    void edit_curves();
    // A click on an item's actor (standing or carried) shows which script
    // its type uses and tints the actor; the actor tinted before is deleted
    // so that its owner builds it again untinted.
    void inspect_item_script();
    // The box a walker emitter is shown as.
    static void emitter_box(float x, float y, Box3* out);
    // Every city box of the city in the marked or unmarked colours.
    void draw_city_boxes(City* city);
    // Every emitter of the city; marks shown when `marks` is set. Answers
    // the last emitter whose box the ray crosses (0 none).
    i32 draw_emitters(City* city, const Segment* ray, bool marks);
    // A whole press inside the view this tick (`count` 1 single, 2 double).
    bool view_press(i32 button, i32 count) const;

    // ---- placement status line (place_status.cpp) ----------------------------
    // Ratings of a verdict: the picture beside the line's text.
    static constexpr i8 kPlaceBad = ::kPlaceBad, kPlaceSoSo = ::kPlaceSoSo, kPlaceGood = ::kPlaceGood;
    static constexpr i32 kPlaceErrorMax = 400;
    // Stored only while the mode handler of the tick runs (recording on):
    // the placement checks' reports, of which the last one wins.
    void set_place_error(const char* text, i8 code);
    void clear_place_error() { place_error_text.assign(""); }
    bool is_status_line_shown() const;
    // The line's text (empty: none) and its rating, by the recorded verdict
    // or else the mode.
    i8 status_text(String& out);
    // Draws only when the passes hold both 2 and 4.
    void draw_status_line(i32 passes);
    void release_status_pictures();

    void push_view_option(u8 option) {
        saved_view_option = view_option;
        view_option = option;
    }
    void pop_view_option() { view_option = saved_view_option; }

    // ---- fields, in record order --------------------------------------------
    ScreenGlow* screen_effect = nullptr;  // the screen glow, made on the first frame that wants it
    CameraParams* default_camera = nullptr;
    u8 input_enabled = 0;
    PlaceBuilding* entering_place_building = nullptr;
    u8 zoom_step_done = 0;
    u8 picking_blocked = 0;
    u8 contest_pending = 0;
    // The chef the adventure panel chose for the pending contest; 0 for the player's master chef.
    i16 contest_chef = 0;
    u32 request_time = 0;
    u8 view_option = 0;
    u8 saved_view_option = 0;
    u8 cell_display_mode = 0;
    u8 wall_display = 0;
    ActorList* actor_list = nullptr;
    u8 lights_current = 0;
    // The shown floor's kept meshes wait to be lit again (kRefreshFloorLights).
    u8 floor_lights_stale = 0;
    // The shown floor's items were lit for the current light level.
    u8 items_tinted = 0;
    u8 in_dispatch = 0;
    // A panel used this tick's input: the room tools, whose handlers run
    // under a panel that took the click, leave its right click alone (as
    // they leave one on a panel or bar).
    u8 panel_took_input = 0;
    // The last left press fell on the lesson window: its release is the window's too.
    u8 lesson_window_press = 0;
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

    // The placement status line's verdict and the mode state it and the
    // placement checks read: the held item or set of the furniture modes,
    // the room edit's outcome, and the set being placed (entry 0 the
    // reference, entries 1..count its members).
    String place_error_text;
    TextureBase* status_pictures = nullptr;  // the ratings' texture, loaded on first use
    i8 place_error_code = 0;
    u8 place_error_recording = 0;
    i16 held_item = 0;         // place info: the ItemInfo mode 2 places
    i16 held_item_set = 0;     // set type: the SetInfo mode 5 places
    u8 holding_item = 0;       // mode 4 carries a single item
    u8 holding_item_set = 0;   // mode 4 carries a set
    u8 room_edit_active = 0;   // mode 9 edits the selected room
    u8 room_edit_resizes = 0;  // a corner drag runs
    u8 room_edit_moves = 0;    // the room is being lifted
    using PendingSetEntry = ::PendingSetEntry;
    static constexpr i32 kPendingSetEntries = ::kPendingSetEntries;
    u8 pending_set_active = 0;
    i16 pending_set_count = 0;
    PendingSetEntry pending_set[kPendingSetEntries] = {};

    // Furniture placement.
    PreviewArrow preview_arrow;
    i16 place_x = 0, place_y = 0;
    i16 place_direction = 0;
    Actor* preview_actor = nullptr;
    u8 previews_hidden = 0;  // the cursor is over a bar
    i16 dependant_count = 0;
    Actor* dependant_actors[kMaxDependants] = {};
    i16 origin_x1 = 0, origin_y1 = 0, origin_x2 = 0, origin_y2 = 0;
    i16 origin_info = 0;
    i16 origin_direction = 0;
    Dependant dependants[kMaxDependants] = {};
    i16 pending_perform_group = 0;
    float carried_value = 0.0f;
    i16 charged_firm = 0;
    i16 set_x = 0, set_y = 0;
    i16 set_direction = 0;
    Actor* set_actors[kSetActors] = {};
    Actor* arrow_actor = nullptr;
    ActorDef* arrow_model = nullptr;
    u8 arrow_state = ARROW_NONE;
    float arrow_height = 0.0f;

    // Room editing.
    i16 new_room_x1 = 0, new_room_x2 = 0, new_room_y1 = 0, new_room_y2 = 0;
    i16 new_room_type = 0;
    u8 dragging = 0;
    u8 new_room_valid = 0;
    // The press time of the last left press a panel took: no room drag
    // comes of it.
    u32 refused_room_press = 0;
    u8 room_press_refused = 0;
    i16 edit_x1 = 0, edit_x2 = 0, edit_y1 = 0, edit_y2 = 0;
    u8 move_state = 0;  // 0 not lifted, 1 lifted, 255 cannot be lifted
    u8 move_direction = 0;
    i16 grabbed_x = 0, grabbed_y = 0;
    u8 kept_wall_display = 0;

    // Decor editing.
    DecorInfo* chosen_decor = nullptr;  // set through choose_decor
    u32 chosen_decor_generation = 0;    // of the type array it came from
    Actor* decor_preview = nullptr;     // mode 11's preview, owned by the next
    PreviewArrow decor_preview_owner;   // takes owner kind 41
    float decor_grid = 0.0f;            // snap step of mode 11, 0 none
    u8 decor_on_models = 0;             // mode 11 places on the model under the mouse
    float decor_preview_height = 0.0f;
    float decor_preview_yaw = 0.0f;
    // The decor mode 12 has tinted, by id: a refresh may take its actor.
    i32 hovered_decor = 0;
    // Terrain brushes and the ground rectangle.
    static constexpr float kDefaultBrushRadius = 256.0f;
    static constexpr float kDefaultRectGrid = 256.0f;
    static constexpr float kDefaultRectHeight = -200.0f;
    static constexpr u8 kDefaultLandTexture = 1;
    static constexpr u8 kNoSecondLayer = 255;
    u8 brush_round = 0;
    float brush_radius = 0.0f;
    float flatten_radius = 0.0f;
    float flatten_height = 0.0f;
    u8 flatten_valid = 0;
    u8 land_texture = 0;
    u8 second_layer = 0;
    i32 brush_press_y = 0;  // the mouse y the raise brush last applied
    float rect_start_x = 0.0f, rect_start_y = 0.0f, rect_end_x = 0.0f, rect_end_y = 0.0f;
    float rect_grid = 0.0f;
    float rect_height = 0.0f;
    u8 rect_active = 0;
    TextureBase* brush_swatch = nullptr;  // the texture brush's swatch, loaded when it changes
    u8 brush_swatch_number = 0;
    i32 picked_actor = 0;  // the picking tool's last pick, by world actor id

    // Scene editing.
    enum NewBoxState : u8 { BOX_IDLE = 0, BOX_BASE = 1, BOX_HEIGHT = 2 };
    u8 new_box_state = BOX_IDLE;
    D3DVECTOR new_box_a = {}, new_box_b = {};
    i16 selected_plane = 0;
    i32 selected_light = -1;
    float normal_length = 0.0f;
    static constexpr float kDefaultNormalLength = 10.0f;
    // The building-mesh block editor.
    static constexpr float kDefaultBlockGrid = 128.0f;
    static constexpr float kDefaultBlockStorey = 160.0f;
    BuildingMesh* block_mesh = nullptr;
    ActorDef* block_model = nullptr;
    Actor* block_actor = nullptr;
    PreviewArrow block_owner;  // owns block_actor (owner kind -1)
    u8 block_state = 0;        // 0 idle, 1 the base dragged, 2 the height set
    D3DVECTOR block_a = {}, block_b = {};
    float block_grid = 0.0f, block_storey = 0.0f;
    // Street-lamp placing and curve tools.
    i16 street_light_type = 0;  // the SLIGHT row the lamp tool places
    float street_light_grid = 0.0f;
    Actor* street_light_preview = nullptr;
    PreviewArrow street_light_owner;  // owns the lamp preview (owner kind -1)
    static constexpr i32 kCurvePoints = 4;
    D3DVECTOR curve_points[kCurvePoints] = {};
    i32 curve_point_count = 0;
    u8 curve_bezier = 0;      // the kind draw_curve makes: 0 straight, 1 Bezier
    u8 curve_drag_plane = 0;  // edit_curves drags in 0 the ground, 1 x = const, 2 y = const
    u8 curve_dragging = 0;    // 1 points, 2 a rubber band
    D3DVECTOR curve_drag_from = {};
    // What the editor hands out to new walker emitters.
    u8 emitter_type = 0;
    i32 emitter_weight = 0;
    // Two on/off bytes of the tools that the editor's setting command
    // flips (values 2 and 4); nothing reads them.
    u8 tool_switch_2 = 0;
    u8 tool_switch_4 = 0;
    // The item script inspector: the item actor last clicked (world actor
    // id, tinted) and the text it shows.
    static constexpr i32 kScriptTextSize = 96;
    i32 inspected_actor = 0;
    char script_text[kScriptTextSize] = {};

    // The clip distances of the "CITYV_3D" section, read once by init.
    float far_clip = 0.0f;
    float near_clip = 0.0f;
    float edit_far_clip = 0.0f;
    float edit_near_clip = 0.0f;

private:
    // What place_moving_actor left each moving actor with, by its list
    // index (a place shared by the indexes alike in their low bits).
    struct MovingPlacement {
        const Actor* actor;
        D3DMATRIX local;
        D3DVECTOR at;
        float yaw, heading, pitch, roll;
        SceneGroup* group;
        const CityMap* map;
        u32 map_changes;
    };
    static constexpr i32 kMovingPlacements = 256;
    MovingPlacement moving_placements[kMovingPlacements] = {};
    // What tilt_car_actor last worked out and set for each car's actor, by
    // its list index as above: the ground triangle's corners and their
    // plane, the heading, the angles set and the rotation they wrote.
    struct CarTilt {
        const Actor* actor;
        D3DVECTOR ground[3];
        D3DXPLANE plane;
        float heading, pitch, roll;
        float rotation[3][3];
    };
    CarTilt car_tilts[kMovingPlacements] = {};
    // What the last pass over a city's walkers found: every listed walker
    // with a body it owns, under this list of ids and the actor list's
    // removal count. While all of it stands, a pass need visit only the due
    // walkers, as the others would have nothing to make.
    struct WalkerPass {
        const City* city = nullptr;
        const ActorList* actors = nullptr;
        u32 removals = 0;
        i32 count = 0;
        bool all_bodied = false;
        std::vector<u8> ids;
    };
    WalkerPass walker_pass;
    // One walker's turn of the frame's pass: its body made if it has none,
    // else placed, played and heard when due. False when the walker is gone
    // or still has no body owned by it. Defined inline with the passes.
    bool update_walker(City* city, Walker* w, i32 k, i32 n);

    void set_clip_for_mode(i8 m);
    // Creates the city's map and builds its scene with everything on it;
    // a map already built stays as it is.
    static void build_map_of(City* city);
    // The light system's lights for the city's map and the sky it names.
    static void load_lights(City* city);
    void prepare_city(City* city);
};

extern CityView city_view;
// The interior panel's pictures; the status line draws its ratings from them.
extern BmpRes interior_panel_res;

// Forgets the "MOUSELIM" limits, so that the next clamp reads them again
// (a game-play table loaded anew).
void reset_city_camera_limits();
// The farthest the city camera may stand from its target outdoors (0 for a
// game-play table without it).
float city_camera_max_distance();
