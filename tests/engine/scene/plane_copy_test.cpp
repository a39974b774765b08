/*
 * Exercises what a Plane does with its data apart from drawing: copying, appending, changing
 * vertex kind, building strips, linking shadow meshes, fading and recolouring. The fixture hands
 * out meshes from a fixed array, filled with a counting byte pattern, so that a test can tell by
 * plain byte comparison where data came from. Most checks turn on ownership: a shared copy reads
 * its source through `source` until its first write, then takes arrays of its own. The tracked
 * heap's block count is noted before each test and compared after the meshes are freed, so a test
 * also fails when memory is left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/math/vector.h"
#include "platform/d3dx9math.h"

namespace {

// Where the fields sit in each vertex kind, written out from the layouts
// rather than taken from the engine, so that a wrong offset there shows.
struct Layout {
    // Byte offsets within one vertex, with `size` as the stride. An offset of -1 means the kind
    // has no such field, so test `normal` before using it.
    i32 size, normal, colour, uv;
};
// Kinds 5 and 7 are both 72 bytes long but place their fields differently, so equal size does not
// mean equal layout. An unlisted kind gives size 0 and no fields.
Layout layout(i32 kind) {
    switch (kind) {
    case 1: return {36, 12, 24, 28};
    case 2: return {68, 12, 24, 28};
    case 4: return {24, -1, 12, 16};
    case 5: return {72, 12, 24, 28};
    case 7: return {72, 24, 60, 64};
    case 8: return {40, 16, 28, 32};
    case 9: return {56, 12, 24, 28};
    default: return {0, -1, -1, -1};
    }
}

// Copies the bytes out because the vertex is only a byte pointer here, with no float type or
// alignment promised. The range may span several fields: five floats at offset 36 of kind 9 end
// exactly at its 56 bytes.
std::vector<float> floats_at(const void* vertex, i32 offset, i32 n) {
    std::vector<float> out(static_cast<size_t>(n));
    std::memcpy(out.data(), static_cast<const u8*>(vertex) + offset, size_t(n) * 4);
    return out;
}
// Writes as many floats as the list holds, with no check against the vertex size. Six floats at
// offset 0 of kind 1 fill the position and the normal after it.
void put_floats(void* vertex, i32 offset, std::vector<float> values) {
    std::memcpy(static_cast<u8*>(vertex) + offset, values.data(), values.size() * 4);
}
u32 u32_at(const void* vertex, i32 offset) {
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(vertex) + offset, 4);
    return v;
}
u8* vertex_at(Plane* p, i32 n) {
    i32 size = 0;
    return static_cast<u8*>(p->get_vertices(&size)) + n * size;
}

// Every test gives back each block it took from the tracked heap; the
// meshes it uses are freed first.
class PlaneCopyTest : public ::testing::Test {
protected:
    // The fixture's meshes are already constructed here, so the count is the level to which the
    // heap must return.
    void SetUp() override { blocks = mem.block_count(); }
    void TearDown() override {
        // Goes over all sixteen entries, including ones never handed out and ones a test has
        // already freed, so free() has to accept both.
        for (Plane& p : meshes) p.free();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    // A mesh of `kind` with one node, vertices whose bytes count up from
    // `seed`, triangles over them and materials with distinct diffuse colours.
    Plane* make(u8 kind, i32 vertex_n, i32 triangle_n, i32 material_n, u8 seed = 1) {
        // Entries are not reused, even after a test frees one, and there is no bounds check. A
        // loop that makes a mesh per case uses one entry each time: the conversion table's 13
        // cases take 13 of the 16.
        Plane* p = &meshes[used++];
        p->init(kind, 0);
        p->alloc(vertex_n, triangle_n, material_n, 1);
        i32 size = 0;
        u8* bytes = static_cast<u8*>(p->get_vertices(&size));
        // The pattern wraps at 256. Byte b of vertex v is seed + v * size + b, which the vertex
        // colour test uses to predict the old alpha.
        for (i32 i = 0; i < vertex_n * size; i++) bytes[i] = u8(seed + i);
        // The index test on material_n avoids a remainder by zero for meshes without materials.
        // Corners wrap around the vertices: with three vertices, triangle 1 is (1, 2, 0).
        // Triangles need at least one vertex.
        for (i32 t = 0; t < triangle_n; t++)
            p->set_triangle(t, material_n ? t % material_n : 0, u16(t % vertex_n), u16((t + 1) % vertex_n),
                            u16((t + 2) % vertex_n));
        // The seed sets the colour apart between meshes and m within one: seed 1 gives 0xFF000010,
        // 0xFF000011 and so on. Seeds next to each other stay distinct up to 16 materials.
        for (i32 m = 0; m < material_n; m++) {
            ColorBGRA c;
            c.color_bgra_from_argb(0xFF000000u | u32(seed * 16 + m));
            p->materials[m].set_diffuse(c);
        }
        p->invalidate(Plane::CHANGE_ALL);
        return p;
    }
    // A mesh set up without alloc, so it has no nodes, vertices or materials. It serves as the
    // target of a copy, or as an empty source.
    Plane* blank() {
        Plane* p = &meshes[used++];
        p->init(0, 0);
        return p;
    }

    // Members are destroyed in reverse order of declaration, so this has to stay above `meshes`.
    TransformNode outside;  // outlives the meshes, whose nodes may hang below it
    Plane meshes[16];
    i32 used = 0;
    i32 blocks = 0;
};

// Compares bytes and not floats, because the counting pattern need not form ordinary numbers and a
// NaN would not equal itself.
bool same_bytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Copies

TEST_F(PlaneCopyTest, CopyWithoutSharingOwnsEveryArray) {
    Plane* m = make(1, 5, 3, 2);
    // Turns triangle 2 into a line of material 1 between vertices 4 and 0, so the copy has a line
    // flag to carry over.
    m->set_line(2, 1, 4, 0);
    // A strip of two triangles takes 2 + 2 = 4 indices. The call returns the position of the first
    // one.
    i32 at = m->reserve_strip(1, 2);
    for (i32 i = 0; i < 4; i++) m->strip_indices[at + i] = u16(20 + i);
    // Sorting is what fills `material_ends`; without it the copy would have no such table to
    // duplicate.
    m->sort_triangles_by_material(1);
    ASSERT_NE(m->material_ends, nullptr);

    Plane* c = blank();
    c->copy_from(m, 0);
    EXPECT_EQ(c->shared, 0);
    // The source is remembered even when nothing is shared, so `source` alone does not tell
    // whether a mesh owns its arrays; `shared` does.
    EXPECT_EQ(c->source, m);
    ASSERT_EQ(c->vertex_count, 5);
    ASSERT_EQ(c->triangle_count, 3);
    EXPECT_NE(c->vertices[0], m->vertices[0]);
    EXPECT_TRUE(same_bytes(c->vertices[0], m->vertices[0], 5 * 36));
    EXPECT_NE(c->indices, m->indices);
    // Each triangle has three 16-bit indices, hence 6 bytes, and one 16-bit material number.
    EXPECT_TRUE(same_bytes(c->indices, m->indices, 3 * 6));
    EXPECT_TRUE(same_bytes(c->triangle_materials, m->triangle_materials, 3 * 2));
    EXPECT_EQ(c->has_lines, 1);
    ASSERT_EQ(c->material_count, 2);
    for (i32 i = 0; i < 2; i++) EXPECT_TRUE(c->materials[i].equals(&m->materials[i])) << i;
    ASSERT_NE(c->strip_indices, nullptr);
    EXPECT_NE(c->strip_indices, m->strip_indices);
    EXPECT_EQ(c->has_strips, 1);
    EXPECT_EQ(c->strip_lengths[1], 2);
    EXPECT_EQ(c->strip_index_count, 4);
    EXPECT_TRUE(same_bytes(c->strip_indices, m->strip_indices, 4 * 2));
    ASSERT_NE(c->material_ends, nullptr);
    EXPECT_NE(c->material_ends, m->material_ends);
    EXPECT_TRUE(same_bytes(c->material_ends, m->material_ends, 2 * 2));
    EXPECT_EQ(c->all_opaque, 0xFF);

    // The source's first float is made of the pattern bytes 1 to 4, so it cannot be 9 by chance.
    put_floats(vertex_at(c, 0), 0, {9, 9, 9});
    EXPECT_NE(floats_at(vertex_at(m, 0), 0, 1)[0], 9.0f) << "the copy wrote into its source";
}

TEST_F(PlaneCopyTest, SharedCopyReadsItsSourceUntilItFirstWrites) {
    // Kind k keeps its vertices in slot k - 1, so this mesh of kind 2 uses vertices[1].
    Plane* m = make(2, 12, 4, 1);
    Plane* c = blank();
    c->copy_from(m, 1);
    EXPECT_EQ(c->shared, 1);
    // While sharing, the copy's own count and array stay empty; get_vertices is the way to the
    // data, as it looks through to the source.
    EXPECT_EQ(c->vertex_count, 0);
    EXPECT_EQ(c->vertices[1], nullptr);
    i32 size = 0;
    EXPECT_EQ(c->get_vertices(&size), m->vertices[1]);
    EXPECT_EQ(size, 68);
    EXPECT_EQ(c->material_count, 1);
    // Materials belong to the copy even while geometry is shared, so they can be changed without
    // ending the sharing.
    EXPECT_NE(c->materials, m->materials);

    // The first write makes the copy fetch all its source's arrays before it changes triangle 0.
    // Otherwise it would have nothing to change, or would change the source.
    c->set_triangle(0, 0, 7, 8, 9);
    EXPECT_EQ(c->shared, 0);
    ASSERT_EQ(c->vertex_count, 12);
    ASSERT_NE(c->vertices[1], nullptr);
    EXPECT_NE(c->vertices[1], m->vertices[1]);
    EXPECT_TRUE(same_bytes(c->vertices[1], m->vertices[1], 12 * 68));
    ASSERT_EQ(c->triangle_count, 4);
    EXPECT_EQ(std::vector<u16>(c->indices, c->indices + 3), (std::vector<u16>{7, 8, 9}));
    EXPECT_EQ(std::vector<u16>(m->indices, m->indices + 3), (std::vector<u16>{0, 1, 2}));
    // Triangles 1 to 3 come over unchanged: skip three indices, then compare 3 * 6 bytes.
    EXPECT_TRUE(same_bytes(c->indices + 3, m->indices + 3, 3 * 6));
    EXPECT_EQ(c->restore_arrays(), 0) << "a mesh with its own data has nothing to restore";

    // A reserve on a shared copy appends after the source's vertices.
    Plane* d = blank();
    d->copy_from(m, 1);
    // Returns the index of the first new vertex. It is 12 and not 0 because the source's vertices
    // were brought over before the two were added.
    EXPECT_EQ(d->reserve_vertices(2, 0), 12);
    EXPECT_EQ(d->vertex_count, 14);
    EXPECT_TRUE(same_bytes(d->vertices[1], m->vertices[1], 12 * 68));
}

TEST_F(PlaneCopyTest, CopyOfACopyTakesGeometryFromTheFirstAndMaterialsFromTheCopy) {
    Plane* m = make(1, 4, 2, 2);
    Plane* c = blank();
    c->copy_from(m, 1);
    ColorBGRA red;
    red.color_bgra_from_argb(0xFFFF0000u);
    // Makes the middle copy differ from the first mesh in one material, so the checks below can
    // tell which of the two a value came from.
    c->materials[1].set_diffuse(red);

    for (i32 share : {0, 1}) {
        SCOPED_TRACE(share);
        Plane* d = blank();
        d->copy_from(c, share);
        // The source is the mesh that has the data, not the copy in between, so chains of copies
        // do not grow longer.
        EXPECT_EQ(d->source, m);
        EXPECT_TRUE(d->materials[1].equals(&c->materials[1]));
        EXPECT_FALSE(d->materials[1].equals(&m->materials[1]));
        EXPECT_TRUE(same_bytes(d->get_vertices(nullptr), m->vertices[0], 4 * 36));
    }

    // Taking another mesh's materials replaces them all.
    Plane* e = make(1, 1, 1, 3, 9);
    // The target goes from three materials to two, so the old ones are replaced and not merged or
    // added to.
    e->copy_materials(c);
    ASSERT_EQ(e->material_count, 2);
    EXPECT_TRUE(e->materials[0].equals(&c->materials[0]));
    EXPECT_TRUE(e->materials[1].equals(&c->materials[1]));
}

TEST_F(PlaneCopyTest, RestoreFromASourceWithoutNodesLeavesAnEmptyMesh) {
    Plane* empty = blank();
    Plane* c = blank();
    // Set up by hand because copy_from does not leave this state: given a source without nodes, it
    // ends with `shared` at 0, as the second half shows.
    c->init(1, 0);
    c->shared = 1;
    c->source = empty;
    EXPECT_EQ(c->restore_arrays(), 0);
    EXPECT_EQ(c->shared, 0);
    EXPECT_EQ(c->vertex_count, 0);
    EXPECT_EQ(c->vertices[0], nullptr);

    // Copying a mesh without nodes gives an empty mesh with its settings.
    Plane* e = blank();
    empty->kind = 8;
    empty->flags_a = 0xFF;
    e->copy_from(empty, 1);
    EXPECT_EQ(e->kind, 8);
    // The two lowest bits of `flags_a` are dropped in the copy; the others carry over.
    EXPECT_EQ(e->flags_a, 0xFC);
    EXPECT_EQ(e->shared, 0);
    EXPECT_EQ(e->nodes, nullptr);
}

TEST_F(PlaneCopyTest, CopyMirrorsTheNodeChains) {
    // Takes an entry directly since make() allocates only one node, and the chain needs three.
    Plane* m = &meshes[used++];
    m->init(1, 0);
    m->alloc(3, 1, 1, 3);
    m->nodes[0].set_parent(&outside);
    m->nodes[1].set_parent(&m->nodes[0]);
    m->nodes[2].set_parent(&m->nodes[1]);
    for (i32 i = 0; i < 3; i++) {
        D3DMATRIX t;
        // Offsets of 1, 2 and 3 along x make each node's local matrix distinct and its world
        // position a simple sum.
        D3DXMatrixTranslation(&t, float(i + 1), 0, 0);
        m->nodes[i].set_local(&t);
    }
    // Splits one node of the source, which sets `nodes_split` there. The copy below has to start
    // out unsplit all the same.
    m->set_node_scale(2, 2, 2, 2, true);
    ASSERT_EQ(m->nodes_split, 1u);

    Plane* c = blank();
    c->copy_from(m, 1);
    for (i32 i = 0; i < 3; i++) EXPECT_TRUE(same_bytes(&c->nodes[i].local, &m->nodes[i].local, sizeof(D3DMATRIX))) << i;
    // A parent outside the mesh is kept as it is, while links within the mesh point at the copy's
    // own nodes. From the top the copy's chain runs: outside, scale 0, node 0, further helpers,
    // node 1, unscale 1, scale 2, node 2.
    EXPECT_EQ(c->scale_nodes[0].parent, &outside);
    EXPECT_EQ(c->nodes[0].parent, &c->scale_nodes[0]);
    EXPECT_EQ(c->scale_nodes[2].parent, &c->unscale_nodes[1]);
    EXPECT_EQ(c->unscale_nodes[1].parent, &c->nodes[1]);
    EXPECT_EQ(c->nodes[2].parent, &c->scale_nodes[2]);
    EXPECT_EQ(c->nodes_split, 0u);
    EXPECT_EQ(c->scale_nodes[2].local._11, 1.0f) << "scale matrices are not copied";
    // Node 0 moves by 1 and node 1 by 2, giving 3 along x. A stale world matrix would not hold
    // that sum.
    EXPECT_EQ(c->nodes[1].world._41, 3.0f) << "the relinked nodes are brought up to date";
}

// ---------------------------------------------------------------------------
// Appending

TEST_F(PlaneCopyTest, AppendMapsMaterialsByMode) {
    // Mode 0 adds all three materials: 1 + 3 = 4. Mode 1 reuses this mesh's material 0 for its
    // equal but adds both of the other mesh's duplicates, giving 3. Mode 2 also matches against
    // what it has just added, so both duplicates become material 1 and 2 remain.
    struct Case {
        i32 mode;
        i32 materials_after;
        std::vector<u16> appended_materials;
    };
    const Case cases[] = {
        {0, 4, {1, 2, 3}},
        {1, 3, {0, 1, 2}},
        {2, 2, {0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Plane* other = make(1, 3, 3, 3, 40);
        // Two matches are planted: a duplicate inside the other mesh here, and one between the two
        // meshes below.
        other->materials[2].copy(&other->materials[1]);
        other->set_line(2, 2, 1, 2);
        Plane* self = make(1, 2, 1, 1, 7);
        self->materials[0].copy(&other->materials[0]);

        self->append(other, 1, k.mode);
        EXPECT_EQ(self->material_count, k.materials_after);
        ASSERT_EQ(self->triangle_count, 4);
        EXPECT_EQ(std::vector<u16>(self->triangle_materials + 1, self->triangle_materials + 4), k.appended_materials);
        // Indices move up by the two vertices already present: (0, 1, 2) becomes (2, 3, 4). The
        // line's unused third index is a marker and must not be shifted.
        EXPECT_EQ(std::vector<u16>(self->indices + 3, self->indices + 12),
                  (std::vector<u16>{2, 3, 4, 3, 4, 2, 3, 4, Plane::kNoIndex}));
        EXPECT_EQ(self->has_lines, 1);
        ASSERT_EQ(self->vertex_count, 5);
        EXPECT_TRUE(same_bytes(vertex_at(self, 2), other->vertices[0], 3 * 36));
        self->free();
        other->free();
    }
}

TEST_F(PlaneCopyTest, AppendTakesVerticesIntoThisMeshsSpace) {
    // `other` turns a quarter about z and moves 10 along x; `self` sits at y = 5. Unbaked on both
    // sides, (1, 0, 0) goes to (10, 1, 0) in the world and (10, -4, 0) in self's space. A baked
    // mesh already holds world positions, so its half of the way is left out. With `keep` the
    // vertex is copied as it is.
    struct Case {
        i32 other_baked, self_baked, keep;
        std::vector<float> position, normal;
    };
    const Case cases[] = {
        {0, 0, 0, {10, -4, 0}, {0, 1, 0}}, {1, 0, 0, {1, -5, 0}, {1, 0, 0}}, {0, 1, 0, {10, 1, 0}, {0, 1, 0}},
        {1, 1, 0, {1, 0, 0}, {1, 0, 0}},   {0, 0, 1, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.other_baked << k.self_baked << k.keep);
        Plane* other = make(1, 1, 1, 1);
        put_floats(vertex_at(other, 0), 0, {1, 0, 0, 1, 0, 0});
        D3DMATRIX rotate, move;
        D3DXMatrixRotationZ(&rotate, 1.57079633f);
        D3DXMatrixTranslation(&move, 10, 0, 0);
        D3DMATRIX world;
        // The rotation comes first. The other way round the offset would be turned too, and the
        // point would land at (0, 11, 0).
        D3DXMatrixMultiply(&world, &rotate, &move);
        other->nodes[0].set_local(&world);
        other->baked = k.other_baked;
        // Has a node but no vertices, so the appended vertex becomes number 0.
        Plane* self = make(1, 0, 0, 0);
        D3DXMatrixTranslation(&move, 0, 5, 0);
        self->nodes[0].set_local(&move);
        self->baked = k.self_baked;

        self->append(other, k.keep, 0);
        ASSERT_EQ(self->vertex_count, 1);
        std::vector<float> position = floats_at(vertex_at(self, 0), 0, 3);
        std::vector<float> normal = floats_at(vertex_at(self, 0), 12, 3);
        for (i32 i = 0; i < 3; i++) {
            EXPECT_NEAR(position[i], k.position[i], 1e-5) << i;
            EXPECT_NEAR(normal[i], k.normal[i], 1e-5) << i;
        }
        self->free();
        other->free();
    }
}

TEST_F(PlaneCopyTest, AppendConvertsToTheOthersKindAndTakesItsLook) {
    Plane* self = make(1, 2, 1, 1, 3);
    put_floats(vertex_at(self, 0), 28, {0.25f, 0.75f});
    Plane* other = make(2, 3, 1, 1, 50);
    other->color.color_bgra_from_argb(0x80102030u);
    other->flags_a = Plane::FLAG_A_TINT | 0x40 | Plane::FLAG_A_TANGENT_LIGHTING;

    self->append(other, 1, 2);
    EXPECT_EQ(self->kind, 2);
    ASSERT_EQ(self->vertex_count, 5);
    EXPECT_EQ(self->vertices[0], nullptr);
    // Kind 2 has five coordinate sets of 8 bytes from offset 28, ending at its 68 bytes. The
    // single set of kind 1 is repeated into each.
    for (i32 set = 0; set < 5; set++)
        EXPECT_EQ(floats_at(vertex_at(self, 0), 28 + set * 8, 2), (std::vector<float>{0.25f, 0.75f})) << set;
    EXPECT_TRUE(same_bytes(vertex_at(self, 2), other->vertices[1], 3 * 68));
    EXPECT_EQ(self->color.color_bgra_to_argb(), 0x80102030u);
    EXPECT_EQ(self->flags_a, Plane::FLAG_A_TINT | 0x40) << "tangent lighting only follows onto kind 5";
}

// ---------------------------------------------------------------------------
// Vertex conversion

TEST_F(PlaneCopyTest, ConversionTable) {
    // `result` can differ from `to`: the last case asks for kind 5 with vertex shaders unusable
    // and gets kind 2.
    struct Case {
        u8 from, to;
        u32 shaders;
        u8 result;
    };
    const Case cases[] = {
        {2, 1, 0, 1}, {5, 1, 0, 1}, {8, 1, 0, 1}, {9, 1, 0, 1}, {1, 2, 0, 2}, {5, 2, 0, 2}, {1, 4, 0, 4},
        {1, 5, 1, 5}, {2, 5, 1, 5}, {7, 5, 1, 5}, {1, 8, 0, 8}, {1, 9, 0, 9}, {1, 5, 0, 2},
    };
    // Restores the device switch in a destructor, because a failing ASSERT returns from the test
    // early and later tests use the same `sys3d`.
    struct KeepSwitch {
        u32 saved = sys3d.vertex_shaders_usable;
        ~KeepSwitch() { sys3d.vertex_shaders_usable = saved; }
    } keep;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.from) << " -> " << int(k.to));
        sys3d.vertex_shaders_usable = k.shaders;
        Plane* p = make(k.from, 2, 0, 0, 0x77);
        const Layout a = layout(k.from);
        for (i32 v = 0; v < 2; v++) {
            u8* vertex = vertex_at(p, v);
            // Values vary with the vertex number, so a conversion that steps by the wrong stride
            // shows up at the second vertex.
            put_floats(vertex, 0, {1.0f + v, 2, 3});
            if (a.normal >= 0) put_floats(vertex, a.normal, {4, 5, 6.0f + v});
            u32 colour = 0x11223344u + u32(v);
            std::memcpy(vertex + a.colour, &colour, 4);
            put_floats(vertex, a.uv, {0.5f, 0.25f + v});
        }

        EXPECT_TRUE(p->convert_vertex_format(k.to, nullptr));
        ASSERT_EQ(p->kind, k.result);
        EXPECT_EQ(p->vertices[k.from - 1], nullptr) << "the old array is freed";
        ASSERT_EQ(p->vertex_count, 2);
        const Layout b = layout(k.result);
        for (i32 v = 0; v < 2; v++) {
            const u8* vertex = vertex_at(p, v);
            EXPECT_EQ(floats_at(vertex, 0, 3), (std::vector<float>{1.0f + v, 2, 3}));
            // Only the case ending in kind 4 skips this, as that kind has no normal.
            if (b.normal >= 0) {
                // Kind 7 does have a normal, but the conversion does not take it over; the
                // result's normal is zero.
                std::vector<float> normal =
                    k.from == 7 ? std::vector<float>{0, 0, 0} : std::vector<float>{4, 5, 6.0f + v};
                EXPECT_EQ(floats_at(vertex, b.normal, 3), normal);
            }
            EXPECT_EQ(u32_at(vertex, b.colour), 0x11223344u + u32(v));
            EXPECT_EQ(floats_at(vertex, b.uv, 2), (std::vector<float>{0.5f, 0.25f + v}));
            if (k.result == 2) {
                for (i32 set = 1; set < 5; set++)
                    EXPECT_EQ(floats_at(vertex, b.uv + set * 8, 2), (std::vector<float>{0.5f, 0.25f + v})) << set;
            }
            if (k.result == 8) {
                EXPECT_EQ(floats_at(vertex, 12, 1)[0], 1.0f);
            }
            if (k.result == 9) {
                EXPECT_EQ(floats_at(vertex, 36, 5), (std::vector<float>{1, 0, 0, 0, 0}));
            }
            // The last 36 of kind 5's 72 bytes have no counterpart taken from kind 7, so all nine
            // floats must be zeroed and not left unset.
            if (k.from == 7) {
                EXPECT_EQ(floats_at(vertex, 36, 9), std::vector<float>(9, 0.0f));
            }
        }
        p->free();
    }
}

TEST_F(PlaneCopyTest, ConversionEdges) {
    // Kind 7 holds no vertices of its own making.
    Plane* p = make(1, 3, 1, 1);
    EXPECT_TRUE(p->convert_vertex_format(7, nullptr));
    EXPECT_EQ(p->kind, 7);
    EXPECT_EQ(p->vertex_count, 0);
    EXPECT_EQ(p->vertices[0], nullptr);

    // A pair without a conversion changes nothing.
    Plane* q = make(4, 2, 0, 0);
    // The address is kept because an unchanged pointer also rules out a reallocation that ended
    // with the same contents.
    void* array = q->vertices[3];
    EXPECT_FALSE(q->convert_vertex_format(8, nullptr));
    EXPECT_EQ(q->kind, 4);
    EXPECT_EQ(q->vertices[3], array);
    EXPECT_EQ(q->vertex_count, 2);

    // The level meshes follow.
    Plane* r = make(1, 2, 0, 0);
    Plane* level = r->set_lod(2, nullptr);
    ASSERT_EQ(level->kind, 1);
    EXPECT_TRUE(r->convert_vertex_format(9, nullptr));
    EXPECT_EQ(level->kind, 9);

    // A shared copy converts its own copy of the data.
    Plane* s = blank();
    Plane* m = make(1, 2, 1, 1);
    s->copy_from(m, 1);
    EXPECT_TRUE(s->convert_vertex_format(8, nullptr));
    EXPECT_EQ(s->shared, 0);
    EXPECT_EQ(s->kind, 8);
    EXPECT_EQ(s->vertex_count, 2);
    EXPECT_EQ(m->kind, 1);
}

// ---------------------------------------------------------------------------
// Strips

TEST_F(PlaneCopyTest, StripBlocksGrowInMaterialOrder) {
    // reserve_strip returns where to write. Two triangles for material 1 take 4 indices at 0; one
    // for material 0 then takes 3 at 0 and pushes those up to 3. Growing material 1 by three
    // returns 5, where its last two old indices lie: the new triangles continue from them and end
    // at 9. Material 2 starts at 10.
    Plane* p = make(1, 4, 1, 3);
    EXPECT_EQ(p->reserve_strip(1, 2), 0);
    for (i32 i = 0; i < 4; i++) p->strip_indices[i] = u16(10 + i);
    EXPECT_EQ(p->strip_index_count, 4);

    EXPECT_EQ(p->reserve_strip(0, 1), 0) << "material 0's block comes first";
    for (i32 i = 0; i < 3; i++) p->strip_indices[i] = u16(i);
    EXPECT_EQ(std::vector<u16>(p->strip_indices, p->strip_indices + 7), (std::vector<u16>{0, 1, 2, 10, 11, 12, 13}));

    EXPECT_EQ(p->reserve_strip(1, 3), 3 + 2) << "a grown strip continues after its old triangles";
    EXPECT_EQ(p->reserve_strip(2, 1), 3 + 7);
    EXPECT_EQ(p->strip_index_count, 13);
    // Seven triangles in three strips need 7 + 3 * 2 = 13 indices.
    EXPECT_EQ(p->strip_length_total, 7);
    EXPECT_EQ(std::vector<u16>(p->strip_lengths, p->strip_lengths + 3), (std::vector<u16>{1, 5, 1}));
    EXPECT_GE(p->strip_capacity, p->strip_index_count);
    EXPECT_EQ(p->has_strips, 1);

    Plane* q = make(1, 4, 1, 3);
    q->copy_strips(p);
    EXPECT_EQ(q->strip_index_count, 13);
    EXPECT_EQ(std::vector<u16>(q->strip_lengths, q->strip_lengths + 3), (std::vector<u16>{1, 5, 1}));
    // Only the first seven indices were given values by this test; the rest were just reserved, so
    // they are not compared.
    EXPECT_TRUE(same_bytes(q->strip_indices, p->strip_indices, 7 * 2));

    // Cleared first so that the check below sees just the bit raised by the switch.
    p->dirty = 0;
    p->set_use_strips(1);
    EXPECT_EQ(p->use_strips, 1);
    EXPECT_EQ(p->dirty, u32(Plane::CHANGE_PRIMITIVES));

    // Cleared without freeing, the lists start over on the next strip.
    u16* kept = p->strip_indices;
    p->clear_strips(0);
    EXPECT_EQ(p->strip_indices, kept);
    EXPECT_EQ(p->has_strips, 0);
    EXPECT_EQ(p->use_strips, 0);
    // With every length back at 0, material 2's block starts at 0 although the array itself was
    // kept.
    EXPECT_EQ(p->reserve_strip(2, 1), 0);
    EXPECT_EQ(p->strip_lengths[1], 0);
    EXPECT_EQ(p->strip_index_count, 3);

    p->clear_strips(1);
    EXPECT_EQ(p->strip_indices, nullptr);
    EXPECT_EQ(p->strip_lengths, nullptr);
    EXPECT_EQ(p->strip_capacity, 0);
}

TEST_F(PlaneCopyTest, UseStripsNeedsStripData) {
    Plane* p = make(1, 3, 1, 1);
    p->dirty = 0;
    p->set_use_strips(1);
    EXPECT_EQ(p->use_strips, 0);
    // A refused switch must not mark the mesh as changed either.
    EXPECT_EQ(p->dirty, 0u);
}

TEST_F(PlaneCopyTest, StripOfAMissingMaterialIsFatal) {
    Plane* p = make(1, 3, 1, 1);
    // The call ends the process, so googletest runs it in a child; this process's mesh and heap
    // count are unaffected.
    EXPECT_EXIT(p->reserve_strip(5, 1), ::testing::ExitedWithCode(254), "Strip for material 5");
}

// ---------------------------------------------------------------------------
// Links, detail levels, fading, vertex colours

TEST_F(PlaneCopyTest, ShadowLinksAndReflectors) {
    Plane* owner = make(1, 1, 1, 1);
    // Nothing here deletes these two. Both end up linked to `owner`, one as shadow volume and one
    // as shadow mesh, so its free() has to release them for the heap check to pass.
    Plane* first = mem_new<Plane>();
    Plane* second = mem_new<Plane>();
    owner->set_shadow_mesh(first);
    EXPECT_EQ(owner->get_shadow_mesh(), first);
    EXPECT_EQ(first->linked_by, owner);
    owner->set_shadow_mesh(second);
    EXPECT_EQ(first->linked_by, nullptr) << "the replaced mesh is no longer linked";
    EXPECT_EQ(second->linked_by, owner);
    // The mesh replaced above is still alive and can be linked again, so replacing a shadow mesh
    // does not delete the old one.
    owner->set_shadow_volume(first);
    EXPECT_EQ(owner->get_shadow_volume(), first);
    EXPECT_EQ(first->linked_by, owner);

    // A copy gets its own shared copy of the shadow mesh, on its own bones.
    Plane* copy = blank();
    copy->copy_from(owner, 1);
    ASSERT_NE(copy->shadow_mesh, nullptr);
    EXPECT_NE(copy->shadow_mesh, second);
    EXPECT_EQ(copy->shadow_mesh->linked_by, copy);
    EXPECT_EQ(copy->shadow_volume, nullptr);

    owner->register_reflector();
    EXPECT_EQ(owner->is_reflector, 0) << "no group, no list";
    SceneGroup group;
    group.reset();
    Box3 box{};
    group.init(&box);
    owner->set_reflector_group(&group);
    owner->register_reflector();
    // Registering a second time must not add a second entry, as the count of 1 shows.
    owner->register_reflector();
    EXPECT_EQ(group.reflector_count(), 1);
    EXPECT_EQ(group.get_reflector(0), owner);
    owner->unregister_reflector();
    EXPECT_EQ(group.reflector_count(), 0);
    EXPECT_EQ(owner->is_reflector, 0);
    group.free();
    // The group is a local and is gone before TearDown frees the meshes, so the owner must not
    // keep pointing at it.
    owner->set_reflector_group(nullptr);
}

TEST_F(PlaneCopyTest, DetailLevelsAndReflectionThresholds) {
    Plane* p = make(1, 1, 1, 1);
    p->set_detail_level(1, 5, true);
    EXPECT_EQ(p->detail_levels[0], 0);
    EXPECT_EQ(p->detail_levels[1], 5);
    p->set_detail_level(0, 3, false);
    // With false as the last argument, the other entry keeps its value.
    EXPECT_EQ(p->detail_levels[1], 5);
    EXPECT_EQ(p->detail_levels[0], 3);
    p->set_reflection_threshold(1, 7, true);
    EXPECT_EQ(p->reflection_thresholds[0], 0);
    EXPECT_EQ(p->reflection_thresholds[1], 7);
    // There are two entries, 0 and 1, so 2 is the first index out of range.
    EXPECT_EXIT(p->set_detail_level(2, 1, false), ::testing::ExitedWithCode(254), "detail level index 2");
}

TEST_F(PlaneCopyTest, FadeAndUnfade) {
    Plane* model = make(1, 3, 3, 3);
    // The three materials stand for three cases: one that glows, one that fade() rewrites, and one
    // with a shader blend. Only the middle one may change below.
    model->materials[0].stage_mode = 56;  // glow
    model->materials[0].shade_mode = 5;
    model->materials[1].stage_mode = 14;
    model->materials[1].shade_mode = 20;
    model->materials[1].flags = 0x2A55;
    model->materials[1].material_flags = Material::MATERIAL_TRANSLUCENT;
    model->materials[2].shade_mode = 0x10004;
    model->flags_b = Plane::FLAG_B_GLOW;
    Plane* p = blank();
    p->copy_from(model, 1);
    Plane* level = p->set_lod(1, nullptr);
    // One material against the three of `p`, so that restoring cannot pair them up by number.
    level->reserve_materials(1);
    p->lod_count = 1;

    p->fade(0x40);
    EXPECT_EQ(p->color.a, 0x40);
    EXPECT_TRUE(p->flags_a & Plane::FLAG_A_TINT);
    EXPECT_TRUE(p->materials[0].equals(&model->materials[0])) << "glow keeps its modes";
    EXPECT_TRUE(p->materials[2].equals(&model->materials[2])) << "shader blending keeps its modes";
    const Material& faded = p->materials[1];
    EXPECT_EQ(faded.shade_mode, 21);
    EXPECT_EQ(faded.pass, 2);
    EXPECT_EQ(faded.stage_mode, 1);
    EXPECT_EQ(faded.material_flags & Material::MATERIAL_TRANSLUCENT, 0);
    // Only the third hex digit from the right changes, from A to 1; the other bits of the flags
    // stay.
    EXPECT_EQ(faded.flags, 0x2155u);
    EXPECT_EQ(p->all_opaque, 0);
    EXPECT_EQ(level->color.a, 0x40);
    EXPECT_EQ(level->materials[0].shade_mode, 10);

    p->unfade(model, 0);
    EXPECT_EQ(p->color.a, 255);
    for (i32 i = 0; i < 3; i++) {
        EXPECT_EQ(p->materials[i].stage_mode, model->materials[i].stage_mode) << i;
        EXPECT_EQ(p->materials[i].flags, model->materials[i].flags) << i;
    }
    EXPECT_TRUE(p->materials[1].material_flags & Material::MATERIAL_TRANSLUCENT);
    EXPECT_TRUE(p->flags_a & Plane::FLAG_A_TINT) << "the model's glow bit decides, not the modulate switch";
    EXPECT_EQ(p->all_opaque, 1);
    EXPECT_EQ(level->materials[0].stage_mode, 56) << "a level of other material count takes the first material";

    Plane* plain = make(1, 1, 1, 2);
    plain->unfade(model, 1);
    EXPECT_EQ(plain->materials[0].stage_mode, 56);
    // Two materials against the model's three: the counts differ, so both take the model's first
    // material.
    EXPECT_EQ(plain->materials[1].stage_mode, 56);
    EXPECT_EQ(plain->flags_b & Plane::FLAG_B_GLOW, Plane::FLAG_B_GLOW);

    Plane* none = blank();
    Plane* q = make(1, 1, 1, 1);
    q->materials[0].stage_mode = 14;
    q->unfade(none, 1);
    // The model has no material to take from, so the mesh keeps its own stage mode.
    EXPECT_EQ(q->materials[0].stage_mode, 14);
    EXPECT_TRUE(q->flags_a & Plane::FLAG_A_TINT);
}

TEST_F(PlaneCopyTest, VertexColoursChangeOnlyRedGreenBlue) {
    for (u8 kind : {u8(1), u8(2), u8(4), u8(5), u8(8)}) {
        SCOPED_TRACE(int(kind));
        Plane* p = make(kind, 2, 0, 0);
        i32 offset = layout(kind).colour;
        // The bytes in memory are blue, green, red, alpha, so 0x11AABBCC is stored as CC, BB, AA.
        // Its 0x11 is ignored.
        p->set_vertex_colors(0x11AABBCCu);
        for (i32 v = 0; v < 2; v++) {
            const u8* c = vertex_at(p, v) + offset;
            EXPECT_EQ(c[0], 0xCC);
            EXPECT_EQ(c[1], 0xBB);
            EXPECT_EQ(c[2], 0xAA);
            // The alpha byte still holds make()'s pattern: for kind 1, vertex 1 it is 1 + 36 + 24
            // + 3 = 64.
            EXPECT_EQ(c[3], u8(1 + v * layout(kind).size + offset + 3)) << "alpha is kept";
        }
        p->free();
    }
    Plane* m = make(1, 2, 1, 1);
    Plane* s = blank();
    s->copy_from(m, 1);
    // Both vertices of the source, 2 * 36 bytes, saved before the copy is recoloured.
    std::vector<u8> before(static_cast<u8*>(m->vertices[0]), static_cast<u8*>(m->vertices[0]) + 72);
    s->set_vertex_colors(0);
    EXPECT_TRUE(same_bytes(m->vertices[0], before.data(), 72)) << "a shared copy must not repaint its source";
}
