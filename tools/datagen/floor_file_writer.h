#pragma once
// Writers of restaurant floor files: FLX\<building>.FLR, a FLIC animation
// whose frames are the storeys' cell maps (one byte per cell, codes 0 open,
// 1 wall a room may share, 2 outside the building, 3 lobby door, 4 wall a
// room may not share, 5 rectangular window, 6 arched window, 7 stairs), and
// the sample set's layouts: walls round the grid inside a border of outside
// cells, a two-cell lobby door in the middle of the front (the row y = 1,
// on the -y side where a building's exterior has its door), window runs and
// a stair block.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

enum FloorCellCode : std::uint8_t {
    kFloorOpen = 0,
    kFloorWall = 1,
    kFloorAir = 2,
    kFloorLobbyDoor = 3,
    kFloorWallNoShare = 4,
    kFloorWindowRect = 5,
    kFloorWindowArch = 6,
    kFloorStair = 7,
};

// A width x height cell map, row by row.
using FloorLayout = std::vector<std::uint8_t>;

// The sample layout of a storey; the street storey has the lobby door.
// Needs at least 12 x 12 cells.
FloorLayout sample_floor_layout(int width, int height, bool street_storey);

// The sample buildings' storeys: the sample layout with its windows where
// the exterior models of the buildings have theirs, in the front and back
// walls (the street storey none beside its door); a cell is a window cell
// when its middle lies under an exterior window.
FloorLayout sample_building_floor_layout(int width, int height, bool street_storey);
bool under_exterior_window(int width, int cell, bool street_storey);

// A ".FLR" file: one frame per layout, each a whole-frame copy.
std::string floor_flr_file(int width, int height, const std::vector<FloorLayout>& storeys);

// FLX\<name>.FLR (street storey and upper storey) and FLX\<name>O.FLR (the
// street storey alone) for every BUILDING record whose firm code names a
// restaurant type of the FIRM table.
void sample_floor_files(const std::string& src, const std::string& out);

}  // namespace datagen
