#pragma once
// Text encoders for the data tables, whose text fields are stored in the DOS
// code page 850. Built from the Unicode mappings of the character sets, not
// from the engine's conversion table, so that the two check each other.
#include <string>
#include <string_view>

namespace datagen {

// Unicode code point of a code page 850 byte / of a Windows code page 1252
// byte (-1 for the five bytes 1252 leaves undefined).
int cp850_to_unicode(unsigned char byte);
int cp1252_to_unicode(unsigned char byte);

// The code page 850 byte of a code point, or -1 when 850 has no such character.
int unicode_to_cp850(int code_point);

// Encodes Windows code page 1252 text (bytes below 0x80 stay). Throws
// std::invalid_argument naming the byte when 850 has no such character.
std::string cp850_from_cp1252(std::string_view text);

// Encodes UTF-8 text, as the readable sources are written. Throws
// std::invalid_argument for malformed UTF-8 or a character 850 lacks.
std::string cp850_from_utf8(std::string_view text);

}  // namespace datagen
