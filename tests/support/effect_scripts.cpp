/*
 * Builds the script as a header followed by one block of settings per stage, where only the
 * texture name and the projection flag vary.
 */
#include "tests/support/effect_scripts.h"

#include "tools/datagen/tex_script_writer.h"

std::string effect_script_text(const std::string& name, const std::vector<EffectStageText>& stages) {
    // The stage count comes from the list itself, so it agrees with the blocks below.
    std::string s = "Version 1\nLayers 1\nName " + name + "\nMaterial 1\nStages " + std::to_string(stages.size()) +
                    "\nBaseAlpha 255\nSpare 0\n";
    for (const EffectStageText& stage : stages)
        s += "AlphaArg1 texture\nAlphaArg2 diffuse\nAlphaOp arg2\nColorArg1 texture\nColorArg2 current\n"
             "ColorOp modulate\nReserved disable\nFrameTime 0\nFrameCount 0\nTexture " +
             stage.texture + "\nURate 0\nUWrap true\nVRate 0\nVWrap true\nBump false\nReflection false\nProjection " +
             (stage.projection ? "true" : "false") + "\nUOffset 0\nVOffset 0\nUScale 1\nVScale 1\n";
    return datagen::crlf_text(s);
}
