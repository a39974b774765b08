// Firm layout files FIRM\*.FRM: the header and the body applied onto a
// restaurant of one plain 24 x 24 storey (so that every count, cut and
// skipped storey of the body is walked; with no tables loaded, no name
// places anything). The input is the whole file.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/business/firm.h"
#include "game/business/firm_file.h"
#include "game/interior/floor.h"
#include "tools/datagen/firm_layout_writer.h"

namespace {

constexpr i32 kSide = 24;

Firm* fixture_firm() {
    static Firm* firm = [] {
        Firm* f = mem_new<Firm>();
        Floor* floor = mem_new<Floor>();
        floor->init_plain(kSide, kSide, nullptr, 0, Floor::LAYOUT_FRAME, nullptr);
        const i16 id = i16(floor_array.add(floor));
        f->floors.append(&id);
        return f;
    }();
    return firm;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::FirmLayout two;
    two.model = "HALL";
    two.size_a = 3;
    two.size_b = 2;
    two.storeys.resize(2);
    two.rooms.push_back({"DINING", 1, 2, 3, 14, 12, {"F_OAK", 2, 2}, {"W_BRICK", 2, 2}, true});
    two.rooms.push_back({"TERRACE", 2, 2, 3, 9, 8, {"F_OAK", 2, 2}, {}, false});
    two.storeys[0].sets.push_back({"TABLE4", 0, 4, 5});
    two.storeys[0].items.push_back({"CeilingLamp", 0, 10, 6});
    two.storeys[1].items.push_back({"FoodLift", 0, 4, 5});
    datagen::FirmLayout old = two;
    old.version = 1;
    std::vector<std::string> seeds = {datagen::firm_layout_file(two), datagen::firm_layout_file(old)};
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Firm* firm = fixture_firm();
    fuzz::attempt([&] {
        FirmFile file{};
        std::snprintf(file.path, sizeof file.path, "FIRM\\FUZZ.FRM");
        file.apply_image(*firm, data, i32(size));
    });
    return 0;
}
