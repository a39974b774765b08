#pragma once
// Writer of a tile-game level, the text the TILEGAME.RES records and level
// files hold: sections "[LEVEL]", "[MAP]", "[TILETYPE]", "[OPTIONAL]",
// "[GOAL]" (code:count), "[TIMELIMIT]" (ms), "[TOOL]" (weights) and
// "[TUTORIAL]", each closed by its own header again, one entry a line. Lines
// end in CR LF unless `lf_only` asks for LF alone. Empty parts are left out.
// It mirrors the game's reader without sharing code with it.
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct TileLevelContent {
    int level = 1;
    std::vector<std::string> map;  // top row first
    std::vector<std::string> tile_types;
    std::vector<std::string> optional_items;
    std::vector<std::pair<std::string, int>> goals;
    int time_limit_ms = 0;
    std::vector<float> tools;
    int tutorial = 0;
    bool lf_only = false;
};

std::string tile_level_text(const TileLevelContent& content);

}  // namespace datagen
