// Lane data texts of RESOURCE\ROADLANE.RES, read and written back.
#include <string>
#include <vector>

#include "engine/base/text_file.h"
#include "fuzz/fuzz_support.h"
#include "game/res/road_lane_res.h"
#include "tools/datagen/road_lane_writer.h"

// Parses arbitrary bytes as one lane text, then writes the resulting record out as text without
// comparing the two. The text is closed before the write, which is given the record alone. One
// seed has points, a light and two sets; the other has both counts at 0.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::RoadLaneText cross;
    cross.model = "ITEM\\ROAD\\CROSS.SMO";
    cross.points = {{"CAR", 0, 1, 0}, {"WALKER", 2, 3, 0}, {"CAR", 5, 1, 0}};
    cross.lights = {{"CAR", 1, 1, 0, 90}};
    cross.sets = {{false, {1}, {{1, 3, 0.5f}}}, {true, {}, {{3, 1, 0}}}};
    std::vector<std::string> seeds = {datagen::road_lane_text(cross),
                                      "RoadLanePointCount : 0\r\nRoadLaneSetCount : 0\r\n"};
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        RoadLaneRecord record{};
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(data), i32(size));
        // No result is taken here, so the write below runs on whatever the read left in the
        // record.
        road_lane_read_text(record, text, "FUZZ");
        text.close();
        road_lane_write_text(record);
        record.deinit();
    });
    return 0;
}
