#pragma once
// A small turning 3D preview of catalogue models for the detail panels: its
// own scene with a white sun and a white ambient light, a view drawn into a
// screen rectangle over the panel, and the actors of the shown models, each
// bound to its item definition. The camera backs off as far as the models
// still fill the wanted share of the box.
#include "engine/base/types.h"

class Actor;
class ActorDef;
class ActorList;
class Scene;
class View;
struct ItemInfo;

class ModelPreview {
public:
    static constexpr i32 kMaxActors = 16;

    // How the camera backs off: from `start` down by `step` (not below
    // `closest`) until the projected height of a sphere of `size` over
    // `base` pixels reaches `ratio`. The target's height is `target_z`,
    // set before the steps, or after them with `target_after`.
    struct Fit {
        float size = 0.0f, start = 300.0f, base = 115.0f, ratio = 0.9f, target_z = 0.0f;
        float step = 5.0f, closest = 20.0f;
        bool target_after = false;
    };

    void create();
    void free();
    void set_rect(i32 x1, i32 y1, i32 x2, i32 y2);
    // Empties the scene and lights it again.
    void reset();
    // Removes the actors and their bindings.
    void clear();
    // An actor of the item's model at the position, turned to the direction
    // (0..7 in eighths); null when the model cannot be found.
    Actor* add(ItemInfo* info, float x, float y, float z, i32 direction);
    // An actor of any model at the position, bound to no item.
    Actor* add_model(ActorDef* model, float x, float y, float z);
    // Fits the camera on a size from `start` down by 5 (not below 20) until
    // the projected size over `base` reaches `ratio`; answers the steps.
    i32 fit(float size, float start, float base, float ratio, float target_z);
    i32 fit(const Fit& how);
    // Turns by the elapsed time at the given pitch while actors exist.
    void turn(u32 elapsed_ms, float pitch);
    // While the left button is held strictly inside the box: turns by the
    // mouse's movement and answers true.
    bool drag();
    // While the left button is held strictly inside the box: turns and tilts
    // the camera by the cursor's distance from where the button went down,
    // the pitch kept within the bounds; answers true.
    bool drag_from_press(float min_pitch, float max_pitch);
    // Turns every actor by `by` radians of heading, all to the first's.
    void spin(float by);
    void render();
    float radius_of(ItemInfo* info) const;

    Scene* scene = nullptr;
    View* view = nullptr;
    ActorList* actors = nullptr;
    Actor* shown[kMaxActors] = {};
    i32 count = 0;
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
