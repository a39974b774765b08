#pragma once
// The global device layer on the headless device with the capability set
// that has shader model 2.0, with the configuration's shader switches on and
// the HDR pipeline idle; both are put back afterwards.
#include "engine/app/config.h"
#include "engine/device/hdr_pipeline.h"
#include "tests/engine/device/texture_fixture.h"

namespace texture_test {

constexpr DWORD kShaderCaps = 2;

class ShaderDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The hooks' reset chose the first capability set: start again on
        // the one with shaders.
        sys3d.shutdown();
        plat::d3d_select_caps_version(kShaderCaps);
        ASSERT_TRUE(sys3d.init());
        saved_config = game_config;
        game_config.shader_effects = 1;
        game_config.specular = 0;
        game_config.detail_maps = 0;
        hdr_pipeline.current_pass = HDR_PASS_IDLE;
        for (i32& index : hdr_pipeline.shader_index) index = -1;
    }
    void TearDown() override {
        hdr_pipeline.current_pass = HDR_PASS_IDLE;
        game_config = saved_config;
        DeviceTest::TearDown();
    }

    GameConfig saved_config;
};

}  // namespace texture_test
