// Actor definitions: loading a model by folder and name, giving a skinned
// model its bone data, and mapping an animation's bone tracks onto it.
#include "engine/model/actor_def.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/base/async_file.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/texfx/tex_anim.h"
#include "engine/model/anim_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/model/model_files.h"
#include "engine/scene/plane.h"

namespace {

// Size of every path buffer here; new_model relies on its caller's buffer being this long.
constexpr i32 kPath = 261;

void delete_model(Model3d*& model) {
    if (!model) return;
    model->destroy();
    MEM_DEL(model);
    model = nullptr;
}

}  // namespace

static_assert(std::is_trivially_copyable_v<ActorDef>, "ActorDef is cleared byte by byte");
// Frees nothing. A definition that holds a model or a bone map has to go through destroy first, or
// those pointers are lost.
void ActorDef::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Picks the file type from the skeleton: none means a static .SMO, the sprite marker a .SPR, and
// any other name a skinned .AM1. The skeleton's name does not go into the path. Nothing is put
// between dir and name, so dir must end in its separator: "models/" and "tree" give
// "models/tree.SMO".
Model3d* ActorDef::new_model(const char* dir, const char* name, const char* skeleton, char* path, i32* kind) {
    const char* ext = ".SMO";
    *kind = Model3d::KIND_STATIC;
    if (skeleton && std::strcmp(skeleton, kSpriteSkeleton) == 0) {
        ext = ".SPR";
        *kind = Model3d::KIND_SPRITE;
    } else if (skeleton) {
        ext = ".AM1";
        *kind = Model3d::KIND_SKINNED;
    }
    std::snprintf(path, kPath, "%s%s%s", dir, name, ext);
    Model3d* m = static_cast<Model3d*>(MEM_ALLOC_ZERO(sizeof(Model3d)));
    m->reset();
    return m;
}

void ActorDef::load(const char* dir, const char* name, u8 read_option, const char* skeleton, AnimDef* anim_,
                    i32 level_mask) {
    // Comes before the loaded test, because completing a load begun by load_async may be what sets
    // loaded.
    finish_stepwise_load(*this, &ActorDef::process_load);
    if (loaded) return;
    char path[kPath];
    i32 kind = 0;
    model = new_model(dir, name, skeleton, path, &kind);
    model->load(path, kind, read_option, level_mask);
    // The result is not tested: a model that gets no bone data still counts as loaded.
    if (skeleton) read_bone_file(dir, name, anim_);
    batch_ready = 0;
    finish_load();
    loaded = 1;
}

void ActorDef::load_with_mesh(const char* dir, const char* name, const char* skeleton, AnimDef* anim_, Plane* mesh) {
    finish_stepwise_load(*this, &ActorDef::process_load);
    if (loaded) return;
    char path[kPath];
    i32 kind = 0;
    model = new_model(dir, name, skeleton, path, &kind);
    model->load_with_mesh(path, kind, mesh);
    if (skeleton) read_bone_file(dir, name, anim_);
    batch_ready = 0;
    finish_load();
    loaded = 1;
}

void ActorDef::load_async(const char* dir, const char* name, u8 read_option, const char* skeleton, AnimDef* anim_,
                          i32 level_mask) {
    // Does nothing for a loaded definition or one already loading, so a second call cannot replace
    // the model or the request in progress.
    if (loaded || load_state != 0) return;
    char path[kPath];
    i32 kind = 0;
    model = new_model(dir, name, skeleton, path, &kind);
    model->load_async(path, kind, read_option, level_mask);
    if (skeleton) {
        // Kept until process_load gets to the bones, so the animation must live at least that
        // long.
        anim = anim_;
        char bones[kPath];
        std::snprintf(bones, sizeof(bones), "%s%s.AM3", dir, name);
        // Opened without the existence check: a missing bone file only means
        // that the animation's own tree is used.
        bone_request = model_file_request(bones, false);
    }
    load_state = LOAD_MODEL;
    batch_ready = 0;
}

