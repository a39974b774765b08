// The sample city maps: each data/src/maps/<MAP>.txt becomes the folder
// MAP/<MAP>/ with the containers <MAP>_11.res (the cell size), <MAP>_<MAP>.res
// (the world file and the day record) and <MAP>_<sector>.res per sector (stage file and ground
// grid); the decor models of data/src/models/decor become ITEM/DECOR/ files
// (and the same in MODEL/EXTERIOR/DECOR/, the decor types' folder),
// box models as ".SMO" and wall lists as building meshes (".BDM"); the
// ground materials of data/src/ground/materials.txt become TEXTURE/ pictures,
// and a material a map names without a picture there is an error.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datagen/bdm_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/ground_grid_writer.h"
#include "tools/datagen/light_writer.h"
#include "tools/datagen/map_text_writer.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/texture_writer.h"

namespace datagen {
namespace {

namespace fs = std::filesystem;

// Converts map sources into sector, stage and world containers, draws the ground pictures and
// converts the decor models. write_map reads a source line by line into one Sector and writes the
// containers once all lines are read. Line order matters: the sector line sizes the ground grid
// that ground, overlay and rise lines fill, and a group or material must be declared before a line
// uses its name. The material names of all maps gather in one list, which is checked against the
// pictures drawn.
constexpr double kNodeUnit = 32.0;
// Byte positions within a 32-byte ground record. Height, group and layer material are two bytes
// each, the second layer's material follows at kLayer1 + 2, and the weights take four bytes from
// kLayerWeights.
constexpr int kGroundFlag = 0, kRed = 1, kHeight = 7, kGroup = 9, kLayer1 = 11, kLayerWeights = 19;

// What write_map collects for the single sector of a map. Columns and rows count cells, while the
// grid keeps a record per cell corner, so it is one larger each way.
struct Sector {
    std::string name;
    int columns = 0, rows = 0;
    StageText stage;
    GroundGridImage grid;
};

// The cast matters because toupper is undefined for negative char values.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Reads word i of a split line, where word 0 is the keyword or name. Relies on source_error not
// returning, since w[i] would be out of range after it. A word that is no number ends in
// std::stod's own exception.
double number(const std::vector<std::string>& w, size_t i, const std::string& where, int line) {
    if (i >= w.size()) source_error(where, line, "missing value");
    return std::stod(w[i]);
}

// Returns the position counted from 1, so that 0, the initial value in a ground record, stays free
// for "none named". The match is case-sensitive and the first of two equal names wins.
int find_name(const std::vector<std::string>& names, const std::string& name, const std::string& where, int line) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) source_error(where, line, "unknown name " + name);
    return int(it - names.begin()) + 1;
}

// A small integer hash of a texel, so the drawn patterns are the same on
// every run and show no rows or columns.
std::uint32_t texel_hash(int x, int y, std::uint32_t salt) {
    // Unsigned arithmetic, so the products wrap in a defined way. The salt gives each use its own
    // sequence for the same coordinates.
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u ^ salt;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Mixes each of the four bytes on its own, so no carry crosses channels. A share of 0 gives
// exactly a and 255 exactly b; 100 mixed with 255 at share 47 gives (100 * 208 + 255 * 47) / 255 =
// 128.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned share_of_b) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= std::uint32_t((ca * (255 - share_of_b) + cb * share_of_b) / 255) << shift;
    }
    return out;
}

// Patterns that tile: slabs of 16 texels with 2-texel joints, pebbles on a
// 4-texel grid.
constexpr int kSlab = 16, kJoint = 2, kGrain = 4;

// Computes each texel from its coordinates alone, with no state between texels. Slabs and pebbles
// meet cleanly at the edges of a repeated picture when its sides are multiples of 16 and 4; other
// sizes cut the last one short. An unknown pattern is reported at the first texel.
Image ground_image(const std::string& pattern, int width, int height, std::uint32_t a, std::uint32_t b,
                   const std::string& where, int line) {
    Image image{width, height, std::vector<std::uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = image.pixels[size_t(y) * size_t(width) + size_t(x)];
            if (pattern == "plain") {
                p = a;
            } else if (pattern == "speckle") {
                p = blend(a, b, texel_hash(x, y, 1) & 0xFF);
            } else if (pattern == "slabs") {
                // The first two texels of each 16 in either direction are joint, leaving a face of
                // 14 x 14.
                const bool joint = x % kSlab < kJoint || y % kSlab < kJoint;
                // Each slab a little lighter or darker than the next.
                const unsigned shade = texel_hash(x / kSlab, y / kSlab, 2) % 48;
                // The shade is hashed from the slab's own coordinates, so it is even across a
                // slab; it moves the colour at most 47/255 of the way to white.
                p = joint ? b : blend(a, 0xFFFFFFFFu, shade);
            } else if (pattern == "grains") {
                // One hash per 4 x 4 block, so all texels of a pebble take the same branch below.
                const std::uint32_t pebble = texel_hash(x / kGrain, y / kGrain, 3);
                // Two bits choose the pebble: a quarter of the values give plain b, a quarter
                // plain a, and half a per-texel mix with at most 127/255 of b.
                p = (pebble & 3) == 0 ? b : (pebble & 3) == 1 ? a : blend(a, b, texel_hash(x, y, 4) & 0x7F);
            } else {
                source_error(where, line, "unknown pattern " + pattern);
            }
        }
    return image;
}

