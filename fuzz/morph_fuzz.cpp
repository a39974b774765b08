// Morph files: each input is read as ".MDA" morph data and, against the
// seed's morph data, as a ".MA" morph animation; what loads is evaluated and
// written into a mesh, so that every index the file gave is used once.
#include <string>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/model/morph.h"
#include "engine/scene/plane.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/morph_writer.h"

namespace {

std::string seed_data;

datagen::MorphDataFile seed_file() {
    const datagen::MorphBaseVertex a{0, {0, 0, 0}, {0, 0, 1}};
    const datagen::MorphBaseVertex b{2, {1, 0, 0}, {0, 0, 1}};
    datagen::MorphDataFile file;
    file.meshes = {{3, {a, b}}, {2, {{1, {0, 1, 0}, {0, 1, 0}}}}};
    file.targets = {{"open", {{datagen::morph_entry(a, {0, 1, 0}, {0, 1, 0})}, {}}},
                    {"shut", {{datagen::morph_entry(b, {1, -1, 0}, {0, 0, 1})}, {}}}};
    return file;
}

// Loads, animates and applies to a mesh of `vertices` kind-1 vertices.
void exercise(MorphData& morph, i32 vertices) {
    Plane mesh(1, 0);
    mesh.alloc(vertices, 0, 0, 1);
    for (u32 t : {10u, 20u, 400u}) {
        sys.game_time_ms = t;
        morph.set_target_over("shut", 100);
        morph.apply_to_mesh(&mesh, nullptr);
    }
    mesh.free();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    seed_data = datagen::write_morph_data(seed_file());
    fuzz::setup(argc, argv,
                {seed_data, datagen::write_morph_animation(500, {{"open", {{0, 0}, {250, 1}}}, {"shut", {}}})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put("MORPH\\FUZZ.MDA", data, size);
    fuzz::put("MORPH\\FUZZ.MA", data, size);
    fuzz::put("MORPH\\SEED.MDA", seed_data);
    fuzz::attempt([&] {
        MorphData morph;
        morph.reset();
        morph.load("fuzz", "MORPH\\", "FUZZ", nullptr);
        exercise(morph, 8);
        morph.free();
    });
    fuzz::attempt([&] {
        MorphData morph;
        morph.reset();
        morph.load("seed", "MORPH\\", "SEED", nullptr);
        morph.animation = static_cast<MorphAnimation*>(MEM_ALLOC_ZERO(i32(sizeof(MorphAnimation))));
        morph.animating = 1;
        morph.animation->load("MORPH\\", "FUZZ", &morph);
        exercise(morph, 5);
        morph.free();
    });
    return 0;
}
