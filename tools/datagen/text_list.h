#pragma once
// The text lists (data/src/text/T_<NAME>.txt): one readable list per text
// table, the single source of both the table's sample file (T_<NAME>.TXR) and
// its generated C++ accessors, so that code and data cannot disagree.
//
//   # comment                     blank lines and "#" lines are skipped
//   [REPORT]                      starts a section (1-8 of A-Z 0-9 - _)
//   93 | number,number | | Sold %1d of %2d dishes
//   9@13 | | id | The saved game cannot be read.
//
// An entry is `number[@id] | kinds | accessor | text`: kinds are the text's
// arguments in order (number, short, real, double, text); the accessor is
// empty for the rule name t_<table>_<section>_<number>, `id` for
// t_<table>_id_<id> (explicit id needed) or `-` for none. Entries without an
// id take the lowest id not yet used, in file order. The text (UTF-8 limited
// to code page 1252) is everything after the third "|", trimmed; "\|" gives
// "|" and "\s" a space that trimming keeps (a text that callers join to the
// next one ends in "\s"). Its placeholders must agree with the kinds exactly.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/txr_writer.h"

namespace datagen {

enum class TextArgKind { number, short_int, real, double_real, text };

enum class TextAccessor { rule, by_id, none };

struct TextListEntry {
    int line = 0;  // in the list file
    std::string key;
    std::int32_t number = 0;
    std::int32_t id = 0;  // explicit or assigned
    bool explicit_id = false;
    std::vector<TextArgKind> kinds;
    TextAccessor accessor = TextAccessor::rule;
    std::string text;  // code page 1252 bytes
};

struct TextList {
    std::string name;                    // "BASIC"
    std::string file;                    // where it came from, for messages
    std::vector<TextListEntry> entries;  // in file order
};

// The 27 tables in the order the program opens them.
constexpr int kTextTableCount = 27;
extern const char* const kTextTableNames[kTextTableCount];

// "T_BASIC.txt" -> "BASIC"; empty when the file name is not a list of one of
// the 27 tables.
std::string text_list_table(const std::string& file_name);

// Parses and validates a list of `table` ("BASIC"). Throws
// std::invalid_argument "<where>:<line>: <why>" on the first error: a
// malformed line or key, a duplicate section and number or id, a kind or
// accessor that does not exist, placeholders that disagree with the kinds, a
// character outside code page 1252, a line too long for the table file.
TextList parse_text_list(const std::string& source, const std::string& where, const std::string& table);
// Reads and parses T_<NAME>.txt.
TextList read_text_list(const std::string& path);

// The generated accessor's name, empty for an entry without one.
std::string text_accessor_name(const std::string& table, const TextListEntry& entry);

const char* text_arg_kind_name(TextArgKind kind);

// The table file's entries, in ascending order of id.
std::vector<TxrEntry> text_list_txr_entries(const TextList& list);

}  // namespace datagen
