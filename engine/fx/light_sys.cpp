// Reading the light files and the day table, blending the lights through
// the day and copying them to the scene, and the sun and moon billboards.
#include "engine/fx/light_sys.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_shader_set.h"
#include "engine/fx/billboard.h"
#include "engine/fx/tokenizer.h"
#include "engine/model/actor.h"
#include "engine/model/actor_body.h"
#include "engine/physics/actor_shapes.h"
#include "engine/app/world_object.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr float kDegToRad = 0.01745329238474369f;
constexpr float kFullTurn = 360.0f;
constexpr float kSunIntensity = 1.8f;
constexpr float kSkyDistance = 1500.0f;
constexpr float kMoonSize = 200.0f;
constexpr float kSunSize = 400.0f;
constexpr i32 kSkyShadeMode = 27;
constexpr i32 kSkyStageMode = 0x10012;
constexpr i32 kSkyPass = 1;
// The night layer of the sky fades out after sunrise and in after sunset.
constexpr float kDawnStart = 270.0f, kDawnEnd = 280.0f;
constexpr float kDuskStart = 90.0f, kDuskEnd = 100.0f;
constexpr i32 kDayHeaderNumbers = 4;
constexpr i32 kDayUnusedLines = 2;
// The scattering values the blends carry: 15 to 17 and 19 to 23.
constexpr i32 kBlended[] = {15, 16, 17, 19, 20, 21, 22, 23};

// Integers as the standard conversion reads them: leading digits, 0 without.
i32 token_int(const char* t) {
    if (!t) return 0;
    // The conversion below does not accept a leading plus, so it is stepped over here. If no
    // digits follow or the number overflows, v keeps its 0; "12abc" gives 12.
    if (*t == '+') ++t;
    i32 v = 0;
    std::from_chars(t, t + std::strlen(t), v);
    return v;
}

float next_float(FileTxt& f) {
    const char* t = f.get_token();
    return t ? parse_script_float(t) : 0.0f;
}

i32 next_int(FileTxt& f) { return token_int(f.get_token()); }

// "label, value" and "label, line".
float labelled_float(FileTxt& f) {
    f.skip_token();
    return next_float(f);
}

i32 labelled_int(FileTxt& f) {
    f.skip_token();
    return next_int(f);
}

void labelled_line(FileTxt& f, char* out) {
    f.skip_token();
    f.read_line(out, LightSys::kNameSize);
}

u8 colour_byte(float v) { return v <= 0.0f ? 0 : v >= 255.0f ? 255 : u8(v); }

// The most entries a text of `size` bytes can describe: every entry takes at
// least one token and its separator.
i32 entries_bound(i32 count, i32 size) { return std::clamp(count, 0, std::min(size / 2 + 1, 0x7FFF)); }

// A null light still has its fields read, into a scratch copy, so that the text stands at the next
// entry afterwards. With all_fields off, a disabled light consists of its enabled number alone;
// with it on, the other fields follow even then, and skipping them would put every later read out
// of step.
void read_light(FileTxt& lgt, LightSet* set, LightDef* light, bool all_fields) {
    LightDef scratch{};
    LightDef& l = light ? *light : scratch;
    l = LightDef{};
    l.enabled = u8(labelled_int(lgt));
    if (!l.enabled && !all_fields) return;
    char name[LightSys::kNameSize + 1];
    labelled_line(lgt, name);
    // Each stored light that gets this far overwrites the set's name, so the last one read names
    // the set for find_set and find_special_set.
    if (light) std::memcpy(set->name, name, sizeof name);
    l.kind = u8(labelled_int(lgt));
    l.red = float(labelled_int(lgt));
    l.green = float(labelled_int(lgt));
    l.blue = float(labelled_int(lgt));
    l.alpha = float(labelled_int(lgt));
    // Headings and pitches are kept in radians from here on, while a set's sun_angle stays in
    // degrees.
    l.heading = labelled_float(lgt) * kDegToRad;
    l.pitch = labelled_float(lgt) * kDegToRad;
}

