// Reading a static mesh file a slice at a time: the strip form stops at
// material and stage boundaries once its time budget is spent and resumes
// from the position kept in the load state.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/mesh_load_state.h"
#include "engine/scene/plane.h"

// Loads a static mesh over several calls, keeping what must survive between them in MeshLoadState.
// Plane::read_step turns a FileDamaged exception into a logged failure, and the checked reader
// behind it picks a form by version; versions 500 and 501 can pause, while 0, 50 and 100 go to
// readers that are not given the load state. The strip form walks its stages in order: header,
// strip and vertices for each material, then textures, levels and extensions. A result of -1 means
// call again with the same state, 1 means finished and 0 means failed.
void (*mesh_step_probe)() = nullptr;

static_assert(std::is_trivially_copyable_v<MeshLoadState>, "MeshLoadState is cleared byte by byte");
void MeshLoadState::init() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// The count in texture_total must still be the one the table was allocated for. Clearing the
// pointer makes a second call return at once, so free() may follow a finished load.
void MeshLoadState::release_texture_table() {
    if (!texture_table) return;
    for (i32 j = 0; j < texture_total; j++)
        if (texture_table[j]) texture_manager.release(texture_table[j]);
    MEM_DEL(texture_table);
    texture_table = nullptr;
}

void MeshLoadState::free() {
    release_texture_table();
    if (texture_numbers) {
        MEM_DEL(texture_numbers);
        texture_numbers = nullptr;
    }
}

MeshStepBudget::MeshStepBudget() : entry(misc.get_time_ms()) {}

// Reaching the limit exactly does not spend it: with entry at 1000 and ms at 5, a clock of 1005
// gives false and 1006 gives true.
bool MeshStepBudget::spent(u32 ms) const {
    if (mesh_step_probe) mesh_step_probe();
    return misc.get_time_ms() - entry > ms;
}

i32 Plane::read_step(FileMem& file, MeshLoadState* state, u8 texture_flag) {
    try {
        return read_step_checked(file, state, texture_flag);
    } catch (const FileDamaged&) {
        log_damaged_file("Mesh", file.name);
        // Going back to idle makes the next call read a version number again. Tables already
        // allocated stay in the state until free().
        state->stage = MeshLoadState::STAGE_IDLE;
        state->result = 0;
        return 0;
    }
}

i32 Plane::read_step_checked(FileMem& file, MeshLoadState* state, u8 texture_flag) {
    // Only a fresh load reads the version and takes the texture_flag argument; a resumed one uses
    // the values kept in the state. Nothing here seeks, so the file must already stand where the
    // last slice stopped.
    if (state->stage == MeshLoadState::STAGE_IDLE) {
        state->texture_flag = texture_flag;
        mesh_start(this);
        MeshIn in{file};
        state->version = in.long_value();
        owner_kind = MESH_OWNER_ACTOR;
    }
    i32 result = 0;
    switch (state->version) {
    case 0: result = read_v0(file, state->texture_flag); break;
    case 50: result = read_v50(file, state->texture_flag); break;
    case 100: result = read_v100(file, state->texture_flag); break;
    case 500:
    case 501: return read_v500_step(file, state, state->version == 501);
    default: state->result = 0; return 0;
    }
    state->result = i8(result);
    state->resume_position = i32(file.tell());
    return result;
}

