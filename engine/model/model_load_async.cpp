// Loading a model family a little at a time: each member is read whole by
// the file loader, then parsed a slice per call through the mesh readers'
// resumable forms, so that a frame never waits for a whole model. The main
// file and the detail levels come first, then the shadow mesh and the
// shadow volume. Nothing in the game starts such a load; a one-call load of
// the same model drives a pending one to its end first.
#include <cstdio>

#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/text_file.h"
#include "engine/device/sys3d.h"
#include "engine/model/model3d.h"
#include "engine/model/model_family.h"
#include "engine/model/model_files.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/mesh_load_state.h"
#include "engine/scene/plane.h"

namespace {

// A step is level * 10 + phase: 22 is level 2 in S_PIECE. Phases must stay between 1 and 9, which
// also keeps level 0 clear of step 0, the idle state.
constexpr i32 kStepsPerLevel = 10;
enum : i32 { S_START = 1, S_PIECE = 2, S_UPLOAD = 3, S_NEXT = 9 };
// The readers' flag: textures named by the file load in the background.
constexpr u8 kBackgroundTextures = 1;

i8 level_step(i32 level, i32 s) { return i8(level * kStepsPerLevel + s); }

// The request's bytes as a file image under the request's path, so that a
// damaged member is logged by its name.
void open_image(FileMem& image, const AsyncFile* request) {
    image.open_mem(request->buffer, request->bytes_read, false, false);
    std::snprintf(image.name, sizeof(image.name), "%s", request->path);
}

// Accepts null, since a load uses at most one of the two cursor kinds but its end frees both.
template <typename Cursor>
void free_cursor(Cursor*& cursor) {
    if (!cursor) return;
    cursor->free();
    MEM_DEL(cursor);
    cursor = nullptr;
}

// One cursor serves all levels: it is allocated zeroed at first use and only reset for each
// further level.
template <typename Cursor>
Cursor* fresh_cursor(Cursor*& cursor) {
    if (!cursor) cursor = static_cast<Cursor*>(MEM_ALLOC_ZERO(sizeof(Cursor)));
    cursor->reset();
    return cursor;
}

}  // namespace

void Model3d::load_async(const char* path, i32 kind_, u8 read_option, i32 level_mask) {
    // A nonzero step means a load is under way; the call is then ignored and the pending one goes
    // on.
    if (loaded || step != 0) return;
    kind = i16(kind_);
    async_option = read_option;
    async_mask = level_mask;
    levels_read = 0;
    // The level suffix is kept here: for "tree#2" the base stays "tree#2", and its first detail
    // level is looked for as "tree#2#2".
    const ModelFamily family(path, false);
    std::snprintf(name, sizeof(name), "%.*s", kNameChars, family.base);
    // Kept because later steps build the names of the members from it, long after `path` may be
    // gone.
    std::snprintf(async_path, sizeof(async_path), "%s", path);
    if (kind != KIND_STATIC && kind != KIND_SKINNED && kind != KIND_SPRITE) {
        // As the one-call load: nothing to build, and loaded all the same.
        loaded = 1;
        return;
    }
    // Only the main file is requested with the existence check; the members pass false, and one
    // that is missing is just left out.
    request = model_file_request(path, true);
    step = level_step(0, S_START);
}

Plane* Model3d::level_mesh(i32 level) const {
    if (!building_mesh) return nullptr;
    return level == 0 ? building_mesh : building_mesh->lods[level - 1];
}

// Advances the load by one step and returns, without progress while a read is pending. Each level
// goes through start, piece (repeated as needed), upload and next; then come the shadow, the
// volume and the finish. A sprite takes a path of its own.
void Model3d::process_load() {
    if (step == 0) return;
    if (kind == KIND_SPRITE) {
        step_sprite();
        return;
    }
    // The named steps are picked out first, as they are not level-and-phase codes and must not
    // reach the division below.
    switch (step) {
    case STEP_SHADOW:
    case STEP_SHADOW_UPLOAD: step_shadow(); return;
    case STEP_VOLUME_REQUEST:
    case STEP_VOLUME: step_volume(); return;
    case STEP_FINISH:
        mesh->bind_texture_animation(name, u8(kind));
        end_async_load(true);
        return;
    default: break;
    }
    // Step 23 gives level 2 and phase 3, its upload.
    const i32 level = step / kStepsPerLevel;
    switch (step % kStepsPerLevel) {
    case S_START: step_level_start(level); break;
    case S_PIECE: step_level_piece(level); break;
    case S_UPLOAD:
        level_mesh(level)->upload();
        step = level_step(level, S_NEXT);
        break;
    case S_NEXT: step_next_level(level); break;
    default: break;
    }
}