// The reads follow the order of the text, which is not the order of the indices: values 19 to 23,
// then 15 to 17, then 12 to 14, then the sun angle.
void read_scatter(FileTxt& sca, LightSet* set) {
    ScatterParams* p = &set->scatter;
    p->reset();
    char header[LightSys::kNameSize + 1];
    labelled_line(sca, header);
    for (i32 i = 19; i <= 23; ++i) p->values()[i] = labelled_float(sca);
    for (i32 i = 15; i <= 17; ++i) p->values()[i] = labelled_float(sca);
    p->values()[ScatterParams::SUN_INTENSITY] = 100.0f;
    for (i32 i = 12; i <= 14; ++i) p->values()[i] = labelled_float(sca);
    const float a = labelled_float(sca);
    set->sun_angle = a;
    // The direction just read into 12 to 14 is replaced by one derived from the angle, so those
    // three reads only move the text on. An angle of 0 gives (0, 0, -1) and 90 gives (1, 0, 0),
    // within rounding.
    p->values()[12] = std::sin(a * kDegToRad);
    p->values()[13] = 0.0f;
    p->values()[14] = -std::cos(a * kDegToRad);
}

// The change per minute of a light's colour toward `target`, and a step of it.
void colour_change(LightDef* change, const LightDef& target, const LightDef& now, float minutes) {
    // A red going from 100 to 160 over 30 minutes changes by 2 per minute. The enabled flag is not
    // blended: the first step copies the target's. The minutes must not be zero, which both
    // callers see to.
    change->red = (target.red - now.red) / minutes;
    change->green = (target.green - now.green) / minutes;
    change->blue = (target.blue - now.blue) / minutes;
    change->alpha = (target.alpha - now.alpha) / minutes;
    change->enabled = target.enabled;
}

void colour_step(LightDef* light, const LightDef& change, float f) {
    light->red += change.red * f;
    light->green += change.green * f;
    light->blue += change.blue * f;
    light->alpha += change.alpha * f;
    light->enabled = change.enabled;
}

void open_map_file(FileTxt* text, const char* name, const char* extension) {
    char path[300];
    std::snprintf(path, sizeof path, "MAP\\%s.%s", name, extension);
    text->open(path);
}

void zero_blend(LightTransition* t) {
    // This also zeroes minutes_left, which marks the blend as idle, and weight, so a caller that
    // starts a blend sets both afterwards.
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->change.scatter.reset();
}

constexpr float kBlockerRadius = 200.0f;
// A material of this second stage word lets the light through.
constexpr i32 kSeeThroughShadeMode = 10;
constexpr u8 kShapeMeshKind = 7;

// The segment is tried in both directions, and a hit in either one counts.
bool mesh_hit(Plane* mesh, const Segment* a, const Segment* b) {
    float t = 0.0f;
    return mesh->intersect_ray(&t, a, 1) != 0 || mesh->intersect_ray(&t, b, 1) != 0;
}

// An actor drawn by its bones stands in the way by its collision shape,
// tested in its model coordinates; one without a shape always does.
bool shape_blocks(const Actor& actor, const Segment& segment) {
    if (actor.shape.kind == SHAPE_NONE) return true;
    D3DMATRIX world, inverse;
    // The segment is carried into the actor's model coordinates rather than the shape into the
    // world. An actor whose world matrix has no inverse does not block.
    if (!matrix_inverse(&inverse, actor_model_world(&world, actor))) return false;
    D3DVECTOR from, to;
    point_transform(&from, &segment.start, &inverse);
    point_transform(&to, &segment.end, &inverse);
    return segment_meets_shape(actor.shape, from, to);
}

