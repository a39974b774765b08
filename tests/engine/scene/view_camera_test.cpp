// Camera maths of the view against hand-computed values: projections, the
// view matrices and their screen convention, the orbit, the frustum tests,
// screen/world conversions, camera bounds and occluder volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/device/surface.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"

namespace {

constexpr float kEps = 1e-4f;

void expect_vec(const D3DVECTOR& v, float x, float y, float z, float eps = 1e-3f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

D3DVECTOR transform(const D3DMATRIX* m, float x, float y, float z) {
    D3DVECTOR in{x, y, z}, out;
    D3DXVec3TransformCoord(&out, &in, m);
    return out;
}

// Where the device would put a world point: device view x projection, then
// the viewport transform with its y flip.
void device_pixel(View& view, const D3DVECTOR& p, float* x, float* y) {
    D3DVECTOR ndc;
    D3DXVec3TransformCoord(&ndc, &p, view.get_device_view_projection());
    *x = (ndc.x + 1.0f) * float(view.width) / 2.0f;
    *y = (1.0f - ndc.y) * float(view.height) / 2.0f;
}

// A view of its own, no device: the maths do not need one.
class ViewCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.reset();
        view.init();
        view.set_viewport(nullptr, nullptr, 0, 0, 99, 99);
    }
    void TearDown() override { view.free(); }

    // Looks along +x at the origin from (-100, 0, 0).
    void look_along_x(i32 projection = 0) {
        CameraParams cam;
        cam.init();
        cam.projection = projection;
        view.set_camera(&cam);
    }

    View view;
};

TEST_F(ViewCameraTest, InitDefaults) {
    EXPECT_EQ(view.camera.projection, 0);
    EXPECT_FLOAT_EQ(view.camera.distance, 100.0f);
    EXPECT_FLOAT_EQ(view.camera.zoom, 1.0f);
    EXPECT_FLOAT_EQ(view.camera.ortho_scale, 1.0f);
    EXPECT_FLOAT_EQ(view.near_clip, 1.0f);
    EXPECT_FLOAT_EQ(view.far_perspective, 8193.0f);
    EXPECT_FLOAT_EQ(view.far_orthographic, 16385.0f);
    EXPECT_EQ(view.clear_target, 1);
    EXPECT_EQ(view.clear_depth, 1);
    EXPECT_EQ(view.clear_color.color_bgra_to_argb(), 0xFF000000u);
    EXPECT_EQ(view.shadow_map_size, 1024);
    EXPECT_FLOAT_EQ(view.fog_end, 10000.0f);
    EXPECT_FLOAT_EQ(view.fog_volume[0], 0.005f);
    EXPECT_FLOAT_EQ(view.adaptive_limit_max, 65536.0f);
    EXPECT_NE(view.camera_node, nullptr);
}

TEST_F(ViewCameraTest, PerspectiveProjection) {
    view.set_viewport(nullptr, nullptr, 0, 0, 199, 99);  // aspect 2
    const D3DMATRIX* p = view.get_projection_matrix();
    // zoom 1: fov 45 degrees, cot(22.5 degrees) = 1 + sqrt(2).
    EXPECT_NEAR(p->_22, 2.4142136f, kEps);
    EXPECT_NEAR(p->_11, 1.2071068f, kEps);
    EXPECT_NEAR(p->_33, 8193.0f / 8192.0f, kEps);
    EXPECT_NEAR(p->_43, -8193.0f / 8192.0f, kEps);
    EXPECT_FLOAT_EQ(p->_34, 1.0f);
    EXPECT_FLOAT_EQ(view.far_clip, 8193.0f);
    // What the device gets is the same matrix.
    EXPECT_EQ(std::memcmp(view.get_projection(), p, sizeof(D3DMATRIX)), 0);
}

