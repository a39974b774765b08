#pragma once
// The bone influences of every vertex of one skinned mesh, and its
// deformation: after the mesh's bones were posed, `deform` brings their world
// matrices up to date and, unless the device skins the mesh (vertex kind 7),
// computes every position and normal from the influences. A second and third
// array carry the tangent and binormal of bump-mapped (kind 5) meshes. A
// skin owns the skins of its mesh's detail levels and of the shadow-volume
// mesh (its partner).
#include "engine/base/types.h"
#include "platform/vmath.h"

class Plane;
class PlaneBlend;

class Skin {
public:
    static constexpr i32 kLevels = 4;
    static constexpr i32 kSlack = 32;

    void reset();

    i32 add_vertices(i32 n) { return grow(main, n); }
    i32 add_vertices2(i32 n) { return grow(second, n); }
    i32 add_vertices3(i32 n) { return grow(third, n); }
    void add_bone(i32 v, i32 bone, const D3DVECTOR* position, const D3DVECTOR* normal, float weight) {
        main.records[v].add_bone(bone, position, normal, weight);
    }
    void add_bone2(i32 v, i32 bone, const D3DVECTOR* position, const D3DVECTOR* normal, float weight) {
        second.records[v].add_bone(bone, position, normal, weight);
    }
    void add_bone3(i32 v, i32 bone, const D3DVECTOR* position, const D3DVECTOR* normal, float weight) {
        third.records[v].add_bone(bone, position, normal, weight);
    }
    void normalize(i32 v) { main.records[v].normalize(); }
    void normalize2(i32 v) { second.records[v].normalize(); }
    void normalize3(i32 v) { third.records[v].normalize(); }

    void compute_bounds();
    // `device_ok`: the caller draws the mesh whole (no morphs, no sorting),
    // so the device may blend the pose when it can.
    void deform(Plane* mesh, bool device_ok = false);
    // Makes room for the device-blended form of `mesh` and of each of its
    // detail levels (this skin's level skins), written by their first
    // blended pose.
    void make_blends_ready(const Plane* mesh);

    Skin* set_level_skin(i32 n, Skin* skin);
    Skin* get_level_skin(i32 n) const { return n >= 1 && n <= kLevels ? level_skins[n - 1] : nullptr; }
    void release_level_skin(i32 n);
    void set_level_count(i32 n) { level_count = u8(n); }
    void attach_to(Skin* new_owner, i32 n);
    void set_partner(Skin* skin);
    Skin* get_partner() const { return partner; }

    void clear();
    void destroy();

    i32 bone_count() const;
    i32 max_influences() const;

    struct Array {
        i32 count;
        i32 capacity;
        SkinVertex* records;
    };

    Array main;
    Array second;
    Array third;
    i32 bounds_from_file;
    D3DVECTOR bound_center;
    float bound_radius;
    Skin* level_skins[kLevels];
    u8 level_count;
    Skin* owner;
    Skin* partner;
    Skin* partner_of;
    // The device-blended form of the mesh, made ready when the look loads
    // and written by the first pose that may use it (built then if it was
    // not made ready); `blend_refused` once it cannot be built.
    PlaneBlend* blend;
    u8 blend_refused;

private:
    static i32 grow(Array& a, i32 n);
    static void free_array(Array& a);
};

// A new zeroed skin on the tracked heap, and its end.
Skin* skin_new();
void skin_delete(Skin* skin);
