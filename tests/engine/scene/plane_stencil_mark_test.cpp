// The stencil mark: the switch a mesh answers (its actor's for an actor's
// mesh) and the stencil reference the render paths set from it.
#include <gtest/gtest.h>

#include "engine/device/sys3d.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

// The actor's switch answers only when the owner kind is 4 and an owner is set; in the other cases
// the mesh's own value comes back unchanged, such as 7 for kind 3.
TEST(PlaneStencilMark, AnActorsMeshFollowsItsActor) {
    Actor actor;
    actor.init();
    struct Case {
        i32 owner_kind;
        bool owned;
        u32 own;
        u8 actor_mark;
        i32 expected;
    } cases[] = {
        {4, true, 1, 0, 0},      // the actor's switch wins over the mesh's
        {4, true, 0, 1, 1},      //
        {4, true, 0, 0xFF, -1},  // the actor's byte is signed
        {4, false, 1, 0, 1},     // no owner: the mesh's own switch
        {3, true, 7, 0, 7},      // another owner kind: the mesh's own switch
        {0, false, 0, 1, 0},     //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner_kind << " " << c.owned << " " << c.own);
        Plane mesh;
        mesh.owner_kind = c.owner_kind;
        mesh.owner = c.owned ? &actor : nullptr;
        mesh.set_stencil_mark(c.own);
        actor.stencil_mark = c.actor_mark;
        EXPECT_EQ(mesh.get_stencil_mark(), c.expected);
        // The actor is shared by all cases and outlives each mesh, so the mesh lets go of it
        // before it is destroyed.
        mesh.owner = nullptr;
    }
    actor.free();
}

// Keeps a scene open on the device around each test, so that a single triangle can be drawn and
// its stencil reference read from the draw log.
class StencilMarkDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        // The tests overwrite this device-wide value to imitate other depth formats; TearDown
        // restores it.
        saved_bits = sys3d.stencil_bits;
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        scene_test::aim_view(&view, &scene, {0, 0, 0}, 0, 0.5f, 100);
        mesh.init(1, 0);
        mesh.alloc(3, 1, 1, 1);
        auto* v = static_cast<scene_test::Vertex1*>(mesh.get_vertices(nullptr));
        // Corners (0, 0), (1, 0) and (2, 1): raising only the last keeps the triangle from
        // collapsing to a line.
        for (i32 i = 0; i < 3; ++i) v[i] = scene_test::Vertex1{float(i), float(i == 2), 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
        mesh.set_triangle(0, 0, 0, 1, 2);
        mesh.invalidate(-1);
        ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        sys3d.device->EndScene();
        sys3d.stencil_bits = saved_bits;
        mesh.free();
        view.free();
        scene.free();
        DeviceTest::TearDown();
    }
    // The stencil reference of the mesh's draw, starting from `before`.
    DWORD drawn_reference(DWORD before) {
        sys3d.device->SetRenderState(D3DRS_STENCILREF, before);
        plat::d3d_reset_log();
        mesh.draw(&view, 1, 0, nullptr);
        EXPECT_EQ(plat::d3d_draw_count(), 1u);
        // Without a draw there is no entry to read, so a value that no test expects is returned.
        return plat::d3d_draw_count() ? plat::d3d_draw(0)->render_states[D3DRS_STENCILREF] : 0xDEAD;
    }

    u32 saved_bits = 0;
    Scene scene;
    View view;
    Plane mesh;
};

// The mark is the highest bit of the stencil buffer: 8 bits give 1 << 7 = 128, 4 bits give 1 << 3
// = 8.
TEST_F(StencilMarkDrawTest, MarkedMeshesWriteTheTopStencilBit) {
    scene.set_stencil_marks(true);
    sys3d.stencil_bits = 8;
    mesh.set_stencil_mark(1);
    EXPECT_EQ(drawn_reference(0), 128u);
    sys3d.stencil_bits = 4;
    EXPECT_EQ(drawn_reference(0), 8u);
    mesh.set_stencil_mark(0);
    EXPECT_EQ(drawn_reference(5), 0u) << "an unmarked mesh writes 0";
}

// A reference of 5 that survives the draw shows that nothing was written. The scene's switch and
// the bit count are each tested with the other condition met; 3 bits are too few, while 4 suffice
// above.
TEST_F(StencilMarkDrawTest, NoReferenceWithoutTheScenesSwitchOrEnoughBits) {
    mesh.set_stencil_mark(1);
    sys3d.stencil_bits = 8;
    scene.set_stencil_marks(false);
    EXPECT_EQ(drawn_reference(5), 5u);
    scene.set_stencil_marks(true);
    sys3d.stencil_bits = 3;
    EXPECT_EQ(drawn_reference(5), 5u);
}

}  // namespace
