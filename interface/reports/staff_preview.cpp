// The uniforms tab's staff previews.
#include "interface/reports/staff_preview.h"

#include "engine/app/world_object.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_constants.h"

namespace {

constexpr float kNear = 8.0f, kFar = 16392.0f;
constexpr float kTargetHeight = 38.5f, kHeading = 20.5f, kDistance = 107.0f;
constexpr i32 kHeadBone = 1;
constexpr u8 kLoop = 1;
// The idle animations by pose: 1 and 2 a man's, 4 and 5 a woman's.
constexpr const char* kIdleNames[] = {nullptr, "Server_IdleA", "Server_IdleB", nullptr, "Server_IdleD", "Server_IdleE"};
constexpr i32 kIdleAction = 10;

// The owners of the preview's actors: models that animate on the real-time
// clock, so that the staff stand idle while the game is paused.
Object preview_owner;

// One static object serves all the previews, so it outlives each actor that points to it.
Object* real_time_owner() {
    preview_owner.kind = OWNER_NONE;
    return &preview_owner;
}

}  // namespace

// Sets up the empty scene, the view and the camera only. A person appears after `prepare`,
// `choose_appearance` and `build`.
StaffPreview::StaffPreview(PreviewRect rect, i16 staff_kind) : kind(staff_kind) {
    scene = mem_new<Scene>();
    scene->init();
    view = mem_new<View>();
    actors = mem_new<ActorList>();
    if (!view || !actors) error.mem_exhausted();
    view->init();
    view->set_clear(0, 1, 0);
    view->set_viewport(&screen_surface, &depth_surface, rect.x1, rect.y1, rect.x2, rect.y2);
    view->set_depth_params(kNear, kFar, kFar);
    view->set_scene(scene);
    CameraParams camera;
    // The defaults come first; the three values after them are the preview's own.
    camera.init();
    camera.target.z = kTargetHeight;
    camera.heading = kHeading;
    camera.distance = kDistance;
    view->set_camera(&camera);
}

StaffPreview::~StaffPreview() {
    // The actors go first, while the scene and the list they must be taken out of still exist. The
    // view is freed before the scene it looks at.
    clear();
    mem_delete(actors);
    view->free();
    mem_delete(view);
    scene->free();
    mem_delete(scene);
}

void StaffPreview::prepare() {
    // The flag keeps repeated calls from wiping the scene and the person in it; `clear` resets it.
    if (prepared) return;
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    scene->clear(&bounds);
    if (SceneLight* light = scene->add_light()) {
        light->set_kind(SceneLight::KIND_AMBIENT);
        light->intensity = 1.0f;
        light->color = ColorRGBA{255, 255, 255, 255};
        light->mark_changed();
    }
    prepared = 1;
}

// Takes the pointer by reference so that the member itself becomes null. The node is unhooked from
// its parent before the actor leaves the scene and the list.
void StaffPreview::remove(Actor*& actor) {
    if (!actor) return;
    if (TransformNode* node = actor->get_node()) node->set_parent(nullptr);
    scene->remove_actor(actor);
    actors->remove(actor->list_index);
    actor = nullptr;
}

void StaffPreview::clear() {
    if (!prepared) return;
    // The head goes before the body because its node hangs on a bone of the body's mesh.
    remove(head);
    remove(body);
    scene->clear(nullptr);
    prepared = 0;
}

void StaffPreview::render() {
    if (view->is_valid()) view->render(1);
}

