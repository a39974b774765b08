/*
 * Generates an interior text table whose entries spell out their own section and number, writes it
 * into the test's temporary directory and loads it into text_inter; inter_text builds the matching
 * string to expect.
 */
#include "tests/support/inter_texts.h"

#include <set>
#include <utility>
#include <vector>

#include "engine/texts/text_tables.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

struct Section {
    const char* key;
    int last;
    std::set<int> with_name;
};

const Section kSections[] = {
    {"IDOOR", 8, {4}},
    {"IWALL", 10, {8}},
    {"ITEM", 27, {1, 20}},
    {"COMMON", 1, {}},
    {"ROOM", 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22}},
    {"INSTRUCT", 11, {1, 5}},
};

}  // namespace

std::string inter_text(const char* section, int number, const char* room) {
    std::string text = std::string(section) + " " + std::to_string(number);
    if (room) text += std::string(" (") + room + ")";
    return text;
}

void load_inter_texts(const TempDir& dir) {
    std::vector<datagen::TxrEntry> entries;
    // Ids run on across the sections: IDOOR takes 1 to 8, so IWALL 1 gets 9.
    int id = 1;
    for (const Section& s : kSections)
        for (int n = 1; n <= s.last; ++n) {
            std::string text = std::string(s.key) + " " + std::to_string(n);
            // ROOM 6 is the one entry with two placeholders; ROOM 13, for example, becomes "ROOM
            // 13 (%1s)".
            if (s.with_name.count(n)) text += std::string(s.key) == "ROOM" && n == 6 ? " (%1s, %2s)" : " (%1s)";
            entries.push_back({id++, s.key, n, text});
        }
    const std::string path = dir.file("T_INTER.TXR");
    datagen::write_txr(path, entries, "T_INTER");
    text_inter.load(path.c_str());
}

void unload_inter_texts() { text_inter.deinit(); }
