#pragma once
// The texture scripts of the sample data set, from data/src/texfx: the
// effects become the records of RESOURCE\texteff.res, the controls those of
// RESOURCE\textctrl.res, the ".txt" animation scripts those of
// RESOURCE\textran.res and the ".tti" ones loose files under
// RESOURCE\TEXANIM\, and the textures listed in textures.txt are drawn
// into TEXTURE\. Records are named by file name without extension, in
// upper case, in name order. The game's text reader splits lines at CR LF,
// so every script gets those line ends.
#include <string>
#include <vector>

#include "tools/datagen/res_writer.h"
#include "tools/datagen/texture_writer.h"

namespace datagen {

std::string crlf_text(const std::string& text);
// Every file of `folder` with the extension (case ignored) as a record.
std::vector<ResItem> script_records(const std::string& folder, const std::string& extension);
// Soft waves between colours a and b (0xAARRGGBB), two across and one
// down, so that the picture tiles both ways.
Image wave_image(int width, int height, std::uint32_t a, std::uint32_t b);
// A disc fading from the centre colour to the edge colour (a glow).
Image radial_image(int width, int height, std::uint32_t centre, std::uint32_t edge);
void sample_texture_scripts(const std::string& src, const std::string& out);

}  // namespace datagen
