#pragma once
// Writer of RESOURCE\CODEPAGE.RES: a byte text of CR LF lines read by the
// engine's text-file reader (which skips leading spaces, commas, colons, tabs
// and "=" of a line and passes over empty lines):
//   1. locale name (at most 80 characters)
//   2. code page number, decimal
//   3. text mode used when neither is supported, 0 to 3
//   4. optional: lead bytes of mode 3, hexadecimal items or ranges "81-9f,e0-fc"
//      (at most 120 characters); the file ends after line 3 when there are none.
// It mirrors the engine's reader without sharing code with it.
#include <cstdint>
#include <string>

namespace datagen {

struct CodePageSpec {
    std::string locale_name;
    std::uint32_t code_page = 0;
    int mode = 0;
    std::string lead_bytes;
};

// The file's bytes. Throws std::invalid_argument for what the reader could
// not read back: an empty or overlong value, a value starting with a
// character the reader skips, a line end or byte 26 in a value, a mode
// outside 0..3.
std::string codepage_image(const CodePageSpec& spec);

void write_codepage(const std::string& path, const CodePageSpec& spec);

// The readable source: "key: value" lines with the keys locale, code_page,
// mode and lead_bytes (optional); blank lines and lines beginning with "#"
// are skipped. Throws std::invalid_argument naming `where` and the line.
CodePageSpec parse_codepage_source(const std::string& source, const std::string& where);

// Writes out_dir/RESOURCE/CODEPAGE.RES from src_dir/codepage.txt.
void sample_codepage(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
