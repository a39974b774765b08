/*
 * Checks the storage rules of a mesh by calling its methods and then reading its fields directly.
 * Most tests use a small owner that allocates a kind-1 mesh with one node and frees it when the
 * test ends; meshes that share or borrow data are built by hand beside it. The checks follow a
 * mesh from allocation and growth through writing primitives, sorting them by material and
 * invalidating, to clearing and freeing. Sorting builds per-material tables which a later
 * invalidation can drop, so the order of those calls matters.
 */
#include "engine/scene/plane.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/mem.h"
#include "engine/scene/view.h"

namespace {

// A kind-1 mesh with one node; freed at the end of the test.
struct Kind1Mesh {
    Plane p{1, 0};
    // The last argument asks for one node of the mesh's own. With the default zeros no vertex,
    // triangle or material array is allocated, so a test can watch the first reserve create it.
    Kind1Mesh(i32 vertices = 0, i32 triangles = 0, i32 materials = 0) { p.alloc(vertices, triangles, materials, 1); }
    ~Kind1Mesh() { p.free(); }
    Plane* operator->() { return &p; }
};

// Copies exactly triangle_count entries, so spare capacity behind the used primitives never enters
// a comparison.
std::vector<u16> materials_of(const Plane& p) {
    return std::vector<u16>(p.triangle_materials, p.triangle_materials + p.triangle_count);
}

}  // namespace

TEST(Plane, AllocSetsUpAnEmptyMesh) {
    Kind1Mesh m;
    EXPECT_EQ(m->node_count, 1);
    EXPECT_EQ(m->owns_nodes, 1);
    // The scale and unscale nodes come with the first scaled bone.
    EXPECT_EQ(m->scale_nodes, nullptr);
    EXPECT_EQ(m->unscale_nodes, nullptr);
    EXPECT_EQ(m->vertex_count, 0);
    EXPECT_EQ(m->vertex_capacity, 0);
    EXPECT_EQ(m->triangle_capacity, 0);
    EXPECT_EQ(m->material_capacity, 0);
    EXPECT_EQ(m->vertices[0], nullptr);
    EXPECT_EQ(m->color.color_bgra_to_argb(), 0xFFFFFFFFu);
    EXPECT_EQ(m->all_opaque, 0xFF);
    EXPECT_EQ(m->detail_levels[0], 1);
    EXPECT_EQ(m->detail_levels[1], 0);
    EXPECT_EQ(m->reflection_thresholds[0], 1);
    EXPECT_EQ(m->listener.callback, &Plane::on_device_event);
    EXPECT_EQ(m->listener.user, &m.p);
    EXPECT_EQ(m->reserve_vertices(4, 31), 0);
    // The capacity is the need plus the extra: 0 used + 4 new + 31 spare = 35.
    EXPECT_EQ(m->vertex_capacity, 35);
}

TEST(Plane, ReservesGrowToTheNeedPlusTheExtra) {
    Kind1Mesh m;
    // A reserve returns the index of the first new element, which is the old count, and raises the
    // count at once. The caller has to fill the elements from there on.
    EXPECT_EQ(m->reserve_vertices(10, 31), 0);
    EXPECT_EQ(m->vertex_count, 10);
    EXPECT_EQ(m->vertex_capacity, 41);
    void* array = m->vertices[0];
    EXPECT_EQ(m->reserve_vertices(5, 31), 10);
    EXPECT_EQ(m->vertex_capacity, 41);
    EXPECT_EQ(m->vertices[0], array) << "a reserve that fits keeps the array";
    // 15 + 30 = 45 no longer fits in 41, so the array grows to 45 + 31 = 76. The extra is added to
    // the new need, not to the old capacity.
    EXPECT_EQ(m->reserve_vertices(30, 31), 15);
    EXPECT_EQ(m->vertex_capacity, 76);

    EXPECT_EQ(m->reserve_triangles(3, 7), 0);
    EXPECT_EQ(m->triangle_capacity, 10);
    // 3 + 7 fills the capacity of 10 exactly, which still counts as fitting.
    EXPECT_EQ(m->reserve_triangles(7, 7), 3);
    EXPECT_EQ(m->triangle_capacity, 10);

    // Allocation leaves the same kind of slack: 6 + 31 vertices, 2 + 7 triangles and 3 + 1
    // materials.
    Kind1Mesh filled(6, 2, 3);
    EXPECT_EQ(filled->vertex_capacity, 37);
    EXPECT_EQ(filled->triangle_capacity, 9);
    EXPECT_EQ(filled->material_capacity, 4);
    EXPECT_EQ(filled->material_count, 3);
}

