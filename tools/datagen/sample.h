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

}  // namespace datagen
