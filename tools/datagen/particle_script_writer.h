#pragma once
// The particle scripts of the sample data set: every text of
// data/src/particles becomes one record of RESOURCE\PSCRIPT.RES, named by
// its file name in upper case, extension included: items and water look
// their systems up as the name followed by ".TXT".
#include <string>

namespace datagen {

// The record name of a script file ("kitchen_smoke.txt" gives "KITCHEN_SMOKE.TXT").
std::string particle_record_name(const std::string& file_name);
void sample_particle_scripts(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
