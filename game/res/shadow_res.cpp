#include "game/res/shadow_res.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/mem.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "game/res/game_play.h"
#include "platform/d3dx9math.h"

namespace {

constexpr i32 kNameWidth = 8, kTextAt = 8, kTextWidth = 32, kRectAt = 40, kNumberWidth = 4, kDigitAt = 56,
              kWidthAt = 57, kDepthAt = 61, kSourceSize = 65;
constexpr float kNoMatch = 9999.0f;

// The fake-shadow mesh: 24-byte vertices (position, colour, one texture
// coordinate), one node, grown a quad at a time.
constexpr u8 kShadowVertexKind = 4;
constexpr u8 kShadowMeshDynamic = 1;
constexpr const char* kShadowTexture = "FakeShadow";
// The shadow material: drawn blended, in the shade mode of flat shadows.
constexpr i32 kShadowShadeMode = 29;
constexpr i32 kShadowFilterMode = 0;
constexpr i32 kShadowPass = 2;
constexpr u32 kShadowFlagsCleared = 0xF0;
constexpr u32 kShadowFlagsSet = 0x20;

struct ShadowVertex {
    D3DVECTOR position;
    u32 colour;  // as the device reads a vertex colour (D3DCOLOR)
    float u, v;
};
static_assert(sizeof(ShadowVertex) == 24, "the fake-shadow vertex layout is 24 bytes");

constexpr i32 kQuadVertices = 4, kQuadTriangles = 2;

// A quad's two triangles over its four vertices from `first`.
void set_quad_triangles(Plane* mesh, i32 t, i32 material, i32 first) {
    const u16 i0 = u16(first);
    mesh->set_triangle(t, material, i0, u16(i0 + 1), u16(i0 + 2));
    mesh->set_triangle(t + 1, material, u16(i0 + 2), u16(i0 + 1), u16(i0 + 3));
}

bool holds_quad_triangles(const Plane& mesh, i32 t, i32 material, i32 first) {
    const u16* i = &mesh.indices[t * 3];
    return mesh.triangle_materials[t] == material && mesh.triangle_materials[t + 1] == material && i[0] == first &&
           i[1] == first + 1 && i[2] == first + 2 && i[3] == first + 2 && i[4] == first + 1 && i[5] == first + 3;
}

// Bit for bit, eight bytes at a time: a short compare the library's call
// would cost more than.
bool same_quad(const ShadowVertex* a, const ShadowVertex* b) {
    constexpr size_t kWords = sizeof(ShadowVertex) * kQuadVertices / sizeof(u64);
    const char* pa = reinterpret_cast<const char*>(a);
    const char* pb = reinterpret_cast<const char*>(b);
    for (size_t i = 0; i < kWords; ++i) {
        u64 wa, wb;
        std::memcpy(&wa, pa + i * sizeof wa, sizeof wa);
        std::memcpy(&wb, pb + i * sizeof wb, sizeof wb);
        if (wa != wb) return false;
    }
    return true;
}

// The shadow texture the quads are mapped on: none until it is loaded.
const TextureBase* mesh_texture(const Plane& mesh) {
    const TextureBase* texture = mesh.materials[mesh.material_count - 1].textures[0];
    return texture && texture->is_ready() ? texture : nullptr;
}

// A record's quad between two corners in the world, ordered in place: `a`
// the larger x and y.
void build_quad(const ShadowInfo* info, const TextureBase* texture, D3DVECTOR* a, D3DVECTOR* b, u32 colour,
                ShadowVertex* quad) {
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // uL, vT, uR, vB
    if (texture) info->uv_rect(texture->width, texture->height, uv);
    if (a->x < b->x) std::swap(a->x, b->x);
    if (a->y < b->y) std::swap(a->y, b->y);
    const float z = a->z;
    quad[0] = {{a->x, a->y, z}, colour, uv[0], uv[1]};
    quad[1] = {{b->x, a->y, z}, colour, uv[0], uv[3]};
    quad[2] = {{a->x, b->y, z}, colour, uv[2], uv[1]};
    quad[3] = {{b->x, b->y, z}, colour, uv[2], uv[3]};
}

// Everything a laid quad is built from: the corners on the floor and its
// matrix, the colour, the record (in the table's load) and the texture the
// coordinates are worked out on. Compared byte for byte: no padding.
struct QuadKey {
    D3DMATRIX floor;
    D3DVECTOR a, b;
    const TextureBase* texture;
    u32 colour;
    u32 loads;
    i32 texture_width, texture_height;
    i16 record;
    u8 has_floor;
    u8 spare;
    u32 spare_word;
};
static_assert(sizeof(QuadKey) == sizeof(D3DMATRIX) + 2 * sizeof(D3DVECTOR) + sizeof(void*) + 5 * sizeof(u32) +
                                     sizeof(i16) + 2 * sizeof(u8),
              "a laid quad's key has no padding: it is compared byte for byte");

// Eight bytes at a time, as same_quad.
bool same_words(const void* a, const void* b, size_t bytes) {
    const char* pa = static_cast<const char*>(a);
    const char* pb = static_cast<const char*>(b);
    for (size_t i = 0; i < bytes; i += sizeof(u64)) {
        u64 wa, wb;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        if (wa != wb) return false;
    }
    return true;
}

// The key's fields against the inputs, bit for bit as the whole key is
// compared, without building it first.
bool key_holds(const QuadKey& k, const D3DMATRIX* floor, const D3DVECTOR& a, const D3DVECTOR& b,
               const TextureBase* texture, u32 colour, u32 loads, i16 record) {
    static_assert(sizeof(D3DMATRIX) % sizeof(u64) == 0 && sizeof(D3DVECTOR) * 2 % sizeof(u64) == 0,
                  "compared in eight-byte words");
    if (k.record != record || k.colour != colour || k.texture != texture || k.loads != loads) return false;
    if (k.has_floor != (floor ? 1 : 0)) return false;
    if (k.texture_width != (texture ? texture->width : 0) || k.texture_height != (texture ? texture->height : 0))
        return false;
    const D3DVECTOR corners[2] = {a, b};
    if (!same_words(&k.a, corners, sizeof corners)) return false;
    static const D3DMATRIX kNoFloor{};
    return same_words(&k.floor, floor ? floor : &kNoFloor, sizeof(D3DMATRIX));
}

// Per place in the frame's order, the key and the quad laid there last.
// Plain zeroed memory, touched only as far as a view lays shadows; the
// places past it are built each time. `held_mesh` is the mesh a frame last
// found or wrote this quad in, in its place, while `held_writes` was the
// count of writes outside the places (ShadowRes::mesh_writes): the mesh's
// arrays are written by this file alone, so while the count stands the mesh
// holds the quad there still and comparing it again would find it equal.
// `caller_key` is the caller's account of the key's inputs, given with them
// (`has_caller_key`); a key built from inputs given without one drops it.
struct KeptQuad {
    QuadKey key;
    ShadowVertex quad[kQuadVertices];
    const Plane* held_mesh;
    u32 held_writes;
    i32 held_material;
    bool filled;
    bool has_caller_key;
    ShadowLayKey caller_key;
};
constexpr i32 kKeptQuads = 1024;
KeptQuad kept_quads[kKeptQuads];

Plane* new_shadow_mesh() {
    Plane* mesh = mem_new<Plane>();
    mesh->init(kShadowVertexKind, kShadowMeshDynamic);
    mesh->alloc(0, 0, 0, 1);
    return mesh;
}

void add_shadow_material(Plane* mesh, u32 stage_mode) {
    const i32 n = mesh->reserve_materials(1);
    Material& m = mesh->materials[n];
    m.init();
    TextureBase* texture = texture_manager.load(kShadowTexture, TextureManager::LOAD_IMAGE, false, false);
    m.set_texture(0, texture);
    if (texture) texture_manager.release(texture);
    m.stage_mode = i32(stage_mode);
    m.shade_mode = kShadowShadeMode;
    m.filter_mode = kShadowFilterMode;
    m.pass = kShadowPass;
    m.flags = (m.flags & ~kShadowFlagsCleared) | kShadowFlagsSet;
}

void read_shadow(void* record, const char* src, i32 n) {
    ShadowInfo& s = *static_cast<ShadowInfo*>(record);
    s.number = i16(n);
    TableReader::trimmed_field(s.name, src, 0, kNameWidth);
    TableReader::trimmed_field(s.text, src, kTextAt, kTextWidth);
    i16* rect[] = {&s.x1, &s.y1, &s.x2, &s.y2};
    for (i32 i = 0; i < 4; ++i) *rect[i] = i16(TableReader::int_field(src, kRectAt + i * kNumberWidth, kNumberWidth));
    s.digit = i16(TableReader::int_field(src, kDigitAt, 1));
    s.width = i16(TableReader::int_field(src, kWidthAt, kNumberWidth));
    s.depth = i16(TableReader::int_field(src, kDepthAt, kNumberWidth));
    const size_t len = std::strlen(s.name);
    const char last = len ? s.name[len - 1] : 0;
    s.kind = last == 'r' || last == 'R' ? SHADOW_RECT : last == 'c' || last == 'C' ? SHADOW_CIRCLE : SHADOW_OTHER;
}

}  // namespace

