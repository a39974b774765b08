#pragma once
// A scene and a view drawing into the GL device's back buffer, with an
// ambient white light, and helpers that build the meshes of such tests:
// kind-1 quads of one material owned by a group of the scene, read back
// where a point of the world lands on the screen.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/app/config.h"
#include "engine/device/surface.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace scene_gl {

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};
inline Rgb rgb(u32 argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

class SceneGlTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        saved_config = game_config;
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        view.set_clear(1, 1, 0xFF203040u);
        scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.4f, 0.5f, 400);
        SceneLight* ambient = scene.add_light();
        ambient->set_kind(SceneLight::KIND_AMBIENT);
        ambient->color = ColorRGBA{255, 255, 255, 255};
        ambient->intensity = 1.0f;
    }
    void TearDown() override {
        if (on_gl) {
            view.free();
            scene.free();
            back.release();
            game_config = saved_config;
        }
        GlDeviceTest::TearDown();
    }

    // A kind-1 mesh of quads (four corners each, two triangles, normals up)
    // with one material of the ambient colour; the group that draws it owns it.
    Plane* quads(const std::vector<std::array<D3DVECTOR, 4>>& faces, ColorBGRA colour) {
        auto* mesh = new Plane(1, 0);
        const i32 n = i32(faces.size());
        mesh->alloc(4 * n, 2 * n, 1, 1);
        auto* v = static_cast<scene_test::Vertex1*>(mesh->get_vertices(nullptr));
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
    static std::array<D3DVECTOR, 4> square(float half, float z) {
        return {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}};
    }
    // The four sides and the top of a box standing on [lo, hi] in height.
    static std::vector<std::array<D3DVECTOR, 4>> box_faces(float h, float lo, float hi) {
        return {
            {{{-h, -h, hi}, {h, -h, hi}, {h, h, hi}, {-h, h, hi}}},
            {{{-h, -h, lo}, {-h, h, lo}, {h, h, lo}, {h, -h, lo}}},
            {{{-h, -h, lo}, {h, -h, lo}, {h, -h, hi}, {-h, -h, hi}}},
            {{{h, h, lo}, {-h, h, lo}, {-h, h, hi}, {h, h, hi}}},
            {{{h, -h, lo}, {h, h, lo}, {h, h, hi}, {h, -h, hi}}},
            {{{-h, h, lo}, {-h, -h, lo}, {-h, -h, hi}, {-h, h, hi}}},
        };
    }
    SceneGroup* group_of(Plane* mesh, Box3 box) {
        SceneGroup* group = scene.add_group();
        group->init(&box);
        const Sphere everywhere = {{0, 0, 0}, 0};
        group->set_mesh(mesh, &everywhere);
        return group;
    }
    Rgb at(const std::vector<u32>& image, D3DVECTOR p) {
        i32 x = 0, y = 0;
        float depth = 0;
        EXPECT_TRUE(view.project_point(&p, &x, &y, &depth));
        return rgb(image[size_t(y) * kWidth + size_t(x)]);
    }

    GameConfig saved_config;
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
};

}  // namespace scene_gl