// Whether an ordinary actor of the group stands in the way: a large one whose
// sphere the segment meets, at a triangle that does not let light through.
bool actor_blocks(Actor* actor, const Segment* segment) {
    // Units, hidden actors and actors without a mesh do not block the view.
    if ((actor->owner && actor->owner->kind == OWNER_UNIT) || !actor->visible || !actor->mesh) return false;
    float sphere[4];
    actor->get_world_point(sphere, true);
    // The fourth number is the sphere's radius. Actors of radius 200 or less are passed over
    // before any costlier test.
    if (sphere[3] <= kBlockerRadius) return false;
    if (actor->mesh->kind == kShapeMeshKind) return shape_blocks(*actor, *segment);
    const Sphere s{{sphere[0], sphere[1], sphere[2]}, sphere[3]};
    if (!segment_intersects_sphere(segment, &s)) return false;
    float t = 0.0f;
    const i32 hit = actor->mesh->intersect_ray(&t, segment, 1);
    if (hit == 0) return false;
    Plane* mesh = actor->mesh;
    // The hit is a triangle number counted from 1, with 0 for a miss, hence the - 1. A mesh
    // without a triangle table uses material 0, and an index past the material list counts as
    // solid.
    const i32 material = mesh->triangle_materials ? mesh->triangle_materials[hit - 1] : 0;
    return material >= mesh->material_count || mesh->materials[material].shade_mode != kSeeThroughShadeMode;
}

// The group's own mesh is tried first, and only if the segment meets the group's box. The actors
// are then walked from oldest to newest whether or not the group has a mesh.
bool group_blocks(SceneGroup* group, const Segment* segment, const Segment* back) {
    if (group->mesh && segment_intersects_box(segment, &group->bounds) && mesh_hit(group->mesh, segment, back))
        return true;
    for (Actor* actor = group->oldest_actor; actor; actor = actor->group_newer)
        if (actor_blocks(actor, segment)) return true;
    return false;
}

D3DVECTOR camera_position(View* view) {
    TransformNode* camera = view->get_camera_node();
    // The world matrix is brought up to date before its translation is read; otherwise the
    // position could lag behind the camera.
    camera->update_world(1);
    D3DVECTOR c;
    matrix_get_translation(&c, &camera->world);
    return c;
}

}  // namespace

LightSys::~LightSys() {
    // With no scene to hand, clear can only report billboards that are still held, so scene_going
    // should have run for their scene before this.
    clear(nullptr);
    flare.deinit();
}

// ---- reading ------------------------------------------------------------------

i32 LightSys::read_sets(FileTxt& lgt, FileTxt& sca, bool special, LightSet** sets, i16* light_count_out) {
    // A file may declare more lights than a set holds: the extra ones are
    // read past, never stored.
    const i32 declared = entries_bound(labelled_int(lgt), lgt.size);
    const i32 lights = std::min(declared, LightSet::kMaxLights);
    // The number of sets stands in the light text, but it is bounded by the size of the scatter
    // text, from which each set also reads. A text of 100 bytes allows at most 51 entries.
    const i32 count = entries_bound(labelled_int(lgt), sca.size);
    *light_count_out = i16(lights);
    *sets = count > 0 ? static_cast<LightSet*>(MEM_ALLOC_ZERO(i32(sizeof(LightSet)) * count)) : nullptr;
    for (i32 s = 0; s < count; ++s) {
        LightSet* set = &(*sets)[s];
        set->light_count = i16(lights);
        for (i32 i = 0; i < declared; ++i) {
            // Lights beyond the set are only read past: once the text is used
            // up there is nothing left to pass over.
            if (i >= lights && !lgt.has_token()) break;
            read_light(lgt, set, i < lights ? &set->lights[i] : nullptr, special);
        }
        read_scatter(sca, set);
    }
    // The caller owns the array and frees it with free_sets. It is null when the count is 0.
    return count;
}

void LightSys::free_sets(LightSet* sets) {
    if (sets) MEM_DEL(sets);
}

void LightSys::read_light_files(const char* name) {
    FileTxt lgt, sca;
    open_map_file(&lgt, name, "lgt");
    open_map_file(&sca, name, "sca");
    // The old pointer is overwritten without being freed, so clear or free_tables must run first,
    // as load does.
    common_count = i16(read_sets(lgt, sca, false, &common_sets, &light_count));
}

