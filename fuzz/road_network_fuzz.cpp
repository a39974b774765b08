// The road network record, as the road cache holds it: the city, the piece
// counts, the path graph, the junction states and the pieces, read against
// a small lane table (a straight and a signalled cross). An accepted record
// is written again and must read back; a refused one may leave nothing.
#include <string>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/path_nodes.h"
#include "fuzz/fuzz_support.h"
#include "game/city/city_map.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/roads/traffic_light.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/road_lane_writer.h"

namespace {

const datagen::RoadLaneText kStraight = {"",
                                         {{"CAR", -128, -40, 0}, {"CAR", 128, -40, 0}, {"WALKER", -128, 104, 0}},
                                         false,
                                         {},
                                         {{true, {}, {{1, 2, 30}, {3, 3, 0}}}}};
const datagen::RoadLaneText kCross = {
    "",
    {{"CAR", -128, -40, 0}, {"CAR", 128, -40, 0}, {"CAR", 40, -128, 0}, {"CAR", 40, 128, 0}},
    true,
    {{"CAR", -100, -80, 0, 0}, {"WALKER", 80, 100, 0, 90}},
    {{false, {1}, {{1, 2, 0}}}, {false, {2}, {{3, 4, 0}}}, {true, {}, {{2, 3, 0}}}}};

// Reads a record into a fresh network and graph; true when it was taken.
bool read_record(FileMem& file, std::string* written) {
    PathNodes graph;
    graph.init();
    DynArrayB junctions;
    RoadIntersectList::init(junctions);
    RoadIntersectList list(junctions);
    RoadNetwork net;
    net.graph = &graph;
    const bool ok = net.load(file, &junctions);
    if (ok && written) {
        File out;
        out.create(fuzz::put("AGAIN.CTR", std::string()), false, false);
        net.write(out, &junctions);
        out.close();
        *written = fuzz::read("AGAIN.CTR");
    }
    net.free();
    list.free();
    traffic_light_array.clear();
    return ok;
}

// A seed: a straight, a cross and a straight in a row, linked.
std::string seed() {
    CityMapSector sector;
    sector.path_graph = mem_new<PathNodes>();  // the sector deletes it
    sector.path_graph->init();
    DynArrayB junctions;
    RoadIntersectList::init(junctions);
    RoadIntersectList list(junctions);
    RoadNetwork net;
    net.graph = sector.path_graph;
    const char* lanes[] = {"STRAIGHT", "CROSS", "STRAIGHT"};
    for (int i = 0; i < 3; ++i) {
        Road2* piece = net.get_road(net.add(0));
        piece->set_position(float(i) * 256, 0, 0);
        piece->set_lane_model(u32(road_res_2.find(lanes[i])));
        piece->alloc_point_links();
        piece->create_traffic_lights();
        piece->sector = &sector;
        piece->build_path_nodes(&list);
    }
    net.link_pieces();
    net.get_road(2)->add_car(3);
    File out;
    out.create(fuzz::put("SEED.CTR", std::string()), false, false);
    net.write(out, &junctions);
    out.close();
    net.free();
    list.free();
    traffic_light_array.clear();
    return fuzz::read("SEED.CTR");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::enter_folder();
    const std::string lanes = datagen::res_lx_image(
        {{"STRAIGHT.TXT", datagen::road_lane_text(kStraight)}, {"CROSS.TXT", datagen::road_lane_text(kCross)}});
    fuzz::put("RESOURCE\\ROADLANE.RES", lanes);
    road_res_2.init();
    const std::string first = seed();
    fuzz::leave_folder();
    fuzz::setup(argc, argv, {first});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        FileMem file;
        file.open_mem(data, int(size), false, false);
        std::string written;
        if (!read_record(file, &written)) return;
        FileMem again;
        again.open_mem(written.data(), int(written.size()), false, false);
        if (!read_record(again, nullptr)) __builtin_trap();  // what we wrote must read back
    });
    return 0;
}
