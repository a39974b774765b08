// The sample sounds: the wave archive, the tutorial voice packs and the music
// clips generated from data/src/sound/waves.txt, and the music script and
// audio path copied from data/src/sound/music.
#include <filesystem>
#include <map>
#include <sstream>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/wave_writer.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

constexpr int kSampleRate = 22050;

// An empty field between two bars stays as an empty string, but getline yields nothing after a
// final bar, so "a | noise | 500 | 0.5 |" still gives four parts.
std::vector<std::string> split_bars(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, '|')) parts.push_back(trim(part));
    return parts;
}

// Expects the four trimmed fields that sample_sounds has already counted; f[0], the record name,
// is used only by the caller. Both error branches throw, so wave_image is reached only with
// samples filled in.
std::string make_sound(const std::vector<std::string>& f, const std::string& where, int line_no) {
    const std::string& kind = f[1];
    const int ms = std::stoi(f[2]);
    const double amplitude = std::stod(f[3]);
    if (ms <= 0 || amplitude <= 0 || amplitude > 1) source_error(where, line_no, "bad length or amplitude");
    std::vector<std::int16_t> samples;
    if (kind == "noise") {
        // The line number is passed in as the last argument, so moving a noise line within
        // waves.txt changes the call that makes it.
        samples = noise(ms, kSampleRate, amplitude, std::uint32_t(line_no));
    } else if (kind.rfind("tone ", 0) == 0) {
        // The five characters of "tone " are skipped: "tone 440" leaves "440" as the frequency.
        samples = tone(std::stod(kind.substr(5)), ms, kSampleRate, amplitude);
    } else {
        source_error(where, line_no, "a sound is \"tone HZ\" or \"noise\"");
    }
    WaveSpec spec;
    spec.rate = kSampleRate;
    return wave_image(spec, samples);
}

bool is_container(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // std::tolower is undefined for negative values, hence the cast for bytes above 127.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".res";
}

}  // namespace

void sample_sounds(const std::string& src_dir, const std::string& out_dir) {
    const std::string where = src_dir + "/sound/waves.txt";
    const std::vector<std::string> lines = source_lines(read_file(where));
    std::map<std::string, std::vector<ResItem>> outputs;
    std::string current;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trim(lines[i]);
        const int line_no = int(i) + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') source_error(where, line_no, "a section line is [path]");
            current = line.substr(1, line.size() - 2);
            // Creates the entry even if no sound follows, so an empty .res section still gets
            // written. A path that appears twice goes on filling the same list.
            outputs[current];
            continue;
        }
        if (current.empty()) source_error(where, line_no, "a sound before any [path] line");
        const std::vector<std::string> f = split_bars(line);
        if (f.size() != 4) source_error(where, line_no, "a sound is: record | kind | milliseconds | amplitude");
        outputs[current].push_back(ResItem{f[0], make_sound(f, where, line_no)});
    }
    // Writing starts only once every line has parsed, so a malformed line stops the run before any
    // output. The map hands out the paths in sorted order, not in source order.
    for (const auto& [path, items] : outputs) {
        if (is_container(path)) {
            write_res_lx(out_dir + "/" + path, items);
        } else {
            // The count is known only after the whole source is read, so this error names the path
            // instead of a line.
            if (items.size() != 1) throw std::invalid_argument(where + ": " + path + " takes exactly one sound");
            write_file(out_dir + "/" + path, items[0].data);
        }
    }
    for (const char* name : {"script1.spt", "audiopath1.aud"})
        write_file(out_dir + "/MUSIC/" + name, read_file(src_dir + "/sound/music/" + name));
}

}  // namespace datagen
