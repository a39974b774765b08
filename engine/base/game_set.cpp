/*
 * Keeps a list of the game sets in RESOURCE and gives access by name to the tables of the one that
 * is open. scan builds the list from the HEADER table of the containers it finds, open_set picks
 * an entry by its 1-based number, and open_db reads a table of that set into the one shared
 * DataBase. The list must therefore be filled before open_set, and a set be open before open_db.
 */
#include "engine/base/game_set.h"

#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file_list.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

constexpr i32 kCodeWidth = 8;
constexpr i32 kDescriptionWidth = 60;

}  // namespace

GameSet::~GameSet() { free_list(); }

void GameSet::init() {
    scan();
    initialized = true;
}

void GameSet::deinit() {
    close_set();
    free_list();
    initialized = false;
}

void GameSet::free_list() {
    if (sets) MEM_DEL(sets);
    sets = nullptr;
    set_count = 0;
}

void GameSet::scan() {
    free_list();
    FileList list;
    list.init();
    list.scan("RESOURCE\\*.SET", true);
    // set_count is an i16, so the list is cut at 32767 sets.
    const i32 n = list.count < 0x7FFF ? list.count : 0x7FFF;
    sets = static_cast<GameSetEntry*>(MEM_ALLOC_ZERO(i32(sizeof(GameSetEntry)) * (n > 0 ? n : 1)));
    set_count = i16(n);

    // The file list counts from 1 and sets from 0, hence the i - 1 below.
    for (i32 i = 1; i <= n; ++i) {
        char path[File::kMaxPath + 32];
        std::snprintf(path, sizeof path, "RESOURCE\\%s", list.entry(i)->name);
        ResX res;
        res.open(path, false, false);
        const i32 item = res.find("HEADER");
        const u8* image = item ? res.read(item) : nullptr;
        if (!image) {
            error.fatal("Error Loading HEADER of %s", path);
            return;
        }
        char label[File::kMaxPath + 48];
        std::snprintf(label, sizeof label, "HEADER in %s", path);
        DataBase header;
        header.open_mem(image, res.item_size(item), false, label);
        const char* record = header.read(1);
        if (!record) {
            error.fatal("Error Loading HEADER of %s", path);
            return;
        }
        // A record shorter than code and description reads as ending in spaces.
        char fields[kCodeWidth + kDescriptionWidth];
        std::memset(fields, ' ', sizeof fields);
        const i32 have = header.record_size();
        // A 40-byte record fills the code and 32 characters of the description; the other 28 stay
        // spaces.
        std::memcpy(fields, record, size_t(have < i32(sizeof fields) ? have : i32(sizeof fields)));
        misc.copy_field(sets[i - 1].code, fields, kCodeWidth);
        misc.copy_field(sets[i - 1].description, fields + kCodeWidth, kDescriptionWidth);
    }
}

// Returns the first match when two sets share a code; a null code gives 0.
i32 GameSet::find_set(const char* code) {
    if (!code) return 0;
    for (i32 i = 0; i < set_count; ++i)
        if (std::strcmp(sets[i].code, code) == 0) return i + 1;
    return 0;
}

void GameSet::open_set(i32 n) {
    if (n < 1 || n > set_count) {
        error.fatal("Game set %d does not exist: RESOURCE holds %d sets.", n, set_count);
        return;
    }
    current_set = i16(n);
    char path[File::kMaxPath + 1];
    // The path comes from the HEADER code rather than the file name scan found, so a set's file
    // has to be named after its code.
    std::snprintf(path, sizeof path, "RESOURCE\\%s.SET", sets[n - 1].code);
    set_res.open(path, false, false);
    set_open = true;
}

// The table opened last lives in the container's buffer: it goes with it.
void GameSet::close_set() {
    db.close();
    set_res.close();
    set_open = false;
}

DataBase* GameSet::open_db(const char* table_name) {
    const char* name = table_name ? table_name : "";
    const i32 item = set_res.find(name);
    const u8* image = item ? set_res.read(item) : nullptr;
    if (!image) {
        if (std::strcmp(name, "RELEASE") == 0)
            error.fatal("Open Beta Version Resource Incompatible !");
        else
            error.fatal("Error Loading %s", name);
        // Leaves no earlier table open behind the returned pointer, which is the same &db as on
        // success.
        db.close();
        return &db;
    }
    char label[File::kMaxPath + 48];
    std::snprintf(label, sizeof label, "%s in %s", name, set_res.file.name);
    db.open_mem(image, set_res.item_size(item), false, label);
    return &db;
}
