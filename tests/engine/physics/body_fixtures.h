#pragma once
// Helpers of the physics world tests: an actor that records what the world
// does to it, walk meshes placed in `mesh_instances`, and a fixture that runs
// each test on a freshly initialised global world with an empty instance list.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/sys.h"
#include "engine/nav/path_mesh.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/nav/nav_fixtures.h"

namespace body_test {

class FakeActor : public BodyActor {
public:
    explicit FakeActor(D3DVECTOR p = {0, 0, 0}) : at(p) { shape.scale = 1; }

    void get_position(D3DVECTOR* out) const override { *out = at; }
    void set_position(const D3DVECTOR& p) override {
        at = p;
        moves++;
    }
    void get_angles(float* h, float* p, float* r) const override {
        *h = angles.x;
        *p = angles.y;
        *r = angles.z;
    }
    void set_angles(float h, float p, float r) override {
        angles = {h, p, r};
        turns++;
    }
    ShapedActor shaped() const override { return shape; }
    i32* group_frame_counter() override { return counter; }

    D3DVECTOR at;
    D3DVECTOR angles{0, 0, 0};
    ShapedActor shape{};
    i32* counter = nullptr;
    int moves = 0;
    int turns = 0;
};

inline void set_sphere(FakeActor& a, D3DVECTOR centre, float radius) {
    a.shape.shape = CollisionShape{SHAPE_SPHERE, {centre.x, centre.y, centre.z, radius, 0, 0}};
}

inline Box3 box(float x0, float y0, float z0, float x1, float y1, float z1) { return Box3{{x0, y0, z0}, {x1, y1, z1}}; }

// One plane square from (0, 0) to (size, size) at height z.
inline void flat_square(PathMesh& mesh, i32 size, i32 z) {
    const std::string s = std::to_string(size), h = std::to_string(z);
    const std::string text = "point 0 0 " + h + "\npoint " + s + " 0 " + h + "\npoint " + s + " " + s + " " + h +
                             "\npoint 0 " + s + " " + h + "\npolygon plane 1 2 3 4\n";
    ASSERT_TRUE(nav_test::load(mesh, datagen::parse_walk_mesh_source(text, "square")));
}

// The global world initialised at game time 1000 over an empty instance list.
class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        mesh_instances.clear();
        sys.game_time_ms = 1000;
        physics_world.init();
    }
    void TearDown() override {
        physics_world.deinit();
        mesh_instances.clear();
    }
    PhysicsWorld& world = physics_world;
};

}  // namespace body_test
