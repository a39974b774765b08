// Water surfaces: the grid mesh of a water rectangle, its material for the
// water options, the fade of its vertices near the camera, and the list that
// holds the surfaces with the reflection targets they share by height.
#include "engine/fx/water.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys_link.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"

namespace {

constexpr const char* kDefaultEnvironment = "spheremap";
constexpr const char* kDefaultBump = "WaterBump";
constexpr const char* kNoBump = "none";
constexpr const char* kPlainTexture = "waterpool";
constexpr const char* kPlainEffect = "WaterNormal";
// Units covered by one repeat of the texture in each direction; a standard water 2048 units wide
// therefore runs its u coordinate from 0 to 2.
constexpr i32 kDefaultRepeat = 1024;

// A vertex at least every this many units.
constexpr i32 kGridStep = 512;
// 16-bit vertex indices: at most 255 x 255 vertices, so a grid has at most
// 253 inner lines each way; larger water gets larger cells.
constexpr i64 kMaxInnerLines = 253;

// Material settings of the water (stage mode, shade mode, pass, flags).
constexpr i32 kWaterShade = 10;
constexpr i32 kReflectionShade = 15;
constexpr i32 kBlendedPass = 2;
constexpr u32 kReflectionStageMode = 0x20010;
constexpr u32 kReflectionColour = 0xFFF0F0F0u;
constexpr u32 kReflectionVertexColour = 0xFFFFFFFFu;
constexpr u32 kPlainVertexColour = 0xFF415033u;  // red 65, green 80, blue 51
constexpr u32 kBumpSurfaceMode = 2;

// The fade near the camera: within 1000 units the base alpha; out to the
// fade radius (2000 to 4000 by the camera's height over the water) back to
// opaque; patches reach 4000 units around the camera.
constexpr float kPatchReach = 4000.0f;
constexpr float kInnerRadius = 1000.0f;
constexpr float kNearRadius = 2000.0f;
constexpr float kFarRadius = 4000.0f;
constexpr float kFullRadiusHeight = 400.0f;
constexpr u8 kOpaque = 255;

// Replaces the top byte and keeps the colour: 0xFF415033 with alpha 112 becomes 0x70415033.
u32 with_alpha(u32 colour, u8 alpha) { return (colour & 0x00FFFFFFu) | u32(alpha) << 24; }

// `out` must have room for kNameChars + 1 bytes. A longer name is cut to fit and still terminated,
// and null becomes the empty name.
void copy_name(char* out, const char* name) {
    std::snprintf(out, WaterSurface::kNameChars + 1, "%s", name ? name : "");
}

// A texture effect script's name: "s_..." in either case.
bool is_effect_script_name(const char* name) { return (name[0] == 's' || name[0] == 'S') && name[1] == '_'; }

// Looks up a texture effect by name plus suffix, so "WaterBump" with "RH" asks for "WaterBumpRH".
// The callers take 0 to mean that there is no such effect. The eight extra bytes hold the suffix
// and the terminator after a name of full length.
i32 effect(const char* name, const char* suffix) {
    char full[WaterSurface::kNameChars + 8];
    std::snprintf(full, sizeof full, "%s%s", name, suffix);
    return tex_effect_res.find(full);
}

// Loads an image and puts it on one stage. The reference that the load took is given back once the
// stage has the texture, so nothing is left for the caller to release. If the load yields null,
// the stage is set to null and there is nothing to give back.
void put_image(Material* m, i32 stage, const char* name) {
    TextureBase* texture = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
    m->set_texture(stage, texture);
    if (texture) texture_manager.release(texture);
}

// Both paths that put a reflection target on a stage call this first, together with registering
// the plane as a reflector.
void set_reflective(Material* m) {
    ColorBGRA colour;
    colour.color_bgra_from_argb(kReflectionColour);
    m->set_reflection(colour, 1.0f);
}

// Inner grid lines of a side: one every 512 units, the remainder dropped.
i32 inner_lines(float length) {
    // A length of 1300 gives 2 inner lines, hence 4 vertices and 3 cells of about 433 units: the
    // remainder is spread over the cells, not left as a narrow last one. The negated test below
    // also sends a NaN length to 0.
    const double whole = std::floor(double(length));
    if (!(whole > 0)) return 0;
    const double n = std::floor(whole / kGridStep);
    return i32(n < double(kMaxInnerLines) ? n : double(kMaxInnerLines));
}

// Turns a position counted in cells into an index from 0 to `end` inclusive. `end` itself is a
// valid answer, because the result serves as a loop bound as well as a first index; a first index
// equal to the end gives an empty loop. Negative values and NaN give 0, and the range is tested
// before the cast so that a huge value is never converted.
i32 clamp_index(float value, i32 end) {
    if (!(value > 0)) return 0;
    return value >= float(end) ? end : i32(value);
}

}  // namespace

