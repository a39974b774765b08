// The camera manager's timed moves (the linear and the eased profile, the
// 200 ms cap per tick, yaw turned the shorter way) and the fading of the
// models that stand between the eye and the middle of the screen.
#include "game/cityview/cam_man.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/app/config.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/decor.h"
#include "game/city/occupier.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/city/occupier_array.h"
#include "game/interior/place_building.h"

namespace {

// Steps a camera from one pose to another on the frame clock and fades the models standing in
// front of it. A target sets the endpoints and start time, and each update turns elapsed time into
// a progress share, blends the pose into `current` and then runs a fading pass. That pass clears
// the seen marks, marks and fades what the screen-centre segment hits, and gives the rest their
// alpha back, so its steps must keep that order. The faded list ends in an empty node, which the
// marking and restoring loops rely on.
constexpr float kPi = 3.14159265358979f;
// Half the side of the box of sectors tested around the camera target.
constexpr float kFadeQueryHalf = 5000.0f;
// Half the length of the screen-centre test segment.
constexpr float kFadeSegmentHalf = 1000.0f;
constexpr u8 kOpaque = 255;

float lerp(float a, float b, float x) { return a + (b - a) * x; }

// The id a fade node keeps of an actor's owner; the node finds the owner's
// actors again by it, so a node never holds on to an actor that may be
// deleted while it is faded.
i32 fade_owner_id(const Actor& actor) {
    switch (actor.owner->kind) {
    case OWNER_BUILDING:
    case OWNER_PLACE_BUILDING: return static_cast<const Occupier*>(actor.owner)->id;
    case OWNER_DECOR: return static_cast<const Decor*>(actor.owner)->id;
    default: return 0;
    }
}

// Whether the world actor list still holds this actor, without reading it.
bool world_list_holds(const Actor* actor) {
    if (!BaseView::actors || !actor) return false;
    for (i32 k = BaseView::actors->count(); k >= 1; --k)
        if (BaseView::actors->get(k) == actor) return true;
    return false;
}

}  // namespace

Actor** CamFadeNode::actors(i32* count) const {
    static Actor* found[Actor::kMaxParts];
    *count = 0;
    switch (owner_kind) {
    case OWNER_DECOR: {
        const Decor* decor = decor_array.get(owner_id);
        if (Actor* a = decor && BaseView::actors ? BaseView::actors->get(decor->actor_index) : nullptr)
            found[(*count)++] = a;
        break;
    }
    case OWNER_PLACE_BUILDING: {
        // The building's actor; an owner that is no place building of the
        // array keeps the actor the node saw while the world list holds it.
        Occupier* o = occupier_array.get_occupier(owner_id);
        // An id that leads to no place building falls through to the remembered pointer. That
        // pointer may be stale by now, so it is looked up in the world list before it is handed
        // out.
        const PlaceBuilding* building = o ? o->as_place_building() : nullptr;
        if (Actor* a = building && BaseView::actors ? BaseView::actors->get(building->actor) : nullptr)
            found[(*count)++] = a;
        else if (!building && world_list_holds(actor))
            found[(*count)++] = actor;
        break;
    }
    default: break;
    }
    return found;
}

void CamMan::init() {
    set_defaults();
    progress = 1.0f;
    // The list starts as one empty node, because marking fills the tail and needs one to exist.
    faded = new (MEM_ALLOC_ZERO(sizeof(CamFadeNode))) CamFadeNode{};
    faded_count = 0;
}

void CamMan::deinit() { clear_faded(); }

void CamMan::forget_faded() {
    clear_faded();
    faded = new (MEM_ALLOC_ZERO(sizeof(CamFadeNode))) CamFadeNode{};
}

// Frees the tail too and leaves the list null, after which marking does nothing until a new empty
// node is made. Alphas are not restored here.
void CamMan::clear_faded() {
    CamFadeNode* node = faded;
    while (node) {
        CamFadeNode* next = node->next;
        MEM_DEL(node);
        node = next;
    }
    faded = nullptr;
    faded_count = 0;
}

void CamMan::set_defaults() {
    profile = PROFILE_EASED;
    duration = game_config.camera_animation ? kMoveMs : 0;
    accelerate = 0.0f;
    decelerate = kDefaultDecelerate;
    interpolation = LERP_BUILT_IN;
    no_fading = 0;
}

void CamMan::set_target(const CameraParams& current_camera, const CameraParams& target) {
    // The defaults overwrite profile, duration, easing shares and no_fading, so a caller wanting
    // other values must set them after this call. The caller functions and their slot are left as
    // they were.
    set_defaults();
    from = current_camera;
    current = from;
    to = target;
    // Any value other than 1 makes update run; 0 starts the move even when both cameras are equal.
    progress = 0.0f;
    start_time = frame_regulator.last;
}