TEST_F(ViewCameraTest, ZoomIsTanOfHalfFieldOfView) {
    struct Case {
        float zoom;
        float expected_22;  // cot(arctan(zoom) / 2)
    } cases[] = {
        {1.0f, 2.4142136f},                    // 45 degrees
        {std::sqrt(3.0f), 1.7320508f},         // 60 degrees
        {1.0f / std::sqrt(3.0f), 3.7320508f},  // 30 degrees
    };
    for (const Case& c : cases) {
        CameraParams cam;
        cam.init();
        cam.zoom = c.zoom;
        view.set_camera(&cam);
        EXPECT_NEAR(view.get_projection_matrix()->_22, c.expected_22, kEps) << "zoom " << c.zoom;
    }
}

TEST_F(ViewCameraTest, OrthographicProjection) {
    view.set_viewport(nullptr, nullptr, 0, 0, 199, 99);
    CameraParams cam;
    cam.init();
    cam.projection = 1;
    cam.ortho_scale = 2.0f;
    view.set_camera(&cam);
    const D3DMATRIX* p = view.get_projection_matrix();
    EXPECT_NEAR(p->_11, 2.0f / 400.0f, 1e-7f);
    EXPECT_NEAR(p->_22, 2.0f / 200.0f, 1e-7f);
    EXPECT_NEAR(p->_33, 1.0f / 16384.0f, 1e-9f);
    EXPECT_NEAR(p->_43, -1.0f / 16384.0f, 1e-9f);
    EXPECT_FLOAT_EQ(p->_34, 0.0f);
    EXPECT_FLOAT_EQ(view.far_clip, 16385.0f);
}

TEST_F(ViewCameraTest, ViewMatrixAndDeviceConvention) {
    CameraParams cam;
    cam.init();
    cam.target = D3DVECTOR{10, 20, 30};
    view.set_camera(&cam);
    // Heading 0 looks along +x; the eye backs off by the distance.
    const D3DMATRIX* world = view.get_camera_matrix();
    expect_vec(D3DVECTOR{world->_41, world->_42, world->_43}, -90, 20, 30);
    expect_vec(view.camera_position, -90, 20, 30);

    expect_vec(transform(view.get_view_matrix(), 10, 20, 30), 0, 0, 100);
    // World up is the camera's -y (its y axis points down the screen) ...
    expect_vec(transform(view.get_view_matrix(), 10, 20, 31), 0, -1, 100);
    // ... and the device's +y: the second row is negated for it.
    expect_vec(transform(view.get_device_view_matrix(), 10, 20, 31), 0, 1, 100);
    const D3DMATRIX* dc = view.get_device_camera_matrix();
    EXPECT_FLOAT_EQ(dc->_21, -world->_21);
    EXPECT_FLOAT_EQ(dc->_22, -world->_22);
    EXPECT_FLOAT_EQ(dc->_23, -world->_23);
    EXPECT_FLOAT_EQ(dc->_11, world->_11);

    // device_view_projection = device view x device projection.
    D3DVECTOR a = transform(view.get_device_view_projection(), 10, 25, 33);
    D3DVECTOR v = transform(view.get_device_view_matrix(), 10, 25, 33);
    D3DVECTOR b;
    D3DXVec3TransformCoord(&b, &v, view.get_projection());
    expect_vec(a, b.x, b.y, b.z, 1e-5f);
}