// ---- the surface ---------------------------------------------------------------

Plane* WaterSurface::mesh() const { return group ? group->mesh : nullptr; }

// Sets the surface up from its description and, if there is a group to carry it, builds the mesh.
// The names, repeats, offset and box must all be in place before create_mesh, which reads them.
// Without a group the surface keeps its box but has no mesh, and the mesh methods then return
// early.
void WaterSurface::init(const WaterSpec& spec) {
    particle_count = 0;
    group = spec.group;
    material_index = -1;
    reflection = nullptr;
    const char* bump = spec.bump_name ? spec.bump_name : "";
    if (is_effect_script_name(bump) || strcasecmp(bump, kNoBump) == 0) {
        copy_name(environment_name, spec.environment_name);
        copy_name(bump_name, bump);
        repeat_width = spec.repeat_width;
        repeat_depth = spec.repeat_depth;
    } else {
        // An ordinary name always means the standard water.
        copy_name(environment_name, kDefaultEnvironment);
        // The repeats given in the description are dropped along with its names, so an ordinary or
        // missing bump name cannot bring its own scale.
        copy_name(bump_name, kDefaultBump);
        repeat_width = repeat_depth = kDefaultRepeat;
    }
    // From here on the box includes the offset; build_grid takes it out again before working out
    // the grid.
    offset = {spec.offset_x, spec.offset_y, 0};
    box.min = {spec.box.min.x + offset.x, spec.box.min.y + offset.y, spec.box.min.z};
    box.max = {spec.box.max.x + offset.x, spec.box.max.y + offset.y, spec.box.max.z};
    if (group) create_mesh();
}

// The reflection has to go first: it is given back by the height in `box`, which is cleared
// further down.
void WaterSurface::deinit() {
    particle_count = 0;
    release_reflection();
    group = nullptr;
    material_index = -1;
    std::memset(particles, 0, sizeof particles);
    environment_name[0] = bump_name[0] = 0;
    repeat_width = repeat_depth = 0;
    near_patch_set = 0;
    patch_camera = offset = {0, 0, 0};
    box = {};
    list_index = 0;
    owner = nullptr;
}

// The order matters. The material must be reserved before the triangles that name it are made, and
// the plane must be in the group before setup_material and build_grid, because both reach it
// through mesh(), which reads the group.
void WaterSurface::create_mesh() {
    auto* plane = mem_new<Plane>(1, 1);
    plane->alloc(0, 0, 0, 1);
    plane->owner_kind = kMeshKind;
    plane->set_owner(this);
    material_index = plane->reserve_materials(1);
    plane->position = {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2};
    const Sphere placement{{0, 0, 0}, 0};
    group->set_mesh(plane, &placement);
    setup_material();
    build_grid();
}

// The inner lines plus the two edges, so there are at least 2 columns and the divisions by the
// count less one are never by zero. At the limit of 253 inner lines there are 255, and 255 x 255 =
// 65025 vertices still fit a 16-bit index.
i32 WaterSurface::columns() const { return inner_lines(box.max.x - box.min.x) + 2; }
i32 WaterSurface::rows() const { return inner_lines(box.max.y - box.min.y) + 2; }

