// The draw-order sorter and the submissions to it: buckets, entries per key,
// runs and their pools, records found by hint and pruned by age, the merged
// draw in light-set order with only the state changes needed, meshes handing
// their material runs over, and a view with a sorter running its sorted
// frame through the real scene.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/device/vertex_shader_set.h"
#include "engine/model/actor.h"
#include "engine/scene/draw_order_sorter.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

namespace {

using plat::D3DCall;
using scene_test::Vertex1;

// A kind-1 mesh, one triangle per entry of `mats` on vertices of its own.
Plane* mesh_of(const std::vector<u16>& mats, i32 material_total, u8 dynamic = 0) {
    // Builds a mesh that the caller must hand to release(). Triangle t has vertices 3t to 3t + 2
    // to itself, so three entries in `mats` give 9 vertices and 3 triangles.
    auto* mesh = mem_new<Plane>(1, dynamic);
    const i32 n = i32(mats.size());
    mesh->alloc(3 * n, n, material_total, 1);
    auto* v = static_cast<Vertex1*>(mesh->get_vertices(nullptr));
    // The third vertex of each triangle is lifted to 1 in its second coordinate, so no triangle
    // collapses to a line: the first is (0, 0), (1, 0), (2, 1).
    for (i32 i = 0; i < 3 * n; ++i) v[i] = Vertex1{float(i), float(i % 3 == 2), 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    for (i32 t = 0; t < n; ++t) mesh->set_triangle(t, mats[t], u16(3 * t), u16(3 * t + 1), u16(3 * t + 2));
    mesh->invalidate(-1);
    if (material_total > 1) mesh->sort_triangles_by_material(1);
    return mesh;
}

void release(Plane* mesh) {
    mesh->free();
    mem_delete(mesh);
}

// Gives each test a sorter attached to the shared run pools, beside a scene and a view, at a frame
// number the test can move to make entries old.
class SorterTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so it has to be checked
        // before anything here is built on the device.
        if (HasFatalFailure()) return;
        // The frame count is global, so TearDown puts it back. Starting at 100 leaves room to step
        // back a frame as well as forward.
        saved_frame = sys.frames_drawn;
        sys.frames_drawn = 100;
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.3f, 0.5f, 200);
        sorter.init();
        sorter.attach_pools();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, sorter first and device last, so nothing outlives
        // what it was built on.
        sorter.destroy();
        view.free();
        scene.free();
        sys.frames_drawn = saved_frame;
        DeviceTest::TearDown();
    }
    // An opened entry of the bucket with the key fields.
    void open(i32 bucket, i32 light_set, i32 material, u32 flags = 0) {
        // The bucket and the key come first because begin_entry() takes no arguments and works on
        // what they selected. The second and last key fields stay fixed, so entries differ just by
        // light set, flags and material.
        sorter.select_bucket(bucket);
        sorter.entry_key()->set(light_set, 1, flags, material, 4);
        sorter.begin_entry();
    }
    SceneGroup* group_with_lights(i32 lights) {
        SceneGroup* g = scene.add_group();
        const Box3 box = {{-10, -10, -10}, {10, 10, 10}};
        g->init(&box);
        for (i32 i = 0; i < lights; ++i) {
            SceneLight* l = g->add_light();
            l->set_kind(SceneLight::KIND_DIRECTIONAL);
            l->heading = float(i);
        }
        return g;
    }
    i32 light_set_of(SceneGroup* g) {
        // The lights need their ids before the set is looked up, as a set's record lists light
        // ids. Each id found is stored back and serves as the hint for the next search.
        for (i32 i = 0; i < g->num_lights; ++i)
            g->lights[i]->sorter_light_id = sorter.find_light(g->lights[i]->sorter_light_id, g->lights[i]);
        return g->sorter_light_set_id = sorter.find_light_set(g->sorter_light_set_id, g);
    }

    i32 saved_frame = 0;
    Scene scene;
    View view;
    DrawOrderSorter sorter;
};

