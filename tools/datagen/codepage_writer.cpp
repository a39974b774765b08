/*
 * Turns a code page spec into the resource's bytes and parses the readable source into such a
 * spec. The parser finishes by building the bytes once, so both directions obey the same rules.
 */
#include "tools/datagen/codepage_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {
namespace {

[[noreturn]] void bad(const std::string& what) { throw std::invalid_argument("CODEPAGE.RES: " + what); }

bool skipped_by_reader(char c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c == '='; }

// The reader passes over empty lines, so an empty value would move the later values up a line.
// Only the first character is tested against the skipped set, because the reader drops those
// characters only at the start; commas inside the lead-byte list are fine.
void check_line(const std::string& value, size_t max, const char* what) {
    if (value.empty()) bad(std::string(what) + " is empty");
    if (value.size() > max) bad(std::string(what) + " is longer than " + std::to_string(max) + " characters");
    if (skipped_by_reader(value[0])) bad(std::string(what) + " begins with a character the reader skips");
    for (char c : value)
        if (c == '\r' || c == '\n' || c == 26 || c == 0) bad(std::string(what) + " holds a line end, byte 26 or NUL");
}

}  // namespace

std::string codepage_image(const CodePageSpec& spec) {
    check_line(spec.locale_name, 80, "locale name");
    if (spec.mode < 0 || spec.mode > 3) bad("mode must be 0 to 3");
    std::string out = spec.locale_name + "\r\n";
    out += std::to_string(spec.code_page) + "\r\n";
    out += std::to_string(spec.mode) + "\r\n";
    // Without lead bytes the line is left out altogether and the file ends after the mode.
    if (!spec.lead_bytes.empty()) {
        check_line(spec.lead_bytes, 120, "lead-byte list");
        out += spec.lead_bytes + "\r\n";
    }
    return out;
}

void write_codepage(const std::string& path, const CodePageSpec& spec) { write_file(path, codepage_image(spec)); }

CodePageSpec parse_codepage_source(const std::string& source, const std::string& where) {
    CodePageSpec spec;
    bool have_locale = false, have_code_page = false, have_mode = false;
    const std::vector<std::string> lines = source_lines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line_no = int(i) + 1;
        std::string line = trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& what) { source_error(where, line_no, what); };
        size_t colon = line.find(':');
        if (colon == std::string::npos) fail("expected \"key: value\"");
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // Serves both the unsigned code page and the signed mode. The whole value has to be
        // consumed: for "850x" the parse stops at the x and fails.
        auto number = [&](auto& out) {
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
            if (ec != std::errc() || p != value.data() + value.size()) fail("not a number: " + value);
        };
        if (key == "locale") {
            spec.locale_name = value;
            have_locale = true;
        } else if (key == "code_page") {
            number(spec.code_page);
            have_code_page = true;
        } else if (key == "mode") {
            number(spec.mode);
            have_mode = true;
        } else if (key == "lead_bytes") {
            spec.lead_bytes = value;
        } else {
            fail("unknown key " + key);
        }
    }
    // Flags are needed because 0 is also the default of both numbers, so the values can't show
    // whether a key was given.
    if (!have_locale || !have_code_page || !have_mode)
        throw std::invalid_argument(where + ": locale, code_page and mode are required");
    // The result is dropped; the call is made for its length, first-character and mode range
    // checks.
    codepage_image(spec);
    return spec;
}

}  // namespace datagen