// Fills the plane with a regular grid of vertices, row after row, and two triangles per cell. It
// needs a valid `material_index`, and it depends on the box not changing afterwards: patch_of and
// set_patch_alpha work out the same column and row counts from the box again to find a vertex.
void WaterSurface::build_grid() {
    Plane* plane = mesh();
    if (!plane) return;
    // The box without the offset, which goes back into the vertices.
    const float x0 = box.min.x - offset.x, x1 = box.max.x - offset.x;
    const float y0 = box.min.y - offset.y, y1 = box.max.y - offset.y;
    const i32 c_count = columns(), r_count = rows();
    const i32 nx = c_count - 2, ny = r_count - 2;
    const float width = x1 - x0, depth = y1 - y0;
    // Number of texture repeats over the whole side; a repeat of 0 gives 0, which holds the
    // coordinate at 0 instead of dividing by zero.
    const float u_span = repeat_width ? width / float(repeat_width) : 0.0f;
    const float v_span = repeat_depth ? depth / float(repeat_depth) : 0.0f;

    plane->reserve_vertices(c_count * r_count, 0);
    auto* v = static_cast<u8*>(plane->get_vertices(nullptr));
    struct Vertex1 {
        D3DVECTOR position, normal;
        u32 colour;
        float u, v;
    };
    static_assert(sizeof(Vertex1) == 36, "vertex kind 1");
    for (i32 r = 0; r < r_count; ++r)
        for (i32 c = 0; c < c_count; ++c) {
            // Fractions from 0 at the first line to exactly 1 at the last, so the outer vertices
            // lie on the edges of the box whatever the cell size.
            const float fc = float(c) / float(nx + 1), fr = float(r) / float(ny + 1);
            Vertex1 out{{fc * width + x0 + offset.x, fr * depth + y0 + offset.y, box.max.z},
                        {0, 0, 1},
                        0xFFFFFFFFu,
                        fc * u_span,
                        fr * v_span};
            std::memcpy(v + size_t(r * c_count + c) * sizeof out, &out, sizeof out);
        }
    plane->reserve_triangles((nx + 1) * (ny + 1) * 2, 0);
    i32 k = 0;
    for (i32 r = 0; r <= ny; ++r)
        for (i32 c = 0; c <= nx; ++c, ++k) {
            // The corners of one cell: a and b on this row, d and e below them on the next. With 4
            // columns, the cell at row 1, column 2 has a = 6, b = 7, d = 10, e = 11. The two
            // triangles a b d and b e d share the edge b-d and wind the same way, so both face the
            // same side.
            const u16 a = u16(r * c_count + c), b = u16(a + 1), d = u16((r + 1) * c_count + c), e = u16(d + 1);
            plane->set_triangle(2 * k, material_index, a, b, d);
            plane->set_triangle(2 * k + 1, material_index, b, e, d);
        }
    // The vertices are written as kind 1 and converted here. set_vertex_colours and
    // set_patch_alpha do nothing unless the plane is of kind 2, so the conversion has to come
    // before the colours.
    plane->convert_vertex_format(2, nullptr);
    plane->upload();
    plane->invalidate(Plane::CHANGE_ALL);
    plane->sort_triangles_by_material(1);
    set_vertex_colours();
}

// Gives every vertex white when the water reflects (levels 2 and 3) and the dark green otherwise.
// Alpha goes back to opaque everywhere, which wipes the fade around the camera until the next
// update_near_camera lays it again.
void WaterSurface::set_vertex_colours() {
    Plane* plane = mesh();
    if (!plane || plane->kind != 2) return;
    const u8 w = game_config.reflection_level;
    const u32 colour = w == 2 || w == 3 ? kReflectionVertexColour : kPlainVertexColour;
    auto* v = static_cast<Plane::Vertex2*>(plane->get_vertices(nullptr));
    for (i32 i = 0; i < plane->vertex_count; ++i) v[i].colour = colour;
    plane->upload();
    plane->invalidate(Plane::CHANGE_ALL);
    plane->sort_triangles_by_material(1);
}