void ShadowInfo::uv_rect(i32 texture_width, i32 texture_height, float* uv) const {
    uv[0] = texture_width ? float(x1) / float(texture_width) : 0.0f;
    uv[2] = texture_width ? float(x2) / float(texture_width) : 1.0f;
    uv[1] = texture_height ? float(y1) / float(texture_height) : 0.0f;
    uv[3] = texture_height ? float(y2) / float(texture_height) : 1.0f;
}

void ShadowRes::init() {
    deinit();
    load_records("SHADOW", kSourceSize, read_shadow);
    loaded = 1;
    ++loads;
}

i16 ShadowRes::find(const char* name) const { return i16(find_text(name, offsetof(ShadowInfo, name), true)); }

i16 ShadowRes::find_kept(const char* name) {
    if (kept_load == loads && kept_record <= count && std::strcmp(kept_name, name) == 0) return kept_record;
    const i16 record = find(name);
    if (std::strlen(name) >= sizeof kept_name) return record;
    std::strcpy(kept_name, name);
    kept_record = record;
    kept_load = loads;
    return record;
}

i16 ShadowRes::find_by_shape(float width, float depth, u8 kind) const {
    const float target = width / depth;
    float best = kNoMatch;
    i16 found = 0;
    for (i32 n = count; n >= 1; --n) {
        const ShadowInfo* s = get(n);
        if (s->kind != kind) continue;
        const float ratio = float(s->width) / float(s->depth);
        if (ratio == target) return i16(n);
        const float distance = std::fabs(ratio - target);
        if (distance < best) {
            best = distance;
            found = i16(n);
        }
    }
    return found;
}

