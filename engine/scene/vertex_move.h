#pragma once
// Moving a vertex's position or normal in place by a matrix: an appended
// mesh and a merged copy carry their parts' vertices into one space.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

// The three floats at `at` transformed by `m`: a point (with the
// translation) or a direction (without).
void transform_vector_at(u8* at, const D3DMATRIX& m, bool with_translation);
