/*
 * Turns the content of a level into one text by running its fields through a single local helper
 * in a fixed order, with strings, numbers and pairs all reduced to lists of lines first.
 */
#include "tools/datagen/tile_level_writer.h"

#include <cstdio>

namespace datagen {

std::string tile_level_text(const TileLevelContent& content) {
    const std::string eol = content.lf_only ? "\n" : "\r\n";
    std::string out;
    // An empty list writes neither the opening nor the closing header.
    const auto section = [&](const char* header, const std::vector<std::string>& entries) {
        if (entries.empty()) return;
        out += header + eol;
        for (const std::string& e : entries) out += e + eol;
        out += header + eol;
    };
    section("[LEVEL]", {std::to_string(content.level)});
    section("[MAP]", content.map);
    section("[TILETYPE]", content.tile_types);
    section("[OPTIONAL]", content.optional_items);
    std::vector<std::string> goals;
    // A pair ("A", 3) becomes the entry "A:3".
    for (const auto& [code, count] : content.goals) goals.push_back(code + ":" + std::to_string(count));
    section("[GOAL]", goals);
    if (content.time_limit_ms > 0) section("[TIMELIMIT]", {std::to_string(content.time_limit_ms)});
    std::vector<std::string> tools;
    for (float w : content.tools) {
        char text[32];
        // Six significant digits without trailing zeros, so 0.5f gives "0.5" and 2.0f gives "2".
        std::snprintf(text, sizeof text, "%g", double(w));
        tools.push_back(text);
    }
    section("[TOOL]", tools);
    if (content.tutorial > 0) section("[TUTORIAL]", {std::to_string(content.tutorial)});
    return out;
}

}  // namespace datagen
