/*
 * Exercises the scene as the owner and keeper of its lists: groups, actors, billboards, occluders,
 * sky and other meshes, and the lighting that a group bakes into mesh vertices. Each test works on
 * the fixture's fresh scene, and TearDown compares the tracked heap's block count, so whatever a
 * test allocates there must be handed to the scene or freed by hand. Several tests pass stack
 * objects or made-up pointers, which works only where the scene stores or compares the pointer
 * without owning the object. Groups, actors and the values add_billboard returns count from 1,
 * while occluders, reflectors and the raw arrays count from 0.
 */
#include "engine/scene/scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/fx/billboard.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_index.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

Box3 box_of(float x0, float y0, float z0, float x1, float y1, float z1) { return Box3{{x0, y0, z0}, {x1, y1, z1}}; }

// A mesh of one node, `n` vertices of `kind`, one triangle and one material.
Plane* make_mesh(u8 kind, i32 n) {
    // Comes from the tracked heap, so it must end up with a group or be released with free and
    // then mem_delete. The zero indices keep the triangle in range even for a mesh of two
    // vertices.
    Plane* p = mem_new<Plane>(kind, 0);
    p->alloc(n, 1, 1, 1);
    p->set_triangle(0, 0, 0, 0, 0);
    return p;
}

// Stand-ins for objects of types the scene only keeps pointers to.
template <typename T>
T* fake(int& slot) {
    // The result may be stored or compared but never dereferenced, as only an int lies behind it.
    return reinterpret_cast<T*>(&slot);
}

using SceneTest = scene_test::SceneFixture;

}  // namespace

TEST_F(SceneTest, FilledSceneFreesEverything) {
    // Box i covers x from 10i to 10i + 5, so the boxes never touch and the last one ends at 105,
    // well inside the query box below.
    for (int i = 0; i < 11; ++i) {
        SceneGroup* g = scene.add_group();
        Box3 b = box_of(i * 10.0f, 0, 0, i * 10.0f + 5, 5, 5);
        g->init(&b);
        Sphere s = {{0, 0, 0}, 0};
        g->set_mesh(make_mesh(1, 3), &s);
        // The group's own mesh is listed as a reflector as well, so freeing the group must still
        // release it just once.
        g->add_reflector(g->mesh);
    }
    EXPECT_EQ(scene.group_count(), 11);
    EXPECT_GE(scene.group_capacity, 11);

    // From here each mesh belongs to the scene; one that clear forgot would show up in TearDown's
    // block count.
    scene.set_mesh(mem_new<SkyPlane>(1, 0));
    scene.set_sky_layer(mem_new<SkyPlane>(1, 0));
    Plane* extra = mem_new<Plane>(4, 1);
    extra->alloc(4, 2, 1, 1);
    scene.set_extra_mesh(extra);
    Plane* shadow = mem_new<Plane>(4, 1);
    shadow->alloc(4, 2, 1, 1);
    scene.set_shadow_mesh(shadow);
    for (int i = 0; i < 9; ++i) scene.add_occluder();
    // A stack object: the scene lists actors without owning them. It dies before TearDown runs, so
    // the clear below has to drop it from the list.
    Actor listed;
    listed.init();
    scene.add_actor(&listed);
    // The scene deletes the billboards it still lists.
    scene.add_billboard(new Billboard());
    i32 count = 0;
    Box3 all = box_of(-1000, -1000, -1000, 1000, 1000, 1000);
    // The query builds the tree, which gives clear an index to drop.
    scene.query_box(&all, &count);
    EXPECT_EQ(count, 11);
    ASSERT_NE(scene.index, nullptr);

    Box3 bounds = box_of(1, 2, 3, 4, 5, 6);
    scene.clear(&bounds);
    EXPECT_EQ(scene.group_count(), 0);
    EXPECT_EQ(scene.actor_count(), 0);
    EXPECT_EQ(scene.light_count(), 0);
    EXPECT_EQ(scene.occluder_count(), 0);
    EXPECT_EQ(scene.index, nullptr);
    EXPECT_EQ(scene.sky_mesh, nullptr);
    EXPECT_EQ(scene.extra_mesh, nullptr);
    EXPECT_EQ(scene.shadow_mesh, nullptr);
    // The box passed to clear becomes the new bounds of the scene.
    EXPECT_EQ(scene.bounds.max.z, 6.0f);
    // The arrays survive a clear so the scene refills without reallocating.
    EXPECT_GE(scene.group_capacity, 11);
    EXPECT_NE(scene.groups, nullptr);

    // Init on a scene in use frees it first.
    scene.add_group();
    scene.init();
    // Unlike clear, init gives up the group array too, so the capacity falls to 0 along with the
    // count.
    EXPECT_EQ(scene.group_count(), 0);
    EXPECT_EQ(scene.group_capacity, 0);
    EXPECT_EQ(scene.occluders_enabled, 1);
    EXPECT_NE(scene.billboard_queue, nullptr);
}

