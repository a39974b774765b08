/*
 * Holds a city's 3D map as a list of rectangular sectors read from resource containers, and finds
 * the sector or scene group at a point. Loading empties the map, reads the cell size, then the
 * world file, whose nodes become sectors; given bounds replace that second step. The first query
 * after a change builds a bounding-box tree over the sectors; adding or removing a sector drops it
 * again and raises a counter by which cached results can be told stale. The scene is built
 * separately, and releasing it unloads the sectors' content first. The last part makes a scene's
 * sky and its night layer.
 */
#include "game/city/city_map.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/model/model_files.h"
#include "engine/model/sky_box.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/map_text.h"

namespace {

constexpr i32 kLightmapTextures = 3;
constexpr i32 kLightmapStages = 4;
constexpr const char* kCellSizeSector = "11";

}  // namespace

// The text is opened on the container's own file, positioned at the entry, so the container has to
// stay open while the text is read. Callers close the text first, then the container.
bool open_map_text(ResLX& res, const char* container, const char* entry, FileTxt* text) {
    char upper[64];
    std::snprintf(upper, sizeof upper, "%s", entry);
    // The cast to u8 matters: toupper is undefined for negative values, which a plain char above
    // 127 can give.
    for (char* c = upper; *c; ++c) *c = char(std::toupper(u8(*c)));
    i32 size = 0;
    if (!res.seek_by_name(upper, &size)) {
        error.message("%s has no entry %s.", container, upper);
        return false;
    }
    return text->open_file(&res.file, size);
}

