// Building mesh files (".BDM"): the reader of all three versions, then the
// mesh builder and a split over what was read.
#include <string>
#include <vector>

#include "engine/base/mem_file.h"
#include "engine/scene/plane.h"
#include "fuzz/fuzz_support.h"
#include "game/city/bldg_mesh.h"
#include "tools/datagen/bdm_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    // Each wall's sixth argument is the next one's fifth (0 to 100, 100 to 400, 400 to 900), while
    // the first four stay the same.
    const std::vector<datagen::BdmWall> walls = {
        datagen::bdm_upright_wall(0, 0, 100, 0, 0, 100, 1, 1, 2, 1, 3),
        datagen::bdm_upright_wall(0, 0, 100, 0, 100, 400, 2, 1, 2, 3, 3),
        datagen::bdm_upright_wall(0, 0, 100, 0, 400, 900, 3, 1, 2, 5, 3),
    };
    // The same walls are written once per version, so each reader path starts from a well-formed
    // file.
    fuzz::setup(argc, argv, {datagen::bdm_image(walls, 3), datagen::bdm_image(walls, 2), datagen::bdm_image(walls, 1)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        FileMem file;
        file.open_mem(data, i32(size), true, false);
        BuildingMesh walls;
        if (!walls.read(file)) return;
        Plane mesh(1, 0);
        walls.build_mesh(&mesh);
        mesh.free();
        // An accepted file may hold no walls, so slot 1 is asked for only when the count is above
        // zero.
        if (walls.slot_count() > 0) walls.split_wall(1, D3DVECTOR{50, 0, 0});
    });
    return 0;
}
