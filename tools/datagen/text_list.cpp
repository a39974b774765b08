/*
 * Reads a text list into checked entries, gives each one an id and turns the result into rows for
 * the table file. read_text_list picks the table from the file name and hands the content to
 * parse_text_list, which goes over the lines once and lets parse_entry split, convert and check
 * each entry. Only then are missing ids assigned, and line lengths and accessor names checked,
 * since both can depend on the ids. Errors go through a LineError bound to one line; calling it
 * never returns, so the code after a check can rely on what was checked.
 */
#include "tools/datagen/text_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/cp850.h"

namespace datagen {

// text_list_table compares file names with these strings exactly, case included, so a list is
// accepted only under one of these names.
const char* const kTextTableNames[kTextTableCount] = {
    "BASIC",   "CKCONT",  "MESS",   "RG",     "INTER",  "GAMEOP", "HELP",   "HELP2",  "HELP3",
    "IDETAIL", "PDETAIL", "CHEFIN", "BOTBAR", "RECIPE", "SANDB",  "CUSTIN", "ADVENT", "PROGRE",
    "ERROR",   "RESTIN",  "CHEFAS", "CUST4",  "WINLOS", "TIPSIN", "NEW",    "NEW2",   "TGAME",
};

namespace {

// The formatter fills at most nine arguments; an accessor passes at most three.
constexpr int kMaxArgs = 9;
constexpr int kMaxAccessorArgs = 3;
// A formatted text lives in a 256-byte buffer.
constexpr size_t kFormattedMax = 255;

// Keeps a reference to the source name, not a copy, so an object must not outlive that string. The
// call operator is [[noreturn]], which is why the checks in this code need no return after a
// failure.
class LineError {
public:
    LineError(const std::string& where, int line) : where(where), line(line) {}
    [[noreturn]] void operator()(const std::string& why) const { source_error(where, line, why); }

private:
    const std::string& where;
    int line;
};

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_key_char(char c) { return (c >= 'A' && c <= 'Z') || is_digit(c) || c == '-' || c == '_'; }

// A decimal 0..2^31-1 with nothing around it.
bool parse_count(const std::string& s, std::int32_t& out) {
    // 2147483647 has ten digits, so longer input cannot be in range, and ten digits can never
    // overflow the long long below. Leading zeros count towards the ten. out is written only on
    // success.
    if (s.empty() || s.size() > 10) return false;
    long long v = 0;
    for (char c : s) {
        if (!is_digit(c)) return false;
        v = v * 10 + (c - '0');
    }
    if (v > 0x7fffffffLL) return false;
    out = std::int32_t(v);
    return true;
}

void check_key(const std::string& key, const LineError& fail) {
    if (key.empty() || key.size() > 8) fail("a section key holds 1 to 8 characters: [" + key + "]");
    for (char c : key)
        if (!is_key_char(c)) fail("a section key is made of A-Z, 0-9, - and _: [" + key + "]");
}

std::vector<TextArgKind> parse_kinds(const std::string& field, const LineError& fail) {
    std::vector<TextArgKind> kinds;
    // An empty field means no arguments. Without this return the loop would see one empty word and
    // reject it as an unknown kind.
    if (field.empty()) return kinds;
    size_t start = 0;
    for (;;) {
        size_t comma = field.find(',', start);
        // Blanks around each word are dropped, so "number, short" gives two kinds. A trailing
        // comma leaves an empty word, which fails as unknown.
        std::string k =
            trim(field.substr(start, comma == std::string::npos ? std::string::npos : comma - start), " \t");
        if (k == "number")
            kinds.push_back(TextArgKind::number);
        else if (k == "short")
            kinds.push_back(TextArgKind::short_int);
        else if (k == "real")
            kinds.push_back(TextArgKind::real);
        else if (k == "double")
            kinds.push_back(TextArgKind::double_real);
        else if (k == "text")
            kinds.push_back(TextArgKind::text);
        else
            fail("unknown argument kind \"" + k + "\" (number, short, real, double or text)");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (int(kinds.size()) > kMaxArgs) fail("a text takes at most 9 arguments");
    return kinds;
}

// UTF-8 to code page 1252.
std::string to_cp1252(const std::string& utf8, const LineError& fail) {
    // Each round decodes one UTF-8 sequence to a code point and then looks for the byte that
    // stands for it. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is byte E9 in the
    // code page.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int cp = 0;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot begin a sequence.
            fail("the text is not valid UTF-8");
        }
        // This has to come before the loop below, which would otherwise read past the end of a
        // sequence that is cut short.
        if (i + len > utf8.size()) fail("the text is not valid UTF-8");
        for (size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(utf8[i + k]);
            if ((t & 0xC0) != 0x80) fail("the text is not valid UTF-8");
            cp = (cp << 6) | (t & 0x3F);
        }
        i += len;
        if (cp < 0x80) {
            // Tab is the one character below 0x20 that may stand in a text.
            if (cp < 0x20 && cp != '\t') fail("the text holds a control character");
            out.push_back(char(cp));
            continue;
        }
        int byte = -1;
        // Searches the table backwards, from code point to byte. The upper half is enough, because
        // code points below 0x80 were already copied unchanged.
        for (int b = 0x80; b < 0x100 && byte < 0; ++b)
            if (cp1252_to_unicode(static_cast<unsigned char>(b)) == cp) byte = b;
        if (byte < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            fail(std::string("the character ") + hex + " is not in code page 1252");
        }
        out.push_back(char(byte));
    }
    return out;
}

bool is_integer_kind(TextArgKind k) { return k == TextArgKind::number || k == TextArgKind::short_int; }

const char* code_kind_name(char code) {
    return code == 's' ? "text" : code == 'f' ? "real or double" : "number or short";
}

// The placeholders of a text against the kinds of its arguments, as the
// engine's formatter reads them.
void check_placeholders(const std::string& t, const std::vector<TextArgKind>& kinds, const LineError& fail) {
    // Arguments count from 1, so slot 0 stays unused and the array has one element more than
    // kMaxArgs.
    bool used[kMaxArgs + 1] = {};
    int highest = 0;
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 == t.size()) fail("a % ends the text (write %% for a percent sign)");
        // "%%" is a literal percent sign. Both characters are skipped together, or the second
        // would be taken for the start of a placeholder.
        if (t[i + 1] == '%') {
            i += 2;
            continue;
        }
        if (!is_digit(t[i + 1])) fail("a % before \"" + t.substr(i + 1, 1) + "\" (write %% for a percent sign)");
        size_t j = i + 1;
        // The number is capped at 1000 while it is read: a long run of digits cannot overflow the
        // int, yet still fails the 1 to 9 check.
        int n = 0;
        while (j < t.size() && is_digit(t[j])) n = std::min(n * 10 + (t[j++] - '0'), 1000);
        // An optional comma and digits may stand between the argument number and the code, as in
        // "%1,5d". They are stepped over without a check of their value.
        if (j < t.size() && t[j] == ',') {
            ++j;
            while (j < t.size() && is_digit(t[j])) ++j;
        }
        if (j >= t.size()) fail("a placeholder is cut off by the end of the text");
        const char code = t[j++];
        const std::string ph = t.substr(i, j - i);
        // These four codes choose among alternatives and take an integer argument; the text to
        // choose from follows in braces.
        const bool block = code == 'j' || code == 'p' || code == 'q' || code == '?';
        if (!block && code != 'd' && code != 'z' && code != 'r' && code != 'f' && code != 's')
            fail("unknown placeholder code in " + ph + " (d z r j p q ? f s)");
        if (n < 1 || n > kMaxArgs) fail(ph + ": arguments are numbered 1 to 9");
        // kinds holds one element per argument, so this check also guards the index n - 1 used
        // next.
        if (n > int(kinds.size()))
            fail(ph + " but the entry has " + std::to_string(kinds.size()) + " argument kind(s)");
        const TextArgKind k = kinds[size_t(n - 1)];
        // Code s takes text and f takes either real kind; the remaining codes, block codes
        // included, take number or short.
        const bool fits = code == 's'   ? k == TextArgKind::text
                          : code == 'f' ? (k == TextArgKind::real || k == TextArgKind::double_real)
                                        : is_integer_kind(k);
        if (!fits)
            fail(ph + " wants a " + code_kind_name(code) + " argument, argument " + std::to_string(n) + " is " +
                 text_arg_kind_name(k));
        used[n] = true;
        highest = std::max(highest, n);
        i = j;
        if (!block) continue;
        if (j >= t.size() || t[j] != '{') fail(ph + " must be followed at once by a {...} block");
        // The first closing brace ends the block, so blocks do not nest.
        size_t close = t.find('}', j);
        if (close == std::string::npos) fail(ph + ": its block has no closing }");
        // Alternatives are the bars plus one: "{a|b|c}" has two bars and so three alternatives,
        // which is what q wants.
        int alternatives = 1 + int(std::count(t.begin() + long(j), t.begin() + long(close), '|'));
        // Zero means that any number of alternatives will do, which is the case for j.
        int wanted = code == 'q' ? 3 : (code == 'p' || code == '?') ? 2 : 0;
        if (wanted && alternatives != wanted)
            fail(ph + ": its block needs " + std::to_string(wanted) + " alternatives, it has " +
                 std::to_string(alternatives));
        // Scanning goes on behind the closing brace, so the content of the block is not searched
        // for placeholders.
        i = close + 1;
    }
    // The formatter reads an unused argument below the highest one as a 32-bit
    // integer, which would shift a text or real argument that follows it.
    for (int k = 1; k < highest; ++k)
        if (!used[k] && !is_integer_kind(kinds[size_t(k - 1)]))
            fail("argument " + std::to_string(k) + " (" + text_arg_kind_name(kinds[size_t(k - 1)]) +
                 ") is unused while a later one is used");
}

