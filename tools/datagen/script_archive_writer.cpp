#include "tools/datagen/script_archive_writer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/datagen/bytes.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

// The game's texts end their lines with CR LF (a lone LF ends no line).
std::string crlf_lines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::string script_archive_image(const std::vector<ResItem>& scripts) {
    std::vector<ResItem> items;
    for (const ResItem& s : scripts) {
        std::string name = s.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        items.push_back({name, s.data + std::string(1, '\0')});
    }
    return res_lx_image(items);
}

void sample_script_archives(const std::string& src_dir, const std::string& out_dir) {
    for (const char* archive : {"SSCRIPT", "CCSCRIPT", "RANDCUST", "CANIM", "FSCRIPT", "TILEGAME"}) {
        std::vector<fs::path> files;
        const fs::path folder = fs::path(src_dir) / "scripts" / archive;
        if (fs::is_directory(folder))
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<ResItem> scripts;
        // Records are named by the whole file name, extension included, as
        // the scenarios and the script tools ask for them.
        for (const fs::path& f : files) scripts.push_back({f.filename().string(), crlf_lines(read_file(f.string()))});
        write_file(out_dir + "/RESOURCE/" + archive + ".RES", script_archive_image(scripts));
        // The event scripts also lie loose in SCRIPT\RPG\, where inclusion
        // reads them and the script tools list them.
        if (std::string(archive) == "SSCRIPT")
            for (size_t n = 0; n < files.size(); ++n)
                write_file(out_dir + "/SCRIPT/RPG/" + files[n].filename().string(), scripts[n].data);
    }
    // The dialogue-text tables, copied as they are (their CR LF and "~"
    // separators are part of the format).
    const fs::path extracted = fs::path(src_dir) / "scripts" / "EXTRACTED";
    if (fs::is_directory(extracted))
        for (const fs::directory_entry& e : fs::directory_iterator(extracted))
            if (e.is_regular_file())
                write_file(out_dir + "/SCRIPT/EXTRACTED/" + e.path().filename().string(), read_file(e.path().string()));
}

}  // namespace datagen
