#pragma once
// A small turning 3D preview of catalogue models for the detail panels: its
// own scene with a white sun and a white ambient light, a view drawn into a
// screen rectangle over the panel, and the actors of the shown models, each
// bound to its item definition. The camera backs off as far as the models
// still fill the wanted share of the box.
#include "engine/base/types.h"

class Actor;
class ActorList;
class Scene;
class View;
struct ItemInfo;

class ModelPreview {
public:
    static constexpr i32 kMaxActors = 16;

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
    // Fits the camera on a size from `start` down by 5 (not below 20) until
    // the projected size over `base` reaches `ratio`; answers the steps.
    i32 fit(float size, float start, float base, float ratio, float target_z);
    // Turns by the elapsed time at the given pitch while actors exist.
    void turn(u32 elapsed_ms, float pitch);
    // While the left button is held strictly inside the box: turns by the
    // mouse's movement and answers true.
    bool drag();
    void render();
    float radius_of(ItemInfo* info) const;

    Scene* scene = nullptr;
    View* view = nullptr;
    ActorList* actors = nullptr;
    Actor* shown[kMaxActors] = {};
    i32 count = 0;
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