// Draws every ground material of the list; the names drawn, in upper case.
std::vector<std::string> write_ground_textures(const std::string& list, const std::string& out) {
    std::vector<std::string> drawn;
    // A missing list is no error by itself, but then any map that names a material fails the check
    // in sample_city_maps.
    if (!fs::exists(list)) return drawn;
    const std::vector<std::string> lines = source_lines(read_file(list));
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> w = source_words(lines[n]);
        if (w.empty()) continue;
        // n counts the blank lines skipped above too, so the reported number matches the source.
        const int line = int(n) + 1;
        if (w.size() != 6) source_error(list, line, "a material needs a name, a pattern, a size and two colours");
        const int width = int(number(w, 2, list, line)), height = int(number(w, 3, list, line));
        if (width < 1 || height < 1) source_error(list, line, "a material needs a size of at least 1 x 1");
        // Both colours are read as hexadecimal.
        const Image image = ground_image(w[1], width, height, std::uint32_t(std::stoul(w[4], nullptr, 16)),
                                         std::uint32_t(std::stoul(w[5], nullptr, 16)), list, line);
        // Kept in upper case because it is both the file name and the key that sample_city_maps
        // compares with.
        drawn.push_back(upper(w[0]));
        write_file(out + "/TEXTURE/" + drawn.back() + ".TGA", tga_file(image, 24, false));
    }
    return drawn;
}

// Stores the low byte first: 300 becomes 0x2C, 0x01. Only the low 16 bits are kept.
void put16(std::array<std::uint8_t, 32>& r, int at, int value) {
    r[size_t(at)] = std::uint8_t(value & 0xFF);
    r[size_t(at) + 1] = std::uint8_t((value >> 8) & 0xFF);
}

// A ground material and the map source that names it.
struct NamedMaterial {
    std::string source, name;
};

