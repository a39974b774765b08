// The detail panels' turning preview of item models.
#include "interface/model_preview.h"

#include <algorithm>
#include <cmath>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/interior/item_preview.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"

namespace {

// Keeps a private scene, view and actor list to show item models turning inside a screen
// rectangle. The models stand in the scene, while fit, turn and both drags work on the view's
// camera: each reads it, changes distance, heading or pitch, and sets it again. create() must come
// first, then set_rect() and reset(), which empties and lights the scene, then the adds, and fit()
// once the viewport is known. The shown array and its count tie the actors to the scene, the list
// and the item bindings, so clear() can undo all of them.
constexpr float kPi = 3.14159265f;
constexpr float kNear = 8.0f, kFar = 16392.0f;
constexpr float kStartPitch = kPi / 6.0f, kStartDistance = 100.0f;
// Mouse pixels over kDragScale give radians: 40 pixels turn by 0.1. kMaxDrag caps one call's turn
// just under half a circle.
constexpr float kTurnPerMs = 0.0003f, kDragScale = 400.0f, kMaxDrag = 2.967f;
constexpr float kStep = 5.0f, kClosest = 20.0f;
constexpr i32 kPreviewOwnerKind = 21;
constexpr u8 kLoop = 1;

}  // namespace

void ModelPreview::create() {
    if (scene) return;
    scene = mem_new<Scene>();
    scene->init();
    view = mem_new<View>();
    view->init();
    actors = mem_new<ActorList>();
    view->set_depth_params(kNear, kFar, kFar);
    view->set_clear(0, 1, 0);
    view->set_scene(scene);
    CameraParams camera;
    camera.init();
    camera.pitch = kStartPitch;
    camera.distance = kStartDistance;
    view->set_camera(&camera);
}

// Actors go first because clear() still needs the scene and the list, and the view goes before the
// scene it was given. The null pointers let create() run again and keep the other methods' guards
// true.
void ModelPreview::free() {
    if (!scene) return;
    clear();
    mem_delete(actors);
    view->free();
    mem_delete(view);
    scene->free();
    mem_delete(scene);
    actors = nullptr;
    view = nullptr;
    scene = nullptr;
}

void ModelPreview::set_rect(i32 left, i32 top, i32 right, i32 bottom) {
    x1 = left, y1 = top, x2 = right, y2 = bottom;
    // Before create() the rectangle is only stored, and create() does not pass it on, so the
    // viewport needs a call made after it.
    if (view) view->set_viewport(&screen_surface, &depth_surface, x1, y1, x2, y2);
}

void ModelPreview::reset() {
    if (!scene) return;
    // Runs before the scene is emptied, so that shown keeps no actor from the old contents.
    clear();
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    scene->clear(&bounds);
    if (SceneLight* sun = scene->add_light()) {
        sun->set_kind(SceneLight::KIND_DIRECTIONAL);
        sun->heading = sun->pitch = kPi / 4.0f;
        sun->intensity = 1.0f;
        sun->color = ColorRGBA{255, 255, 255, 255};
        sun->mark_changed();
    }
    if (SceneLight* ambient = scene->add_light()) {
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->intensity = 1.0f;
        ambient->color = ColorRGBA{255, 255, 255, 255};
        ambient->mark_changed();
    }
}

void ModelPreview::clear() {
    for (i32 i = 0; i < count; ++i) {
        Actor* actor = shown[i];
        if (!actor) continue;
        // The binding and owner are dropped while the actor is still in the list; the list entry
        // goes last.
        item_preview_list.set(actor, nullptr);
        actor->owner = nullptr;
        scene->remove_actor(actor);
        actors->remove(actor->list_index);
        shown[i] = nullptr;
    }
    count = 0;
}

Actor* ModelPreview::add_model(ActorDef* model, float x, float y, float z) {
    // A full preview refuses the model before an actor is made, so shown cannot overflow.
    if (!model || !actors || count >= kMaxActors) return nullptr;
    Actor* actor = actors->get(actors->add(model));
    if (!actor) return nullptr;
    actor->visible = 1;
    actor->set_position_xyz(x, y, z);
    scene->add_actor(actor);
    shown[count++] = actor;
    return actor;
}

