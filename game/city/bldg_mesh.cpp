/*
 * Keeps a building's walls as records in numbered slots, edits them, stores them in a binary file
 * and turns them into textured quads of a Plane. init() has to come before the first add_wall(),
 * since it sets up the slot array the other calls walk. build_mesh() takes the walls through
 * make_quads(), which cuts them into segments and rows of storeys, then joins quads that stack
 * exactly and hands the result over with its materials. Drawing and editing share one corner
 * order: 0 and 1 are the top and bottom of the wall's start, 2 and 3 those of its end.
 */
#include "game/city/bldg_mesh.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"

namespace {

constexpr char kMagic[4] = {'B', 'D', 'M', '_'};
constexpr i32 kGrowStep = 32;
// Bytes of one wall, indexed by file version; versions start at 1. Version 2 adds the column byte
// and version 3 four colour bytes at each of the four corners: 315 + 1 + 16 = 332. read() measures
// a file against these before it reads a wall.
constexpr i32 kRecordSize[4] = {0, 315, 316, 332};
constexpr i32 kMaxVertices = 65535;  // 16-bit indices
constexpr i32 kStoreysPerRow = 3;
constexpr float kAtlas = 1024.0f;
constexpr float kColumnWidth = 128.0f;
// Three storeys fill a band of 256 texels, about 85.3 each.
constexpr float kStoreyHeight = 256.0f / 3.0f;
constexpr u32 kTextureStageSetting = 0x20010;
constexpr u8 kSelectedColor[4] = {0, 0, 255, 136};

// Storeys divided by three, rounded up: 6 storeys make 2 rows and 7 make 3, the last with a single
// storey.
i32 rows_of(const BuildingWall& w) { return w.storeys > 0 ? (w.storeys - 1) / kStoreysPerRow + 1 : 0; }

// Quads a wall becomes; 0 for walls with nothing to draw.
i64 quads_of(const BuildingWall& w) { return w.segments > 0 ? i64(w.segments) * rows_of(w) : 0; }

// Exact comparison on purpose: quads are joined only where their edges have the very same
// coordinates.
bool same_position(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

D3DVECTOR lerp(const D3DVECTOR& a, const D3DVECTOR& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

u8 lerp_channel(u8 a, u8 b, float t) { return u8(i32(a) + i32(float(i32(b) - i32(a)) * t)); }

// Vertices follow the wall's corner order: 0 and 1 are the top and bottom at the start of the
// segment, 2 and 3 at its end. The wall is pointed to, not owned, so a quad must not outlive it.
struct Quad {
    BuildingVertex v[4];
    const BuildingWall* wall;
    i32 row;
};

// The v range of a quad, or false when the atlas has no such kind or variant.
bool texture_rows(const BuildingWall& w, i32 row, float* top, float* bottom) {
    // The half texels at both ends of a range keep filtering from picking up the neighbouring
    // band. Kind 1 has three bands 88 texels apart: variant 2 runs from 600.5 to 679.5.
    switch (w.kind) {
    case 1:
        if (w.variant < 1 || w.variant > 3) return false;
        *top = (512.5f + 88.0f * float(w.variant - 1)) / kAtlas;
        *bottom = (591.5f + 88.0f * float(w.variant - 1)) / kAtlas;
        return true;
    case 2:
        // The band has a fixed lower edge, at 512 or 1024, and grows upwards with the storeys:
        // variant 1 with 3 storeys runs from 256.5 to 511.5.
        if (w.variant == 1) {
            *top = (512.0f - float(w.storeys) * kStoreyHeight + 0.5f) / kAtlas;
            *bottom = 511.5f / kAtlas;
        } else if (w.variant == 3) {
            *top = (1024.0f - float(w.storeys) * kStoreyHeight + 0.5f) / kAtlas;
            *bottom = 1023.5f / kAtlas;
        } else {
            return false;
        }
        return true;
    case 3: {
        // Rows count from the bottom, so just the topmost can be partly filled. With 7 storeys it
        // holds (7 + 2) % 3 + 1 = 1 and with 6 it holds 3; a short row takes the lower part of the
        // band.
        const i32 k = row == rows_of(w) - 1 ? (w.storeys + 2) % kStoreysPerRow + 1 : kStoreysPerRow;
        *top = (256.0f - float(k) * kStoreyHeight + 0.5f) / kAtlas;
        *bottom = 255.5f / kAtlas;
        return true;
    }
    default: return false;
    }
}

// Adds the wall's quads to out, row by row from the bottom. False means the atlas has no picture
// for the wall; quads already added stay in out, so the caller has to discard the list.
bool make_quads(const BuildingWall& w, std::vector<Quad>* out) {
    const D3DVECTOR* c = w.corners;
    D3DVECTOR e1, e2, cross, normal;
    vec3_sub(&e1, &c[1], &c[0]);
    vec3_sub(&e2, &c[2], &c[0]);
    // One normal serves the whole wall, taken from three corners, so the wall is treated as flat.
    // Its direction depends on the corner order: exchanging start and end turns it round.
    cross = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    vec3_normalize_copy(&normal, &cross);
    const i32 rows = rows_of(w);
    // Columns are 128 texels wide, again drawn in by half a texel: column 1 spans 128.5 to 255.5.
    const float u0 = (float(w.column) * kColumnWidth + 0.5f) / kAtlas;
    const float u1 = (float(w.column) * kColumnWidth + 127.5f) / kAtlas;
    for (i32 i = 0; i < rows; ++i) {
        float v_top, v_bottom;
        for (i32 j = 0; j < w.segments; ++j) {
            if (!texture_rows(w, i, &v_top, &v_bottom)) return false;
            const float t[2] = {float(j) / float(w.segments), float(j + 1) / float(w.segments)};
            // Heights are measured from the top, 0, to the bottom, 1. For 7 storeys row 0 spans
            // 4/7 to 1 and row 1 spans 1/7 to 4/7; row 2 would begin at -2/7, and the clamp ends
            // it at the wall's top.
            const float f[2] = {std::fmax(0.0f, 1.0f - float(kStoreysPerRow * (i + 1)) / float(w.storeys)),
                                std::fmax(0.0f, 1.0f - float(kStoreysPerRow * i) / float(w.storeys))};
            Quad q{};
            q.wall = &w;
            q.row = i;
            for (i32 n = 0; n < 4; ++n) {
                // n / 2 picks the start or end of the segment and n % 2 the top or bottom of the
                // row, which gives the vertex order that joining and the triangles rely on.
                const float tn = t[n / 2], fn = f[n % 2];
                const D3DVECTOR top = lerp(c[0], c[2], tn), bottom = lerp(c[1], c[3], tn);
                BuildingVertex& v = q.v[n];
                v.position = lerp(top, bottom, fn);
                v.normal = normal;
                v.u = n < 2 ? u0 : u1;
                v.v = n % 2 ? v_bottom : v_top;
                u8 rgba[4];
                for (i32 ch = 0; ch < 4; ++ch) {
                    // Selection overrides the wall's own colours, alpha included.
                    if (w.selected) {
                        rgba[ch] = kSelectedColor[ch];
                        continue;
                    }
                    const u8 ct = lerp_channel(w.colors[0][ch], w.colors[2][ch], tn);
                    const u8 cb = lerp_channel(w.colors[1][ch], w.colors[3][ch], tn);
                    rgba[ch] = lerp_channel(ct, cb, fn);
                }
                // Packed as Direct3D's ARGB, with blue in the low byte: the selection colour 0, 0,
                // 255, 136 becomes 0x880000FF.
                v.color = u32(rgba[2]) | u32(rgba[1]) << 8 | u32(rgba[0]) << 16 | u32(rgba[3]) << 24;
            }
            out->push_back(q);
        }
    }
    return true;
}

// The column counts as well as the name, since two columns of one texture lie at different u
// ranges and cannot share a quad.
bool same_texture(const Quad& a, const Quad& b) {
    return a.wall->column == b.wall->column && strcasecmp(a.wall->texture, b.wall->texture) == 0;
}

// Index from the end of the first quad matching, or -1.
template <class Match>
i32 find_last(const std::vector<Quad>& list, Match match) {
    for (i32 i = i32(list.size()) - 1; i >= 0; --i)
        if (match(list[size_t(i)])) return i;
    return -1;
}

// Puts the index of a fitting material into index. An equal one already in the mesh is reused,
// even from before this build. When the texture cannot be loaded, the material is used without
// one.
void add_material(Plane* mesh, const Quad& q, i32* index) {
    Material m;
    m.init();
    m.stage_mode = i32(kTextureStageSetting);
    if (TextureBase* t = texture_manager.load(q.wall->texture, TextureManager::LOAD_IMAGE, false, false)) {
        m.set_texture(0, t);
        texture_manager.release(t);
    }
    for (i32 i = mesh->material_count - 1; i >= 0; --i) {
        if (mesh->materials[i].equals(&m)) {
            *index = i;
            // The local material lets go of its textures on both ways out, here and after the copy
            // below.
            m.release_textures();
            return;
        }
    }
    *index = mesh->reserve_materials(1);
    mesh->materials[*index].copy(&m);
    m.release_textures();
}

}  // namespace

void BuildingWall::get_bounds(Box3* box) const {
    box->set_point(&corners[0]);
    for (i32 i = 1; i < 4; ++i) box->add_point(&corners[i]);
}

// Moves on to the next picture the atlas has and returns the one before. Kind 1 goes 1, 2, 3, 1;
// kind 2 changes between 1 and 3, as texture_rows() knows no 2 for it; other kinds stay as they
// are.
i8 BuildingWall::next_variant() {
    const i8 before = variant;
    if (kind == 1 && variant >= 1 && variant <= 3)
        variant = i8(variant % 3 + 1);
    else if (kind == 2 && (variant == 1 || variant == 3))
        variant = variant == 1 ? 3 : 1;
    return before;
}

BuildingMesh::~BuildingMesh() { clear(); }

// The slots hold pointers to walls allocated one by one, so a wall keeps its address when the
// array grows.
void BuildingMesh::init() { walls.init(sizeof(BuildingWall*), kGrowStep, 0, 0); }

void BuildingMesh::clear() {
    // The array knows nothing of the walls behind its pointers, so they are freed before it is
    // cleared.
    for (i32 slot = walls.count; slot >= 1; --slot)
        if (wall(slot)) delete_wall(slot);
    walls.clear(true);
}

// Slots count from 1. Null stands for an empty slot as well as one out of range, so loops over the
// slots have to test for it.
BuildingWall* BuildingMesh::wall(i32 slot) const {
    if (slot < 1 || slot > walls.count) return nullptr;
    return *static_cast<BuildingWall**>(walls.get(slot));
}

// Counts filled slots; walls.count may include empty ones.
i32 BuildingMesh::wall_count() const {
    i32 n = 0;
    for (i32 slot = walls.count; slot >= 1; --slot) n += wall(slot) != nullptr;
    return n;
}

// The mesh owns the new wall, which starts out white at its corners. The returned pointer holds
// until the wall is deleted.
BuildingWall* BuildingMesh::add_wall(const D3DVECTOR corners[4], i8 kind, i8 variant, i16 segments, i16 storeys,
                                     const char* texture, i8 column, u8 selected) {
    auto* w = static_cast<BuildingWall*>(MEM_ALLOC_ZERO(sizeof(BuildingWall)));
    std::memcpy(w->corners, corners, sizeof w->corners);
    std::memset(w->colors, 255, sizeof w->colors);
    put_cut_text(w->texture, BuildingWall::kTextureSize, texture);
    w->kind = kind;
    w->variant = variant;
    w->segments = segments;
    w->storeys = storeys;
    w->column = column;
    w->selected = selected;
    walls.add(&w);
    return w;
}

void BuildingMesh::delete_wall(i32 slot) {
    BuildingWall* w = wall(slot);
    if (!w) return;
    MEM_DEL(w);
    walls.remove(slot);
}

// Compares addresses without reading through w, and does nothing when the mesh doesn't hold it.
void BuildingMesh::remove_wall(BuildingWall* w) {
    for (i32 slot = walls.count; slot >= 1; --slot) {
        if (wall(slot) == w) {
            delete_wall(slot);
            return;
        }
    }
}

void BuildingMesh::select_all(u8 value) {
    for (i32 slot = walls.count; slot >= 1; --slot)
        if (BuildingWall* w = wall(slot)) w->selected = value;
}

void BuildingMesh::toggle_selection() {
    // Flips the lowest bit, so selected has to stay 0 or 1: a 2 would become 3 and still count as
    // selected.
    for (i32 slot = walls.count; slot >= 1; --slot)
        if (BuildingWall* w = wall(slot)) w->selected ^= 1;
}

void BuildingMesh::delete_selected() {
    for (i32 slot = walls.count; slot >= 1; --slot)
        if (BuildingWall* w = wall(slot); w && w->selected) delete_wall(slot);
}

// Without walls the box is left untouched, so the caller has to give it a value beforehand.
void BuildingMesh::get_bounds(Box3* box) const {
    bool first = true;
    for (i32 slot = walls.count; slot >= 1; --slot) {
        const BuildingWall* w = wall(slot);
        if (!w) continue;
        Box3 b;
        w->get_bounds(&b);
        if (first)
            *box = b;
        else
            box->merge(&b);
        first = false;
    }
}

// Cuts out the segment under the point and gives it the next variant. Of 5 segments, a point at
// 2.4 leaves walls of 2, 1 and 2 segments. Returns 0, changing nothing, for an empty slot or a
// wall of one segment.
i32 BuildingMesh::split_wall(i32 slot, const D3DVECTOR& point) {
    BuildingWall* w = wall(slot);
    if (!w || w->segments <= 1) return 0;
    const BuildingWall old = *w;
    const i32 n = old.segments;
    const D3DVECTOR* c = old.corners;
    const float dx = c[3].x - c[0].x, dy = c[3].y - c[0].y;
    // Measured along the axis the wall covers more of, so a wall parallel to x or y isn't divided
    // by its zero extent. Height plays no part.
    const float along =
        std::fabs(dx) > std::fabs(dy) ? float(n) * (point.x - c[0].x) / dx : float(n) * (point.y - c[0].y) / dy;
    // A wall without extent in x and y gives infinity or NaN, which becomes segment 0. The value
    // is limited before the conversion, because a float outside the integer's range has no defined
    // result.
    i32 k = std::isfinite(along) ? i32(std::fmax(-1.0f, std::fmin(float(n), along))) : 0;
    if (k < 0) k = 0;
    // A point at the very end gives n, which belongs to the last segment.
    if (k > n - 1) k = n - 1;
    // Makes a wall of the segments from a up to, not including, b. The outer ends take the old
    // corners as they are instead of computing them, so they still meet the neighbouring walls
    // exactly.
    auto piece = [&](i32 a, i32 b, bool cut_out) {
        D3DVECTOR p[4];
        const float xa = c[0].x + float(a) * dx / float(n), ya = c[0].y + float(a) * dy / float(n);
        const float xb = c[0].x + float(b) * dx / float(n), yb = c[0].y + float(b) * dy / float(n);
        p[0] = a == 0 ? c[0] : D3DVECTOR{xa, ya, c[0].z};
        p[1] = a == 0 ? c[1] : D3DVECTOR{xa, ya, c[1].z};
        p[2] = b == n ? c[2] : D3DVECTOR{xb, yb, c[2].z};
        p[3] = b == n ? c[3] : D3DVECTOR{xb, yb, c[3].z};
        BuildingWall* piece_wall =
            add_wall(p, old.kind, old.variant, i16(b - a), old.storeys, old.texture, old.column, old.selected);
        if (cut_out) piece_wall->next_variant();
    };
    if (k > 0) piece(0, k, false);
    piece(k, k + 1, true);
    if (k < n - 1) piece(k + 1, n, false);
    delete_wall(slot);
    return 1;
}

// Adds the walls to whatever the mesh already holds. When they don't fit or a wall has no picture
// in the atlas, it returns before touching the mesh.
void BuildingMesh::build_mesh(Plane* mesh) const {
    std::vector<Quad> ground, lower, upper, plain;
    i64 quads = 0;
    for (i32 slot = walls.count; slot >= 1; --slot)
        if (const BuildingWall* w = wall(slot)) quads += quads_of(*w);
    // Checked against the quads before joining, which can only lower the number. An empty mesh has
    // room for 65535 / 4 = 16383 quads.
    bool ok = mesh->vertex_count + quads * 4 <= kMaxVertices;
    std::vector<Quad> made;
    for (i32 slot = walls.count; ok && slot >= 1; --slot) {
        const BuildingWall* w = wall(slot);
        if (w) ok = make_quads(*w, &made);
    }
    if (!ok) return;
    for (const Quad& q : made) {
        const BuildingWall& w = *q.wall;
        const bool plain_colours =
            q.v[0].color == q.v[1].color && q.v[0].color == q.v[2].color && q.v[0].color == q.v[3].color;
        // Only unselected quads of variant 1 with one colour throughout can be joined. The others,
        // and rows of kind 3 above the first, go straight to plain.
        if (!w.selected && w.variant == 1 && plain_colours) {
            if (w.kind == 1) {
                ground.push_back(q);
                continue;
            }
            if (w.kind == 2) {
                lower.push_back(q);
                continue;
            }
            if (w.kind == 3 && q.row == 0) {
                upper.push_back(q);
                continue;
            }
        }
        plain.push_back(q);
    }
    // One quad from the ground storey up through the first row of upper
    // storeys where the bands of a segment stack exactly.
    for (i32 i = i32(lower.size()) - 1; i >= 0; --i) {
        Quad& m = lower[size_t(i)];
        // Looks for the quad whose bottom edge is this one's top edge; the search below does the
        // same for its bottom edge. Comparing one vertex's colour is enough, since quads in these
        // lists have a single colour.
        const i32 u = find_last(upper, [&](const Quad& q) {
            return same_texture(q, m) && same_position(q.v[1].position, m.v[0].position) &&
                   same_position(q.v[3].position, m.v[2].position) && q.v[1].color == m.v[0].color;
        });
        const i32 g = find_last(ground, [&](const Quad& q) {
            return same_texture(q, m) && same_position(q.v[0].position, m.v[1].position) &&
                   same_position(q.v[2].position, m.v[3].position) && q.v[0].color == m.v[1].color;
        });
        if (u >= 0) {
            // Vertices are taken over with their texture coordinates. With three storeys in both
            // upper bands, the joined quad runs through the atlas from 0.5 to 591.5.
            m.v[0] = upper[size_t(u)].v[0];
            m.v[2] = upper[size_t(u)].v[2];
            // Taken out of the list so that it is neither drawn a second time nor joined to
            // another quad.
            upper.erase(upper.begin() + u);
        }
        if (g >= 0) {
            m.v[1] = ground[size_t(g)].v[1];
            m.v[3] = ground[size_t(g)].v[3];
            ground.erase(ground.begin() + g);
        }
    }
    // What found no partner is drawn on its own, together with the joined quads kept in lower.
    for (std::vector<Quad>* group : {&upper, &lower, &ground})
        for (auto q = group->rbegin(); q != group->rend(); ++q) plain.push_back(*q);

    const i32 n = i32(plain.size());
    if (n > 0) {
        i32 a = mesh->reserve_vertices(4 * n, 0);
        i32 t = mesh->reserve_triangles(2 * n, 0);
        // Quads of one texture share a material: each texture is looked up once.
        std::vector<std::pair<const char*, i32>> made_for;
        for (i32 i = n - 1; i >= 0; --i, a += 4, t += 2) {
            const Quad& q = plain[size_t(i)];
            i32 material = -1;
            // The names point into the walls' own records, which stay unchanged during the build.
            for (const auto& [texture, index] : made_for)
                if (std::strcmp(texture, q.wall->texture) == 0) material = index;
            if (material < 0) {
                add_material(mesh, q, &material);
                made_for.push_back({q.wall->texture, material});
            }
            i32 stride = 0;
            // Fetched after add_material(), with the mesh's own stride. A BuildingVertex fills the
            // front of each vertex, so the mesh's format has to begin with the same layout.
            auto* vertices = static_cast<u8*>(mesh->get_vertices(&stride));
            for (i32 k = 0; k < 4; ++k)
                std::memcpy(vertices + size_t(a + k) * size_t(stride), &q.v[k], sizeof(BuildingVertex));
            // Both triangles share the edge from vertex 1 to 2 and turn the same way. The indices
            // fit 16 bits because of the limit checked at the start.
            mesh->set_triangle(t, material, u16(a), u16(a + 1), u16(a + 2));
            mesh->set_triangle(t + 1, material, u16(a + 2), u16(a + 1), u16(a + 3));
        }
    }
    mesh->restore_arrays();
    mesh->invalidate(Plane::CHANGE_ALL);
    mesh->sort_triangles_by_material(0);
}

// Adds the file's walls to those already held. Returns 0 after a message when the file is refused,
// 1 otherwise; a count of zero or less is accepted and adds nothing.
i32 BuildingMesh::read(FileMem& file) {
    char magic[4] = {};
    file.read(magic, 4);
    if (std::memcmp(magic, kMagic, 4) != 0) {
        error.message("Error: The input file, \"%s\", is not a valid Building Mesh file.", file.name);
        return 0;
    }
    const i16 version = file.read_short();
    if (version < 1 || version > 3) {
        error.message("Error: invalid version number \"%d\" (file name: \"%s\").", version, file.name);
        return 0;
    }
    const i16 count = file.read_short();
    const i64 left = i64(file.size()) - i64(file.tell());
    // Tested before memory is taken for the walls: 10 walls of version 3 need 3320 bytes after the
    // header.
    if (count > 0 && i64(count) * kRecordSize[version] > left) {
        error.message("Error: the Building Mesh file \"%s\" is cut short.", file.name);
        return 0;
    }
    // Walls are checked before any is kept, so a bad file adds nothing.
    std::vector<BuildingWall> read_walls(size_t(count > 0 ? count : 0));
    i64 quads = 0;
    for (BuildingWall& w : read_walls) {
        std::memset(&w, 0, sizeof w);
        // Versions 1 and 2 store no colours, so their walls stay white.
        std::memset(w.colors, 255, sizeof w.colors);
        for (i32 c = 0; c < 4; ++c) {
            file.read(&w.corners[c], 12);
            if (version == 3) file.read(w.colors[c], 4);
        }
        file.read(&w.kind, 1);
        file.read(&w.variant, 1);
        w.segments = file.read_short();
        w.storeys = file.read_short();
        file.read(w.texture, BuildingWall::kTextureSize);
        // The text comes from the file as raw bytes and may lack its end.
        w.texture[BuildingWall::kTextureSize - 1] = 0;
        if (version >= 2) {
            file.read(&w.column, 1);
        } else if (strncasecmp(w.texture, "WALL_", 5) == 0) {
            u32 number = 0;
            // Version 1 has no column byte but may carry the number in the texture's name: WALL_3
            // becomes column 3 of the default texture. Reading stops at the first character that
            // isn't a digit.
            for (const char* d = w.texture + 5; *d >= '0' && *d <= '9'; ++d) number = number * 10 + u32(*d - '0');
            w.column = i8(number & 0xFF);
            std::strcpy(w.texture, kDefaultTexture);
        } else {
            // Other names of version 1 are kept and use column 1.
            w.column = 1;
        }
        quads += quads_of(w);
        // At least one storey is required, since make_quads() divides by the storeys. Zero
        // segments are allowed and draw nothing. The total is tested after each wall, over the
        // whole file.
        if (w.storeys < 1 || w.segments < 0 || quads * 4 > kMaxVertices) {
            error.message("Error: the Building Mesh file \"%s\" has a wall of %d segments and %d storeys.", file.name,
                          w.segments, w.storeys);
            return 0;
        }
    }
    for (const BuildingWall& w : read_walls) {
        BuildingWall* added = add_wall(w.corners, w.kind, w.variant, w.segments, w.storeys, w.texture, w.column, 0);
        // add_wall() makes the corners white, so the colours read have to be put in afterwards.
        std::memcpy(added->colors, w.colors, sizeof w.colors);
    }
    return 1;
}

// Stores corners relative to origin, and read() doesn't add it back. The selection isn't saved.
// The order of the fields has to match what read() expects of this version.
i32 BuildingMesh::write(File& file, const D3DVECTOR& origin) const {
    file.write(kMagic, 4);
    file.write_short(kVersion);
    // The number of filled slots, as the loop below skips the empty ones; the two must agree or a
    // reader loses its place.
    file.write_short(i16(wall_count()));
    for (i32 slot = walls.count; slot >= 1; --slot) {
        const BuildingWall* w = wall(slot);
        if (!w) continue;
        for (i32 c = 0; c < 4; ++c) {
            const float xyz[3] = {w->corners[c].x - origin.x, w->corners[c].y - origin.y, w->corners[c].z - origin.z};
            file.write(xyz, 12);
            file.write(w->colors[c], 4);
        }
        file.write(&w->kind, 1);
        file.write(&w->variant, 1);
        file.write_short(w->segments);
        file.write_short(w->storeys);
        file.write(w->texture, BuildingWall::kTextureSize);
        file.write(&w->column, 1);
    }
    return 1;
}
