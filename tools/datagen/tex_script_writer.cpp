#include "tools/datagen/tex_script_writer.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "tools/datagen/bytes.h"
#include "tools/datagen/particle_script_writer.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

std::vector<fs::path> files_of(const std::string& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && strcasecmp(e.path().extension().string().c_str(), extension.c_str()) == 0)
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string crlf_text(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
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
}

}  // namespace datagen
