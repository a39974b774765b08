#pragma once
// The texture manager over the headless device, and file images of meshes
// made by the datagen writers, for the mesh file and record tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/mesh_load_state.h"
#include "engine/scene/plane.h"
#include "platform/clock.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace mesh_test {

// A file image in memory under a name, as the model loaders hand it over.
struct Image {
    std::string bytes;
    FileMem file;
    explicit Image(std::string b, const char* name = "MODEL\\TEST.SMO") : bytes(std::move(b)) {
        file.open_mem(bytes.data(), i32(bytes.size()), false, false);
        std::strncpy(file.name, name, sizeof(file.name) - 1);
    }
};

// A mesh freed at the end of its scope.
struct Mesh {
    Plane p{1, 0};
    ~Mesh() { p.free(); }
    Plane* operator->() { return &p; }
};

class MeshFileTest : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        UncachedTextureTest::SetUp();
        if (HasFatalFailure()) return;
        // The manager's own lists grow with its first texture and stay.
        texture_manager.release(texture("warm-up"));
        blocks = mem.block_count();
    }
    void TearDown() override {
        EXPECT_EQ(mem.block_count(), blocks) << "the read left blocks on the tracked heap";
        UncachedTextureTest::TearDown();
    }
    i32 blocks = 0;
};

// Moves the virtual clock on by `step` at every budget check of a
// resumable read, so the reads slice the same way on any machine.
inline u32 probe_step = 0;
inline i32 probe_checks = 0;
inline void advance_probe() { plat::advance_virtual_clock(probe_step); }

struct VirtualClock {
    explicit VirtualClock(u32 step) {
        plat::use_virtual_clock(true);
        probe_step = step;
        mesh_step_probe = advance_probe;
    }
    ~VirtualClock() {
        mesh_step_probe = nullptr;
        plat::use_virtual_clock(false);
    }
};

}  // namespace mesh_test