TEST_F(ViewCameraTest, OrbitByHeadingPitchAndDistance) {
    struct Case {
        float heading, pitch, distance;
        float eye_x, eye_y;  // eye relative to the target in the ground plane
        float eye_height;    // |eye z - target z|
    } cases[] = {
        {0.0f, 0.0f, 100.0f, -100.0f, 0.0f, 0.0f},
        {float(M_PI / 2), 0.0f, 100.0f, 0.0f, -100.0f, 0.0f},
        {float(M_PI), 0.0f, 50.0f, 50.0f, 0.0f, 0.0f},
        {0.0f, float(M_PI / 4), 100.0f, -70.710678f, 0.0f, 70.710678f},
        {float(M_PI / 2), float(M_PI / 6), 200.0f, 0.0f, -173.20508f, 100.0f},
    };
    for (const Case& c : cases) {
        CameraParams cam;
        cam.init();
        cam.target = D3DVECTOR{5, 6, 7};
        cam.heading = c.heading;
        cam.pitch = c.pitch;
        cam.distance = c.distance;
        view.set_camera(&cam);
        view.update_matrices();
        const D3DVECTOR& eye = view.camera_position;
        EXPECT_NEAR(eye.x - 5, c.eye_x, 1e-3f) << c.heading << " " << c.pitch;
        EXPECT_NEAR(eye.y - 6, c.eye_y, 1e-3f) << c.heading << " " << c.pitch;
        EXPECT_NEAR(std::fabs(eye.z - 7), c.eye_height, 1e-3f) << c.heading << " " << c.pitch;
        // The target projects to the centre of the view whatever the orbit.
        i32 x, y;
        D3DVECTOR target{5, 6, 7};
        EXPECT_TRUE(view.project_point(&target, &x, &y, nullptr));
        EXPECT_EQ(x, 50);
        EXPECT_EQ(y, 50);
        // The device image agrees with the engine's projection off the axis too.
        D3DVECTOR off{5 + 3.0f, 6 - 2.0f, 7 + 4.0f};
        float sx, sy, dx, dy;
        D3DVECTOR s;
        D3DXVec3TransformCoord(&s, &off, &view.screen_matrix);
        sx = s.x;
        sy = s.y;
        device_pixel(view, off, &dx, &dy);
        EXPECT_NEAR(dx, sx, 1e-2f);
        EXPECT_NEAR(dy, sy, 1e-2f);
    }
}

TEST_F(ViewCameraTest, SetCameraKeepsThePreviousOne) {
    CameraParams a, b;
    a.init();
    a.heading = 1.0f;
    b.init();
    b.heading = 2.0f;
    view.set_camera(&a);
    view.update_matrices();
    EXPECT_EQ(view.changed, 0);
    view.set_camera(&b);
    EXPECT_EQ(view.changed, 1);
    EXPECT_FLOAT_EQ(view.previous_camera.heading, 1.0f);
    CameraParams out;
    view.get_camera(&out);
    EXPECT_FLOAT_EQ(out.heading, 2.0f);
}

TEST_F(ViewCameraTest, DepthParamsTakeOnlyPositiveValues) {
    view.set_depth_params(0.0f, -5.0f, 300.0f);
    EXPECT_FLOAT_EQ(view.near_clip, 1.0f);
    EXPECT_FLOAT_EQ(view.far_perspective, 8193.0f);
    EXPECT_FLOAT_EQ(view.far_orthographic, 300.0f);
    view.set_depth_params(2.5f, 1000.0f, 0.0f);
    EXPECT_FLOAT_EQ(view.near_clip, 2.5f);
    EXPECT_FLOAT_EQ(view.far_perspective, 1000.0f);
    view.update_matrices();
    EXPECT_FLOAT_EQ(view.far_clip, 1000.0f);
}

TEST_F(ViewCameraTest, ViewportKeepsTargetWhenGivenNull) {
    Surface surface;
    Surface* target = &surface;
    int companion = 0;
    view.set_viewport(target, &companion, 10, 20, 109, 69);
    view.update_matrices();
    view.set_viewport(nullptr, nullptr, 5, 6, 14, 15);
    EXPECT_EQ(view.target, target);
    EXPECT_EQ(view.target_companion, &companion);
    EXPECT_EQ(view.width, 10);
    EXPECT_EQ(view.height, 10);
    EXPECT_EQ(view.changed, 1);
    view.update_matrices();
    EXPECT_EQ(view.viewport.X, 5u);
    EXPECT_EQ(view.viewport.Y, 6u);
    EXPECT_EQ(view.viewport.Width, 10u);
    EXPECT_EQ(view.viewport.Height, 10u);
    EXPECT_FLOAT_EQ(view.viewport.MaxZ, 1.0f);
    view.target = nullptr;
}

