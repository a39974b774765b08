/*
 * Turns a tree of text sources into game set files. Each folder under "sets" supplies a header.txt
 * with a code and a description, plus CSV files that become its tables. A folder's tables are all
 * parsed before its set is written, so a bad CSV stops the run before that folder produces output,
 * though folders sorted ahead of it have already been handled.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/datagen/set_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

std::vector<std::string> read_lines(const fs::path& path) { return source_lines(read_file(path.string())); }

// Parses one line at a time, so a quoted value cannot span lines. For example, 1,"a ""b"", c",
// gives three values: 1, then a "b", c, then an empty one from the trailing comma.
std::vector<std::string> split_csv(const std::string& line, const fs::path& where) {
    std::vector<std::string> values;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // A doubled quote must be tested before the closing quote, and the extra increment
            // skips its second half.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            values.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (quoted) throw std::runtime_error(where.string() + ": unclosed quote in: " + line);
    // The last value has no comma after it, so it is stored here; an empty line would therefore
    // yield one empty value.
    values.push_back(cur);
    return values;
}

std::string header_value(const std::vector<std::string>& lines, const std::string& key, const fs::path& where) {
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can match only at the start of the line, so an
        // indented key is not found. The first match wins.
        if (line.rfind(key + ":", 0) != 0) continue;
        std::string v = line.substr(key.size() + 1);
        size_t b = v.find_first_not_of(' ');
        // A key with nothing but spaces after it yields an empty string; only an absent key
        // throws.
        return b == std::string::npos ? std::string() : v.substr(b);
    }
    throw std::runtime_error(where.string() + ": missing \"" + key + ":\" line");
}

}  // namespace

SetTable read_sample_table(const std::string& csv_path) {
    const fs::path csv(csv_path);
    std::vector<std::string> lines = read_lines(csv);
    if (lines.empty()) throw std::runtime_error(csv.string() + ": no column specs");
    SetTable table;
    table.name = csv.stem().string();
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(table.name.begin(), table.name.end(), table.name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    table.columns = parse_dbf_columns(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        table.rows.push_back(split_csv(lines[i], csv));
    }
    return table;
}

void sample_game_sets(const std::string& src_dir, const std::string& out_dir) {
    const fs::path sets = fs::path(src_dir) / "sets";
    std::vector<fs::path> folders;
    for (const fs::directory_entry& e : fs::directory_iterator(sets))
        if (e.is_directory()) folders.push_back(e.path());
    // Directory iteration order is unspecified, so sorting keeps the processing order repeatable.
    std::sort(folders.begin(), folders.end());

    for (const fs::path& folder : folders) {
        const fs::path header = folder / "header.txt";
        std::vector<std::string> lines = read_lines(header);
        std::string code = header_value(lines, "code", header);
        std::string description = header_value(lines, "description", header);

        std::vector<fs::path> csvs;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().extension() == ".csv") csvs.push_back(e.path());
        std::sort(csvs.begin(), csvs.end());

        std::vector<SetTable> tables;
        for (const fs::path& csv : csvs) {
            try {
                tables.push_back(read_sample_table(csv.string()));
            } catch (const std::invalid_argument& e) {
                // Adds the file path to invalid_argument errors. The runtime_error from split_csv
                // already carries it and passes through uncaught.
                throw std::runtime_error(csv.string() + ": " + e.what());
            }
        }
        write_set(out_dir + "/RESOURCE/" + code + ".SET", code, description, tables);
    }
}

}  // namespace datagen
