// The shared half of the two 3D views: the world actor list with the
// creation and deletion of world actors, unit following, screen points
// turned into points on planes, and picking the nearest model.
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/placeview/place_view.h"

#include <cstring>
#include <new>

#include "engine/app/world_object.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/math/vector.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/canvas.h"
#include "game/city/building.h"
#include "game/cityview/cam_man.h"
#include "game/city/decor.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/interior/item.h"
#include "game/interior/item_lights.h"
#include "game/roads/car2.h"
#include "game/interior/item_preview.h"
#include "game/interior/place_building.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/roads/road2.h"
#include "game/res/road_lane_res.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "game/cityview/view_callbacks.h"
#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace {

// Shading values that a world actor's materials take instead of the model's.
struct ShadingSwap {
    i32 from;
    i32 to;
};
constexpr ShadingSwap kShadingSwaps[] = {{0, 14}, {1, 14}, {10, 15}, {13, 19}};

i32 world_shading(i32 value) {
    for (const ShadingSwap& swap : kShadingSwaps)
        if (swap.from == value) return swap.to;
    return value;
}

// The owners whose models stand outdoors and take the daylight: the city's
// buildings, decor, cars, walkers, lamp posts and roads. Furniture and staff
// stay in their rooms' own light; lamps and traffic lights show their own.
constexpr i32 kOutdoorOwners[] = {
    OWNER_BUILDING, OWNER_PLACE_BUILDING,    OWNER_CAR,       OWNER_WALKER, OWNER_WALKER_HEAD,
    OWNER_DECOR,    OWNER_STREET_LIGHT_POLE, OWNER_ROAD_PIECE};

// The owners whose models never move nor change their shape once placed
// (a traffic light or a lamp post changes only its lamps' materials): their
// scene group may draw them from one merged copy.
constexpr i32 kStillOwners[] = {OWNER_DECOR, OWNER_STREET_LIGHT_POLE, OWNER_ROAD_PIECE, OWNER_TRAFFIC_LIGHT};

bool stands_still(i32 owner_kind) {
    for (i32 kind : kStillOwners)
        if (kind == owner_kind) return true;
    return false;
}

bool is_outdoor_owner(i32 owner_kind) {
    if (owner_kind >= OWNER_CAR_SIGNAL_FIRST && owner_kind <= OWNER_CAR_SIGNAL_LAST) return true;
    for (i32 kind : kOutdoorOwners)
        if (kind == owner_kind) return true;
    return false;
}

// What is kept for the next actor of its look when its owner is done with
// it: a pedestrian's body and head, a guest's or staff member's, a floor's
// items and what hands hold, and a car's body.
bool keeps_actors_of(i32 owner_kind) {
    return owner_kind == OWNER_WALKER || owner_kind == OWNER_WALKER_HEAD || owner_kind == OWNER_UNIT ||
           owner_kind == OWNER_UNIT_HEAD || owner_kind == OWNER_ITEM || owner_kind == OWNER_QUEUE1_ITEM ||
           owner_kind == OWNER_QUEUE2_ITEM || owner_kind == OWNER_CAR;
}

// An actor moved into a group may still be on its scene's flat list: it
// leaves both, so that neither keeps a pointer to it once it is freed.
void unlink_actor(Actor* actor) {
    Scene* in_scene = actor->group ? actor->group->scene : actor->scene;
    if (actor->group) actor->group->remove_actor(actor);
    if (in_scene) in_scene->remove_actor(actor);
}

// Asked for any pass but the first, the cull answers the last frame's result.
constexpr i32 kLastCullResult = 2;

bool mask_has(u32 mask, i32 value) { return (mask >> (u32(value) % 32u)) & 1u; }

}  // namespace

void BaseView::create_actor_list() {
    if (actors) return;
    actors = new (MEM_ALLOC(sizeof(ActorList))) ActorList();
}