TEST_F(SceneTest, QueuedBillboardsStandInDescendingSortValueAndEqualOnesKeepTheirOrder) {
    scene.init();
    Billboard b[4];
    // Traced: 2 goes in; the first 5 goes ahead of it; the second 5 goes behind its equal but
    // ahead of 2; 1 goes last. That gives entries 1, 2, 0, 3.
    const float values[4] = {2, 5, 5, 1};
    for (i32 i = 0; i < 4; ++i) {
        b[i].sort_value = values[i];
        scene.queue_billboard(&b[i]);
    }
    const Billboard* expected[4] = {&b[1], &b[2], &b[0], &b[3]};
    // The queue starts with a head node that is not one of the entries, so the first billboard is
    // at next.
    const BillboardQueueNode* node = scene.billboard_queue->next;
    for (const Billboard* e : expected) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->billboard, e);
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
    // The queue holds the billboards, it does not own them.
    scene.billboard_queue->destroy();
    // The head outlives destroy and can be read; only the nodes behind it are gone.
    EXPECT_EQ(scene.billboard_queue->next, nullptr);
}

TEST_F(SceneTest, GroupsAreOneBasedAndKeepTheirOrder) {
    SceneGroup* g[4];
    for (auto& x : g) x = scene.add_group();
    EXPECT_EQ(g[0]->scene, &scene);
    // Numbers run from 1 to the count, so with four groups both 0 and 5 give null.
    EXPECT_EQ(scene.get_group(0), nullptr);
    EXPECT_EQ(scene.get_group(5), nullptr);
    EXPECT_EQ(scene.get_group(1), g[0]);
    EXPECT_EQ(scene.get_group(4), g[3]);

    int other;
    // A pointer that is not in the list is ignored, leaving the count at 4.
    scene.remove_group(fake<SceneGroup>(other));
    EXPECT_EQ(scene.group_count(), 4);
    // The groups behind the removed one each move down a number, so g[2] goes from 3 to 2 and g[3]
    // from 4 to 3.
    scene.remove_group(g[1]);
    ASSERT_EQ(scene.group_count(), 3);
    EXPECT_EQ(scene.get_group(1), g[0]);
    EXPECT_EQ(scene.get_group(2), g[2]);
    EXPECT_EQ(scene.get_group(3), g[3]);

    scene.set_all_groups_shown(0);
    EXPECT_EQ(g[2]->is_shown(), 0);
    EXPECT_EQ(scene.get_light(-1), nullptr);
    EXPECT_EQ(scene.get_light(0), nullptr);
}

TEST_F(SceneTest, ActorAndBillboardListsHoldEachEntryOnce) {
    Actor actors[2];
    for (Actor& actor : actors) actor.init();
    Actor* a = &actors[0];
    Actor* b = &actors[1];
    scene.add_actor(a);
    scene.add_actor(b);
    // Adding an actor that is already listed changes nothing, so the count stays at 2.
    scene.add_actor(a);
    EXPECT_EQ(scene.actor_count(), 2);
    EXPECT_EQ(scene.get_actor(1), a);
    EXPECT_EQ(scene.get_actor(3), nullptr);
    EXPECT_EQ(a->scene, &scene);
    scene.remove_actor(a);
    // Removal also clears the actor's link back to the scene, and removing it again below has no
    // effect.
    EXPECT_EQ(a->scene, nullptr);
    EXPECT_EQ(scene.get_actor(1), b);
    scene.remove_actor(a);
    EXPECT_EQ(scene.actor_count(), 1);

    Billboard* x = new Billboard();
    Billboard* y = new Billboard();
    // Returns the position counting from 1, and for a billboard already listed the position it
    // has. The billboards array itself starts at 0.
    EXPECT_EQ(scene.add_billboard(x), 1);
    EXPECT_EQ(scene.add_billboard(y), 2);
    EXPECT_EQ(scene.add_billboard(x), 1);
    EXPECT_EQ(scene.billboard_count, 2);
    scene.remove_billboard(x);
    EXPECT_EQ(scene.billboards[0], y);
    scene.remove_billboard(x);
    EXPECT_EQ(scene.billboard_count, 1);
    // A removed billboard is its owner's again; y goes with the scene.
    delete x;
}

