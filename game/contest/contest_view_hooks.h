#pragma once
// What a cooking contest asks of the place view above it, which shows the
// contest hall: its mode, the contestants it stands in the hall, the unit
// its camera follows and the camera's glides. The place view fills these in
// (game/cityview/game_view_hooks.cpp), constant-initialised, as the world's
// view hooks (game/city/game_view_hooks.h).
#include "engine/base/types.h"

struct CameraParams;

struct ContestViewHooks {
    void (*set_mode)(i8 mode);
    // Leaves the place shown for the city.
    void (*leave_place)();
    // The camera follows the unit at that distance and pitch (unit 0: it
    // stops following); stopping with the views' defaults; the unit it
    // follows, 0 none.
    void (*follow_unit)(i32 unit_id, float distance, float pitch);
    void (*stop_following)();
    i32 (*followed_unit)();
    // A copy of a unit standing at the cell and facing, with the name; a
    // character of the models standing still (type 12 with a body, else
    // 13), running the script when one is named. The new unit's id, 0 none.
    i16 (*copy_unit)(i16 source_unit, i32 x, i32 y, i32 direction, const char* name);
    i16 (*add_unit_by_models)(i16 model_class, i16 model, i16 body, i32 x, i32 y, i32 direction, const char* script,
                              const char* unit_name);
    // Glides the camera from `from` to `to` (over `duration` ms when not 0);
    // false, with nothing started, when the view has no camera manager.
    bool (*glide)(const CameraParams& from, const CameraParams& to, i32 duration);
    // Whether the glide has arrived (true without a camera manager), and
    // ending it at once.
    bool (*glide_arrived)();
    void (*end_glide)();
};

extern const ContestViewHooks contest_view_hooks;