// The fallback look, used when the level is 0 or no suitable effect is found: one image on stage 0
// and the stage mode of the plain effect, with no reflection target.
void WaterSurface::set_plain(Material* m) {
    put_image(m, 0, kPlainTexture);
    m->stage_mode = i32(TexEffect::stage_mode(0, effect(kPlainEffect, "")));
}

// Gets the shared target once and keeps it, so several projected stages of one surface count as a
// single user. It stays null if no target could be had, and the next call then tries again. The
// height passed here must be the one release_reflection passes later.
TextureBase* WaterSurface::take_reflection() {
    if (!reflection) reflection = water_list.get_reflection_target(box.min.z);
    return reflection;
}

// Fills the stages from the first layer of the effect. A stage marked as a projection gets the
// reflection target and makes the plane a reflector; the others get the image named by the layer.
// If no target can be had, the projected stage is left as it was.
void WaterSurface::bind_reflection_stages(Material* m, const TexEffect* fx) {
    if (!fx || fx->layer_count < 1) return;
    const TexEffectLayer& layer = fx->layers[0];
    for (i32 s = 0; s < layer.stage_count && s < Material::kStages; ++s) {
        if (!layer.stages[s].projection) {
            put_image(m, s, layer.stages[s].texture);
            continue;
        }
        set_reflective(m);
        mesh()->register_reflector();
        if (TextureBase* target = take_reflection()) m->set_texture(s, target);
    }
}

// Builds the material anew from the bump name and the two water options, so it can be called again
// after an option changes. It starts by giving back the old reflection and textures; the branches
// below take a new target only if their look needs one.
void WaterSurface::setup_material() {
    Plane* plane = mesh();
    if (!plane || material_index < 0 || material_index >= plane->material_count) return;
    release_reflection();
    Material* m = &plane->materials[material_index];
    m->release_textures();
    m->init();
    m->shade_mode = kWaterShade;
    m->pass = kBlendedPass;
    m->flags |= TexEffect::kMaterialFlag;
    bool keep = true;
    const u8 w = game_config.reflection_level;
    const bool effects_on = game_config.water_effects != 0;
    const char* n = bump_name;
    // Levels 3 and 2 ask for the reflecting variants of an effect, such as "WaterBumpRH" and
    // "WaterBumpR"; other levels have no variant to ask for.
    const char* suffix = w == 3 ? "RH" : w == 2 ? "R" : nullptr;

    if (is_effect_script_name(n)) {
        // "s_pool" at level 3 looks for "s_poolRH" first. If that is missing, "s_pool" itself
        // supplies the stage mode, but no stages are bound and no reflection is taken.
        const i32 variant = suffix ? effect(n, suffix) : 0;
        keep = variant != 0;
        const i32 e = variant ? variant : effect(n, "");
        if (e) m->stage_mode = i32(TexEffect::stage_mode(0, e));
        if (keep) bind_reflection_stages(m, tex_effect_res.get(e));
    } else {
        if (w == 0) {
            set_plain(m);
            keep = false;
        } else if (!effects_on) {
            // With the effects off, the variant is only tested for existence, as a sign that this
            // water may reflect. The look itself is a fixed stage mode with the target on stage 0.
            if (!(suffix && effect(n, suffix))) {
                set_plain(m);
                keep = false;
            } else {
                set_reflective(m);
                plane->register_reflector();
                m->stage_mode = i32(kReflectionStageMode);
                m->shade_mode = kReflectionShade;
                m->set_texture(0, take_reflection());
            }
        } else {
            m->set_texture(0, nullptr);
            put_image(m, 1, environment_name);
            i32 e = suffix ? effect(n, suffix) : 0;
            const bool bound = e != 0;
            // Without a reflecting variant the effect of the bare name is tried, but only if there
            // is an environment image and the device has cube maps. If that fails too, the water
            // falls back to the plain look.
            if (!e && environment_name[0] && sys3d.cube_maps) e = effect(n, "");
            if (e) m->stage_mode = i32(TexEffect::stage_mode(0, e));
            if (bound) {
                m->shade_mode = kReflectionShade;
                bind_reflection_stages(m, tex_effect_res.get(e));
            } else if (!e) {
                set_plain(m);
                keep = false;
            }
        }
        // Set on every pass through this branch, so a rebuild with the effects turned off also
        // takes back a bump mode set earlier. Script-named water does not come here and leaves the
        // mode alone.
        plane->set_surface_mode(sys3d.bump_env_usable && effects_on && keep ? kBumpSurfaceMode : 0);
    }
    plane->upload();
    plane->invalidate(Plane::CHANGE_ALL);
    plane->sort_triangles_by_material(1);
}

