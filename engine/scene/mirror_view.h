#pragma once
// What the two mirror paths share: the plane a mesh's mirror triangle
// spans, the camera mirrored in it, and the temporary view that draws the
// scene seen in the mirror.
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"
#include "platform/d3d9types.h"
#include "platform/d3dx9math.h"

class View;

// The camera block of `camera` mirrored by the reflection matrix `m`. The
// mirrored heading and pitch follow the reflected viewing axis; roll is 0,
// or with `with_roll` the roll that keeps the mirrored picture upright.
void mirror_camera(CameraParams* out, const CameraParams& camera, const D3DMATRIX& m, bool with_roll);

// What of the main view a temporary mirror view copies besides the target,
// rectangle, clear colour, scene and camera bounds.
struct MirrorViewOptions {
    bool depth_params;  // near and far distances
    bool fog;           // the fog switch, mode, colour, range and volume
};

// Sets up `out` (reset and initialised here) as a view of `main`'s scene
// that clears depth but not colour, with the camera `camera`.
void set_up_mirror_view(View* out, View* main, const CameraParams& camera, const MirrorViewOptions& options);