void BaseView::destroy_actor_list() {
    if (!actors) return;
    // Normally the views have deleted their actors by now; any left leave
    // their groups and scenes first, so that none of those keeps a pointer
    // to a freed actor.
    for (i32 k = actors->count(); k >= 1; --k)
        if (Actor* actor = actors->get(k)) unlink_actor(actor);
    actors->clear();
    actors->~ActorList();
    MEM_DEL(actors);
    actors = nullptr;
}

i32 BaseView::camera_follow_unit(i32 unit_id, float distance, float pitch) {
    followed_unit = unit_id;
    follow_distance = distance;
    Unit* unit = unit_array.get(unit_id);
    if (!unit) {
        followed_unit = 0;
        return 0;
    }
    Floor* unit_floor = unit->get_floor();
    const void* shown = floor();
    if (!shown) return 0;
    if (this == &city_view && unit_floor != shown) {
        // The city view first switches to the unit's storey; the camera
        // moves from the next call on, once that storey is drawn.
        if (Firm* firm = unit_floor ? unit_floor->get_firm() : nullptr)
            for (i32 i = 1; i <= firm->floor_count(); ++i)
                if (firm->get_floor_id(i) == unit_floor->id) {
                    city_view.show_firm_floor(firm->id, i);
                    break;
                }
        return 1;
    }
    Actor* body = actors ? actors->get(unit->actor_id) : nullptr;
    if (!body || !view) return 1;
    float point[4];
    body->get_world_point(point, true);
    CameraParams camera = view->camera;
    camera.target = {point[0], point[1], point[2] + kFollowRaise};
    camera.pitch = pitch;
    camera.distance = follow_distance;
    if (std::memcmp(&camera, &view->camera, sizeof camera) != 0) view->set_camera(&camera);
    return 1;
}

bool BaseView::screen_segment(i32 sx, i32 sy, Segment* out) {
    if (!view) return false;
    i32 x = 0, y = 0;
    if (!view->from_target_coords(sx, sy, &x, &y)) return false;
    view->screen_to_ray(float(x), float(y), out);
    return true;
}

bool BaseView::screen_to_ground(i32 sx, i32 sy, float* x, float* y, float height) {
    Segment ray;
    float t = 0.0f;
    if (!screen_segment(sx, sy, &ray) || segment_cross_z(&t, &ray, height) != 1 || t < 0.0f || t > 1.0f) return false;
    D3DVECTOR p;
    segment_point_at(&p, &ray, t);
    *x = p.x;
    *y = p.y;
    return true;
}

bool BaseView::screen_to_x_plane(i32 sx, i32 sy, float x, float* y, float* z) {
    Segment ray;
    float t = 0.0f;
    if (!screen_segment(sx, sy, &ray) || segment_cross_x(&t, &ray, x) != 1 || t < 0.0f || t > 1.0f) return false;
    D3DVECTOR p;
    segment_point_at(&p, &ray, t);
    *y = p.y;
    *z = p.z;
    return true;
}

bool BaseView::screen_to_y_plane(i32 sx, i32 sy, float* x, float y, float* z) {
    Segment ray;
    float t = 0.0f;
    if (!screen_segment(sx, sy, &ray) || segment_cross_y(&t, &ray, y) != 1 || t < 0.0f || t > 1.0f) return false;
    D3DVECTOR p;
    segment_point_at(&p, &ray, t);
    *x = p.x;
    *z = p.z;
    return true;
}

bool BaseView::screen_to_plane(i32 sx, i32 sy, D3DVECTOR* point, const D3DXPLANE* plane) {
    Segment ray;
    float t = 0.0f;
    if (!screen_segment(sx, sy, &ray) || segment_intersect_plane(&t, &ray, plane) != 1 || t < 0.0f || t > 1.0f)
        return false;
    segment_point_at(point, &ray, t);
    return true;
}

Object* BaseView::pick_owner(i32 sx, i32 sy) {
    D3DVECTOR hit;
    Plane* mesh = pick_model(sx, sy, &hit, ~0u, ~0u);
    if (!mesh || mesh->owner_kind != MESH_OWNER_ACTOR) return nullptr;
    const Actor* actor = static_cast<const Actor*>(mesh->owner);
    return actor ? actor->owner : nullptr;
}