void LightSys::read_special_files() {
    FileTxt lgt, sca;
    open_map_file(&lgt, "special", "lgt");
    open_map_file(&sca, "special", "sca");
    i16 unused = 0;
    // The special sets' light count is dropped because each set carries its own; light_count stays
    // that of the common file.
    special_count = i16(read_sets(lgt, sca, true, &special_sets, &unused));
}

// Entries name their sets, and the names are resolved here against common_sets, so the common
// light files must be read first. Any earlier table is freed, so the method can be called again.
void LightSys::read_day_text(FileTxt& day) {
    if (day_table) MEM_DEL(day_table);
    day_table = nullptr;
    day_count = 0;
    const i32 n = entries_bound(labelled_int(day), day.size);
    for (i32 i = 0; i < kDayHeaderNumbers; ++i) labelled_float(day);
    labelled_line(day, sky_model_name);
    char unused[kNameSize + 1];
    for (i32 i = 0; i < kDayUnusedLines; ++i) labelled_line(day, unused);
    day_table = n > 0 ? static_cast<DayEntry*>(MEM_ALLOC_ZERO(i32(sizeof(DayEntry)) * n)) : nullptr;
    day_count = i16(n);
    for (i32 i = 0; i < n; ++i) {
        char name[kNameSize + 1];
        labelled_line(day, name);
        // An unknown name is stored as 0, which set_of later turns into the dark set.
        day_table[i].set = i16(find_set(name));
        day_table[i].start = labelled_float(day);
        day_table[i].duration = labelled_float(day);
    }
}

void LightSys::read_day_table(const char* map_name, const char* folder) {
    const char* x = folder ? folder : map_name;
    char container[300], record[80];
    // For map "north" in folder "coast" this gives MAP\coast\coast_coast.res and the record
    // NORTH.DAY. Without a folder the map's name takes its place in the path.
    std::snprintf(container, sizeof container, "MAP\\%s\\%s_%s.res", x, x, x);
    std::snprintf(record, sizeof record, "%s.day", map_name);
    for (char* c = record; *c; ++c) *c = char(std::toupper(u8(*c)));
    ResLX res;
    res.open(container, false, false);
    i32 size = 0;
    FileTxt day;
    if (!res.seek_by_name(record, &size) || !day.open_file(&res.file, size)) {
        // Without a day table the map keeps whatever lights it has.
        error.message("%s has no day table %s.", container, record);
        res.close();
        return;
    }
    read_day_text(day);
    res.close();
}

void LightSys::free_tables() {
    free_sets(common_sets);
    free_sets(special_sets);
    if (day_table) MEM_DEL(day_table);
    common_sets = special_sets = nullptr;
    day_table = nullptr;
    common_count = special_count = day_count = 0;
}

// The result counts from 1, with 0 for no match; find_special_set gives -1 instead. Case is
// ignored, and the first of several equal names wins.
i32 LightSys::find_set(const char* name) const {
    for (i32 i = 0; i < common_count; ++i)
        if (strcasecmp(common_sets[i].name, name) == 0) return i + 1;
    return 0;
}

i32 LightSys::find_special_set(const char* name) const {
    for (i32 i = 0; i < special_count; ++i)
        if (strcasecmp(special_sets[i].name, name) == 0) return i + 1;
    return -1;
}

const LightSet* LightSys::set_of(i32 n) const {
    // A day entry whose set was not found, or lies beyond the table, blends
    // toward darkness: every light off and black.
    static LightSet dark;
    if (n >= 1 && n <= common_count) return &common_sets[n - 1];
    // The dark set is shared and rebuilt on each miss, so the pointer is for immediate use:
    // set_current copies it and start_transition only reads it while it runs. It takes the
    // system's light count so that each light has a black target to fade to.
    dark = LightSet{};
    dark.light_count = light_count;
    dark.scatter.reset();
    return &dark;
}

// ---- load and clear -------------------------------------------------------------

