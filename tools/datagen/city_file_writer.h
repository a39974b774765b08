#pragma once
// City map files CITY\<name>.MAP of the newest version (33): the header with
// the size in cells, then the thirteen sections. The sample cities take
// their terrain, buildings and decor from their scene files, so the files
// written here hold a flat terrain and empty lists.
#include <string>

namespace datagen {

// kind 1, version 33, width and height, flat terrain, every list empty.
std::string city_map_file(int width, int height);

// Writes CITY/<name>.MAP for each line "<city first name> <width> <height>"
// of data/src/maps/CITYFILES.lst.
void sample_city_files(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
