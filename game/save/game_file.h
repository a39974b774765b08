#pragma once
// Saved games: the list of the saves in the per-user SAVE\ folder
// (`game_file_array`), each entry with a copy of its file's 193-byte header
// so that the system menu shows a save without opening it, and the entry's
// operations that write and read a whole game.
//
// A save goes to "<name>.TMP" beside the file, is flushed and renamed over
// it, so a failure at any moment leaves the old save whole; the same holds
// for the autosave copies (".AUT") and the thumbnails (".BMP"). A load reads
// the file once into memory, unpacks a packed one there, and checks the
// magic, the format flag, the final marker and the count of section markers
// before anything of the world is touched; a body that fails after that
// leaves a cleared world, into which the menus put back the game in play.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "platform/process.h"

class File;
class View;

constexpr const char* SAVE_FOLDER = "SAVE\\";
constexpr const char* SAVE_AUTO_NAME = "SAVE\\KQAUTO.SAV";
constexpr const char* SAVE_QUICK_NAME = "SAVE\\QUICKSAV.SAV";
constexpr const char* SAVE_PREFIX = "KQ";
constexpr i32 SAVE_DESCRIPTION_LEN = 100;
constexpr i32 SAVE_COMPANY_NAME_LEN = 30;
constexpr i32 SAVE_HEADER_BYTES = 193;
constexpr i32 SAVE_THUMBNAIL_SIZE = 128;
// The markers of a whole body: one before each of its 43 sections, one at its end.
constexpr i32 SAVE_BODY_MARKERS = 44;

class GameFile {
public:
    void clear();
    bool init() { return true; }
    void deinit() {}

    // 1 on success; on failure 0 with the list's last error set.
    i32 save_game(const char* description);
    i32 load_game(i32 retry_count);
    // The checks of load_game that come before the world is cleared: the
    // file read, unpacked when packed, its header and its final marker. The
    // image stays with the entry for load_prepared.
    bool prepare_load();
    // The body of a prepared load into a cleared world, and what follows it.
    // A body that fails leaves the world cleared again, with nothing of the
    // file in it, and the error names the part that refused it.
    i32 load_prepared(i32 retry_count);
    void drop_prepared();
    // The game in play written as a whole save into this entry's prepared
    // image (through a temporary file beside the entry's name, removed at
    // once), and that image loaded back into a cleared world: a load that
    // fails after the world was cleared puts back the game it replaced.
    bool keep_game();
    bool restore_kept();
    i32 write_thumbnail(View* view);
    i32 delete_save();
    char* thumbnail_name(char* buffer) const;

    void fill_header(const char* description);
    i32 write_header(File& file) const;
    i32 read_header(File& file);
    i32 read_header_from_file(File& file);
    void after_close() {}

    i32 write_body(File& file);
    i32 read_body(File& file);

    i16 index;
    char name[261];
    FILETIME save_time;
    FILETIME local_save_time;
    u8 game_mode;
    u8 prev_game_mode;
    i32 day;
    float minute;
    char description[SAVE_DESCRIPTION_LEN + 1];
    char company_name[SAVE_COMPANY_NAME_LEN + 1];
    i32 company_colour;
    u8 format_flag;
    u8 scenario;
    u8 campaign;

    // The body of a prepared load (not part of the entry's record).
    u8* prepared;
    i32 prepared_size;
    // The body's part that refused the last load, null when none did.
    const char* failed_section;
};

class GameFileArray {
public:
    static constexpr i32 kGrowStep = 10;

    GameFileArray();
    ~GameFileArray() { clear(); }
    GameFileArray(const GameFileArray&) = delete;
    GameFileArray& operator=(const GameFileArray&) = delete;

    void init();
    void deinit() { clear(); }
    void scan(const char* folder_text, bool navigate);
    // The new entry's index, negated when its header could not be read.
    i16 add_file(File* file);
    void del(i32 n);
    void clear();
    GameFile* get(i32 n) const;
    i32 count() const { return entries.count; }
    GameFile* find(const char* file_name) const;
    void set_error(const char* text);
    void next_free_name(char* buffer) const;
    void auto_save();
    void sort_by_time();
    static int compare_times(const void* a, const void* b);
    static int compare_names(const void* a, const void* b);

    DynArray entries;  // GameFile pointers
    char folder[261];
    char last_error[256];
};

extern GameFileArray game_file_array;
// The autosave of the game in memory: "SAVE\KQAUTO.SAV", an autosave copy,
// or empty before the first save or load.
extern char current_auto_save_name[261];

// Whether a name's extension (from its last '.') is ".AUT" in any case.
bool is_auto_save_copy(const char* name);
// Whether a save belongs in the system menu's list: neither the autosave
// (its name compared exactly) nor an autosave copy.
bool is_listed_save(const char* name);
