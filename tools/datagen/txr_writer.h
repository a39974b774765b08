#pragma once
// Writer of the translated text tables (RESOURCE\T_<name>.TXR): byte texts
// with CR LF line ends: a title line, the entry count, comment lines up to and
// including the first one that begins with "#", then one "id|key|number|text"
// line per entry. It mirrors the engine's reader without sharing code with it.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct TxrEntry {
    std::int32_t id = 0;
    std::string key;
    std::int32_t number = 0;
    std::string text;
};

// Limits of the format: a section key holds at most 8 characters, an entry
// line (id, key, number, text and the three "|") at most 511.
constexpr size_t kTxrKeyMax = 8;
constexpr size_t kTxrLineMax = 511;

// The table's bytes. Entries are written in the order given, which must be
// strictly ascending by id (the reader searches ids by bisection). Throws
// std::invalid_argument for anything the format cannot hold: an empty or
// overlong key, a key with "|", a line end, byte 26 or a NUL in a key or text,
// an overlong line, ids out of order, or a title that would not read as a line.
std::string txr_image(const std::vector<TxrEntry>& entries, const std::string& title = "TXR");

void write_txr(const std::string& path, const std::vector<TxrEntry>& entries, const std::string& title = "TXR");

// The sample data set's text tables: every text list `src_dir`/text/T_<NAME>.txt
// (text_list.h) becomes `out_dir`/RESOURCE/T_<NAME>.TXR.
void sample_text_tables(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
