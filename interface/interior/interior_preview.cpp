// The interior catalogue's turning 3D preview of the chosen entry: a single
// item about its own centre, or a whole item set laid out on its footprint
// at floor height. Its own scene, view and two lights; the camera is backed
// off as far as the model still fills most of the box.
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
#include "engine/app/world_object.h"
#include "game/interior/item_preview.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "interface/interior/interior_panel.h"
#include "interface/lesson_window.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kPitch = 0.5235988f;  // 30 degrees
constexpr float kStartDistance = 100.0f;
// Starting distances for the camera fit, which only moves inward in steps of 5. A model that
// already reaches the wanted length at 300 or 200 is therefore seen from that starting distance.
constexpr float kItemFitFrom = 300.0f, kSetFitFrom = 200.0f;
constexpr float kNear = 8.0f, kFar = 16392.0f;
// In radians per millisecond: a full turn takes 2 pi / 0.0003, about 21 seconds.
constexpr float kTurnPerMs = 0.0003f;
// Dragging 400 pixels turns the view by one radian. The cap of about 170 degrees is met only by a
// movement of some 1187 pixels within one tick.
constexpr float kDragScale = 400.0f, kMaxDrag = 2.96705961227417f;
constexpr float kCellSize = 16.0f;
constexpr i32 kPreviewOwnerKind = 21;
constexpr u8 kLoop = 1;
// The preview box inside the panel.
constexpr i32 kBoxLeft = 19, kBoxTop = 43, kBoxRight = 106, kBoxBottom = 130;

// A missing definition or model counts as radius 0, so a set's sum can run over members without a
// model.
float model_radius(ActorDef* def) { return def && def->model ? def->model->radius : 0.0f; }

struct FitContext {
    View* view;
    float radius;
};