TEST_F(SorterTest, BucketsGrowWithSpareRoom) {
    sorter.select_bucket(-3);
    EXPECT_EQ(sorter.bucket_total(), 1);
    EXPECT_EQ(sorter.current_bucket, 0);
    DrawOrderSorter fresh;
    fresh.init();
    fresh.attach_pools();
    // Jumping straight to 20 also makes the buckets below it, which must come out empty and not
    // unset. Room for 36 leaves 15 spare.
    fresh.select_bucket(20);
    EXPECT_EQ(fresh.bucket_total(), 21);
    EXPECT_EQ(fresh.bucket_capacity, 36);
    for (i32 b = 0; b < 21; ++b) EXPECT_EQ(fresh.bucket(b)->entry_count, 0);
    fresh.destroy();
}

TEST_F(SorterTest, EntriesStayInKeyOrderOnePerKey) {
    const i32 materials[] = {5, 2, 9, 2, 5};
    for (i32 m : materials) open(0, 1, m);
    const DrawOrderBucket* b = sorter.bucket(0);
    ASSERT_EQ(b->entry_count, 3);
    EXPECT_EQ(b->entries[0].key.material_id, 2);
    EXPECT_EQ(b->entries[1].key.material_id, 5);
    EXPECT_EQ(b->entries[2].key.material_id, 9);
    // Two keys that differ only in their shader flags are two entries.
    open(0, 1, 2, 0x40);
    EXPECT_EQ(sorter.bucket(0)->entry_count, 4);
}

TEST_F(SorterTest, IndexedRunsWithoutARangeComputeIt) {
    open(0, 1, 1);
    // A `low` of 5 above an `end` of 3 is no range, so it is worked out from the indices. Only
    // positions 2 to 4 count: 7, 9, 8 give low vertex 7 and 9 - 7 + 1 = 3 vertices. The leading
    // zeros would pull the low vertex down to 0 if they were read.
    const u16 indices[] = {0, 0, 7, 9, 8};
    Vertex1 vertices[12] = {};
    sorter.add_indexed(vertices, indices,
                       {.vertex_count = 12, .low = 5, .end = 3, .first_index = 2, .end_index = 5, .primitives = 1});
    const IndexedRun* run = sorter.current()->indexed_runs;
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->low_vertex, 7);
    EXPECT_EQ(run->vertex_count, 3);
    EXPECT_EQ(run->index_count, 3);
    EXPECT_EQ(run->indices, indices + 2);
}

TEST_F(SorterTest, RecordsAndEntriesArePrunedAfterFourIdleFrames) {
    Material material;
    material.init();
    const i32 id = sorter.find_material(0, &material);
    open(0, 0, id);
    // Opened in frame 100, the entry survives the flushes up to frame 103 and goes at 104. Neither
    // flushing nor the look-ups in this loop renew its age.
    for (i32 later = 0; later <= 3; ++later) {
        sys.frames_drawn = 100 + later;
        sorter.flush();
        EXPECT_EQ(sorter.bucket(0)->entry_count, 1) << "frame +" << later;
        EXPECT_NE(sorter.material_record(id), nullptr);
    }
    sys.frames_drawn = 104;
    sorter.flush();
    EXPECT_EQ(sorter.bucket(0)->entry_count, 0);
    EXPECT_EQ(sorter.material_record(id), nullptr);
    // The freed id is given to the next record; the hint finds it at once.
    Material other;
    other.init();
    // A different power makes this material unequal to the first, so it needs a record of its own.
    other.power = 3;
    EXPECT_EQ(sorter.find_material(0, &other), id);
    EXPECT_EQ(sorter.find_material(id, &other), id);
    material.release_textures();
    other.release_textures();
}