void Model3d::step_level_start(i32 level) {
    // No request means that the mask left this level out, so it is passed over.
    if (!request) {
        step = level_step(level, S_NEXT);
        return;
    }
    if (!request->is_done()) return;
    if (request->error != AsyncFile::ERROR_NONE) {
        drop_request(request);
        // Without the main file there is no model, so the load ends unloaded; a missing detail
        // level is merely skipped.
        if (level == 0)
            end_async_load(false);
        else
            step = level_step(level, S_NEXT);
        return;
    }
    if (level == 0) {
        building_mesh = mem_new<Plane>(1, 0);
        if (kind == KIND_SKINNED) building_skin = skin_new();
    } else {
        // Creates the level's mesh, and below its skin, which level_mesh and get_level_skin hand
        // back on every later slice.
        building_mesh->set_lod(level, nullptr);
        if (kind == KIND_SKINNED) building_skin->set_level_skin(level, nullptr);
    }
    if (kind == KIND_SKINNED)
        fresh_cursor(skin_mesh_cursor);
    else
        fresh_cursor(mesh_cursor);
    step_level_piece(level);
}

// Parses one slice. The image is opened anew on each call and moved to where the cursor says the
// last slice stopped. A negative result means more to come, 0 a failure and a positive one a
// finished mesh.
void Model3d::step_level_piece(i32 level) {
    Plane* m = level_mesh(level);
    FileMem image;
    open_image(image, request);
    i32 result;
    if (kind == KIND_SKINNED) {
        image.seek(skin_mesh_cursor->resume_position);
        Skin* s = level == 0 ? building_skin : building_skin->get_level_skin(level);
        result = m->read_skinned_step(image, s, skin_mesh_cursor, async_option, kBackgroundTextures);
    } else {
        image.seek(mesh_cursor->resume_position);
        result = m->read_step(image, mesh_cursor, kBackgroundTextures);
    }
    if (result < 0) {
        // The request is kept, because the next slice reads from its buffer again.
        step = level_step(level, S_PIECE);
        return;
    }
    // The image is released before the request whose buffer it was opened on.
    image.release();
    drop_request(request);
    if (result == 0) {
        if (level == 0) {
            end_async_load(false);
        } else {
            // A level that failed part way is removed from both mesh and skin, and it is not
            // counted in levels_read.
            drop_level(level);
            step = level_step(level, S_NEXT);
        }
        return;
    }
    m->changed = 0;
    // Has to precede the upload step, so that the vertex buffer is already marked dynamic by then.
    if (kind == KIND_SKINNED) mark_processor_skinned(m);
    if (level >= 1) {
        m->share_nodes(building_mesh);
        levels_read++;
    }
    step = level_step(level, S_UPLOAD);
}

void Model3d::drop_level(i32 level) {
    building_mesh->remove_lod(level);
    if (building_skin) building_skin->release_level_skin(level);
}

void Model3d::step_next_level(i32 level) {
    const ModelFamily family(async_path, false);
    char member[ModelFamily::kPath];
    if ((async_mask & MASK_LEVELS) && level < Plane::kLodLevels) {
        const i32 next = level + 1;
        family.level(member, next);
        // Level 1 is bit 0, level 3 is bit 2. With the bit clear, `request` stays null and
        // step_level_start skips the level.
        if (async_mask & (1 << (next - 1))) request = model_file_request(member, false);
        step = level_step(next, S_START);
        return;
    }
    // Every level is in: the model takes the main mesh and its skin.
    mesh = building_mesh;
    skin = building_skin;
    // Ownership has passed to the model; left set, these would be deleted by end_async_load along
    // with the finished load.
    building_mesh = nullptr;
    building_skin = nullptr;
    if (kind == KIND_SKINNED) {
        take_bounds_from_skin();
        is_static = 0;
    } else {
        compute_bounds_from_mesh();
        is_static = 1;
    }
    mesh->set_lod_params(levels_read, std::max(radius, lod_min_distance));
    if (skin) {
        skin->set_level_count(levels_read);
        skin->make_blends_ready(mesh);
    }
    if (async_mask & MASK_SHADOW) {
        family.member(member, "#S", family.ext);
        request = model_file_request(member, false);
        step = STEP_SHADOW;
    } else {
        // Without either mask, STEP_VOLUME finds no request and goes straight on to STEP_FINISH.
        step = (async_mask & MASK_VOLUME) ? STEP_VOLUME_REQUEST : STEP_VOLUME;
    }
}