// Lights' billboards come every evening and go every morning: the second
// evening's take no block.
TEST_F(SceneTest, BillboardsAddedAgainTakeNoBlock) {
    constexpr int kLights = 40;
    std::array<Billboard*, kLights> lights{};
    for (Billboard*& b : lights) b = new Billboard();
    for (Billboard* b : lights) scene.add_billboard(b);
    for (Billboard* b : lights) scene.remove_billboard(b);
    EXPECT_EQ(scene.billboard_count, 0);
    // Taken after the first round, when the array has already grown. The billboards exist by now
    // as well, so any block made from here on would come from the second round of adds.
    const u64 made = mem.blocks_made();
    // Emptying the list restarts the positions, so they run from 1 to 40 again.
    for (int i = 0; i < kLights; ++i) EXPECT_EQ(scene.add_billboard(lights[size_t(i)]), i + 1);
    EXPECT_EQ(mem.blocks_made(), made);
    EXPECT_EQ(scene.billboards[kLights - 1], lights[kLights - 1]);
    // They are taken off the list before being deleted, because the scene deletes the billboards
    // it still lists.
    for (Billboard* b : lights) scene.remove_billboard(b);
    for (Billboard* b : lights) delete b;
}

TEST_F(SceneTest, RemovingAnOccluderKeepsTheSelectionCount) {
    // Each occluder carries its original index in a corner's x, so the survivors can be recognised
    // after the removals.
    for (int i = 0; i < 4; ++i) scene.get_occluder(scene.add_occluder())->corners[0].x = float(i);
    // The selected occluders are the first ones in the array. Removing index 3 lies outside the
    // first two and leaves the count at 2; removing index 0 takes one of them and leaves 1.
    // Occluders 1 and 2 then remain, in order.
    scene.selected_occluders = 2;
    scene.remove_occluder(3);
    EXPECT_EQ(scene.selected_occluders, 2);
    scene.remove_occluder(0);
    EXPECT_EQ(scene.selected_occluders, 1);
    ASSERT_EQ(scene.occluder_count(), 2);
    EXPECT_EQ(scene.get_occluder(0)->corners[0].x, 1.0f);
    EXPECT_EQ(scene.get_occluder(1)->corners[0].x, 2.0f);
    scene.end_occluders();
    EXPECT_EQ(scene.selected_occluders, 0);
}

TEST_F(SceneTest, SkyMeshSetters) {
    const i32 before = mem.block_count();
    SkyPlane* sky = mem_new<SkyPlane>(1, 0);
    sky->alloc(3, 1, 1, 1);
    scene.set_mesh(sky);
    // Setting the mesh the scene already has must not free it, or sky_mesh would be left pointing
    // at a dead object.
    scene.set_mesh(sky);
    EXPECT_EQ(scene.sky_mesh, sky);
    EXPECT_GT(mem.block_count(), before);
    // Setting null releases the mesh with everything it allocated, which brings the block count
    // back to its start.
    scene.set_mesh(nullptr);
    EXPECT_EQ(scene.sky_mesh, nullptr);
    EXPECT_EQ(mem.block_count(), before);

    scene.set_stencil_marks(true);
    EXPECT_TRUE(scene.stencil_marks_on());
    EXPECT_EQ(scene.get_flags(), 0x10u);
    scene.set_stencil_marks(false);
    EXPECT_EQ(scene.get_flags(), 0u);
}

