#pragma once
// Writer of the script archives (RESOURCE\SSCRIPT.RES, CANIM.RES, ...): ResLX
// containers whose records are script texts named in upper case, each record
// ending in one terminating zero byte.
#include <string>
#include <vector>

#include "tools/datagen/res_writer.h"

namespace datagen {

std::string script_archive_image(const std::vector<ResItem>& scripts);

// The six archives of the sample set: for each archive X, every file of
// src_dir/scripts/X/ (sorted by name) becomes a record named after the
// file's whole name, its lines ended with CR LF; a missing folder gives an
// empty archive. The event scripts are also written loose into SCRIPT/RPG/,
// and the dialogue-text tables of src_dir/scripts/EXTRACTED/ are copied into
// SCRIPT/EXTRACTED/.
void sample_script_archives(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