void LightSys::clear(Scene* scene) {
    free_tables();
    // The scene lights are only forgotten here, not deleted. The billboards below are deleted, and
    // must leave the scene's list first because the scene deletes what it still lists.
    for (SceneLight*& l : scene_lights) l = nullptr;
    light_count = 0;
    current = LightSet{};
    zero_blend(&day_blend);
    zero_blend(&special_blend);
    for (Billboard** b : {&moon, &sun}) {
        if (!*b) continue;
        if (scene)
            scene->remove_billboard(*b);
        else
            error.message("LightSys remove billboard without scene");
        delete *b;
        *b = nullptr;
    }
}

void LightSys::scene_going(Scene* scene) {
    if (!scene) return;
    for (i32 i = 0; i < scene->billboard_count; ++i) {
        if (scene->billboards[i] == moon || scene->billboards[i] == sun) {
            // Clearing removes billboards from the list being walked, so the walk ends here. A
            // scene that lists neither the moon nor the sun leaves the system untouched.
            clear(scene);
            return;
        }
    }
}

// Gives the last entry, counted from 1, whose start is not after now, or 0 before the first. With
// starts at 300, 720 and 1080, a time of 800 gives 2. The entries are expected in ascending order
// of start.
i32 LightSys::due_entry(float now) const {
    i32 k = 0;
    for (i32 i = 0; i < day_count; ++i)
        if (day_table[i].start <= now) k = i + 1;
    return k;
}

// The lighting for now is rebuilt rather than stored: current starts as the set before the due
// entry, the due entry's blend is started from it, and that blend is advanced by the minutes
// already gone. An entry that starts at 360 and lasts 60 is half done at 390.
void LightSys::load(const char* map_name, Scene* scene, const char* folder, float now) {
    clear(scene);
    read_light_files("common");
    read_special_files();
    read_day_table(map_name, folder);
    if (day_count == 0) {
        slot = 0;
        last_update = now;
        return;
    }
    const i32 k = due_entry(now);
    const DayEntry* base;
    if (k <= 1) {
        slot = 1;
        // The first entry of the day follows the last one across midnight, so the blend begins
        // from the table's end.
        base = &day_table[day_count - 1];
    } else {
        slot = i16(k);
        base = &day_table[k - 2];
    }
    set_current(*set_of(base->set));
    // The lights are made from current, which must therefore be set by now: it supplies their
    // number and kinds.
    make_scene_lights(scene);
    const DayEntry& entry = day_table[slot - 1];
    start_transition(*set_of(entry.set), entry.duration);
    float e = now - entry.start;
    if (now < entry.start) e += kMinutesPerDay;
    advance_transition(e);
    last_update = now;
}

void LightSys::set_current(const LightSet& set) { current = set; }

// Light i of current drives scene_lights[i] from here on. The kind is fixed at this point; later
// blends change only colour, angles and the on flag. If several lights are of kind 1, the last
// becomes the scene's sun light.
void LightSys::make_scene_lights(Scene* scene) {
    if (!scene) return;
    for (i32 i = 0; i < current.light_count; ++i) {
        SceneLight* light = scene->add_light();
        scene_lights[i] = light;
        if (current.lights[i].kind == 0) {
            light->set_kind(SceneLight::KIND_AMBIENT);
        } else if (current.lights[i].kind == 1) {
            light->set_kind(SceneLight::KIND_DIRECTIONAL);
            scene->set_sun_light(light);
        }
        // The sun's intensity comes with the first update.
        apply_light(i, false);
    }
}

// ---- blending ---------------------------------------------------------------------

void LightSys::start_transition(const LightSet& target, float duration) {
    zero_blend(&day_blend);
    day_blend.minutes_left = duration;
    day_blend.weight = 1.0f - special_blend.weight;
    LightSet& c = day_blend.change;
    c.light_count = target.light_count;
    std::memcpy(c.name, target.name, sizeof c.name);
    // A blend of no minutes would divide by zero: it is one whole step,
    // taken at once.
    const bool at_once = duration <= 0.0f;
    const float d = at_once ? 1.0f : duration;
    if (at_once) day_blend.minutes_left = 1.0f;
    for (i32 i = 0; i < std::min<i32>(target.light_count, LightSet::kMaxLights); ++i) {
        const LightDef& t = target.lights[i];
        const LightDef& now = current.lights[i];
        LightDef& ch = c.lights[i];
        colour_change(&ch, t, now, d);
        ch.heading = (t.heading - now.heading) / d;
        ch.pitch = (t.pitch - now.pitch) / d;
    }
    for (i32 p : kBlended) c.scatter.values()[p] = (target.scatter.values()[p] - current.scatter.values()[p]) / d;
    float turn = target.sun_angle - current.sun_angle;
    // The sun only turns forward: from 350 to 10 degrees the difference is -340, which becomes a
    // turn of 20.
    if (turn < 0.0f) turn += kFullTurn;
    c.sun_angle = turn / d;
    if (at_once) advance_transition(1.0f);
}

