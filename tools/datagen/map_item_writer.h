#pragma once
// Writers of the map-item property texts: the records of the "*_pro.res"
// containers below ITEM\OBJECT\ (one text per placeable object) and of the
// four type containers RESOURCE\MAP_FIRM.RES, MAP_BUILD.RES, MAP_SPACE.RES and
// MAP_PLACE.RES (one text per object file name). Texts are "Key : value"
// lines with CR LF ends.
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct MapItemText {
    int id = 0;
    std::string name;
    std::string type;   // "Normal Terrain Object", "Firm", ...
    std::string path;   // the item path, e.g. RESTAURANT\CHAIR_A
    std::string model;  // the model file path
    std::string comment;
    // Keyed options after the fixed part, e.g. {"LoadLod", "23S"}.
    std::vector<std::pair<std::string, std::string>> options;
};

std::string map_item_text(const MapItemText& item);

// Type properties: the keys in their fixed order with their values.
std::string key_value_text(const std::vector<std::pair<std::string, std::string>>& entries);

// The sample's map items: every folder "<name>_pro" below src_dir/items/OBJECT
// becomes ITEM/OBJECT/.../<name>_pro.res with one record per file in it, and
// src_dir/items/MAP_FIRM (and the other three) become the type containers
// (empty when the folder is missing).
void sample_map_items(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
