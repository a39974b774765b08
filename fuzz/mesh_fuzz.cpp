// Static mesh files, whole and in slices, and mesh records: each input is
// read as all three. No device exists here, so embedded images make no
// textures; everything else of the readers runs.
#include <string>

#include "engine/base/mem_file.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/mesh_load_state.h"
#include "engine/scene/plane.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/mesh_writer.h"

namespace {

// Frees its mesh on the way out, a rejected read included.
struct Mesh {
    Plane p{1, 0};
    ~Mesh() { p.free(); }
};

// A vertex in the z = 0 plane facing +z, coloured by its position so that the corners differ: (1,
// 0) gets the colour (1, 0, 1).
datagen::MeshVertex vertex(float x, float y) {
    datagen::MeshVertex v;
    v.position = {x, y, 0};
    v.normal = {0, 0, 1};
    v.rgb = {x, y, 1};
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    texture_directory.init();
    texture_manager.init();

    datagen::MeshV500 strips;
    strips.colours = true;
    datagen::MeshStripMaterial m;
    // The highest index is 3, so the four vertices below are just enough; a further index needs a
    // further vertex.
    m.part.strip = {0, 1, 2, 2, 3};
    m.part.vertices = {vertex(0, 0), vertex(1, 0), vertex(0, 1), vertex(1, 1)};
    strips.materials = {m, m};
    strips.textures = {{"stone.tga", "not an image"}};
    // Two parts to go with the two materials, the second left empty so that a part without strip
    // or vertices is in the seed as well.
    strips.levels = {{m.part, datagen::MeshStripPart{}}};
    strips.extensions = {{1, std::string(16, '\0')}, {4, std::string("\1\0\0\0\0\0\0\0", 8)}, {3, "\1\0\0\0"}};

    datagen::MeshV50 list;
    datagen::MeshV50Material l;
    l.triangles = {0, 1, 2};
    l.vertices = {vertex(0, 0), vertex(1, 0), vertex(0, 1)};
    list.materials = {l};
    list.levels = 1;

    datagen::MeshRecord record;
    record.nodes.resize(1);
    record.materials.resize(1);
    // 108 zero bytes, 36 for each of the three vertices that the indices 0 to 2 name.
    record.vertices.assign(36 * 3, '\0');
    record.indices = {0, 1, 2};
    record.primitive_materials = {0};
    record.has_strips = true;
    record.strip_lengths = {1};
    record.strip_indices = {0, 1, 2};

    fuzz::setup(argc, argv,
                {datagen::write_mesh_v500(strips), datagen::write_mesh_v50(list), datagen::write_mesh_record(record)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each of the three readers has its own attempt, file and mesh, so nothing one of them leaves
    // behind reaches the next.
    fuzz::attempt([&] {
        FileMem file;
        file.open_mem(data, int(size), false, false);
        Mesh mesh;
        mesh.p.read(file, 0);
    });
    fuzz::attempt([&] {
        // The state and the mesh live across all the slices, while the file is opened anew for
        // each one; the place to go on from is carried over in position.
        MeshLoadState state;
        state.init();
        Mesh mesh;
        i32 position = 0;
        // At most 64 slices, so an input that keeps asking for another call still comes to an end.
        for (int calls = 0; calls < 64; calls++) {
            FileMem file;
            file.open_mem(data, int(size), false, false);
            file.seek(position);
            i32 result = mesh.p.read_step(file, &state, 0);
            position = state.resume_position;
            // -1 means the mesh is not finished and wants another call; any other result ends the
            // loop.
            if (result != -1) break;
        }
        // Also reached when the 64 calls run out with the mesh half read; the mesh itself is freed
        // after this, by its destructor.
        state.free();
    });
    fuzz::attempt([&] {
        FileMem file;
        file.open_mem(data, int(size), false, false);
        Mesh mesh;
        mesh.p.read_record(file, 0);
    });
    return 0;
}