TEST_F(SorterTest, RunPoolsKeepFortyRunsAndEmptyWithTheLastSorter) {
    std::vector<IndexedRun*> made;
    open(0, 0, 1);
    Vertex1 vertices[3] = {};
    const u16 indices[3] = {0, 1, 2};
    for (i32 i = 0; i < 41; ++i)
        sorter.add_indexed(vertices, indices, {.vertex_count = 3, .end = 3, .end_index = 3, .primitives = 1});
    // Ten frames on, the entry is well past its age limit, so flush() drops it and returns its
    // runs. There are 41 of them, one more than the pool keeps.
    sys.frames_drawn = 110;
    sorter.flush();  // the entry's 41 runs go back
    EXPECT_EQ(draw_order_run_pools.indexed_count, DrawOrderRunPools::kMaxPooled);
    // The pools are shared by the living sorters, which are counted; they are emptied when the
    // last one is destroyed, not before.
    DrawOrderSorter second;
    second.init();
    second.attach_pools();
    EXPECT_EQ(draw_order_run_pools.living_sorters, 2);
    second.destroy();
    EXPECT_EQ(draw_order_run_pools.indexed_count, DrawOrderRunPools::kMaxPooled) << "one sorter still uses them";
    sorter.destroy();
    EXPECT_EQ(draw_order_run_pools.indexed_count, 0);
    EXPECT_EQ(draw_order_run_pools.indexed_runs, nullptr);
    // TearDown destroys the sorter again, so it is brought back to a working state first.
    sorter.init();
    sorter.attach_pools();
}

TEST_F(SorterTest, ALightSetHoldsTheFirst32Lights) {
    // Eight lights over the limit: they still get light ids, but the set takes the first 32 in the
    // group's order and leaves them out.
    SceneGroup* g = group_with_lights(40);
    const i32 id = light_set_of(g);
    const SorterLightSet* set = sorter.light_set_record(id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 32);
    for (i32 i = 0; i < 32; ++i) EXPECT_EQ(set->light_ids[i], g->lights[i]->sorter_light_id);
    EXPECT_EQ(light_set_of(g), id) << "found again by its hint";
}

TEST_F(SorterTest, TheMergeDrawsByLightSetThenBucket) {
    const i32 set_a = light_set_of(group_with_lights(1));
    const i32 set_b = light_set_of(group_with_lights(2));
    ASSERT_LT(set_a, set_b);
    // Each entry gets a material of its own colour, to tell the draws apart.
    auto entry = [&](i32 bucket, i32 light_set, u8 red) {
        Material m;
        m.init();
        m.diffuse = ColorBGRA{0, 0, red, 255};
        const i32 id = sorter.find_material(0, &m);
        m.release_textures();
        open(bucket, light_set, id);
        // A run keeps pointers to the caller's arrays, and draw() reads them after this lambda has
        // returned, so the arrays are static.
        static const Vertex1 vertices[3] = {};
        static const u16 indices[3] = {0, 1, 2};
        sorter.add_indexed(vertices, indices, {.vertex_count = 3, .end = 3, .end_index = 3, .primitives = 1});
    };
    // Submitted in the reverse of the expected order. set_a has the lower id, so its entry in
    // bucket 7 (red 30) comes before set_b's in bucket 3 (20) and bucket 7 (10). Ordering by
    // bucket first would put 20 at the front.
    entry(7, set_b, 10);
    entry(3, set_b, 20);
    entry(7, set_a, 30);
    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    plat::d3d_reset_log();
    sorter.draw(&scene, &view, 1);
    sys3d.device->EndScene();
    ASSERT_EQ(plat::d3d_draw_count(), 3u);
    const float order[] = {30, 20, 10};
    for (u32 i = 0; i < 3; ++i) EXPECT_NEAR(plat::d3d_draw(i)->material.Diffuse.r * 255, order[i], 0.5) << i;
}