// Writes the map's containers; the ground materials it names go to `materials`.
void write_map(const std::string& source, const std::string& out, std::vector<NamedMaterial>* materials) {
    std::string map;
    int cell = 256;
    Sector sector;
    std::string sky = "none";
    std::vector<DayEntryText> day;
    const std::vector<std::string> lines = source_lines(read_file(source));
    // Records run column by column: with 4 rows, (2, 3) is 2 * 5 + 3 = 13. The lookup throws when
    // the index lies past the whole grid, as it does for any record before the sector line.
    auto record = [&](int x, int y) -> std::array<std::uint8_t, 32>& {
        return sector.grid.records.at(size_t(x) * size_t(sector.rows + 1) + size_t(y));
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        const int line = int(n) + 1;
        const std::vector<std::string> w = source_words(lines[n]);
        if (w.empty()) continue;
        auto num = [&](size_t i) { return number(w, i, source, line); };
        if (w[0] == "map") {
            map = w.at(1);
        } else if (w[0] == "cell") {
            cell = int(num(1));
        } else if (w[0] == "sector") {
            sector.name = w.at(1);
            sector.columns = int(num(2));
            sector.rows = int(num(3));
            sector.stage.columns = sector.columns;
            sector.stage.rows = sector.rows;
            sector.grid.columns = sector.columns;
            sector.grid.rows = sector.rows;
            // One record per corner, hence the + 1 in both directions. This also drops whatever
            // earlier lines wrote to the grid.
            sector.grid.records.assign(size_t(sector.columns + 1) * size_t(sector.rows + 1), {});
            for (auto& r : sector.grid.records) {
                r[kRed] = r[kRed + 1] = r[kRed + 2] = 255;
                r[kLayerWeights] = 255;  // no second layer: stored as 255 - 0
            }
        } else if (w[0] == "group") {
            // The middle two bounds change places: words 2 3 4 5 are stored in the order 2 4 3 5.
            // The group joins the stage and the grid list together, so its number means the same
            // group in both.
            sector.stage.groups.push_back({w.at(1), int(num(2)), int(num(4)), int(num(3)), int(num(5)), 0, 2000});
            sector.grid.groups.push_back(w.at(1));
        } else if (w[0] == "material") {
            sector.grid.materials.push_back(w.at(1));
        } else if (w[0] == "ground") {
            const int group = find_name(sector.grid.groups, w.at(1), source, line);
            const int material = find_name(sector.grid.materials, w.at(2), source, line);
            // The end column and row are excluded, since this fills cells: from 0 0 to 4 4 marks
            // 16 records.
            for (int x = int(num(3)); x < int(num(5)); ++x)
                for (int y = int(num(4)); y < int(num(6)); ++y) {
                    auto& r = record(x, y);
                    r[kGroundFlag] = 1;
                    put16(r, kGroup, group);
                    put16(r, kLayer1, material);
                }
        } else if (w[0] == "overlay") {
            // Writes only the second layer and its weights; the ground flag, group and first
            // material stay as an earlier ground line left them.
            const int material = find_name(sector.grid.materials, w.at(1), source, line);
            for (int x = int(num(2)); x < int(num(4)); ++x)
                for (int y = int(num(3)); y < int(num(5)); ++y) {
                    auto& r = record(x, y);
                    put16(r, kLayer1 + 2, material);
                    // Weights are stored inverted, so a weight of 160 goes in as 95, in all four
                    // bytes.
                    for (int c = 0; c < 4; ++c) r[size_t(kLayerWeights + c)] = 255 - 160;
                }
        } else if (w[0] == "rise") {
            // Both ends are included here, because heights belong to corners: four cells in a row
            // have five. The height is set, not added, so a later rise replaces an earlier one
            // where they overlap.
            for (int x = int(num(1)); x <= int(num(3)); ++x)
                for (int y = int(num(2)); y <= int(num(4)); ++y) put16(record(x, y), kHeight, int(num(5)));
        } else if (w[0] == "light") {
            MapLightText l;
            l.name = w.at(1);
            l.kind = int(num(2));
            // The colour takes words 3 to 6, which is why the position starts at word 7.
            for (int c = 0; c < 4; ++c) l.color[c] = int(num(3 + size_t(c)));
            l.x = num(7);
            l.y = num(8);
            l.z = num(9);
            l.range = num(10);
            sector.stage.lights.push_back(l);
        } else if (w[0] == "object") {
            MapObjectText o;
            o.folder = w.at(1);
            o.name = w.at(2);
            o.x = num(3);
            o.y = num(4);
            o.z = num(5);
            o.heading = num(6);
            // The scale is optional; without it the default of MapObjectText stays.
            if (w.size() > 7) o.scale = num(7);
            o.sx = o.sy = 256;
            o.sz = 512;
            sector.stage.objects.push_back(o);
        } else if (w[0] == "water") {
            MapWaterText water;
            water.name = w.at(1);
            water.second_name = w.at(2);
            water.x = num(3);
            water.y = num(4);
            water.z = num(5);
            water.width = num(6);
            water.length = num(7);
            water.grid = int(num(8));
            // Up to two effect names may follow the grid size; words beyond them are ignored.
            for (size_t e = 0; e < 2 && 9 + e < w.size(); ++e) water.effects[e] = w[9 + e];
            sector.stage.waters.push_back(water);
        } else if (w[0] == "sky") {
            sky = w.at(1);
        } else if (w[0] == "day") {
            day.push_back({w.at(1), num(2), num(3)});
        } else {
            source_error(source, line, "unknown line " + w[0]);
        }
    }
    if (map.empty() || map.size() > 8 || sector.name.empty())
        source_error(source, 1, "a map needs a name of 1 to 8 characters and a sector");
    const std::string folder = out + "/MAP/" + map + "/" + map;
    // A stage of a single cell that carries the map's cell size. It is built after the loop, so
    // the cell line may come late or be left out, which gives 256.
    StageText eleven;
    eleven.columns = eleven.rows = 1;
    eleven.cell_size = cell;
    write_res_lx(folder + "_11.res", {{"11.STG", stage_text(eleven)}});
    // Converts cells to units of 32: 16 columns of 256 give 128. kNodeUnit is a double, so the
    // division keeps fractions.
    const double width = sector.columns * cell / kNodeUnit, depth = sector.rows * cell / kNodeUnit;
    // The world's own size is the cell count over 32, so 16 columns give 0.5, while the sector
    // entry uses the width and depth above, with their halves as its position.
    write_res_lx(folder + "_" + map + ".res",
                 {{upper(map) + ".DAY", day_record(sky, day)},
                  {upper(map) + ".WOR", world_text(sector.columns / kNodeUnit, sector.rows / kNodeUnit,
                                                   {{sector.name, width / 2, depth / 2, 0, width, depth}})}});
    // The sector name plus its four-character ending must fit a ResLX name, so more than 29
    // characters make the writer throw.
    write_res_lx(folder + "_" + sector.name + ".res", {{upper(sector.name) + ".STG", stage_text(sector.stage)},
                                                       {upper(sector.name) + ".GR2", ground_grid_image(sector.grid)}});
    // Passes on every declared material, used by a ground line or not, so each one needs a
    // picture.
    for (const std::string& m : sector.grid.materials) materials->push_back({source, m});
}

