// Plane::draw: one mesh onto the device for one view and one pass, one
// indexed draw per run of triangles of one material, each after the
// material's state has been handed to the device layer and committed.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/app/config.h"
#include "engine/base/error.h"
#include "engine/device/pixel_shader_select.h"
#include "engine/device/sys3d.h"
#include "engine/model/view_fog.h"
#include "engine/device/texture.h"
#include "engine/device/vertex_format.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"
#include "engine/scene/run_queue.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"

namespace {

const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

constexpr ColorBGRA kOpaqueWhite{255, 255, 255, 255};
constexpr i32 kPrimPoint = 1;
constexpr i32 kPrimLine = 2;
constexpr i32 kPrimTriangle = 4;
// The stage modes that reflect a cube map over a base texture, and the one
// that draws the diffuse colour alone.
constexpr i32 kFirstCubeMapStageMode = 14;
constexpr i32 kLastCubeMapStageMode = 18;
constexpr u32 kDiffuseStageMode = 0;

// Whether the device, in the state it holds now, lights `a` as it lights `b`:
// unlit, no lighting colour is read; a colour taken from the vertices is not
// the material's; specular colour and power only while specular light is on.
bool same_lit_colours(const Material& a, const Material& b) {
    if (std::memcmp(&a, &b, size_t(Sys3d::kMaterialColourBytes)) == 0) return true;
    IDirect3DDevice9* device = sys3d.device;
    DWORD lighting = TRUE, colour_vertex = TRUE, specular = TRUE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    if (!lighting) return true;
    device->GetRenderState(D3DRS_COLORVERTEX, &colour_vertex);
    device->GetRenderState(D3DRS_SPECULARENABLE, &specular);
    // The blended layout has a diffuse colour and no specular one.
    const auto from_material = [&](D3DRENDERSTATETYPE source) {
        DWORD value = D3DMCS_MATERIAL;
        device->GetRenderState(source, &value);
        return !colour_vertex || value != D3DMCS_COLOR1;
    };
    const auto same = [](ColorBGRA x, ColorBGRA y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    if (from_material(D3DRS_DIFFUSEMATERIALSOURCE) && !same(a.diffuse, b.diffuse)) return false;
    if (from_material(D3DRS_AMBIENTMATERIALSOURCE) && !same(a.ambient, b.ambient)) return false;
    if (from_material(D3DRS_EMISSIVEMATERIALSOURCE) && !same(a.emissive, b.emissive)) return false;
    if (specular && (std::memcmp(&a.power, &b.power, sizeof a.power) != 0 ||
                     (from_material(D3DRS_SPECULARMATERIALSOURCE) && !same(a.specular, b.specular))))
        return false;
    return true;
}

// The rider that joins the blended run being drawn (Plane::draw_runs), and
// that run's material.
const Plane* joining_rider = nullptr;
const Material* joined_material = nullptr;

bool has_texture(const Material* material) {
    for (const TextureBase* texture : material->textures)
        if (texture) return true;
    return false;
}

// A material without any texture (a restaurant's wall caps) has nothing for
// the pixel shaders of the cube-map modes or of shadow receiving to read:
// they would draw its missing base texture as black. It draws its own
// colour, as the stages of those modes without shader effects do, and
// receives no shadow.
u32 drawn_stage_mode(const Material* material) {
    const i32 mode = material->stage_mode;
    if (mode < kFirstCubeMapStageMode || mode > kLastCubeMapStageMode || has_texture(material)) return u32(mode);
    return kDiffuseStageMode;
}

u32 drawn_effect_flags(const Material* material, u32 flags) {
    return has_texture(material) ? flags : flags & ~u32(PS_FLAG_SHADOW_RECEIVE);
}

// A billboard made for the 2D overlay, drawn in a 3D view.
bool uses_canvas_projection(const Plane& mesh, const View* view) {
    return mesh.owner_kind == MESH_OWNER_BILLBOARD_HEIGHT_CLIP && !view->billboard_flag;
}

void set_device_world(const D3DMATRIX& m) {
    sys3d.world_matrix = m;
    sys3d.device->SetTransform(D3DTS_WORLD, &sys3d.world_matrix);
    sys3d.mark_vertex_shader_changes(VSCHANGE_WORLD);
}

// Node 0's world matrix, or the identity for a mesh without nodes.
void set_node_world(TransformNode* nodes) {
    sys3d.world_mode = 2;
    if (nodes) {
        nodes[0].update_world(1);
        set_device_world(nodes[0].world);
    } else {
        set_device_world(kIdentity);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Steps shared with the other render paths

bool Plane::caster_skipped() const { return caster_level == 0 || caster_level > game_config.object_detail_threshold; }

bool Plane::enter_shadow_pass(View* view, Scene** lights_off) {
    *lights_off = nullptr;
    if (!view->shadow_pass) return true;
    if (caster_skipped()) return false;
    if (view->scene) {
        *lights_off = view->scene;
        view->scene->lights_off();
    }
    return true;
}

bool Plane::begin_full_draw(View* view, i32 pass, Scene** lights_off) {
    if (pass == 2 && all_opaque == 1) return false;
    if (!has_pass(pass)) return false;
    if (is_glow()) ++view->glow_mesh_count;
    return enter_shadow_pass(view, lights_off);
}

void Plane::finish_draw(Scene* lights_off) {
    return_source();
    if (lights_off) lights_off->restore_lights();
}

void Plane::borrow_source() {
    if (shared && source) set_borrowed_fields(source);
}

void Plane::return_source() {
    if (shared) set_borrowed_fields(nullptr);
}

// One list for lending and returning, so that nothing borrowed stays behind.
void Plane::set_borrowed_fields(const Plane* from) {
    vertex_count = from ? from->vertex_count : 0;
    triangle_count = from ? from->triangle_count : 0;
    indices = from ? from->indices : nullptr;
    triangle_materials = from ? from->triangle_materials : nullptr;
    material_ends = from ? from->material_ends : nullptr;
    material_vertex_ranges = from ? from->material_vertex_ranges : nullptr;
    has_strips = from ? from->has_strips : 0;
    strip_length_total = from ? from->strip_length_total : 0;
    strip_lengths = from ? from->strip_lengths : nullptr;
    strip_capacity = from ? from->strip_capacity : 0;
    strip_index_count = from ? from->strip_index_count : 0;
    strip_indices = from ? from->strip_indices : nullptr;
}

void Plane::set_world_transform(bool blend_matrix) {
    if (baked) {
        if (sys3d.world_mode != 1) {
            sys3d.world_mode = 1;
            set_device_world(kIdentity);
        }
        sys3d.object_matrix = kIdentity;
        if (nodes) {
            nodes[0].update_world(1);
            sys3d.object_matrix = nodes[0].world;
        }
    } else {
        set_node_world(nodes);
        sys3d.object_matrix = sys3d.world_matrix;
    }
    sys3d.mark_vertex_shader_changes(VSCHANGE_WORLD);
    if (blend_matrix) set_blend_matrix();
}

void Plane::set_blend_matrix() {
    if (kind != 8 || sys3d.caps.MaxVertexBlendMatrices <= 1) return;
    const D3DMATRIX* second = &kIdentity;
    if (node_count >= 2 && nodes) {
        nodes[1].update_world(1);
        second = &nodes[1].world;
    }
    sys3d.device->SetTransform(D3DTS_WORLDMATRIX(1), second);
}

void Plane::bind_buffers() {
    if (blend) {
        blend->bind();
        if (sys3d.pending.vertex_kind != kind) sys3d.set_vertex_kind(kind);
        return;
    }
    if (dynamic) {
        const u8 data_kind = shared && source ? source->kind : kind;
        const void* data = get_vertices(nullptr);
        sys3d.append_vertices(data_kind, data, static_cast<u32>(vertex_count));
        sys3d.append_indices(indices, static_cast<u32>(triangle_count) * 3, 0);
        return;
    }
    lend_source_buffers();
    const VertexFormatInfo* info = vertex_format_info(kind);
    HRESULT result = sys3d.device->SetStreamSource(0, vertex_buffer, 0, info ? info->size : 0);
    if (result != D3D_OK) error.fatal("Cannot set vertex buffer (%s)", d3d_error_name(result));
    result = sys3d.device->SetIndices(index_buffer);
    if (result != D3D_OK) error.fatal("Cannot set index buffer (%s)", d3d_error_name(result));
    // The shared dynamic buffers must bind themselves again after this.
    sys3d.last_buffer = nullptr;
    if (sys3d.pending.vertex_kind != kind) sys3d.set_vertex_kind(kind);
}

void Plane::lend_source_buffers() {
    if (!shared || !source || vertex_buffer) return;
    Plane& src = *source;
    // A source that was never drawn has no buffers to lend yet.
    if (!src.vertex_buffer || !src.index_buffer) src.upload();
    vertex_buffer = src.vertex_buffer;
    index_buffer = src.index_buffer;
    if (vertex_buffer) vertex_buffer->AddRef();
    if (index_buffer) index_buffer->AddRef();
}

Plane::DrawRun Plane::find_run(i32 cursor) const {
    DrawRun run;
    run.material = triangle_materials[cursor];
    const i32 m = run.material;
    if (triangle_count < 2 || material_count < 2) {
        run.end = triangle_count;
    } else if (material_ends && m >= 0 && m < run_table_count()) {
        run.end = material_ends[m];
    } else {
        run.end = cursor + 1;
        while (run.end < triangle_count && triangle_materials[run.end] == m) ++run.end;
    }
    // Tables made from primitives that were not grouped by material can
    // point behind the cursor or past the list: never loop, never overrun.
    if (run.end <= cursor) run.end = cursor + 1;
    if (run.end > triangle_count) run.end = triangle_count;
    set_vertex_range(m, &run);
    return run;
}

void Plane::set_vertex_range(i32 m, DrawRun* run) const {
    run->low = 0;
    run->high = static_cast<u16>(vertex_count > 0 ? vertex_count - 1 : 0);
    if (material_vertex_ranges && m >= 0 && m < run_table_count() &&
        material_vertex_ranges[m].low <= material_vertex_ranges[m].high) {
        run->low = material_vertex_ranges[m].low;
        run->high = material_vertex_ranges[m].high;
    }
}

bool Plane::material_in_pass(const Material* material, i32 pass) {
    return material->pass == pass || (pass == 3 && material->is_translucent());
}

void Plane::bind_textures(const Material* material) {
    for (i32 stage = 0; stage < Material::kStages; ++stage) {
        const TextureBase* texture = material->textures[stage];
        IDirect3DBaseTexture9* device_texture = texture ? texture->device_texture : nullptr;
        if (device_texture != sys3d.bound_texture[stage]) {
            sys3d.device->SetTexture(static_cast<DWORD>(stage), device_texture);
            sys3d.bound_texture[stage] = device_texture;
        }
    }
}

u32 Plane::tint_of(ColorBGRA mesh_color, ColorBGRA material_color) {
    const u32 b = mesh_color.b * material_color.b / 255;
    const u32 g = mesh_color.g * material_color.g / 255;
    const u32 r = mesh_color.r * material_color.r / 255;
    const u32 a = mesh_color.a * material_color.a / 255;
    return b | g << 8 | r << 16 | a << 24;
}

bool Plane::reflection_stage(const Material* material, i32 m, u32* stage) const {
    if (game_config.reflection_level != 2 && game_config.reflection_level != 3) return false;
    if (!(material->reflection_amount > 0) || m < 0 || m >= material_count || !reflection_stages) return false;
    const u32 s = reflection_stages[m];
    if (s >= static_cast<u32>(Material::kStages)) return false;
    *stage = s;
    return true;
}

void Plane::begin_reflection(i32 m, u32 stage) const {
    sys3d.device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &material_matrices[m]);
    sys3d.request_texture_transform(static_cast<i32>(stage), D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    sys3d.set_texcoord_index(static_cast<i32>(stage), stage | D3DTSS_TCI_CAMERASPACEPOSITION);
}

void Plane::end_reflection(u32 stage) {
    sys3d.device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &kIdentity);
    sys3d.request_texture_transform(static_cast<i32>(stage), 0);
    sys3d.set_texcoord_index(static_cast<i32>(stage), stage);
}

void Plane::apply_fog(View* view) {
    const u32 flags = sys3d.current.effect_flags;
    if ((!(flags & 0xE) && !(flags & 0x800)) || (flags & 0x2000)) {
        if (view->fog) view->fog->disable();
        return;
    }
    // The fixed-function commit gives fog no texture stage.
    view->bind_fog(-1);
}

void Plane::set_material_state(View* view, const Material* material, i32 animation_index, u32 mesh_flags) {
    static_assert(offsetof(Material, diffuse) == 0 && offsetof(Material, power) + sizeof(float) ==
                                                          static_cast<std::size_t>(Sys3d::kMaterialColourBytes),
                  "the lighting colours lead the material");
    if (sys3d.hold_material_colours(material)) {
        D3DMATERIAL9 d3d_material;
        sys3d.device->SetMaterial(material->get_d3d_material(&d3d_material));
    }
    bind_textures(material);
    sys3d.set_blend_mode(static_cast<u32>(material->shade_mode));
    sys3d.set_stage_mode(drawn_stage_mode(material));
    sys3d.set_effect_clock(material->effect_control);
    sys3d.select_filter_preset(static_cast<u32>(material->filter_mode));
    const bool light_map = (flags_b & FLAG_B_LIGHT_MAP) && (material->material_flags & Material::MATERIAL_TINTABLE);
    const bool outdoor = daylit && view->daylight_on;
    if ((flags_a & FLAG_A_TINT) || outdoor) {
        ColorBGRA own = kOpaqueWhite;
        if (flags_a & FLAG_A_TINT) own.color_bgra_from_argb(tint_of(color, material->color));
        // A part lit by its own light map keeps its glow by night.
        sys3d.set_tint_color(tint_of(outdoor && !light_map ? view->daylight : kOpaqueWhite, own));
    }
    sys3d.set_effect_flags(
        sys3d.filter_effect_flags(drawn_effect_flags(material, mesh_flags | material->shader_flags(view))));
    sys3d.set_raster_word(material->flags);
    sys3d.set_glow_pass(hdr_pass);
    sys3d.set_light_map_allowed(light_map ? 1 : 0);
    apply_texture_animation(animation_index);
}

void Plane::draw_primitives(const DrawRun& run, i32 primitive_kind, i32 first, i32 count) const {
    if (dynamic && !blend) {
        if (primitive_kind == kPrimPoint)
            sys3d.draw_primitive(kPrimPoint, indices[first * 3], static_cast<u32>(count));
        else
            sys3d.draw_indexed(primitive_kind, static_cast<u32>(first) * 3, static_cast<u32>(count));
        return;
    }
    if (primitive_kind == kPrimPoint) {
        sys3d.device->DrawPrimitive(D3DPT_POINTLIST, indices[first * 3], static_cast<UINT>(count));
        return;
    }
    const D3DPRIMITIVETYPE type = primitive_kind == kPrimLine ? D3DPT_LINELIST : D3DPT_TRIANGLELIST;
    sys3d.device->DrawIndexedPrimitive(type, 0, run.low, static_cast<UINT>(run.high - run.low + 1),
                                       static_cast<UINT>(first) * 3, static_cast<UINT>(count));
    if (type == D3DPT_TRIANGLELIST) sys3d.stats[0] += static_cast<u32>(count);
}

i32 Plane::primitive_kind_of(i32 n) const {
    const u16* idx = indices + n * 3;
    if (idx[2] != kNoIndex) return kPrimTriangle;
    return idx[1] == kNoIndex ? kPrimPoint : kPrimLine;
}

void Plane::draw_run(i32 cursor, const DrawRun& run) const {
    if (!has_lines) {
        draw_primitives(run, kPrimTriangle, cursor, run.end - cursor);
        return;
    }
    // Lines and points (whose unused indices are 0xFFFF) cannot go through a
    // triangle list: sub-runs of one primitive kind, each drawn as its kind.
    i32 n = cursor;
    while (n < run.end) {
        const i32 prim = primitive_kind_of(n);
        i32 stop = n + 1;
        if (prim == kPrimTriangle) {
            while (stop < run.end && primitive_kind_of(stop) == kPrimTriangle) ++stop;
            draw_primitives(run, kPrimTriangle, n, stop - n);
        } else if (prim == kPrimLine) {
            draw_primitives(run, kPrimLine, n, 1);
        } else {
            while (stop < run.end && primitive_kind_of(stop) == kPrimPoint &&
                   indices[stop * 3] == indices[(stop - 1) * 3] + 1)
                ++stop;
            draw_primitives(run, kPrimPoint, n, stop - n);
        }
        n = stop;
    }
}

Material* Plane::material_or_default(Material* mats, i32 m, Material* fallback, bool* fallback_made) const {
    if (m < material_count) return &mats[m];
    if (!*fallback_made) {
        fallback->init();
        *fallback_made = true;
    }
    return fallback;
}

void Plane::draw_run_with_state(View* view, const Material* material, i32 m, i32 animation_index, u32 mesh_flags,
                                i32 cursor, const DrawRun& run, i32 first, bool texcoord_after_commit) {
    set_material_state(view, material, animation_index, mesh_flags);
    set_scatter_scale(view, material->stage_mode);
    commit_and_draw_run(view, material, m, cursor, run, first, texcoord_after_commit);
}

void Plane::commit_and_draw_run(View* view, const Material* material, i32 m, i32 cursor, const DrawRun& run, i32 first,
                                bool texcoord_after_commit) {
    u32 reflect = 0;
    const bool reflects = reflection_stage(material, m, &reflect);
    if (reflects) begin_reflection(m, reflect);

    const i32 shader_before = sys3d.current.vertex_shader_id;
    // A blended draw keeps what a blended draw before it left on the device.
    sys3d.commit_for_blend = blend != nullptr;
    sys3d.apply_material_state();
    // Another vertex shader needs its fog and bones again.
    if (sys3d.current.vertex_shader_id != shader_before) first = 1;

    // The commit may have changed the reflection stage's coordinates.
    if (reflects && texcoord_after_commit)
        sys3d.set_texcoord_index(static_cast<i32>(reflect), reflect | D3DTSS_TCI_CAMERASPACEPOSITION);
    if (first == 1) apply_fog(view);
    view->apply_clip_planes();
    if (first == 1 && kind == 7) upload_bone_matrices();
    // Only the second-blend-matrix format has them: most draws skip the call.
    if (kind == 8) upload_blend_matrices(view);

    draw_blended_run(cursor, run);

    if (reflects) end_reflection(reflect);
}

void Plane::draw_runs(View* view, i32 pass, Material* mats, u32 stage_filter, bool texcoord_after_commit) {
    const u32 mesh_flags = feature_mask(view) | view->shader_flags();
    Material default_material;
    bool default_made = false;

    // A rider joins the run that ends the blended triangles, when that run
    // sets the rider's own state; it stays the caller's to draw otherwise.
    Plane* riding = rider && rider_carrier == this && blend && pass == 1 && stage_filter == 0 && !view->shadow_pass &&
                            !rider->lod_for_view(view) && blend->hold_rider(rider)
                        ? rider
                        : nullptr;
    const u32 rider_flags = riding ? riding->feature_mask(view) | view->shader_flags() : 0;

    PlaneBlend::begin_runs(this);
    const Material* last = nullptr;
    for (i32 cursor = 0; cursor < triangle_count && vertex_count > 0;) {
        const DrawRun run = find_run(cursor);
        const i32 m = run.material;
        Material* material = material_or_default(mats, m, &default_material, &default_made);
        if (passes_stage_filter(stage_filter, material->stage_mode) && material_in_pass(material, pass)) {
            if (riding && run.end == triangle_count && rider_joins(*material, mesh_flags, *riding, rider_flags)) {
                joining_rider = riding;
                joined_material = material;
                rider = nullptr;
            }
            if (last && sets_state_of(*material, mesh_flags, *this, *last, mesh_flags)) {
                // The run before set this very state (a sky's faces).
                draw_run_after_same_state(view, material, m, cursor, run, texcoord_after_commit);
            } else {
                // Most materials have no texture effect whose frames could move.
                if (TexEffect::is_effect_mode(u32(material->stage_mode))) switch_effect_frames(material, view);
                draw_run_with_state(view, material, m, m, mesh_flags, cursor, run, 1, texcoord_after_commit);
            }
            joining_rider = nullptr;
            joined_material = nullptr;
            last = material;
        }
        cursor = run.end;
    }
    PlaneBlend::end_runs();

    if (default_made) default_material.release_textures();
}

void Plane::redraw_run(View* view, i32 cursor, const DrawRun& run) {
    view->apply_clip_planes();
    sys3d.apply_material_state();
    if (kind == 7) upload_bone_matrices();
    if (kind == 8) upload_blend_matrices(view);
    draw_blended_run(cursor, run);
}

void Plane::settle_blend() {
    if (!blend) return;
    blend->deform_on_processor(this);
    blend = nullptr;
}

void Plane::draw_blended_run(i32 cursor, const DrawRun& run) const {
    if (!blend) {
        draw_run(cursor, run);
        return;
    }
    // Out of line: the common draws keep their short path.
    const auto draw_with_rider = [ this, cursor, &run ]() __attribute__((noinline)) {
        // The rider's triangles follow the run's in the blended buffers, its
        // vertices the blended ones, on its own matrix.
        blend->apply_rider(joining_rider);
        const Material& own = joining_rider->materials[0];
        if (same_lit_colours(own, *joined_material)) {
            // Its lighting colours too: one call draws both.
            DrawRun both = run;
            both.high = u16(vertex_count + blend->rider_vertex_count - 1);
            draw_primitives(both, kPrimTriangle, cursor, run.end - cursor + blend->rider_triangle_count);
            return;
        }
        // Only its lighting colours differ: the device takes them between the
        // two calls, as a run drawn after one of its state takes them.
        draw_run(cursor, run);
        if (sys3d.hold_material_colours(&own)) {
            D3DMATERIAL9 d3d_material;
            sys3d.device->SetMaterial(own.get_d3d_material(&d3d_material));
        }
        DrawRun alone = run;
        alone.low = u16(vertex_count);
        alone.high = u16(vertex_count + blend->rider_vertex_count - 1);
        draw_primitives(alone, kPrimTriangle, triangle_count, blend->rider_triangle_count);
    };
    blend->apply(this);
    if (joining_rider)
        draw_with_rider();
    else
        draw_run(cursor, run);
    PlaneBlend::finish();
}

bool Plane::rider_joins(const Material& material, u32 mesh_flags, const Plane& riding, u32 rider_flags) const {
    const Material& own = riding.materials[0];
    if (!material_in_pass(&own, 1) || riding.is_glow() || !riding.has_pass(1) ||
        riding.owner_kind == MESH_OWNER_BILLBOARD_HEIGHT_CLIP || riding.surface_mode != surface_mode ||
        riding.get_stencil_mark() != get_stencil_mark())
        return false;
    if (!riding.sets_state_of(own, rider_flags, *this, material, mesh_flags)) return false;
    for (i32 stage = 0; stage < Material::kStages; ++stage)
        if (own.textures[stage] != material.textures[stage]) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Plane::draw

void Plane::draw(View* view, i32 pass, i32 effect, Material* materials_used) {
    (void)effect;  // the commit of this device layer takes no effect number
    draw_into(view, pass, materials_used, nullptr);
}

void Plane::draw_queued(View* view, i32 pass, RunQueue* queue) { draw_into(view, pass, nullptr, queue); }

void Plane::draw_into(View* view, i32 pass, Material* materials_used, RunQueue* queue) {
    if (View::picture_off) return;
    // Held runs of this mesh are drawn before the mesh changes for this draw.
    if (queue && run_held) queue->draw(view);

    Scene* lights_off;
    if (!begin_full_draw(view, pass, &lights_off)) return;

    if (Plane* level_mesh = lod_for_view(view)) {
        if (lights_off) lights_off->restore_lights();
        level_mesh->draw_into(view, pass, nullptr, queue);
        return;
    }

    upload();
    if (surface_mode == 1) on_surface_mode_1_draw();
    if (pass == 1 && baked && (flags_a & FLAG_A_TANGENT_LIGHTING) && !(flags_a & FLAG_A_TANGENTS)) compute_tangents();

    Material* mats = materials_used ? materials_used : materials;
    borrow_source();

    const bool canvas_projection = uses_canvas_projection(*this, view);
    if (queue && !lights_off && !canvas_projection && hold_runs(view, pass, mats, queue)) {
        finish_draw(lights_off);
        return;
    }
    if (canvas_projection) {
        // Only the depth scale of the canvas's matrices: the billboard's own
        // node places it in clip space.
        D3DMATRIX projection = kIdentity;
        D3DMATRIX device_view = kIdentity;
        const D3DMATRIX* canvas_projection_matrix = canvas_view->get_projection();
        projection._22 = canvas_projection_matrix->_22;
        projection._33 = canvas_projection_matrix->_33;
        device_view._33 = canvas_view->get_device_view_matrix()->_33;
        set_node_world(nodes);
        sys3d.projection_matrix = projection;
        sys3d.device->SetTransform(D3DTS_PROJECTION, &sys3d.projection_matrix);
        sys3d.view_matrix = device_view;
        sys3d.device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
        sys3d.mark_vertex_shader_changes(VSCHANGE_PROJECTION | VSCHANGE_VIEW | VSCHANGE_WORLD);
        sys3d.set_z_enable(1);
        sys3d.set_z_write_enable(1);
        sys3d.object_matrix = sys3d.world_matrix;
        set_blend_matrix();
    } else {
        set_world_transform(true);
    }

    if (triangle_count > 0 && vertex_count > 0) bind_buffers();

    apply_stencil_mark(view);

    draw_runs(view, pass, mats, 0, true);

    if (canvas_projection) {
        sys3d.projection_matrix = *canvas_view->get_projection();
        sys3d.device->SetTransform(D3DTS_PROJECTION, &sys3d.projection_matrix);
        sys3d.view_matrix = *canvas_view->get_device_view_matrix();
        sys3d.device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
        sys3d.mark_vertex_shader_changes(VSCHANGE_PROJECTION | VSCHANGE_VIEW);
    }
    finish_draw(lights_off);
}

// ---------------------------------------------------------------------------
// Runs held in a group's run queue

namespace {

u32 colour_bits(ColorBGRA c) { return u32(c.b) | u32(c.g) << 8 | u32(c.r) << 16 | u32(c.a) << 24; }

// The material state a run sets, folded: runs of equal keys mostly set the
// same state, and the queue draws them in a row (two states folding alike
// only cost a grouping).
u64 held_state_key(const Plane& mesh, const Material& material, u32 mesh_flags) {
    const u64 mesh_bits = u64(mesh.flags_a & Plane::FLAG_A_TINT) | u64(mesh.flags_b) << 8 | u64(mesh.daylit) << 16;
    const u64 key = u64(u32(material.stage_mode)) * 0x9E3779B97F4A7C15ull +
                    u64(u32(material.shade_mode)) * 0xC2B2AE3D27D4EB4Full +
                    u64(u32(material.filter_mode) | u64(material.flags) << 32) * 0x165667B19E3779F9ull +
                    u64(mesh_flags | u64(colour_bits(material.color)) << 32) * 0x27D4EB2F165667C5ull +
                    (mesh_bits | u64(colour_bits(mesh.color)) << 32) * 0x94D049BB133111EBull;
    return key;
}

bool same_texture_presence(const Material& a, const Material& b) { return has_texture(&a) == has_texture(&b); }

}  // namespace

bool Plane::hold_runs(View* view, i32 pass, Material* mats, RunQueue* queue) {
    // Device-blended and bone-drawn meshes, the shared dynamic buffers and a
    // second blend matrix depend on what is bound at their own draw.
    // A mesh of one material sets one state however it is drawn: holding it
    // would cost more than the run it might join saves.
    if (pass != 1 || material_count < 2 || view->shadow_pass || blend || dynamic || kind == 7 || kind == 8 ||
        triangle_count <= 0 || vertex_count <= 0)
        return false;
    const i32 runs_before = queue->run_total();
    QueuedMesh* held = queue->add_mesh();
    held->mesh = this;
    held->materials = mats;
    held->mesh_flags = feature_mask(view) | view->shader_flags();
    // The matrix set_world_transform would take from node 0, kept for the
    // queue's turn: the device's world, or the object matrix of a baked mesh.
    held->world_mode = baked ? 1 : 2;
    if (nodes) {
        nodes[0].update_world(1);
        held->world = nodes[0].world;
    } else {
        held->world = kIdentity;
    }
    // A run of another state than the mesh's run before it starts the next
    // round; runs of one state share a round and keep their order in it.
    i32 round = -1;
    u64 last_key = 0;
    for (i32 cursor = 0; cursor < triangle_count;) {
        const DrawRun run = find_run(cursor);
        const Material* material = run.material < material_count ? &mats[run.material] : nullptr;
        if (material && material_in_pass(material, pass)) {
            const u64 key = held_state_key(*this, *material, held->mesh_flags);
            if (round < 0 || key != last_key) ++round;
            if (round >= RunQueue::kRounds) material = nullptr;
            last_key = key;
        }
        if (!material) {
            queue->drop_last_mesh(runs_before);
            return false;
        }
        if (material_in_pass(material, pass)) {
            QueuedRun* held_run = queue->add_run();
            held_run->key = last_key;
            held_run->cursor = cursor;
            held_run->end = run.end;
            held_run->material = run.material;
            held_run->low = run.low;
            held_run->high = run.high;
            held_run->round = u8(round);
        }
        cursor = run.end;
    }
    if (round < 1) {
        // All of one state: drawn at once, as nothing would be gained.
        queue->drop_last_mesh(runs_before);
        return false;
    }
    run_held = 1;
    return true;
}

void Plane::begin_held_runs(View* view, const QueuedMesh& held) {
    borrow_source();
    if (held.world_mode == 1) {
        if (sys3d.world_mode != 1) {
            sys3d.world_mode = 1;
            set_device_world(kIdentity);
        }
    } else {
        sys3d.world_mode = 2;
        set_device_world(held.world);
    }
    sys3d.object_matrix = held.world;
    sys3d.mark_vertex_shader_changes(VSCHANGE_WORLD);
    bind_buffers();
    apply_stencil_mark(view);
}

bool Plane::sets_state_of(const Material& material, u32 mesh_flags, const Plane& other_mesh,
                          const Material& other_material, u32 other_flags) const {
    // Every input of set_material_state and the scatter scale: the mesh's
    // flags, tint and texture animation (the glow pass is the frame's), the
    // material's modes, flags, colour and whether it has a texture. Textures
    // and lighting colours are set apart; a texture effect runs its program
    // every draw, and a reflection sets its stage around the draw.
    const Material& a = material;
    const Material& b = other_material;
    if (mesh_flags != other_flags || effect_index > 0 || other_mesh.effect_index > 0 || daylit != other_mesh.daylit ||
        ((flags_a ^ other_mesh.flags_a) & FLAG_A_TINT) || ((flags_b ^ other_mesh.flags_b) & FLAG_B_LIGHT_MAP) ||
        colour_bits(color) != colour_bits(other_mesh.color))
        return false;
    return a.stage_mode == b.stage_mode && a.shade_mode == b.shade_mode && a.filter_mode == b.filter_mode &&
           a.flags == b.flags && a.effect_control == b.effect_control &&
           ((a.material_flags ^ b.material_flags) & Material::MATERIAL_TINTABLE) == 0 &&
           colour_bits(a.color) == colour_bits(b.color) && !(a.reflection_amount > 0) && !(b.reflection_amount > 0) &&
           !TexEffect::is_effect_mode(u32(a.stage_mode)) && (a.stage_mode >> 24) != 1 && same_texture_presence(a, b);
}

void Plane::draw_run_after_same_state(View* view, const Material* material, i32 m, i32 cursor, const DrawRun& run,
                                      bool texcoord_after_commit) {
    if (sys3d.hold_material_colours(material)) {
        D3DMATERIAL9 d3d_material;
        sys3d.device->SetMaterial(material->get_d3d_material(&d3d_material));
    }
    bind_textures(material);
    commit_and_draw_run(view, material, m, cursor, run, 1, texcoord_after_commit);
}

void Plane::draw_held_run(View* view, const QueuedMesh& held, const QueuedRun& run, const QueuedMesh* previous,
                          const QueuedRun* previous_run) {
    Material* material = &held.materials[run.material];
    DrawRun drawn;
    drawn.material = run.material;
    drawn.end = run.end;
    drawn.low = run.low;
    drawn.high = run.high;
    const Material* last = previous ? &previous->materials[previous_run->material] : nullptr;
    if (last && sets_state_of(*material, held.mesh_flags, *previous->mesh, *last, previous->mesh_flags)) {
        draw_run_after_same_state(view, material, run.material, run.cursor, drawn, true);
        return;
    }
    if (TexEffect::is_effect_mode(u32(material->stage_mode))) switch_effect_frames(material, view);
    draw_run_with_state(view, material, run.material, run.material, held.mesh_flags, run.cursor, drawn, 1, true);
}