TEST_F(SorterTest, OnlyWhatChangedReachesTheDevice) {
    const i32 set = light_set_of(group_with_lights(1));
    Material m;
    m.init();
    const i32 id = sorter.find_material(0, &m);
    Material translucent;
    translucent.init();
    translucent.pass = 2;
    const i32 other_pass = sorter.find_material(0, &translucent);
    static const Vertex1 vertices[3] = {};
    static const u16 indices[3] = {0, 1, 2};
    // The differing flags make two entries, but their material and light set are the same, so the
    // second draw has no new material or light to send.
    for (u32 flags : {0u, 0x40u}) {
        open(0, set, id, flags);
        sorter.add_indexed(vertices, indices, {.vertex_count = 3, .end = 3, .end_index = 3, .primitives = 1});
    }
    open(0, set, other_pass);
    sorter.add_indexed(vertices, indices, {.vertex_count = 3, .end = 3, .end_index = 3, .primitives = 1});
    // An entry opened in an earlier frame is passed over.
    sys.frames_drawn = 99;
    open(1, set, id);
    sys.frames_drawn = 100;
    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    plat::d3d_reset_log();
    sorter.draw(&scene, &view, 1);
    sys3d.device->EndScene();
    EXPECT_EQ(plat::d3d_draw_count(), 2u) << "the pass-2 material and the stale entry draw nothing";
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetMaterial), 1u) << "one material for both entries";
    EXPECT_EQ(plat::d3d_call_count(D3DCall::LightEnable), 2u) << "the set's light on once, off at the end";
    m.release_textures();
    translucent.release_textures();
}

TEST_F(SorterTest, MeshesWithEqualMaterialsShareOneEntry) {
    Plane* a = mesh_of({0}, 1);
    Plane* b = mesh_of({0, 0}, 1);
    sorter.entry_key()->light_set_id = 0;
    a->submit_to_sorter(&sorter, &view, 1);
    b->submit_to_sorter(&sorter, &view, 1);
    const DrawOrderBucket* bucket = sorter.bucket(0);
    ASSERT_NE(bucket, nullptr);
    ASSERT_EQ(bucket->entry_count, 1);
    EXPECT_EQ(sorter.material_records(), 1);
    EXPECT_EQ(a->sort_slot_ids[0], b->sort_slot_ids[0]);
    // Runs hang on the entry in the order they were submitted: the single triangle of `a`, then
    // the two of `b`.
    const IndexedRun* first = bucket->entries[0].indexed_runs;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->index_buffer, a->index_buffer);
    EXPECT_EQ(first->next->index_buffer, b->index_buffer);
    EXPECT_EQ(first->next->primitive_count, 2);
    // A different colour is another material and another entry.
    b->materials[0].diffuse = ColorBGRA{1, 2, 3, 255};
    b->submit_to_sorter(&sorter, &view, 1);
    EXPECT_EQ(sorter.bucket(0)->entry_count, 2);
    release(a);
    release(b);
}

TEST_F(SorterTest, SubmissionSkipsPassesWithNothingToDraw) {
    Plane* mesh = mesh_of({0}, 1);
    mesh->update_all_opaque();
    // With its one material opaque, the mesh has nothing for passes 2 and 3. The bucket total
    // staying at 0 shows that submission stops before it selects a bucket.
    mesh->submit_to_sorter(&sorter, &view, 2);
    EXPECT_EQ(sorter.bucket_total(), 0) << "no bucket selected";
    mesh->submit_to_sorter(&sorter, &view, 3);
    EXPECT_EQ(sorter.bucket_total(), 0);
    release(mesh);
}

TEST_F(SorterTest, FiveMaterialsKeepTheirIdsInABlock) {
    Plane* mesh = mesh_of({0, 1, 2, 3, 4}, 5);
    for (i32 m = 0; m < 5; ++m) mesh->materials[m].power = float(m);
    mesh->submit_to_sorter(&sorter, &view, 1);
    ASSERT_NE(mesh->sort_slots, nullptr);
    // Five ids are kept in a separate block. Holding its address shows that the second submission
    // writes to the same block and does not make another.
    u32* block = mesh->sort_slots;
    for (i32 m = 0; m < 5; ++m) EXPECT_NE(block[m], 0u);
    mesh->submit_to_sorter(&sorter, &view, 1);
    EXPECT_EQ(mesh->sort_slots, block) << "reused";
    EXPECT_EQ(sorter.material_records(), 5);
    release(mesh);
}

