#pragma once
// The sample data set: readable sources under data/src turned into the folder
// tree the game reads (RESOURCE/..., later MAP/, CITY/, TEXTURE/ ...).
#include <string>

namespace datagen {

// Builds the whole sample set from `src` into `out` (created when missing).
// Output is deterministic: the same sources give the same bytes.
void sample_all(const std::string& src, const std::string& out);

// The sample models and animations into MODEL/ and ANIM/.
void sample_models(const std::string& src, const std::string& out);
// The wave archive, the tutorial voice packs and the MUSIC folder.
void sample_sounds(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
