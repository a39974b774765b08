/*
 * Writes city map files in any version from 1 to the newest, and builds sample cities from a
 * source list. ImageWriter appends the sections in a fixed order, and the version decides which
 * sections exist and how large their records are. On the sample side, sample_city_files splits the
 * list into lines, read_sample_line adds them to the latest city, and the finished data goes
 * through city_map_image to disk. Grid data is held per point, (width + 1) x (height + 1) values,
 * with x running fastest.
 */
#include "tools/datagen/city_file_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace {

// Only maps of this kind store their width and height after the version.
constexpr int kKindWithSize = 1;
constexpr int kRoadExtraBytes = 16, kWaterBytes = 32;

// The first version holding each section.
constexpr int kLandTexturesFrom = 9, kWaterFrom = 11, kBoxesFrom = 13, kDummiesFrom = 15, kEmptySpacesFrom = 16,
              kEmittersFrom = 20, kPlaceBuildingsFrom = 23, kPlanesFrom = 32;

// Writes a fixed field and cuts the text to width - 1 characters, so at least one zero ends it:
// "Market" in 33 bytes is followed by 27 zeros.
void put_text(std::string& out, const std::string& text, size_t width) {
    std::string field = text.substr(0, width - 1);
    field.resize(width, '\0');
    out += field;
}

// Versions 16 to 19 take 61 bytes, and 21 is an exception with 55 between 20 and 22, which both
// take 57.
int dummy_building_bytes(int v) { return v == 15 ? 50 : v <= 19 ? 61 : v == 21 ? 55 : 57; }

// The tests run upwards, so a range starts where the one before ends: 18 to 21 give 368 and 22 to
// 26 give 370.
int dummy_firm_bytes(int v) {
    if (v == 15) return 44;
    if (v == 16) return 53;
    if (v == 17) return 107;
    if (v <= 21) return 368;
    if (v <= 26) return 370;
    if (v == 27) return 338;
    if (v == 28) return 341;
    if (v == 29) return 358;
    return 359;
}

// Holds one image while it is written. It keeps a reference to the data, which must outlive it,
// and write() appends to the same string, so an object serves for one call.
class ImageWriter {
public:
    ImageWriter(const CityMapData& d, int v) : data(d), version(v) {}

    // The file has no section table or offsets, so a reader finds a section only by passing the
    // ones before it. Order and record sizes must match the version exactly.
    std::string write() {
        put_u16(out, unsigned(data.kind));
        put_u16(out, unsigned(version));
        if (data.kind == kKindWithSize) {
            put_u16(out, unsigned(data.width));
            put_u16(out, unsigned(data.height));
        }
        terrain();
        if (version >= kLandTexturesFrom) land_textures();
        roads();
        if (version >= 2) decors();
        // Versions 8 to 10 read a water section that holds no bytes.
        if (version >= kWaterFrom) {
            water();
            street_lights();
        }
        if (version >= kBoxesFrom) boxes();
        if (version >= kDummiesFrom) {
            count32_records(data.dummy_buildings, dummy_building_bytes(version));
            count32_records(data.dummy_firms, dummy_firm_bytes(version));
        }
        if (version >= kEmptySpacesFrom) count32_records(data.empty_spaces, version <= 21 ? 8 : 10);
        if (version >= kEmittersFrom) emitters();
        if (version >= kPlaceBuildingsFrom) place_buildings();
        if (version >= kPlanesFrom) planes();
        return out;
    }

private:
    // The grid points in file order: x from width down to 0, y from height down.
    template <class Visit>
    void each_point(Visit visit) const {
        // For width 2 and height 1 the indices come out as 5, 2, 4, 1, 3, 0.
        for (int x = data.width; x >= 0; --x)
            for (int y = data.height; y >= 0; --y) visit(size_t(x + y * (data.width + 1)));
    }

    void terrain() {
        // Points without a stored height are written as 0, so a map with an empty height list
        // still gets its full number of values.
        each_point([&](size_t i) { put_f32(out, i < data.heights.size() ? data.heights[i] : 0.0f); });
    }

