/*
 * Builds a text table in memory and writes it out in one go. Title and entries are checked while
 * the text is assembled, and the first violation throws, so the caller gets either a complete
 * table or an exception. The character tests at the top serve both the title and the entry checks.
 */
#include "tools/datagen/txr_writer.h"
#include "tools/datagen/bytes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {
namespace {

// The reader skips these at the start of every line.
bool is_line_delimiter(char c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c == '='; }

// Bytes that would end a line or the whole text early in the reader.
bool has_breaking_byte(const std::string& s) {
    for (char c : s)
        if (c == '\r' || c == '\n' || c == '\x1a' || c == '\0') return true;
    return false;
}

// A line the reader sees as empty is passed over, which would shift every
// following line by one.
bool reads_as_line(const std::string& s) {
    // One character that is not a delimiter is enough: " =A" passes, while " : =" and the empty
    // string fail.
    if (has_breaking_byte(s)) return false;
    for (char c : s)
        if (!is_line_delimiter(c)) return true;
    return false;
}

// Checks a single entry by itself; the order of ids and the total line length are left to the
// caller, which sees the neighbours and the finished line.
void check_entry(const TxrEntry& e) {
    std::string what = "text table entry " + std::to_string(e.id) + " (" + e.key + " " + std::to_string(e.number) + ")";
    if (e.key.empty() || e.key.size() > kTxrKeyMax)
        throw std::invalid_argument(what + ": a key holds 1 to 8 characters");
    if (e.key.find('|') != std::string::npos || has_breaking_byte(e.key))
        throw std::invalid_argument(what + ": the key holds a separator or line end");
    // Unlike the key, the text may contain "|", as it is the last field of the line.
    if (has_breaking_byte(e.text)) throw std::invalid_argument(what + ": the text holds a line end, byte 26 or NUL");
}

}  // namespace

std::string txr_image(const std::vector<TxrEntry>& entries, const std::string& title) {
    if (!reads_as_line(title)) throw std::invalid_argument("text table title must be a non-blank single line");
    std::string out = title + "\r\n";
    out += std::to_string(entries.size()) + "\r\n";
    out += "#ID|KEY|NUMBER|TEXT\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const TxrEntry& e = entries[i];
        check_entry(e);
        // Equal ids are refused as well as falling ones; the first entry has nothing to be
        // compared with.
        if (i > 0 && e.id <= entries[i - 1].id)
            throw std::invalid_argument("text table ids must be strictly ascending (id " + std::to_string(e.id) +
                                        " follows " + std::to_string(entries[i - 1].id) + ")");
        std::string line = std::to_string(e.id) + "|" + e.key + "|" + std::to_string(e.number) + "|" + e.text;
        // The limit leaves out the CR LF. With id 7, key "AB" and number 3 the prefix "7|AB|3|"
        // takes 7 characters, so the text may have up to 504.
        if (line.size() > kTxrLineMax)
            throw std::invalid_argument("text table entry " + std::to_string(e.id) +
                                        ": line longer than 511 characters");
        out += line + "\r\n";
    }
    return out;
}

// The image is complete before write_file is called, so a rejected table never touches the file at
// the path.
void write_txr(const std::string& path, const std::vector<TxrEntry>& entries, const std::string& title) {
    write_file(path, txr_image(entries, title));
}

}  // namespace datagen
