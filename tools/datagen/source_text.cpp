/*
 * Splits source text into lines and words, and reports errors by place. Callers number lines from
 * the vector index, so source_lines keeps blank lines as empty strings.
 */
#include "tools/datagen/source_text.h"

#include <stdexcept>

namespace datagen {

std::vector<std::string> source_lines(const std::string& source) {
    std::vector<std::string> lines;
    // Skips the three bytes of the mark, which would otherwise stick to the first line.
    size_t start = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // Steps past the line feed; a final one therefore adds no empty line: "a\n" gives one
        // line, "a\n\nb" three.
        start = end + 1;
    }
    return lines;
}

std::string trim(const std::string& s, const char* blanks) {
    size_t b = s.find_first_not_of(blanks);
    // Text made up of blanks alone ends here; substr would throw on npos.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

void source_error(const std::string& where, int line_no, const std::string& what) {
    throw std::invalid_argument(where + ":" + std::to_string(line_no) + ": " + what);
}

// Words of a line; double quotes keep blanks inside a word; "#" starts a
// comment outside quotes.
std::vector<std::string> source_words(const std::string& line) {
    std::vector<std::string> out;
    std::string w;
    // `any` records that a word has begun even while w is empty, so "" in quotes counts as a word
    // but a run of blanks does not.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c == '#') {
            break;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (any) out.push_back(w);
            w.clear();
            any = false;
        } else {
            w += c;
            any = true;
        }
    }
    // Stores a word that ran up to the end of the line or a comment: a "b c"#x gives a and b c.
    if (any) out.push_back(w);
    return out;
}

}  // namespace datagen
