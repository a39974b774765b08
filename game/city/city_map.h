#pragma once
// The 3D scene of a city with the new terrain: the map of folder MAP\<map>\,
// cut into rectangular sectors that each live in a resource container of
// their own. The map reads the cell size and the sector list, builds its
// Scene, loads each sector (scene groups, ground, lights, map items) and
// answers point queries through a bounding-box tree over the sectors.
#include "engine/base/types.h"
#include "engine/math/vector.h"

class CityMap;
class FileTxt;
class MapItem;
class PathNode;
class PathNodes;
class ResLX;
class Plane;
class Scene;
class SceneGroup;

struct SectorTreeNode;

class CityMapSector {
public:
    static constexpr i32 kNameSize = 32;
    static constexpr i32 kGroupGrowStep = 256;

    CityMapSector() = default;
    virtual ~CityMapSector();
    CityMapSector(const CityMapSector&) = delete;
    CityMapSector& operator=(const CityMapSector&) = delete;

    virtual void init(const char* name_, const Box3& box_, i32 origin_x_, i32 origin_y_);
    virtual void deinit();

    // Reads the sector's files with the flags of map_text.h (the box is not used).
    void load(const Box3* unused_box, i32 unused, i32 flags);
    void unload();
    void release_content();
    void read_files(i32 flags);

    // Scene groups, 1-based.
    i32 add_group();
    SceneGroup* group(i32 i) const;
    const char* group_name(i32 i) const;
    void set_group_name(i32 i, const char* group_name_);
    SceneGroup* find_group(const char* group_name_) const;
    // 1-based index of a group of this sector, searched from the last; 0 none.
    i32 group_index(const SceneGroup* g) const;
    void remove_group(i32 i);

    // The object list, oldest first; a null sector only unlinks.
    static void link_object(CityMapSector* sector, MapItem* item);
    static void unlink_object(MapItem* item);
    MapItem* object_list() const { return first_object; }

    // MAP\<map>\<map>_<sector>.res
    void container_path(char* out, i32 size) const;

    i32 loaded = 0;
    CityMap* owner = nullptr;
    char name[kNameSize + 1]{};
    Box3 box{};
    SectorTreeNode* leaf = nullptr;
    i32 origin_x = 0, origin_y = 0;
    i32 group_capacity = 0, group_count = 0;
    SceneGroup** groups = nullptr;
    char (*group_names)[kNameSize + 1] = nullptr;
    i32 material_count = 0;
    char (*material_names)[kNameSize + 1] = nullptr;
    i16 grid_columns = 0, grid_rows = 0;
    i32 grid_unit = 1;
    PathNodes* path_graph = nullptr;  // made when the sector is read
    MapItem* first_object = nullptr;
    MapItem* last_object = nullptr;

private:
    void free_groups();
    void make_path_graph();
};

struct SectorTreeNode {
    SectorTreeNode* parent = nullptr;
    SectorTreeNode* first = nullptr;
    SectorTreeNode* second = nullptr;
    i32 axis = 3;
    Box3 box{};
    D3DVECTOR centre{};
    CityMapSector* sector = nullptr;
    ~SectorTreeNode();
};

class CityMap {
public:
    static constexpr i32 kNameSize = 32;
    static constexpr i32 kSectorGrowExtra = 16;
    // How far from its point a path node may lie, and the keyed search's
    // start clearance.
    static constexpr float kPathNodeReach = 300;
    static constexpr float kPathNodeClearance = 1000000000;

    CityMap() = default;
    virtual ~CityMap();
    CityMap(const CityMap&) = delete;
    CityMap& operator=(const CityMap&) = delete;

    // Appends n cleared sectors; the 1-based index of the first.
    virtual i32 add_sectors(i32 n);

    // Reads the cell size and, without given bounds, the world file's bounds
    // and sectors.
    void load(i32 index_, const char* map_name, const char* second_name_, const Box3* bounds_);
    CityMapSector* sector(i32 i) const { return i >= 1 && i <= sector_count ? sectors[i - 1] : nullptr; }
    void remove_sector(i32 i);
    i32 get_cell_size() const { return cell_size; }
    void build_scene();
    void release_scene();
    void unload();

    CityMapSector* find_sector_at(D3DVECTOR point);
    CityMapSector** query_sectors(const Box3& query, i32* count);
    // 1: the cached pair holds the point; 2: a sector and group were found;
    // 0: none (the sector becomes the fallback).
    i32 find_group_at(CityMapSector** sector_io, SceneGroup** group_io, const D3DVECTOR& point);
    // The node of the spawn kind (1 cars, 2 walkers) nearest to the point, from
    // the graph of the sector under it; null without a sector, graph or node.
    PathNode* find_path_node(i32 kind, const D3DVECTOR& point);
    // The scene's sky from a model name; empty or "none" gives no sky.
    void set_sky(const char* sky_name, Scene* target);

    // MAP\<map>\<map>_<entry>.res
    void container_path(char* out, i32 size, const char* entry) const;

    i32 loaded = 0;
    i32 has_scene = 0;
    i32 index = 0;
    char name[kNameSize + 1]{};
    char second_name[kNameSize + 1]{};
    Box3 bounds{};
    Scene* scene = nullptr;
    i32 city_id = 0;
    i32 sector_count = 0, sector_capacity = 0;
    CityMapSector** sectors = nullptr;
    SectorTreeNode* tree = nullptr;
    SectorTreeNode** query_stack = nullptr;  // sector_count entries, made with the tree
    CityMapSector** query_buffer = nullptr;
    i16 cell_size = -1;

private:
    void drop_tree();
    void build_tree();
    SectorTreeNode* build_tree_node(CityMapSector** work, i32 start, i32 end, SectorTreeNode** next_free);
    void read_cell_size();
    void read_world_file();
    i32 query_count = 0;
};

// Counts every change of any city map's sectors, their boxes, groups and
// regions: a group a point was found in is still the one it would be found
// in while the count stays.
u32 city_map_layout_changes();
void note_city_map_layout_change();

// Opens the entry of a map container (looked up in upper case) as text;
// false, with a message naming both, when the container has no such entry.
bool open_map_text(ResLX& res, const char* container, const char* entry, FileTxt* text);

// True when the ground uses lightmaps (a device with three texture stages
// and four blend stages).
bool ground_lightmaps_supported();