void ShadowRes::read_tuning() {
    max_dist = float(std::atof(game_play_text_or_fatal("SHADOW", "maxDist")));
    min_dist = float(std::atof(game_play_text_or_fatal("SHADOW", "minDist")));
    min_alpha = u8(std::atoi(game_play_text_or_fatal("SHADOW", "minAlpha")));
    tuning_read = 1;
}

void ShadowRes::clear_fake_shadows(Scene* scene) {
    Plane* mesh = scene ? scene->shadow_mesh : nullptr;
    if (!mesh || (mesh->vertex_count == 0 && mesh->triangle_count == 0)) return;
    ++shadow_res.mesh_writes;
    mesh->vertex_count = 0;
    mesh->triangle_count = 0;
    mesh->invalidate(Plane::CHANGE_ALL);
}

void ShadowRes::begin_fake_shadows(Scene* scene) {
    frame_scene = scene;
    frame_quads = 0;
}

void ShadowRes::end_fake_shadows(Scene* scene) {
    Plane* mesh = scene && scene == frame_scene ? scene->shadow_mesh : nullptr;
    frame_scene = nullptr;
    if (!mesh) return;
    const i32 vertices = frame_quads * kQuadVertices, triangles = frame_quads * kQuadTriangles;
    if (mesh->vertex_count <= vertices && mesh->triangle_count <= triangles) return;
    ++mesh_writes;
    mesh->vertex_count = std::min(mesh->vertex_count, vertices);
    mesh->triangle_count = std::min(mesh->triangle_count, triangles);
    mesh->invalidate(Plane::CHANGE_ALL);
    mesh->sort_triangles_by_material(1);
}

