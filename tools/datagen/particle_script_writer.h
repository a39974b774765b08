#pragma once
// The particle scripts of the sample data set: every text of
// data/src/particles becomes one record of RESOURCE\PSCRIPT.RES, named by
// its file name without the extension in upper case (the game looks the
// systems up by upper-case name).
#include <string>

namespace datagen {

// The record name of a script file ("kitchen_smoke.txt" gives "KITCHEN_SMOKE").
std::string particle_record_name(const std::string& file_name);
void sample_particle_scripts(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
