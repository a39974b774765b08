/*
 * Gives each scene group of a city map sector its ground mesh, either from the cache or built from
 * the grid. build_sector_ground picks the source; build_ground_meshes sorts the ground cells by
 * group, and GroupBuilder turns each run of cells into one mesh. Both sources then set the stage
 * modes and hand the mesh to its group through give_mesh. A build also passes each mesh to the
 * cache writer, so the next load can skip the building.
 */
#include "game/city/ground_mesh.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/height_grid.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/app/config.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "game/city/city_map.h"
#include "game/city/ground_cache.h"
#include "game/city/ground_grid.h"

namespace {

constexpr const char* kDefaultGroup = "Default scene sector";
constexpr const char* kDefaultLightmap = "lightmap_default";
constexpr i32 kModeOne = 0x20000, kModeTwo = 24, kModeOneLit = 25, kModeTwoLit = 26;
constexpr i32 kOverlayStageWord = 10;
constexpr u32 kOverlayFlag = 0x100;
// Alpha values up to this far apart count as equal when a cell looks for a corner vertex to reuse.
constexpr i32 kAlphaTolerance = 4;
constexpr float kBorderNormalZ = 0.7f;
// add_quad stores vertex numbers as 16-bit indices, which sets this limit.
constexpr i32 kMaxMeshVertices = 65535;
// A shadowed ground material: its specular power and its colour, and the mesh's flag.
constexpr float kShadowedPower = 20.0f;
constexpr u8 kShadowedMeshFlag = 0x40;

// Byte offsets inside a vertex of format 1 and 2 alike.
constexpr i32 kNormalAt = 12, kColourAt = 24, kTexAt = 28, kTex2At = 36;

// One grid cell with ground. The group index is kept beside the pointer because cells are sorted
// by it and names are looked up with it.
struct GroundCell {
    i32 x, y;
    SceneGroup* group;
    i32 group_index;
};

// Builds the meshes of one sector, one build call per group. The box, mesh and light map members
// are working state that build sets afresh each time, so the helpers are valid only during a
// build. The grid and both height fields are held by reference and must outlive the builder.
class GroupBuilder {
public:
    GroupBuilder(CityMapSector* sector_, const GroundGrid& grid_, const Plasma& heights_, const Plasma& weights_,
                 bool lightmaps_)
        : sector(sector_), grid(grid_), heights(heights_), weights(weights_), lightmaps(lightmaps_) {
        cell_size = sector->owner->cell_size;
        unit = float(std::max(1, sector->grid_unit));
    }