// Clears the pointer before giving the target back, so a second call does nothing and the user
// count drops once per surface.
void WaterSurface::release_reflection() {
    if (!reflection) return;
    reflection = nullptr;
    water_list.release_reflection_target(box.min.z);
}

// Applies changed water options to an existing surface. The reflection is given back here as well
// because setup_material returns before its own release when there is no mesh or material. The
// colours depend on the reflection level too, so they follow.
void WaterSurface::rebuild() {
    release_reflection();
    setup_material();
    set_vertex_colours();
}

// An empty name, or one beyond the kMaxParticles a surface can hold, is ignored without a message.
void WaterSurface::add_particles(const char* name) {
    if (!name || !name[0] || particle_count >= kMaxParticles) return;
    char script[kNameChars + 8];
    std::snprintf(script, sizeof script, "%s.TXT", name);
    particles[particle_count++] = particle_emitter_res.create(script, true);
}

// Finds the range of columns and rows within kPatchReach of a point, end exclusive, so that the
// fade need not touch the whole grid. For a box from 0 to 10240 the 22 columns lie about 488
// apart; a point at x = 5000 reaches from 1000 to 9000 and gives columns 2 up to, but not
// including, 19. The result depends on the point and the box alone.
WaterSurface::Patch WaterSurface::patch_of(float px, float py) const {
    const i32 c_count = columns(), r_count = rows();
    const float dx = (box.max.x - box.min.x) / float(c_count - 1);
    const float dy = (box.max.y - box.min.y) / float(r_count - 1);
    Patch p{0, c_count, 0, r_count};
    // A box without width or depth has one column (row) position: all of it.
    if (dx > 0) {
        if (px - kPatchReach > box.min.x)
            p.first_column = clamp_index(std::ceil(px - kPatchReach - box.min.x) / dx, c_count);
        if (box.max.x > px + kPatchReach)
            p.end_column = clamp_index(std::floor(px + kPatchReach - box.min.x) / dx + 1, c_count);
    }
    if (dy > 0) {
        if (py - kPatchReach > box.min.y)
            p.first_row = clamp_index(std::ceil(py - kPatchReach - box.min.y) / dy, r_count);
        if (box.max.y > py + kPatchReach)
            p.end_row = clamp_index(std::ceil(py + kPatchReach - box.min.y) / dy + 1, r_count);
    }
    return p;
}

// Sets the alpha of the vertices in a patch and keeps their colour. A null camera makes the whole
// patch opaque, which is how an old fade is undone. A grid with fewer vertices than the box calls
// for is left untouched, since the indices would run past its end.
void WaterSurface::set_patch_alpha(const Patch& p, const float* camera, u8 base_alpha, float fade_radius) {
    Plane* plane = mesh();
    if (!plane || plane->kind != 2) return;
    const i32 c_count = columns();
    if (plane->vertex_count < c_count * rows()) return;
    auto* v = static_cast<Plane::Vertex2*>(plane->get_vertices(nullptr));
    const float inner_sq = kInnerRadius * kInnerRadius, fade_sq = fade_radius * fade_radius;
    for (i32 r = p.first_row; r < p.end_row; ++r)
        for (i32 c = p.first_column; c < p.end_column; ++c) {
            Plane::Vertex2& vertex = v[r * c_count + c];
            u8 alpha = kOpaque;
            if (camera) {
                // Distance is measured in the plane only; height enters through the fade radius.
                // Comparing squares limits the square root to the ring between the radii. With
                // base 176 and radius 4000, a vertex 2500 away gets 176 + 1500 * 79 / 3000 =
                // 215.5, stored as 215.
                const float ddx = camera[0] - vertex.position.x, ddy = camera[1] - vertex.position.y;
                const float q = ddx * ddx + ddy * ddy;
                if (q <= inner_sq)
                    alpha = base_alpha;
                else if (q < fade_sq)
                    alpha = u8(float(base_alpha) + (std::sqrt(q) - kInnerRadius) * float(kOpaque - base_alpha) /
                                                       (fade_radius - kInnerRadius));
            }
            vertex.colour = with_alpha(vertex.colour, alpha);
        }
}

