// The figure of a member of staff or a job candidate in a panel's own
// scene: a whole-body model as one actor, or a body with its head hung on
// the body's head bone, playing an idle animation from a random point.
// The staff panel's portrait and the chef assignment panel's preview both
// show one.
#include "interface/staff/staff_figure.h"

#include <algorithm>

#include "engine/base/misc.h"
#include "engine/scene/view.h"
#include "engine/base/mem.h"
#include "engine/base/error.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "game/res/animation_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_constants.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace staff_figure {

namespace {
// The figure views' depth range.
constexpr float kNearClip = 8.0f, kFarClip = 16392.0f;
}  // namespace

namespace {

constexpr u8 kLoopAnimation = 1;
// The light comes from 10 degrees right of the camera and 35 above: the
// face lit, with some shape.
constexpr float kLightTurn = 0.17453292f, kLightPitch = 0.61086524f;
constexpr i32 kHeadBoneId = 1;
constexpr i32 kMale = 1;
// The idle actions of a figure: whole-body or body, by gender.
constexpr i32 kUniqueMaleIdle = 3, kUniqueFemaleIdle = 4, kBodyMaleIdle = 5, kBodyFemaleIdle = 6;
constexpr float kCustomHeadOffset = 1.0f;
constexpr ColorBGRA kOpaqueWhite{255, 255, 255, 255};

Actor* add_figure_actor(Scene& scene, ActorList& list, ActorDef* def) {
    if (!def) return nullptr;
    Actor* actor = list.get(list.add(def));
    if (!actor) return nullptr;
    // The model's own colours: no tint, no fade.
    actor->set_color_override(0, kOpaqueWhite);
    scene.add_actor(actor);
    actor->visible = 1;
    return actor;
}

// The body's node the head hangs on: its bone of id 1, or, when its tree has
// no such bone, the table's fallback index; -1 when neither lies in the mesh.
i32 head_node_index(const Actor& body, bool chef_page) {
    const Plane* mesh = body.mesh;
    const i32 nodes = mesh && mesh->nodes ? i32(mesh->node_count) : 0;
    const Model3d* model = body.def ? body.def->model : nullptr;
    const BoneTree* tree = model ? model->bone_tree : nullptr;
    const i32 found = tree ? tree->find_bone(kHeadBoneId) : BoneTree::kNone;
    if (found != BoneTree::kNone) return found >= 0 && found < nodes ? found : -1;
    const i32 fallback = chef_page ? unit_constants.chef_head_bone : unit_constants.customer_head_bone;
    return fallback >= 0 && fallback < nodes ? fallback : -1;
}

void play_idle(Actor* actor, i32 model_class, bool unique) {
    if (!actor->anim) {
        const ModelClass* c = model_res.model_class(model_class);
        if (c && c->anim_record) actor->anim = animation_res(c->anim_record);
        return;
    }
    const bool male = unit_model_gender(model_class) == kMale;
    const i32 code = unique ? (male ? kUniqueMaleIdle : kUniqueFemaleIdle) : (male ? kBodyMaleIdle : kBodyFemaleIdle);
    AnimDef* set = actor->anim;
    const char* name = get_action_anim_name(code, ACTION_KIND_LOOSE, actor, set);
    const AnimDef::Found found = set->find_animation(name, u8(ACTION_KIND_LOOSE), actor);
    const AnimRecord* record = found.number ? set->get_animation(found.number, found.part) : nullptr;
    const i32 length = record ? i32(record->end - record->start) : 0;
    // From a random point of the loop; never from before the clock's zero,
    // which would hold the first pose until the clock got there.
    const i32 now = actor->clock_now();
    const i32 offset = std::min(length > 0 ? misc.random(length) : 0, std::max(now, 0));
    actor->play_animation(set, name, now - offset, kLoopAnimation, 0, 0.0f);
}

}  // namespace

Figure figure_of_record(const StaffInfo* s, bool chef_page) {
    Figure f;
    if (!s) return f;
    if (chef_page && s->head_model == 0) {
        f.unique = model_res.unique(s->body_model);
        return f;
    }
    f.body = model_res.body(s->body_model);
    f.head = s->head_model ? model_res.head(s->head_model) : nullptr;
    return f;
}

Figure figure_of_unit(i16 id, bool chef_page) {
    Figure f;
    Unit* u = id > 0 ? unit_array.get(id) : nullptr;
    if (!u || (chef_page && !u->as_chef())) return f;
    if (chef_page && u->is_unique_model_chef()) {
        f.unique = model_res.unique(u->look.unique_model);
        return f;
    }
    f.body = model_res.body(u->look.body_model);
    f.head = u->look.head_model ? model_res.head(u->look.head_model) : nullptr;
    return f;
}

// Takes the actor out of the scene and the list; a head leaves its bone first.
void drop_actor(Scene& scene, ActorList& list, Actor*& actor) {
    if (!actor) return;
    if (TransformNode* node = actor->get_node()) node->set_parent(nullptr);
    scene.remove_actor(actor);
    list.remove(actor->list_index);
    actor = nullptr;
}

void make_view(Scene& scene, View*& view, ActorList*& list, const FigureCamera& camera) {
    scene.reset();
    scene.init();
    if (!view) view = mem_new<View>();
    if (!list) list = mem_new<ActorList>();
    if (!view || !list) error.mem_exhausted();
    view->init();
    view->set_clear(0, 1, 0);
    view->set_depth_params(kNearClip, kFarClip, kFarClip);
    view->set_scene(&scene);
    CameraParams params;
    params.init();
    params.target = D3DVECTOR{camera.target_x, 0.0f, camera.height};
    params.heading = camera.heading;
    if (camera.pitch != FigureCamera::kOwnPitch) params.pitch = camera.pitch;
    params.distance = camera.distance;
    view->set_camera(&params);
}

void light_scene(Scene& scene, float camera_heading) {
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    scene.clear(&bounds);
    SceneLight* light = scene.add_light();
    if (!light) return;
    light->set_kind(SceneLight::KIND_DIRECTIONAL);
    light->intensity = 1.0f;
    light->color = ColorRGBA{255, 255, 255, 255};
    light->heading = camera_heading + kLightTurn;
    light->pitch = kLightPitch;
    light->mark_changed();
}

void drop(Scene& scene, ActorList& list, Actor*& body, Actor*& head) {
    drop_actor(scene, list, head);
    drop_actor(scene, list, body);
}

void build(Scene& scene, ActorList& list, const Figure& f, bool chef_page, Actor*& body, Actor*& head) {
    drop(scene, list, body, head);
    ActorDef* body_def = f.unique ? f.unique->get_actor_def() : f.body ? f.body->get_actor_def() : nullptr;
    body = add_figure_actor(scene, list, body_def);
    if (!body) return;
    play_idle(body, f.unique ? f.unique->model_class : f.body->model_class, f.unique != nullptr);
    if (!f.head || f.unique) return;
    head = add_figure_actor(scene, list, f.head->get_actor_def());
    if (!head) return;
    const i32 node = head_node_index(*body, chef_page);
    if (node >= 0 && head->get_node()) head->get_node()->set_parent(&body->mesh->nodes[node]);
    if (f.head->source == MODEL_FROM_CUSTOM) head->set_position_xyz(kCustomHeadOffset, 0.0f, 0.0f);
}

}  // namespace staff_figure