UnitAppearance StaffPreview::choose_appearance(i16 new_uniform, u8 new_gender) {
    // A missing actor counts as a change, so an empty preview gets a full new look even when both
    // arguments are 0. The uniform, gender and pose are stored at once, before `build` is called.
    bool uniform_changed = !body, gender_changed = !head;
    if (new_uniform != 0 && new_uniform != uniform) {
        uniform = new_uniform;
        uniform_changed = true;
    }
    if (new_gender != 0 && new_gender != gender) {
        gender = new_gender;
        gender_changed = true;
    }
    // A man gets pose 1 or 2 and a woman 4 or 5, matching the slots of kIdleNames.
    if (gender_changed) pose = i16((gender == MALE ? 1 : 4) + misc.random(2));

    UnitAppearance look;
    look.clear();
    const Uniform* u = uniform >= 1 && uniform <= uniform_res.count ? uniform_res.get(uniform) : nullptr;
    if (uniform_changed || gender_changed)
        look.body_model = u ? u->model_for_gender(gender) : 0;
    else
        look.body_model = body_model_shown;
    const ModelBody* b = model_res.body(look.body_model);
    // The look goes back without a body model, which `refresh_previews` takes as the sign to try
    // the other gender.
    if (!b) return look;
    if (gender_changed) {
        // A head of the body's class and job, at random; none when no head fits.
        i32 candidates = 0;
        for (i32 n = 1; n <= model_res.head_count; ++n)
            if (const ModelHead* h = model_res.head(n); h->model_class == b->model_class && h->job == b->job)
                ++candidates;
        // The first pass counts the fitting heads and the second walks to the chosen one. With
        // three candidates and a pick of 2, two matches count it down to 0 and the third is taken;
        // it then falls to -1, which ends the loop.
        i32 pick = candidates ? misc.random(candidates) : -1;
        for (i32 n = 1; n <= model_res.head_count && pick >= 0; ++n)
            if (const ModelHead* h = model_res.head(n); h->model_class == b->model_class && h->job == b->job)
                if (pick-- == 0) look.head_model = i16(n);
    } else {
        // With only the uniform changed the same head stays, so the preview remains the same
        // person.
        look.head_model = head_model_shown;
    }
    look.model_class = b->model_class;
    return look;
}

void StaffPreview::build(const UnitAppearance& look) {
    remove(head);
    // The body's animation goes on from where it is.
    const bool continuing = body != nullptr;
    // Must be read before the body is removed, as the start time is lost with the old actor.
    const i32 position = body ? body->anim_start : 0;
    remove(body);
    body_model_shown = look.body_model;
    head_model_shown = look.head_model;
    ModelBody* b = model_res.body(look.body_model);
    ActorDef* body_def = b ? b->get_actor_def() : nullptr;
    // Without a body no head is added either, and `shows_person` stays false.
    if (!body_def) return;
    body = actors->get(actors->add(body_def));
    if (!body) return;
    body->owner = real_time_owner();
    if (!body->anim)
        if (const ModelClass* c = model_res.model_class(b->model_class); c && c->anim_record)
            body->anim = animation_res(c->anim_record);
    if (AnimDef* set = body->anim) {
        const char* name = pose >= 1 && pose <= 5 ? kIdleNames[pose] : nullptr;
        // A pose without a name, or a name this animation set lacks, falls back to the set's idle
        // action.
        if (!name || set->find_animation_number(name, 0, nullptr) == 0)
            name = get_action_anim_name(kIdleAction, ACTION_KIND_PERSON_A, body, set);
        i32 start = position;
        if (!continuing) {
            // A fresh preview starts somewhere in its idle loop.
            const i32 n = set->find_animation_number(name, 0, nullptr);
            const AnimRecord* r = n ? set->get_animation(n, 0) : nullptr;
            const i32 length = r ? i32(r->end - r->start) : 0;
            // Moves the start back by less than one loop, so the previews do not all move in step.
            // With the clock at 5000, a length of 300 and a draw of 120, it starts at 4880.
            start = body->clock_now() - (length > 0 ? misc.random(length) : 0);
        }
        body->play_animation(set, name, start, kLoop, 0, 0.0f);
    }
    scene->add_actor(body);
    body->visible = 1;

    ModelHead* h = model_res.head(look.head_model);
    ActorDef* head_def = h ? h->get_actor_def() : nullptr;
    // The body is already in the scene, so a missing head leaves it standing without one.
    if (!head_def) return;
    head = actors->get(actors->add(head_def));
    if (!head) return;
    head->owner = real_time_owner();
    scene->add_actor(head);
    head->visible = 1;
    // The head on the body's head bone; a body without it carries the head
    // on the customers' head bone, and outside the mesh not at all.
    Plane* mesh = body->mesh;
    i32 bone = kHeadBone;
    // Bones count from 0, so a mesh with one node has no bone 1 and the other number is tried. It
    // is checked against the node count again before use.
    if (mesh && bone >= mesh->node_count) bone = unit_constants.customer_head_bone;
    if (mesh && mesh->nodes && bone >= 0 && bone < mesh->node_count) head->get_node()->set_parent(&mesh->nodes[bone]);
}