    // The mesh of one group from its run of cells; null when it would not
    // fit a mesh's 16-bit indices.
    Plane* build(const GroundCell* cells, i32 count) {
        group = cells[0].group;
        mesh = mem_new<Plane>(lightmaps ? 2 : 1, 0);
        lightmap = nullptr;
        if (lightmaps) {
            char name[CityMapSector::kNameSize * 2 + 2];
            std::snprintf(name, sizeof name, "%s_%s", sector->name, sector->group_name(cells[0].group_index));
            lightmap = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
            // A group without a light map of its own takes the default one; if that fails too, the
            // materials go without.
            if (!lightmap) lightmap = texture_manager.load(kDefaultLightmap, TextureManager::LOAD_IMAGE, false, false);
        }
        // Bounding box of the run in cells. The shared vertices cover the whole box, including
        // positions whose cells belong to other groups or have no ground.
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        for (i32 i = 0; i < count; ++i) {
            x0 = std::min(x0, cells[i].x);
            x1 = std::max(x1, cells[i].x);
            y0 = std::min(y0, cells[i].y);
            y1 = std::max(y1, cells[i].y);
        }
        const Box3& region = group->region;
        // Light-map size in cells, taken from the region's width in x and used for both axes. A
        // region 640 wide with cells of 64 gives 10; the minimum of 1 prevents a division by zero
        // in set_vertex.
        lightmap_cells = std::max(1, i32((region.max.x - region.min.x) / float(cell_size)));
        // Estimated before any vertex is added, in 64 bits. A full block of 10 x 10 flat cells
        // asks for 11 * 11 + 100 * 8 = 921.
        i64 wanted = i64(x1 - x0 + 2) * (y1 - y0 + 2);
        for (i32 i = 0; i < count; ++i) {
            const GroundGrid::Subdivision* s = grid.subdivision(cells[i].x, cells[i].y);
            wanted += s ? (s->n + 1) * (s->n + 1) : 8;  // room for corner copies
        }
        if (wanted > kMaxMeshVertices) {
            error.message("The ground of group %s of sector %s has too many vertices.",
                          sector->group_name(cells[0].group_index), sector->name);
            return finish_failed();
        }
        // Must come before the cells, because flat cells refer to these vertices through
        // grid_vertex.
        add_flat_grid();
        for (i32 i = 0; i < count; ++i) {
            const GroundCell& c = cells[i];
            if (const GroundGrid::Subdivision* s = grid.subdivision(c.x, c.y))
                add_subdivided(c, *s);
            else
                add_flat_cell(c);
        }
        // Only now can the builder let go of the light map, since material() puts it into each new
        // material while cells are added.
        if (lightmap) texture_manager.release(lightmap);
        mesh->restore_arrays();
        mesh->invalidate(Plane::CHANGE_ALL);
        // The cells' materials interleave: they are grouped here, so that a
        // material's run holds its own triangles only, and the cache keeps
        // them grouped for the reader.
        mesh->sort_triangles_by_material(1);
        return mesh;
    }

private:
    Plane* finish_failed() {
        if (lightmap) texture_manager.release(lightmap);
        delete_mesh(mesh);
        return nullptr;
    }

    // Asks the mesh for the base address every time, because reserving vertices may change it. Do
    // not keep the result across a reserve_vertices call.
    u8* vertex(i32 n) {
        i32 stride = 0;
        auto* base = static_cast<u8*>(mesh->get_vertices(&stride));
        return base + size_t(n) * size_t(stride);
    }

    static void put_floats(u8* at, std::initializer_list<float> values) {
        for (float v : values) {
            std::memcpy(at, &v, 4);
            at += 4;
        }
    }

    // A vertex at grid position (gx, gy) in cells, with its colour and alpha;
    // its height and normal from `field` (the sector's heights, or a cell's own).
    void set_vertex(i32 n, float gx, float gy, const u8* rgb, u8 alpha, const Plasma& field, float hx, float hy,
                    bool border_rule) {
        u8* v = vertex(n);
        const float z = field.height_at(hx, hy, 0);
        put_floats(
            v, {float(cell_size) * gx + float(sector->origin_x), float(cell_size) * gy + float(sector->origin_y), z});
        float sx = 0, sy = 0;
        field.height_smooth(hx, hy, &sx, &sy);
        const float gxs = sx / float(cell_size), gys = sy / float(cell_size);
        // On the rim of the sector the normal is a fixed upright one of length 0.7 instead of one
        // taken from the slope.
        const bool border = border_rule && (hx <= 0 || hy <= 0 || hx >= field.width || hy >= field.height);
        float normal[3] = {0, 0, 1};
        if (border) {
            normal[2] = kBorderNormalZ;
        } else {
            // Tilts the upright vector by the slope angle of each axis, which keeps its length at
            // 1. Level ground gives (0, 0, 1); a rise of 1 in x alone gives a = -45 degrees and
            // about (-0.71, 0, 0.71), leaning away from the rise.
            const float a = -std::atan(gxs), b = std::atan(gys);
            const float x = std::sin(a), z1 = std::cos(a);
            normal[0] = x;
            normal[1] = -z1 * std::sin(b);
            normal[2] = z1 * std::cos(b);
        }
        put_floats(v + kNormalAt, {normal[0], normal[1], normal[2]});
        // Alpha is in the top byte, then red, green and blue: 10, 20, 30 with alpha 255 give
        // 0xFF0A141E. In memory alpha is therefore byte 3, where corner_vertex reads and changes
        // it.
        const u32 colour = u32(rgb[2]) | u32(rgb[1]) << 8 | u32(rgb[0]) << 16 | u32(alpha) << 24;
        std::memcpy(v + kColourAt, &colour, 4);
        // The axes are swapped and run backwards from the far side of the box, one texture length
        // per `unit` cells. With unit 4 and y1 = 7, gy = 8 gives 0 and gy = 0 gives 2.
        put_floats(v + kTexAt, {(float(y1 + 1) - gy) / unit, (float(x1 + 1) - gx) / unit});
        if (lightmaps)
            put_floats(v + kTex2At,
                       {(gx - float(x0)) / float(lightmap_cells), 1 - (gy - float(y0)) / float(lightmap_cells)});
    }

