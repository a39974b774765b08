/*
 * Turns grids drawn as text into run-length coded map files. sample_floor_maps reads each drawing
 * and drops its comments, floor_map_image checks that the rows are equally long and reorders the
 * cells by column, and floor_map_runs packs them.
 */
#include "tools/datagen/floor_map_writer.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxRun = 255;

}  // namespace

std::string floor_map_runs(const std::string& codes) {
    std::string out;
    // Runs may cross from one column into the next, since the codes arrive as one string. 300
    // equal cells become a run of 255 and one of 45.
    for (size_t i = 0; i < codes.size();) {
        size_t n = 1;
        while (i + n < codes.size() && codes[i + n] == codes[i] && n < kMaxRun) ++n;
        put_u8(out, unsigned(static_cast<unsigned char>(codes[i])));
        put_u8(out, unsigned(n));
        i += n;
    }
    return out;
}

std::string floor_map_image(const std::vector<std::string>& rows) {
    const size_t height = rows.size(), width = rows.empty() ? 0 : rows[0].size();
    for (const std::string& row : rows)
        if (row.size() != width) throw std::runtime_error("floor map: rows of different lengths");
    std::string codes;
    // x is the outer loop because the file goes column by column: the rows "AB" and "CD" give
    // ACBD.
    for (size_t x = 0; x < width; ++x)
        for (size_t y = 0; y < height; ++y) codes.push_back(rows[y][x]);
    std::string out = "FlrM";
    put_u16(out, unsigned(width));
    put_u16(out, unsigned(height));
    return out + floor_map_runs(codes);
}

void sample_floor_maps(const std::string& src, const std::string& out) {
    const fs::path dir = fs::path(src) / "places";
    if (!fs::is_directory(dir)) return;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes each pass handle the files in the same
    // order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::vector<std::string> rows;
        // A '#' in the first column makes the whole line a comment, so no drawn row can begin with
        // that letter.
        for (const std::string& line : source_lines(read_file(file.string())))
            if (!line.empty() && line[0] != '#') rows.push_back(line);
        write_file(out + "/SCRIPT/RPG/" + file.stem().string() + ".flm", floor_map_image(rows));
    }
}

}  // namespace datagen