    std::array<unsigned char, 3> textures_of(size_t i) const {
        return i < data.point_textures.size() ? data.point_textures[i] : std::array<unsigned char, 3>{};
    }
    // Palette numbers start at 1; 0 or a number past the end gives null.
    const CityMapPaletteEntry* palette_entry(unsigned char n) const {
        return n >= 1 && n <= data.palette.size() ? &data.palette[n - 1] : nullptr;
    }
    // An older form's texture record: the name of the palette entry
    // a byte names and two or four of its values.
    void texture_spec(unsigned char n, int values) {
        // A default entry stands in where the number names none, so the record keeps its size of
        // 33 + 2 * values bytes.
        static const CityMapPaletteEntry none;
        const CityMapPaletteEntry* e = palette_entry(n);
        if (!e) e = &none;
        put_text(out, e->name, 33);
        for (int k = 0; k < values; ++k) put_u16(out, unsigned(e->values[size_t(k)]));
    }

    // Has three layouts: version 9 stores a record per grid square, versions 10 to 24 store
    // records per point, and from 25 on a shared palette comes first and the points hold only
    // three bytes.
    void land_textures() {
        if (version == 9) {
            // Starts at width - 1 and height - 1, so this gives width x height records, each taken
            // from the point with the same x and y.
            for (int x = data.width - 1; x >= 0; --x)
                for (int y = data.height - 1; y >= 0; --y)
                    texture_spec(textures_of(size_t(x + y * (data.width + 1)))[0], 2);
            return;
        }
        if (version <= 24) {
            each_point([&](size_t i) {
                const auto t = textures_of(i);
                // A point takes 37 bytes in versions 10 and 11, 41 in 12 and 13, and 41 + 41 + 1 =
                // 83 from 14 to 24.
                if (version <= 11) {
                    texture_spec(t[0], 2);
                } else if (version <= 13) {
                    texture_spec(t[0], 4);
                } else {
                    texture_spec(t[0], 4);
                    texture_spec(t[1], 4);
                    put_u8(out, t[2]);
                }
            });
            return;
        }
        put_u8(out, unsigned(data.palette.size()));
        for (const CityMapPaletteEntry& e : data.palette) {
            put_text(out, e.name, 33);
            for (int v : e.values) put_u16(out, unsigned(v));
        }
        each_point([&](size_t i) {
            for (unsigned char b : textures_of(i)) put_u8(out, b);
        });
    }

    void roads() {
        put_u16(out, unsigned(data.roads.size()));
        // The list holds one flag per road, telling whether its extra block follows. A record
        // takes 8 bytes up to version 6, 10 up to 15 and 19 from 16 on, plus 16 with the extra
        // block.
        for (bool extra : data.roads) {
            put_i32(out, 0);
            put_u16(out, 0);
            put_u16(out, 0);
            if (version <= 6) continue;
            if (version >= 16) out.append(9, '\0');
            put_u16(out, extra ? 1 : 0);
            if (extra) out.append(kRoadExtraBytes, '\0');
        }
    }

    void placement(const CityMapDecor& d) {
        for (float f : {d.x, d.y, d.z, d.heading, d.scale}) put_f32(out, f);
    }

    void decors() {
        put_i32(out, int(data.decors.size()));
        for (const CityMapDecor& d : data.decors) {
            // Version 2 records are plain filler here: 22 zero bytes without a name or placement.
            if (version == 2) {
                out.append(22, '\0');
                continue;
            }
            if (version == 3) {
                put_text(out, d.name, 21);
            } else if (version == 4) {
                put_text(out, d.folder, 51);
                put_text(out, d.name, 31);
            } else {
                put_text(out, d.folder, 261);
                put_text(out, d.name, 41);
            }
            // The shadow fields sit between the names and the placement, adding 9 + 4 + 4 = 17
            // bytes.
            if (version >= 31) {
                put_text(out, d.shadow, 9);
                put_f32(out, d.shadow_width);
                put_f32(out, d.shadow_depth);
            }
            placement(d);
            if (version < 6) continue;
            // An override is a pair of names of 33 bytes each, so two of them add 2 + 2 * 66 = 134
            // bytes with their count.
            put_u16(out, unsigned(d.overrides.size()));
            for (const auto& o : d.overrides) {
                put_text(out, o.first, 33);
                put_text(out, o.second, 33);
            }
        }
    }

    void water() {
        put_i32(out, data.water);
        // The records are zeros; only their number comes from the data.
        out.append(size_t(data.water) * kWaterBytes, '\0');
    }