TEST_F(SorterTest, ActorMeshesGoToTheirOwnersBucket) {
    struct KindedObject : Object {};
    Actor actor;
    actor.init();
    KindedObject object;
    Plane mesh;
    mesh.owner_kind = MESH_OWNER_ACTOR;
    mesh.owner = &actor;
    struct Case {
        bool has_object;
        i32 kind;
        i32 bucket;
    } cases[] = {{true, 3, 14}, {true, 0, 4}, {false, 0, 4}};
    // An actor's mesh takes its bucket from the object that owns the actor: kind 3 gives 14, while
    // kind 0 and no object at all both give 4.
    for (const Case& c : cases) {
        object.kind = c.kind;
        actor.owner = c.has_object ? &object : nullptr;
        EXPECT_EQ(mesh.sorter_bucket(), c.bucket);
    }
    actor.owner = nullptr;
    mesh.owner = nullptr;
    mesh.owner_kind = MESH_OWNER_PARTICLES;
    EXPECT_EQ(mesh.sorter_bucket(), 7);
    actor.free();
}

TEST_F(SorterTest, DynamicLinesAreRunsOfOnePrimitive) {
    Plane* mesh = mesh_of({0}, 1, 1);
    // Slot 0 holds the triangle, so room is added for two lines in slots 1 and 2, joining vertices
    // 0 to 1 and 1 to 2.
    mesh->reserve_triangles(2, 0);
    mesh->set_line(1, 0, 0, 1);
    mesh->set_line(2, 0, 1, 2);
    mesh->has_lines = 1;
    mesh->submit_to_sorter(&sorter, &view, 1);
    const DrawOrderBucket* bucket = sorter.bucket(0);
    ASSERT_EQ(bucket->entry_count, 2) << "a triangle entry and a line entry";
    // Which of the two entries comes first is not part of this test, so the line entry is picked
    // out by its primitive kind.
    const DrawOrderEntry& lines = bucket->entries[0].key.primitive_kind == 2 ? bucket->entries[0] : bucket->entries[1];
    ASSERT_NE(lines.indexed_runs, nullptr);
    ASSERT_NE(lines.indexed_runs->next, nullptr);
    EXPECT_EQ(lines.indexed_runs->primitive_count, 1);
    EXPECT_EQ(lines.indexed_runs->next->primitive_count, 1);
    release(mesh);
}

TEST_F(SorterTest, LongTriangleListsAreCutIntoRuns) {
    // 16383 is the largest multiple of 3 below 16384, so the cuts fall between triangles and do
    // not split one. Two such runs leave 40000 - 32766 = 7234 indices for the last.
    std::vector<u16> indices(40000, 0);
    Vertex1 vertices[100] = {};
    open(0, 0, 1);
    SceneGroup::submit_triangles(&sorter, nullptr, 0, vertices, indices.data(), 100, 40000);
    std::vector<i32> lengths;
    for (const IndexedRun* r = sorter.current()->indexed_runs; r; r = r->next) lengths.push_back(r->index_count);
    EXPECT_EQ(lengths, (std::vector<i32>{16383, 16383, 7234}));
}

TEST_F(SorterTest, AViewWithASorterDrawsItsGroupsThroughIt) {
    view.enable_sorter(1);
    ASSERT_NE(view.sorter, nullptr);
    DrawOrderSorter* made = view.sorter;
    view.enable_sorter(1);
    EXPECT_EQ(view.sorter, made) << "a second switch-on changes nothing";
    // Two groups whose meshes have equal materials: one entry, two runs.
    for (i32 i = 0; i < 2; ++i) {
        SceneGroup* g = scene.add_group();
        const Box3 box = {{-50, -50, -5}, {50, 50, 5}};
        g->init(&box);
        const Sphere everywhere = {{0, 0, 0}, 0};
        g->set_mesh(mesh_of({0}, 1), &everywhere);
    }
    scene.build_index();
    scene.collect_visible(&view);
    // Both groups must be visible before anything is drawn, or the draw counts below would say
    // nothing about the sorter.
    ASSERT_EQ(scene.visible_count, 2);
    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    plat::d3d_reset_log();
    view.render_scene();
    EXPECT_EQ(plat::d3d_draw_count(), 2u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetMaterial), 1u) << "one sorter entry";
    // Cleared so that the next count belongs to scene.draw() alone.
    plat::d3d_reset_log();
    scene.draw(&view);
    sys3d.device->EndScene();
    EXPECT_EQ(plat::d3d_draw_count(), 0u) << "the direct pass leaves out what the sorter drew";
    view.enable_sorter(0);
    EXPECT_EQ(view.sorter, nullptr);
    view.enable_sorter(0);
}

