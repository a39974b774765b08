/*
 * Checks the byte order and arithmetic of the packed colour types, and that a device listener's
 * init() resets it. Packed values carry alpha in the top byte, then red, green and blue, so
 * 0xFF804020 reads as 255, 128, 64, 32. The conversion tests go there and back to show that the
 * swap of red and blue undoes itself.
 */
#include "engine/scene/colour.h"

#include <gtest/gtest.h>

#include "engine/device/device_listener.h"

#include <cstring>

TEST(Colour, PackedConversionsSwapRedAndBlue) {
    ColorRGBA c = rgba_to_bgra(0xFF804020u);
    EXPECT_EQ(c.r, 128);
    EXPECT_EQ(c.g, 64);
    EXPECT_EQ(c.b, 32);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(c.color_to_argb(), 0xFF804020u);
    ColorBGRA d;
    d.copy_color_swap_rb(c);
    u32 packed;
    std::memcpy(&packed, &d, 4);  // a D3DCOLOR in memory
    EXPECT_EQ(packed, 0xFF804020u);
    EXPECT_EQ(d.color_bgra_to_argb(), 0xFF804020u);
    ColorRGBA back;
    back.color_set_swap_rb(d);
    EXPECT_EQ(std::memcmp(&back, &c, 4), 0);
}

TEST(Colour, SetRgbStoresInEachTypesOrder) {
    const u8 rgb[3] = {10, 20, 30};
    ColorRGBA a;
    ColorBGRA b;
    a.color_set_rgb(rgb);
    b.color_bgra_set_rgb(rgb);
    const u8 want_a[4] = {10, 20, 30, 255}, want_b[4] = {30, 20, 10, 255};
    EXPECT_EQ(std::memcmp(&a, want_a, 4), 0);
    EXPECT_EQ(std::memcmp(&b, want_b, 4), 0);
}

// Results keep their low 8 bits instead of clamping: 200 + 100 = 300 becomes 44, and 10 - 20
// becomes 246. Scaling by a float drops the fraction first, so 0.999 * 200 = 199.8 gives 199.
TEST(Colour, ArithmeticWrapsEachByte) {
    ColorRGBA x{200, 10, 100, 0}, y{100, 20, 3, 0};
    ColorRGBA s = color_add(x, y), d = color_sub(x, y);
    EXPECT_EQ(s.r, 44);
    EXPECT_EQ(d.g, 246);
    EXPECT_EQ(d.b, 97);
    ColorRGBA c{200, 100, 0, 0};
    EXPECT_EQ(color_scale(1.5f, c).r, 44);
    EXPECT_EQ(color_scale(0.999f, c).r, 199);
    EXPECT_EQ(color_mul_float(c, 1.5f).g, 150);
    EXPECT_EQ(color_mul_int(c, 3).g, 44);
    EXPECT_EQ(color_mul_int(c, -1).g, 156);
    EXPECT_EQ(color_scale_int(-1, c).r, 56);
}

TEST(Colour, FloatForms) {
    ColorBGRA blue;
    blue.color_bgra_from_argb(0xFF0000FFu);
    ColorFloat4 f = blue.color_to_float4();
    EXPECT_FLOAT_EQ(f.r, 0);
    EXPECT_FLOAT_EQ(f.g, 0);
    EXPECT_FLOAT_EQ(f.b, 1);
    EXPECT_FLOAT_EQ(f.a, 1);
    ColorRGBA c = rgba_to_bgra(0x80FF0000u);
    ColorFloat4 h = c.color_to_float4_scaled_rgba(0.5f);
    EXPECT_NEAR(h.r, 0.5f, 1e-6);
    EXPECT_NEAR(h.a, 128 * 0.003921569f, 1e-6);
    EXPECT_EQ(blue.color_to_float4_scaled(2.0f).b, 255 * (2.0f * 0.003921569f));
}

TEST(Colour, DeviceListenerInitClearsOwner) {
    DeviceListener l;
    // A non-null stand-by address, never followed, so that the null seen after init() must come
    // from init().
    l.owner = reinterpret_cast<Sys3d*>(&l);
    int user = 0;
    l.init([](void*, i32, u32) {}, &user, 7);
    EXPECT_EQ(l.owner, nullptr);
    EXPECT_EQ(l.user, &user);
    EXPECT_EQ(l.data, 7u);
}
