// The sample buildings' storeys have their window cells where the exterior
// models of the same buildings have their windows: the two readable sources
// (the layouts the generator makes, the boxes of data/src/models/upgrades.txt)
// are read side by side. For every restaurant storey model of the exterior
// (a street storey "..G<w><d>", an upper storey "..U<w><d>", w x d city
// cells of 256 units, centred on the footprint, the front at -y), the front
// and back wall rows of a storey layout of that footprint (16 cells a city
// cell) hold a window cell exactly where a cell's middle lies under one of
// the model's window panes on that wall.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample_source.h"
#include "tools/datagen/floor_file_writer.h"

namespace {

constexpr float kCityCell = 256.0f, kFloorCell = 16.0f;
constexpr int kCellsPerCityCell = 16;
// A window pane of the exterior: a box this thin across its wall.
constexpr float kPaneDepth = 1.5f;

struct Pane {
    float x, half;
    bool front;
};

struct StoreyModel {
    int w = 0, d = 0;
    bool street = false;
    std::vector<Pane> panes;
};

// The storey models of the exterior source with their wall panes.
std::map<std::string, StoreyModel> storey_models() {
    std::ifstream in(sample_source_dir() + "/models/upgrades.txt");
    std::map<std::string, StoreyModel> models;
    std::string line, current;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "model") {
            words >> current;
            const size_t n = current.size();
            const bool storey = n == 5 && (current[2] == 'G' || current[2] == 'U');
            if (!storey) {
                current.clear();
                continue;
            }
            StoreyModel& m = models[current];
            m.w = current[3] - '0';
            m.d = current[4] - '0';
            m.street = current[2] == 'G';
        } else if (word == "box" && !current.empty()) {
            float c[3], h[3];
            words >> c[0] >> c[1] >> c[2] >> h[0] >> h[1] >> h[2];
            StoreyModel& m = models[current];
            const float wall = m.d * kCityCell / 2;
            // A pane of the front or back wall: thin across y, just outside it.
            if (h[1] == kPaneDepth && std::fabs(std::fabs(c[1]) - wall) < 2) m.panes.push_back({c[0], h[0], c[1] < 0});
        }
    }
    return models;
}

bool under_pane(const StoreyModel& m, bool front, int cell) {
    const float x = float(cell) * kFloorCell + kFloorCell / 2 - float(m.w) * kCityCell / 2;
    for (const Pane& p : m.panes)
        if (p.front == front && std::fabs(x - p.x) <= p.half) return true;
    return false;
}

TEST(FloorWindowsTest, EveryStoreysWindowCellsLieUnderTheExteriorsWindows) {
    const std::map<std::string, StoreyModel> models = storey_models();
    ASSERT_GE(models.size(), 6u) << "street and upper storeys of several footprints";
    for (const auto& [name, m] : models) {
        ASSERT_FALSE(m.panes.empty()) << name;
        const int width = m.w * kCellsPerCityCell, height = m.d * kCellsPerCityCell;
        const datagen::FloorLayout layout = datagen::sample_building_floor_layout(width, height, m.street);
        int windows = 0;
        for (const bool front : {true, false}) {
            const int row = front ? 1 : height - 2;
            for (int x = 2; x < width - 2; ++x) {
                const std::uint8_t code = layout[size_t(row) * size_t(width) + size_t(x)];
                const bool window = code == datagen::kFloorWindowRect || code == datagen::kFloorWindowArch;
                EXPECT_EQ(window, under_pane(m, front, x))
                    << name << (front ? " front" : " back") << " cell " << x << " code " << int(code);
                windows += window;
            }
        }
        EXPECT_GT(windows, 0) << name;
        // The side walls have no windows, as the exterior has none there.
        for (int y = 2; y < height - 2; ++y)
            for (const int x : {1, width - 2}) {
                const std::uint8_t code = layout[size_t(y) * size_t(width) + size_t(x)];
                EXPECT_NE(code, datagen::kFloorWindowRect) << name << " side cell " << x << "," << y;
                EXPECT_NE(code, datagen::kFloorWindowArch) << name << " side cell " << x << "," << y;
            }
    }
}

}  // namespace