// The sorter on a device with vertex shaders.
class ShaderSorterTest : public SorterTest {
protected:
    // Puts sample shaders into the test's temporary directory and selects caps with shader
    // support, through the base fixture's hook, so that the inherited SetUp serves shader tests
    // unchanged.
    void prepare_device() override {
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    }
};

TEST_F(ShaderSorterTest, SkinnedRunsLoadTheirNodesAsBones) {
    VertexShaderSet* set = sys3d.vertex_shader_set;
    ASSERT_NE(set, nullptr);
    // Any value other than 1 would do: it makes the reset to 1 visible after the draw.
    set->scatter.scatter_scale = 5;
    // More nodes than one load takes, each told apart by its translation.
    constexpr i32 kNodes = 30;
    std::vector<TransformNode> bones(kNodes);
    for (i32 i = 0; i < kNodes; ++i) {
        // An identity matrix moved by (i + 1, 0, -(i + 1)). Counting from 1 means that even node 0
        // differs from a register left at zero.
        bones[i].world = D3DMATRIX{};
        bones[i].world._11 = bones[i].world._22 = bones[i].world._33 = bones[i].world._44 = 1;
        bones[i].world._41 = float(i + 1);
        bones[i].world._43 = -float(i + 1);
    }
    Material m;
    m.init();
    const i32 id = sorter.find_material(0, &m);
    m.release_textures();
    const VertexFormatInfo* format = vertex_format_info(7);
    ASSERT_NE(format, nullptr);
    std::vector<u8> vertices(3 * format->size, 0);
    static const u16 indices[3] = {0, 1, 2};
    sorter.select_bucket(0);
    // open() would fix the second key field at 1, but these vertices are of format 7, so the key
    // is filled in by hand.
    sorter.entry_key()->set(0, 7, 0, id, 4);
    sorter.begin_entry();
    sorter.add_indexed(
        vertices.data(), indices,
        {.vertex_count = 3, .end = 3, .end_index = 3, .primitives = 1, .nodes = bones.data(), .node_count = kNodes});

    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    plat::d3d_reset_log();
    sorter.draw(&scene, &view, 1);
    sys3d.device->EndScene();
    EXPECT_EQ(plat::d3d_draw_count(), 1u);
    EXPECT_EQ(plat::d3d_draw(0)->world[0]._41, 0.0f) << "the bones place the run, not node 0";
    EXPECT_EQ(set->scatter.scatter_scale, 1.0f) << "the handed-over material resets the scatter scale";
    const VertexShaderVariant* variant = set->current_variant();
    ASSERT_NE(variant, nullptr) << "the commit chose the skinned variant";
    const i32 first = variant->registers[VSC_HARDWARE_BONE_MATRIX];
    ASSERT_GE(first, 0);
    // Three registers per node: the transposed rows, so the translation is
    // the fourth value of each; nodes 0, 23 (end of the first load) and 29.
    for (i32 node : {0, 23, 29}) {
        SCOPED_TRACE(node);
        float rows[3][4];
        // Node n starts 3n registers after the first, so node 29 is read from first + 87. A
        // register holds four floats, so three of them fill the 3 by 4 array.
        ASSERT_EQ(sys3d.device->GetVertexShaderConstantF(UINT(first + 3 * node), &rows[0][0], 3), D3D_OK);
        EXPECT_EQ(rows[0][3], float(node + 1));
        EXPECT_EQ(rows[1][3], 0.0f);
        EXPECT_EQ(rows[2][3], -float(node + 1));
        EXPECT_EQ(rows[0][0], 1.0f);
    }
}

}  // namespace
