#pragma once
// The ten-value camera block in which every subsystem stores, copies and
// blends cameras: an orbit around a target point, seen either in
// perspective or orthographically. Copied as one block.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

struct CameraParams {
    i32 projection;  // 0 perspective, 1 orthographic
    D3DVECTOR target;
    float heading;  // radians
    float pitch;
    float roll;         // applied only when not 0
    float distance;     // eye backed off from the target; applied only when not 0
    float zoom;         // vertical field of view = arctan(zoom)
    float ortho_scale;  // world units per pixel of the view rectangle

    void init();
    // Moves the target in the ground plane by an offset turned by the heading.
    void pan(float dx, float dy);
};
static_assert(sizeof(CameraParams) == 40, "camera block layout");

// The eye-and-target form of a camera block.
struct CameraEyeTarget {
    i32 projection;  // carried through unchanged
    D3DVECTOR eye;
    D3DVECTOR target;
    float roll;
    float zoom;
    float ortho_scale;

    // A distance of 0 places the eye one unit from the target.
    void from_params(const CameraParams& p);
    void to_params(CameraParams* out) const;
};
static_assert(sizeof(CameraEyeTarget) == 40, "eye-and-target camera block layout");