TEST_F(SceneTest, GroupInitFreeAndMesh) {
    SceneGroup* g = scene.add_group();
    Box3 b = box_of(0, 0, 0, 10, 10, 10);
    // Set before init to show that init leaves the priority alone; it is still 7 after free as
    // well.
    g->draw_priority = 7;
    g->init(&b);
    EXPECT_EQ(g->shown, 1);
    EXPECT_EQ(g->bounds.max.x, 10.0f);

    Plane* m = make_mesh(1, 3);
    Sphere s1 = {{1, 2, 3}, 4};
    g->set_mesh(m, &s1);
    EXPECT_EQ(m->reflector_group, g);
    Sphere s2 = {{0, 0, 0}, 9};
    g->set_mesh(m, &s2);
    EXPECT_EQ(g->bounding_sphere.radius, 4.0f) << "passing the current mesh changes nothing";

    Plane* r[3];
    for (auto& x : r) {
        // Each pointer is the address of its own array slot: three distinct values that the group
        // stores and compares but must not dereference.
        x = reinterpret_cast<Plane*>(&x);
        g->add_reflector(x);
    }
    EXPECT_EQ(g->reflector_capacity, 4);
    g->remove_reflector(r[0]);
    ASSERT_EQ(g->reflector_count(), 2);
    // r[2] fills slot 0 and r[1] stays in slot 1. Reflectors thus lose their order on removal,
    // unlike the scene's groups.
    EXPECT_EQ(g->get_reflector(0), r[2]) << "the last entry takes the removed one's place";
    g->remove_reflector(r[0]);
    EXPECT_EQ(g->reflector_count(), 2);

    g->tier_counts[0] = 5;
    g->tier_counts[3] = 5;
    // Entry 0 is left out of the reset; of the others, entry 3 is sampled.
    g->reset_tier_counts();
    EXPECT_EQ(g->tier_counts[0], 5);
    EXPECT_EQ(g->tier_counts[3], 0);

    // Hidden beforehand to show that free drops the mesh and reflectors but keeps the shown flag,
    // the priority and the bounds.
    g->shown = 0;
    g->free();
    EXPECT_EQ(g->mesh, nullptr);
    EXPECT_EQ(g->reflectors, nullptr);
    EXPECT_EQ(g->shown, 0);
    EXPECT_EQ(g->draw_priority, 7);
    EXPECT_EQ(g->bounds.max.x, 10.0f);
}

TEST_F(SceneTest, BakeWithoutLightsPaintsTheBaseColourAndKeepsAlpha) {
    // For each vertex kind, the size of a vertex and the byte where its colour starts. Kind 1 has
    // six floats ahead of the colour, so 24, and 36 bytes in all.
    struct Case {
        u8 kind;
        i32 stride;
        i32 offset;
    };
    const Case cases[] = {{1, 36, 24}, {2, 68, 24}, {4, 24, 12}, {5, 72, 24}, {7, 72, 60}, {8, 40, 28}};
    SceneGroup* g = scene.add_group();
    for (const Case& c : cases) {
        Plane* m = make_mesh(c.kind, 2);
        i32 size = 0;
        u8* v = static_cast<u8*>(m->get_vertices(&size));
        ASSERT_EQ(size, c.stride) << int(c.kind);
        // Fills both vertices with a known byte, so that any write outside the three colour
        // channels can be seen.
        std::memset(v, 0x11, size_t(size) * 2);
        // Cleared so that the change bit checked below can only come from the bake.
        m->dirty = 0;
        g->bake_lighting(m, ColorRGBA{10, 20, 30, 40});
        for (int i = 0; i < 2; ++i) {
            const u8* col = v + i * size + c.offset;
            // The colour is stored blue first, so base (10, 20, 30) reads back as 30, 20, 10. The
            // base's own alpha of 40 is not used.
            EXPECT_EQ(col[0], 30) << "kind " << int(c.kind);
            EXPECT_EQ(col[1], 20);
            EXPECT_EQ(col[2], 10);
            EXPECT_EQ(col[3], 0x11) << "alpha kept";
        }
        // Nothing outside the colour was touched.
        EXPECT_EQ(v[c.offset - 1], 0x11);
        // The byte right after the colour, 28 for kind 1. Should the colour end the vertex, byte 0
        // is checked instead.
        EXPECT_EQ(v[c.offset + 4 < size ? c.offset + 4 : 0], 0x11);
        EXPECT_TRUE(m->dirty & Plane::CHANGE_VERTICES);
        // The mesh was only lent to bake_lighting, so the test releases it: first its contents,
        // then the object.
        m->free();
        mem_delete(m);
    }
}

