#pragma once
// For fixtures that aim the city view's camera, the move made at once.
//
// Indoors the game's clamp stands the target at the shown floor's height, so
// that a storey above the street is looked at from above. A picture test that
// frames a point above the floor (a chest, a hung picture) lifts the clamped
// target back to that point: what it checks is where things stand, and the
// framing only says where to look.
#include "engine/scene/view.h"
#include "game/cityview/city_view.h"

// The camera, clamped as the game clamps it, made the view's at once; with a
// restaurant shown its target keeps the height asked for.
inline void place_city_camera(CameraParams camera) {
    const float height = camera.target.z;
    city_view.apply_camera(&camera, true);
    if (!city_view.current_firm()) return;
    camera.target.z = height;
    city_view.view->set_camera(&camera);
}

// At a world point from a distance and a pitch, keeping the heading.
inline void aim_city_camera(const D3DVECTOR& target, float distance, float pitch) {
    CameraParams camera;
    city_view.view->get_camera(&camera);
    camera.target = target;
    camera.distance = distance;
    camera.pitch = pitch;
    place_city_camera(camera);
}
