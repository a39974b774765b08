#pragma once
// The plainest view of the view base for tests: it shows the scene it is
// given, with no camera limits and no rooms: outdoors, or on the floor it
// is given.
#include "game/cityview/base_view.h"

class SceneView : public BaseView {
public:
    Scene* scene() override { return shown; }
    void* floor() override { return shown_floor; }
    void clamp_camera(CameraParams*) override {}
    SceneGroup* room_group(i16) override { return nullptr; }
    Scene* shown = nullptr;
    void* shown_floor = nullptr;
};
