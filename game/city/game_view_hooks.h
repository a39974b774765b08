#pragma once
// What the game below the views asks of them. The city and place views and
// the editors stand above the world, the firms, the people and the rules,
// yet those keep actors in the views' one world actor list, ask which city,
// firm and floor the player looks at, ask the city view to rebuild a part
// of its scene, and ask the editor's host for a file; the engine's tick
// hooks, kept on the rules' floor, drive the views' frames. They all reach
// the views through these hooks, which the views fill in
// (game/cityview/game_view_hooks.cpp), constant-initialised so that they hold
// before any view exists, as the tables reach the game through theirs.
#include "engine/base/file.h"
#include "engine/base/types.h"

class Actor;
class City;
class Firm;
class Occupier;
class Floor;
class Item;
class Place;
class Scene;
class SceneGroup;
class TransformNode;
class Unit;
class View;

// What the city view rebuilds of the current city's scene, one part a bit.
constexpr u16 kRefreshFloorMeshes = 0x01;
constexpr u16 kRefreshFloorGroups = 0x08;
constexpr u16 kRefreshTerrain = 0x10;
constexpr u16 kRefreshEmptyHook = 0x20;
constexpr u16 kRefreshCityGroups = 0x80;
// Only the lights of the shown floor changed: its kept floor and room meshes
// are lit again over their vertices by the next frame, with nothing rebuilt
// (a mesh refresh asked for with it rebuilds them instead).
constexpr u16 kRefreshFloorLights = 0x100;
// What the view changing city or restaurant rebuilds.
constexpr u16 kRefreshAll = 0x1F;

// An open or save dialog of the editors: the files of a folder that match
// a pattern.
struct FileDialog {
    const char* filter_text = "";  // "Bitmap (*.bmp)"
    const char* pattern = "*.*";   // "*.bmp"
    const char* folder = "";       // "CITY\"; empty: the working folder
    const char* title = "";
    const char* default_extension = nullptr;  // save dialogs: added when the name has none
};

struct GameViewHooks {
    // ---- the views' life, in the game's loading and release steps -----------------
    // The world actor list, made before the views and destroyed after them.
    void (*create_world_actors)();
    void (*destroy_world_actors)();
    // The city view and the place view made and taken down.
    void (*init_city_view)();
    void (*init_place_view)();
    void (*deinit_city_view)();
    void (*deinit_place_view)();
    // The city view leaves the city (`force`; `unload` also frees the
    // city's scene), and then forgets it once the cities are gone.
    void (*leave_city)(bool force, bool unload);
    void (*forget_city)();
    // The place view leaves the place shown and keeps no id of it: the
    // places go with the world.
    void (*drop_place)();

    // ---- the views' part of each tick, for the engine's tick hooks ----------------
    // The city view renders its scene; false, with nothing drawn, while it
    // has no valid View or no scene.
    bool (*render_city)();
    // The city view's frame without its picture (its scene drawn for what
    // drawing tells the world, its sounds' end of frame), for a frame no one
    // looks at; false, with nothing done, while it has no valid View or no
    // scene.
    bool (*city_frame_unseen)();
    // The panels over the city view, in their layers.
    void (*draw_city_panels)();
    // The place view's frame, and its step after the frame is drawn.
    void (*draw_place)();
    void (*place_after_draw)();
    // The tick's input: the place view's (and its settling count down), the
    // city view's.
    void (*place_input)();
    void (*city_input)();
    // The views' steps while the game runs.
    void (*city_step)();
    void (*place_step)();
    // The pending entry into a place building, by the tick clock `now`.
    void (*place_entry_step)(u32 now);
    // The views entered and left with their game mode (the city view leaves
    // through leave_city).
    void (*enter_city)();
    void (*enter_place)();
    void (*leave_place_mode)();
    // Leaves the place shown for the city.
    void (*leave_place)();
    // Whether the place shown is a cinematic (the intro, the ending or the
    // epilogue).
    bool (*place_is_cinematic)();
    // Whether an entry into a place or a contest registration waits for the
    // camera to close in.
    bool (*city_entry_pending)();
    // Builds the editor menus' trees (the developer switch came on).
    void (*build_edit_menus)();

