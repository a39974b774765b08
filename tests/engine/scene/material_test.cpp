/*
 * Checks the state and ownership rules of Material, first alone and then inside a Plane. Most
 * tests start from fresh(), change a few fields and read back flags, device colours or texture
 * reference counts. A count begins at one, the reference the test itself holds, and rises by one
 * for each material stage that uses the texture. So every test with textures ends by emptying its
 * materials and then releasing its own references through texture_manager.
 */
#include "engine/scene/material.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

using MaterialTest = scene_test::UncachedTextureTest;

// Returning by value takes no texture references, which is fine here because init leaves every
// stage null.
Material fresh() {
    Material m;
    m.init();
    return m;
}

}  // namespace

TEST(Material, InitValues) {
    Material m;
    // The 0x5A fill makes any byte that init fails to write show up in the checks below. The cast
    // to void* marks the raw write over a class object as intended.
    std::memset(static_cast<void*>(&m), 0x5A, sizeof(m));
    m.init();
    for (ColorBGRA c : {m.diffuse, m.ambient, m.specular}) EXPECT_EQ(c.color_bgra_to_argb(), 0xFFF0F0F0u);
    EXPECT_EQ(m.emissive.color_bgra_to_argb(), 0u);
    EXPECT_EQ(m.color.color_bgra_to_argb(), 0xFFFFFFFFu);
    EXPECT_EQ(m.power, 32.0f);
    EXPECT_EQ(m.stage_mode, 1);
    EXPECT_EQ(m.pass, 1);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(m.frame_stamps, nullptr);
    for (TextureBase* t : m.textures) EXPECT_EQ(t, nullptr);
    Material again = fresh();
    EXPECT_TRUE(m.equals(&again)) << "every byte is set, padding included";
}

// Bit 0x08 alone is enough for stage modes 1 and 14. Mode 12 needs 0x10 as well: 0x08 gives false
// and 0x18 gives true. For modes 1 and 18, bit 0x10 alone is not enough.
TEST(Material, TranslucencyByStageMode) {
    struct Case {
        i32 stage_mode;
        u8 flags;
        bool translucent;
    };
    const Case cases[] = {
        {1, 0x08, true},   {1, 0x10, false}, {1, 0x00, false},  {12, 0x08, false}, {12, 0x18, true},
        {13, 0x08, false}, {17, 0x18, true}, {18, 0x10, false}, {14, 0x08, true},
    };
    for (const Case& c : cases) {
        Material m = fresh();
        m.stage_mode = c.stage_mode;
        m.material_flags = c.flags;
        EXPECT_EQ(m.is_translucent(), c.translucent) << c.stage_mode << " " << int(c.flags);
    }
}

