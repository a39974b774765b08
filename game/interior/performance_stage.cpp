// The performance stage: performers placed by screen points under the
// stage's own camera, shown after their delay, moved a step per tick along a
// line (a fixed number of ticks) or a Bezier curve (steps of about the same
// length, found by a bounded halving search), and removed after their wait.
#include "game/interior/performance_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/audio/sound_res.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/particle_manager.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "game/city/game_view_hooks.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"

namespace {

constexpr float kExtent = 50000.0f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kCameraDistance = 100.0f;
constexpr float kCameraScale = 1.0f, kCameraOrthoScale = 0.3f;
constexpr float kDrawDistance = 20000.0f;
// The picture texture's kind, as the interface pictures load theirs.
constexpr i32 kInterfaceTextureKind = 1;
// The owner kind of a performer's actor.
constexpr i32 kOwnerPerformer = 19;
// A performer's effect follows its actor; its script's name is at most this long.
constexpr i32 kParticlesFollowActor = 1;
constexpr u8 kLoopAnimation = 1;
constexpr i32 kScriptNameMax = 260;

// The result stays a square, so callers compare it with other squares and need no root. It fits an
// i32 as long as neither difference exceeds 32767.
i32 squared_distance(const StagePoint& a, const StagePoint& b) {
    const i32 dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- Performer -------------------------------------------------------------------------

void Performer::deinit() {
    // The effect follows the actor: it goes first.
    if (particles) particle_manager.remove(particles);
    // The handles are zeroed as they are given up, so a second deinit finds nothing left to remove
    // or free.
    particles = 0;
    emitter = 0;
    if (actor) {
        actor->free();
        mem_delete(actor);
        actor = nullptr;
    }
    built = 0;
}

bool Performer::get_draw_distance(const ObjectDistances&, float* distance) {
    *distance = kDrawDistance;
    return true;
}

// The set is looked up on the first call and kept in actor->anim, so later calls skip the search.
// A performer standing on the placeholder item is left out of the lookup, because its model number
// belongs to item_res and would pick an unrelated entry in model_res.
void Performer::play_animation(const char* name) {
    if (!actor || !name) return;
    // A unique model's performer plays from the set named after the model.
    if (!actor->anim && !item_model)
        if (const ModelUnique* unique = model_res.unique(model)) {
            i16 record = 0, index = 0;
            actor->anim = animation_res.find(unique->name, &record, &index, 1);
        }
    if (actor->anim) actor->play_animation(actor->anim, name, i32(sys.game_time_ms), kLoopAnimation, 0, 0.0f);
}

void Performer::set_sound(const char* name) {
    // Emptied before the lookup, so a null or unknown name leaves the performer silent: show plays
    // a sound only when the first character is set.
    sound[0] = 0;
    if (name && sound_res_find(name)) std::snprintf(sound, sizeof sound, "%.*s", kSoundMax, name);
}

// The four weights add up to 1. At t = 0 only the start counts and at t = 1 only the target, so
// parameter 1 gives exactly the target pixel, which step_curve relies on to see the arrival. With
// start (0,0), controls (45,60) and (0,30) and target (90,60), t = 0.5 gives (28.125, 41.25), cut
// to (28,41).
StagePoint Performer::curve_point(float t) const {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return StagePoint{
        i32(a * float(start.x) + b * float(control[0].x) + c * float(control[1].x) + d * float(target.x)),
        i32(a * float(start.y) + b * float(control[0].y) + c * float(control[1].y) + d * float(target.y))};
}

// ---- PerformanceStage ----------------------------------------------------------------------

void PerformanceStage::init() {
    // A second call must not replace the scene and view that performers already use; deinit clears
    // the flag, after which init builds them anew.
    if (initialised) return;
    scene = mem_new<Scene>();
    scene->reset();
    scene->init();
    const Box3 box{{-kExtent, -kExtent, -kExtent}, {kExtent, kExtent, kExtent}};
    group = scene->add_group();
    group->init(&box);
    view = mem_new<View>();
    view->reset();
    view->init();
    // The right and bottom edges are the last pixels inside the screen, hence the - 1. The size is
    // read once, here.
    view->set_viewport(&screen_surface, &depth_surface, 0, 0, current_display_mode.width - 1,
                       current_display_mode.height - 1);
    view->set_scene(scene);
    view->set_clear(0, 1, 0);
    view->set_shadow_use(0);
    CameraParams camera;
    camera.init();
    camera.projection = 1;
    camera.target = D3DVECTOR{0, 0, 0};
    camera.heading = 0;
    // The camera looks along the z axis. ground_point depends on this: it takes a view ray's
    // starting x and y as the point at height 0, which holds only for rays parallel to z.
    camera.pitch = kHalfPi;
    camera.roll = -kHalfPi;
    camera.distance = kCameraDistance;
    camera.zoom = kCameraScale;
    camera.ortho_scale = kCameraOrthoScale;
    view->set_camera(&camera);
    SceneLight* ambient = scene->add_light();
    ambient->set_kind(SceneLight::KIND_AMBIENT);
    ambient->mark_changed();
    next_key = 1;
    // The stage holds the ingredient previews' texture; each picture it shows
    // names its own set when it is started, so picture_set stays unset.
    picture_texture = texture_manager.load(kPictureTexture, kInterfaceTextureKind, false, false);
    initialised = 1;
}

// Performers go before the scene, since their effects were spawned in its group. The destructor
// calls this again, so each pointer is tested before use and set to null afterwards.
void PerformanceStage::deinit() {
    for (i32 i = performers.count; i >= 1; --i) {
        Performer* p = get(i);
        p->deinit();
        mem_delete(p);
    }
    performers.clear(true);
    if (scene) {
        if (group) scene->remove_group(group);
        group = nullptr;
        scene->destroy();
        mem_delete(scene);
        scene = nullptr;
    }
    if (view) {
        view->free();
        mem_delete(view);
        view = nullptr;
    }
    // The set was never loaded here, so the pointer is just dropped, while the texture loaded by
    // init is released.
    picture_set = nullptr;
    if (picture_texture) texture_manager.release(picture_texture);
    picture_texture = nullptr;
    initialised = 0;
}

// Does nothing before init, and init sets its own camera, so a different one has to be given
// afterwards. Performers already placed are not projected again, and a curve's target_point keeps
// the value it got in add; since arrival is an exact comparison with it, the camera must stay put
// while a curve move is under way.
void PerformanceStage::set_camera(const CameraParams* camera) {
    if (view) view->set_camera(camera);
}

void PerformanceStage::get_camera(CameraParams* camera) const {
    if (view) view->get_camera(camera);
}

float PerformanceStage::line_speed(u32 tick_ms) {
    const u32 d = std::clamp<u32>(tick_ms, 1, kMaxTickMs);
    return float(kLinePixelsPerSecond) * float(d) / 1000.0f;
}

// The quotient is cut to whole steps, then one is added if the speed's whole part does not divide
// the distance: 100 pixels at 14.85 give 6, and 100 % 14 = 2 makes it 7. Below one pixel per tick
// the whole part is 0 and the remainder test is skipped, as it would divide by zero. The minimum
// of 1 protects the divisions in add when the distance is 0.
i32 PerformanceStage::line_step_count(i32 pixels, float speed) {
    i32 steps = i32(float(pixels) / speed);
    const i32 whole = i32(speed);
    if (whole > 0 && pixels % whole != 0) ++steps;
    return std::max(steps, 1);
}

D3DVECTOR PerformanceStage::ground_point(const StagePoint& at) {
    // Without a view there is no projection, and the pixels themselves serve as world coordinates.
    if (!view) return D3DVECTOR{float(at.x), float(at.y), 0};
    Segment ray;
    view->screen_to_ray(float(at.x), float(at.y), &ray);
    return D3DVECTOR{ray.start.x, ray.start.y, 0};
}

void PerformanceStage::move_actor(Performer* p, const StagePoint& at) {
    // The screen point is recorded even when there is no actor, because draw places the bitmap by
    // it and step_curve measures its steps from it.
    p->current = at;
    if (!p->actor) return;
    const D3DVECTOR w = ground_point(at);
    p->actor->set_position_xyz(w.x, w.y, w.z);
}

// Leaves the performer without an actor when no definition is found; it is still listed, timed and
// removed like the others. The model number is an index into model_res or item_res, and item_model
// tells which.
void PerformanceStage::build(Performer* p, const PerformerSpec& spec) {
    ActorDef* def = nullptr;
    if (spec.model) {
        p->model = model_res.find_unique(spec.model, 0);
        if (ModelUnique* unique = model_res.unique(p->model)) def = unique->get_actor_def();
    } else {
        p->model = item_res.find_info_by_name(kPlaceholderItem);
        p->item_model = 1;
        if (ItemInfo* info = item_res.get_info(p->model)) def = info->get_model();
    }
    if (def) {
        p->actor = mem_new<Actor>();
        p->actor->init();
        p->actor->def = def;
        p->actor->build();
        p->actor->owner = p;
        p->kind = kOwnerPerformer;
        p->actor->set_position_xyz(0, 0, 0);
        p->actor->set_yaw(0);
        // The placeholder item carries the particles only: its model stays hidden.
        if (p->item_model) p->actor->visible = 0;
    }
    // start_particles reads the actor's position without a test, so the actor must exist by now.
    // It still stands at the origin; add moves it to its start afterwards, and the attached effect
    // follows.
    if (spec.particle_script && p->actor) start_particles(p, spec.particle_script);
    if (spec.bitmap && spec.bitmap_set) {
        p->has_bitmap = 1;
        // The set is borrowed, not owned: deinit does not free it, so it has to outlive the
        // performer.
        p->bitmap_set = spec.bitmap_set;
        std::snprintf(p->bitmap_name, sizeof p->bitmap_name, "%.*s", Performer::kBitmapNameMax, spec.bitmap);
        p->bitmap_width = spec.bitmap_width;
        p->bitmap_height = spec.bitmap_height;
    }
    p->built = 1;
}

void PerformanceStage::start_particles(Performer* p, const char* script) {
    char name[kScriptNameMax + 1];
    std::snprintf(name, sizeof name, "%s", script);
    p->emitter = particle_emitter_res.create(name, true);
    const ParticleEmitterEntry* entry = particle_emitter_res.entry(p->emitter);
    // Returning here leaves particles at 0, so deinit has no effect to remove.
    if (!entry || !entry->definition) return;
    p->particles = particle_manager.spawn(group, entry->definition, D3DVECTOR{0, 0, 0}, p->actor->get_position(),
                                          kParticlesFollowActor, 0.0f, 0, 0, p);
    // Owned by the performer, the effect is seen from as far as the performer.
    if (ParticleInstance* effect = particle_manager.instance(p->particles)) effect->attach(p->actor, nullptr);
}

// Places the performer but does not put its actor into the group; process does that through show
// once start_time is reached. The returned key stays valid while list positions shift with
// removals.
i32 PerformanceStage::add(const PerformerSpec& spec) {
    Performer* p = mem_new<Performer>();
    build(p, spec);
    p->start = StagePoint{spec.x, spec.y};
    move_actor(p, p->start);
    const i32 now = i32(sys.game_time_ms);
    p->start_time = now + spec.delay;
    // One negative coordinate is enough to mean no move. With no duration either, move stays
    // MOVE_NONE and process never removes the performer: it remains until remove or deinit.
    if (spec.target_x < 0 || spec.target_y < 0) {
        if (spec.duration) {
            p->move = Performer::MOVE_STAY;
            p->end_time = p->start_time + spec.duration + spec.wait;
        }
    } else {
        // Negative marks a performer still under way; process replaces it with the arrival time
        // plus the wait.
        p->end_time = -1;
        p->target = StagePoint{spec.target_x, spec.target_y};
        // Computed by the same function that move_actor uses, so reaching the target pixel gives
        // an identical world point and step_curve can compare without a tolerance.
        p->target_point = ground_point(p->target);
        p->wait = spec.wait;
        // The longer of the two axis distances stands for the length of the move, for lines and
        // curves alike.
        const i32 m = std::max(std::abs(spec.target_x - spec.x), std::abs(spec.target_y - spec.y));
        if (spec.curved) {
            p->move = Performer::MOVE_CURVE;
            p->control[0] = StagePoint{(spec.x + spec.target_x) / 2, spec.target_y};
            p->control[1] = StagePoint{spec.x, (spec.y + spec.target_y) / 2};
            // About one parameter step per three pixels: m = 90 gives n = 30 and a step of 1/30, m
            // = 100 gives n = 34.33. When start and target coincide n is 0, and the step becomes 1
            // instead of a division by zero.
            const float n = float(m) / 3.0f + (m % 3 ? 1.0f : 0.0f);
            p->parameter_step = n > 0 ? 1.0f / n : 1.0f;
        } else {
            p->move = Performer::MOVE_LINE;
            // The step is fixed from the length of the tick in which the performer is added; later
            // ticks do not change it. From (10,10) to (110,40) at 33 ms, m is 100, giving 7 steps
            // of about 14.29 by 4.29 pixels.
            const float speed = line_speed(sys.elapsed_ms);
            p->line_steps = line_step_count(m, speed);
            p->line_step_x = float(spec.target_x - spec.x) / float(p->line_steps);
            p->line_step_y = float(spec.target_y - spec.y) / float(p->line_steps);
        }
    }
    p->key = next_key++;
    performers.append(&p);
    return p->key;
}

void PerformanceStage::remove_at(i32 i) {
    Performer* p = get(i);
    if (!p) return;
    // Only show puts the actor into the group, so one still waiting for its delay is not in it.
    // This has to come before deinit, which frees the actor.
    if (p->actor && p->shown && group) group->remove_actor(p->actor);
    p->deinit();
    mem_delete(p);
    performers.remove(i);
}

// An unknown key changes nothing. The search ends at the match, since the removal shifts the
// positions behind it.
void PerformanceStage::remove(i32 key) {
    for (i32 i = 1; i <= performers.count; ++i)
        if (get(i)->key == key) {
            remove_at(i);
            return;
        }
}

void PerformanceStage::show(Performer* p) {
    if (p->actor && group) group->add_actor(p->actor);
    // Set even without an actor, because process steps and times a performer only once it is
    // shown.
    p->shown = 1;
    if (p->sound[0]) sound_man.play_sound_effect(SoundEffect{p->sound, 0.0f, 0.0f, 0.0f});
}

bool PerformanceStage::step_line(Performer* p) {
    if (p->line_step_counter >= p->line_steps) return true;
    // Each position is worked out from the start, not from the previous one, so the cut fractions
    // do not add up. The counter begins at 0: the first call puts the performer on its start, and
    // the call after the last step reports arrival without moving it.
    const StagePoint at{p->start.x + i32(float(p->line_step_counter) * p->line_step_x),
                        p->start.y + i32(float(p->line_step_counter) * p->line_step_y)};
    ++p->line_step_counter;
    move_actor(p, at);
    return false;
}

bool PerformanceStage::step_curve(Performer* p) {
    const D3DVECTOR here = p->actor ? p->actor->get_position() : ground_point(p->current);
    if (here.x == p->target_point.x && here.y == p->target_point.y && here.z == p->target_point.z) return true;
    // The first call has parameter 0 and lands on the start, so the distance is 0 and nothing is
    // measured. The next one measures the length that later steps imitate: from (0,0) to (90,60)
    // with a step of 1/30 it reaches (4,5), giving a step_length of 16 + 25 = 41.
    if (p->step_length == Performer::kUnmeasured) {
        const StagePoint at = p->curve_point(p->parameter);
        const i32 d = squared_distance(at, p->current);
        if (d > 0) {
            p->step_length = d;
            p->measured_parameter = p->parameter;
        }
        move_actor(p, at);
        p->parameter = std::min(p->parameter + p->parameter_step, 1.0f);
        return false;
    }
    float b = std::min(p->parameter + p->parameter_step, 1.0f);
    float h = p->parameter_step;
    // Moves b back when the candidate lies too far from the current point and forward when too
    // near, by half the previous width each time. In the example above, b = 0.1 gives (11,15), a
    // squared distance of 149 against 41, so b drops by 1/60. Points are whole pixels, so the
    // distance jumps and may never come within the tolerance; the bound ends the search then.
    for (i32 halvings = 0; halvings < kMaxCurveHalvings; ++halvings) {
        // Near the end the remaining curve is shorter than a step and the search pushes b past 1.
        // Holding it at 1 lands on the target itself, and the next call reports arrival.
        if (b > 1.0f) {
            b = 1.0f;
            break;
        }
        const i32 d = squared_distance(p->curve_point(b), p->current);
        if (std::abs(d - p->step_length) < kStepTolerance) break;
        b += d > p->step_length ? -h / 2 : h / 2;
        h /= 2;
        if (h == 0.0f) h = p->parameter_step / 2;
    }
    p->parameter = b;
    move_actor(p, p->curve_point(b));
    return false;
}

void PerformanceStage::process() {
    const i32 now = i32(sys.game_time_ms);
    // A removal moves the later performers up one place: the one that moves
    // into the removed one's place waits for the next tick.
    for (i32 i = 1; i <= performers.count; ++i) {
        Performer* p = get(i);
        // A performer that shows up now also takes its first step in this same tick.
        if (!p->shown && now >= p->start_time) show(p);
        if (!p->shown) continue;
        bool arrived = false;
        switch (p->move) {
        case Performer::MOVE_STAY:
            // remove_at deletes p, so nothing may touch it afterwards; the continue goes straight
            // to the next position.
            if (now >= p->end_time) remove_at(i);
            continue;
        case Performer::MOVE_LINE: arrived = step_line(p); break;
        case Performer::MOVE_CURVE: arrived = step_curve(p); break;
        default: continue;
        }
        if (!arrived) continue;
        // Set once, on the first tick that reports arrival. The step functions keep reporting it
        // while the performer waits, and with a wait of 0 it is removed in this same tick.
        if (p->end_time < 0) p->end_time = now + p->wait;
        if (now >= p->end_time) remove_at(i);
    }
}

void PerformanceStage::draw() {
    if (!initialised || !view || !performers.count) return;
    // The scene is rendered first, so the bitmaps drawn below lie over it.
    view->render(0);
    for (i32 i = 1; i <= performers.count; ++i) {
        const Performer* p = get(i);
        if (!p->has_bitmap) continue;
        // Centres the bitmap on the current point; right and bottom are inclusive. One 64 pixels
        // wide at x = 100 runs from 68 to 131.
        const i32 left = p->current.x - p->bitmap_width / 2, top = p->current.y - p->bitmap_height / 2;
        canvas.put_bitmap(i16(left), i16(top), p->bitmap_name, p->bitmap_set,
                          {.right = i16(left + p->bitmap_width - 1), .bottom = i16(top + p->bitmap_height - 1)});
    }
    game_views.flush_canvas();
}
