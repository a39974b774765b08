// The staff panel's portrait: the member or job candidate the chef or staff
// page is about, as a small animated 3D figure in the panel's own scene,
// and the left frame around it, whose middle slice stretches with the
// panel's height. A figure is one actor (a whole-body model) or two (a body
// and its head on the body's head bone); every build starts by deleting the
// previous ones, so the actor list's slots are reused and never grow.
#include "interface/staff/staff_panel.h"

#include <algorithm>

#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/panel_hooks.h"
#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_constants.h"
#include "game/units/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace {

constexpr u8 kLoopAnimation = 1;
constexpr i32 kHeadBoneId = 1;
constexpr i32 kMale = 1;
// The idle actions of a figure: whole-body or body, by gender.
constexpr i32 kUniqueMaleIdle = 3, kUniqueFemaleIdle = 4, kBodyMaleIdle = 5, kBodyFemaleIdle = 6;
constexpr float kCustomHeadOffset = 1.0f;
constexpr ColorBGRA kOpaqueWhite{255, 255, 255, 255};
// The side frame: the picture's first 250 rows as they are, the next 30
// stretched by the panel's extra height, the last 32 below them; from x 8 to 214.
constexpr i32 kFrameX = 8, kFrameTop = 32, kFrameRight = 214;
constexpr i32 kTopRows = 250, kMiddleRows = 280, kAllRows = 312;

// What a portrait shows: a whole-body model, or a body with an optional head.
struct Figure {
    ModelUnique* unique = nullptr;
    ModelBody* body = nullptr;
    ModelHead* head = nullptr;
};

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

void ChefInfoPanel::reset_portrait() {
    release_portrait();
    const Box3 bounds{{-10.0f, -10.0f, -1000.0f}, {50000.0f, 50000.0f, 3000.0f}};
    portrait_scene.clear(&bounds);
    if (SceneLight* light = portrait_scene.add_light()) {
        light->set_kind(SceneLight::KIND_DIRECTIONAL);
        light->intensity = 1.0f;
        light->color = ColorRGBA{255, 255, 255, 255};
        light->mark_changed();
    }
}

i32 ChefInfoPanel::portrait_person() const {
    const bool chef_page = page == CHEF_PAGE;
    const bool hiring = action == HIRE;
    i32 id = chef_page ? chef_unit_id : staff_unit_id;
    if (hiring)
        id = (chef_page ? no_chef_candidate : no_staff_candidate) ? 0 : chef_page ? chef_candidate : staff_candidate;
    return (i32(page) << 20) | (i32(hiring) << 16) | (id & 0xFFFF);
}

void ChefInfoPanel::release_portrait() {
    if (portrait_actors) {
        drop_actor(portrait_scene, *portrait_actors, portrait_actor_2);
        drop_actor(portrait_scene, *portrait_actors, portrait_actor);
    }
    portrait_actor = portrait_actor_2 = nullptr;
    portrait_shown = -1;
    portrait_scene.clear(nullptr);
}

void ChefInfoPanel::build_portrait() {
    if (page == OVERVIEW_PAGE || !portrait_actors) return;
    city_view.stop_follow(false);
    following = 0;
    drop_actor(portrait_scene, *portrait_actors, portrait_actor_2);
    drop_actor(portrait_scene, *portrait_actors, portrait_actor);

    portrait_shown = portrait_person();
    const bool chef_page = page == CHEF_PAGE;
    if (page != CHEF_PAGE && page != STAFF_PAGE) return;
    Figure f;
    if (action == HIRE) {
        const bool none = chef_page ? no_chef_candidate : no_staff_candidate;
        if (!none) f = figure_of_record(staff_res.get(chef_page ? chef_candidate : staff_candidate), chef_page);
    } else {
        f = figure_of_unit(chef_page ? chef_unit_id : staff_unit_id, chef_page);
    }

    ActorDef* body_def = f.unique ? f.unique->get_actor_def() : f.body ? f.body->get_actor_def() : nullptr;
    Actor* body = add_figure_actor(portrait_scene, *portrait_actors, body_def);
    if (!body) return;
    portrait_actor = body;
    play_idle(body, f.unique ? f.unique->model_class : f.body->model_class, f.unique != nullptr);

    if (!f.head || f.unique) return;
    Actor* head = add_figure_actor(portrait_scene, *portrait_actors, f.head->get_actor_def());
    if (!head) return;
    portrait_actor_2 = head;
    const i32 node = head_node_index(*body, chef_page);
    if (node >= 0 && head->get_node()) head->get_node()->set_parent(&body->mesh->nodes[node]);
    if (f.head->source == MODEL_FROM_CUSTOM) head->set_position_xyz(kCustomHeadOffset, 0.0f, 0.0f);
}

void ChefInfoPanel::render_portrait() {
    if (!shown || page == OVERVIEW_PAGE) return;
    if (game.tutorial_lesson != 0 && panels().in_game_menu_shown()) return;
    if (portrait_view && portrait_view->is_valid()) portrait_view->render(0);
}

void ChefInfoPanel::disp_side_frame(i32 extra) {
    const i16 x2 = i16(kFrameRight);
    canvas.put_bitmap(i16(kFrameX), i16(kFrameTop), "panelTp", set_panel,
                      {.src_y1 = 0, .src_y2 = kTopRows - 1, .right = x2, .bottom = i16(kFrameTop + kTopRows - 1)});
    canvas.put_bitmap(i16(kFrameX), i16(kFrameTop + kTopRows), "panelTp", set_panel,
                      {.src_y1 = kTopRows,
                       .src_y2 = kMiddleRows - 1,
                       .right = x2,
                       .bottom = i16(kFrameTop + kMiddleRows - 1 + extra)});
    canvas.put_bitmap(
        i16(kFrameX), i16(kFrameTop + kMiddleRows + extra), "panelTp", set_panel,
        {.src_y1 = kMiddleRows, .src_y2 = kAllRows - 1, .right = x2, .bottom = i16(kFrameTop + kAllRows - 1 + extra)});
    bound_x1 = kFrameX;
    bound_x2 = kFrameRight;
    bound_y1 = kFrameTop;
    bound_y2 = bottom_bar_y - 1;
}
