#pragma once
// The ground of a city map sector: the cells of its ground grid file turned
// into one mesh per scene group (a vertex grid with heights, colours and
// blend weights, per-cell ground materials, finer subdivided cells and, on a
// device that has them, lightmaps), kept in the sector's mesh cache
// MAP\<map>\<sector>.pln and read from there while the cache is newer than
// the sector's container.
#include "engine/base/types.h"

class CityMapSector;
class GroundGrid;
class Plane;
class ResLX;

// Gives the sector's scene groups their ground meshes, from the cache when
// it can, else built from the grid entry of the open container (which also
// writes the cache). A sector without a grid entry, or with a bad one, gets
// no ground.
void build_sector_ground(CityMapSector* sector, ResLX& container);

// Builds and hands out the group meshes from a grid read with its vertices;
// writes the cache to `cache_path` unless it is null. Number of meshes made.
i32 build_ground_meshes(CityMapSector* sector, const GroundGrid& grid, const char* cache_path);

// Reads the cache file into the sector's groups; false when it is unusable.
bool read_ground_cache(CityMapSector* sector, const char* cache_path);

// The stage mode a ground material gets with the sky on (shadowed) or off.
i32 ground_stage_mode(i32 mode, bool shadowed);
// True when the light system names a sky (not empty, not "none").
bool ground_has_sky();
// Every material of the mesh to its plain or shadowed stage mode; shadowed
// ones also take their power and white colour, and the mesh its flag.
void set_ground_stage_modes(Plane* mesh, bool shadowed);