TEST_F(ViewCameraTest, ProjectPoint) {
    look_along_x();
    i32 x = -7, y = -7;
    float depth = 0;
    // Half the view (50 pixels) spans tan(22.5 degrees) x 100 world units.
    const float half = 41.421356f;
    D3DVECTOR up{0, 0, half / 2};
    EXPECT_TRUE(view.project_point(&up, &x, &y, &depth));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);  // up is towards the top of the screen
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 1.0f);
    D3DVECTOR right{0, -half / 2, 0};
    EXPECT_TRUE(view.project_point(&right, &x, &y, nullptr));
    EXPECT_EQ(x, 75);

    // Beyond the far plane: depth 1 or more, even though x and y are inside.
    D3DVECTOR far_point{9000, 0, 0};
    EXPECT_FALSE(view.project_point(&far_point, &x, &y, &depth));
    EXPECT_GE(depth, 1.0f);
    EXPECT_EQ(x, 50);

    // Half a pixel left of the view truncates to 0 and counts as inside.
    D3DVECTOR edge{0, half * 1.01f, 0};  // x = -0.5
    EXPECT_TRUE(view.project_point(&edge, &x, &y, nullptr));
    EXPECT_EQ(x, 0);
    D3DVECTOR outside{0, half * 1.05f, 0};  // x = -2.5
    EXPECT_FALSE(view.project_point(&outside, &x, &y, nullptr));
}

TEST_F(ViewCameraTest, TargetCoordinates) {
    view.set_viewport(nullptr, nullptr, 10, 20, 109, 69);  // 100 x 50
    i32 a, b;
    EXPECT_TRUE(view.to_target_coords(99, 49, &a, &b));
    EXPECT_EQ(a, 109);
    EXPECT_EQ(b, 69);
    EXPECT_FALSE(view.to_target_coords(100, 0, &a, &b));
    EXPECT_FALSE(view.to_target_coords(-1, 0, &a, &b));
    EXPECT_TRUE(view.from_target_coords(109, 69, &a, &b));
    EXPECT_EQ(a, 99);
    EXPECT_EQ(b, 49);
    EXPECT_TRUE(view.from_target_coords(10, 20, &a, &b));
    EXPECT_FALSE(view.from_target_coords(110, 20, &a, &b));
    EXPECT_FALSE(view.from_target_coords(10, 19, &a, &b));
}

TEST_F(ViewCameraTest, ScreenToRay) {
    look_along_x();
    Segment ray;
    view.screen_to_ray(50, 50, &ray);
    expect_vec(ray.start, -99, 0, 0);
    expect_vec(ray.end, 8093, 0, 0, 0.05f);
    // The top-left corner pixel's ray runs along the frustum's corner edge.
    view.screen_to_ray(0, 0, &ray);
    expect_vec(ray.start, view.frustum_corners[0].x, view.frustum_corners[0].y, view.frustum_corners[0].z);
    expect_vec(ray.end, view.frustum_corners[4].x, view.frustum_corners[4].y, view.frustum_corners[4].z, 0.05f);
    // Up the screen is up in the world.
    EXPECT_GT(ray.end.z, 0.0f);

    look_along_x(1);
    view.screen_to_ray(0, 50, &ray);  // left edge: 50 units off the axis
    expect_vec(ray.start, -99, 50, 0);
    expect_vec(ray.end, 16285, 50, 0, 0.05f);
}

TEST_F(ViewCameraTest, FrustumCornersAndPlanes) {
    look_along_x();
    view.update_matrices();
    const float n = 0.41421356f;                     // tan(22.5 degrees) at distance 1
    expect_vec(view.frustum_corners[0], -99, n, n);  // (-x, -y): left and up
    expect_vec(view.frustum_corners[2], -99, -n, -n);
    expect_vec(view.frustum_corners[6], 8093, -n * 8193, -n * 8193, 0.1f);
    expect_vec(view.frustum_box.min, -99, -n * 8193, -n * 8193, 0.1f);
    expect_vec(view.frustum_box.max, 8093, n * 8193, n * 8193, 0.1f);
    // Every plane's normal points into the frustum.
    D3DVECTOR inside{0, 0, 0};
    for (const D3DXPLANE& plane : view.frustum_planes) EXPECT_GT(plane_dot_coord(&plane, &inside), 0.0f);
}

