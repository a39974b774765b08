#pragma once
// Writer of the help text file (RESOURCE\HELP.RES), a CR LF text read entry
// by entry until its end:
//   CODE            a code line; its first token, when it starts with a
//                   letter, is the entry's code (at most 8 characters);
//                   "-" gives an entry without a code
//   Title           at most 60 characters
//   text~           the text up to "~": line ends read as spaces, byte 11
//                   (followed by CR LF here) as a line break
// The writer wraps long text lines at spaces so the file stays readable, and
// appends nothing after the last entry (the reader supplies the end byte).
// It mirrors the engine's reader without sharing code with it.
#include <string>
#include <vector>

namespace datagen {

struct HelpEntrySpec {
    std::string code;   // empty for none
    std::string title;  // code page 1252 bytes
    std::string text;   // code page 1252 bytes; "\n" is a line break
};

// The file's bytes. Throws std::invalid_argument naming the entry for what
// the reader could not give back unchanged: a code that is longer than 8
// characters, does not start with a letter or holds a separator; an empty or
// overlong title, or one starting with a character the reader skips; a text
// starting with such a character; a "~", CR, byte 11, byte 26 or NUL in a
// text (or a line end in a title); a run of spaces, which the reader collapses.
std::string help_image(const std::vector<HelpEntrySpec>& entries);

void write_help(const std::string& path, const std::vector<HelpEntrySpec>& entries);

// The readable source (UTF-8):
//   # comment                 skipped anywhere
//   [CODE] Title              starts an entry; [-] for an entry without a code
//   text lines ...            joined with single spaces; an empty line between
//                             text lines is a line break
// Throws std::invalid_argument "<where>:<line>: <why>" for a malformed line,
// a character outside code page 1252, a code given twice, more than 600
// entries, or an entry the writer refuses.
std::vector<HelpEntrySpec> parse_help_source(const std::string& source, const std::string& where);

// Writes out_dir/RESOURCE/HELP.RES from src_dir/help/help.txt.
void sample_help(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