    void street_lights() {
        put_i32(out, int(data.street_lights.size()));
        for (const CityMapStreetLight& s : data.street_lights) {
            for (float f : {s.x, s.y, s.z}) put_f32(out, f);
            // Older versions end the record after the position, at 12 bytes; the newest adds
            // heading and type for 49.
            if (version < kCityMapNewestVersion) continue;
            put_f32(out, s.heading);
            put_text(out, s.type, 33);
        }
    }

    void boxes() {
        put_i32(out, int(data.boxes.size()));
        for (const auto& b : data.boxes)
            for (float f : b) put_f32(out, f);
    }

    // Writes a 32-bit count and that many zeroed records. The size must come from the version,
    // since a reader steps over the records by it.
    void count32_records(int n, int bytes) {
        put_i32(out, n);
        out.append(size_t(n) * size_t(bytes), '\0');
    }

    void emitters() {
        put_u16(out, unsigned(data.emitters.size()));
        for (const CityMapEmitter& e : data.emitters) {
            put_f32(out, e.x);
            put_f32(out, e.y);
            put_i32(out, e.weight);
            // The letter makes the record 13 bytes instead of 12.
            if (version >= 22) out.push_back(e.letter);
        }
    }

    void place_buildings() {
        put_u16(out, unsigned(data.place_buildings.size()));
        for (const CityMapPlaceBuilding& p : data.place_buildings) {
            put_u16(out, 0);                    // cell x
            put_u16(out, 0);                    // cell y
            if (version >= 30) put_u8(out, 0);  // direction
            put_u8(out, 0);                     // place byte
            put_text(out, "PLACE", 33);
            put_u8(out, p.has_place ? 1 : 0);
            // The flag just written tells a reader that nothing more follows, so name and arena
            // flags are left out too.
            if (!p.has_place) continue;
            put_text(out, "PLACE.SCR", 261);
            // Name and arenas have their own flag bytes, and each text is present only when its
            // flag is 1. Below version 26 a name is dropped even if has_name is set.
            if (version >= 26) {
                put_u8(out, p.has_name ? 1 : 0);
                if (p.has_name) put_text(out, "Market", 33);
            }
            if (version >= 24) {
                put_u8(out, p.has_arenas ? 1 : 0);
                if (p.has_arenas) put_text(out, "ARENA", 261);
            }
        }
    }

    void planes() {
        put_u16(out, unsigned(data.planes.size()));
        for (const auto& p : data.planes)
            for (float f : p) put_f32(out, f);
    }

    const CityMapData& data;
    const int version;
    std::string out;
};

}  // namespace

// Checks the version first, because the writer's size functions and section tests give some layout
// for any number.
std::string city_map_image(const CityMapData& data, int version) {
    if (version < 1 || version > kCityMapNewestVersion)
        throw std::invalid_argument("no city map version " + std::to_string(version));
    return ImageWriter(data, version).write();
}

// Heights and point textures stay empty; terrain() and textures_of() fill in zeros for them.
std::string city_map_file(int width, int height) {
    CityMapData data;
    data.width = width;
    data.height = height;
    return city_map_image(data);
}

namespace {

struct SampleCity {
    std::string file;
    CityMapData data;
};

// One line of the source: its words and their numbers, whose errors name the line.
struct SourceLine {
    // A reference to the caller's path, which must live as long as the line.
    const std::string& where;
    int line_no;
    std::vector<std::string> w;

