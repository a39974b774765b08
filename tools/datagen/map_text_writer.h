#pragma once
// Writers of the text entries of a city map folder: the world file (map size
// and one CreateNode block per sector) and a sector's stage file (grid size,
// optionally the cell size line of sector "11", CreateSceneSector groups and
// CreateLight, CreateObject and CreateWater commands). Every key and value
// sits on a line of its own; names end in ';' (the reader drops a name
// line's last character). Values are written as in the file: node positions
// and sizes in units of 32 world units, angles in degrees.
#include <string>
#include <vector>

namespace datagen {

struct MapNodeText {
    std::string name;
    double x = 0, y = 0, angle = 0, width = 0, depth = 0;
};

struct MapGroupText {
    std::string name;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
};

struct MapLightText {
    std::string name;
    int kind = 3;
    int color[4] = {255, 255, 255, 255};
    double heading = 0, pitch = 0;
    double x = 0, y = 0, z = 0;
    double attenuation[3] = {1, 0, 0};
    double range = 0;
};

struct MapObjectText {
    std::string name;    // the map item's name
    std::string folder;  // its folder, ending in a backslash
    double x = 0, y = 0, z = 0;
    double heading = 0;
    bool pitch_roll = false;  // writes "VD" and "RD" lines
    double pitch = 0, roll = 0;
    int sx = 0, sy = 0, sz = 0;
    double scale = 0;  // 0: no "Scale" line
};

struct MapWaterText {
    std::string name, second_name;
    double x = 0, y = 0, z = 0;
    int grid = 8;
    bool flag = false;
    double width = 0, length = 0;
    std::string effects[2];
};

struct StageText {
    int columns = 0, rows = 0;
    int cell_size = 0;  // written as "Width" when above 0 (the stage file of sector "11")
    std::vector<MapGroupText> groups;
    std::vector<MapLightText> lights;
    std::vector<MapObjectText> objects;
    std::vector<MapWaterText> waters;
};

std::string world_text(double width, double height, const std::vector<MapNodeText>& nodes);
std::string stage_text(const StageText& stage);

}  // namespace datagen