i32 Plane::read_v500_step(FileMem& file, MeshLoadState* s, bool with_colours) {
    MeshIn in{file};
    const MeshStepBudget budget;
    const i32 record_size = with_colours ? 44 : 32;

    if (s->stage == MeshLoadState::STAGE_IDLE) {
        // 92 is the fixed part of a material record: two counts (8 bytes), sixteen floats (64), 16
        // skipped bytes and the texture number (4).
        s->material_total = in.count(92);
        s->texture_total = in.count(24);
        s->level_total = in.long_value();
        if (s->level_total < 0 || s->level_total > kLodLevels) in.damaged();
        for (float& f : s->header) f = in.real();
        s->texture_numbers = static_cast<i32*>(MEM_ALLOC_ZERO(i32(std::max(s->material_total, 1) * sizeof(i32))));
        s->first_material = reserve_materials(s->material_total);
        s->current_material = 0;
        s->stage = MeshLoadState::STAGE_HEADER;
    }

    // Each pass does one stage of one material and reads the clock first, so a pause cannot fall
    // inside a strip or a vertex block. A long block can therefore overrun the budget.
    while (s->stage >= MeshLoadState::STAGE_HEADER && s->stage <= MeshLoadState::STAGE_VERTICES &&
           s->current_material < s->material_total) {
        if (budget.spent()) {
            s->resume_position = i32(file.tell());
            return -1;
        }
        Material* material = &materials[s->first_material + s->current_material];
        if (s->stage == MeshLoadState::STAGE_HEADER) {
            material->init();
            // Both counts are kept in the state because the strip and vertex stages may run in a
            // later call.
            s->strip_length = in.count(0);
            s->vertex_total = in.count(record_size);
            float q[4][4];
            in.bytes(q, sizeof(q));
            auto colour = [](const float* c) {
                // The file stores alpha, red, green, blue, while ColorBGRA takes blue first: {1,
                // 0.5, 0, 0} is half red at full alpha.
                return ColorBGRA{mesh_unit_byte(c[3]), mesh_unit_byte(c[2]), mesh_unit_byte(c[1]),
                                 mesh_unit_byte(c[0])};
            };
            // This ambient lasts only if mesh_read_strip_vertices later returns true; otherwise
            // the vertex stage puts the default colour in its place.
            material->set_ambient(colour(q[0]));
            material->set_diffuse(default_material_color);
            material->set_specular(colour(q[2]), 32.0f);
            material->set_emissive(colour(q[3]));
            in.skip(16);
            s->texture_numbers[s->current_material] = in.long_value();
            mesh_check_vertex_total(in, this, s->vertex_total);
            s->first_vertex = reserve_vertices(s->vertex_total, kVertexExtra);
            s->stage = MeshLoadState::STAGE_STRIP;
        } else if (s->stage == MeshLoadState::STAGE_STRIP) {
            s->first_triangle = triangle_count;
            s->strip_start = strip_index_count;
            mesh_read_strip(in, this, s->first_material + s->current_material, s->first_material + s->material_total,
                            s->strip_length, s->first_vertex, s->vertex_total);
            s->strip_triangles = triangle_count - s->first_triangle;
            pump_load_input();
            s->stage = MeshLoadState::STAGE_VERTICES;
        } else {
            // The whole block is checked for before its first vertex is read. The product is
            // widened to i64 so that it cannot overflow.
            in.need(i64(s->vertex_total) * record_size);
            if (mesh_read_strip_vertices(in, this, s->first_vertex, s->vertex_total, with_colours))
                material->flags |= 0x1000;
            else
                material->set_ambient(default_material_color);
            pump_load_input();
            s->current_material++;
            s->stage = MeshLoadState::STAGE_HEADER;
        }
    }

    // Entered once after the last material, or straight after the header when material_total is 0.
    // Moving to the texture stage keeps a resumed call from allocating the table again.
    if (s->stage >= MeshLoadState::STAGE_HEADER && s->stage <= MeshLoadState::STAGE_VERTICES) {
        set_use_strips(1);
        s->texture_table =
            static_cast<TextureBase**>(MEM_ALLOC_ZERO(i32(std::max(s->texture_total, 1) * sizeof(TextureBase*))));
        s->current_texture = 0;
        s->stage = MeshLoadState::STAGE_TEXTURES;
    }

    if (s->stage == MeshLoadState::STAGE_TEXTURES) {
        // The last place to pause: past this test, textures, levels and extensions run to the end
        // within this call.
        if (budget.spent()) {
            s->resume_position = i32(file.tell());
            return -1;
        }
        for (; s->current_texture < s->texture_total; s->current_texture++) {
            TextureBase* texture = mesh_read_texture(in, s->texture_flag, true);
            s->texture_table[s->current_texture] = texture;
            for (i32 i = 0; i < s->material_total; i++)
                if (s->texture_numbers[i] == s->current_texture)
                    materials[s->first_material + i].set_texture(0, texture);
        }
        s->stage = MeshLoadState::STAGE_FINISH;
    }
    if (s->stage == MeshLoadState::STAGE_FINISH) {
        invalidate(CHANGE_ALL);
        sort_triangles_by_material(0);
        s->current_level = 0;
        s->stage = MeshLoadState::STAGE_LEVELS;
    }
    if (s->stage == MeshLoadState::STAGE_LEVELS) {
        mesh_read_levels(in, this, s->first_material, s->material_total, s->level_total, s->header[3]);
        s->stage = MeshLoadState::STAGE_EXTENSIONS;
    }
    mesh_read_extensions(in, this, s->first_material, s->material_total, s->texture_table, s->texture_total);
    pump_load_input();
    // The extension blocks take textures from the table, so its references can be dropped only
    // after them.
    s->release_texture_table();
    s->stage = MeshLoadState::STAGE_IDLE;
    s->resume_position = i32(file.tell());
    s->result = 1;
    return 1;
}
