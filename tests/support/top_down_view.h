#pragma once
// A view of its own for tests that project points or pick on the screen: a
// rectangle of the given size looking straight down on (100, 50) from 1000
// units up, so that world x and y map to screen pixels without turning.
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"

inline void set_up_top_down_view(View* v, i32 width, i32 height) {
    constexpr float kStraightDown = 3.14159265f / 2;
    v->reset();
    v->init();
    v->set_viewport(nullptr, nullptr, 0, 0, width - 1, height - 1);
    CameraParams camera;
    camera.init();
    camera.target = D3DVECTOR{100.0f, 50.0f, 0.0f};
    camera.pitch = kStraightDown;
    camera.distance = 1000.0f;
    v->set_camera(&camera);
    v->set_depth_params(10.0f, 5000.0f, 5000.0f);
}