TEST_F(ViewCameraTest, SphereAndPointTests) {
    look_along_x();
    struct Case {
        D3DVECTOR centre;
        float radius, margin;
        i32 expected;
    } cases[] = {
        {{0, 0, 0}, 1, 0, 2},       // in the middle
        {{0, 0, 60}, 1, 0, 0},      // above the top plane
        {{0, 41.42f, 0}, 5, 0, 1},  // straddles a side plane
        {{-150, 0, 0}, 1, 0, 0},    // behind the eye
        {{-99.5f, 0, 0}, 1, 0, 1},  // straddles the near plane
        {{8200, 0, 0}, 1, 0, 0},    // beyond the far plane
        {{0, 45, 0}, 0, 0, 0},      // 3.3 units outside a side plane
        {{0, 45, 0}, 0, 5, 1},      // ... within the margin
        {{0, 0, 0}, 0, 30, 2},      // a margin never pushes out
        // Each of the other sides, out and straddling: every plane decides.
        {{0, 0, -60}, 1, 0, 0},
        {{0, -45, 0}, 0, 0, 0},
        {{0, -41.42f, 0}, 5, 0, 1},
        {{0, 0, 41.42f}, 5, 0, 1},
        {{0, 0, -41.42f}, 5, 0, 1},
        {{8093.5f, 0, 0}, 1, 0, 1},  // straddles the far plane
    };
    for (const Case& c : cases) {
        Sphere s{c.centre, c.radius};
        EXPECT_EQ(view.test_sphere(&s, c.margin), c.expected)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
        if (c.radius == 0) {
            EXPECT_EQ(view.test_point(&c.centre, c.margin), c.expected);
        }
    }
}

TEST_F(ViewCameraTest, BoxTests) {
    look_along_x();
    struct Case {
        Box3 box;
        i32 expected;
    } cases[] = {
        {{{-1, -1, -1}, {1, 1, 1}}, 2},      {{{-1, -1, 100}, {1, 1, 101}}, 0},  // above the view
        {{{-1, 40, -1}, {1, 43, 1}}, 1},                                         // straddles a side plane
        {{{9000, -1, -1}, {9001, 1, 1}}, 0},                                     // outside the frustum's box
        {{{-200, -1, -1}, {-101, 1, 1}}, 0},                                     // behind the eye
        {{{-100, -1, -1}, {0, 1, 1}}, 1},                                        // through the near plane
    };
    for (const Case& c : cases) EXPECT_EQ(view.test_box(&c.box), c.expected) << c.box.min.x << "," << c.box.min.z;
}

TEST_F(ViewCameraTest, SphereReachesNearPlane) {
    look_along_x();
    Sphere touching{{-98.5f, 0, 0}, 1.0f};  // nearest point 0.5 behind the near plane
    Sphere clear{{-97.5f, 0, 0}, 1.0f};
    EXPECT_TRUE(view.sphere_reaches_near_plane(&touching));
    EXPECT_FALSE(view.sphere_reaches_near_plane(&clear));
}

TEST_F(ViewCameraTest, ExtraClipPlanesAreTestedFirstAndCappedAtSix) {
    look_along_x();
    D3DVECTOR behind_wall{-10, 0, 0};
    D3DXPLANE keep_positive_x(1, 0, 0, 0);
    view.add_clip_plane(&keep_positive_x);
    EXPECT_EQ(view.test_point(&behind_wall, 0), 0);
    view.clear_clip_planes();
    D3DXPLANE straddle(1, 0, 0, 10.5f);
    view.add_clip_plane(&straddle);
    EXPECT_EQ(view.test_point(&behind_wall, 1), 1);

    view.clear_clip_planes();
    D3DXPLANE pass_all(0, 0, 0, 1);
    for (int i = 0; i < 6; ++i) view.add_clip_plane(&pass_all);
    view.add_clip_plane(&keep_positive_x);  // the seventh is ignored
    EXPECT_EQ(view.clip_plane_count, 6);
    EXPECT_EQ(view.test_point(&behind_wall, 0), 2);
}