// Splits at the first three "|"; the rest, trimmed, is the text, in which
// "\|" gives "|" and "\s" a space that the trimming keeps (for a piece that
// callers join to the next one).
bool split_entry(const std::string& line, std::string field[4]) {
    size_t start = 0;
    for (int f = 0; f < 3; ++f) {
        // The first three bars separate fields even after a backslash; escapes are known in the
        // text field only. A line with fewer than three bars is no entry.
        size_t bar = line.find('|', start);
        if (bar == std::string::npos) return false;
        field[f] = trim(line.substr(start, bar - start), " \t");
        start = bar + 1;
    }
    // Trimming must come before the escapes are resolved: "Sold\s" becomes "Sold " with its space
    // kept, which a later trim would remove again.
    std::string text = trim(line.substr(start), " \t");
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 's') {
            out.push_back(' ');
            ++i;
            continue;
        }
        // Skips the backslash so that only the bar is copied. A backslash before another character
        // stays in the text.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '|') ++i;
        out.push_back(text[i]);
    }
    field[3] = out;
    return true;
}

// Takes the fields from left to right, then applies the rules that tie fields together, such as
// accessor and id. The line number is left at 0 for parse_text_list to fill in, as is the id when
// the entry gives none.
TextListEntry parse_entry(const std::string& line, const std::string& key, const std::string& table,
                          const LineError& fail) {
    std::string field[4];
    if (!split_entry(line, field)) fail("an entry reads: number[@id] | kinds | accessor | text");
    TextListEntry e;
    e.key = key;
    const std::string& head = field[0];
    size_t at = head.find('@');
    // Without an "@", at is npos and substr yields the whole field, so one call serves both forms.
    if (!parse_count(trim(head.substr(0, at), " \t"), e.number))
        fail("an entry begins with its number (0 or above): \"" + head + "\"");
    if (at != std::string::npos) {
        // parse_count lets 0 through, so ids need a lower bound of their own.
        if (!parse_count(trim(head.substr(at + 1), " \t"), e.id) || e.id < 1)
            fail("an id after @ is a number from 1: \"" + head + "\"");
        e.explicit_id = true;
    }
    e.kinds = parse_kinds(field[1], fail);
    if (field[2].empty())
        e.accessor = TextAccessor::rule;
    else if (field[2] == "id")
        e.accessor = TextAccessor::by_id;
    else if (field[2] == "-")
        e.accessor = TextAccessor::none;
    else
        fail("the accessor field is empty, id or -: \"" + field[2] + "\"");

    // An assigned id depends on the ids the other entries hold. A name built from it could change
    // whenever the list is edited.
    if (e.accessor == TextAccessor::by_id && !e.explicit_id) fail("an id accessor needs an explicit @id");
    // The rule name contains the key, and "-" cannot be part of a C++ identifier. The other two
    // accessor choices leave the key out of the name.
    if (e.accessor == TextAccessor::rule && key.find('-') != std::string::npos)
        fail("the key " + key + " makes no C++ name: give the entry the accessor - or id");
    // Entries without an accessor may still have up to the nine kinds that parse_kinds allows.
    if (e.accessor != TextAccessor::none && int(e.kinds.size()) > kMaxAccessorArgs)
        fail("an accessor passes at most 3 arguments");
    if (table == "PDETAIL" && e.accessor != TextAccessor::none)
        fail("T_PDETAIL has no accessors: its texts are fetched directly (accessor -)");

    if (field[3].empty()) fail("the entry has no text");
    // Conversion comes first because the length limit below counts code page bytes: an accented
    // letter is two bytes in UTF-8 but one here.
    e.text = to_cp1252(field[3], fail);
    check_placeholders(e.text, e.kinds, fail);
    // Any "%" counts, even in "%%". Texts without one are limited only by the table line length,
    // which parse_text_list checks.
    if (e.text.find('%') != std::string::npos && e.text.size() > kFormattedMax)
        fail("a text with placeholders is formatted into at most 255 bytes");
    return e;
}

}  // namespace

