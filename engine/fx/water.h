#pragma once
// Water surfaces: each water rectangle of a city scene is a grid mesh in a
// scene group whose look follows the water options (a plain animated
// texture, an environment-mapped surface, or a reflection of the scene in a
// render target shared by all water at one height), and whose vertices turn
// more transparent near the camera. The one list `water_list` holds the
// surfaces by 1-based index and the shared reflection targets.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/math/vector.h"

class Plane;
class SceneGroup;
class TextureBase;
struct Material;
struct TexEffect;

// Where the city scene's water object goes: its box (z the water's height),
// the group that is to hold the mesh, the scene offset added to x and y, the
// environment and bump texture names and the texture's repeat size.
struct WaterSpec {
    Box3 box;
    SceneGroup* group;
    float offset_x, offset_y;
    const char* environment_name;
    const char* bump_name;
    i32 repeat_width, repeat_depth;
};

class WaterSurface {
public:
    static constexpr i32 kMaxParticles = 2;
    static constexpr i32 kNameChars = 64;
    static constexpr i32 kMeshKind = 3;  // the owner kind that marks a water mesh

    WaterSurface() = default;
    ~WaterSurface() { deinit(); }
    WaterSurface(const WaterSurface&) = delete;
    WaterSurface& operator=(const WaterSurface&) = delete;

    void init(const WaterSpec& spec);
    void deinit();
    // Compiles the particle script name + ".TXT" and keeps its record in the
    // next slot; a name beyond the two slots is ignored.
    void add_particles(const char* name);
    // The material again for the current water options, then the colours.
    void rebuild();
    void release_reflection();
    void setup_material();
    void set_vertex_colours();
    // The alphas of the previous camera patch back to opaque, then those
    // near the camera lowered.
    void update_near_camera();
    void hook() {}

    // The water mesh, held by the scene group; null without a group.
    Plane* mesh() const;

    i32 particles[kMaxParticles] = {};
    i32 particle_count = 0;
    char environment_name[kNameChars + 1] = {};
    char bump_name[kNameChars + 1] = {};
    i32 repeat_width = 0;
    i32 repeat_depth = 0;
    SceneGroup* group = nullptr;
    i32 material_index = -1;
    TextureBase* reflection = nullptr;
    u8 near_patch_set = 0;
    D3DVECTOR patch_camera = {};
    D3DVECTOR offset = {};
    Box3 box = {};
    i32 list_index = 0;
    // The object that made the surface (the city sector), so that it can
    // take its own surfaces away again; never dereferenced here.
    const void* owner = nullptr;

private:
    // The vertex range of a camera position's patch, ends exclusive.
    struct Patch {
        i32 first_column, end_column, first_row, end_row;
    };
    void create_mesh();
    void build_grid();
    void set_plain(Material* m);
    void bind_reflection_stages(Material* m, const TexEffect* effect);
    // The reflection target of the surface's height, taken once.
    TextureBase* take_reflection();
    i32 columns() const;
    i32 rows() const;
    Patch patch_of(float px, float py) const;
    void set_patch_alpha(const Patch& patch, const float* camera, u8 base_alpha, float fade_radius);
};

struct ReflectionTarget {
    static constexpr i32 kSize = 1024;
    static constexpr float kNewHeight = -1024768.0f;

    TextureBase* texture;
    float height;
    i32 users;
};

class WaterList {
public:
    static constexpr i32 kGrowStep = 20;
    static constexpr i32 kTargetSlots = 64;
    // Water within this height of a target shares it.
    static constexpr float kShareHeight = 10.0f;

    WaterList();
    ~WaterList() { clear(); }
    WaterList(const WaterList&) = delete;
    WaterList& operator=(const WaterList&) = delete;

    // The new surface's 1-based index.
    i32 add(const WaterSpec& spec);
    void remove(i32 n);
    void clear();
    void update_all();
    // The last surface whose box, widened by the margin, holds (x, y).
    WaterSurface* find_at(const D3DVECTOR& point, float margin) const;
    // Null for an empty slot or an index outside 1..count.
    WaterSurface* get(i32 n) const;
    i32 count() const { return surfaces.count; }
    // The index of the listed surface at this address (a water mesh's owner
    // pointer), 0 when none: a stale pointer is never followed.
    i32 index_of(const void* surface) const;

    // A texture use of the target of that height (made and cleared to black
    // when none is within reach); null when all slots are taken.
    TextureBase* get_reflection_target(float height);
    void release_reflection_target(float height);
    void forget_reflection_targets();
    ReflectionTarget* target(i32 slot) const { return slot >= 0 && slot < kTargetSlots ? targets[slot] : nullptr; }

private:
    i32 target_slot(float height) const;

    DynArrayB surfaces;  // of WaterSurface*
    ReflectionTarget* targets[kTargetSlots] = {};
};

extern WaterList water_list;