TEST(Material, SettersAndDeviceMaterial) {
    Material m = fresh();
    // set_ambient clears only bit 0x1000 here, so 0x1234 becomes 0x0234 and the other bits must
    // survive.
    m.flags = 0x1234;
    ColorBGRA c;
    c.color_bgra_from_argb(0x80FF0033u);
    m.set_ambient(c);
    EXPECT_EQ(m.flags, 0x0234u) << "the ambient no longer comes from the vertex colour";
    m.set_specular(c, 8.0f);
    m.set_reflection(c, 0.5f);
    EXPECT_EQ(m.power, 8.0f);
    EXPECT_EQ(m.reflection_amount, 0.5f);
    EXPECT_EQ(m.reflection_color.color_bgra_to_argb(), 0x80FF0033u);

    D3DMATERIAL9 d;
    // Each colour byte becomes a float by division by 255, so blue 0x33 gives 51 / 255 = 0.2.
    // Diffuse still has init's 0xF0, hence 240 / 255.
    m.get_d3d_material(&d);
    EXPECT_FLOAT_EQ(d.Ambient.r, 1.0f);
    EXPECT_FLOAT_EQ(d.Ambient.g, 0.0f);
    EXPECT_FLOAT_EQ(d.Ambient.b, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(d.Ambient.a, 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(d.Diffuse.r, 240 / 255.0f);
    EXPECT_FLOAT_EQ(d.Emissive.a, 0.0f);
    EXPECT_EQ(d.Power, 8.0f);
}

TEST(Material, ShaderFlagsNeedTheProjectorView) {
    View view{};
    Material m = fresh();
    struct Case {
        i32 stage_mode;
        i32 shade_mode;
        u32 with_projector;
    };
    // Stage mode 14, or shade modes 30 and 31 under stage mode 1, ask for 0x1000, but it is given
    // only while the view's projector_flag is set. Shade mode 29 is the neighbour that must not
    // match.
    for (Case c : {Case{14, 0, 0x1000}, Case{1, 30, 0x1000}, Case{1, 31, 0x1000}, Case{1, 29, 0}}) {
        m.stage_mode = c.stage_mode;
        m.shade_mode = c.shade_mode;
        view.projector_flag = 0;
        EXPECT_EQ(m.shader_flags(&view), 0u);
        view.projector_flag = 1;
        EXPECT_EQ(m.shader_flags(&view), c.with_projector);
    }
}

TEST_F(MaterialTest, SetTextureCountsReferences) {
    TextureBase* a = texture("a");
    TextureBase* b = texture("b");
    Material m = fresh();
    m.set_texture(2, a);
    EXPECT_EQ(a->ref_count, 2);
    m.set_texture(2, a);
    EXPECT_EQ(a->ref_count, 2) << "the stage's own texture again changes nothing";
    m.set_texture(2, b);
    EXPECT_EQ(a->ref_count, 1);
    EXPECT_EQ(b->ref_count, 2);
    m.set_texture(2, nullptr);
    EXPECT_EQ(m.textures[2], nullptr);
    EXPECT_EQ(b->ref_count, 1);

    // The same texture in two stages is counted twice: 1 for the test plus 2 makes 3.
    m.set_texture(0, a);
    m.set_texture(4, a);
    m.frame_stamps = static_cast<u32*>(MEM_ALLOC_ZERO(5 * sizeof(u32)));
    EXPECT_EQ(a->ref_count, 3);
    // One call drops both stage references and also leaves frame_stamps null, so the test does not
    // free that block itself.
    m.release_textures();
    EXPECT_EQ(a->ref_count, 1);
    EXPECT_EQ(m.textures[0], nullptr);
    EXPECT_EQ(m.frame_stamps, nullptr);
    texture_manager.release(a);
    texture_manager.release(b);
}

TEST_F(MaterialTest, CopyCountsTexturesAndOwnsItsStamps) {
    TextureBase* a = texture("a");
    Material src = fresh();
    src.set_texture(1, a);
    src.pass = 2;
    src.stage_mode = 0x01000003;
    src.material_flags = 0x1C | 0x01;
    src.effect_control = 7;
    src.color.color_bgra_from_argb(0x11223344u);

    Material dst = fresh();
    dst.material_flags = 0x02;
    dst.copy(&src);
    // One reference each for the test, src and dst.
    EXPECT_EQ(a->ref_count, 3);
    EXPECT_EQ(dst.pass, 2);
    EXPECT_EQ(dst.stage_mode, 0x01000003);
    EXPECT_EQ(dst.effect_control, 7);
    EXPECT_EQ(dst.color.color_bgra_to_argb(), 0x11223344u);
    EXPECT_EQ(dst.material_flags, 0x1C | 0x02) << "bits 0x01 and 0x02 stay the destination's";

    // equals also compares the flag bits that copy leaves alone, so other needs the same 0x02 as
    // dst before the copy.
    Material other = fresh();
    other.material_flags = 0x02;
    other.copy(&src);
    EXPECT_TRUE(dst.equals(&other));
    EXPECT_FALSE(dst.differs(&other));

    src.frame_stamps = static_cast<u32*>(MEM_ALLOC_ZERO(5 * sizeof(u32)));
    src.frame_stamps[3] = 1234;
    // Each copy gets a stamp block of its own. The two blocks hold the same values at different
    // addresses, and that alone makes equals fail.
    dst.copy(&src);
    other.copy(&src);
    ASSERT_NE(dst.frame_stamps, nullptr);
    EXPECT_NE(dst.frame_stamps, src.frame_stamps);
    EXPECT_EQ(dst.frame_stamps[3], 1234u);
    EXPECT_FALSE(dst.equals(&other)) << "distinct stamp blocks make distinct materials";

    Material plain = fresh();
    // Copying from a material without textures or stamps must let go of what dst held. The count
    // falls from 4 to 3: the test, src and other.
    dst.copy(&plain);
    EXPECT_EQ(dst.frame_stamps, nullptr);
    EXPECT_EQ(dst.textures[1], nullptr);
    EXPECT_EQ(a->ref_count, 3);

    src.release_textures();
    dst.release_textures();
    other.release_textures();
    EXPECT_EQ(a->ref_count, 1);
    texture_manager.release(a);
}

TEST_F(MaterialTest, MeshReleasesItsMaterialsTextures) {
    TextureBase* a = texture("a");
    Plane p(1, 0);
    p.alloc(3, 1, 2, 1);
    p.materials[0].set_texture(0, a);
    p.materials[1].set_texture(3, a);
    EXPECT_EQ(a->ref_count, 3);
    p.clear();
    EXPECT_EQ(a->ref_count, 1);
    EXPECT_EQ(p.material_count, 0);

    // After clear, a reserved slot must start with null textures; a stale pointer there would be
    // released a second time by the next set_texture.
    p.reserve_materials(1);
    EXPECT_EQ(p.materials[0].textures[0], nullptr);
    p.materials[0].set_texture(0, a);
    p.free();
    EXPECT_EQ(a->ref_count, 1);
    EXPECT_EQ(p.materials, nullptr);
    texture_manager.release(a);
}