std::string text_list_table(const std::string& file_name) {
    // Seven characters is the shortest possible name: "T_", one letter and ".txt". Testing the
    // size first also keeps the subtraction below from wrapping.
    if (file_name.size() < 7 || file_name.compare(0, 2, "T_") != 0 ||
        file_name.compare(file_name.size() - 4, 4, ".txt") != 0)
        return std::string();
    // Removes two characters in front and four at the end: "T_BASIC.txt" has 11 characters, and
    // the 5 from index 2 are "BASIC".
    std::string name = file_name.substr(2, file_name.size() - 6);
    for (const char* t : kTextTableNames)
        if (name == t) return name;
    return std::string();
}

const char* text_arg_kind_name(TextArgKind kind) {
    switch (kind) {
    case TextArgKind::number: return "number";
    case TextArgKind::short_int: return "short";
    case TextArgKind::real: return "real";
    case TextArgKind::double_real: return "double";
    case TextArgKind::text: return "text";
    }
    return "?";
}

// Table BASIC, key REPORT and number 93 give "t_basic_report_93"; with the id accessor and id 13
// the name is "t_basic_id_13".
std::string text_accessor_name(const std::string& table, const TextListEntry& entry) {
    switch (entry.accessor) {
    case TextAccessor::rule: return "t_" + lower(table) + "_" + lower(entry.key) + "_" + std::to_string(entry.number);
    case TextAccessor::by_id: return "t_" + lower(table) + "_id_" + std::to_string(entry.id);
    case TextAccessor::none: break;
    }
    return std::string();
}

