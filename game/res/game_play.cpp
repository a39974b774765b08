/*
 * Reads tuning text from a file or an indexed container into sections and keys in memory, and
 * looks values up there by name. Both loaders hand raw text to parse_text, which adds to what is
 * already held and then sorts, so several texts can build one table. Lookups are binary searches
 * and depend on that sort. Sections and keys are allocated one by one and the arrays hold only
 * pointers, so a record keeps its address while the arrays grow or are sorted, until free releases
 * it.
 */
#include "game/res/game_play.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/res_x.h"

namespace {

// Both counts are u16, so one more record after 65535 would wrap the count to 0. A loop with a u16
// index still ends, because the index can reach 65535.
constexpr u16 kMaxCount = 0xFFFF;

// The first GAME_PLAY_NAME_LEN characters of `length` bytes, terminated.
void copy_name(char* out, const char* name, size_t length) {
    length = std::min(length, size_t(GAME_PLAY_NAME_LEN));
    std::memcpy(out, name, length);
    out[length] = 0;
}

bool name_before(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// First element whose name is not before `name`, over a sorted array of
// records that start with their name.
template <typename T>
T* lower_bound(T** items, u16 count, const char* name) {
    u32 low = 0, high = count;
    while (low < high) {
        u32 mid = (low + high) / 2;
        if (name_before(items[mid]->name, name))
            low = mid + 1;
        else
            high = mid;
    }
    // The search has found the place where the name would be inserted, so only an exact match
    // counts. With A, C and E, looking for D stops at E and gives null; looking for F stops at
    // count, which is past the last element.
    return low < count && std::strcmp(items[low]->name, name) == 0 ? items[low] : nullptr;
}

}  // namespace

void GamePlay::load_container(const char* file_name, i32 kind) {
    ResX res_x;
    ResLX res_lx;
    ResIndexed& res = kind == 0 ? static_cast<ResIndexed&>(res_x) : res_lx;
    res.open(file_name, false, false);
    // Later records are read first; sections of the same name merge.
    for (i32 n = res.count; n >= 1; --n) {
        i32 size = res.item_size(n);
        const u8* text = res.read(n);
        // Text read earlier wins a lookup, because the sort is stable. With the records taken from
        // last to first, a key given in both record 2 and record 5 is answered with the value from
        // record 5.
        if (text) parse_text(reinterpret_cast<const char*>(text), size);
    }
    res.close();
}

void GamePlay::load_file(const char* file_name) {
    File file;
    file.open(file_name, true, false);
    u32 size = file.size();
    // parse_text takes a signed 32-bit length, so a larger size would turn negative in the cast.
    if (size > 0x7FFFFFFF) {
        error.fatal("File %s is too large.", file_name);
        return;
    }
    char* text = static_cast<char*>(MEM_ALLOC(size > 0 ? i32(size) : 1));
    if (file.read(text, i32(size))) parse_text(text, i32(size));
    MEM_DEL(text);
    file.close();
}

void GamePlay::parse_text(const char* text, i32 length) {
    ++generation;
    GamePlaySection* current = nullptr;
    char line[GAME_PLAY_LINE_LEN + 1];
    i32 pos = 0;
    bool reading = true;
    while (reading && pos < length) {
        i32 len = 0;
        while (pos < length) {
            char c = text[pos++];
            if (c == 0 || c == '\r' || c == '\n') break;
            // Characters past the limit are still consumed, so the tail of a long line is not
            // taken for a line of its own. A CR LF pair yields an extra empty line, which the
            // switch ignores.
            if (len < GAME_PLAY_LINE_LEN) line[len++] = c;
        }
        line[len] = 0;

        switch (line[0]) {
        case 0:
        case ' ':
        case '\t':
        case '/': break;
        case '{': {
            const char* close = std::strrchr(line, '}');
            char name[GAME_PLAY_NAME_LEN + 1];
            if (close) {
                copy_name(name, line + 1, size_t(close - line - 1));
                current = section_named(name);
            }
            reading = close && current;
            break;
        }
        case '[': {
            // The first "]" ends the key, so a value may hold one itself: "[A]x]y" gives key A
            // with the value "x]y". A section line uses the last "}" instead.
            const char* close = std::strchr(line, ']');
            reading = close && current;
            if (reading) {
                char name[GAME_PLAY_NAME_LEN + 1];
                copy_name(name, line + 1, size_t(close - line - 1));
                const char* value = close + 1;
                append_key(current, name, value, i32(line + len - value));
            }
            break;
        }
        default:  // "~" and every unlisted character
            reading = false;
            break;
        }
    }
    // Reached however the reading ended, since the loop stops through a flag and not a return.
    // Without it the records just appended would lie out of order and lookups could miss them.
    sort();
}

GamePlaySection* GamePlay::find_section(const char* name) {
    char wanted[GAME_PLAY_NAME_LEN + 1];
    // Stored names were cut to the same length, so a longer name must be cut too or it would match
    // nothing.
    copy_name(wanted, name, std::strlen(name));
    return lower_bound(sections, section_count, wanted);
}

GamePlayKey* GamePlay::find_key(GamePlaySection* section, const char* name) {
    if (!section) return nullptr;
    char wanted[GAME_PLAY_NAME_LEN + 1];
    copy_name(wanted, name, std::strlen(name));
    return lower_bound(section->keys, section->key_count, wanted);
}

void GamePlay::free() {
    ++generation;
    for (u16 s = 0; s < section_count; ++s) {
        GamePlaySection* section = sections[s];
        for (u16 k = 0; k < section->key_count; ++k) MEM_DEL(section->keys[k]);
        if (section->keys) MEM_DEL(section->keys);
        MEM_DEL(section);
    }
    if (sections) MEM_DEL(sections);
    sections = nullptr;
    section_count = 0;
}

// Null when the table holds as many sections as its count can tell.
GamePlaySection* GamePlay::section_named(const char* name) {
    // A linear search, because sections added during the current parse stand unsorted at the end
    // of the array.
    for (u16 s = 0; s < section_count; ++s)
        if (std::strcmp(sections[s]->name, name) == 0) return sections[s];
    if (section_count == kMaxCount) return nullptr;
    sections =
        static_cast<GamePlaySection**>(MEM_RESIZE(sections, i32((section_count + 1) * sizeof(GamePlaySection*))));
    GamePlaySection* section = static_cast<GamePlaySection*>(MEM_ALLOC_ZERO(i32(sizeof(GamePlaySection))));
    std::strcpy(section->name, name);
    sections[section_count++] = section;
    return section;
}

// A key beyond what the section's count can tell is dropped.
void GamePlay::append_key(GamePlaySection* section, const char* name, const char* value, i32 value_len) {
    if (section->key_count == kMaxCount) return;
    section->keys =
        static_cast<GamePlayKey**>(MEM_RESIZE(section->keys, i32((section->key_count + 1) * sizeof(GamePlayKey*))));
    GamePlayKey* key = static_cast<GamePlayKey*>(MEM_ALLOC_ZERO(i32(sizeof(GamePlayKey))));
    // The copy fits because parse_text has already cut the name with copy_name.
    std::strcpy(key->name, name);
    value_len = std::min(value_len, GAME_PLAY_VALUE_LEN);
    std::memcpy(key->value, value, size_t(value_len));
    key->value[value_len] = 0;
    section->keys[section->key_count++] = key;
}

// Stable, so that of repeated keys a lookup finds the one read first.
void GamePlay::sort() {
    auto by_section_name = [](const GamePlaySection* a, const GamePlaySection* b) {
        return name_before(a->name, b->name);
    };
    auto by_key_name = [](const GamePlayKey* a, const GamePlayKey* b) { return name_before(a->name, b->name); };
    if (sections) std::stable_sort(sections, sections + section_count, by_section_name);
    for (u16 s = 0; s < section_count; ++s) {
        GamePlaySection* section = sections[s];
        if (section->keys) std::stable_sort(section->keys, section->keys + section->key_count, by_key_name);
    }
}

const char* game_play_text_or_fatal(const char* section, const char* key) {
    // find_key answers null for a null section, so the one test below covers both a missing
    // section and a missing key. The returned text lives inside the table and is gone once the
    // table is freed.
    GamePlayKey* found = game_play_res.find_key(game_play_res.find_section(section), key);
    if (!found) {
        error.fatal("Section %s, key %s is missing in RESOURCE\\GAMEPLAY.RES.", section, key);
        return "";
    }
    return found->value;
}
