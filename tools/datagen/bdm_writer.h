#pragma once
// Writer of building mesh files (".BDM"): "BDM_", a 16-bit version and wall
// count, then the wall records in the layout of the version (3: corners with
// colours and the atlas column; 2: no colours; 1: no column either).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct BdmWall {
    std::array<std::array<float, 3>, 4> corners{};  // top, bottom of the first end; top, bottom of the second
    std::array<std::array<std::uint8_t, 4>, 4> colors{
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}};
    int kind = 1;
    int variant = 1;
    int segments = 1;
    int storeys = 1;
    std::string texture = "BDM01";
    int column = 0;
};

std::string bdm_image(const std::vector<BdmWall>& walls, int version = 3);

// An upright wall from (x0, y0) to (x1, y1) between heights z0 and z1.
BdmWall bdm_upright_wall(float x0, float y0, float x1, float y1, float z0, float z1, int kind, int variant,
                         int segments, int storeys, int column);

}  // namespace datagen