// Moves the fade along with the camera: the patch of the last call is made opaque, then a new one
// is laid around the present position. The undoing comes before the reach test, so water the
// camera has left does not keep a faded patch.
void WaterSurface::update_near_camera() {
    if (!group) return;
    if (near_patch_set) {
        // The stored camera position gives the same patch as when the fade was laid, provided the
        // box has not changed in between.
        set_patch_alpha(patch_of(patch_camera.x, patch_camera.y), nullptr, kOpaque, 0);
        near_patch_set = 0;
    }
    float camera[3];
    sys_link_camera_position(camera);
    if (camera[0] < box.min.x - kPatchReach || camera[0] > box.max.x + kPatchReach ||
        camera[1] < box.min.y - kPatchReach || camera[1] > box.max.y + kPatchReach)
        return;
    // Height over the water widens the fade: at or below the surface the radius is 2000, at 200
    // units above it 3000, from 400 units up 4000. It never exceeds kPatchReach, so every vertex
    // the fade can change lies inside the patch.
    const float h = camera[2] - box.max.z;
    const float fade = h >= kFullRadiusHeight ? kFarRadius
                       : h > 0                ? kNearRadius + h * (kFarRadius - kNearRadius) / kFullRadiusHeight
                                              : kNearRadius;
    const u8 w = game_config.reflection_level;
    // Alpha close to the camera: 112 for reflecting water, 176 for level 1 with effects on, 160
    // for the rest. Lower values let more of what lies beneath show through.
    const u8 base = w == 0 ? 160 : w == 2 || w == 3 ? 112 : game_config.water_effects ? 176 : 160;
    set_patch_alpha(patch_of(camera[0], camera[1]), camera, base, fade);
    patch_camera = {camera[0], camera[1], camera[2]};
    near_patch_set = 1;
}

// ---- the list ------------------------------------------------------------------

WaterList::WaterList() { surfaces.init(i32(sizeof(WaterSurface*)), kGrowStep, 0, 0); }

// Surfaces are numbered from 1; 0 and numbers past the end give null, so the 0 that index_of
// returns for an unknown surface can be passed on here.
WaterSurface* WaterList::get(i32 n) const {
    if (n < 1 || n > surfaces.count) return nullptr;
    return *static_cast<WaterSurface**>(surfaces.get(n));
}

// Returns the number of the new surface. init does not touch `list_index`, so it is stored
// afterwards.
i32 WaterList::add(const WaterSpec& spec) {
    auto* surface = mem_new<WaterSurface>();
    const i32 n = surfaces.add(&surface);
    surface->init(spec);
    surface->list_index = n;
    return n;
}

void WaterList::remove(i32 n) {
    WaterSurface* surface = get(n);
    if (!surface) return;
    mem_delete(surface);
    surfaces.remove(n);
}

void WaterList::clear() {
    // Counting down, a removal cannot disturb the numbers still to be visited.
    for (i32 n = surfaces.count; n >= 1; --n) remove(n);
    surfaces.clear(false);
}

void WaterList::update_all() {
    for (i32 n = surfaces.count; n >= 1; --n)
        if (WaterSurface* surface = get(n)) surface->update_near_camera();
}

