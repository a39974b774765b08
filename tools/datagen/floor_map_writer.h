#pragma once
// Floor map files (SCRIPT\RPG\<name>.flm): "FlrM", the width and height as
// 16-bit numbers, then the cell types column by column as runs of a code
// letter and a length 1..255. The sample maps are drawn as text, one letter
// per cell in the file's own codes, rows top to bottom.
#include <string>
#include <vector>

namespace datagen {

// The file of a grid drawn in code letters: rows[y][x] is cell (x, y);
// every row has the same length.
std::string floor_map_image(const std::vector<std::string>& rows);
// The runs alone, from the code letters in file order; a run never passes
// 255 cells.
std::string floor_map_runs(const std::string& codes_in_file_order);

// Every data/src/places/<NAME>.txt (the drawn rows, "#" comment lines
// skipped) as SCRIPT/RPG/<NAME>.flm.
void sample_floor_maps(const std::string& src, const std::string& out);

}  // namespace datagen
