#pragma once
// The engine's link back into the application: the plain functions the 3D
// engine calls for model loading, particles, the camera position and the
// far drawing distance.
#include "engine/base/types.h"

class SysLink {
public:
    virtual ~SysLink() = default;
};

extern SysLink sys_link;

i32 sys_link_model_hook(const char* name, void* first, void* second);
void sys_link_particle_hook(void* particle);
// 0, 0, 0 unless the city view is shown with a 3D view: then its camera.
void sys_link_camera_position(float out[3]);
float sys_link_far_distance();