TEST(Plane, NewMaterialsStartFresh) {
    Kind1Mesh m;
    EXPECT_EQ(m->reserve_materials(1), 0);
    EXPECT_EQ(m->material_capacity, 2);
    // This reference is read only before the arrays grow. The checks after the growth go through
    // the mesh again, because growing may move the materials.
    const Material& mat = m->materials[0];
    EXPECT_EQ(mat.color.color_bgra_to_argb(), 0xFFFFFFFFu);
    EXPECT_EQ(mat.pass, 1);
    EXPECT_EQ(m->reflection_stages[0], 0xFFFFFFFFu);
    const D3DMATRIX& t = m->material_matrices[0];
    // An identity matrix has a diagonal sum of 4; the sum after it samples three entries that must
    // be zero.
    EXPECT_EQ(t._11 + t._22 + t._33 + t._44, 4.0f);
    EXPECT_EQ(t._12 + t._41 + t._43, 0.0f);

    // The second fits in the spare slot; the third grows the arrays.
    m->materials[0].pass = 2;
    EXPECT_EQ(m->reserve_materials(1), 1);
    EXPECT_EQ(m->material_capacity, 2);
    EXPECT_EQ(m->reserve_materials(1), 2);
    EXPECT_EQ(m->material_capacity, 4);
    EXPECT_EQ(m->materials[0].pass, 2) << "growing keeps the old materials";
    EXPECT_EQ(m->reflection_stages[2], 0xFFFFFFFFu);
}

TEST(Plane, DrawOrderIdsMoveToABlockPastFourMaterials) {
    Kind1Mesh m(0, 0, 3);
    EXPECT_EQ(m->sort_slots, nullptr);
    m->sort_slots_ready = 1;
    m->sort_slot_ids[0] = 5;
    m->sort_slot_ids[1] = 6;
    m->sort_slot_ids[2] = 7;
    m->reserve_materials(1);
    EXPECT_EQ(m->sort_slots, nullptr) << "four ids fit in the mesh";
    EXPECT_EQ(m->sort_slot_ids[3], 0u);
    // 4 + 2 = 6 ids exceed the four places inside the mesh. The ids move to a separate block, the
    // three set above keep their values and the new ones start at zero.
    m->reserve_materials(2);
    ASSERT_NE(m->sort_slots, nullptr);
    EXPECT_EQ(std::vector<u32>(m->sort_slots, m->sort_slots + 6), (std::vector<u32>{5, 6, 7, 0, 0, 0}));
    // A value written only to the block shows that the next growth, to nine ids, copies from the
    // block and not from the four places in the mesh.
    m->sort_slots[5] = 9;
    m->reserve_materials(3);
    EXPECT_EQ(m->sort_slots[5], 9u);
    EXPECT_EQ(m->sort_slots[8], 0u);
}

TEST(Plane, VertexArrayAndSizeByKind) {
    struct Case {
        u8 kind;
        i32 size;
    };
    // Each kind keeps its vertices in the slot kind - 1 and has its own vertex size in bytes.
    for (Case c : {Case{1, 36}, Case{4, 24}, Case{6, 20}, Case{7, 72}, Case{9, 56}}) {
        Plane p(c.kind, 0);
        p.alloc(3, 0, 0, 1);
        i32 size = -1;
        EXPECT_EQ(p.get_vertices(&size), p.vertices[c.kind - 1]);
        EXPECT_NE(p.vertices[c.kind - 1], nullptr);
        EXPECT_EQ(size, c.size) << int(c.kind);
        p.free();
    }
    // Kind 0 has no slot, since kind - 1 would be -1. It must answer null and write a size of 0
    // even though three vertices were asked for.
    Plane screen(0, 0);
    screen.alloc(3, 0, 0, 1);
    i32 size = -1;
    EXPECT_EQ(screen.get_vertices(&size), nullptr);
    EXPECT_EQ(size, 0);
    screen.free();

    // The copy is never allocated: it hands out the array of its source, which must therefore
    // outlive it. The size pointer may be null.
    Kind1Mesh source(4);
    Plane copy(1, 0);
    copy.shared = 1;
    copy.source = &source.p;
    EXPECT_EQ(copy.get_vertices(nullptr), source->vertices[0]);
}

