#pragma once
// The rules the city view's actors follow from frame to frame, apart from
// the owners they serve: which of many moving actors are brought up to date
// in a frame, when windows light up and go dark by the time of day, and
// which decor models cast the second kind of shadow.
#include "engine/base/types.h"

class Actor;
class SceneGroup;

// The actor leaves whatever scene list it was added to and joins the group;
// without a group it stays where it is.
void put_in_group(Actor* actor, SceneGroup* group);

// Cars and walkers beyond the first twenty are spread over frames: with n
// of a kind, the k-th (from 1) is updated when (k + frame) mod (n / 20) is 0,
// or every frame when its actor asks for it.
// Asked for every car and walker every frame: inline. The spread is that
// divisor, at least 1.
inline i32 moving_actor_spread(i32 n) {
    constexpr i32 kEveryFrameCount = 20;
    const i32 spread = n / kEveryFrameCount;
    return spread < 1 ? 1 : spread;
}
inline bool moving_actor_due(i32 k, i32 n, u32 frame, bool every_frame) {
    if (every_frame) return true;
    return (u32(k) + frame) % u32(moving_actor_spread(n)) == 0;
}

enum class WindowChange { keep, lights_off, lights_on };

// What one lit part with a switching delay (minutes, -1 none) does at the
// hour of the day (a float, minutes / 60).
WindowChange night_window_change(float hour, i16 delay);

// Decor models whose upper-cased name (first 64 characters) holds "TREE"
// cast no shadow of the second kind.
constexpr u8 kActorShadowLevel = 10;
u8 decor_second_shadow_level(const char* model_name);

// Storey kinds of exterior upgrades.
enum UpgradeStoreyKind : i32 { STOREY_OTHER = 0, STOREY_GROUND = 1, STOREY_FIRST = 2, STOREY_ROOF = 3 };

// The storey (from 1) an upgrade of the storey kind stands on: on a
// one-storey building a roof is storey 2 and a first-floor upgrade sits on
// the ground; on a taller one the roof is storey 3.
i32 upgrade_storey(i32 storey_kind, i32 building_storeys);

// What the view shows of the restaurant the upgrade belongs to.
struct UpgradeSight {
    bool floor_linked;   // the upgrade goes with one floor
    bool floor_shown;    // the view shows a restaurant floor
    bool same_building;  // the shown floor is of the upgrade's building
    i32 floor_number;    // the shown floor's number
    bool walls_on;       // the view's wall mode is not 0
};
bool upgrade_shown(const UpgradeSight& sight, i32 storey);
