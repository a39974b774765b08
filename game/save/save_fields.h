#pragma once
// The game's saved records are described by field tables of the engine's
// machinery (engine/app/save_fields.h); this adds what the game's tables share:
// the bounds of a saved point of the world and the table of a vector.
#include "engine/app/save_fields.h"
#include "platform/d3d9types.h"

// How far from the origin a saved point of the world (or a direction
// between two) may lie: far beyond any city, near enough that a cell or a
// grid index worked out from it fits 32 bits.
constexpr float kWorldLimit = 1e7f;

// A vector of three floats, a record of several saved tables: a point of
// the world or a direction in it.
constexpr i32 kVectorBytes = 12;
inline constexpr SaveField kVector[] = {
    SAVE_BOUNDED(0, D3DVECTOR, x, kWorldLimit),
    SAVE_BOUNDED(4, D3DVECTOR, y, kWorldLimit),
    SAVE_BOUNDED(8, D3DVECTOR, z, kWorldLimit),
};
static_assert(fields_fit(kVector, kVectorBytes));
