#pragma once
// Texture animation scripts written in a test as plain text, read into a
// table the way its loader reads files (CR LF line ends), with the table's
// indices sorted afterwards so that lookups work.
#include <string>
#include <vector>

class TexAnimRes;

// `where` names the scripts in the loader's fatal messages.
void read_tex_anim_scripts(TexAnimRes& res, const std::vector<std::string>& sources, const char* where = "");