Actor* ModelPreview::add(ItemInfo* info, float x, float y, float z, i32 direction) {
    Actor* actor = add_model(info ? info->get_model() : nullptr, x, y, z);
    // A null info ends here too, since it yields no model; info can be used freely below.
    if (!actor) return nullptr;
    ItemPreview* preview = item_preview_list.set(actor, info);
    preview->kind = kPreviewOwnerKind;
    actor->owner = preview;
    D3DMATRIX turn;
    // Each direction is 45 degrees: 2 gives pi/2, a quarter turn about the vertical axis.
    matrix_rotation_z(&turn, float(direction) * kPi / 4.0f);
    actor->set_orientation(turn);
    // The item's named animation is only a fallback for an actor that came without one.
    if (!actor->anim && info->animation[0]) {
        i16 record = 0, index = 0;
        actor->anim = animation_res.find(info->animation, &record, &index, 1);
    }
    if (actor->anim)
        actor->play_animation(actor->anim, get_action_anim_name(0, kPreviewOwnerKind, actor, actor->anim), 0, kLoop, 0,
                              0.0f);
    return actor;
}

float ModelPreview::radius_of(ItemInfo* info) const {
    ActorDef* model = info ? info->get_model() : nullptr;
    return model && model->model ? model->model->radius : 0.0f;
}

// Step 5, closest 20 and target_after false come from Fit's defaults.
i32 ModelPreview::fit(float size, float start, float base, float ratio, float target_z) {
    return fit(Fit{.size = size, .start = start, .base = base, .ratio = ratio, .target_z = target_z});
}

i32 ModelPreview::fit(const Fit& how) {
    if (!view) return 0;
    CameraParams camera;
    view->get_camera(&camera);
    if (!how.target_after) camera.target = D3DVECTOR{0.0f, 0.0f, how.target_z};
    const D3DVECTOR low{0.0f, 0.0f, -how.size}, high{0.0f, 0.0f, how.size};
    i32 steps = 0;
    // Moves the camera nearer, with the last step shortened to land on closest: start 32, step 5
    // and closest 20 try 32, 27, 22 and 20, so at most four steps. A size of 0 projects both
    // points to one pixel and, with a positive ratio, runs to closest.
    for (float d = how.start;; d = d - how.step < how.closest ? how.closest : d - how.step) {
        camera.distance = d;
        view->set_camera(&camera);
        i32 ax = 0, ay = 0, bx = 0, by = 0;
        float depth = 0.0f;
        view->project_point(&low, &ax, &ay, &depth);
        view->project_point(&high, &bx, &by, &depth);
        ++steps;
        const float length = std::sqrt(float((bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
        if (length / how.base >= how.ratio || d <= how.closest) break;
    }
    // The distance was measured with the old target; moving it now shifts the picture without
    // changing that distance.
    if (how.target_after) {
        camera.target = D3DVECTOR{0.0f, 0.0f, how.target_z};
        view->set_camera(&camera);
    }
    return steps;
}

// The pitch replaces the camera's own, while the heading adds up over calls: 1000 ms turn it by
// 0.3 radians.
void ModelPreview::turn(u32 elapsed_ms, float pitch) {
    if (!view || !count) return;
    CameraParams camera;
    view->get_camera(&camera);
    camera.pitch = pitch;
    camera.heading -= float(elapsed_ms) * kTurnPerMs;
    view->set_camera(&camera);
}

bool ModelPreview::drag() {
    if (!view || !input_device.left_held) return false;
    const i32 x = input_device.x, y = input_device.y;
    if (x <= x1 || x >= x2 || y <= y1 || y >= y2) return false;
    float dx = float(input_device.dx) / kDragScale;
    if (dx > kMaxDrag) dx = kMaxDrag;
    if (dx < -kMaxDrag) dx = -kMaxDrag;
    CameraParams camera;
    view->get_camera(&camera);
    camera.heading -= dx;
    view->set_camera(&camera);
    return true;
}

bool ModelPreview::drag_from_press(float min_pitch, float max_pitch) {
    if (!view || !input_device.left_held) return false;
    const i32 x = input_device.x, y = input_device.y;
    if (x <= x1 || x >= x2 || y <= y1 || y >= y2) return false;
    // The offset is from the press point, not the last call, and is applied to the current heading
    // each time, so a cursor held still away from that point keeps turning the camera.
    const float dx = std::clamp(float(input_device.left_button.press_x - x) / kDragScale, -kMaxDrag, kMaxDrag);
    const float dy = std::clamp(float(input_device.left_button.press_y - y) / kDragScale, -kMaxDrag, kMaxDrag);
    CameraParams camera;
    view->get_camera(&camera);
    camera.heading -= dx;
    camera.pitch = std::clamp(camera.pitch + dy, min_pitch, max_pitch);
    view->set_camera(&camera);
    return true;
}

void ModelPreview::spin(float by) {
    if (!count || !shown[0]) return;
    // The first actor's yaw sets the heading for all, so differing directions given to add() are
    // lost after one call.
    const float heading = shown[0]->get_yaw() + by;
    for (i32 i = 0; i < count; ++i)
        if (shown[i]) shown[i]->set_yaw(heading);
}

void ModelPreview::render() {
    if (view && view->is_valid()) view->render(1);
}
