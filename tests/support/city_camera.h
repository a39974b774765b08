#pragma once
// For fixtures that aim the city view's camera: at a world point from a
// distance and a pitch, keeping its heading, the move made at once.
#include "engine/scene/view.h"
#include "game/cityview/city_view.h"

inline void aim_city_camera(const D3DVECTOR& target, float distance, float pitch) {
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.target = target;
    camera.distance = distance;
    camera.pitch = pitch;
    city_view.apply_camera(&camera, true);
}