Plane* ShadowRes::shadow_mesh(Scene* scene, u32 stage_mode) {
    // A new mesh may take a freed one's address: no place is held in it.
    if (!scene->shadow_mesh) {
        scene->set_shadow_mesh(new_shadow_mesh());
        ++mesh_writes;
    }
    Plane* mesh = scene->shadow_mesh;
    if (mesh->material_count == 0) {
        add_shadow_material(mesh, stage_mode);
        ++mesh_writes;
    }
    return mesh;
}

void ShadowRes::make_fake_shadow(Scene* scene, float, i16 record, D3DVECTOR* a, D3DVECTOR* b, u32 colour,
                                 u32 stage_mode) {
    if (!tuning_read) read_tuning();
    if ((colour >> 24) < min_alpha) return;
    Plane* mesh = shadow_mesh(scene, stage_mode);
    ShadowVertex quad[kQuadVertices];
    build_quad(get(record), mesh_texture(*mesh), a, b, colour, quad);
    place_quad(scene, mesh, quad, nullptr);
}

void ShadowRes::lay_fake_shadow(Scene* scene, i16 record, const D3DMATRIX* floor, const D3DVECTOR& a,
                                const D3DVECTOR& b, u32 colour, u32 stage_mode, const ShadowLayKey* caller_key) {
    if (!tuning_read) read_tuning();
    if ((colour >> 24) < min_alpha) return;
    Plane* mesh = shadow_mesh(scene, stage_mode);
    const TextureBase* texture = mesh_texture(*mesh);
    const i32 slot = frame_quads;
    KeptQuad* kept = scene == frame_scene && slot < kKeptQuads ? &kept_quads[slot] : nullptr;
    if (kept && kept->filled && key_holds(kept->key, floor, a, b, texture, colour, loads, record)) {
        // These inputs built the kept key: a key given with them tells them as well.
        if (caller_key) {
            kept->caller_key = *caller_key;
            kept->has_caller_key = true;
        }
        lay_kept(scene, mesh, kept);
        return;
    }
    QuadKey key;
    if (kept) {
        key.floor = floor ? *floor : D3DMATRIX{};
        key.a = a;
        key.b = b;
        key.texture = texture;
        key.colour = colour;
        key.loads = loads;
        key.texture_width = texture ? texture->width : 0;
        key.texture_height = texture ? texture->height : 0;
        key.record = record;
        key.has_floor = floor ? 1 : 0;
        key.spare = 0;
        key.spare_word = 0;
    }
    D3DVECTOR wa = a, wb = b;
    if (floor) {
        D3DXVec3TransformCoord(&wa, &a, floor);
        D3DXVec3TransformCoord(&wb, &b, floor);
    }
    ShadowVertex quad[kQuadVertices];
    build_quad(get(record), texture, &wa, &wb, colour, quad);
    if (kept) {
        kept->key = key;
        std::memcpy(kept->quad, quad, sizeof quad);
        kept->filled = true;
        kept->has_caller_key = caller_key != nullptr;
        if (caller_key) kept->caller_key = *caller_key;
    }
    place_quad(scene, mesh, quad, kept);
}