    // Number of a shared vertex, column by column. Valid for x0 to x1 + 1 and y0 to y1 + 1 only.
    i32 grid_vertex(i32 x, i32 y) const { return flat_first + (x - x0) * (y1 - y0 + 2) + (y - y0); }

    // Both formats store the inverse of the second material's weight. In format 2 this is the
    // value for corner 0 of the cell that starts at (x, y), so it is exact for that cell alone.
    u8 base_alpha(i32 x, i32 y) const {
        const u8* r = grid.record(x, y);
        return grid.format == 1 ? u8(255 - r[GroundGrid::WEIGHT]) : u8(255 - r[GroundGrid::LAYER_WEIGHTS]);
    }

    // The box may reach one past the last cell, which stays inside the grid because ground is not
    // allowed on the last column or row.
    void add_flat_grid() {
        const i32 n = (x1 - x0 + 2) * (y1 - y0 + 2);
        flat_first = mesh->reserve_vertices(n, 0);
        for (i32 x = x0; x <= x1 + 1; ++x)
            for (i32 y = y0; y <= y1 + 1; ++y)
                set_vertex(grid_vertex(x, y), float(x), float(y), grid.record(x, y) + GroundGrid::RED, base_alpha(x, y),
                           heights, float(x), float(y), true);
    }

    // Returns the index of an equal material already in the mesh, or appends a new one, so cells
    // with the same textures share one. An overlay uses one texture and the overlay flag;
    // otherwise the mode depends on whether there is a second name and whether light maps are on.
    i32 material(const char* first, const char* second, bool overlay) {
        Material m;
        m.init();
        const bool two = second && second[0];
        m.stage_mode = overlay ? (lightmaps ? kModeOneLit : kModeOne)
                       : two   ? (lightmaps ? kModeTwoLit : kModeTwo)
                               : (lightmaps ? kModeOneLit : kModeOne);
        m.shade_mode = overlay ? kOverlayStageWord : 0;
        if (overlay) m.flags |= kOverlayFlag;
        i32 stage = 0;
        for (const char* name : {first, two ? second : nullptr}) {
            if (!name) continue;
            if (TextureBase* t = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false)) {
                m.set_texture(stage, t);
                texture_manager.release(t);
            }
            // Counted even when the texture failed to load, so the light map lands on stage 1
            // after one name and on stage 2 after two, whatever was found.
            ++stage;
        }
        if (lightmap) m.set_texture(stage, lightmap);
        for (i32 i = 0; i < mesh->material_count; ++i) {
            if (mesh->materials[i].equals(&m)) {
                m.release_textures();
                return i;
            }
        }
        const i32 index = mesh->reserve_materials(1);
        mesh->materials[index].copy(&m);
        m.release_textures();
        return index;
    }

    // Two triangles over corners 0 (x,y), 1 (x,y+1), 2 (x+1,y), 3 (x+1,y+1).
    void add_quad(i32 m, const i32 corner[4], bool odd) {
        const i32 t = mesh->reserve_triangles(2, 0);
        if (odd) {
            mesh->set_triangle(t, m, u16(corner[0]), u16(corner[2]), u16(corner[1]));
            mesh->set_triangle(t + 1, m, u16(corner[1]), u16(corner[2]), u16(corner[3]));
        } else {
            mesh->set_triangle(t, m, u16(corner[0]), u16(corner[2]), u16(corner[3]));
            mesh->set_triangle(t + 1, m, u16(corner[0]), u16(corner[3]), u16(corner[1]));
        }
    }

