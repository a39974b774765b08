#pragma once
// PlaneRoom: room for the own arrays of a mesh copy, in entries, enough for
// the largest of some looks. A kept copy made again as another look grows
// an array that is too small to at least this room, so that a copy kept for
// a crowd grows once to hold any of the crowd's looks, not once for each
// larger look it meets.
#include "engine/base/types.h"

class Plane;

struct PlaneRoom {
    static constexpr i32 kVertexSlots = 9;  // vertex kinds 1 to 9
    static constexpr i32 kLevels = 4;       // detail levels 1 to 4

    i32 nodes = 0;
    i32 materials = 0;
    i32 vertices[kVertexSlots] = {};  // by vertex kind (slot kind - 1)
    i32 triangles = 0;
    i32 strip_indices = 0;
    // The copies of the level meshes (slots 0 to 3) and of the shadow mesh
    // (slot 4), which move with the copy's nodes: their node and material
    // counts, 0 where no look has one.
    i32 sub_nodes[kLevels + 1] = {};
    i32 sub_materials[kLevels + 1] = {};

    // Widened to hold a copy of `look` too.
    void take_in(const Plane* look);
    void take_in(const PlaneRoom& other);
};