void LightSys::advance_transition(float e) {
    if (day_blend.minutes_left <= 0.0f) {
        zero_blend(&day_blend);
        return;
    }
    // The step is capped so that the blend does not run past its target: with 5 minutes left, an
    // advance of 8 counts as 5.
    const float step = std::min(day_blend.minutes_left, e);
    // Colours and scattering values move by the weighted step, but headings, pitches and the sun's
    // angle use the plain one, so a special blend does not slow the sun.
    const float f = step * day_blend.weight;
    const LightSet& c = day_blend.change;
    for (i32 i = 0; i < std::min<i32>(c.light_count, LightSet::kMaxLights); ++i) {
        LightDef& l = current.lights[i];
        colour_step(&l, c.lights[i], f);
        l.heading += c.lights[i].heading * step;
        l.pitch += c.lights[i].pitch * step;
    }
    float* v = current.scatter.values();
    for (i32 p : kBlended) v[p] += c.scatter.values()[p] * f;
    float& angle = current.sun_angle;
    angle += c.sun_angle * step;
    if (angle > kFullTurn) angle = 0.0f;
    // The direction is derived anew from the angle at each step, which is why 12 to 14 are not
    // among the blended values.
    v[12] = std::sin(angle * kDegToRad);
    v[14] = -std::cos(angle * kDegToRad);
    // This may go below zero; the next call then finds the blend finished and zeroes it.
    day_blend.minutes_left -= e;
}

void LightSys::advance_special(float e) {
    if (special_blend.minutes_left <= 0.0f) {
        // The weight outlives the finished blend because start_transition takes the day's share
        // from it. Without this, the next day entry would run at full weight and wash out the
        // special lighting.
        const float weight = special_blend.weight;
        zero_blend(&special_blend);
        special_blend.weight = weight;
        return;
    }
    const float f = std::min(special_blend.minutes_left, e) * special_blend.weight;
    // Only colours, enabled flags and scattering values are stepped; the angles stay with the day
    // blend.
    const LightSet& c = special_blend.change;
    for (i32 i = 0; i < std::min<i32>(c.light_count, LightSet::kMaxLights); ++i) {
        colour_step(&current.lights[i], c.lights[i], f);
    }
    for (i32 p : kBlended) current.scatter.values()[p] += c.scatter.values()[p] * f;
    special_blend.minutes_left -= e;
}

void LightSys::start_special(i32 special_set, float duration, float weight) {
    // Sets count from 1, so this turns away the -1 that find_special_set gives for an unknown
    // name.
    if (special_set < 1 || special_set > special_count) return;
    const LightSet& s = special_sets[special_set - 1];
    zero_blend(&special_blend);
    special_blend.minutes_left = duration;
    special_blend.weight = weight;
    // The two weights add up to 1. A day blend already under way keeps its rates and just moves
    // more slowly in colour.
    day_blend.weight = 1.0f - weight;
    LightSet& c = special_blend.change;
    c.light_count = s.light_count;
    // As for the day blend, no minutes make one whole step, on the next update.
    const float d = duration > 0.0f ? duration : 1.0f;
    if (duration <= 0.0f) special_blend.minutes_left = 1.0f;
    for (i32 i = 0; i < std::min<i32>(s.light_count, LightSet::kMaxLights); ++i) {
        colour_change(&c.lights[i], s.lights[i], current.lights[i], d);
    }
    for (i32 p : kBlended) c.scatter.values()[p] = (s.scatter.values()[p] - current.scatter.values()[p]) / d;
}

