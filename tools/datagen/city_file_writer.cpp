#include "tools/datagen/city_file_writer.h"

#include <sstream>
#include <vector>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace {

constexpr int kKind = 1, kVersion = 33;

}  // namespace

std::string city_map_file(int width, int height) {
    std::string out;
    put_u16(out, kKind);
    put_u16(out, kVersion);
    put_u16(out, unsigned(width));
    put_u16(out, unsigned(height));
    const int points = (width + 1) * (height + 1);
    for (int i = 0; i < points; ++i) put_f32(out, 0.0f);  // 1 terrain
    out.push_back(0);                                     // 2 land textures: no palette
    out.append(size_t(points) * 3, '\0');                 //   and texture 0 everywhere
    put_u16(out, 0);                                      // 3 roads
    for (int i = 0; i < 7; ++i) put_i32(out, 0);          // 4 decors .. 10 empty spaces
    for (int i = 0; i < 3; ++i) put_u16(out, 0);          // 11 walker emitters .. 13 bound planes
    return out;
}

void sample_city_files(const std::string& src_dir, const std::string& out_dir) {
    const std::string where = src_dir + "/maps/CITYFILES.lst";
    std::istringstream lines(read_file(where));
    std::string line;
    int line_no = 0;
    while (std::getline(lines, line)) {
        ++line_no;
        if (line.empty() || line[0] == '#') continue;
        // The name may hold spaces: the size is the last two words.
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) parts.push_back(word);
        if (parts.size() < 3) source_error(where, line_no, "a city name, a width and a height expected");
        const int w = std::stoi(parts[parts.size() - 2]);
        const int h = std::stoi(parts.back());
        std::string name;
        for (size_t i = 0; i + 2 < parts.size(); ++i) name += (i ? " " : "") + parts[i];
        if (w < 1 || h < 1 || w > 4096 || h > 4096) source_error(where, line_no, "size out of range");
        write_file(out_dir + "/CITY/" + name + ".MAP", city_map_file(w, h));
    }
}

}  // namespace datagen