bool ShadowRes::lay_again(Scene* scene, const ShadowLayKey& caller_key) {
    // Until a quad laid the full way has read the tuning, no place keeps one.
    if (!tuning_read || !scene || scene != frame_scene || frame_quads >= kKeptQuads) return false;
    KeptQuad* kept = &kept_quads[frame_quads];
    if (!kept->filled || !kept->has_caller_key || kept->key.loads != loads ||
        !same_words(&kept->caller_key, &caller_key, sizeof caller_key) || (kept->key.colour >> 24) < min_alpha)
        return false;
    Plane* mesh = scene->shadow_mesh;
    if (!mesh || mesh->material_count == 0) return false;
    // The key's inputs are the caller's; the texture they were mapped on is not.
    const TextureBase* texture = mesh_texture(*mesh);
    if (kept->key.texture != texture || kept->key.texture_width != (texture ? texture->width : 0) ||
        kept->key.texture_height != (texture ? texture->height : 0))
        return false;
    lay_kept(scene, mesh, kept);
    return true;
}

void ShadowRes::lay_kept(Scene* scene, Plane* mesh, void* kept_place) {
    KeptQuad* kept = static_cast<KeptQuad*>(kept_place);
    // The quad a frame found or wrote in this place of this mesh, with
    // nothing written outside the places since: the mesh holds it as it is.
    const i32 slot = frame_quads;
    const i32 first = slot * kQuadVertices, t = slot * kQuadTriangles;
    if (kept->held_mesh == mesh && kept->held_writes == mesh_writes &&
        kept->held_material == mesh->material_count - 1 && first + kQuadVertices <= mesh->vertex_count &&
        t + kQuadTriangles <= mesh->triangle_count) {
        ++frame_quads;
        return;
    }
    place_quad(scene, mesh, kept->quad, kept);
}

void ShadowRes::place_quad(Scene* scene, Plane* mesh, const void* built, void* kept_place) {
    const ShadowVertex* quad = static_cast<const ShadowVertex*>(built);
    const i32 material = mesh->material_count - 1;
    constexpr size_t kQuadBytes = sizeof(ShadowVertex) * kQuadVertices;
    // In a frame being laid, the quad's place is the one it had in the last
    // frame; one the mesh already holds as it is stays untouched.
    if (scene == frame_scene) {
        const i32 slot = frame_quads++;
        const i32 first = slot * kQuadVertices, t = slot * kQuadTriangles;
        if (first + kQuadVertices <= mesh->vertex_count && t + kQuadTriangles <= mesh->triangle_count) {
            // The place now holds this quad: the kept one of the place when
            // it came from there, else none the next frame may trust.
            if (slot < kKeptQuads) {
                KeptQuad& held = kept_quads[slot];
                held.held_mesh = kept_place ? mesh : nullptr;
                held.held_writes = mesh_writes;
                held.held_material = material;
            }
            // The mesh's own array of its kind, unless it is a shared copy.
            void* array = mesh->shared || mesh->kind != kShadowVertexKind ? mesh->get_vertices(nullptr)
                                                                          : mesh->vertices[kShadowVertexKind - 1];
            ShadowVertex* v = static_cast<ShadowVertex*>(array) + first;
            if (same_quad(v, quad) && holds_quad_triangles(*mesh, t, material, first)) return;
            std::memcpy(v, quad, kQuadBytes);
            set_quad_triangles(mesh, t, material, first);
            mesh->invalidate(Plane::CHANGE_ALL);
            mesh->sort_triangles_by_material(1);
            return;
        }
        // Quads are laid in order: a slot past the mesh's end is its next.
        if (mesh->vertex_count != first || mesh->triangle_count != t) {
            mesh->vertex_count = std::min(mesh->vertex_count, first);
            mesh->triangle_count = std::min(mesh->triangle_count, t);
        }
    }
    // Written outside a frame's places (or past their end): no kept place is
    // trusted to be held until a frame finds it again.
    ++mesh_writes;
    const i32 first = mesh->reserve_vertices(kQuadVertices, Plane::kVertexExtra);
    std::memcpy(static_cast<ShadowVertex*>(mesh->get_vertices(nullptr)) + first, quad, kQuadBytes);
    set_quad_triangles(mesh, mesh->reserve_triangles(kQuadTriangles, Plane::kTriangleExtra), material, first);
    mesh->invalidate(Plane::CHANGE_ALL);
    mesh->sort_triangles_by_material(1);
}