    // A vertex of the corner with about the wanted alpha: the shared one or a
    // copy this cell made.
    i32 corner_vertex(std::vector<i32>& list, u8 alpha) {
        for (i32 n : list) {
            const i32 have = vertex(n)[kColourAt + 3];
            if (std::abs(have - i32(alpha)) <= kAlphaTolerance) return n;
        }
        const i32 n = mesh->reserve_vertices(1, 0);
        i32 stride = 0;
        mesh->get_vertices(&stride);
        // Both addresses are fetched after the reservation, so they refer to the array as it is
        // now.
        std::memcpy(vertex(n), vertex(list[0]), size_t(stride));
        vertex(n)[kColourAt + 3] = alpha;
        list.push_back(n);
        return n;
    }

    void add_flat_cell(const GroundCell& c) {
        const u8* r = grid.record(c.x, c.y);
        const bool odd = (c.x + c.y) & 1;
        i32 shared[4] = {grid_vertex(c.x, c.y), grid_vertex(c.x, c.y + 1), grid_vertex(c.x + 1, c.y),
                         grid_vertex(c.x + 1, c.y + 1)};
        // Format 1 keeps its weight per vertex, so all cells around a vertex agree on its alpha
        // and no copies are needed.
        if (grid.format == 1) {
            const i32 m = material(grid.material_name(grid.layer_material(c.x, c.y, 1)),
                                   grid.material_name(grid.layer_material(c.x, c.y, 2)), false);
            add_quad(m, shared, odd);
            return;
        }
        // Format 2 keeps four corner weights per cell, so neighbours can disagree at a common
        // vertex. Each corner gets its own list, kept for all layers of this cell.
        std::vector<i32> lists[4];
        for (i32 k = 0; k < 4; ++k) lists[k] = {shared[k]};
        const i32 layer2 = grid.layer_material(c.x, c.y, 2);
        const i32 base =
            material(grid.material_name(grid.layer_material(c.x, c.y, 1)), grid.material_name(layer2), false);
        if (layer2) {
            // Corner 0 needs no search: base_alpha has given its shared vertex this very weight,
            // from the same record.
            i32 corner[4] = {shared[0], 0, 0, 0};
            for (i32 k = 1; k < 4; ++k) corner[k] = corner_vertex(lists[k], u8(255 - r[GroundGrid::LAYER_WEIGHTS + k]));
            add_quad(base, corner, odd);
        } else {
            add_quad(base, shared, odd);
        }
        // Layers 3 and 4 are drawn as extra quads over the base, with their weights stored
        // directly at offsets 4 and 8 from LAYER_WEIGHTS. They use the same diagonal as the base,
        // so the triangles lie exactly on top of each other.
        for (i32 layer = 3; layer <= 4; ++layer) {
            const i32 number = grid.layer_material(c.x, c.y, layer);
            if (!number) continue;
            const i32 m = material(grid.material_name(number), nullptr, true);
            i32 corner[4];
            for (i32 k = 0; k < 4; ++k)
                corner[k] = corner_vertex(lists[k], r[GroundGrid::LAYER_WEIGHTS + 4 * (layer - 2) + k]);
            add_quad(m, corner, odd);
        }
    }

