#pragma once
// The credits script RESOURCE\CREDITS.RES: stages, each "StageInfo" and a
// block of keys and values in braces. The game's text reader splits lines
// at CR LF, so the script is written with those line ends.
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// One stage: its keys and values, in order (a key may repeat).
using CreditsStageText = std::vector<std::pair<std::string, std::string>>;

std::string credits_script(const std::vector<CreditsStageText>& stages);
// The sample set's script, from data/src/credits/CREDITS.txt.
void sample_credits(const std::string& src, const std::string& out);

}  // namespace datagen