// Takes two working calls, one to parse the whole shadow file and one to upload it. A missing or
// unreadable file leads on to the volume, not to a failed load.
void Model3d::step_shadow() {
    if (step == STEP_SHADOW_UPLOAD) {
        mesh->shadow_mesh->upload();
        if (kind == KIND_SKINNED) mesh->shadow_mesh->changed = 0;
        step = STEP_VOLUME_REQUEST;
        return;
    }
    if (!request->is_done()) return;
    if (!request_succeeded(request)) {
        drop_request(request);
        step = STEP_VOLUME_REQUEST;
        return;
    }
    FileMem image;
    open_image(image, request);
    if (kind == KIND_SKINNED) {
        Plane* shadow = mem_new<Plane>(1, 0);
        Skin* shadow_skin = skin_new();
        shadow->read_skinned(image, shadow_skin, 0, 0);
        mark_processor_skinned(shadow);
        mesh->set_shadow_mesh(shadow);
        shadow->share_nodes(mesh);
        skin->set_partner(shadow_skin);
    } else {
        Plane* shadow = mem_new<Plane>(1, 1);
        shadow->read(image, 0);
        mesh->set_shadow_mesh(shadow);
        shadow->share_nodes(mesh);
    }
    image.release();
    drop_request(request);
    step = STEP_SHADOW_UPLOAD;
}

void Model3d::step_volume() {
    if (step == STEP_VOLUME_REQUEST) {
        if (async_mask & MASK_VOLUME) {
            const ModelFamily family(async_path, false);
            char member[ModelFamily::kPath];
            // A shadow volume is a static mesh file, also beside a skinned model.
            family.member(member, "#V", ".SMO");
            request = model_file_request(member, false);
        }
        // Set even when the mask excludes the volume: the null request then makes the next call
        // finish.
        step = STEP_VOLUME;
        return;
    }
    if (request) {
        if (!request->is_done()) return;
        if (request_succeeded(request)) {
            FileMem image;
            open_image(image, request);
            Plane* volume = mem_new<Plane>(1, 0);
            volume->read(image, 0);
            setup_volume_materials(volume, name, 0);
            volume->invalidate(Plane::CHANGE_MATERIALS);
            volume->invalidate(Plane::CHANGE_ALL);
            volume->changed = 0;
            mesh->set_shadow_volume(volume);
        }
        // Dropped on failure too, leaving the model without a shadow volume.
        drop_request(request);
    }
    step = STEP_FINISH;
}

// Sprite text is parsed in a single call once it is read, so no cursor or building mesh is
// involved. A text that is not a sprite still ends as loaded, with no quads.
void Model3d::step_sprite() {
    if (!request->is_done()) return;
    if (!request_succeeded(request)) {
        end_async_load(false);
        return;
    }
    mesh = mem_new<Plane>(1, 1);
    FileTxt text;
    text.open_mem(reinterpret_cast<const char*>(request->buffer), request->bytes_read);
    build_sprite(text, async_path, false);
    text.close();
    end_async_load(true);
}

// The common end of success, failure and cancelling. After a success the building pointers are
// already null, so only leftovers are freed. On failure both step and `loaded` are 0, so a new
// load can be started.
void Model3d::end_async_load(bool succeeded) {
    free_cursor(mesh_cursor);
    free_cursor(skin_mesh_cursor);
    delete_mesh(building_mesh);
    skin_delete(building_skin);
    building_skin = nullptr;
    drop_request(request);
    step = 0;
    if (succeeded) loaded = 1;
}

void Model3d::cancel_load() {
    if (step == 0) return;
    // Deals with what is still being built; from the shadow step on, the mesh and skin already
    // belong to the model and need the call below.
    end_async_load(false);
    // The model stays empty: what it was handed before the end goes too.
    free_mesh_and_skin();
}
