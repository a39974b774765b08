#pragma once
// Step texts that carry the names and times of the campaign: lessons 7 and
// 11 use a step's own text as a format for a performer group's name, a show's
// hours or a chef's names. The lesson files are data a player can edit, so
// the text is never handed to printf: only "%s" (for a text argument) and
// "%d" / "%i" / "%u" with an optional "0" or "-" flag and a width (for an
// integer argument) are filled, in order, and only while the next argument
// is of that kind. Anything else ("%n", "%x", a placeholder beyond the
// arguments, a text where an integer waits) is copied as it stands.
#include "engine/base/text_format.h"
#include "engine/base/types.h"

// Formats `format` with `count` arguments into `out` (`size` bytes, always
// terminated, cut where it would overflow). Answers whether every argument
// was used by a placeholder of its kind and nothing was cut.
bool format_step_text(const char* format, const FormatArg* args, i32 count, char* out, i32 size);
