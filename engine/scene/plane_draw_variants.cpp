// The further mesh render paths. Four serve the drawing of many body parts or
// many instances of one mesh: one material at a time, with the full state or
// with the state the previous draw left on the device. The fifth draws a scene
// group's main mesh through a stage-mode filter.
#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"

// Entry i of material_ends is the triangle just past material i, so a material starts where the
// one before it ends: with ends {10, 25}, material 1 starts at 10. Material 0 needs no table. An i
// equal to run_table_count() is still accepted because only entry i - 1 is read. On false, *start
// is left unwritten.
bool Plane::material_run_start(i32 i, i32* start) const {
    if (i == 0) {
        *start = 0;
        return true;
    }
    // Material i > 0 is found only through the table of a sorted mesh.
    if (!material_ends || i < 0 || i > run_table_count()) return false;
    *start = material_ends[i - 1];
    return true;
}

// Zero and values above 0x3000000 let every material through. A filter below 0x10000 asks for that
// exact mode, so 33 passes only mode 33; one from 0x10000 up passes every mode from 0x10000 up,
// whatever its own value. The unsigned cast puts a negative mode in that upper range.
bool Plane::passes_stage_filter(u32 filter, i32 stage_mode) {
    const u32 mode = static_cast<u32>(stage_mode);
    if (filter == 0 || filter > 0x3000000) return true;
    if (filter < 0x10000) return filter == mode;
    return mode >= 0x10000;
}

// Sets up neither buffers nor textures, because a redraw relies on those the previous draw left
// bound. On false the callers return at once, without finish_draw.
bool Plane::begin_redraw(View* view, i32 pass, Scene** lights_off) {
    if (pass == 2 && all_opaque == 1) return false;
    if (!enter_shadow_pass(view, lights_off)) return false;
    upload();
    borrow_source();
    if (kind != 7) set_world_transform(false);
    return true;
}

// ---------------------------------------------------------------------------

void Plane::draw_material(View* view, i32 pass, i32 index, Material* material, i32 first) {
    Scene* lights_off;
    if (!begin_full_draw(view, pass, &lights_off)) return;
    if (Plane* level_mesh = lod_for_view(view)) {
        // The level mesh runs the whole set-up again for itself, so the lights go back on first
        // and this mesh's finish_draw is skipped.
        if (lights_off) lights_off->restore_lights();
        level_mesh->draw_material(view, pass, index, material, first);
        return;
    }
    upload();
    if (surface_mode == 1) on_surface_mode_1_draw();
    if (pass == 1 && baked && (flags_a & FLAG_A_TANGENT_LIGHTING) && !(flags_a & FLAG_A_TANGENTS)) compute_tangents();
    borrow_source();

    // A billboard gets its node's world matrix here like any other mesh.
    if (first == 1) set_world_transform(true);
    if (triangle_count > 0 && vertex_count > 0) bind_buffers();
    apply_stencil_mark(view);

    Material default_material;
    bool default_made = false;
    i32 start = 0;
    // The last test catches an empty material 0: with ends {0, 12} its start is 0, which is below
    // the triangle count, yet the run found there belongs to another material.
    const bool has_run = vertex_count > 0 && material_run_start(index, &start) && start < triangle_count &&
                         !(material_ends && index < run_table_count() && material_ends[index] == 0);
    if (has_run) {
        DrawRun run = find_run(start);
        const i32 m = run.material;
        const Material* used =
            material ? material : material_or_default(materials, m, &default_material, &default_made);
        if (material_in_pass(used, pass)) {
            const u32 mesh_flags = feature_mask(view) | view->shader_flags();
            draw_run_with_state(view, used, m, index, mesh_flags, start, run, first, false);
        }
    }

    // Released only after the draw, since `used` may point at this local material.
    if (default_made) default_material.release_textures();
    finish_draw(lights_off);
}

// Sets no material colours or render states and makes no material_in_pass test; only the vertex
// range, textures and clip planes are set before the run is drawn.
void Plane::draw_material_same_state(View* view, i32 pass, i32 index, i32 rebind) {
    if (pass == 2 && all_opaque == 1) return;
    if (is_glow()) ++view->glow_mesh_count;
    Scene* lights_off;
    if (!enter_shadow_pass(view, &lights_off)) return;
    upload();
    borrow_source();
    if (rebind == 1 && triangle_count > 0 && vertex_count > 0) bind_buffers();

    i32 start = 0;
    if (vertex_count > 0 && material_run_start(index, &start) && start < triangle_count) {
        DrawRun run;
        run.material = index;
        // A mesh with fewer than two materials is one run and needs no table. Otherwise a missing
        // table entry makes the end equal the start, so nothing is drawn.
        if (material_count < 2)
            run.end = triangle_count;
        else
            run.end = material_ends && index < run_table_count() ? material_ends[index] : start;
        // With ends {10, 25} and 20 triangles, material 1 draws triangles 10 to 19.
        if (run.end > triangle_count) run.end = triangle_count;
        if (run.end > start) {
            set_vertex_range(index, &run);
            if (index < material_count) bind_textures(&materials[index]);
            view->apply_clip_planes();
            draw_blended_run(start, run);
        }
    }

    finish_draw(lights_off);
}

