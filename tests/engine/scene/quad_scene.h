#pragma once
// Scenes of coloured quads for the picture tests: meshes of four-cornered
// faces lit only by their ambient colour, a floating box, the group that
// draws a mesh, and the colour a read-back picture has where a point lands.
#include <array>
#include <vector>

#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "tests/engine/scene/scene_fixture.h"

namespace scene_test {

using Quad = std::array<D3DVECTOR, 4>;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};
inline Rgb rgb(u32 argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

// A kind-1 mesh of quads (two triangles each) with one material of the
// ambient colour `colour`; the group that draws it will own it.
inline Plane* quad_mesh(const std::vector<Quad>& faces, ColorBGRA colour) {
    auto* mesh = mem_new<Plane>(1, 0);
    const i32 n = i32(faces.size());
    mesh->alloc(4 * n, 2 * n, 1, 1);
    auto* v = static_cast<Vertex1*>(mesh->get_vertices(nullptr));
    for (i32 f = 0; f < n; ++f) {
        for (i32 k = 0; k < 4; ++k)
            v[4 * f + k] = {faces[f][k].x, faces[f][k].y, faces[f][k].z, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
        const u16 b = u16(4 * f);
        mesh->set_triangle(2 * f, 0, b, u16(b + 1), u16(b + 2));
        mesh->set_triangle(2 * f + 1, 0, b, u16(b + 2), u16(b + 3));
    }
    mesh->materials[0].set_ambient(colour);
    mesh->materials[0].set_diffuse(ColorBGRA{0, 0, 0, 255});
    mesh->invalidate(-1);
    return mesh;
}

// An upward-facing square at height z.
inline Quad square(float half, float z) {
    return {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}};
}

// The six faces of a box `half` wide each way from the z axis, from `lo` to `hi`.
inline std::vector<Quad> box_faces(float half, float lo, float hi) {
    const float h = half;
    return {
        {{{-h, -h, hi}, {h, -h, hi}, {h, h, hi}, {-h, h, hi}}},
        {{{-h, -h, lo}, {-h, h, lo}, {h, h, lo}, {h, -h, lo}}},
        {{{-h, -h, lo}, {h, -h, lo}, {h, -h, hi}, {-h, -h, hi}}},
        {{{h, h, lo}, {-h, h, lo}, {-h, h, hi}, {h, h, hi}}},
        {{{h, -h, lo}, {h, h, lo}, {h, h, hi}, {h, -h, hi}}},
        {{{-h, h, lo}, {-h, -h, lo}, {-h, -h, hi}, {-h, h, hi}}},
    };
}

// A new group of the scene with `box` as its bounds, drawing `mesh` (null
// for none) without a frustum test.
inline SceneGroup* group_of(Scene* scene, Plane* mesh, Box3 box) {
    SceneGroup* group = scene->add_group();
    group->init(&box);
    const Sphere everywhere = {{0, 0, 0}, 0};
    if (mesh) group->set_mesh(mesh, &everywhere);
    return group;
}

// The colour of the picture (`width` pixels a row) where the view shows `p`.
inline Rgb pixel_at(View* view, const std::vector<u32>& image, int width, D3DVECTOR p) {
    i32 x = 0, y = 0;
    float depth = 0;
    EXPECT_TRUE(view->project_point(&p, &x, &y, &depth));
    return rgb(image[size_t(y) * size_t(width) + size_t(x)]);
}

}  // namespace scene_test
