// The path graph's record, as the road cache and saved games hold it. The
// first input byte is a selector: bit 0 reads the rest in record-header
// mode (saved games). An accepted graph answers nearest-point queries and
// route searches, which must hold up on whatever nodes and links it names,
// and is saved and read back.
#include <string>

#include "engine/base/file.h"
#include "engine/base/mem_file.h"
#include "engine/nav/path_nodes.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/path_graph_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::PathRecord square;
    for (int i = 0; i < 4; i++)
        square.nodes.push_back({i + 1, i % 2, {float(i % 2) * 100, float(i / 2) * 100, 0}, 5, 0, i % 3, {1, 0}});
    for (int i = 0; i < 4; i++) {
        datagen::PathRecordLink l;
        l.id = i + 1;
        l.node_a = i + 1;
        l.node_b = (i + 1) % 4 + 1;
        l.length = 100;
        l.width = 3;
        square.links.push_back(l);
    }
    fuzz::setup(argc, argv,
                {std::string(1, '\0') + datagen::write_path_record(square, false),
                 std::string(1, '\1') + datagen::write_path_record(square, true)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool framed = data[0] & 1;
    fuzz::attempt([&] {
        FileMem file;
        file.open_mem(data + 1, int(size - 1), false, framed);
        PathNodes graph;
        graph.init();
        if (!graph.load(file)) return;
        PathLink* link = nullptr;
        graph.nearest_point({50, 50, 0}, 1, &link);
        PathRoute route;
        PathNode* last = nullptr;
        graph.find_route({0, 0, 0}, {100, 100, 0}, &route, 0, 50, &last);
        float out[3];
        graph.find_escape_point({0, 0, 0}, {10, 10, 0}, out, 50, 0, 50);
        File saved;
        saved.create(fuzz::put("GRAPH.DAT", std::string()), false, framed);
        graph.save(saved);
        saved.close();
        FileMem again;
        again.open("GRAPH.DAT", false, framed);
        PathNodes copy;
        copy.init();
        if (!copy.load(again)) __builtin_trap();  // what we wrote must read back
    });
    return 0;
}