    // Gives the cell (n + 1) x (n + 1) vertices of its own, with colours and heights from its
    // points, and draws n x n small quads with layers 1 and 2. It shares no vertices with the flat
    // grid.
    void add_subdivided(const GroundCell& c, const GroundGrid::Subdivision& s) {
        const i32 n = s.n;
        Plasma own;
        own.create(n, n, 0);
        for (i32 i = 0; i <= n; ++i)
            for (i32 j = 0; j <= n; ++j) own.set(i, j, s.height((n + 1) * i + j));
        const i32 first = mesh->reserve_vertices((n + 1) * (n + 1), 0);
        for (i32 i = 0; i <= n; ++i) {
            for (i32 j = 0; j <= n; ++j) {
                // Spreads the points evenly over the cell: for c.x = 6 and n = 2, i = 1 lies at
                // 6.5. The final argument of set_vertex turns the border rule off, because 0 and n
                // are edges of this cell here, not of the sector.
                const float gx = float(c.x) + float(i) / float(n), gy = float(c.y) + float(j) / float(n);
                const u8 alpha = u8(std::clamp(weights.height_at(gx, gy, 0), 0.0f, 255.0f));
                set_vertex(first + (n + 1) * i + j, gx, gy, s.points[(n + 1) * i + j], alpha, own, float(i), float(j),
                           false);
            }
        }
        const i32 layer2 = grid.layer_material(c.x, c.y, 2);
        const i32 m = material(grid.material_name(grid.layer_material(c.x, c.y, 1)), grid.material_name(layer2), false);
        for (i32 i = 0; i < n; ++i) {
            for (i32 j = 0; j < n; ++j) {
                const i32 corner[4] = {first + (n + 1) * i + j, first + (n + 1) * i + j + 1,
                                       first + (n + 1) * (i + 1) + j, first + (n + 1) * (i + 1) + j + 1};
                add_quad(m, corner, (i + j) & 1);
            }
        }
    }

    CityMapSector* sector;
    const GroundGrid& grid;
    const Plasma& heights;
    const Plasma& weights;
    bool lightmaps;
    i32 cell_size = 0;
    float unit = 1;
    SceneGroup* group = nullptr;
    Plane* mesh = nullptr;
    TextureBase* lightmap = nullptr;
    i32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    i32 lightmap_cells = 1;
    i32 flat_first = 0;
};

// Centre and radius from the vertex positions, then the group takes the mesh.
void give_mesh(SceneGroup* group, Plane* mesh, CityMapSector* sector) {
    i32 stride = 0;
    const auto* v = static_cast<const u8*>(mesh->get_vertices(&stride));
    Box3 box{};
    for (i32 i = 0; i < mesh->vertex_count; ++i) {
        D3DVECTOR p;
        std::memcpy(&p, v + size_t(i) * size_t(stride), sizeof p);
        if (i == 0)
            box.set_point(&p);
        else
            box.add_point(&p);
    }
    Sphere sphere{};
    box.center(&sphere.centre);
    // The distance from the centre to the far corner of the box is half its diagonal: half sizes
    // 3, 4 and 0 give radius 5.
    const float dx = box.max.x - sphere.centre.x, dy = box.max.y - sphere.centre.y, dz = box.max.z - sphere.centre.z;
    sphere.radius = std::sqrt(dx * dx + dy * dy + dz * dz);
    mesh->set_owner(sector);
    // City meshes mark the stencil so later passes can tell them apart.
    mesh->set_stencil_mark(1);
    group->set_mesh(mesh, &sphere);
}

// The grid entry of the container, <sector>.GR2 before <sector>.GRI; its
// bytes stay in `image`.
i32 read_grid_entry(CityMapSector* sector, ResLX& res, std::vector<u8>* image, char* entry, i32 entry_size) {
    for (i32 format : {2, 1}) {
        std::snprintf(entry, size_t(entry_size), "%s.%s", sector->name, format == 2 ? "GR2" : "GRI");
        for (char* c = entry; *c; ++c) *c = char(std::toupper(u8(*c)));
        i32 size = 0;
        if (!res.seek_by_name(entry, &size)) continue;
        image->resize(size_t(size));
        if (size > 0 && !res.file.read(image->data(), size)) return 0;
        return format;
    }
    return 0;
}

}  // namespace

