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
    if (has_breaking_byte(s)) return false;
    for (char c : s)
        if (!is_line_delimiter(c)) return true;
    return false;
}

void check_entry(const TxrEntry& e) {
    std::string what = "text table entry " + std::to_string(e.id) + " (" + e.key + " " + std::to_string(e.number) + ")";
    if (e.key.empty() || e.key.size() > kTxrKeyMax)
        throw std::invalid_argument(what + ": a key holds 1 to 8 characters");
    if (e.key.find('|') != std::string::npos || has_breaking_byte(e.key))
        throw std::invalid_argument(what + ": the key holds a separator or line end");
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
        if (i > 0 && e.id <= entries[i - 1].id)
            throw std::invalid_argument("text table ids must be strictly ascending (id " + std::to_string(e.id) +
                                        " follows " + std::to_string(entries[i - 1].id) + ")");
        std::string line = std::to_string(e.id) + "|" + e.key + "|" + std::to_string(e.number) + "|" + e.text;
        if (line.size() > kTxrLineMax)
            throw std::invalid_argument("text table entry " + std::to_string(e.id) + ": line longer than 511 characters");
        out += line + "\r\n";
    }
    return out;
}

void write_txr(const std::string& path, const std::vector<TxrEntry>& entries, const std::string& title) {
    write_file(path, txr_image(entries, title));
}

std::vector<TxrEntry> parse_txr_source(const std::string& source, const std::string& where) {
    std::vector<TxrEntry> entries;
    std::string key;
    bool have_key = false;
    size_t start = 0;
    int line_no = 0;
    while (start < source.size()) {
        size_t nl = source.find('\n', start);
        if (nl == std::string::npos) nl = source.size();
        std::string line = source.substr(start, nl - start);
        start = nl + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument(where + ":" + std::to_string(line_no) + ": " + why + ": " + line);
        };
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']') fail("a section line reads [KEY]");
            key = line.substr(1, line.size() - 2);
            have_key = true;
            continue;
        }
        if (!have_key) fail("a text before the first [KEY] line");
        size_t i = 0;
        bool negative = false;
        if (line[i] == '-') {
            negative = true;
            ++i;
        }
        size_t digits = i;
        long long n = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && n <= 0x7fffffff) n = n * 10 + (line[i++] - '0');
        if (i == digits || n > 0x7fffffff) fail("a text line begins with its number");
        if (i < line.size() && line[i] != ' ') fail("one space follows the number");
        TxrEntry e;
        e.id = static_cast<std::int32_t>(entries.size() + 1);
        e.key = key;
        e.number = static_cast<std::int32_t>(negative ? -n : n);
        e.text = i < line.size() ? line.substr(i + 1) : std::string();
        entries.push_back(e);
    }
    return entries;
}

}  // namespace datagen