// Advances a load begun by load_async by at most one state per call, and returns at once while a
// file is still pending. The order is model, bones, finish, cleanup. loaded is set only in the
// last state, so a half-built definition never counts as loaded.
void ActorDef::process_load() {
    switch (load_state) {
    case LOAD_MODEL:
        model->process_load();
        if (!model->is_idle()) return;
        if (!model->loaded) {
            error.message("Error loading 3D Model : %1s", model->name);
            // Leaves the definition empty and idle with loaded still 0, so load_async can be tried
            // again.
            delete_model(model);
            drop_request(bone_request);
            load_state = 0;
            return;
        }
        load_state = LOAD_BONES;
        return;
    case LOAD_BONES:
        // There is no request for a model without a skeleton, which goes straight on to the next
        // state.
        if (bone_request) {
            if (!bone_request->is_done()) return;
            if (request_succeeded(bone_request)) {
                // The image reads from the request's buffer, so the request is not dropped before
                // LOAD_CLEANUP.
                FileMem image;
                image.open_mem(bone_request->buffer, bone_request->bytes_read, false, false);
                std::snprintf(image.name, sizeof(image.name), "%s", bone_request->path);
                read_bone_data(&image, anim);
            } else {
                // A null image makes read_bone_data fall back on the animation's own bone tree.
                read_bone_data(nullptr, anim);
            }
        }
        load_state = LOAD_FINISH;
        return;
    case LOAD_FINISH:
        finish_load();
        load_state = LOAD_CLEANUP;
        return;
    case LOAD_CLEANUP:
        drop_request(bone_request);
        load_state = 0;
        loaded = 1;
        return;
    default: return;
    }
}

void ActorDef::cancel_load() {
    // A finished load is also in state 0, so this never deletes a loaded model.
    if (load_state == 0) return;
    drop_request(bone_request);
    // The model's own load is cancelled while the model still exists; only then is it deleted.
    if (model) model->cancel_load();
    delete_model(model);
    load_state = 0;
}

// Makes a loaded definition from a mesh already in memory, with no files read. An already loaded
// one keeps its model.
void ActorDef::attach_model(Plane* mesh, const float* bounds) {
    if (loaded) return;
    model = static_cast<Model3d*>(MEM_ALLOC_ZERO(sizeof(Model3d)));
    model->reset();
    model->attach_mesh(mesh, bounds);
    batch_ready = 0;
    loaded = 1;
}

void ActorDef::finish_load() {
    // Zero means not looked up yet and -1 means that no file was found, so the search is not
    // repeated after a miss.
    if (texanim_index != 0 || !model) return;
    const TexAnimFile* file = tex_anim_res.find_file(model->name);
    texanim_index = file ? file->number : -1;
}

// Fits the model's bones to an animation. The map is built only when needs_bone_map asks for it,
// and replaces an earlier one. Both the model and anim_ must exist.
i32 ActorDef::match_bones(AnimDef* anim_) {
    if (anim_->keys_relative) model->link_bones();
    if (model->bone_tree && anim_->bones && model->bone_tree->needs_bone_map(*anim_->bones)) {
        if (bone_map) MEM_DEL(bone_map);
        // One entry per track: the tracks outnumber the animation's bones
        // only in damaged data, and those tracks drive nothing.
        const i32 entries = std::max(anim_->track_count, anim_->bones->count);
        bone_map = static_cast<i32*>(MEM_ALLOC(i32(std::max(entries, 1) * sizeof(i32))));
        for (i32 i = 0; i < entries; i++) bone_map[i] = BoneTree::kNone;
        model->bone_tree->build_bone_map(bone_map, *anim_->bones);
    }
    return 1;
}

// A bone file that exists is used alone: if reading it fails, the result is 0 with no fallback.
// Without a file, the animation's tree is copied, but only if its keys are relative.
i32 ActorDef::read_bone_file(const char* dir, const char* name, AnimDef* anim_) {
    if (!anim_) return 0;
    char path[kPath];
    std::snprintf(path, sizeof(path), "%s%s.AM3", dir, name);
    if (model_file_exists(path)) {
        if (!model->read_bone_file(path)) return 0;
    } else if (!anim_->keys_relative || !model->copy_bone_tree(anim_->bones)) {
        return 0;
    }
    return match_bones(anim_);
}

// Follows the same rules as read_bone_file, with the file already in memory; a null image stands
// for a missing file.
i32 ActorDef::read_bone_data(FileMem* image, AnimDef* anim_) {
    if (!anim_) return 0;
    if (image) {
        if (!model->read_bone_data(*image)) return 0;
    } else if (!anim_->keys_relative || !model->copy_bone_tree(anim_->bones)) {
        return 0;
    }
    return match_bones(anim_);
}

void ActorDef::destroy() {
    // Ends a load in progress first, which deletes its model and leaves loaded at 0, so the return
    // below is taken.
    cancel_load();
    if (!loaded) return;
    // The batches go while the model still exists.
    free_batches();
    if (bone_map) MEM_DEL(bone_map);
    bone_map = nullptr;
    delete_model(model);
    loaded = 0;
}