    // ---- the world actor list of both views ---------------------------------
    // The actor at a 1-based id; null for 0, ids outside the list, or while
    // no list exists.
    Actor* (*world_actor)(i32 id);
    // Whether the list exists (from resource loading to exit).
    bool (*has_world_actors)();
    // Deletes the actor, clearing its owner's reference to it.
    void (*delete_actor)(Actor* actor);
    // Deletes every actor of every group of the scene.
    void (*delete_scene_actors)(Scene* scene);
    // Detaches every actor of the group from its parent node, then deletes them.
    void (*delete_group_actors)(SceneGroup* group);
    // Puts the item's actor on the item's floor at its place and facing.
    void (*place_item_actor)(Item* item, Actor* actor);
    // The bone a unit's part hangs on (its body actor's bone of the slot).
    TransformNode* (*unit_bone)(Unit& unit, Actor* body, i32 slot);
    // Draws what the 2D canvas has batched.
    void (*flush_canvas)();

    // ---- the city view ---------------------------------------------------------
    // Its View (the camera it draws with), null before it has one.
    View* (*city_camera)();
    // What the player looks at; null when nothing.
    City* (*shown_city)();
    Scene* (*shown_scene)();
    Firm* (*shown_firm)();
    // The shown city's index and the shown floor's id (0 none).
    i16 (*shown_city_index)();
    i16 (*shown_floor_id)();
    // Rebuilds the parts of the current city's scene (kRefresh bits).
    void (*refresh_city)(u16 flags);
    // Gives the city's decor its actors.
    void (*add_city_decor)(City* city);
    // The lights of the floor's group and of its rooms' groups take the
    // restaurant's light level.
    void (*relight_floor)(const Floor& floor, float level);
    // The occupier last validly selected; set where a firm is made or shown.
    void (*set_last_selection)(i16 occupier_id);
    // A unit going away: the city view's camera, when it follows that unit,
    // follows none.
    void (*forget_followed_unit)(i32 unit_id);
    // Shows the city of that index; the last city of that name (nothing
    // when none).
    void (*change_city)(i16 index);
    void (*goto_city_by_name)(const char* name);
    // The default camera.
    void (*reset_camera)(bool at_once);
    // Aims at an occupier; with try_angles the first position and yaw round
    // it that the camera limits leave unchanged.
    void (*focus_on_occupier)(Occupier* occupier, bool at_once, bool try_angles);
    // Selects the firm and shows its storey of that number (1-based).
    void (*show_firm_floor)(i16 occupier_id, i32 floor_number);
    // Closes the panels of the city view; the flags also close the
    // restaurant list, the full map and the dialogues.
    void (*close_city_panels)(bool restaurant_list, bool full_map, bool dialogues);

    // ---- the place view -----------------------------------------------------------
    // Its View, null before it has one; the place shown, null when none,
    // and its id (0 none).
    View* (*place_camera)();
    Place* (*shown_place)();
    i16 (*shown_place_id)();
    // Rebuilds the place's cell overlay.
    void (*refresh_place_overlay)();
    // Whether the place shown plays the ending, or the epilogue.
    bool (*place_is_ending)();
    bool (*place_is_epilogue)();
    // Shows the last place of that name; its id, 0 when none.
    i16 (*enter_place_by_name)(const char* name);
    // Closes the place view's panels and its dialogues.
    void (*close_place_panels)();

    // ---- the editors ----------------------------------------------------------------
    // An existing file of the dialog's folder matching its pattern, as
    // folder plus name, asked of the editor's host; false when none was
    // chosen.
    bool (*open_file)(const FileDialog& dialog, char path[File::kMaxPath + 1]);
};

extern const GameViewHooks game_views;
