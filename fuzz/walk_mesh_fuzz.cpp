// Walk-mesh files: each input is read as a mesh; an accepted mesh is saved
// and read back, and answers a few point queries, which must hold up on
// whatever polygons and links the file describes.
#include <string>

#include "engine/base/mem_file.h"
#include "engine/nav/path_mesh.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/walk_mesh_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::WalkMesh room = datagen::parse_walk_mesh_source(
        "point 0 0 0\npoint 400 0 0\npoint 400 400 0\npoint 0 400 0\npoint 150 150 0\npoint 250 150 0\n"
        "point 250 250 0\npoint 150 250 0\npolygon 1 2 6 5\npolygon 2 3 7 6\npolygon 3 4 8 7\npolygon 4 1 5 8\n"
        "grid 200 200\nrow 0 0 0\nrow 0 10 0\nrow 0 0 0\n",
        "seed");
    datagen::WalkMesh detailed = room;
    detailed.details.push_back({200, 0, 2, 2, 100, 100, {1, 2, 3, 4}});
    datagen::WalkMesh one_way = room;
    one_way.has_grid = false;
    one_way.links.push_back({1, 3, 2, 0});
    fuzz::setup(
        argc, argv,
        {datagen::write_walk_mesh(room), datagen::write_walk_mesh(detailed), datagen::write_walk_mesh(one_way)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        FileMem file;
        file.open_mem(data, int(size), false, true);
        PathMesh mesh;
        if (!mesh.read(file)) return;
        mesh.find_polygon(10, 10, 5);
        mesh.nearest_polygon(-50, 20);
        float above_h = 0, below_h = 0;
        i32 above = 0, below = 0;
        mesh.find_floor_and_ceiling(100, 100, 0, 0, &above, &above_h, &below, &below_h, 1);
        mesh.save(fuzz::put("WALK.MSH", std::string()));
        PathMesh again;
        again.load("WALK.MSH");
    });
    return 0;
}
