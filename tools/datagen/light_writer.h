#pragma once
// Writers of the light system's text files: a light file (.lgt) and its
// scattering file (.sca) from a list of light sets, and a map's day record
// (<MAP>.DAY) naming its sky model and which set is due from which minute.
// Every value follows one label token; lines end in CR LF.
#include <array>
#include <string>
#include <vector>

namespace datagen {

struct LightText {
    bool enabled = true;
    int kind = 0;  // 0 ambient, 1 the sun
    std::array<int, 4> rgba{};
    double heading = 0, pitch = 0;  // degrees
};

struct LightSetText {
    std::string name;
    std::vector<LightText> lights;
    std::array<double, 5> scales{0.2, 0.01, 0.3, 0.8, 1.0};  // scattering values 19 to 23
    std::array<double, 3> sun_colour{0.8764, 0.8328, 0.7375};
    double sun_angle = 0;  // degrees, 0 with the sun overhead
};

struct DayEntryText {
    std::string set;
    double start = 0, duration = 0;  // minutes
};

// The light file: every set must have the same number of lights, written as
// the header's count unless `declared_lights` (0 and up) says otherwise.
// Special files write every field of a light whatever its switch.
std::string light_file(const std::vector<LightSetText>& sets, bool special, int declared_lights = -1);
std::string scatter_file(const std::vector<LightSetText>& sets);
std::string day_record(const std::string& sky, const std::vector<DayEntryText>& entries);

// The sets of a readable source (data/src/lights/*.txt).
std::vector<LightSetText> read_light_sets(const std::string& source);
// MAP/common.lgt, .sca and MAP/special.lgt, .sca from data/src/lights.
void sample_lights(const std::string& src, const std::string& out);

}  // namespace datagen
