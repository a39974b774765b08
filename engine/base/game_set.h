#pragma once
// Game sets: RESOURCE\<code>.SET containers (ResX) holding one dBASE table
// per item, named after the table. The set's "HEADER" table carries its code
// and description. One set is open at a time, and every game table is reached
// by name through it; a table opened that way stays valid only until the next
// `open_db` (it lives in the set container's item buffer).
#include "engine/base/data_base.h"
#include "engine/base/res_x.h"
#include "engine/base/types.h"

#pragma pack(push, 1)
struct GameSetEntry {
    char code[9];          // 8 characters and NUL
    char description[61];  // 60 characters and NUL
};
#pragma pack(pop)
static_assert(sizeof(GameSetEntry) == 70, "a game set entry is 70 bytes");

class GameSet {
public:
    GameSet() {}
    ~GameSet();
    GameSet(const GameSet&) = delete;
    GameSet& operator=(const GameSet&) = delete;

    void init();
    void deinit();
    // Lists RESOURCE\*.SET by name (letter case ignored) with the code and
    // description of each set's HEADER.
    void scan();
    // 1-based number of the set with that code (case-sensitive), 0 when none.
    i32 find_set(const char* code);
    void open_set(i32 n);
    void close_set();
    // The named table of the open set; a table the set lacks is fatal.
    DataBase* open_db(const char* table_name);
    DataBase* get_db() { return &db; }

    // State, in the order the system keeps it.
    bool initialized = false;
    i16 current_set = 0;  // 1-based
    i16 set_count = 0;
    GameSetEntry* sets = nullptr;
    ResX set_res;
    DataBase db;
    bool set_open = false;

private:
    void free_list();
};

extern GameSet game_set;
