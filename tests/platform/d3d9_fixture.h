#pragma once
// A headless Direct3D object and device for the layer's tests: windowed
// 64 x 48 X8R8G8B8 back buffer with a D24S8 depth buffer. Every test starts
// with default hooks and an empty log, and must leave no object alive.
#include <gtest/gtest.h>

#include "platform/d3d9.h"
#include "platform/d3d9_headless.h"

namespace d3d9_test {

inline D3DPRESENT_PARAMETERS windowed_params(UINT width = 64, UINT height = 48, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = format;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

class D3D9Test : public ::testing::Test {
protected:
    void SetUp() override {
        plat::d3d_reset_hooks();
        baseline = plat::d3d_live_objects();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = windowed_params();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        plat::d3d_reset_log();
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        EXPECT_EQ(plat::d3d_live_objects(), baseline) << "an object of the layer outlived the test";
        plat::d3d_reset_hooks();
    }

    unsigned baseline = 0;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

}  // namespace d3d9_test