void LightSys::update(float now) {
    float e = now - last_update;
    // A time earlier than the last update means midnight has passed, so a day is added.
    if (e < 0.0f) e += kMinutesPerDay;
    // Both blends are brought up to now before the table is looked at, so a newly due entry starts
    // from the state reached at this moment.
    advance_transition(e);
    advance_special(e);
    apply_to_scene(true);
    last_update = now;
    for (i32 i = 0; i < day_count; ++i) {
        const bool due = day_table[i].start <= now && (i == day_count - 1 || now <= day_table[i + 1].start);
        // Comparing with slot starts an entry's blend once; without it each update would restart
        // the blend from the current state.
        if (due && slot != i + 1) {
            start_transition(*set_of(day_table[i].set), day_table[i].duration);
            slot = i16(i + 1);
        }
    }
}

void LightSys::snap_to_time(float now) {
    if (day_count == 0) return;
    const i32 k = due_entry(now);
    slot = i16(k ? k : 1);
    // The due entry's set is taken over whole, as if its blend were finished. Before the first
    // entry's start, the first entry is used.
    set_current(*set_of(day_table[slot - 1].set));
    apply_to_scene(false);
}

// ---- the scene --------------------------------------------------------------------

void LightSys::apply_light(i32 i, bool with_intensity) {
    SceneLight* light = scene_lights[i];
    // Slots for which no scene light was made hold null, for instance after a load without a
    // scene.
    if (!light) return;
    const LightDef& l = current.lights[i];
    light->heading = l.heading;
    light->pitch = l.pitch;
    light->color = ColorRGBA{colour_byte(l.red), colour_byte(l.green), colour_byte(l.blue), colour_byte(l.alpha)};
    light->on = l.enabled ? 1 : 0;
    if (with_intensity && light->kind == SceneLight::KIND_DIRECTIONAL) light->intensity = kSunIntensity;
    light->mark_changed();
}

void LightSys::apply_to_scene(bool with_intensity) {
    for (i32 i = 0; i < std::min<i32>(current.light_count, LightSet::kMaxLights); ++i) apply_light(i, with_intensity);
}

// Estimates the light on an upward-facing surface by adding the enabled ambient and directional
// lights. A diffuse value of 0.8 falling with Direction.z at -0.5 adds 0.4. A light from below the
// horizon adds nothing, and with no light to count the answer is white.
ColorBGRA LightSys::daylight() {
    float sum[3] = {};
    bool any = false;
    for (SceneLight* light : scene_lights) {
        if (!light || !light->is_enabled()) continue;
        // The light is updated before its d3d_light is read, so that recent changes of colour or
        // angle are taken into account.
        light->update();
        const D3DLIGHT9& d = light->d3d_light;
        D3DCOLORVALUE c = d.Ambient;
        float share = 1.0f;
        if (light->kind == SceneLight::KIND_DIRECTIONAL) {
            // Light falls along Direction: an up-facing surface takes -z of it.
            c = d.Diffuse;
            share = std::max(0.0f, -d.Direction.z);
        } else if (light->kind != SceneLight::KIND_AMBIENT) {
            continue;
        }
        any = true;
        sum[0] += c.r * share;
        sum[1] += c.g * share;
        sum[2] += c.b * share;
    }
    if (!any) return ColorBGRA{255, 255, 255, 255};
    return ColorBGRA{colour_byte(sum[2] * 255.0f), colour_byte(sum[1] * 255.0f), colour_byte(sum[0] * 255.0f), 255};
}

void LightSys::clear_scene_lights(View* view) {
    if (view && view->scene) view->scene->clear_lights();
}

