// Ground mesh caches of city map sectors (".pln"). Byte 0 bit 0 is the
// light-map setting the cache is checked against; the rest is the file, whose
// every listed mesh is read.
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "fuzz/fuzz_support.h"
#include "game/city/ground_cache.h"

namespace {

std::string seed() {
    Plane mesh(1, 0);
    mesh.reserve_materials(1);
    mesh.reserve_vertices(3, 0);
    mesh.reserve_triangles(1, 0);
    mesh.set_triangle(0, 0, 0, 1, 2);
    const std::string path = fuzz::folder() + "/seed.pln";
    GroundCacheWriter writer;
    writer.begin(path.c_str(), false, 2);
    writer.add("Street", 1, &mesh);
    writer.add("Park", 2, &mesh);
    writer.finish();
    mesh.free();
    return std::string(1, '\0') + fuzz::read("seed.pln");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv, {seed()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::attempt([&] {
        GroundCacheReader reader;
        if (!reader.open(data + 1, i32(size - 1), data[0] & 1, "FUZZ.pln")) return;
        for (i32 i = 0; i < reader.entry_count(); ++i) {
            if (Plane* mesh = reader.read_mesh(i)) {
                mesh->free();
                mem_delete(mesh);
            }
        }
    });
    return 0;
}