// A wall list: "wall x0 y0 x1 y1 bottom top kind variant segments storeys column".
void write_building_mesh(const std::string& source, const std::string& out_file) {
    // Walls keep the order of the source. Each line needs all eleven numbers, and any keyword but
    // "wall" is an error.
    std::vector<BdmWall> walls;
    const std::vector<std::string> lines = source_lines(read_file(source));
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> w = source_words(lines[n]);
        if (w.empty()) continue;
        auto num = [&](size_t i) { return number(w, i, source, int(n) + 1); };
        if (w[0] != "wall") source_error(source, int(n) + 1, "unknown line " + w[0]);
        walls.push_back(bdm_upright_wall(float(num(1)), float(num(2)), float(num(3)), float(num(4)), float(num(5)),
                                         float(num(6)), int(num(7)), int(num(8)), int(num(9)), int(num(10)),
                                         int(num(11))));
    }
    write_file(out_file, bdm_image(walls));
}

// The first line with words decides the kind of the whole file. A file without any counts as a box
// model.
bool is_wall_list(const std::string& source) {
    for (const std::string& l : source_lines(read_file(source))) {
        const std::vector<std::string> w = source_words(l);
        if (!w.empty()) return w[0] == "wall";
    }
    return false;
}

}  // namespace

// Writes all maps first, then the pictures, then checks the names, so containers are already on
// disk when a missing picture throws; the decor models are converted only after that check passes.
void sample_city_maps(const std::string& src, const std::string& out) {
    std::vector<fs::path> maps, models;
    // A missing maps or decor folder just means nothing to convert.
    if (fs::is_directory(src + "/maps"))
        for (const fs::directory_entry& e : fs::directory_iterator(src + "/maps"))
            if (e.path().extension() == ".txt") maps.push_back(e.path());
    if (fs::is_directory(src + "/models/decor"))
        for (const fs::directory_entry& e : fs::directory_iterator(src + "/models/decor"))
            if (e.path().extension() == ".txt") models.push_back(e.path());
    // Sorting removes the unspecified directory order, so files are written, and the first error
    // is found, in the same order on each run.
    std::sort(maps.begin(), maps.end());
    std::sort(models.begin(), models.end());
    std::vector<NamedMaterial> named;
    for (const fs::path& m : maps) write_map(m.string(), out, &named);
    // A material without a picture would draw its ground untextured.
    const std::vector<std::string> drawn = write_ground_textures(src + "/ground/materials.txt", out);
    // Compares in upper case, so a map may spell a material differently from the list in case
    // only.
    for (const NamedMaterial& m : named)
        if (std::find(drawn.begin(), drawn.end(), upper(m.name)) == drawn.end())
            throw std::invalid_argument(m.source + ": the ground material " + m.name +
                                        " has no picture in ground/materials.txt");
    // The map items take the models from ITEM/DECOR/; the decor types that
    // city map files name find them in the decor folder.
    for (const char* folder : {"/ITEM/DECOR/", "/MODEL/EXTERIOR/DECOR/"})
        for (const fs::path& m : models) {
            // The ending is added below according to the kind of source: chair.txt gives CHAIR.BDM
            // or CHAIR.SMO, converted once for each of the two folders.
            const std::string name = out + folder + upper(m.stem().string());
            if (is_wall_list(m.string()))
                write_building_mesh(m.string(), name + ".BDM");
            else
                sample_box_model(m.string(), name + ".SMO");
        }
}

}  // namespace datagen