// Both angles must lie within -pi..pi, since the result is wrapped at most once. From 3 to -3 the
// difference is -6, so the turn taken is -6 + 2 pi = 0.283 upwards; at x = 1 that gives 3.283,
// which wraps back to -3.
float CamMan::lerp_angle(float f, float g, float x) {
    const float lo = -kPi, hi = kPi, r = hi - lo;
    const float diff = g - f;
    if (diff > r / 2) {
        float result = (diff - r) * x + f;
        if (result < lo) result += r;
        return result;
    }
    if (-diff > r / 2) {
        float result = (diff + r) * x + f;
        if (result >= hi) result -= r;
        return result;
    }
    return diff * x + f;
}

float CamMan::progress_at(u32 t) const {
    const float d = float(duration);
    const float tf = float(t);
    switch (profile) {
    case PROFILE_LINEAR: return tf < d ? tf / d : 1.0f;
    case PROFILE_EASED: {
        if (tf >= d) return 1.0f;
        const float a = accelerate, e = decelerate;
        // v is the cruising speed that makes the ramp up, cruise and ramp down add up to exactly
        // 1. With a = 0, e = 0.28 and d = 2500 the cruise ends at 1800 ms with progress 0.837, and
        // the braking curve starts from the same 0.837. The shares a and e should sum to at most
        // 1, or the phases overlap.
        const float v = 2.0f / (2.0f - a - e) / d;
        // With a = 0 this test fails for every t, so the division by a is not reached; likewise e
        // = 0 makes the cruise branch catch all remaining times before the division by e.
        if (tf < d * a) return tf * tf * v * 0.5f / a / d;
        if (tf < (1.0f - e) * d) return (tf - d * a * 0.5f) * v;
        return 1.0f - (d - tf) * (d - tf) * v / e / d * 0.5f;
    }
    case PROFILE_CALLER: return progress_fn ? progress_fn(i32(t), fn_slot) : 1.0f;
    default: return 1.0f;
    }
}

i32 CamMan::update() {
    if (progress == 1.0f) return 0;
    // Time beyond the cap is added to the start, so a 500 ms frame shifts it by 300 and the move
    // advances by 200.
    if (sys.elapsed_ms > kMaxStepMs) start_time += sys.elapsed_ms - kMaxStepMs;
    const u32 now = frame_regulator.last;
    // The shift can push the start past the current frame; the signed comparison turns that into 0
    // instead of a huge unsigned time, and also holds when the clock wraps.
    const u32 t = i32(now - start_time) > 0 ? now - start_time : 0;
    // A zero duration ends the move in this update, except under the caller's profile, where the
    // caller's function decides when progress reaches 1.
    progress = duration == 0 && profile != PROFILE_CALLER ? 1.0f : progress_at(t);

    if (interpolation == LERP_CALLER && lerp_fn) {
        lerp_fn(&current, this, &to, progress, fn_slot);
    } else {
        current.target.x = lerp(from.target.x, to.target.x, progress);
        current.target.y = lerp(from.target.y, to.target.y, progress);
        current.target.z = lerp(from.target.z, to.target.z, progress);
        current.heading = lerp_angle(from.heading, to.heading, progress);
        current.pitch = lerp(from.pitch, to.pitch, progress);
        current.roll = lerp(from.roll, to.roll, progress);
        current.distance = lerp(from.distance, to.distance, progress);
        current.zoom = lerp(from.zoom, to.zoom, progress);
        current.ortho_scale = lerp(from.ortho_scale, to.ortho_scale, progress);
    }
    // A move whose camera already equals its goal ends here without waiting out its duration. This
    // call still returns 1, so the caller copies the last pose; the next one returns 0.
    if (std::memcmp(&current, &to, sizeof(CameraParams)) == 0) progress = 1.0f;
    if (no_fading == 0) fade_occluders(current);
    return 1;
}

void CamMan::find_faded(Actor* actor) {
    // Stops before the empty tail, which stands for no actor.
    for (CamFadeNode* node = faded; node && node->next; node = node->next)
        if (node->actor == actor) node->seen = 1;
}

bool CamMan::is_fadeable_kind(i32 owner_kind) {
    return owner_kind == OWNER_PLACE_BUILDING || owner_kind == OWNER_DECOR;
}

void CamMan::unmark_all() {
    for (CamFadeNode* node = faded; node; node = node->next) node->seen = 0;
}