// Maps in both directions between plain and shadowed modes, such as 24 and 27, so it can be
// applied again to a mesh whose modes were set earlier. A mode outside the pairs becomes 22 when
// shadowed and 0x20000 otherwise, which also takes 22 back.
i32 ground_stage_mode(i32 mode, bool shadowed) {
    switch (mode) {
    case 24:
    case 27: return shadowed ? 27 : 24;
    case 25:
    case 28: return shadowed ? 28 : 25;
    case 26:
    case 29: return shadowed ? 29 : 26;
    case 34:
    case 36: return shadowed ? 36 : 34;
    case 35:
    case 37: return shadowed ? 37 : 35;
    default: return shadowed ? 22 : kModeOne;
    }
}

bool ground_has_sky() {
    const char* sky = light_sys.sky_model();
    return sky[0] && strcasecmp(sky, "none") != 0;
}

// With `shadowed` false only the stage modes change; power, diffuse colour and the mesh flag stay
// as they are.
void set_ground_stage_modes(Plane* mesh, bool shadowed) {
    for (i32 m = 0; m < mesh->material_count; ++m) {
        Material& material = mesh->materials[m];
        material.stage_mode = ground_stage_mode(material.stage_mode, shadowed);
        if (!shadowed) continue;
        material.power = kShadowedPower;
        material.diffuse.r = material.diffuse.g = material.diffuse.b = 255;
    }
    if (shadowed) mesh->flags_a |= kShadowedMeshFlag;
}

// Returns the number of meshes made. A null cache_path means that the cache is never begun, and
// add and finish then do nothing. A group with too many vertices gets no mesh, while the others
// are still built.
i32 build_ground_meshes(CityMapSector* sector, const GroundGrid& grid, const char* cache_path) {
    SceneGroup* fallback = sector->find_group(kDefaultGroup);
    std::vector<GroundCell> cells;
    for (i32 x = 0; x < grid.columns; ++x) {
        for (i32 y = 0; y < grid.rows; ++y) {
            if (!grid.has_ground(x, y)) continue;
            const i32 number = grid.group_number(x, y);
            // Number 0 stands for the default group. A missing group stops the build here, before
            // any mesh or cache file exists.
            SceneGroup* g = number > 0 ? sector->find_group(grid.group_name(number)) : fallback;
            if (!g) {
                error.message("The ground of sector %s names the scene group \"%s\", which its stage file lacks.",
                              sector->name, number > 0 ? grid.group_name(number) : kDefaultGroup);
                return 0;
            }
            cells.push_back({x, y, g, sector->group_index(g)});
        }
    }
    if (cells.empty()) return 0;
    // Brings the cells of a group together, so each group gives one run, one mesh and at most one
    // cache entry. Group indices 2, 0, 2 become 0, 2, 2 and thus the runs [0, 1) and [1, 3).
    std::stable_sort(cells.begin(), cells.end(),
                     [](const GroundCell& a, const GroundCell& b) { return a.group_index < b.group_index; });
    Plasma heights, weights;
    heights.create(grid.columns, grid.rows, 0);
    weights.create(grid.columns, grid.rows, 0);
    // Includes the last column and row: a field of C x R cells has (C + 1) x (R + 1) points, like
    // the grid.
    for (i32 x = 0; x <= grid.columns; ++x) {
        for (i32 y = 0; y <= grid.rows; ++y) {
            heights.set(x, y, grid.height(x, y));
            weights.set(x, y, grid.record(x, y)[GroundGrid::WEIGHT]);
        }
    }
    const bool lightmaps = ground_lightmaps_supported();
    GroundCacheWriter cache;
    if (cache_path) cache.begin(cache_path, lightmaps, sector->group_count);
    GroupBuilder builder(sector, grid, heights, weights, lightmaps);
    // Under a sky the ground takes its shadowed stage modes: always in
    // format 2, in format 1 only with the configuration's ground switch on.
    const bool shadowed = ground_has_sky() && (grid.format == 2 || game_config.city_map_effect);
    i32 made = 0;
    for (size_t start = 0; start < cells.size();) {
        size_t end = start;
        while (end < cells.size() && cells[end].group == cells[start].group) ++end;
        Plane* mesh = builder.build(&cells[start], i32(end - start));
        if (mesh) {
            // Comes before cache.add, so the file receives the mesh with these modes.
            if (shadowed) set_ground_stage_modes(mesh, true);
            give_mesh(cells[start].group, mesh, sector);
            cache.add(sector->group_name(cells[start].group_index), cells[start].group_index, mesh);
            ++made;
        }
        start = end;
    }
    cache.finish();
    return made;
}