// The screen distance between the ends of the model's height at a camera
// distance.
i32 projected_height(void* context, float distance) {
    // The trial distance is written into the view's own camera and stays there. After the last
    // call of a fit the view stands at the distance tried last, and build_preview relies on this:
    // it ignores the returned distance and sets none itself.
    FitContext& c = *static_cast<FitContext*>(context);
    CameraParams camera;
    c.view->get_camera(&camera);
    camera.distance = distance;
    c.view->set_camera(&camera);
    // The measured line runs along z through the origin, one radius up and one down. For a set the
    // radius is the sum over its members, so the line is longer than any single member needs.
    const D3DVECTOR low{0.0f, 0.0f, -c.radius}, high{0.0f, 0.0f, c.radius};
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float depth = 0.0f;
    c.view->project_point(&low, &x1, &y1, &depth);
    c.view->project_point(&high, &x2, &y2, &depth);
    const float dx = float(x2 - x1), dy = float(y2 - y1);
    return i32(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

// May be run again: the scene, view and actor list are made only the first time, while the
// viewport and camera are set on each call. A repeat thus moves the box to the panel's present
// left and top and puts the camera back to its starting distance and pitch.
void InteriorPanel::create_preview() {
    if (!preview_scene) {
        preview_scene = mem_new<Scene>();
        preview_scene->init();
        preview_view = mem_new<View>();
        preview_view->init();
        preview_actors = mem_new<ActorList>();
    }
    preview_view->set_viewport(&screen_surface, &depth_surface, left + kBoxLeft, top + kBoxTop, left + kBoxRight,
                               top + kBoxBottom);
    preview_view->set_depth_params(kNear, kFar, kFar);
    preview_view->set_clear(0, 1, 0);
    preview_view->set_scene(preview_scene);
    CameraParams camera;
    camera.init();
    camera.pitch = kPitch;
    camera.distance = kStartDistance;
    preview_view->set_camera(&camera);
}

// preview_scene stands for all three objects, so a second call does nothing. The actors are
// dropped first, while the scene and the list they are registered in still exist, and the view is
// freed before the scene it shows.
void InteriorPanel::free_preview() {
    if (!preview_scene) return;
    clear_preview();
    mem_delete(preview_actors);
    preview_view->free();
    mem_delete(preview_view);
    preview_scene->free();
    mem_delete(preview_scene);
    preview_actors = nullptr;
    preview_view = nullptr;
    preview_scene = nullptr;
}

// Sets the scene's bounds and puts in its two lights. clear_preview clears the scene without
// adding lights, so this has to run again before a later model is lit.
void InteriorPanel::reset_preview_scene() {
    if (!preview_scene) return;
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    preview_scene->clear(&bounds);
    if (SceneLight* sun = preview_scene->add_light()) {
        sun->set_kind(SceneLight::KIND_DIRECTIONAL);
        sun->heading = sun->pitch = kPi / 4.0f;
        sun->intensity = 1.0f;
        sun->color = ColorRGBA{255, 255, 255, 255};
        sun->mark_changed();
    }
    if (SceneLight* ambient = preview_scene->add_light()) {
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->intensity = 1.0f;
        ambient->color = ColorRGBA{170, 170, 170, 170};
        ambient->mark_changed();
    }
}

namespace {

// Removes one preview actor with its binding.
void drop_actor(Scene* scene, ActorList* list, Actor*& actor) {
    // An empty slot is accepted, which set members without a model rely on. The caller's pointer
    // is taken by reference and nulled at the end, so dropping the same slot twice does no harm.
    if (!actor) return;
    item_preview_list.set(actor, nullptr);
    actor->owner = nullptr;
    // The scene lets go of the actor before its list entry is removed, and list_index is read
    // while the actor still exists.
    scene->remove_actor(actor);
    list->remove(actor->list_index);
    actor = nullptr;
}

// Gives null when the item has no information or model, or the list yields no actor, so each
// caller tests the result. The actor's owner becomes the preview record that item_preview_list
// keeps for it; drop_actor undoes both links.
Actor* add_actor(Scene* scene, ActorList* list, ItemInfo* info) {
    ActorDef* model = info ? info->get_model() : nullptr;
    if (!model) return nullptr;
    Actor* actor = list->get(list->add(model));
    if (!actor) return nullptr;
    ItemPreview* preview = item_preview_list.set(actor, info);
    preview->kind = kPreviewOwnerKind;
    actor->owner = preview;
    actor->visible = 1;
    scene->add_actor(actor);
    return actor;
}

void play_idle(Actor* actor, AnimDef* set) {
    // Action 0 is played in a loop. An actor without an animation set simply stands still.
    if (set) actor->play_animation(set, get_action_anim_name(0, kPreviewOwnerKind, actor, set), 0, kLoop, 0, 0.0f);
}

}  // namespace

void InteriorPanel::build_preview() {
    if (!entry_sel || !preview_actors) return;
    drop_actor(preview_scene, preview_actors, preview_actor);
    for (i32 i = 0; i < set_actor_count && i < kMaxSetActors; ++i)
        drop_actor(preview_scene, preview_actors, set_actors[i]);
    set_actor_count = 0;
    const i16 category = category_kind();
    // The old actors are already gone here, so for these two categories the box stays empty.
    if (category == CATEGORY_ROOM_RAW || category == CATEGORY_RAW) return;
    FitContext fit{preview_view, 0.0f};
    if (category == CATEGORY_FURNITURE) {
        SetInfo* set = interior_set(entry_number());
        if (!set) return;
        const i32 members = set->item_count < kMaxSetActors ? set->item_count : kMaxSetActors;
        ItemInfo* first = item_res.get_info(set->items[0].item);
        // The first member decides for the whole set: without its model nothing is shown. Later
        // members without one are merely left out.
        if (!first || !first->get_model()) return;
        // The radii are added up: members of 10, 6 and 6 are fitted as one model of radius 22.
        for (i32 i = 0; i < members; ++i)
            if (ItemInfo* member = item_res.get_info(set->items[i].item))
                fit.radius += model_radius(member->get_model());
        fit_radius = fit.radius;
        fit_start = kSetFitFrom;
        fit_preview_distance(kSetFitFrom, projected_height, &fit, &fit_steps);
        // Counts the slots, not the actors made. A member without an actor leaves its slot null,
        // and the count must still reach past it so that later members are dropped next time.
        set_actor_count = i16(members);
        for (i32 i = 0; i < members; ++i) {
            const SetItem& m = set->items[i];
            ItemInfo* info = item_res.get_info(m.item);
            Actor* actor = add_actor(preview_scene, preview_actors, info);
            if (!actor) continue;
            // The member's middle in cells, then moved so that the set's footprint is centred on
            // the origin. In a set 4 cells wide, a member at x 0 and 1 cell wide has its middle at
            // 0.5, giving (0.5 - 2) * 16 = -24.
            const float x = float(info->get_width(m.direction)) / 2.0f + float(m.x);
            const float y = float(info->get_depth(m.direction)) / 2.0f + float(m.y);
            actor->set_position_xyz((x - float(set->width) / 2.0f) * kCellSize,
                                    (y - float(set->depth) / 2.0f) * kCellSize, 0.0f);
            D3DMATRIX turn;
            // Directions count eighths of a turn: direction 2 is 90 degrees.
            matrix_rotation_z(&turn, float(m.direction) * kPi / 4.0f);
            actor->set_orientation(turn);
            play_idle(actor, actor->anim);
            set_actors[i] = actor;
        }
        return;
    }
    ItemInfo* info = item_res.get_info(entry_number());
    ActorDef* model = info ? info->get_model() : nullptr;
    if (!model) return;
    fit.radius = fit_radius = model_radius(model);
    fit_start = kItemFitFrom;
    fit_preview_distance(kItemFitFrom, projected_height, &fit, &fit_steps);
    CameraParams camera;
    preview_view->get_camera(&camera);
    // The model's centre is moved to the origin below, so the camera must aim at height 0 for the
    // item to turn about its own middle.
    camera.target.z = 0.0f;
    preview_view->set_camera(&camera);
    Actor* actor = add_actor(preview_scene, preview_actors, info);
    if (!actor) return;
    const D3DVECTOR centre = model->model ? model->model->center : D3DVECTOR{0.0f, 0.0f, 0.0f};
    actor->set_position_xyz(-centre.x, -centre.y, -centre.z);
    // The item's own animation is looked up only for an actor that brought none along.
    if (!actor->anim && info->animation[0]) {
        i16 record = 0, index = 0;
        actor->anim = animation_res.find(info->animation, &record, &index, 1);
    }
    play_idle(actor, actor->anim);
    preview_actor = actor;
}

void InteriorPanel::clear_preview() {
    if (!preview_scene) return;
    drop_actor(preview_scene, preview_actors, preview_actor);
    for (i32 i = 0; i < set_actor_count && i < kMaxSetActors; ++i)
        drop_actor(preview_scene, preview_actors, set_actors[i]);
    set_actor_count = 0;
    preview_scene->clear(nullptr);
}

void InteriorPanel::turn_preview(u32 elapsed_ms) {
    // For a set, testing the first slot is enough, because build_preview places nothing when the
    // first member has no model.
    if (!preview_view || (!preview_actor && !set_actors[0])) return;
    CameraParams camera;
    preview_view->get_camera(&camera);
    // The camera circles and the actors stay put, so a set turns as one piece. A tick of 50 ms
    // takes 0.015 radians off the heading.
    camera.heading -= float(elapsed_ms) * kTurnPerMs;
    preview_view->set_camera(&camera);
}

bool InteriorPanel::drag_preview() {
    if (!preview_view || !input_device.left_held) return false;
    const i32 x = input_device.x, y = input_device.y;
    // The box's edges do not count as inside. A press inside returns true even with no entry
    // chosen, so the caller can treat the mouse as taken.
    if (x <= left + kBoxLeft || x >= left + kBoxRight || y <= top + kBoxTop || y >= top + kBoxBottom) return false;
    if (entry_sel) {
        // The turn follows the mouse's movement of the tick.
        float dx = float(input_device.dx) / kDragScale;
        if (dx > kMaxDrag) dx = kMaxDrag;
        if (dx < -kMaxDrag) dx = -kMaxDrag;
        CameraParams camera;
        preview_view->get_camera(&camera);
        camera.heading -= dx;
        preview_view->set_camera(&camera);
    }
    return true;
}

void InteriorPanel::render_preview() {
    if (tutorial_lesson::lesson_under_option_menu()) return;
    if (preview_view && preview_view->is_valid()) preview_view->render(1);
}
