#include "tools/datagen/particle_script_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/datagen/res_writer.h"

namespace fs = std::filesystem;

namespace datagen {

std::string particle_record_name(const std::string& file_name) {
    std::string name = fs::path(file_name).stem().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
    return name;
}

void sample_particle_scripts(const std::string& src_dir, const std::string& out_dir) {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(src_dir) / "particles";
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<ResItem> items;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        items.push_back({particle_record_name(f.filename().string()), text.str()});
    }
    write_res_lx(out_dir + "/RESOURCE/PSCRIPT.RES", items);
}

}  // namespace datagen
