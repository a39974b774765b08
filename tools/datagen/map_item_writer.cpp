/*
 * Builds "Key : value" property texts and gathers folders of source files into containers, one
 * record per file. folder_records does the gathering for both the object folders and the four type
 * containers. Paths are sorted before use, since directory iteration has no specified order and
 * the output would otherwise vary between runs.
 */
#include "tools/datagen/map_item_writer.h"

#include <algorithm>
#include <filesystem>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

std::vector<ResItem> folder_records(const fs::path& folder) {
    std::vector<fs::path> files;
    // A missing folder yields an empty list instead of an exception, so its container is still
    // written, without records.
    if (fs::is_directory(folder))
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<ResItem> items;
    // stem() drops the last extension only: "CHAIR_A.TXT" becomes the record "CHAIR_A".
    for (const fs::path& f : files) items.push_back({f.stem().string(), read_file(f.string())});
    return items;
}

}  // namespace

std::string map_item_text(const MapItemText& item) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"ID", std::to_string(item.id)}, {"Name", item.name},       {"Type", item.type},
        {"ItemPath", item.path},         {"ModelFile", item.model}, {"Comment", item.comment}};
    // The "End" line separates the six fixed lines from the options, which may be absent.
    std::string out = key_value_text(lines) + "End\r\n";
    return out + key_value_text(item.options);
}

std::string key_value_text(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    for (const auto& [key, value] : entries) out += key + " : " + value + "\r\n";
    return out;
}

void sample_map_items(const std::string& src_dir, const std::string& out_dir) {
    const fs::path items = fs::path(src_dir) / "items";
    const fs::path objects = items / "OBJECT";
    fs::create_directories(out_dir + "/ITEM/OBJECT");
    if (fs::is_directory(objects)) {
        std::vector<fs::path> folders;
        // The length test leaves out a folder called just "_pro". Matching folders are found at
        // any depth, but each container takes only the files directly inside its folder.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(objects))
            if (e.is_directory() && e.path().filename().string().size() > 4 &&
                e.path().filename().string().ends_with("_pro"))
                folders.push_back(e.path());
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders) {
            // The relative path keeps the subfolders: OBJECT/A/B_pro becomes
            // ITEM/OBJECT/A/B_pro.res.
            const fs::path relative = fs::relative(folder, objects);
            write_res_lx(out_dir + "/ITEM/OBJECT/" + relative.string() + ".res", folder_records(folder));
        }
    }
    for (const char* container : {"MAP_FIRM", "MAP_BUILD", "MAP_SPACE", "MAP_PLACE"})
        write_res_lx(out_dir + "/RESOURCE/" + container + ".RES", folder_records(items / container));
}

}  // namespace datagen