    // Being noreturn, it lets number() end in its catch block without returning a value.
    [[noreturn]] void fail(const std::string& what) const { source_error(where, line_no, what); }
    float number(size_t i) const {
        try {
            // The index is not checked here, so the number of words must be verified first. Both a
            // word that is no number and a value out of range end in the same error.
            return std::stof(w[i]);
        } catch (const std::exception&) {
            fail("a number expected, not " + w[i]);
        }
    }
    // Rounds to the nearest whole number: 2.6 gives 3.
    int integer(size_t i) const { return int(std::lround(number(i))); }
};

// Grid points x0..x1, y0..y1 of the city, clipped to its grid.
template <class Visit>
void each_grid_point(const CityMapData& d, const SourceLine& l, size_t at, Visit visit) {
    // Both ends are included: with width 8, x from -3 to 20 visits 0 to 8. A start beyond its end
    // visits nothing.
    const int x0 = l.integer(at), y0 = l.integer(at + 1), x1 = l.integer(at + 2), y1 = l.integer(at + 3);
    for (int x = std::max(0, x0); x <= std::min(d.width, x1); ++x)
        for (int y = std::max(0, y0); y <= std::min(d.height, y1); ++y) visit(size_t(x + y * (d.width + 1)));
}

void read_sample_line(const SourceLine& l, SampleCity& city) {
    CityMapData& d = city.data;
    const std::vector<std::string>& w = l.w;
    const std::string& key = w[0];
    // Counts the values after the key word. It runs before any value is read in a branch, so the
    // indices used there exist.
    auto need = [&](size_t n) {
        if (w.size() != n + 1) l.fail(key + " takes " + std::to_string(n) + " values");
    };
    if (key == "palette") {
        need(5);
        CityMapPaletteEntry e;
        e.name = w[1];
        for (size_t i = 0; i < 4; ++i) e.values[i] = l.integer(2 + i);
        d.palette.push_back(e);
    } else if (key == "texture") {
        need(5);
        const int n = l.integer(1);
        // Only entries already read count, so palette lines must come before the texture lines
        // that use them.
        if (n < 1 || size_t(n) > d.palette.size()) l.fail("no palette entry " + w[1]);
        // Sets the first of the three texture bytes; the other two stay 0. A later line replaces
        // an earlier one where they overlap.
        each_grid_point(d, l, 2, [&](size_t i) { d.point_textures[i][0] = (unsigned char)n; });
    } else if (key == "rise") {
        need(5);
        const float h = l.number(5);
        // The value is the height itself, not an amount added, so overlapping areas take the
        // height of the last line.
        each_grid_point(d, l, 1, [&](size_t i) { d.heights[i] = h; });
    } else if (key == "decor") {
        need(7);
        CityMapDecor decor;
        decor.folder = w[1];
        decor.name = w[2];
        decor.x = l.number(3);
        decor.y = l.number(4);
        decor.z = l.number(5);
        // The source gives degrees and the map holds radians: 90 becomes about 1.571.
        decor.heading = l.number(6) * float(M_PI) / 180.0f;
        decor.scale = l.number(7);
        d.decors.push_back(decor);
    } else if (key == "box") {
        need(6);
        std::array<float, 6> b{};
        for (size_t i = 0; i < 6; ++i) b[i] = l.number(1 + i);
        d.boxes.push_back(b);
    } else if (key == "emitter") {
        need(4);
        // The length test keeps a word such as "cf" from passing on its first letter.
        if (w[4].size() != 1 || std::string("cfsrt").find(w[4][0]) == std::string::npos)
            l.fail("an emitter kind is one of c, f, s, r, t");
        d.emitters.push_back({l.number(1), l.number(2), l.integer(3), w[4][0]});
    } else if (key == "plane") {
        need(4);
        d.planes.push_back({l.number(1), l.number(2), l.number(3), l.number(4)});
    } else {
        l.fail("unknown line " + key);
    }
}

}  // namespace

// Parses the whole list before writing, so an error in any line stops the run before the first map
// is created.
void sample_city_files(const std::string& src_dir, const std::string& out_dir) {
    const std::string where = src_dir + "/maps/CITYFILES.lst";
    const std::vector<std::string> lines = source_lines(read_file(where));
    std::vector<SampleCity> cities;
    for (size_t n = 0; n < lines.size(); ++n) {
        const SourceLine l{where, int(n) + 1, source_words(lines[n])};
        if (l.w.empty()) continue;
        // Other lines belong to the city line above them, which is why the list cannot start with
        // one.
        if (l.w[0] != "city") {
            if (cities.empty()) l.fail("a city line comes first");
            read_sample_line(l, cities.back());
            continue;
        }
        if (l.w.size() != 4) l.fail("city <file name> <width> <height>");
        SampleCity city;
        city.file = l.w[1];
        city.data.width = l.integer(2);
        city.data.height = l.integer(3);
        // Bounds the size before it is used to allocate: at 4096 x 4096 the grid has 4097 * 4097 =
        // 16785409 points.
        if (city.data.width < 1 || city.data.height < 1 || city.data.width > 4096 || city.data.height > 4096)
            l.fail("size out of range");
        const size_t points = size_t(city.data.width + 1) * size_t(city.data.height + 1);
        // Both lists get their full size here, because texture and rise lines write by index
        // without growing them.
        city.data.heights.assign(points, 0.0f);
        city.data.point_textures.assign(points, {});
        cities.push_back(city);
    }
    for (const SampleCity& c : cities) write_file(out_dir + "/CITY/" + c.file + ".MAP", city_map_image(c.data));
}

}  // namespace datagen
