#pragma once
// Firm layout files FIRM\<name>.FRM: "Firm", the version (1, 2 or 3), the
// has-body flag, the storey count, the main storey (versions 2 and 3), the
// building model's name in 33 bytes and its two sizes (version 3); then the
// body: the rooms (type name, level, rectangle, floor texture and, unless
// the room type is the open one, wall texture), and for each storey from
// the top down its floor and wall textures, its item sets (38 bytes each)
// and its items (22 bytes each). A texture is its name in 33 bytes and two
// 16-bit values (its size in the texture table).
//
// The sample layouts are readable sources, data/src/firms/<name>.txt, one
// record a line:
//   header <version> <floors> <main floor> <model> <size a> <size b>
//   room <type> <level> <x1> <y1> <x2> <y2> <floor tex> <w> <h> [<wall tex> <w> <h>]
//   storey <level> <floor tex> <w> <h> <wall tex> <w> <h>
//   set <level> <set code> <direction> <x> <y>
//   item <level> <item name> <direction> <x> <y>
#include <string>
#include <vector>

namespace datagen {

struct FirmLayoutTexture {
    std::string name;
    int width = 0, height = 0;
};

struct FirmLayoutRoom {
    std::string type;
    int level = 1;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    FirmLayoutTexture floor, wall;
    bool has_wall = true;  // false for the open room type, which has no walls
};

struct FirmLayoutPiece {
    std::string name;  // a set code or an item name
    int direction = 0;
    int x = 0, y = 0;
};

struct FirmLayoutStorey {
    FirmLayoutTexture floor, wall;
    std::vector<FirmLayoutPiece> sets, items;
};

struct FirmLayout {
    int version = 3;
    int has_body = 1;
    int main_floor = 1;
    std::string model;
    int size_a = 0, size_b = 0;
    std::vector<FirmLayoutRoom> rooms;
    std::vector<FirmLayoutStorey> storeys;  // storeys[0] is level 1
};

std::string firm_layout_file(const FirmLayout& layout);

// The layout a source describes; `where` names it in errors.
FirmLayout firm_layout_from_source(const std::string& text, const std::string& where);

// Every data/src/firms/<name>.txt as FIRM/<name>.FRM.
void sample_firm_layouts(const std::string& src, const std::string& out);

}  // namespace datagen
