// Path text files: each input is read into a graph, which then answers the
// queries and searches that walk its nodes, links and tree (nearest points,
// the keyed search, routes, way-point routes, the straight-run probe, the
// escape search), whatever positions and links the text gave it.
#include <string>

#include "engine/base/text_file.h"
#include "engine/nav/path_nodes.h"
#include "engine/nav/path_points.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/path_graph_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::PathText text;
    for (int i = 0; i < 3; i++) {
        datagen::PathTextNode n;
        n.position = {float(i) * 50, float(i % 2) * 20, 0};
        n.radius = 8;
        n.declared_links = 2;
        n.spawn_type = i == 1 ? "CAR" : "WALKER";
        n.node_type = "NORMAL";
        n.forced_radius = 4;
        n.node_set = i;
        n.extra_code = "7";
        n.extra_position = std::array<float, 3>{1, 2, 3};
        n.extra_heading = 0.5f;
        text.nodes.push_back(n);
    }
    text.links = {{1, 2, 50, 4, 2}, {2, 3, 50, 4, std::nullopt}, {3, 1, 100, 2, 99}};
    datagen::PathText bare = text;
    bare.header = false;
    fuzz::setup(argc, argv, {datagen::write_path_text(text), datagen::write_path_text(bare)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(data), int(size));
        PathNodes graph;
        graph.init();
        graph.read(text);
        text.close();
        PathLink* link = nullptr;
        graph.nearest_point({25, 10, 0}, 2, &link);
        float distance_sq = 300, clearance = 1e9f;
        PathNode* node = nullptr;
        const D3DVECTOR at{60, 0, 0};
        graph.nearest_keyed_point(kSpawnWalker, &at, &distance_sq, &clearance, &node, &link);
        PathRoute route;
        graph.find_route({0, 0, 0}, {100, 0, 0}, &route, 0, 50, nullptr);
        PathPoints points;
        graph.find_route_points({0, 0, 0}, {100, 0, 0}, &points, 1, 50, nullptr, 0);
        graph.straight_run_length({0, 0, 0}, {1, 0, 0}, 200, 1, nullptr);
        float out[3];
        graph.find_escape_point({50, 0, 0}, {0, 0, 0}, out, 30, 0, 50);
        graph.next_keyed_node(1, kSpawnCar);
    });
    return 0;
}
