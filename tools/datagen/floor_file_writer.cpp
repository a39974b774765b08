#include "tools/datagen/floor_file_writer.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/flic_writer.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace {

constexpr int kMinSide = 12;
constexpr int kWindowRun = 4;
// The exterior storeys' windows (data/src/models/upgrades.txt): 70.4 units
// wide, their middles 64 units either side of the front's middle and then
// every 128 units while they stay clear of the side walls; a floor cell is
// 16 units.
constexpr float kExteriorCell = 16.0f;
constexpr float kFirstWindowCentre = 64.0f, kWindowStep = 128.0f, kWindowHalfWidth = 35.2f;

// The fields of a CSV line of the set sources (no quoted commas in these
// tables).
std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type at = 0;
    for (;;) {
        const std::string::size_type comma = line.find(',', at);
        fields.push_back(trim(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
        if (comma == std::string::npos) return fields;
        at = comma + 1;
    }
}

}  // namespace

FloorLayout sample_floor_layout(int width, int height, bool street_storey) {
    if (width < kMinSide || height < kMinSide) throw std::invalid_argument("sample_floor_layout: grid too small");
    FloorLayout cells(std::size_t(width) * std::size_t(height), kFloorAir);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    };
    const int x1 = 1, y1 = 1, x2 = width - 2, y2 = height - 2;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) at(x, y) = (x == x1 || x == x2 || y == y1 || y == y2) ? kFloorWall : kFloorOpen;
    // Windows: a pair on the front beside the door, a run on the back and
    // one on the east wall, away from the corners.
    for (int x = x1 + 2; x < x1 + 4; ++x) at(x, y1) = kFloorWindowRect;
    for (int x = x1 + 3; x < x1 + 3 + kWindowRun; ++x) at(x, y2) = kFloorWindowArch;
    for (int y = y1 + 3; y < y1 + 3 + kWindowRun; ++y) at(x2, y) = kFloorWindowRect;
    // The lobby door in the middle of the front (the -y side, where the
    // exterior upgrades put their door).
    if (street_storey) {
        const int mid = width / 2;
        at(mid - 1, y1) = kFloorLobbyDoor;
        at(mid, y1) = kFloorLobbyDoor;
    }
    // The stair block, two cells wide and four deep, by the back wall.
    for (int y = y2 - 5; y <= y2 - 2; ++y)
        for (int x = x2 - 3; x <= x2 - 2; ++x) at(x, y) = kFloorStair;
    return cells;
}

bool under_exterior_window(int width, int cell, bool street_storey) {
    // The cell's middle, from the middle of the storey's width.
    const float x = float(cell) * kExteriorCell + kExteriorCell / 2 - float(width) * kExteriorCell / 2;
    const float inside = float(width) * kExteriorCell / 2 - kExteriorCell;
    for (float centre = kFirstWindowCentre; centre + kWindowHalfWidth < inside; centre += kWindowStep) {
        if (street_storey && centre == kFirstWindowCentre) continue;
        if (std::fabs(std::fabs(x) - centre) <= kWindowHalfWidth) return true;
    }
    return false;
}

FloorLayout sample_building_floor_layout(int width, int height, bool street_storey) {
    FloorLayout cells = sample_floor_layout(width, height, street_storey);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return cells[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    };
    const int x1 = 1, y1 = 1, x2 = width - 2, y2 = height - 2;
    // No window but where the exterior has one: its front and back walls.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (at(x, y) == kFloorWindowRect || at(x, y) == kFloorWindowArch) at(x, y) = kFloorWall;
    for (int x = x1 + 1; x < x2; ++x) {
        if (!under_exterior_window(width, x, street_storey)) continue;
        if (at(x, y1) == kFloorWall) at(x, y1) = kFloorWindowRect;
        if (at(x, y2) == kFloorWall) at(x, y2) = kFloorWindowRect;
    }
    return cells;
}

std::string floor_flr_file(int width, int height, const std::vector<FloorLayout>& storeys) {
    std::vector<std::string> frames;
    for (const FloorLayout& layout : storeys) {
        if (layout.size() != std::size_t(width) * std::size_t(height))
            throw std::invalid_argument("floor_flr_file: a layout of another size");
        frames.push_back(flic_frame({flic_copy_chunk(layout)}));
    }
    return flic_file(width, height, frames);
}

void sample_floor_files(const std::string& src, const std::string& out) {
    std::set<std::string> firm_codes;
    const std::vector<std::string> firms = source_lines(read_file(src + "/sets/STD/FIRM.csv"));
    for (std::size_t i = 1; i < firms.size(); ++i)
        if (!trim(firms[i]).empty()) firm_codes.insert(csv_fields(firms[i])[0]);
    const std::string where = src + "/sets/STD/BUILDING.csv";
    const std::vector<std::string> lines = source_lines(read_file(where));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (trim(lines[i]).empty()) continue;
        const std::vector<std::string> f = csv_fields(lines[i]);
        if (f.size() < 7) source_error(where, int(i) + 1, "a BUILDING row of fewer than 7 fields");
        if (!firm_codes.count(f[0])) continue;
        const int width = std::stoi(f[3]), height = std::stoi(f[4]);
        const FloorLayout street = sample_building_floor_layout(width, height, true);
        const FloorLayout upper = sample_building_floor_layout(width, height, false);
        write_flic(out + "/FLX/" + f[1] + ".FLR", floor_flr_file(width, height, {street, upper}));
        write_flic(out + "/FLX/" + f[1] + "O.FLR", floor_flr_file(width, height, {street}));
    }
}

}  // namespace datagen
