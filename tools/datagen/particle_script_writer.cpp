/*
 * Packs the particle script texts into one resource file and draws the textures listed beside
 * them. sample_particle_scripts gathers the files directly inside the particles folder, names each
 * record through particle_record_name and writes the resource, then hands the same folder on to
 * the texture step. There each line of the list passes through particle_texture, which asks
 * coverage for the opacity of every pixel, and is saved as a DDS file.
 */
#include "tools/datagen/particle_script_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/datagen/res_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/texture_writer.h"

namespace fs = std::filesystem;

namespace datagen {

std::string particle_record_name(const std::string& file_name) {
    std::string name = fs::path(file_name).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return name;
}

namespace {

constexpr double kPi = 3.14159265358979;

// 0..1 coverage of one pixel of a frame `size` square (or `w` x `h`) for a
// shape; frame numbers turn the star.
double coverage(const std::string& shape, double x, double y, double w, double h, int frame) {
    // Pixel centres are mapped to -1..1 across the frame: with w = 32, x = 0 gives (0.5 - 16) / 16
    // = -0.96875.
    const double dx = (x + 0.5 - w / 2) / (w / 2);
    const double dy = (y + 0.5 - h / 2) / (h / 2);
    const double r = std::sqrt(dx * dx + dy * dy);
    if (shape == "puff") {
        // Smooth falloff from 1 at the centre to 0 at r = 1 and beyond; r = 0.5 gives 0.25 * 2 =
        // 0.5.
        const double a = std::max(0.0, 1.0 - r);
        return a * a * (3 - 2 * a);
    }
    if (shape == "star") {
        // The cosine of twice the angle peaks four times per turn, giving four arms. Each frame
        // turns them by 22.5 degrees, so frame 4 looks like frame 0 again.
        const double turn = std::atan2(dy, dx) + frame * kPi / 8;
        const double arms = std::pow(std::fabs(std::cos(2 * turn)), 8.0);
        return std::clamp((1.0 - r) * (0.35 + 0.65 * arms) * 1.6 - 0.1, 0.0, 1.0);
    }
    // Fades out towards both sides and grows stronger from the top row to the bottom one.
    if (shape == "streak") return std::max(0.0, 1.0 - std::fabs(dx)) * ((y + 0.5) / h);
    throw std::runtime_error("particle texture: unknown shape " + shape);
}

Image particle_texture(int width, int height, int frames, const std::string& shape, std::uint32_t argb) {
    Image image{width, height, std::vector<std::uint32_t>(size_t(width) * size_t(height))};
    const int frame_width = width / frames;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double c = coverage(shape, x % frame_width, y, frame_width, height, x / frame_width);
            // Only alpha follows the shape; the colour stays the same even where the pixel is
            // invisible. Half coverage of 0x80FFFFFF gives 0x40FFFFFF.
            const auto alpha = std::uint32_t(std::lround(c * double(argb >> 24)));
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = (alpha << 24) | (argb & 0xFFFFFFu);
        }
    return image;
}

// Every line of textures/textures.txt: name, width, height, frames (side
// by side), shape and colour.
void sample_particle_textures(const fs::path& folder, const std::string& out_dir) {
    std::ifstream in(folder / "textures" / "textures.txt");
    // The texture list is optional.
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, shape, colour;
        int width = 0, height = 0, frames = 0;
        // The frames must divide the width evenly, because particle_texture finds a pixel's frame
        // by dividing by the frame width.
        if (!(fields >> name >> width >> height >> frames >> shape >> colour) || frames < 1 || width % frames)
            throw std::runtime_error("particle texture line: " + line);
        const Image image =
            particle_texture(width, height, frames, shape, std::uint32_t(std::stoul(colour, nullptr, 16)));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
        write_file(out_dir + "/TEXTURE/" + name, dds_file(DdsFormat::A8R8G8B8, {image}));
    }
}

}  // namespace

void sample_particle_scripts(const std::string& src_dir, const std::string& out_dir) {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(src_dir) / "particles";
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the record order the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<ResItem> items;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        items.push_back({particle_record_name(f.filename().string()), text.str()});
    }
    // Written even when no script was found, then with an empty record list.
    write_res_lx(out_dir + "/RESOURCE/PSCRIPT.RES", items);
    sample_particle_textures(folder, out_dir);
}

}  // namespace datagen
