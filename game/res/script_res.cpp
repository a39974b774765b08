/*
 * Keeps one container open per kind of script and hands out script texts from them. Named lookups
 * all pass through by_name, while sequence scripts are fetched by number; the entry functions give
 * index records instead of texts. Everything depends on open having finished: until then, and
 * after close, counts are 0 and lookups return null.
 */
#include "game/res/script_res.h"

#include <cstdio>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"

void ScriptRes::open() {
    // Releases archives from an earlier open, whose pointers the loop would otherwise overwrite.
    // As close also raises generation, one open raises it by two.
    close();
    for (i32 a = 0; a < ARCHIVE_COUNT; ++a) {
        char path[64];
        std::snprintf(path, sizeof path, "RESOURCE\\%s", kFileNames[a]);
        archives[a] = mem_new<ResLX>();
        archives[a]->open(path, false, false);
    }
    loaded = 1;
    ++generation;
}

void ScriptRes::close() {
    // Also after an open that stopped at a damaged archive: the ones it had
    // opened are closed, their files given back.
    for (ResLX*& archive : archives) {
        if (!archive) continue;
        archive->close();
        mem_delete(archive);
        archive = nullptr;
    }
    loaded = 0;
    ++generation;
}

// Null when the name is missing or nothing is loaded, and size is then left untouched. With report
// false the failure stays silent.
const char* ScriptRes::by_name(Archive archive, const char* name, i32* size, bool report) {
    ResLX* res = loaded ? archives[archive] : nullptr;
    char key[kNameMax + 1];
    std::snprintf(key, sizeof key, "%s", name ? name : "");
    // The key is searched in upper case and cut to kNameMax characters, while the message shows
    // the name as it was given.
    for (char* c = key; *c; ++c) *c = misc.upper_char(*c);
    const i32 n = res ? res->find(key) : 0;
    if (!n) {
        if (report) error.message("Script file not found - %s : %s ", kFileNames[archive], name ? name : "");
        return nullptr;
    }
    if (size) *size = res->item_size(n);
    return reinterpret_cast<const char*>(res->read(n));
}

const char* ScriptRes::get_event_script(const char* name) { return by_name(EVENT, name, nullptr, true); }

const char* ScriptRes::get_contest_script(const char* name, i32* size) { return by_name(CONTEST, name, size, true); }

const char* ScriptRes::get_random_customer_script(const char* name, i32* size) {
    return by_name(RANDOM_CUSTOMER, name, size, true);
}

const char* ScriptRes::get_firm_ai_script(const char* name, i32* size) { return by_name(FIRM_AI, name, size, true); }

const char* ScriptRes::get_tile_game_level(const char* name, i32* size) {
    const char* text = by_name(TILE_GAME, name, size, false);
    // A missing level is not reported, so size is set to 0 here, which by_name does not do.
    if (!text && size) *size = 0;
    return text;
}

const char* ScriptRes::get_sequence_script(i32 n, i32* size) {
    // The count is 0 while nothing is loaded, so passing this check also proves that the archive
    // pointer used below is set.
    if (n < 1 || n > sequence_script_count()) {
        error.message("Script file not found - %s ", kFileNames[SEQUENCE]);
        return nullptr;
    }
    ResLX* res = archives[SEQUENCE];
    if (size) *size = res->item_size(n);
    return reinterpret_cast<const char*>(res->read(n));
}

i32 ScriptRes::archive_count(Archive archive) const {
    return loaded && archives[archive] ? archives[archive]->count : 0;
}

i32 ScriptRes::sequence_script_count() const { return archive_count(SEQUENCE); }
i32 ScriptRes::event_script_count() const { return archive_count(EVENT); }
i32 ScriptRes::contest_script_count() const { return archive_count(CONTEST); }

const u8* ScriptRes::entry(Archive archive, i32 n) const {
    if (n < 1 || n > archive_count(archive)) return nullptr;
    return reinterpret_cast<const u8*>(archives[archive]->get_index_record(n));
}

const u8* ScriptRes::event_script_entry(i32 n) const { return entry(EVENT, n); }
const u8* ScriptRes::contest_script_entry(i32 n) const { return entry(CONTEST, n); }
const u8* ScriptRes::sequence_script_entry(i32 n) const { return entry(SEQUENCE, n); }
