/*
 * Turns a readable UTF-8 help source into the bytes of the help text file. parse_help_source
 * collects entries line by line, converting them to code page 1252, and then runs each one through
 * help_image to find what the writer would refuse. help_image checks an entry with check_entry
 * before it writes the code, the title and the wrapped text. The checks exist because the reader
 * skips or collapses some characters, which would change an entry on its way through the file.
 */
#include "tools/datagen/help_writer.h"

#include <set>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/cp850.h"

namespace datagen {
namespace {

constexpr size_t kCodeLength = 8;
constexpr size_t kTitleLength = 60;
constexpr size_t kMaxEntries = 600;
constexpr size_t kWrapColumn = 78;

bool skipped_by_reader(char c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c == '='; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void check_entry(const HelpEntrySpec& e, size_t index) {
    auto bad = [&](const std::string& what) {
        throw std::invalid_argument("HELP.RES: entry " + std::to_string(index + 1) + ": " + what);
    };
    if (!e.code.empty()) {
        if (e.code.size() > kCodeLength) bad("the code is longer than 8 characters");
        if (!is_letter(e.code[0])) bad("the code does not start with a letter");
        // The cast keeps bytes from 0x80 up from comparing as negative, and so as control
        // characters, where char is signed.
        for (char c : e.code)
            if (skipped_by_reader(c) || static_cast<unsigned char>(c) < 0x21 || c == 127)
                bad("the code holds a separator or control character");
    }
    if (e.title.empty()) bad("the title is empty");
    if (e.title.size() > kTitleLength) bad("the title is longer than 60 characters");
    if (skipped_by_reader(e.title[0])) bad("the title begins with a character the reader skips");
    for (char c : e.title)
        if (c == '\r' || c == '\n' || c == 26 || c == 0) bad("the title holds a line end, byte 26 or NUL");
    if (e.title.find("  ") != std::string::npos) bad("the title holds a run of spaces");
    if (!e.text.empty() && skipped_by_reader(e.text[0])) bad("the text begins with a character the reader skips");
    // LF is missing from this list on purpose: it is the line break that help_image turns into
    // byte 11.
    for (char c : e.text)
        if (c == '~' || c == '\r' || c == 11 || c == 26 || c == 0)
            bad("the text holds a ~, CR, byte 11, byte 26 or NUL");
    if (e.text.find("  ") != std::string::npos) bad("the text holds a run of spaces");
}

// One line of text, broken at single spaces; the reader turns each CR LF
// back into the space it replaced.
std::string wrap(const std::string& line) {
    std::string out;
    size_t start = 0;
    while (line.size() - start > kWrapColumn) {
        // Looks back from column 78 for the last space, so a piece holds at most 78 characters.
        // With spaces at 75 and 80 in a line of 100, the pieces are 75 and 24 long.
        size_t cut = line.rfind(' ', start + kWrapColumn);
        // A word longer than the limit is never split: the line runs on to the next space, or to
        // the end if there is none.
        if (cut == std::string::npos || cut < start) cut = line.find(' ', start + kWrapColumn);
        if (cut == std::string::npos) break;
        out += line.substr(start, cut - start) + "\r\n";
        start = cut + 1;
    }
    return out + line.substr(start);
}

// UTF-8 to code page 1252; an empty result and `ok` false for malformed
// input or a character the code page lacks.
std::string to_cp1252(const std::string& utf8, bool& ok) {
    std::string out;
    ok = true;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int cp = 0;
        size_t n = 0;
        // Lead bytes of four-byte sequences fall through to the failure branch, since code page
        // 1252 has no characters above U+FFFF. The euro sign, E2 82 AC, gathers to 0x20AC.
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            n = 3;
        } else {
            ok = false;
            return {};
        }
        if (i + n > utf8.size()) {
            ok = false;
            return {};
        }
        for (size_t k = 1; k < n; ++k) {
            unsigned char c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                return {};
            }
            cp = cp << 6 | (c & 0x3F);
        }
        i += n;
        if (cp < 0x80) {
            out.push_back(char(cp));
            continue;
        }
        int byte = -1;
        // Searches the upper half of the code page for the byte that maps to this character, so
        // one table serves both directions.
        for (int v = 0x80; v < 0x100 && byte < 0; ++v)
            if (cp1252_to_unicode(static_cast<unsigned char>(v)) == cp) byte = v;
        if (byte < 0) {
            ok = false;
            return {};
        }
        out.push_back(char(byte));
    }
    return out;
}

}  // namespace