// Hand-computed: base (10, 10, 10); an ambient light (200, 100, 50) at 0.5
// scaled by the material's ambient (255, 128, 0); a light shining down
// (40, 80, 160) at 0.25; a point light (100, 100, 100) of range 20 ten units
// above the first vertex, given in the world while the mesh is moved by
// (5, 0, 0). A light switched off and one of intensity 0 add nothing.
TEST_F(SceneTest, BakeSumsTheGroupsStaticLightsPerVertex) {
    SceneGroup* g = scene.add_group();
    Plane* m = make_mesh(1, 2);
    m->materials[0].init();
    // ColorBGRA takes blue first, so this is red 255, green 128, blue 0.
    m->materials[0].set_ambient(ColorBGRA{0, 128, 255, 255});
    m->materials[0].set_diffuse(ColorBGRA{255, 255, 255, 255});
    struct V {
        float x, y, z, nx, ny, nz;
        u32 colour;
        float u, v;
    };
    static_assert(sizeof(V) == 36);
    V* v = static_cast<V*>(m->get_vertices(nullptr));
    v[0] = V{0, 0, 0, 0, 0, 1, 0xFF000000u, 0, 0};
    v[1] = V{30, 0, 0, 0, 0, 1, 0xFF000000u, 0, 0};
    // Moves the vertices to x = 5 and x = 35 in the world. The light at (5, 0, 10) is then 10 away
    // from the first and about 31.6 from the second, beyond its range of 20. touch follows because
    // the matrix was written directly.
    m->nodes[0].local._41 = 5;
    m->nodes[0].touch();

    SceneLight* ambient = g->add_light();
    ambient->set_kind(SceneLight::KIND_AMBIENT);
    ambient->color = ColorRGBA{200, 100, 50, 255};
    ambient->intensity = 0.5f;
    SceneLight* down = g->add_light();
    down->set_kind(SceneLight::KIND_DIRECTIONAL);
    down->pitch = float(M_PI / 2);  // straight down
    down->color = ColorRGBA{40, 80, 160, 255};
    down->intensity = 0.25f;
    SceneLight* point = g->add_light();
    point->set_kind(SceneLight::KIND_POINT);
    point->position = D3DVECTOR{5, 0, 10};
    point->range = 20;
    point->color = ColorRGBA{100, 100, 100, 255};
    SceneLight* off = g->add_light();
    off->set_kind(SceneLight::KIND_AMBIENT);
    off->on = 0;
    SceneLight* dark = g->add_light();
    dark->set_kind(SceneLight::KIND_AMBIENT);
    dark->intensity = 0;
    // Turns the pitch into the device direction, which the check below reads before anything is
    // baked.
    down->update();
    ASSERT_NEAR(down->d3d_light.Direction.z, -1, 1e-5) << "the test's light must shine down";

    g->bake_lighting(m, ColorRGBA{10, 10, 10, 255});
    // Returns red, green, blue, undoing the stored order. It reads the vertex anew on each call,
    // so it also serves after the second bake.
    auto bgr = [&](int i) {
        const u8* c = reinterpret_cast<const u8*>(&v[i].colour);
        return std::array<int, 3>{c[2], c[1], c[0]};
    };
    // 10 + 100 + 10 + 75, 10 + 25 + 20 + 75, 10 + 0 + 40 + 75.
    EXPECT_EQ(bgr(0), (std::array<int, 3>{195, 130, 125}));
    // Only the point light's 75 is missing: 195 - 75, 130 - 75 and 125 - 75.
    EXPECT_EQ(bgr(1), (std::array<int, 3>{120, 55, 50})) << "out of the point light's range";
    EXPECT_EQ(reinterpret_cast<const u8*>(&v[0].colour)[3], 0xFF);

    // Enough light saturates every channel at 255.
    ambient->intensity = 10;
    // The ambient part of red alone is now 200 × 10 = 2000, far past what a byte holds, so the sum
    // has to be clamped and not wrapped.
    g->bake_lighting(m, ColorRGBA{10, 10, 10, 255});
    EXPECT_EQ(bgr(0)[0], 255);
    m->free();
    mem_delete(m);
}
