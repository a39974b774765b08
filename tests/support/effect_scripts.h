#pragma once
// Texture effect scripts written in a test: a one-layer effect whose stages
// each show a texture or, with projection, a projected (reflection) texture,
// as the records of a texteff.res the test writes.
#include <string>
#include <vector>

struct EffectStageText {
    std::string texture;
    bool projection = false;
};

// The script of effect `name` dressing material 1 with `stages`, CR LF ends.
std::string effect_script_text(const std::string& name, const std::vector<EffectStageText>& stages);
