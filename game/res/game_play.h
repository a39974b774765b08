#pragma once
// The game-play tuning table: named sections of named keys whose values are
// text, read from RESOURCE\GAMEPLAY.RES. Callers look a value up once,
// convert it themselves and keep the result.
//
// Text format, line by line (a line ends at a zero byte, CR or LF and holds
// at most 265 characters; the rest of a longer line is dropped):
//   {NAME}     section: the name runs to the last "}" of the line; a section
//              of the same name read earlier is continued
//   [key]value key of the current section; the value is the rest of the line
//   ~          end of the text
//   space, tab, "/" or an empty line: ignored
// Any other first character, a section line without "}", a key line without
// "]" and a key line before any section stop the reading; what was read
// before stays. Names keep their first 8 characters, values their first 255.
// A repeated key is kept as a second record.
#include "engine/base/types.h"

constexpr i32 GAME_PLAY_NAME_LEN = 8;
constexpr i32 GAME_PLAY_VALUE_LEN = 255;
constexpr i32 GAME_PLAY_LINE_LEN = 265;

struct GamePlayKey {
    char name[GAME_PLAY_NAME_LEN + 1];
    char value[GAME_PLAY_VALUE_LEN + 1];
};

struct GamePlaySection {
    char name[GAME_PLAY_NAME_LEN + 1];
    GamePlayKey** keys;
    u16 key_count;
};

class GamePlay {
public:
    GamePlay() = default;
    ~GamePlay() { free(); }
    GamePlay(const GamePlay&) = delete;
    GamePlay& operator=(const GamePlay&) = delete;

    void deinit() { free(); }

    // Every record of the container, from the last to the first. Kind 0 is
    // a ResX container, any other a ResLX container.
    void load_container(const char* file_name, i32 kind);
    void load_file(const char* file_name);
    // Reads `length` bytes of text into the table, then sorts it.
    void parse_text(const char* text, i32 length);

    // Null when there is none; names are compared byte by byte.
    GamePlaySection* find_section(const char* name);
    GamePlayKey* find_key(GamePlaySection* section, const char* name);

    void free();

    GamePlaySection** sections = nullptr;
    u16 section_count = 0;
    // Counts every change of the table, so that a caller keeping converted
    // values knows when a new table (a new data set, a test's own) replaced
    // the one it read.
    u32 generation = 0;

private:
    GamePlaySection* section_named(const char* name);
    void append_key(GamePlaySection* section, const char* name, const char* value, i32 value_len);
    void sort();
};

extern GamePlay game_play_res;

// The value text of a key of game_play_res, for callers that cannot do
// without it: a missing section or key is fatal, naming both.
const char* game_play_text_or_fatal(const char* section, const char* key);
