#pragma once
// Shadow shapes (SHADOW): rectangles of the shadow texture "FakeShadow" with
// the footprint proportions they suit. Units, items and decor get a flat
// shadow quad under them, found by name or by footprint, built into the
// scene's fake-shadow mesh one quad per call.
#include "game/res/table_reader.h"
#include "platform/d3d9types.h"

class Plane;
class Scene;

// A caller's own short account of everything a laid quad is built from (its
// record, corners, colour and the floor's matrix), compared whole: equal
// accounts must mean equal inputs. Unused bytes are zero.
struct ShadowLayKey {
    u64 words[3];
};

enum ShadowKind : u8 { SHADOW_RECT = 1, SHADOW_CIRCLE = 2, SHADOW_OTHER = 3 };

struct ShadowInfo {
    i16 number;
    char name[9];
    char text[33];
    i16 x1, y1, x2, y2;
    i16 digit;
    i16 width, depth;  // the footprint it suits
    u8 kind;           // from the name's last letter: "r" rectangle, "c" circle

    // Texture coordinates of the rectangle (uL, vT, uR, vB); a texture size
    // of 0 keeps the whole range on that axis.
    void uv_rect(i32 texture_width, i32 texture_height, float* uv) const;
};

class ShadowRes : public TableRes<ShadowInfo> {
public:
    void init();
    // Ignoring case; 0 when none.
    i16 find(const char* name) const;
    // As find, kept for the last name asked until the table is loaded again:
    // the people's round shadow is asked for every person every frame.
    i16 find_kept(const char* name);
    // Of that kind, the record whose footprint proportions come nearest to
    // width / depth (the higher number of two equally near); 0 when none.
    i16 find_by_shape(float width, float depth, u8 kind) const;

    // Adds the quad of `record` between the two corners to the scene's
    // fake-shadow mesh, made with its "FakeShadow" material on first use.
    // The corners come back ordered: `a` the larger x and y, `b` the
    // smaller. A colour (0xAARRGGBB) whose alpha is below the tuned
    // minimum adds nothing. The distance does not change the quad.
    void make_fake_shadow(Scene* scene, float distance, i16 record, D3DVECTOR* a, D3DVECTOR* b, u32 colour,
                          u32 stage_mode);
    // Empties the scene's fake-shadow mesh of its quads, keeping its arrays
    // and its material.
    static void clear_fake_shadows(Scene* scene);
    // The views lay their shadows again every frame, between these two: a
    // quad made in between is compared with the one the mesh holds in its
    // place from the frame before and written (and the mesh marked changed)
    // only when it differs, and the end drops the quads past the frame's
    // last. A frame that lays what the last one laid changes nothing of the
    // mesh, and a steady frame allocates nothing.
    void begin_fake_shadows(Scene* scene);
    void end_fake_shadows(Scene* scene);
    // The views' way in: make_fake_shadow of corners on a floor, turned into
    // the world by its matrix (none: they are in the world already). In a
    // frame being laid, the quad the same inputs built in the same place of
    // the last frame is taken as it was, its corners not turned and its
    // texture coordinates not worked out again; the mesh is compared with it
    // as with a built one. A still room's shadows cost a comparison each.
    // A caller key given with the inputs is kept with the place's quad.
    void lay_fake_shadow(Scene* scene, i16 record, const D3DMATRIX* floor, const D3DVECTOR& a, const D3DVECTOR& b,
                         u32 colour, u32 stage_mode, const ShadowLayKey* caller_key = nullptr);
    // In a frame being laid, the next place's kept quad laid again when it
    // was built from the inputs the caller's key stands for: only what the
    // key cannot tell (the shadow texture, the table's load) is checked,
    // the quad is not built and its inputs not compared. False (nothing
    // laid) when the place keeps no quad under that key: the caller then
    // lays it from its inputs.
    bool lay_again(Scene* scene, const ShadowLayKey& caller_key);

    // The "SHADOW" tuning of the game-play table, read by the first fake
    // shadow and kept for the rest of the run.
    u8 tuning_read = 0;
    float max_dist = 0.0f;
    float min_dist = 0.0f;
    u8 min_alpha = 0;

private:
    void read_tuning();
    // The scene's shadow mesh with its material, made on first use.
    Plane* shadow_mesh(Scene* scene, u32 stage_mode);
    // Writes the built quad into the mesh: in its place of the frame being
    // laid (only where it differs), else after the mesh's last. `kept_place`
    // is the place's kept record when the quad is its kept one, else null.
    void place_quad(Scene* scene, Plane* mesh, const void* quad, void* kept_place);
    // The next place's kept quad, whose key holds: left where the mesh still
    // holds it, else written there.
    void lay_kept(Scene* scene, Plane* mesh, void* kept_place);

    // The last name find_kept looked up, in the load it was found in.
    char kept_name[16] = {};
    i16 kept_record = 0;
    u32 kept_load = 0;
    u32 loads = 0;
    // The scene whose frame of shadows is being laid, and its quads so far.
    Scene* frame_scene = nullptr;
    i32 frame_quads = 0;
    // Counts every write of a shadow mesh's arrays other than a frame's
    // write of a quad in its place (a quad added after the last, a mesh
    // emptied, cut short or made): a place a frame found holding its kept
    // quad holds it still while the count stands. Nothing else writes them.
    u32 mesh_writes = 1;
};

extern ShadowRes shadow_res;
