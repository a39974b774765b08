#pragma once
// The plainest view of the view base for tests: it shows the scene it is
// given, outdoors, with no camera limits and no rooms.
#include "game/cityview/base_view.h"

class SceneView : public BaseView {
public:
    Scene* scene() override { return shown; }
    void* floor() override { return nullptr; }
    void clamp_camera(CameraParams*) override {}
    SceneGroup* room_group(i16) override { return nullptr; }
    Scene* shown = nullptr;
};