TextList parse_text_list(const std::string& source, const std::string& where, const std::string& table) {
    TextList list;
    list.name = table;
    list.file = where;
    std::string key;
    // Both maps remember the line of first use, so that a duplicate can be reported together with
    // the place it repeats.
    std::map<std::pair<std::string, std::int32_t>, int> numbers;
    std::map<std::int32_t, int> ids;
    const std::vector<std::string> lines = source_lines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line_no = int(i) + 1;
        const std::string& raw = lines[i];
        const LineError fail(where, line_no);
        std::string line = trim(raw, " \t");
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // A lone "[" fails here too, since its last character is not "]". The line therefore
            // has at least two characters when the key is cut out.
            if (line.back() != ']') fail("a section line reads [KEY]");
            key = line.substr(1, line.size() - 2);
            check_key(key, fail);
            continue;
        }
        if (key.empty()) fail("an entry before the first [KEY] line");
        TextListEntry e = parse_entry(line, key, table, fail);
        e.line = line_no;
        // Numbers need to be unique only within a key, and a key may be opened more than once in a
        // file; the map spans the whole list, so repeats across such sections are found.
        auto [at, fresh] = numbers.emplace(std::make_pair(key, e.number), line_no);
        if (!fresh)
            fail("[" + key + "] " + std::to_string(e.number) + " is already on line " + std::to_string(at->second));
        if (e.explicit_id) {
            auto [id_at, id_fresh] = ids.emplace(e.id, line_no);
            if (!id_fresh) fail("id " + std::to_string(e.id) + " is already on line " + std::to_string(id_at->second));
        }
        list.entries.push_back(e);
    }

    // Starts only after all lines are read, because an explicit id further down must not be handed
    // out here. With 1 and 3 taken explicitly, the entries without an id get 2, 4, 5 and so on.
    std::int32_t next = 1;
    for (TextListEntry& e : list.entries) {
        if (e.explicit_id) continue;
        while (ids.count(next)) ++next;
        e.id = next;
        // Marking the id as taken is also what moves next forward on the following round.
        ids.emplace(next, e.line);
    }

    // Different entries can lead to one name: in table BASIC, number 5 under a key ID and an id
    // accessor with id 5 both give "t_basic_id_5".
    std::map<std::string, int> names;
    for (const TextListEntry& e : list.entries) {
        const LineError fail(where, e.line);
        // The digits of the id are part of the length, so this cannot be checked before the ids
        // are assigned.
        size_t line_size =
            std::to_string(e.id).size() + e.key.size() + std::to_string(e.number).size() + 3 + e.text.size();
        if (line_size > kTxrLineMax) fail("the entry's table line would exceed 511 characters");
        std::string name = text_accessor_name(table, e);
        if (name.empty()) continue;
        auto [at, fresh] = names.emplace(name, e.line);
        if (!fresh) fail(name + " is already generated for line " + std::to_string(at->second));
    }
    return list;
}

TextList read_text_list(const std::string& path) {
    std::string file = std::filesystem::path(path).filename().string();
    // The name is checked before the content is read, so a wrongly named file fails without being
    // parsed.
    std::string table = text_list_table(file);
    if (table.empty()) throw std::invalid_argument(path + ": not the list of one of the 27 text tables");
    return parse_text_list(read_file(path), path, table);
}

std::vector<TxrEntry> text_list_txr_entries(const TextList& list) {
    std::vector<TxrEntry> out;
    for (const TextListEntry& e : list.entries) out.push_back({e.id, e.key, e.number, e.text});
    // Ids are unique after parsing, so the order is fully determined although std::sort is not
    // stable. Only the copy is sorted; the list stays in file order.
    std::sort(out.begin(), out.end(), [](const TxrEntry& a, const TxrEntry& b) { return a.id < b.id; });
    return out;
}

}  // namespace datagen