std::string help_image(const std::vector<HelpEntrySpec>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const HelpEntrySpec& e = entries[i];
        check_entry(e, i);
        // "-" is not a letter, so the reader takes no code from it.
        out += (e.code.empty() ? std::string("-") : e.code) + "\r\n";
        out += e.title + "\r\n";
        size_t start = 0;
        // Each part between line breaks is wrapped by itself, and the last one is followed
        // directly by "~". The text "AB\nCD" comes out as AB, byte 11, CR LF, CD~, CR LF.
        for (;;) {
            size_t end = e.text.find('\n', start);
            out += wrap(e.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            out += "\x0b\r\n";
            start = end + 1;
        }
        out += "~\r\n";
    }
    return out;
}

void write_help(const std::string& path, const std::vector<HelpEntrySpec>& entries) {
    write_file(path, help_image(entries));
}

std::vector<HelpEntrySpec> parse_help_source(const std::string& source, const std::string& where) {
    std::vector<HelpEntrySpec> entries;
    std::vector<int> entry_lines;
    std::set<std::string> codes;
    bool in_text = false;  // a text line has been taken for the current entry
    bool pending_break = false;
    const std::vector<std::string> lines = source_lines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line_no = int(i) + 1;
        std::string line = trim(lines[i]);
        // The code after a fail call relies on it not returning; for instance, `close` is used as
        // a valid position.
        auto fail = [&](const std::string& what) { source_error(where, line_no, what); };
        // Comes before the conversion, so comments may hold characters outside the code page. A
        // comment between two text lines leaves the paragraph state alone and makes no break.
        if (!line.empty() && line[0] == '#') continue;
        bool ok = true;
        line = to_cp1252(line, ok);
        if (!ok) fail("malformed UTF-8 or a character outside code page 1252");
        if (!line.empty() && line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos) fail("expected \"[CODE] Title\"");
            std::string code = trim(line.substr(1, close - 1));
            if (code.empty()) fail("empty code: use [-] for an entry without a code");
            if (code == "-") code.clear();
            // Entries without a code are not put into the set, so [-] may be repeated.
            if (!code.empty() && !codes.insert(code).second) fail("the code " + code + " is given twice");
            if (entries.size() == kMaxEntries) fail("more than 600 entries");
            entries.push_back({code, trim(line.substr(close + 1)), ""});
            entry_lines.push_back(line_no);
            in_text = false;
            pending_break = false;
            continue;
        }
        if (line.empty()) {
            // The break is only noted here and added when more text follows. Empty lines before
            // the first text line or after the last one therefore add nothing, and several in a
            // row give a single break.
            pending_break = in_text;
            continue;
        }
        if (entries.empty()) fail("text before the first entry");
        std::string& text = entries.back().text;
        if (in_text) text += pending_break ? "\n" : " ";
        text += line;
        in_text = true;
        pending_break = false;
    }
    // The images are thrown away; only the checks matter here. Entries go in one at a time so that
    // a failure can be tied to the line of its heading, kept at the same index in entry_lines.
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            help_image({entries[i]});
        } catch (const std::invalid_argument& e) {
            std::string why = e.what();
            // Cuts the prefix up to the second ": ", because the entry number is always 1 here:
            // "HELP.RES: entry 1: the title is empty" becomes "the title is empty". The prefix
            // built in check_entry must keep this shape.
            size_t colon = why.find(": ", why.find(": ") + 2);
            throw std::invalid_argument(where + ":" + std::to_string(entry_lines[i]) + ": " +
                                        (colon == std::string::npos ? why : why.substr(colon + 2)));
        }
    }
    return entries;
}

}  // namespace datagen