Plane* BaseView::pick_model(i32 sx, i32 sy, D3DVECTOR* hit, u32 mesh_kind_mask, u32 owner_kind_mask) {
    Scene* shown = scene();
    Segment ray;
    if (!shown || !screen_segment(sx, sy, &ray)) return nullptr;
    Plane* best = nullptr;
    float best_t = 0.0f;
    auto consider = [&](Plane* mesh) {
        float t = 0.0f;
        if (!mesh->intersect_ray(&t, &ray, 0)) return;
        if (!best || t < best_t) {
            best = mesh;
            best_t = t;
        }
    };
    for (i32 g = shown->group_count(); g >= 1; --g) {
        SceneGroup* group = shown->get_group(g);
        if (!group || !segment_intersects_box(&ray, &group->bounds)) continue;
        if (group->mesh && mask_has(mesh_kind_mask, group->mesh->kind) && group->mesh->is_ready())
            consider(group->mesh);
        for (Actor* actor = group->oldest_actor; actor; actor = actor->group_newer) {
            const i32 owner_kind = actor->owner ? actor->owner->kind : 0;
            Plane* mesh = actor->mesh;
            if (owner_kind == OWNER_ITEM_LIGHT_EFFECT || !mesh || !mask_has(mesh_kind_mask, mesh->kind) ||
                !mask_has(owner_kind_mask, owner_kind) || !actor->cull(view, kLastCullResult))
                continue;
            float point[4];
            actor->get_world_point(point, true);
            const Sphere sphere{D3DVECTOR{point[0], point[1], point[2]}, point[3]};
            if (!segment_intersects_sphere(&ray, &sphere)) continue;
            consider(mesh);
        }
    }
    if (best) segment_point_at(hit, &ray, best_t);
    return best;
}

bool BaseView::comes_and_goes(i32 owner_kind, Object* owner) {
    if (!owner || !keeps_actors_of(owner_kind)) return false;
    // Furniture is kept too, but only when the player takes it away.
    return owner_kind != OWNER_ITEM || static_cast<Item*>(owner)->as_seat_item() != nullptr;
}

bool BaseView::item_stays_put(Object* owner) {
    if (!owner) return true;
    Item* item = static_cast<Item*>(owner);
    return !item->as_seat_item() || (!item->as_food() && !item->as_beverage());
}

Actor* BaseView::add_actor(ActorDef* def, i32 owner_kind, Object* owner, bool build_new) {
    Scene* shown = scene();
    Actor* actor = actors->get(build_new ? actors->add_built(def) : actors->add(def));
    // A kept actor's mesh has its own arrays, sorted, and its device buffers.
    const bool kept = actors->last_origin() == ActorList::KEPT;
    actor->set_event_callback(actor_event_callback);
    actor->owner = owner;
    if (owner) owner->kind = owner_kind;
    // Set on every actor the list hands out, a reused one included. A
    // room's furniture stays where the player put it, and so does the
    // tableware laid at a place until a course replaces it: a piece moved,
    // recoloured or animated later draws itself (the merged copy checks each
    // frame), and one that joins a group takes a left place of the group's
    // merged copy that holds its very triangles, or makes the copy again.
    const bool still_furniture = owner_kind == OWNER_ITEM && item_stays_put(owner);
    actor->stays_put = stands_still(owner_kind) || still_furniture ? 1 : 0;
    if (shown) shown->add_actor(actor);
    if (Plane* mesh = actor->mesh) {
        if (mesh->shared) mesh->restore_arrays();
        for (i32 i = 0; i < mesh->material_count; ++i)
            mesh->materials[i].shade_mode = world_shading(mesh->materials[i].shade_mode);
        mesh->set_daylit(is_outdoor_owner(owner_kind) ? 1 : 0);
        mesh->invalidate(Plane::CHANGE_ALL);
        if (!kept) mesh->sort_triangles_by_material(1);
        // Its device buffers are made now, while the world is built, not in
        // the frame that first shows it (a building the turning camera
        // brings into view).
        mesh->upload();
    }
    // One built new for what comes and goes is made up to the room of the
    // list's looks with its build, which allocates anyway, not when it is
    // first taken back.
    if (!kept && actors->last_origin() == ActorList::BUILT && comes_and_goes(owner_kind, owner))
        actors->stock_held(actor->list_index);
    return actor;
}

