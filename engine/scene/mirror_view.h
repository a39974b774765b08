#pragma once
// What the two mirror paths share: the camera mirrored in a mirror's plane
// and the temporary view that draws the scene seen in the mirror; portal
// views copy their view the same way.
#include "engine/base/types.h"
#include "engine/scene/camera_params.h"
#include "platform/d3d9types.h"
#include "platform/d3dx9math.h"

class View;

// The camera block of `camera` mirrored by the reflection matrix `m`. The
// mirrored heading and pitch follow the reflected viewing axis; roll is 0,
// or with `with_roll` the roll that keeps the mirrored picture upright.
void mirror_camera(CameraParams* out, const CameraParams& camera, const D3DMATRIX& m, bool with_roll);

// What a view made from another copies besides the target, rectangle,
// clear colour, scene and camera bounds. It never clears colour.
struct ViewCopyOptions {
    u8 clear_depth;
    bool depth_params;  // near and far distances
    bool fog;           // the fog switch, mode, colour, range and volume
};

// The settings of `from` that a mirror or portal view takes over.
void copy_view_settings(View* out, View* from, const ViewCopyOptions& options);

// Sets up `out` (reset and initialised here) as a view of `main`'s scene
// that clears depth but not colour, with the camera `camera`.
void set_up_mirror_view(View* out, View* main, const CameraParams& camera, const ViewCopyOptions& options);
