#pragma once
// Writer of the road lane texts and their container RESOURCE\ROADLANE.RES
// (a ResLX container, one text per road model, named after the model's item).
#include <string>
#include <vector>

#include "tools/datagen/res_writer.h"

namespace datagen {

struct LanePoint {
    std::string type;  // "CAR" or "WALKER"
    float x, y, z;
};

struct LaneLight {
    std::string type;
    float x, y, z, heading_degrees;
};

struct LaneLink {
    int from, to;
    float value;
};

struct LaneSet {
    bool always_on = false;
    std::vector<int> lights;
    std::vector<LaneLink> links;
};

struct RoadLaneText {
    std::string model;  // empty: no ModelName line
    std::vector<LanePoint> points;
    bool with_lights = true;  // false: no RoadLaneTrafficLightCount line
    std::vector<LaneLight> lights;
    std::vector<LaneSet> sets;
};

// CR LF lines, numbers with two decimals.
std::string road_lane_text(const RoadLaneText& road);

// Every file of src_dir/roads (sorted) packed as RESOURCE\ROADLANE.RES.
void sample_road_lanes(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
