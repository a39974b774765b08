/*
 * Turns a folder of effect sources into game files: script texts become records of three resource
 * files or loose files, and the lines of a texture list become drawn TGA pictures.
 * sample_texture_scripts drives the run. script_records gathers a folder's files in sorted order
 * and passes each text through crlf_text, while sample_effect_textures parses the list and draws
 * each picture with radial_image or wave_image. Both drawing functions compute a weight per pixel
 * and leave the blending of the two colours to mix.
 */
#include "tools/datagen/tex_script_writer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tools/datagen/bytes.h"
#include "tools/datagen/particle_script_writer.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/texture_writer.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

// Directory iteration has no defined order, so the sort is what keeps the record order the same
// from run to run. A missing folder gives an empty list.
std::vector<fs::path> files_of(const std::string& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && strcasecmp(e.path().extension().string().c_str(), extension.c_str()) == 0)
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Blends the four 8-bit channels separately, alpha included. t must stay within 0..1, or a channel
// could leave 0..255 and spill into its neighbour's bits. From 0x00 to 0xFF at t = 0.5 a channel
// becomes lround(127.5) = 128.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
        out |= std::uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Every line of textures.txt: name, width, height and the two colours.
void sample_effect_textures(const std::string& dir, const std::string& out) {
    const std::string list = dir + "/textures.txt";
    if (!fs::exists(list)) return;
    const std::vector<std::string> lines = source_lines(read_file(list));
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> w = source_words(lines[n]);
        if (w.empty()) continue;
        const bool radial = w.size() == 6 && w[5] == "radial";
        if (w.size() != 5 && !radial)
            source_error(list, int(n) + 1, "a texture needs a name, a size, two colours and maybe \"radial\"");
        const int width = std::stoi(w[1]), height = std::stoi(w[2]);
        if (width < 1 || height < 1) source_error(list, int(n) + 1, "a texture needs a size of at least 1 x 1");
        const std::uint32_t a = std::uint32_t(std::stoul(w[3], nullptr, 16));
        const std::uint32_t b = std::uint32_t(std::stoul(w[4], nullptr, 16));
        const Image image = radial ? radial_image(width, height, a, b) : wave_image(width, height, a, b);
        std::string name = w[0];
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
        write_file(out + "/TEXTURE/" + name + ".TGA", tga_file(image, 32, false));
    }
}

}  // namespace

Image radial_image(int width, int height, std::uint32_t centre, std::uint32_t edge) {
    Image image{width, height, std::vector<std::uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The half steps sample pixel centres, which keeps the picture symmetric: at width 4,
            // dx runs -0.75, -0.25, 0.25, 0.75.
            const double dx = (x + 0.5) / width * 2 - 1, dy = (y + 0.5) / height * 2 - 1;
            // The corners lie farther than 1 from the centre, so they are clamped to the plain
            // edge colour.
            const double t = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = mix(centre, edge, t * t);
        }
    return image;
}

Image wave_image(int width, int height, std::uint32_t a, std::uint32_t b) {
    Image image{width, height, std::vector<std::uint32_t>(size_t(width) * size_t(height))};
    const double two_pi = 2 * 3.14159265358979323846;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Two waves across, bent by one wave down: the picture tiles.
            const double phase = 2.0 * x / width + 0.25 * std::sin(two_pi * y / height);
            // The sine's -1..1 is moved to the 0..1 that mix needs. At width 8, x = 1 and y = 0
            // give phase 0.25, so the pixel is exactly b.
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = mix(a, b, 0.5 + 0.5 * std::sin(two_pi * phase));
        }
    return image;
}

std::string crlf_text(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Dropping every CR first makes LF and CR LF sources come out alike: "a\nb" and "a\r\nb"
        // both give "a\r\nb".
        if (text[i] == '\r') continue;
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
    return out;
}

std::vector<ResItem> script_records(const std::string& folder, const std::string& extension) {
    std::vector<ResItem> items;
    for (const fs::path& f : files_of(folder, extension))
        items.push_back({particle_record_name(f.filename().string()), crlf_text(read_file(f.string()))});
    return items;
}

void sample_texture_scripts(const std::string& src, const std::string& out) {
    const std::string dir = src + "/texfx";
    write_res_lx(out + "/RESOURCE/texteff.res", script_records(dir + "/effects", ".txt"));
    write_res_lx(out + "/RESOURCE/textctrl.res", script_records(dir + "/controls", ".txt"));
    write_res_lx(out + "/RESOURCE/textran.res", script_records(dir + "/anims", ".txt"));
    for (const ResItem& item : script_records(dir + "/anims", ".tti"))
        write_file(out + "/RESOURCE/TEXANIM/" + item.name + ".TTI", item.data);
    sample_effect_textures(dir, out);
}

}  // namespace datagen