namespace {

D3DVECTOR centre_of(const Box3& b) {
    return {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
}

bool is_finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The number reader takes "nan" and "inf"; a sector whose centre is not a
// finite point cannot be placed in the sector tree, so it is left out.
struct NodeAdder : MapTextHandler {
    NodeAdder(CityMap* map_, const char* file_) : map(map_), file(file_) {}
    void on_node(const MapNode& node) override {
        // Besides "nan" and "inf" in the file, this catches finite corners so large that their sum
        // overflows to infinity.
        if (!is_finite(centre_of(node.box))) {
            error.message("%s: the sector \"%s\" has a centre that is not a finite number; it is left out.", file,
                          node.name);
            return;
        }
        const i32 i = map->add_sectors(1);
        map->sector(i)->init(node.name, node.box, node.origin_x, node.origin_y);
    }
    CityMap* map;
    const char* file;
};

// Touching counts as meeting, so a box of zero size works as a point query. A NaN coordinate fails
// every comparison and meets nothing.
bool boxes_meet(const Box3& a, const Box3& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

bool box_holds(const Box3& b, const D3DVECTOR& p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

float component(const D3DVECTOR& v, i32 axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

bool ground_lightmaps_supported() {
    return sys3d.caps.MaxSimultaneousTextures >= kLightmapTextures &&
           sys3d.caps.MaxTextureBlendStages >= kLightmapStages;
}

// Writes into the sector, so a node must be destroyed while its sector still exists.
SectorTreeNode::~SectorTreeNode() {
    if (sector) sector->leaf = nullptr;
}

CityMap::~CityMap() { unload(); }

void CityMap::container_path(char* out, i32 size, const char* entry) const {
    std::snprintf(out, size_t(size), "MAP\\%s\\%s_%s.res", name, name, entry);
}

namespace {

// Only equality with a remembered value means anything; the count wraps around.
u32 layout_changes = 0;

}  // namespace

u32 city_map_layout_changes() { return layout_changes; }

void note_city_map_layout_change() { ++layout_changes; }

// The tree goes first because drop_tree works out the number of nodes from sector_count, which
// must still be the count the tree was built with. With 5 sectors present, adding 2 returns 6, the
// 1-based index of the first new one.
i32 CityMap::add_sectors(i32 n) {
    drop_tree();
    // The spare room saves a resize for each sector: the first one added to an empty map gives a
    // capacity of 17. The query buffer grows in step, so a query that finds every sector still
    // fits.
    if (sector_count + n > sector_capacity) {
        sector_capacity = sector_count + n + kSectorGrowExtra;
        sectors = static_cast<CityMapSector**>(MEM_RESIZE(sectors, sector_capacity * i32(sizeof(CityMapSector*))));
        query_buffer =
            static_cast<CityMapSector**>(MEM_RESIZE(query_buffer, sector_capacity * i32(sizeof(CityMapSector*))));
    }
    const i32 first = sector_count + 1;
    for (i32 i = 0; i < n; ++i) {
        CityMapSector* s = new (MEM_ALLOC(sizeof(CityMapSector))) CityMapSector();
        s->owner = this;
        sectors[sector_count++] = s;
    }
    return first;
}

// Later sectors move down by one, so indexes above i change; an index out of range is ignored. The
// tree is dropped before the sector dies, since its leaf node points at the sector and clears a
// field in it.
void CityMap::remove_sector(i32 i) {
    CityMapSector* s = sector(i);
    if (!s) return;
    drop_tree();
    s->~CityMapSector();
    MEM_DEL(s);
    // Removing sector 2 of 5 moves the three pointers in slots 2 to 4 down to slots 1 to 3.
    std::memmove(&sectors[i - 1], &sectors[i], size_t(sector_count - i) * sizeof(CityMapSector*));
    --sector_count;
}

void CityMap::load(i32 index_, const char* map_name, const char* second_name_, const Box3* bounds_) {
    unload();
    note_city_map_layout_change();
    cell_size = -1;
    sector_count = 0;
    index = index_;
    std::snprintf(name, sizeof name, "%s", map_name ? map_name : "");
    std::snprintf(second_name, sizeof second_name, "%s", second_name_ ? second_name_ : "");
    // Must come before the world file, whose reader is given the cell size.
    read_cell_size();
    // With given bounds the world file is not opened, so the map starts with no sectors and they
    // have to come through add_sectors.
    if (bounds_)
        bounds = *bounds_;
    else
        read_world_file();
    loaded = 1;
}

void CityMap::read_cell_size() {
    char path[300];
    container_path(path, sizeof path, kCellSizeSector);
    ResLX res;
    res.open(path, false, false);
    FileTxt text;
    char entry[40];
    std::snprintf(entry, sizeof entry, "%s.stg", kCellSizeSector);
    // A container without the entry is not fatal: the default cell size stands in. The leading ::
    // picks the free function, which the method of the same name would otherwise hide.
    cell_size = i16(open_map_text(res, path, entry, &text) ? ::read_cell_size(text) : kDefaultCellSize);
    text.close();
    res.close();
}

void CityMap::read_world_file() {
    char path[300];
    container_path(path, sizeof path, name);
    ResLX res;
    res.open(path, false, false);
    FileTxt text;
    char entry[48];
    std::snprintf(entry, sizeof entry, "%s.wor", name);
    // Only for messages: the container path and the entry joined, so that a rejected sector can be
    // traced to its source. The adder keeps a pointer to this buffer, which outlives the read.
    char file[sizeof path + sizeof entry + 2];
    std::snprintf(file, sizeof file, "%s\\%s", path, entry);
    NodeAdder adder(this, file);
    if (open_map_text(res, path, entry, &text)) ::read_world_file(text, cell_size, &bounds, adder);
    text.close();
    res.close();
}

// Does nothing if a scene exists. The scene is cleared to the map's bounds, so these must be set
// by load beforehand.
void CityMap::build_scene() {
    if (scene) return;
    scene = new (MEM_ALLOC_ZERO(sizeof(Scene))) Scene();
    scene->reset();
    scene->init();
    scene->clear(&bounds);
    scene->set_option(1);
    // Particle effects draw in the last tier of the translucent pass, which
    // a scene draws only tier by tier.
    scene->set_tier_passes(1);
    has_scene = 1;
}

// The order matters: the light system hears of it while the scene is still whole, and the sectors
// unload their content before the scene is destroyed. The sector objects themselves stay in the
// list.
void CityMap::release_scene() {
    if (!scene) return;
    light_sys.scene_going(scene);
    for (i32 i = sector_count; i >= 1; --i) sectors[i - 1]->unload();
    scene->destroy();
    scene->~Scene();
    MEM_DEL(scene);
    scene = nullptr;
    has_scene = 0;
}

// The city lets go of its scene first, then the map releases its own, which does nothing if that
// is already gone. Sectors are removed from the last to the first, so no pointers need to be
// shifted.
void CityMap::unload() {
    if (city_id) {
        if (City* city = city_array.get_city(city_id)) city->free_scene();
    }
    release_scene();
    for (i32 i = sector_count; i >= 1; --i) remove_sector(i);
    drop_tree();
    if (sectors) MEM_DEL(sectors);
    if (query_buffer) MEM_DEL(query_buffer);
    sectors = query_buffer = nullptr;
    sector_capacity = 0;
    loaded = 0;
}

void CityMap::drop_tree() {
    // Counted before the check for a tree, so a change of sectors is noted even when no query has
    // built one yet.
    note_city_map_layout_change();
    if (!tree) return;
    // A tree with one sector per leaf has n leaves and n - 1 inner nodes: 9 nodes for 5 sectors.
    // The nodes lie in one raw block, so each destructor is called by hand, which also clears the
    // sectors' leaf pointers.
    const i32 nodes = 2 * sector_count - 1;
    for (i32 i = 0; i < nodes; ++i) tree[i].~SectorTreeNode();
    MEM_DEL(tree);
    MEM_DEL(query_stack);
    tree = nullptr;
    query_stack = nullptr;
}

void CityMap::build_tree() {
    // An empty map gets no tree; the node count below would be -1.
    if (tree || sector_count == 0) return;
    const i32 n = sector_count;
    // The build reorders its list as it splits, so it works on a copy; sorting the real list would
    // change the sectors' 1-based indexes.
    auto** work = static_cast<CityMapSector**>(MEM_ALLOC(n * i32(sizeof(CityMapSector*))));
    std::memcpy(work, sectors, size_t(n) * sizeof(CityMapSector*));
    tree = static_cast<SectorTreeNode*>(MEM_ALLOC(i32(sizeof(SectorTreeNode)) * (2 * n - 1)));
    for (i32 i = 0; i < 2 * n - 1; ++i) new (&tree[i]) SectorTreeNode();
    query_stack = static_cast<SectorTreeNode**>(MEM_ALLOC(n * i32(sizeof(SectorTreeNode*))));
    SectorTreeNode* next_free = tree;
    build_tree_node(work, 0, n, &next_free);
    MEM_DEL(work);
}

// Builds the subtree for work[start, end), which must not be empty. Nodes are taken from the array
// in order, parent before children, so tree[0] is the root. The node's box encloses the whole
// boxes of its sectors, while the split looks only at their centres.
SectorTreeNode* CityMap::build_tree_node(CityMapSector** work, i32 start, i32 end, SectorTreeNode** next_free) {
    SectorTreeNode* node = (*next_free)++;
    Box3 centres{};
    for (i32 i = start; i < end; ++i) {
        const D3DVECTOR c = centre_of(work[i]->box);
        if (i == start) {
            node->box = work[i]->box;
            centres.set_point(&c);
        } else {
            node->box.merge(&work[i]->box);
            centres.add_point(&c);
        }
    }
    node->centre = centre_of(centres);
    const float ex = centres.max.x - centres.min.x, ey = centres.max.y - centres.min.y,
                ez = centres.max.z - centres.min.z;
    // The axis along which the centres spread furthest; a tie goes to x, then to y.
    node->axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
    if (end - start == 1) {
        node->sector = work[start];
        work[start]->leaf = node;
        return node;
    }
    i32 split = (start + end) / 2;
    // Moves centres below the middle of their range to the front. Centres 10, 90, 20 have the
    // middle 50: 10 stays, 90 is swapped with 20, 20 stays, which gives 10, 20, 90 and a split
    // after the second. If all centres coincide there is nothing to sort by, and the list is
    // halved by index.
    if (ex != 0 || ey != 0 || ez != 0) {
        const float middle = component(node->centre, node->axis);
        i32 front = start, last = end;
        while (front < last) {
            if (component(centre_of(work[front]->box), node->axis) < middle) {
                ++front;
            } else {
                --last;
                std::swap(work[front], work[last]);
            }
        }
        // Centres equal along the axis (or one far off the rest) can leave
        // a half empty; the middle index keeps both halves filled, so the
        // tree stays within its 2n - 1 nodes.
        split = front > start && front < end ? front : (start + end) / 2;
    }
    node->first = build_tree_node(work, start, split, next_free);
    node->second = build_tree_node(work, split, end, next_free);
    node->first->parent = node->second->parent = node;
    return node;
}

// The result is the map's own buffer: the next query overwrites it and adding sectors may move it,
// so callers use it at once and don't free it. Null comes back, with a count of 0, only when the
// map has no sectors.
CityMapSector** CityMap::query_sectors(const Box3& query, i32* count) {
    query_count = 0;
    build_tree();
    if (!tree) {
        *count = 0;
        return nullptr;
    }
    // Depth first, first children before second. Each node popped pushes at
    // most two, so no more than one per level plus one wait: the stack of
    // n entries that the tree was built with holds them whatever its depth.
    SectorTreeNode** stack = query_stack;
    i32 depth = 0;
    stack[depth++] = tree;
    while (depth > 0) {
        SectorTreeNode* node = stack[--depth];
        // A miss skips the whole subtree, since a node's box encloses those of all sectors below
        // it.
        if (!boxes_meet(node->box, query)) continue;
        if (node->sector) query_buffer[query_count++] = node->sector;
        // Pushed before the first child so that the first child is popped and visited earlier.
        if (node->second) stack[depth++] = node->second;
        if (node->first) stack[depth++] = node->first;
    }
    *count = query_count;
    return query_buffer;
}

// Where sectors overlap or share an edge, the first in tree order wins, which need not be the one
// with the lowest index.
CityMapSector* CityMap::find_sector_at(D3DVECTOR point) {
    Box3 b{point, point};
    i32 n = 0;
    CityMapSector** found = query_sectors(b, &n);
    for (i32 i = 0; i < n; ++i)
        if (box_holds(found[i]->box, point)) return found[i];
    return nullptr;
}

// Starts from the caller's last result, so a point that stays within one group costs a single box
// test. On 0 only the sector is replaced, by the fallback or null; the group pointer keeps its old
// value, so callers must check the result before using it.
i32 CityMap::find_group_at(CityMapSector** sector_io, SceneGroup** group_io, const D3DVECTOR& point) {
    CityMapSector* given = *sector_io;
    if (given && *group_io && box_holds((*group_io)->region, point)) return 1;
    Box3 b{point, point};
    i32 n = 0;
    CityMapSector** found = query_sectors(b, &n);
    const bool given_holds = given && box_holds(given->box, point);
    // The given sector is preferred while its box holds the point, so that an overlap does not
    // make the answer jump between sectors.
    CityMapSector* fallback = given_holds ? given : n > 0 ? found[0] : nullptr;
    auto search = [&](CityMapSector* s) {
        for (i32 g = 1; g <= s->group_count; ++g) {
            if (!box_holds(s->group(g)->region, point)) continue;
            *sector_io = s;
            *group_io = s->group(g);
            return true;
        }
        return false;
    };
    if (given_holds && search(given)) return 2;
    // The given sector is passed over here because it was searched above if it holds the point.
    for (i32 i = 0; i < n; ++i)
        if (found[i] != given && search(found[i])) return 2;
    *sector_io = fallback;
    return 0;
}

namespace {

constexpr float kSkyBoxSize = 1000.0f;
constexpr i32 kSkyFaces = 6;
// The stage word that follows the stage mode: the sky draws unlit, without
// depth, its textures clamped.
constexpr i32 kSkyShadeMode = 2;
constexpr i32 kSkyModelStageMode = 23;
constexpr u8 kSkyMeshFlag = 0x08;
constexpr i32 kNightLayerStageMode = 0x20022;
constexpr i32 kNightLayerShadeMode = 9;
constexpr u8 kNightLayerAlpha = 128;
// The texture sets of the built sky and of its night layer.
constexpr i32 kDaySkyTextures = 1, kNightSkyTextures = 2;

// The named model read into `mesh`, each material given the two stage
// words; false when the file is missing or refused.
bool read_sky_model(SkyBox* mesh, const char* path, i32 stage_mode, i32 shade_mode) {
    // From its model pack's record or the disk.
    FileMem file;
    if (!model_file_open(file, path, false)) return false;
    if (!mesh->read(file, 1)) return false;
    for (i32 m = 0; m < mesh->material_count; ++m) {
        mesh->materials[m].stage_mode = stage_mode;
        mesh->materials[m].shade_mode = shade_mode;
    }
    return true;
}

void add_sky_texture(SkyBox* mesh, const char* name, i32 kind) {
    const i32 m = mesh->reserve_materials(1);
    TextureBase* texture = texture_manager.load(name, kind, false, false);
    mesh->materials[m].set_texture(0, texture);
    // The reference from load is given back only after the material has the texture. A failed load
    // still leaves a material in place, so the faces keep their numbering.
    if (texture) texture_manager.release(texture);
    mesh->materials[m].shade_mode = kSkyShadeMode;
}

// The cube of one cube texture, or of six face textures: SKY11 to SKY16
// for the sky (set 1), SKY21 to SKY26 for its night layer (set 2).
void build_sky_box(SkyBox* mesh, i32 set) {
    mesh->setup(sky_cube_switch != 0);
    // Taken after setup and before the textures are added, so build learns where the sky's own
    // materials begin.
    const i32 first = mesh->material_count;
    char name[16];
    if (sky_cube_switch) {
        std::snprintf(name, sizeof name, "SKY%d", set);
        add_sky_texture(mesh, name, TextureManager::LOAD_CUBE);
    } else {
        for (i32 f = 1; f <= kSkyFaces; ++f) {
            // Set 2 and face 3 give "SKY23"; the cube texture above has the set alone, "SKY2".
            std::snprintf(name, sizeof name, "SKY%d%d", set, f);
            add_sky_texture(mesh, name, TextureManager::LOAD_IMAGE);
        }
    }
    mesh->build(kSkyBoxSize, first, SkyBox::kAllFaces);
}

}  // namespace

// With the model switch off, the name decides only whether there is a sky and a night layer; the
// pictures then come from the fixed SKY textures.
void CityMap::set_sky(const char* sky_name, Scene* target) {
    if (!target) return;
    if (!sky_name || !sky_name[0] || strcasecmp(sky_name, "none") == 0) {
        target->set_mesh(nullptr);
        return;
    }
    SkyBox* sky = mem_new<SkyBox>();
    if (sky_model_switch) {
        if (read_sky_model(sky, sky_name, kSkyModelStageMode, kSkyShadeMode)) {
            sky->flags_a |= kSkyMeshFlag;
        } else {
            error.message("Cannot read the sky model %s.", sky_name);
            mem_delete(sky);
            // The scene then gets a null mesh, and the night layer is still tried.
            sky = nullptr;
        }
    } else {
        build_sky_box(sky, kDaySkyTextures);
    }
    if (sky) {
        sky->invalidate(Plane::CHANGE_ALL);
        sky->sort_triangles_by_material(1);
    }
    target->set_mesh(sky);

    // The night layer: the model of the same name with "a" before ".smo".
    char layer_name[300];
    const char* ext = std::strstr(sky_name, ".smo");
    // For "dusk.smo" the stem is 4 characters long and the layer's name becomes "duska.smo". The
    // search is case-sensitive, so a name ending in ".SMO" gets no layer.
    const i32 stem = ext ? i32(ext - sky_name) : 0;
    // The tests depend on their order: the second one writes layer_name, which the third reads.
    // snprintf returns the full length wanted, so 300 or more means the name was cut. The model
    // file must exist even when the layer is built as a box.
    if (!ext ||
        std::snprintf(layer_name, sizeof layer_name, "%.*sa%s", stem, sky_name, ext) >= i32(sizeof layer_name) ||
        !model_file_exists(layer_name)) {
        target->set_sky_layer(nullptr);
        return;
    }
    SkyBox* layer = mem_new<SkyBox>();
    if (sky_model_switch) {
        if (!read_sky_model(layer, layer_name, kNightLayerStageMode, kNightLayerShadeMode))
            error.message("Cannot read the sky model %s.", layer_name);
    } else {
        // Left empty, the layer would fade in nothing: a night sky that stays
        // day blue. Built as a box like the sky, of the night faces, it
        // darkens the sky as the light system fades it in after sunset.
        build_sky_box(layer, kNightSkyTextures);
        // build_sky_box gave these materials the day sky's shade mode, so both words are set again
        // for the layer.
        for (i32 m = 0; m < layer->material_count; ++m) {
            layer->materials[m].stage_mode = kNightLayerStageMode;
            layer->materials[m].shade_mode = kNightLayerShadeMode;
        }
    }
    layer->flags_a |= Plane::FLAG_A_TINT;
    // White reads the same with red and blue swapped; what the tint adds is the alpha of 128,
    // about half.
    layer->color.copy_color_swap_rb(ColorRGBA{255, 255, 255, kNightLayerAlpha});
    layer->invalidate(Plane::CHANGE_ALL);
    target->set_sky_layer(layer);
}