TEST_F(ViewCameraTest, CameraWithinBounds) {
    CameraParams cam;
    cam.init();
    EXPECT_EQ(view.camera_within_bounds(&cam, 0), 1);

    cam.target.x = 5;
    EXPECT_EQ(view.camera_within_bounds(&cam, 0), 0);
    EXPECT_EQ(view.camera_within_bounds(&cam, 1), 2);
    EXPECT_FLOAT_EQ(cam.target.x, 0.0f);

    cam.pitch = float(M_PI / 2);
    EXPECT_EQ(view.camera_within_bounds(&cam, 0), 1);
    cam.pitch = 1.58f;
    EXPECT_EQ(view.camera_within_bounds(&cam, 0), 0);
    // A clamp made before the angle fails stays in the block.
    cam.target.z = -3;
    EXPECT_EQ(view.camera_within_bounds(&cam, 1), 0);
    EXPECT_FLOAT_EQ(cam.target.z, 0.0f);
    cam.pitch = 0;
    cam.roll = 0.002f;
    EXPECT_EQ(view.camera_within_bounds(&cam, 0), 0);
    cam.roll = 0;
    cam.projection = 2;
    EXPECT_EQ(view.camera_within_bounds(&cam, 1), 0);

    view.set_camera_bounds(-10, -20, 10, 20, 0, 5);
    cam.projection = 1;
    cam.target = D3DVECTOR{-11, 25, 6};
    EXPECT_EQ(view.camera_within_bounds(&cam, 1), 2);
    expect_vec(cam.target, -10, 20, 5);
}

TEST_F(ViewCameraTest, PanTurnsWithTheHeading) {
    CameraParams cam;
    cam.init();
    // Heading 0: dy moves along -x, dx along +y.
    cam.pan(0, 10);
    expect_vec(cam.target, -10, 0, 0);
    cam.pan(3, 0);
    expect_vec(cam.target, -10, -3, 0);
    cam.target = D3DVECTOR{0, 0, 0};
    cam.heading = float(M_PI / 2);
    cam.pan(0, 10);
    expect_vec(cam.target, 0, -10, 0);
}

TEST_F(ViewCameraTest, MatricesStayFixedWhileRendering) {
    look_along_x();
    D3DMATRIX before = *view.get_view_matrix();
    CameraParams cam;
    cam.init();
    cam.heading = 1.0f;
    view.set_camera(&cam);
    view.rendering = 1;
    EXPECT_EQ(view.update_matrices(), 0);
    EXPECT_EQ(std::memcmp(view.get_view_matrix(), &before, sizeof before), 0);
    view.rendering = 0;
    EXPECT_EQ(view.update_matrices(), 1);
    EXPECT_NE(std::memcmp(view.get_view_matrix(), &before, sizeof before), 0);
    EXPECT_EQ(view.update_matrices(), 0);
}

TEST_F(ViewCameraTest, CameraNodeChangesMarkTheView) {
    look_along_x();
    view.update_matrices();
    ASSERT_EQ(view.changed, 0);
    view.get_camera_node()->touch();
    EXPECT_EQ(view.changed, 1);
}

// The occluder quad stands across the view at x = 0, 20 x 20 units.
class ViewOccluderTest : public ViewCameraTest {
protected:
    void SetUp() override {
        ViewCameraTest::SetUp();
        scene.reset();
        scene.init();
        view.set_scene(&scene);
        look_along_x();
        view.update_matrices();
    }
    void TearDown() override {
        scene.free();
        ViewCameraTest::TearDown();
    }
    Occluder* add_wall(float x) {
        Occluder* occ = scene.get_occluder(scene.add_occluder());
        occ->corners[0] = D3DVECTOR{x, -10, -10};
        occ->corners[1] = D3DVECTOR{x, 10, -10};
        occ->corners[2] = D3DVECTOR{x, 10, 10};
        occ->corners[3] = D3DVECTOR{x, -10, 10};
        return occ;
    }
    Scene scene;
};