// Height is not compared, only x and y, with the box widened by `margin` on all four sides. Where
// surfaces overlap, the one with the highest number wins.
WaterSurface* WaterList::find_at(const D3DVECTOR& p, float margin) const {
    for (i32 n = surfaces.count; n >= 1; --n) {
        WaterSurface* s = get(n);
        if (s && p.x >= s->box.min.x - margin && p.x <= s->box.max.x + margin && p.y >= s->box.min.y - margin &&
            p.y <= s->box.max.y + margin)
            return s;
    }
    return nullptr;
}

i32 WaterList::index_of(const void* surface) const {
    if (!surface) return 0;
    for (i32 n = surfaces.count; n >= 1; --n)
        if (get(n) == surface) return n;
    return 0;
}

// The slot whose target lies within kShareHeight of this height, or -1. If several do, the lowest
// slot is taken.
i32 WaterList::target_slot(float height) const {
    for (i32 i = 0; i < kTargetSlots; ++i)
        if (targets[i] && std::fabs(targets[i]->height - height) <= kShareHeight) return i;
    return -1;
}

// Surfaces at nearly the same height share one target. The first user creates it and fixes its
// height; each later one adds to `users` and takes a texture reference of its own. Null means that
// every slot is taken or the texture could not be created, and the callers go on without a target.
TextureBase* WaterList::get_reflection_target(float height) {
    const i32 found = target_slot(height);
    if (found >= 0) {
        ReflectionTarget* t = targets[found];
        ++t->users;
        texture_manager.add_ref(t->texture);
        return t->texture;
    }
    i32 slot = 0;
    while (slot < kTargetSlots && targets[slot]) ++slot;
    if (slot == kTargetSlots) return nullptr;
    TextureRenderTarget* texture = texture_manager.create_render_target();
    if (!texture->create(ReflectionTarget::kSize, ReflectionTarget::kSize, 1, 0)) {
        // A failed creation still leaves a texture object with the manager, which has to be given
        // back; the slot has not been filled yet.
        texture_manager.release(texture);
        return nullptr;
    }
    auto* t = mem_new<ReflectionTarget>();
    *t = {texture, height, 1};
    targets[slot] = t;
    // Cleared at once to opaque black, so that it shows no garbage before
    // the first reflection is drawn into it.
    IDirect3DDevice9* device = sys3d.device;
    IDirect3DSurface9 *top = nullptr, *saved_target = nullptr, *saved_depth = nullptr;
    if (texture->texture && texture->texture->GetSurfaceLevel(0, &top) == D3D_OK && top) {
        // These two getters add a reference to each surface they return, which is why both are
        // released after being put back. The depth surface may be null if none was bound, and null
        // is then restored.
        device->GetRenderTarget(0, &saved_target);
        device->GetDepthStencilSurface(&saved_depth);
        device->SetRenderTarget(0, top);
        device->SetDepthStencilSurface(nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
        device->SetRenderTarget(0, saved_target);
        device->SetDepthStencilSurface(saved_depth);
        if (saved_target) saved_target->Release();
        if (saved_depth) saved_depth->Release();
        top->Release();
    }
    return texture;
}

// Undoes one get_reflection_target: each call gives back one texture reference, and the last user
// also frees the record and empties the slot. With two surfaces on one target, the first release
// leaves `users` at 1 and the target in place.
void WaterList::release_reflection_target(float height) {
    const i32 slot = target_slot(height);
    if (slot < 0) return;
    ReflectionTarget* t = targets[slot];
    --t->users;
    texture_manager.release(t->texture);
    if (t->users > 0) return;
    mem_delete(t);
    targets[slot] = nullptr;
}

// Empties the table and nothing more: no texture reference is given back here. A surface that
// releases its height afterwards finds no slot, unless a target near that height has been made
// since, and the call then does nothing.
void WaterList::forget_reflection_targets() {
    for (ReflectionTarget*& t : targets) t = nullptr;
}