// True means that the cache as a whole was usable, not that each entry gave a mesh: entries
// without a matching group or with an unreadable block are passed over.
bool read_ground_cache(CityMapSector* sector, const char* cache_path) {
    FileMem file;
    if (!misc.file_exists(cache_path) || !file.open(cache_path, false, false)) return false;
    std::vector<u8> image(size_t(file.size()));
    i32 got = 0;
    file.read_raw(image.data(), i32(image.size()), &got);
    GroundCacheReader reader;
    // The count of bytes actually read is passed on, so a short read is judged as a shorter file.
    // The reader points into `image`, which has to stay unchanged while meshes are read.
    if (!reader.open(image.data(), got, ground_lightmaps_supported(), cache_path)) return false;
    for (i32 i = 0; i < reader.entry_count(); ++i) {
        const GroundCacheEntry& e = reader.entry(i);
        SceneGroup* g = sector->group(e.group_number);
        // The stored number is trusted only if the group there still has the stored name;
        // otherwise the name decides, so groups may change their order in the stage file.
        if (!g || std::strcmp(sector->group_name(e.group_number), e.name) != 0) g = sector->find_group(e.name);
        if (!g) continue;
        Plane* mesh = reader.read_mesh(i);
        if (!mesh) continue;
        // The cache keeps whatever modes the build gave; the switch decides now.
        set_ground_stage_modes(mesh, game_config.city_map_effect && ground_has_sky());
        give_mesh(g, mesh, sector);
    }
    return true;
}

// Tries the cache first and reads the grid in either case, because the sector also needs its
// texture unit and material names. With a usable cache the vertex part is left out, and a
// container without a grid entry ends the work after the cache.
void build_sector_ground(CityMapSector* sector, ResLX& res) {
    char entry[CityMapSector::kNameSize + 8];
    std::vector<u8> image;
    const i32 format = read_grid_entry(sector, res, &image, entry, sizeof entry);
    char container[300], cache_path[300];
    sector->container_path(container, sizeof container);
    std::snprintf(cache_path, sizeof cache_path, "MAP\\%s\\%s.pln", sector->owner->name, sector->name);
    char where[400];
    std::snprintf(where, sizeof where, "%s: %s", container, entry);
    GroundGrid grid;
    // The cache is opened only if it exists and its file time compares greater than the
    // container's, so a changed container leads to a new build.
    const bool cached = misc.file_exists(cache_path) && misc.compare_file_time(cache_path, container) > 0 &&
                        read_ground_cache(sector, cache_path);
    if (!format) return;
    if (!grid.read(image.data(), i32(image.size()), format, sector->grid_columns, sector->grid_rows, !cached, where))
        return;
    // Has to be set before build_ground_meshes, since GroupBuilder takes its texture scale from
    // the sector.
    sector->grid_unit = grid.texture_unit;
    if (sector->material_names) MEM_DEL(sector->material_names);
    sector->material_names = nullptr;
    sector->material_count = grid.material_count;
    if (grid.material_count) {
        sector->material_names = static_cast<char(*)[CityMapSector::kNameSize + 1]>(
            MEM_ALLOC(grid.material_count * (CityMapSector::kNameSize + 1)));
        // Copies the table in one piece, which relies on both classes using the same name width.
        std::memcpy(sector->material_names, grid.material_names,
                    size_t(grid.material_count) * (CityMapSector::kNameSize + 1));
    }
    if (!cached) build_ground_meshes(sector, grid, cache_path);
}
