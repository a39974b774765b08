#pragma once
// Building meshes: simple procedural buildings made of flat four-cornered
// walls, each cut into equal horizontal segments and into storeys and
// textured from one facade atlas (columns of 128 units across 1024, rows for
// the ground storey, the lower band and the upper storeys). Decor types take
// their model from a ".BDM" file when there is one; the building tool of the
// city view edits the walls and previews the mesh they make.
//
// ".BDM" files: "BDM_", a 16-bit version (1 to 3; 3 is written) and a wall
// count, then the wall records of that version (332, 316 or 315 bytes).
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/math/vector.h"

class File;
class FileMem;
class Plane;

struct BuildingWall {
    static constexpr i32 kTextureSize = 261;
    // 0 top and 1 bottom of the first end, 2 top and 3 bottom of the second.
    D3DVECTOR corners[4];
    u8 colors[4][4];  // red, green, blue, alpha per corner
    i8 kind;          // 1 ground storey band, 2 lower band, 3 upper storeys
    i8 variant;
    i16 segments;
    i16 storeys;
    char texture[kTextureSize];
    i8 column;
    u8 selected;

    void get_bounds(Box3* box) const;
    // Kind 1: 1 -> 2 -> 3 -> 1; kind 2: 1 -> 3 -> 1. Returns the variant before.
    i8 next_variant();
};

class BuildingMesh {
public:
    static constexpr i32 kVersion = 3;
    static constexpr const char* kDefaultTexture = "BDM01";

    BuildingMesh() { init(); }
    ~BuildingMesh();
    BuildingMesh(const BuildingMesh&) = delete;
    BuildingMesh& operator=(const BuildingMesh&) = delete;

    void init();
    void clear();
    BuildingWall* add_wall(const D3DVECTOR corners[4], i8 kind, i8 variant, i16 segments, i16 storeys,
                           const char* texture, i8 column, u8 selected);
    void delete_wall(i32 slot);
    void remove_wall(BuildingWall* wall);
    // The wall in the 1-based slot; null for an empty slot or one outside.
    BuildingWall* wall(i32 slot) const;
    i32 slot_count() const { return walls.count; }
    i32 wall_count() const;

    void select_all(u8 value);
    void toggle_selection();
    void delete_selected();
    void get_bounds(Box3* box) const;
    // 1 when the wall in the slot was cut at the segment under the point.
    i32 split_wall(i32 slot, const D3DVECTOR& point);
    // Appends the quads of every wall to a mesh of vertex format 1. A wall of
    // a kind or variant the atlas does not have leaves the mesh untouched.
    void build_mesh(Plane* mesh) const;

    // 1 after reading; 0 with a message naming the file on a bad magic,
    // version or wall record (the walls read so far are kept out).
    i32 read(FileMem& file);
    // Version 3, every corner moved by -origin, walls from the last slot.
    i32 write(File& file, const D3DVECTOR& origin) const;

    DynArrayB walls;
};

// Vertex format 1: position, normal, colour (blue, green, red, alpha) and one
// texture coordinate pair.
struct BuildingVertex {
    D3DVECTOR position;
    D3DVECTOR normal;
    u32 color;
    float u, v;
};
static_assert(sizeof(BuildingVertex) == 36, "vertex format 1 is 36 bytes");