TEST(Plane, PrimitivesStoreTheirIndices) {
    Kind1Mesh m(8, 3, 1);
    m->set_triangle(0, 0, 1, 2, 3);
    EXPECT_EQ(m->has_lines, 0);
    m->set_line(1, 0, 3, 7);
    m->set_point(2, 0, 5);
    // Every primitive takes three index entries whatever its type, so primitive t starts at 3 * t.
    // A line leaves one entry and a point two entries at 0xFFFF.
    std::vector<u16> got(m->indices, m->indices + 9);
    EXPECT_EQ(got, (std::vector<u16>{1, 2, 3, 3, 7, 0xFFFF, 5, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(m->has_lines, 1);
}

TEST(Plane, HasPassByMaterials) {
    // Without materials a mesh that has primitives counts as pass 1; an empty one belongs to no
    // pass.
    Kind1Mesh bare(3, 1, 0);
    EXPECT_TRUE(bare->has_pass(1));
    EXPECT_FALSE(bare->has_pass(2));
    Kind1Mesh empty;
    EXPECT_FALSE(empty->has_pass(1));

    Kind1Mesh m(3, 1, 1);
    m->materials[0].material_flags = Material::MATERIAL_TRANSLUCENT;
    EXPECT_TRUE(m->has_pass(1));
    EXPECT_FALSE(m->has_pass(2));
    EXPECT_TRUE(m->has_pass(3)) << "a translucent material also draws in the glow pass";
    m->materials[0].material_flags = 0;
    EXPECT_FALSE(m->has_pass(3));
    m->materials[0].pass = 2;
    EXPECT_FALSE(m->has_pass(1));
    EXPECT_TRUE(m->has_pass(2));
}

TEST(Plane, InvalidateBits) {
    Kind1Mesh m(3, 2, 2);
    m->set_triangle(0, 1, 0, 1, 2);
    m->set_triangle(1, 0, 0, 1, 2);
    m->sort_triangles_by_material(1);
    ASSERT_NE(m->material_ends, nullptr);
    // The setup calls may have marked the mesh already, so both marks are cleared to see what
    // invalidate adds.
    m->changed = 0;
    m->dirty = 0;

    m->invalidate(1);
    EXPECT_EQ(m->changed, 1);
    EXPECT_EQ(m->dirty, 1u);
    EXPECT_NE(m->material_ends, nullptr);
    EXPECT_NE(m->material_vertex_ranges, nullptr);

    // Dirty bits add up, 1 | 4 = 5, until someone clears them. Bit 4 also frees both sort tables,
    // so a caller that needs them must sort again.
    m->invalidate(4);
    EXPECT_EQ(m->dirty, 5u);
    EXPECT_EQ(m->material_ends, nullptr);
    EXPECT_EQ(m->material_vertex_ranges, nullptr);

    m->changed = 0;
    m->invalidate(0x100);
    EXPECT_EQ(m->changed, 0) << "only the three change bits mark the mesh changed";
}

TEST(Plane, SortByMaterialIsStableWithinAMaterial) {
    Kind1Mesh m(10, 6, 3);
    // (material, first index) per primitive; the first index tells them apart.
    const u16 input[6][2] = {{2, 0}, {0, 1}, {2, 2}, {1, 3}, {0, 4}, {2, 5}};
    for (int t = 0; t < 6; t++) m->set_triangle(t, input[t][0], input[t][1], u16(input[t][1] + 1), 9);
    m->set_point(5, 2, 5);  // its 0xFFFF entries must not widen the range
    m->sort_triangles_by_material(1);

    EXPECT_EQ(materials_of(m.p), (std::vector<u16>{0, 0, 1, 2, 2, 2}));
    std::vector<u16> firsts;
    for (int t = 0; t < 6; t++) firsts.push_back(m->indices[t * 3]);
    // Material 0 owned primitives 1 and 4, material 1 owned 3, and material 2 owned 0, 2 and 5;
    // within each material the old order stays.
    EXPECT_EQ(firsts, (std::vector<u16>{1, 4, 3, 0, 2, 5}));
    EXPECT_EQ(m->triangle_capacity, 6) << "sorting trims the spare primitives";
    ASSERT_NE(m->material_ends, nullptr);
    // Each entry is the index just past the material's last primitive: 2 of material 0, then 1 of
    // material 1, then 3 of material 2.
    EXPECT_EQ(std::vector<u16>(m->material_ends, m->material_ends + 3), (std::vector<u16>{2, 3, 6}));
    ASSERT_NE(m->material_vertex_ranges, nullptr);
    // Material 0 uses the vertices 1, 2, 9 and 4, 5, 9, so its range is 1 to 9 with both ends
    // included.
    EXPECT_EQ(m->material_vertex_ranges[0].low, 1);
    EXPECT_EQ(m->material_vertex_ranges[0].high, 9);
    EXPECT_EQ(m->material_vertex_ranges[2].low, 0);
    EXPECT_EQ(m->material_vertex_ranges[2].high, 9);
}

TEST(Plane, SortWithoutReorderOnlyMarksTheEnds) {
    Kind1Mesh m(6, 4, 3);
    const u16 mats[4] = {0, 0, 2, 2};
    for (int t = 0; t < 4; t++) m->set_triangle(t, mats[t], u16(t), u16(t + 1), u16(t + 2));
    u16* before = m->indices;
    m->sort_triangles_by_material(0);
    EXPECT_EQ(m->indices, before);
    EXPECT_EQ(m->triangle_capacity, 11);
    // Material 1 has no primitives, so its end stays 0 instead of repeating the 2 before it. An
    // entry alone does not tell where the next run starts.
    EXPECT_EQ(std::vector<u16>(m->material_ends, m->material_ends + 3), (std::vector<u16>{2, 0, 4}));
    // A material without primitives keeps the start values.
    EXPECT_EQ(m->material_vertex_ranges[1].low, 5);
    // The start values are the last vertex, 6 - 1 = 5, as low and 0 as high. Low above high marks
    // a range that nothing has widened.
    EXPECT_EQ(m->material_vertex_ranges[1].high, 0);
    EXPECT_EQ(m->material_vertex_ranges[2].low, 2);
    EXPECT_EQ(m->material_vertex_ranges[2].high, 5);

    // One material: the tables go and the list is drawn whole.
    Kind1Mesh one(3, 2, 1);
    one->set_triangle(0, 0, 0, 1, 2);
    one->set_triangle(1, 0, 0, 1, 2);
    // A table placed by hand shows that the sort frees an existing one. It comes from the tracked
    // heap because the mesh is the one to release it.
    one->material_ends = static_cast<u16*>(MEM_ALLOC(8));
    one->sort_triangles_by_material(1);
    EXPECT_EQ(one->material_ends, nullptr);
}

TEST(Plane, SortKeepsPrimitivesOfUnknownMaterialsLast) {
    Kind1Mesh m(3, 3, 2);
    m->set_triangle(0, 7, 0, 1, 2);
    m->set_triangle(1, 1, 0, 1, 2);
    m->set_triangle(2, 0, 0, 1, 2);
    m->sort_triangles_by_material(1);
    EXPECT_EQ(materials_of(m.p), (std::vector<u16>{0, 1, 7}));
    // Material 7 lies outside the two materials, so its primitive sits behind the last end: the
    // table covers 2 of the 3 primitives.
    EXPECT_EQ(std::vector<u16>(m->material_ends, m->material_ends + 2), (std::vector<u16>{1, 2}));
}

TEST(Plane, ReadinessAndDetailFilter) {
    Kind1Mesh empty;
    EXPECT_FALSE(empty->is_ready());
    Kind1Mesh no_primitives(3);
    EXPECT_FALSE(no_primitives->is_ready());
    Kind1Mesh m(3, 1, 1);
    EXPECT_TRUE(m->is_ready());
    Plane copy(1, 0);
    copy.shared = 1;
    copy.source = &empty.p;
    EXPECT_FALSE(copy.is_ready()) << "a shared copy answers for its source";
    copy.source = &m.p;
    EXPECT_TRUE(copy.is_ready());

    View view{};
    // A level passes when it reaches the threshold of the same index, and only a threshold above
    // zero counts. With thresholds 3, 0 the levels 2, 9 fail: 2 is too low and the 9 meets a
    // threshold that is off.
    struct Case {
        i32 thresholds[2];
        i32 levels[2];
        bool passes;
    };
    const Case cases[] = {
        {{0, 0}, {5, 5}, false}, {{3, 0}, {3, 0}, true},   {{3, 0}, {2, 9}, false},
        {{0, 4}, {0, 4}, true},  {{-1, 0}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        view.detail_thresholds[0] = c.thresholds[0];
        view.detail_thresholds[1] = c.thresholds[1];
        m->detail_levels[0] = c.levels[0];
        m->detail_levels[1] = c.levels[1];
        EXPECT_EQ(m->passes_detail_filter(&view), c.passes) << c.thresholds[0] << "," << c.thresholds[1];
    }
}

TEST(Plane, ClearKeepsTheArrays) {
    Kind1Mesh m(5, 4, 2);
    m->set_line(0, 0, 1, 2);
    i32 vertex_capacity = m->vertex_capacity, triangle_capacity = m->triangle_capacity;
    // Zeroed first, so that the full mask seen below can only come from clear.
    m->dirty = 0;
    m->clear();
    EXPECT_EQ(m->vertex_count, 0);
    EXPECT_EQ(m->triangle_count, 0);
    EXPECT_EQ(m->material_count, 0);
    EXPECT_EQ(m->has_lines, 0);
    EXPECT_EQ(m->vertex_capacity, vertex_capacity);
    EXPECT_EQ(m->triangle_capacity, triangle_capacity);
    EXPECT_EQ(m->material_capacity, 3);
    EXPECT_EQ(m->dirty, 0xFFFFFFFFu);
    EXPECT_EQ(m->reserve_vertices(4, 31), 0);
    EXPECT_EQ(m->vertex_capacity, vertex_capacity);
}

TEST(Plane, InitLikeTakesTheSettingsOnly) {
    Kind1Mesh m(3, 1, 1);
    // With all bits set in the source, the result shows exactly which ones are carried over: 0xBC
    // of the first byte and 0x03 of the second.
    m->flags_a = 0xFF;
    m->flags_b = 0xFF;
    m->effect_index = 4;
    m->dynamic = 1;
    Plane level;
    level.init_like(&m.p);
    EXPECT_EQ(level.kind, 1);
    EXPECT_EQ(level.dynamic, 1);
    EXPECT_EQ(level.flags_a, 0x04 | 0x08 | 0x10 | 0x20 | 0x80);
    EXPECT_EQ(level.flags_b, 0x03);
    EXPECT_EQ(level.effect_index, 4);
    EXPECT_EQ(level.vertex_count, 0);
    EXPECT_EQ(level.all_opaque, 0xFF);
}

TEST(Plane, LevelMeshBorrowsItsParentsNodes) {
    Kind1Mesh parent(3, 1, 1);
    Plane level(1, 0);
    // The parent has to be set before alloc, which takes the parent's nodes when it is asked for
    // none.
    level.lod_parent = &parent.p;
    level.alloc(3, 1, 1, 0);
    EXPECT_EQ(level.nodes, parent->nodes);
    EXPECT_EQ(level.owns_nodes, 0);
    EXPECT_EQ(level.scale_nodes, nullptr);
    // The level does not own the nodes, so freeing it only drops the pointer; the parent frees
    // them later.
    level.free();
    EXPECT_EQ(level.nodes, nullptr);
    EXPECT_EQ(parent->nodes[0].parent, nullptr) << "the parent's nodes are not touched";
}

// With neither nodes nor a level parent, alloc ends the process with code 254. The statement runs
// in a child process, and its error output must contain the text given last.
TEST(PlaneDeathTest, NodelessMeshWithoutLevelParent) {
    EXPECT_EXIT(
        {
            Plane p(1, 0);
            p.alloc(3, 1, 1, 0);
        },
        ::testing::ExitedWithCode(254), "level parent");
}
