/*
 * Parses a readable firm layout and writes it as a binary file of fixed-width records. The parser
 * fills one layout object line by line, with the header record sizing the storey list that later
 * records index. The writer then emits the header, the rooms and the storeys, choosing the
 * header's fields by version. The sample step runs both for each text file in a folder.
 */
#include "tools/datagen/firm_layout_writer.h"

#include <filesystem>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace {

// These are field widths in bytes, including at least one closing NUL, so a room type has at most
// 8 characters.
constexpr int kRoomNameLen = 9;
constexpr int kTextureNameLen = 33;
constexpr int kModelNameLen = 33;
constexpr int kSetNameLen = 33;
constexpr int kItemNameLen = 17;

void put_text(std::string& out, const std::string& text, int width) {
    // Equality is refused too, since it would leave no room for the NUL: 8 characters fit a width
    // of 9, and 9 throw.
    if (int(text.size()) >= width) throw std::invalid_argument("firm layout: \"" + text + "\" is too long");
    out += text;
    out.append(std::size_t(width) - text.size(), '\0');
}

void put_texture(std::string& out, const FirmLayoutTexture& t) {
    put_text(out, t.name, kTextureNameLen);
    put_u16(out, unsigned(t.width));
    put_u16(out, unsigned(t.height));
}

// Sets and items differ only in the name's width: a set takes 33 + 5 = 38 bytes, an item 17 + 5 =
// 22.
void put_piece(std::string& out, const FirmLayoutPiece& p, int name_len) {
    put_text(out, p.name, name_len);
    put_u8(out, unsigned(p.direction));
    put_u16(out, unsigned(p.x));
    put_u16(out, unsigned(p.y));
}

int number(const std::string& word, const std::string& where, int line) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(word, &used);
        // stoi stops quietly at the first character that is not a digit, so "12x" gives used = 2
        // against a size of 3. That case and stoi's own exceptions both end in the error below.
        if (used == word.size()) return v;
    } catch (const std::exception&) {
    }
    source_error(where, line, "\"" + word + "\" is not a number");
}

// Reads three words from `at` on, so callers check the word count first.
FirmLayoutTexture texture(const std::vector<std::string>& w, std::size_t at, const std::string& where, int line) {
    return {w[at], number(w[at + 1], where, line), number(w[at + 2], where, line)};
}

}  // namespace

std::string firm_layout_file(const FirmLayout& layout) {
    std::string out = "Firm";
    put_u16(out, unsigned(layout.version));
    put_u16(out, unsigned(layout.has_body));
    put_u16(out, unsigned(layout.storeys.size()));
    // The header grows with the version: 43 bytes in version 1, 45 in version 2 with the main
    // floor, and 49 from version 3 on with the two sizes.
    if (layout.version >= 2) put_u16(out, unsigned(layout.main_floor));
    put_text(out, layout.model, kModelNameLen);
    if (layout.version >= 3) {
        put_u16(out, unsigned(layout.size_a));
        put_u16(out, unsigned(layout.size_b));
    }
    // For any other value the file ends with the header, and rooms and storeys are not written.
    if (layout.has_body != 1) return out;
    put_u16(out, unsigned(layout.rooms.size()));
    for (const FirmLayoutRoom& r : layout.rooms) {
        put_text(out, r.type, kRoomNameLen);
        put_u16(out, unsigned(r.level));
        put_u16(out, unsigned(r.x1));
        put_u16(out, unsigned(r.y1));
        put_u16(out, unsigned(r.x2));
        put_u16(out, unsigned(r.y2));
        put_texture(out, r.floor);
        // The record holds no flag for the wall; it just grows from 56 to 93 bytes.
        if (r.has_wall) put_texture(out, r.wall);
    }
    // Storeys are written from the top down: three storeys go out as 3, 2, 1. The unsigned counter
    // runs from size to 1 rather than down to index 0, where a test for >= 0 would never end.
    for (std::size_t level = layout.storeys.size(); level >= 1; --level) {
        const FirmLayoutStorey& s = layout.storeys[level - 1];
        put_texture(out, s.floor);
        put_texture(out, s.wall);
        // These two counts take 32 bits, unlike the 16-bit counts of rooms and storeys.
        put_u32(out, std::uint32_t(s.sets.size()));
        for (const FirmLayoutPiece& p : s.sets) put_piece(out, p, kSetNameLen);
        put_u32(out, std::uint32_t(s.items.size()));
        for (const FirmLayoutPiece& p : s.items) put_piece(out, p, kItemNameLen);
    }
    return out;
}