void BaseView::free_view_and_camera() {
    if (cam_man) {
        cam_man->deinit();
        cam_man->~CamMan();
        MEM_DEL(cam_man);
        cam_man = nullptr;
    }
    if (view) {
        view->free();
        MEM_DEL(view);
        view = nullptr;
    }
}

void BaseView::flush_canvas() {
    if (canvas.can_render())
        canvas.render();
    else
        canvas.clear_batch();
}

void BaseView::delete_group_actors(SceneGroup* group) {
    for (Actor* a = group->oldest_actor; a; a = a->group_newer)
        if (a->get_node()) a->get_node()->set_parent(nullptr);
    while (Actor* a = group->oldest_actor) {
        delete_actor(a);
        // An actor outside the world actor list leaves the chain all the same.
        if (group->oldest_actor == a) group->remove_actor(a);
    }
}

void BaseView::delete_actor(Actor* actor) {
    if (actor->owner == &city_view.preview_arrow || actor->owner == &city_view.decor_preview_owner ||
        actor->owner == &city_view.block_owner || actor->owner == &city_view.street_light_owner)
        city_view.forget_actor(actor);
    if (actor->owner == &place_view.decor_preview_owner) place_view.forget_actor(actor);
    const i32 kind = actor->owner ? actor->owner->kind : OWNER_NONE;
    if (kind >= 1 && kind <= kMaxOwnerKind) {
        switch (kind) {
        case OWNER_ITEM: {
            Item* item = static_cast<Item*>(actor->owner);
            if (ItemWindowLight* window = item->as_window_light()) {
                if (window->effect_actor == actor->list_index) {
                    window->effect_actor = 0;
                    break;
                }
                // The light-effect model hangs on the light's actor: it goes first.
                if (Actor* effect = actors ? actors->get(window->effect_actor) : nullptr) delete_actor(effect);
                window->effect_actor = 0;
            }
            // The effect follows the actor: it goes first.
            remove_item_particles(item);
            if (ItemLight* lamp = item->as_light()) remove_lamp_lights(lamp, actor);
            if (item->actor == actor->list_index) item->actor = 0;
            break;
        }
        case OWNER_ITEM_PARTICLE:
            // An effect's actor belongs to its system, which goes with the item's actor.
            break;
        case OWNER_QUEUE1_ITEM:
        case OWNER_QUEUE2_ITEM: {
            // A held prop is an item of its own: its actor id goes, and its effect with it.
            Item* item = static_cast<Item*>(actor->owner);
            if (item->actor == actor->list_index) {
                remove_item_particles(item);
                item->actor = 0;
            }
            break;
        }
        case OWNER_ITEM_LIGHT_EFFECT: {
            Item* item = static_cast<Item*>(actor->owner);
            if (ItemWindowLight* window = item->as_window_light(); window && window->effect_actor == actor->list_index)
                window->effect_actor = 0;
            break;
        }
        case OWNER_ITEM_PREVIEW:
            item_preview_list.set(actor, nullptr);
            city_view.forget_actor(actor);
            place_view.forget_actor(actor);
            break;
        case OWNER_UNIT: {
            Unit* unit = static_cast<Unit*>(actor->owner);
            if (unit->actor_id == actor->list_index) unit->actor_id = 0;
            break;
        }
        case OWNER_UNIT_HEAD: {
            Unit::UnitHead* head = static_cast<Unit::UnitHead*>(actor->owner);
            if (head->actor == actor->list_index) head->actor = 0;
            break;
        }
        case OWNER_BUILDING: {
            Building* building = static_cast<Building*>(actor->owner);
            for (i32 i = 0; building->upgrade_actors && i < building->upgrades.count; ++i)
                if (building->upgrade_actors[i] == actor->list_index) building->upgrade_actors[i] = 0;
            break;
        }
        case OWNER_PLACE_BUILDING: {
            PlaceBuilding* building = static_cast<PlaceBuilding*>(actor->owner);
            if (building->actor == actor->list_index) building->actor = 0;
            break;
        }
        case OWNER_CAR: static_cast<Car2*>(actor->owner)->actor_id = 0; break;
        case OWNER_CAR_SIGNAL_FIRST:
        case OWNER_CAR_SIGNAL_FIRST + 1:
        case OWNER_CAR_SIGNAL_FIRST + 2:
        case OWNER_CAR_SIGNAL_FIRST + 3:
        case OWNER_CAR_SIGNAL_FIRST + 4:
        case OWNER_CAR_SIGNAL_FIRST + 5:
        case OWNER_CAR_SIGNAL_FIRST + 6:
        case OWNER_CAR_SIGNAL_FIRST + 7:
        case OWNER_CAR_SIGNAL_LAST: static_cast<Car2::CarSignal*>(actor->owner)->actor_id = 0; break;
        case OWNER_WALKER: {
            // The head hangs on the body's bones, which go with the body.
            Walker* w = static_cast<Walker*>(actor->owner);
            Actor* head = actors && w->head_actor_id >= 1 ? actors->get(w->head_actor_id) : nullptr;
            if (head && head->owner == &w->head) head->node->set_parent(nullptr);
            w->body_actor_id = 0;
            break;
        }
        case OWNER_WALKER_HEAD:
            if (Walker* w = walker_array.get(static_cast<WalkerHead*>(actor->owner)->walker_id)) w->head_actor_id = 0;
            break;
        case OWNER_DECOR: static_cast<Decor*>(actor->owner)->actor_index = 0; break;
        case OWNER_STREET_LIGHT_POLE:
        case OWNER_STREET_LIGHT_LAMP: {
            StreetLight* light = static_cast<StreetLight*>(actor->owner);
            if (light->model_actor_id == actor->list_index) light->model_actor_id = 0;
            if (light->glow_actor_id == actor->list_index) light->glow_actor_id = 0;
            break;
        }
        case OWNER_TRAFFIC_LIGHT: static_cast<TrafficLight2*>(actor->owner)->actor_id = 0; break;
        case OWNER_ROAD_PIECE: {
            Road2* road = static_cast<Road2*>(actor->owner);
            if (RoadLaneRecord* lane = road->lane_record()) lane->release_model();
            road->actor_id = 0;
            break;
        }
        default: break;
        }
    }
    sound_man.stop_actor_sound(actor);
    unlink_actor(actor);
    if (actor->list_index > 0) actors->remove(actor->list_index, keeps_actors_of(kind));
}

void BaseView::keep_actor(Actor* actor) {
    unlink_actor(actor);
    actors->remove(actor->list_index, true);
}

Actor* BaseView::add_item_preview(Actor** slot, i32 info) {
    ItemInfo* def = item_res.get_info(info);
    ActorDef* model = def ? def->get_model() : nullptr;
    if (!model || !actors) return nullptr;
    // The preview is keyed by its actor once there is one.
    ItemPreview* preview = item_preview_list.set(slot, def);
    Actor* actor = add_actor(model, OWNER_ITEM_PREVIEW, preview);
    preview->key = actor;
    if (!actor->anim && def->animation[0]) {
        i16 record = 0, index = 0;
        if (AnimDef* set = animation_res.find(def->animation, &record, &index, 1))
            actor->play_animation(set, get_action_anim_name(0, 0, actor, set), 0, 1, 0, 0.0f);
    }
    *slot = actor;
    return actor;
}
