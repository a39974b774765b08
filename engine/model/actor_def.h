#pragma once
// The shared, loaded form of one model file: a static model, a skinned
// model with its bone data, or a sprite. Any number of actors point to one
// definition; it holds the model object and the map from an animation
// definition's bone tracks to the model's bones. Its creator loads it by
// folder and name and destroys it once no actor of it is left.
#include "engine/base/types.h"

class Actor;
class AnimDef;
class FileMem;
class Model3d;
class Plane;
class TransformNode;
class View;
struct D3DMATRIX;

class ActorDef {
public:
    // The skeleton argument that selects a sprite (compared exactly).
    static constexpr const char* kSpriteSkeleton = ".SPR";

    void reset();
    // `skeleton` null reads "<dir><name>.SMO", ".SPR" the sprite, any other
    // text the skinned ".AM1" with its ".AM3" bone data matched to `anim`.
    void load(const char* dir, const char* name, u8 read_option, const char* skeleton, AnimDef* anim, i32 level_mask);
    void load_with_mesh(const char* dir, const char* name, const char* skeleton, AnimDef* anim, Plane* mesh);
    void attach_model(Plane* mesh, const float* bounds);
    void finish_load();
    i32 read_bone_file(const char* dir, const char* name, AnimDef* anim);
    i32 read_bone_data(FileMem* image, AnimDef* anim);
    // The same load a step per call of `process_load`: the model through its
    // stepwise load, then the bone file through a file request. Nothing in
    // the game starts one; a model that cannot be read leaves the
    // definition unloaded, with a message box naming it.
    void load_async(const char* dir, const char* name, u8 read_option, const char* skeleton, AnimDef* anim,
                    i32 level_mask);
    void process_load();
    bool is_idle() const { return load_state == 0; }
    void cancel_load();
    void destroy();

    // ---- batched drawing (actor_batch.cpp) -----------------------------------
    // Up to 16 actors per detail level (the main mesh and four levels) are
    // drawn together, with the material state set up once.
    static constexpr i32 kBatchLevels = 5;
    static constexpr i32 kBatchSize = 16;
    // Definitions with queued actors, owned by the caller; each must be
    // flushed (level -1) before its pass ends.
    struct BatchList {
        ActorDef* first;
        ActorDef* last;
    };
    void build_batches();
    // 1 when the actor needs no draw of its own in this pass (queued, or
    // nothing to draw), 0 when the caller draws it.
    i32 queue_batched(Actor* actor, View* view, i32 pass, BatchList* list);
    // Draws and empties one level's batch, or every level (-1), which also
    // takes the definition off its list.
    void flush_batches(View* view, i32 pass, i32 level);
    // Actors a software-skinned level of `vertices` and `triangles` takes.
    static i32 software_batch_capacity(i32 vertices, i32 triangles);

    enum : u8 { LOAD_MODEL = 11, LOAD_BONES = 12, LOAD_FINISH = 13, LOAD_CLEANUP = 14 };
    u8 loaded;
    u8 load_state;
    // Set on a look much smaller than the others of its model kind (a
    // person's head beside the cars): actor lists keep its actors in a room
    // of their own rather than make them up to the kind's largest look.
    u8 kept_apart;
    class AsyncFile* bone_request;
    AnimDef* anim;
    Model3d* model;
    i32* bone_map;
    i32 batch_ready;
    // 0 until looked up; the texture-animation entry, or -1 for none.
    i32 texanim_index;
    i32 batch_capacity[kBatchLevels];
    i32 batch_prepared[kBatchLevels];
    i32 batch_count[kBatchLevels];
    u32 batch_resort;
    D3DMATRIX* batch_matrices;
    Actor* batch_actor[kBatchLevels][kBatchSize];
    Plane* batch_mesh[kBatchLevels];
    TransformNode* batch_bone_nodes[kBatchLevels][kBatchSize];
    TransformNode* batch_override_nodes[kBatchLevels][kBatchSize];
    TransformNode* batch_inverse_nodes[kBatchLevels][kBatchSize];
    BatchList* batch_list;
    ActorDef* batch_next;
    ActorDef* batch_prev;

private:
    // The batch meshes and matrices; the definition leaves its list.
    void free_batches();
    void leave_batch_list();
    Model3d* new_model(const char* dir, const char* name, const char* skeleton, char* path, i32* kind);
    // The bone map and linking shared by both bone readers.
    i32 match_bones(AnimDef* anim_);
};