void Plane::redraw_material(View* view, i32 pass, i32 index, Material* material, i32 effect) {
    (void)effect;  // the commit takes no effect number on this device layer
    Scene* lights_off;
    if (!begin_redraw(view, pass, &lights_off)) return;

    const Material* used = material;
    // The caller's material wins, even for an index the mesh has no material for. With neither,
    // nothing is drawn but finish_draw still runs.
    if (!used && index >= 0 && index < material_count) used = &materials[index];
    i32 start = 0;
    if (used && vertex_count > 0 && material_run_start(index, &start) && start < triangle_count) {
        DrawRun run;
        run.material = index;
        // Without a table only index 0 gets this far, and its run is the whole mesh.
        run.end = material_ends ? (index < run_table_count() ? material_ends[index] : start) : triangle_count;
        if (run.end > triangle_count) run.end = triangle_count;
        if (run.end > start && material_in_pass(used, pass)) {
            set_vertex_range(index, &run);
            D3DMATERIAL9 d3d_material;
            sys3d.device->SetMaterial(used->get_d3d_material(&d3d_material));
            // SetMaterial went straight to the device, so the colours Sys3d remembers no longer
            // match it.
            sys3d.forget_material_colours();
            redraw_run(view, start, run);
        }
    }

    finish_draw(lights_off);
}

// Draws all triangles as one run with the first triangle's material, whatever materials the others
// name.
void Plane::redraw(View* view, i32 pass, i32 effect) {
    (void)effect;  // the commit takes no effect number on this device layer
    Scene* lights_off;
    if (!begin_redraw(view, pass, &lights_off)) return;

    // The count is tested first because triangle_materials[0] exists only when there are
    // triangles.
    if (triangle_count > 0 && vertex_count > 0 && triangle_materials[0] < material_count) {
        DrawRun run;
        run.material = triangle_materials[0];
        run.end = triangle_count;
        set_vertex_range(run.material, &run);
        if (material_in_pass(&materials[run.material], pass)) redraw_run(view, 0, run);
    }

    finish_draw(lights_off);
}

// Leaves finish_draw to the caller, which is why lights_off is handed back. Unlike draw_material,
// it picks no detail level.
bool Plane::begin_spans(View* view, i32 pass, Scene** lights_off) {
    if (View::picture_off || !begin_full_draw(view, pass, lights_off)) return false;
    upload();
    borrow_source();
    set_world_transform(true);
    if (triangle_count > 0 && vertex_count > 0) bind_buffers();
    apply_stencil_mark(view);
    return true;
}

void Plane::draw_span(View* view, const Material* material, i32 m, i32 first, i32 end) {
    // The span is half open, and one that reaches outside the mesh is dropped whole, not clamped:
    // with 20 triangles, 15 to 25 draws nothing.
    if (first < 0 || end > triangle_count || first >= end || vertex_count <= 0) return;
    DrawRun run;
    run.material = m;
    run.end = end;
    set_vertex_range(m, &run);
    const u32 mesh_flags = feature_mask(view) | view->shader_flags();
    draw_run_with_state(view, material, m, m, mesh_flags, first, run, 1, true);
}

// ---------------------------------------------------------------------------

void Plane::draw_filtered(View* view, i32 pass, i32 filter, i32 reserved) {
    (void)reserved;
    if (View::picture_off || (pass == 2 && all_opaque == 1)) return;
    const u32 stage_filter = static_cast<u32>(filter);
    // Looks for a matching material before any device work. A mesh without materials stops here
    // too. Filters outside this range, including negative ones after the cast, pass everything and
    // need no search.
    if (stage_filter >= 1 && stage_filter <= 0x3000000) {
        bool any = false;
        for (i32 i = 0; i < material_count && !any; ++i)
            any = passes_stage_filter(stage_filter, materials[i].stage_mode);
        if (!any) return;
    }
    Scene* lights_off;
    if (!enter_shadow_pass(view, &lights_off)) return;
    if (Plane* level_mesh = lod_for_view(view)) {
        if (lights_off) lights_off->restore_lights();
        level_mesh->draw_filtered(view, pass, filter, reserved);
        return;
    }
    upload();
    if (surface_mode == 1) on_surface_mode_1_draw();
    if (pass == 1 && baked && (flags_a & FLAG_A_TANGENT_LIGHTING) && !(flags_a & FLAG_A_TANGENTS)) compute_tangents();
    // This exit comes before borrow_source and the buffer binding, so it only puts the lights
    // back.
    if (!has_pass(pass)) {
        if (lights_off) lights_off->restore_lights();
        return;
    }
    borrow_source();
    set_world_transform(true);
    if (triangle_count > 0 && vertex_count > 0) bind_buffers();
    apply_stencil_mark(view);
    // The scale is taken from the first material alone, before any run is drawn.
    if (material_count > 0 && materials) set_scatter_scale(view, materials[0].stage_mode);

    draw_runs(view, pass, materials, stage_filter, false);

    finish_draw(lights_off);
}