Billboard* LightSys::make_sky_billboard(View* view, const D3DVECTOR& at, float size, const char* texture) {
    Billboard* b = new Billboard();
    BillboardSetup setup;
    setup.position = at;
    setup.width = setup.height = size;
    setup.texture = texture;
    setup.axis_mode = Billboard::AXIS_FULL;
    setup.colour = ColorRGBA{0, 0, 0, 0};
    setup.shade_mode = kSkyShadeMode;
    setup.stage_mode = kSkyStageMode;
    setup.pass = kSkyPass;
    b->create(setup);
    b->layer = Billboard::kSkyLayer;
    if (view->scene) view->scene->add_billboard(b);
    // Its device buffers are made with it, not in the frame that first shows
    // it (the moon rising hours after the game started).
    b->plane()->upload();
    return b;
}

void LightSys::place_sun_moon(View* view) {
    if (!view) return;
    const D3DVECTOR c = camera_position(view);
    const float* v = current.scatter.values();
    // The moon lies along this direction from the camera and the sun opposite, both at a fixed
    // distance, so walking brings neither closer. At angle 0 it is (0, 0, -1): the sun stands 1500
    // above the camera and the moon 1500 below. At 90 both are on the horizon.
    D3DVECTOR d{v[12], v[13], v[14]};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d = D3DVECTOR{d.x / length, d.y / length, d.z / length};
    const D3DVECTOR moon_at{c.x + kSkyDistance * d.x, c.y + kSkyDistance * d.y, c.z + kSkyDistance * d.z};
    const D3DVECTOR sun_at{c.x - kSkyDistance * d.x, c.y - kSkyDistance * d.y, c.z - kSkyDistance * d.z};
    if (!moon) moon = make_sky_billboard(view, moon_at, kMoonSize, "moon01");
    moon->set_position(moon_at);

    const float a = current.sun_angle;
    Plane* night = view->scene ? view->scene->sky_layer_mesh : nullptr;
    // Up to 90 degrees the layer's colour is left as it was. Past that, it fades in until 100,
    // stays at 255 until 270, fades out until 280 and is then 0. At 95 and at 275 the ramps give
    // 127.5, stored as 127.
    if (night && a > kDuskStart) {
        float alpha = 255.0f;
        if (a > kDawnStart && a < kDawnEnd)
            alpha = (a - kDawnEnd) * 255.0f / -(kDawnEnd - kDawnStart);
        else if (a < kDuskEnd)
            alpha = (a - kDuskStart) * 255.0f / (kDuskEnd - kDuskStart);
        else if (a >= kDawnEnd)
            alpha = 0.0f;
        night->color.copy_color_swap_rb(ColorRGBA{255, 255, 255, colour_byte(alpha)});
    }

    if (!sun) sun = make_sky_billboard(view, sun_at, kSunSize, "sun01");
    sun->set_position(sun_at);
    if (sys3d.vertex_shader_set) sys3d.vertex_shader_set->set_scatter_params(current.scatter);
}

// ---- visibility ---------------------------------------------------------------------

bool LightSys::is_point_visible(View* view, float x, float y, float z) {
    // Without a view or a scene nothing can stand in the way, so the point counts as visible.
    if (!view || !view->scene) return true;
    CameraParams camera;
    view->get_camera(&camera);
    D3DMATRIX orbit;
    matrix_orbit_camera(&orbit, camera.heading, camera.pitch, camera.roll, 0.0f);
    const D3DVECTOR axis{orbit._31, orbit._32, orbit._33};
    // The eye is found by going back from the camera's target along the viewing axis: a target at
    // the origin, an axis of (0, 1, 0) and a distance of 500 put it at (0, -500, 0).
    const D3DVECTOR eye{camera.target.x - axis.x * camera.distance, camera.target.y - axis.y * camera.distance,
                        camera.target.z - axis.z * camera.distance};
    Segment segment{{x, y, z}, eye};
    const Segment back{eye, {x, y, z}};
    Box3 box;
    // The box around both ends of the segment limits the search to the groups the scene finds for
    // it, and the first group that blocks settles the answer.
    box.set_point(&segment.start);
    box.add_point(&segment.end);
    i32 n = 0;
    SceneGroup** groups = view->scene->query_box(&box, &n);
    for (i32 g = 0; g < n; ++g) {
        if (group_blocks(groups[g], &segment, &back)) return false;
    }
    return true;
}