FirmLayout firm_layout_from_source(const std::string& text, const std::string& where) {
    FirmLayout layout;
    const std::vector<std::string> lines = source_lines(text);
    // Levels in the source count from 1. The header record must come before any storey, set or
    // item, because it gives the list its size.
    auto storey = [&](int level, int line) -> FirmLayoutStorey& {
        if (level < 1 || std::size_t(level) > layout.storeys.size())
            source_error(where, line, "level " + std::to_string(level) + " is not one of the header's storeys");
        return layout.storeys[std::size_t(level) - 1];
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = int(i) + 1;
        const std::vector<std::string> w = source_words(lines[i]);
        if (w.empty()) continue;
        // The count includes the keyword, so need(7) asks for six values.
        auto need = [&](std::size_t n) {
            if (w.size() != n) source_error(where, line, w[0] + " takes " + std::to_string(n - 1) + " values");
        };
        if (w[0] == "header") {
            need(7);
            layout.version = number(w[1], where, line);
            // Creates the storeys that later lines fill in. The source has no field for has_body,
            // which keeps the value the struct starts with.
            layout.storeys.resize(std::size_t(number(w[2], where, line)));
            layout.main_floor = number(w[3], where, line);
            layout.model = w[4];
            layout.size_a = number(w[5], where, line);
            layout.size_b = number(w[6], where, line);
        } else if (w[0] == "room") {
            // The three extra words are the wall texture's name, width and height, and their
            // presence sets has_wall.
            if (w.size() != 10 && w.size() != 13) source_error(where, line, "room takes 9 or 12 values");
            FirmLayoutRoom r;
            r.type = w[1];
            r.level = number(w[2], where, line);
            r.x1 = number(w[3], where, line);
            r.y1 = number(w[4], where, line);
            r.x2 = number(w[5], where, line);
            r.y2 = number(w[6], where, line);
            r.floor = texture(w, 7, where, line);
            r.has_wall = w.size() == 13;
            if (r.has_wall) r.wall = texture(w, 10, where, line);
            layout.rooms.push_back(r);
        } else if (w[0] == "storey") {
            need(8);
            FirmLayoutStorey& s = storey(number(w[1], where, line), line);
            s.floor = texture(w, 2, where, line);
            s.wall = texture(w, 5, where, line);
        } else if (w[0] == "set" || w[0] == "item") {
            need(6);
            FirmLayoutStorey& s = storey(number(w[1], where, line), line);
            const FirmLayoutPiece p{w[2], number(w[3], where, line), number(w[4], where, line),
                                    number(w[5], where, line)};
            (w[0] == "set" ? s.sets : s.items).push_back(p);
        } else {
            source_error(where, line, "unknown record \"" + w[0] + "\"");
        }
    }
    return layout;
}

void sample_firm_layouts(const std::string& src, const std::string& out) {
    const std::filesystem::path folder = src + "/firms";
    // A source tree without this folder is accepted and yields no files.
    if (!std::filesystem::is_directory(folder)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        const std::string where = entry.path().string();
        const FirmLayout layout = firm_layout_from_source(read_file(where), where);
        // The output name comes from the source name: office.txt becomes FIRM/office.FRM. Each
        // file is handled alone, so the order in which the folder is listed does not matter.
        write_file(out + "/FIRM/" + entry.path().stem().string() + ".FRM", firm_layout_file(layout));
    }
}

}  // namespace datagen
