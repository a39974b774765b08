/*
 * Checks blocks of section and key text line by line and packs them as numbered items into one
 * resource container. sample_game_play reads the source files and hands them through
 * write_game_play to game_play_image, which checks each block before packing it. A bad line throws
 * before write_file is reached, so a rejected text leaves the output file untouched.
 */
#include "tools/datagen/game_play_writer.h"

#include <filesystem>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"

namespace datagen {

namespace {

constexpr size_t kNameMax = 8;
constexpr size_t kValueMax = 255;
// The longest legal key line: two brackets, a name of 8 and a value of 255 characters make 265.
constexpr size_t kLineMax = 265;

[[noreturn]] void bad_line(const std::string& where, int line_no, const std::string& why) {
    throw std::invalid_argument(where + ", line " + std::to_string(line_no) + ": " + why);
}

void check_name(const std::string& name, const std::string& where, int line_no) {
    if (name.empty()) bad_line(where, line_no, "empty name");
    if (name.size() > kNameMax) bad_line(where, line_no, "name \"" + name + "\" is longer than 8 characters");
}

}  // namespace

void check_game_play_text(const std::string& text, const std::string& where) {
    bool have_section = false;
    int line_no = 1;
    size_t start = 0;
    while (start < text.size()) {
        // The explicit length of 3 keeps the NUL in the set of line ends. CR LF yields an extra
        // empty line, which is skipped, and only LF advances the line number.
        size_t end = text.find_first_of(std::string("\r\n\0", 3), start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const int this_line = line_no;
        if (end < text.size() && text[end] == '\n') ++line_no;
        start = end + 1;

        if (line.size() > kLineMax) bad_line(where, this_line, "longer than 265 characters");
        if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '/') continue;
        if (line[0] == '~') return;
        if (line[0] == '{') {
            const size_t close = line.rfind('}');
            if (close == std::string::npos) bad_line(where, this_line, "section line without \"}\"");
            check_name(line.substr(1, close - 1), where, this_line);
            have_section = true;
        } else if (line[0] == '[') {
            if (!have_section) bad_line(where, this_line, "key before any section");
            // The first bracket ends the name, so a value may hold more of them: "[AB]x]y" is key
            // AB with value "x]y".
            const size_t close = line.find(']');
            if (close == std::string::npos) bad_line(where, this_line, "key line without \"]\"");
            check_name(line.substr(1, close - 1), where, this_line);
            // Needed besides the line limit: after "[A]" a line of 265 still has room for 262
            // characters.
            if (line.size() - close - 1 > kValueMax) bad_line(where, this_line, "value longer than 255 characters");
        } else {
            bad_line(where, this_line, "a line may not begin with \"" + line.substr(0, 1) + "\"");
        }
    }
}

std::string game_play_image(const std::vector<std::string>& texts) {
    std::vector<ResItem> items;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "TEXT" + std::to_string(i + 1);
        check_game_play_text(texts[i], "game-play text " + std::to_string(i + 1));
        items.push_back({name, texts[i]});
    }
    return res_x_image(items);
}

void write_game_play(const std::string& path, const std::vector<std::string>& texts) {
    write_file(path, game_play_image(texts));
}

void sample_game_play(const std::string& src_dir, const std::string& out_dir) {
    std::vector<std::string> texts;
    for (const char* name : {"GAMEPLAY.txt", "UNITS.txt"}) {
        const std::string src = src_dir + "/gameplay/" + name;
        if (texts.size() && !std::filesystem::exists(src)) continue;  // the tuning text is optional
        texts.push_back(read_file(src));
        // Checked here as well so that the error names the source path instead of a block number.
        check_game_play_text(texts.back(), src);
    }
    write_game_play(out_dir + "/RESOURCE/GAMEPLAY.RES", texts);
}

}  // namespace datagen
