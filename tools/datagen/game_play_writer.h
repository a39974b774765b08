#pragma once
// Writer of RESOURCE\GAMEPLAY.RES, the game-play tuning table: a ResX
// container whose items are text blocks in the table's own format:
//   {SECTION}    a section (name of 1 to 8 characters)
//   [key]value   a key of the section above (name of 1 to 8 characters,
//                value of at most 255 characters, spaces kept)
//   ~            the end of the text
// Lines beginning with a space, a tab or "/" and empty lines are comments.
// The reader reads the items from the last to the first and merges sections
// of the same name. It mirrors the engine's reader without sharing code.
#include <string>
#include <vector>

namespace datagen {

// Throws std::invalid_argument naming `where` and the line for what the
// reader would stop at or cut: a line it does not know, a key before any
// section, a section line without "}" or a key line without "]", an empty
// or overlong name, an overlong value. Text after "~" is not looked at.
void check_game_play_text(const std::string& text, const std::string& where);

// The container image: the blocks as items "TEXT1", "TEXT2", ... in the
// order given; each block is checked first.
std::string game_play_image(const std::vector<std::string>& texts);

void write_game_play(const std::string& path, const std::vector<std::string>& texts);

// Writes out_dir/RESOURCE/GAMEPLAY.RES from src_dir/gameplay/GAMEPLAY.txt and
// UNITS.txt when present (the unit, firm and shadow tuning), one record each.
void sample_game_play(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
