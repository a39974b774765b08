#pragma once
// The text entries of a city map folder: the world file <map>.wor (map size
// and the list of sectors) and each sector's stage file <sector>.stg (grid
// size, named scene groups and the world-script commands that place lights,
// map items and water). The files are read token by token in a fixed order
// of keys and values; this file turns them into plain records and hands each
// to a handler, which decides what they create (the city map sectors).
//
// Conventions of the texts: tokens are separated by space, ',', ':', tab and
// '='; keywords match in any case; a "name line" is the rest of a line with
// its last character dropped (names end in ';'); angles given with the keys
// "HD", "VD" or "RD" are degrees, any other key marks radians.
#include "engine/base/types.h"
#include "engine/math/vector.h"

class FileTxt;

// Sector flags of a stage file's second pass (and of a sector load).
enum MapSectorFlag : i32 {
    SECTOR_GROUND = 1,
    SECTOR_SCRIPT = 2,
    SECTOR_LIGHTS = 4,
    SECTOR_OBJECTS = 8,
    SECTOR_WATER = 16,
};

constexpr i32 kMapNameSize = 32;
constexpr i32 kDefaultCellSize = 128;

struct MapNode {
    char name[kMapNameSize + 1];
    Box3 box;
    i32 origin_x, origin_y;
};

struct MapSceneSector {
    char name[kMapNameSize + 1];
    i32 x0, x1, y0, y1, z0, z1;  // relative to the sector origin
};

struct MapLight {
    char name[65];
    i32 kind_code;  // 0..3 give the scene light kinds 1..4
    u8 color[4];
    float angle1, angle2;
    D3DVECTOR position;  // relative to the sector origin
    float attenuation[3];
    float range;
};

struct MapObject {
    char name[65];
    char folder[261];
    D3DVECTOR position;  // relative to the sector origin
    float angles[3];     // radians
    i32 extent;          // the largest of 0 and the three sizes
    float scale;
    bool scaled;  // a "Scale" entry was given
};

struct MapWater {
    char name[65];
    char second_name[65];
    D3DVECTOR position;  // relative to the sector origin
    i32 grid_size;
    bool flag;
    float width, length;
    char effects[2][33];
};

class MapTextHandler {
public:
    virtual ~MapTextHandler() = default;
    virtual void on_node(const MapNode&) {}
    virtual void on_scene_sector(const MapSceneSector&) {}
    virtual void on_light(const MapLight&) {}
    virtual void on_object(const MapObject&) {}
    virtual void on_water(const MapWater&) {}
};

// The cell size from the stage file of sector "11": the value after "Width"
// (any case) following the grid header, else kDefaultCellSize.
i32 read_cell_size(FileTxt& text);

// The world file: the map bounds (0, 0, -5000) to (W x 32 x cell size,
// H x 32 x cell size, 5000), and one node per "CreateNode" block, in order.
void read_world_file(FileTxt& text, i32 cell_size, Box3* bounds, MapTextHandler& handler);

// First pass over a stage file: the grid columns and rows, then every
// "CreateSceneSector" block.
void read_stage_groups(FileTxt& text, i16* columns, i16* rows, MapTextHandler& handler);

// Second pass (from the start of the text): the commands whose sector flag is
// set; the others, and every other token, are passed over.
void read_stage_commands(FileTxt& text, i32 flags, MapTextHandler& handler);