void CamMan::mark_faded(Actor* actor) {
    if (!actor->owner || !faded) return;
    const i32 kind = actor->owner->kind;
    const i32 id = fade_owner_id(*actor);
    CamFadeNode* last = faded;
    for (CamFadeNode* node = faded; node; node = node->next) {
        // Owners with an id match by kind and id, so a rebuilt actor finds its old node. With id 0
        // the pointer has to match as well, or all such owners of a kind would share one node.
        if (node->next && node->owner_kind == kind && node->owner_id == id && (id != 0 || node->actor == actor)) {
            node->seen = 1;
            return;
        }
        last = node;
    }
    // No match was found, so `last` is the empty tail. It becomes the new entry and a fresh empty
    // node is appended behind it.
    last->actor = actor;
    last->seen = 1;
    last->owner_kind = kind;
    last->owner_id = id;
    CamFadeNode* tail = new (MEM_ALLOC_ZERO(sizeof(CamFadeNode))) CamFadeNode{};
    tail->prev = last;
    last->next = tail;
    ++faded_count;
}

void CamMan::restore_unfaded() {
    CamFadeNode* node = faded;
    while (node && node->next) {
        CamFadeNode* next = node->next;
        if (!node->seen) {
            i32 count = 0;
            Actor** list = node->actors(&count);
            // The actors are looked up afresh, so an owner that has lost its actor yields none and
            // its node is simply dropped. Alpha goes back to fully opaque, whatever it was before
            // fading.
            for (i32 i = 0; i < count; ++i) list[i]->set_alpha(kOpaque);
            if (node->prev)
                node->prev->next = next;
            else
                faded = next;
            // The loop condition guarantees a next node, at least the empty tail, so the list
            // keeps its end. When the head goes, the new head receives a null prev.
            next->prev = node->prev;
            MEM_DEL(node);
            --faded_count;
        }
        node = next;
    }
}

void CamMan::fade_occluders(const CameraParams& camera) {
    // Outside the city view the pass is skipped entirely, so models already faded keep their alpha
    // and their nodes.
    if (sys.game_mode != GAME_MODE_CITY || !city_view.current_city()) return;
    Scene* scene = city_view.current_scene();
    if (!scene || !city_view.view) return;
    fade_occluders_in(scene, city_view.view, camera, game_config.display_width, game_config.display_height);
}

void CamMan::fade_occluders_in(Scene* scene, View* view, const CameraParams& camera, i32 screen_width,
                               i32 screen_height) {
    unmark_all();
    Box3 query;
    query.min =
        D3DVECTOR{camera.target.x - kFadeQueryHalf, camera.target.y - kFadeQueryHalf, camera.target.z - kFadeQueryHalf};
    query.max =
        D3DVECTOR{camera.target.x + kFadeQueryHalf, camera.target.y + kFadeQueryHalf, camera.target.z + kFadeQueryHalf};
    i32 count = 0;
    SceneGroup** sectors = scene->query_box(&query, &count);

    i32 vx = 0, vy = 0;
    view->from_target_coords(screen_width / 2, screen_height / 2, &vx, &vy);
    Segment ray;
    view->screen_to_ray(float(vx), float(vy), &ray);
    D3DVECTOR dir{ray.end.x - ray.start.x, ray.end.y - ray.start.y, ray.end.z - ray.start.z};
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A ray of no length leaves the direction at zero, and the test segment then shrinks to a
    // point.
    if (length > 0.0f) dir = D3DVECTOR{dir.x / length, dir.y / length, dir.z / length};
    Segment test;
    // The segment reaches 1000 units to both sides of the ray's start, so models behind that point
    // are tested too.
    test.start = D3DVECTOR{ray.start.x - kFadeSegmentHalf * dir.x, ray.start.y - kFadeSegmentHalf * dir.y,
                           ray.start.z - kFadeSegmentHalf * dir.z};
    test.end = D3DVECTOR{ray.start.x + kFadeSegmentHalf * dir.x, ray.start.y + kFadeSegmentHalf * dir.y,
                         ray.start.z + kFadeSegmentHalf * dir.z};

    for (i32 i = count - 1; i >= 0; --i) {
        SceneGroup* sector = sectors[i];
        // The tests run from cheap to costly: sector box, then the actor's sphere, then its mesh.
        // Just a mesh hit fades the actor.
        if (!segment_intersects_box(&test, &sector->bounds)) continue;
        for (Actor* actor = sector->oldest_actor; actor; actor = actor->group_newer) {
            if (!actor->owner || !is_fadeable_kind(actor->owner->kind) || !actor->mesh) continue;
            float point[4];
            actor->get_world_point(point, true);
            Sphere sphere{D3DVECTOR{point[0], point[1], point[2]}, point[3]};
            if (!segment_intersects_sphere(&test, &sphere)) continue;
            float t = 0.0f;
            if (!actor->mesh->intersect_ray(&t, &test, 0)) continue;
            mark_faded(actor);
            actor->set_alpha(kFadedAlpha);
        }
    }
    restore_unfaded();
}
