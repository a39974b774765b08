#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/async_file.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

class PlaneBumpTest : public scene_test::UncachedTextureTest {
protected:
    // A named texture of `kind` whose texels are all 0 but for a first byte
    // of 10 at (0, 0); the caller holds one reference.
    Texture2DImage* height_image(const char* name, i32 width, i32 height, i32 kind) {
        Texture2DImage* t = texture_manager.create_texture_2d();
        t->set_name(name);
        EXPECT_EQ(t->create(width, height, 1, kind, D3DPOOL_MANAGED), 1);
        D3DLOCKED_RECT r;
        EXPECT_EQ(t->texture->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (i32 y = 0; y < height; y++) std::memset(static_cast<u8*>(r.pBits) + y * r.Pitch, 0, size_t(r.Pitch));
        static_cast<u8*>(r.pBits)[0] = 10;
        t->texture->UnlockRect(0);
        return t;
    }

    // A mesh whose one material has `texture` in stage 0.
    static void textured_mesh(Plane& mesh, TextureBase* texture) {
        mesh.init(1, 0);
        mesh.alloc(0, 0, 1, 1);
        mesh.materials[0].set_texture(0, texture);
    }
};

constexpr i32 kArgb = 11;   // A8R8G8B8
constexpr i32 kRgb565 = 3;  // R5G6B5

}  // namespace

TEST_F(PlaneBumpTest, SlopesWrapAtTheEdgesAndTheMapIsMadeOnce) {
    Texture2DImage* heights = height_image("BRICK", 4, 3, kArgb);
    Plane first, second;
    textured_mesh(first, heights);
    textured_mesh(second, heights);
    texture_manager.release(heights);
    const i32 named_before = texture_manager.named.count;

    ASSERT_TRUE(first.build_bump_env_texture());
    auto* made = static_cast<Texture2DImage*>(first.materials[0].textures[0]);
    ASSERT_NE(made, heights);
    EXPECT_STREQ(made->name, "BRICK-EB");
    EXPECT_EQ(made->stamp, -5000);
    EXPECT_EQ(made->ref_count, 1) << "only the material holds it";
    EXPECT_EQ(texture_manager.named.count, named_before + 1);

    D3DSURFACE_DESC desc;
    ASSERT_EQ(made->texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_V8U8);
    // Height 10 at (0, 0) of a 4 x 3 image: its left neighbour is the last
    // column and its upper neighbour the last row. Pairs are (du, dv).
    const u8 want[3][4][2] = {
        {{0, 0}, {10, 0}, {0, 0}, {246, 0}},
        {{0, 10}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 246}, {0, 0}, {0, 0}, {0, 0}},
    };
    D3DLOCKED_RECT r;
    ASSERT_EQ(made->texture->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (i32 y = 0; y < 3; y++)
        for (i32 x = 0; x < 4; x++) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const u8* texel = static_cast<const u8*>(r.pBits) + y * r.Pitch + x * 2;
            EXPECT_EQ(texel[0], want[y][x][0]);
            EXPECT_EQ(texel[1], want[y][x][1]);
        }
    made->texture->UnlockRect(0);

    // The second mesh with the same height image finds the map by name.
    ASSERT_TRUE(second.build_bump_env_texture());
    EXPECT_EQ(second.materials[0].textures[0], made);
    EXPECT_EQ(made->ref_count, 2);
    EXPECT_EQ(texture_manager.find("BRICK-EB"), made);
    EXPECT_EQ(texture_manager.named.count, named_before) << "no second map; the height image left with its last user";
    first.free();
    second.free();
}

TEST_F(PlaneBumpTest, NothingToBuildFromGivesFalse) {
    Plane bare;
    bare.init(1, 0);
    EXPECT_FALSE(bare.build_bump_env_texture()) << "no material";
    bare.alloc(0, 0, 1, 1);
    EXPECT_FALSE(bare.build_bump_env_texture()) << "no stage-0 texture";
    bare.free();

    // Two-byte texels cannot be read as four-byte heights.
    Texture2DImage* narrow = height_image("SMALL", 4, 4, kRgb565);
    Plane mesh;
    textured_mesh(mesh, narrow);
    texture_manager.release(narrow);
    const i32 named_before = texture_manager.named.count;
    EXPECT_FALSE(mesh.build_bump_env_texture());
    EXPECT_EQ(mesh.materials[0].textures[0], narrow);
    EXPECT_EQ(texture_manager.named.count, named_before);
    mesh.free();
}
