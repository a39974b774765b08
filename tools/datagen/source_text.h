#pragma once
// Reading the readable sources under data/src: their lines, trimming, and
// the one form of error that names the source and the line.
#include <string>
#include <vector>

namespace datagen {

// The lines of a source without their ends ("\n" or "\r\n"); a UTF-8
// byte-order mark at the start is dropped. Line i is line number i + 1.
std::vector<std::string> source_lines(const std::string& source);

// `s` without the leading and trailing characters of `blanks`.
std::string trim(const std::string& s, const char* blanks = " \t\r");

// Words of a line; double quotes keep blanks inside a word; "#" starts a
// comment outside quotes.
std::vector<std::string> source_words(const std::string& line);

// Throws std::invalid_argument("<where>:<line_no>: <what>").
[[noreturn]] void source_error(const std::string& where, int line_no, const std::string& what);

}  // namespace datagen
