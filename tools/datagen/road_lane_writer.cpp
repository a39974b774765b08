/*
 * Formats one road's lane data as text and, separately, packs a folder of finished lane texts into
 * a container. The two public functions do not call each other: the packer takes the files' bytes
 * as they are and does not check their syntax.
 */
#include "tools/datagen/road_lane_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/datagen/bytes.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

// The largest float prints 39 digits before the point, so with sign, point, decimals and
// terminator it needs 44 of the 48 bytes.
std::string two(float v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(v));
    return buffer;
}

}  // namespace

std::string road_lane_text(const RoadLaneText& road) {
    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    if (!road.model.empty()) line("ModelName : " + road.model);
    line("RoadLanePointCount : " + std::to_string(road.points.size()));
    for (const LanePoint& p : road.points) line(p.type + " : ( " + two(p.x) + ", " + two(p.y) + ", " + two(p.z) + " )");
    if (road.with_lights) {
        line("RoadLaneTrafficLightCount : " + std::to_string(road.lights.size()));
        for (const LaneLight& l : road.lights)
            line(l.type + " : ( " + two(l.x) + ", " + two(l.y) + ", " + two(l.z) + ", " + two(l.heading_degrees) +
                 " )");
    }
    line("RoadLaneSetCount : " + std::to_string(road.sets.size()));
    for (const LaneSet& s : road.sets) {
        // An always-on set writes this line in place of its light count and list, so anything in
        // s.lights is left out.
        if (s.always_on) {
            line("RoadLaneSetAlwaysOn : 1");
        } else {
            line("RoadLaneSetTrafficLightCount : " + std::to_string(s.lights.size()));
            for (int l : s.lights) line("( " + std::to_string(l) + " )");
        }
        line("RoadLaneCount : " + std::to_string(s.links.size()));
        for (const LaneLink& k : s.links)
            line("( " + std::to_string(k.from) + ", " + std::to_string(k.to) + " ) : " + two(k.value));
    }
    return out;
}

void sample_road_lanes(const std::string& src_dir, const std::string& out_dir) {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(src_dir) / "roads";
    // Without the folder the container is still written, with no items.
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the container the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::vector<ResItem> items;
    // The item name is the whole file name with its extension; one over kResLXNameMax characters
    // makes the container writer throw.
    for (const fs::path& f : files) items.push_back({f.filename().string(), read_file(f.string())});
    write_res_lx(out_dir + "/RESOURCE/ROADLANE.RES", items);
}

}  // namespace datagen