TEST_F(ViewOccluderTest, WallHidesWhatLiesBehindIt) {
    Occluder* occ = add_wall(0);
    ASSERT_TRUE(view.build_occluder(occ));
    EXPECT_EQ(occ->plane_count, 5);
    Sphere behind{{50, 0, 0}, 1};
    EXPECT_FALSE(view.sphere_occluded(&behind, 0));  // nothing selected yet
    scene.selected_occluders = 1;

    struct Case {
        Sphere sphere;
        bool hidden;
    } cases[] = {
        {{{50, 0, 0}, 1}, true},   {{{50, 0, 0}, 20}, false},  // larger than the shadow
        {{{50, 30, 0}, 1}, false},                             // beside the shadow (half-width 15 there)
        {{{-50, 0, 0}, 1}, false},                             // in front of the wall
        {{{1, 0, 0}, 2}, false},                               // pokes through the wall
    };
    for (const Case& c : cases) EXPECT_EQ(view.sphere_occluded(&c.sphere, 0), c.hidden) << c.sphere.centre.x;
    Box3 box_behind{{40, -2, -2}, {44, 2, 2}};
    Box3 box_across{{-1, -2, -2}, {1, 2, 2}};
    EXPECT_TRUE(view.box_occluded(&box_behind));
    EXPECT_FALSE(view.box_occluded(&box_across));
}

TEST_F(ViewOccluderTest, QuadFacingEitherWayBuildsTheSameVolume) {
    // Corners wound the other way put the eye on the quad plane's positive side.
    Occluder* occ = add_wall(0);
    std::swap(occ->corners[1], occ->corners[3]);
    ASSERT_TRUE(view.build_occluder(occ));
    scene.selected_occluders = 1;
    Sphere behind{{50, 0, 0}, 1};
    Sphere in_front{{-50, 0, 0}, 1};
    EXPECT_TRUE(view.sphere_occluded(&behind, 0));
    EXPECT_FALSE(view.sphere_occluded(&in_front, 0));
}

TEST_F(ViewOccluderTest, QuadsThatCannotOcclude) {
    // Behind the eye: every corner lies behind the near plane.
    EXPECT_FALSE(view.build_occluder(add_wall(-200)));
    // Edge-on to the eye: the eye lies in the quad's plane.
    Occluder* edge_on = scene.get_occluder(scene.add_occluder());
    edge_on->corners[0] = D3DVECTOR{0, 0, -10};
    edge_on->corners[1] = D3DVECTOR{50, 0, -10};
    edge_on->corners[2] = D3DVECTOR{50, 0, 10};
    edge_on->corners[3] = D3DVECTOR{0, 0, 10};
    EXPECT_FALSE(view.build_occluder(edge_on));
}

}  // namespace

namespace {

// The 2D canvas's camera: orthographic, looking down from just above the
// ground plane, so that world (x - W/2, y - H/2, 0) is pixel (x, y).
TEST_F(ViewCameraTest, OverheadOrthographicCameraMapsTheGroundToPixels) {
    view.set_viewport(nullptr, nullptr, 0, 0, 639, 479);
    CameraParams cam;
    cam.init();
    cam.projection = 1;
    cam.heading = float(M_PI / 2);
    cam.pitch = float(-M_PI / 2);
    cam.distance = view.near_clip + 2.0f;
    view.set_camera(&cam);
    struct Case {
        float px, py;
    } cases[] = {{0.5f, 0.5f}, {100.5f, 7.5f}, {639.5f, 479.5f}, {320.5f, 240.5f}};
    for (const Case& c : cases) {
        D3DVECTOR p{c.px - 320.0f, c.py - 240.0f, 0.0f};
        i32 x, y;
        float depth;
        EXPECT_TRUE(view.project_point(&p, &x, &y, &depth)) << c.px << "," << c.py;
        EXPECT_EQ(x, i32(c.px));
        EXPECT_EQ(y, i32(c.py));
        float dx, dy;
        device_pixel(view, p, &dx, &dy);
        EXPECT_NEAR(dx, c.px, 1e-3f);
        EXPECT_NEAR(dy, c.py, 1e-3f);
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(depth, 1.0f);
    }
}

}  // namespace
