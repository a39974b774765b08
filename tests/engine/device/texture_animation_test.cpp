/*
 * Checks the curves that turn a time in milliseconds into a texture coordinate offset, and the
 * animation that writes two such curves into a stage's texture matrix. The curves are tested as
 * plain arithmetic, while the animation tests read the matrix back from the device.
 */
#include "engine/device/texture_animation.h"

#include <gtest/gtest.h>

#include "tests/engine/device/texture_fixture.h"

TEST(TexelCurves, Values) {
    TexelTimeLinearCurve lin(0, 0, 1, 1000);
    EXPECT_FLOAT_EQ(lin.value(0), 0);
    EXPECT_FLOAT_EQ(lin.value(500), 0.5f);
    EXPECT_FLOAT_EQ(lin.value(1000), 1);
    EXPECT_FLOAT_EQ(lin.value(5000), 1);
    TexelTimeLinearCurve shifted(2, 1, 3, 100);
    // Offset plus interpolation: 2 + 1 + (3 - 1) * 50 / 100 = 4.
    EXPECT_FLOAT_EQ(shifted.value(50), 4);

    TexelTimeConstantCurve c(0.5f, 0.25f, 10);
    EXPECT_FLOAT_EQ(c.value(12345), 0.75f);

    TexelTimeSinCurve s(0, 1, 1, 1000, 0);
    EXPECT_NEAR(s.value(0), 0, 1e-6);
    EXPECT_NEAR(s.value(250), 1, 1e-6);
    EXPECT_NEAR(s.value(500), 0, 1e-6);
    EXPECT_NEAR(s.value(9999), s.value(1000), 1e-7);  // held after the duration
    TexelTimeSinCurve quarter(0, 1, 1, 1000, 250);
    // The last argument shifts the time: 250 of 1000 ms is a quarter turn, so the sine starts at
    // its peak.
    EXPECT_NEAR(quarter.value(0), 1, 1e-6);
    TexelTimeCosCurve cs(0.5f, 1, 2, 1000, 0);
    // The third argument is the amplitude: 0.5 + 2 * cos(0) = 2.5, and a quarter turn later only
    // the 0.5 is left.
    EXPECT_NEAR(cs.value(0), 2.5f, 1e-6);
    EXPECT_NEAR(cs.value(250), 0.5f, 1e-6);

    // No duration: defined ends instead of a division by zero.
    TexelTimeLinearCurve flat(1, 0, 5, 0);
    EXPECT_FLOAT_EQ(flat.value(7), 6);
    TexelTimeSinCurve still(3, 1, 1, 0, 10);
    EXPECT_FLOAT_EQ(still.value(7), 3);
}

// Curves play one after another, and push() returns the total length so far. Time 1500 is 500 ms
// into b, 10 + 20 * 500 / 2000 = 15; past the end b's last value, 30, is held.
TEST(TexelCurves, Composed) {
    TexelTimeComposedCurve empty(5);
    EXPECT_FLOAT_EQ(empty.value(10), 0);
    TexelTimeLinearCurve a(0, 0, 1, 1000), b(0, 10, 30, 2000);
    TexelTimeComposedCurve comp(100);
    EXPECT_EQ(comp.push(&a), 1000u);
    EXPECT_EQ(comp.push(&b), 3000u);
    EXPECT_FLOAT_EQ(comp.value(500), 0.5f);
    // The boundary belongs to the curve that ends there: 1 from a, not 10 from b.
    EXPECT_FLOAT_EQ(comp.value(1000), 1);
    EXPECT_FLOAT_EQ(comp.value(1500), b.value(500));
    EXPECT_FLOAT_EQ(comp.value(9000), b.value(2000));
}

namespace {
using AnimationTest = texture_test::DeviceTest;

D3DMATRIX texture_transform(i32 stage) {
    D3DMATRIX m;
    sys3d.device->GetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &m);
    return m;
}
}  // namespace

TEST_F(AnimationTest, ApplyLoopsEachCoordinateByItsOwnCurve) {
    TexelTimeLinearCurve u(0, 0, 1, 1000), v(0, 0, 1, 4000);
    TexCoordAnimation anim;
    EXPECT_EQ(anim.u_loops, 1);
    EXPECT_EQ(anim.u_address, 1);
    anim.init(&u, &v);
    anim.u_address = D3DTADDRESS_CLAMP;
    anim.apply_at(2, 1000, 3500);  // 2500 ms after its start
    D3DMATRIX m = texture_transform(2);
    // Looping wraps 2500 ms by each curve's own length: u gives 500 / 1000 = 0.5, v gives 2500 /
    // 4000 = 0.625. Two-component coordinates take their translation from the third matrix row.
    EXPECT_FLOAT_EQ(m._31, 0.5f);
    EXPECT_FLOAT_EQ(m._32, 0.625f);
    EXPECT_FLOAT_EQ(m._11, 1);
    EXPECT_EQ(sys3d.stage_states[2][SS_addressu], u32(D3DTADDRESS_CLAMP));
    EXPECT_EQ(sys3d.stage_states[2][SS_texturetransformflags], u32(D3DTTFF_COUNT2));

    anim.u_loops = 0;
    anim.apply_at(2, 1000, 3500);
    // Without looping, u is past its 1000 ms and holds its end value.
    EXPECT_FLOAT_EQ(texture_transform(2)._31, 1);

    anim.reset(2);
    m = texture_transform(2);
    EXPECT_FLOAT_EQ(m._31, 0);
    EXPECT_FLOAT_EQ(m._32, 0);
    EXPECT_EQ(sys3d.stage_states[2][SS_addressu], u32(D3DTADDRESS_WRAP));
    EXPECT_EQ(sys3d.stage_states[2][SS_texturetransformflags], u32(D3DTTFF_DISABLE));

    plat::d3d_reset_log();
    // Direct3D has texture stages 0 to 7, so stage 8 must be ignored by both calls.
    anim.apply_at(8, 0, 500);
    anim.reset(8);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::SetTransform), 0u);
}
