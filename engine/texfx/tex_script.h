#pragma once
// Reading helpers shared by the texture-effect, texture-control and
// texture-animation scripts: values come from the text reader's tokens
// (blank, tab, line end, ",", ":" and "=" separate them). A script that ends
// early reads empty words and zero numbers instead of running past its end,
// and numbers read the same in every process locale.
#include "engine/base/text_file.h"
#include "engine/base/types.h"

namespace tex_script {

// The next token, "" at the end of the text.
const char* word(FileTxt& text);
void skip(FileTxt& text);
float number(FileTxt& text);
// A decimal integer (sign and digits; what follows is ignored), 0 without digits.
i32 integer(FileTxt& text);
i32 parse_integer(const char* token);
// Copies the next token into `out` (room for `max_chars` plus the terminator).
void name(FileTxt& text, char* out, i32 max_chars);
// Skips the lines whose first token begins with ';'.
void skip_comments(FileTxt& text);
// The next token without consuming it, "" at the end.
const char* peek(FileTxt& text);

}  // namespace tex_script
