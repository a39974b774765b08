#include "game/save/game_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/config_file.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_list.h"
#include "engine/base/file_replace.h"
#include "engine/base/lzw.h"
#include "engine/base/mem.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_error.h"
#include "generated/texts/t_new.h"
#include "game/business/group.h"
#include "game/business/group_base.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_run_hooks.h"
#include "game/state/game_clock.h"
#include "game/res/scenario_res.h"
#include "game/save/save_fields.h"
#include "game/save/save_io.h"
#include "game/res/staff_res.h"
#include "platform/files.h"

namespace {

constexpr char kMagic[4] = {'K', 'S', 'a', 'v'};
// The header's first block as it stands on disk: its length, then the magic.
constexpr u8 kMagicBlock[6] = {4, 0, 'K', 'S', 'a', 'v'};
// The last marker of a whole body, as it stands on disk.
constexpr u8 kFinalMarker[6] = {4, 0, 0xEE, 0xEB, 0xAC, 0x2F};
// No saved game comes near this; a packed file claiming more is damaged.
constexpr i32 kMaxGameBytes = 256 << 20;

void copy_text(char* out, i32 room, const char* text) { std::snprintf(out, size_t(room), "%s", text ? text : ""); }

const char* extension_of(const char* name) { return std::strrchr(name, '.'); }

// The name with everything from its last '.' replaced by `extension`
// (appended when there is no '.').
void with_extension(char* out, const char* name, const char* extension) {
    copy_text(out, 261, name);
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
    const size_t n = std::strlen(out);
    std::snprintf(out + n, 261 - n, "%s", extension);
}

u64 filetime_value(const FILETIME& t) { return u64(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

// The whole file into a tracked block; null when it is missing or unreadable.
u8* read_whole_file(const char* path, i32* size) {
    if (!plat::file_exists(path)) return nullptr;
    File file;
    if (!file.open(path, false, false)) return nullptr;
    const u32 n = file.size();
    if (n > u32(kMaxGameBytes)) return nullptr;
    u8* data = static_cast<u8*>(MEM_ALLOC(i32(n) + 1));
    if (n && !file.read_whole(data, i32(n))) {
        MEM_DEL(data);
        return nullptr;
    }
    *size = i32(n);
    return data;
}

bool is_game_mode(u8 mode) { return mode == GAME_MODE_NONE || mode == GAME_MODE_CITY || mode == GAME_MODE_PLACE; }

bool starts_with_magic(const u8* data, i32 size) { return size >= 6 && std::memcmp(data, kMagicBlock, 6) == 0; }

// The body's markers, one before each section and one at the end, all the
// same six bytes. A body cut right after a section's marker ends as a whole
// one does, so the count tells them apart: a whole body holds at least
// this many (a record's bytes may match a marker by chance, never fewer).
i32 count_markers(const u8* data, i32 size) {
    i32 n = 0;
    for (i32 at = SAVE_HEADER_BYTES; at + 6 <= size;) {
        const void* found = memmem(data + at, size_t(size - at), kFinalMarker, 6);
        if (!found) break;
        ++n;
        at = i32(static_cast<const u8*>(found) - data) + 6;
    }
    return n;
}

// A file that does not begin with the magic is taken as packed and expanded
// in memory; false when it does not expand (a damaged file).
bool unpack_in_memory(u8** data, i32* size) {
    if (starts_with_magic(*data, *size)) return true;
    Lzw coder;
    // Measured first, and never past the limit: a small file that would
    // unpack to gigabytes is refused before anything is set aside for it.
    const i32 length = coder.expand_from(*data, *size, nullptr, kMaxGameBytes);
    if (length < 0) return false;
    u8* out = static_cast<u8*>(MEM_ALLOC(length + 1));
    coder.expand_from(*data, *size, out, length);
    MEM_DEL(*data);
    *data = out;
    *size = length;
    return true;
}

// Copies an autosave to `to` through a temporary file; false (and `to` as
// it was) when the source cannot be read or the copy not written.
bool copy_save(const char* from_name, const char* to_name) {
    char from[261], to[261];
    user_file_path(from, from_name);
    user_file_path(to, to_name);
    i32 size = 0;
    u8* data = read_whole_file(from, &size);
    if (!data) return false;
    FileReplace replace;
    bool ok = replace.prepare(to) && replace.file.try_create(replace.temp_path(), false);
    ok = ok && replace.file.write(data, size) && replace.commit();
    MEM_DEL(data);
    return ok;
}

// A save, autosave copy or picture cut short by a kill leaves its
// "<name>.TMP" beside the file it was to replace; the next save of that
// name would overwrite it, but one may never come. Nothing else of the
// folder is touched.
void remove_stale_temporaries(const char* base) {
    char pattern[300];
    std::snprintf(pattern, sizeof pattern, "%s*.TMP", base);
    FileList list;
    list.init();
    list.scan(pattern, false);
    for (i32 n = 1; n <= list.count; ++n) {
        const char* found = list.entry(n)->name;
        const size_t length = std::strlen(found);
        if (length < 8) continue;
        const char* kept = found + length - 8;  // ".SAV.TMP" and its kind
        if (strncasecmp(kept, ".SAV", 4) != 0 && strncasecmp(kept, ".AUT", 4) != 0 && strncasecmp(kept, ".BMP", 4) != 0)
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "%s%s", base, found);
        plat::delete_file(path);
    }
}

}  // namespace

bool is_auto_save_copy(const char* name) {
    const char* extension = extension_of(name);
    return extension && strcasecmp(extension, ".AUT") == 0;
}

bool is_listed_save(const char* name) { return std::strcmp(name, SAVE_AUTO_NAME) != 0 && !is_auto_save_copy(name); }

// ---- GameFile ------------------------------------------------------------------------------------

void GameFile::clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

char* GameFile::thumbnail_name(char* buffer) const {
    with_extension(buffer, name, ".BMP");
    return buffer;
}

void GameFile::fill_header(const char* text) {
    CoFileTimeNow(&save_time);
    FileTimeToLocalFileTime(&save_time, &local_save_time);
    game_mode = u8(sys.game_mode);
    prev_game_mode = u8(sys.prev_game_mode);
    day = game_clock.day;
    minute = game_clock.minute;
    if (text) copy_text(description, SAVE_DESCRIPTION_LEN + 1, text);
    const GroupBase* company = group_array.get(1);
    copy_text(company_name, SAVE_COMPANY_NAME_LEN + 1, company ? company->name : "");
    company_colour = 0;
    if (company)
        company_colour = i32(u32(company->colour[0]) | u32(company->colour[1]) << 8 | u32(company->colour[2]) << 16 |
                             u32(company->colour[3]) << 24);
    format_flag = 0;
    scenario = u8(game.scenario_number);
    campaign = u8(game.game_type);
}

i32 GameFile::write_header(File& file) const {
    u8 times[16];
    put32(times, save_time.dwLowDateTime);
    put32(times + 4, save_time.dwHighDateTime);
    put32(times + 8, local_save_time.dwLowDateTime);
    put32(times + 12, local_save_time.dwHighDateTime);
    u8 day_bytes[4], minute_bytes[4], colour[4], flags[2];
    put32(day_bytes, u32(day));
    put_f32(minute_bytes, minute);
    put32(colour, u32(company_colour));
    put16(flags, u16(format_flag << 8 | scenario));
    return file.write(kMagic, 4) && file.write(times, 8) && file.write(times + 8, 8) && file.write(&game_mode, 1) &&
                   file.write(&prev_game_mode, 1) && file.write(day_bytes, 4) && file.write(minute_bytes, 4) &&
                   file.write(description, SAVE_DESCRIPTION_LEN + 1) &&
                   file.write(company_name, SAVE_COMPANY_NAME_LEN + 1) && file.write(colour, 4) &&
                   file.write(flags, 2) && file.write(&campaign, 1)
               ? 1
               : 0;
}

i32 GameFile::read_header(File& file) {
    char magic[4];
    if (!file.read_whole(magic, 4)) return 0;
    if (std::memcmp(magic, kMagic, 4) != 0) {
        game_file_array.set_error(t_error_id_13());
        return 0;
    }
    u8 times[16], day_bytes[4], minute_bytes[4], colour[4], flags[2];
    if (!file.read_whole(times, 8) || !file.read_whole(times + 8, 8) || !file.read_whole(&game_mode, 1) ||
        !file.read_whole(&prev_game_mode, 1) || !file.read_whole(day_bytes, 4) || !file.read_whole(minute_bytes, 4) ||
        !file.read_whole(description, SAVE_DESCRIPTION_LEN + 1) ||
        !file.read_whole(company_name, SAVE_COMPANY_NAME_LEN + 1) || !file.read_whole(colour, 4) ||
        !file.read_whole(flags, 2) || !file.read_whole(&campaign, 1))
        return 0;
    save_time = {get32(times), get32(times + 4)};
    local_save_time = {get32(times + 8), get32(times + 12)};
    day = i32(get32(day_bytes));
    minute = get_f32(minute_bytes);
    company_colour = i32(get32(colour));
    description[SAVE_DESCRIPTION_LEN] = 0;
    company_name[SAVE_COMPANY_NAME_LEN] = 0;
    const u16 value = get16(flags);
    format_flag = u8(value >> 8);
    scenario = u8(value);
    if (format_flag != 0) {
        game_file_array.set_error(t_new_id_14());
        return 0;
    }
    return 1;
}

// A packed file fails the magic test and stays out of the list.
i32 GameFile::read_header_from_file(File& file) {
    file.close();
    char path[261];
    user_file_path(path, name);
    if (!plat::file_exists(path) || !file.open(path, false, true)) return 0;
    return read_header(file);
}

// Written through a temporary file renamed over the old save only once
// every byte reached the device: a failure keeps the old save as it was.
i32 GameFile::save_game(const char* text) {
    fill_header(text);
    char path[261];
    user_file_path(path, name);
    FileReplace replace;
    if (!replace.prepare(path) || !replace.file.try_create(replace.temp_path(), true)) {
        game_file_array.set_error(t_error_id_11());
        return 0;
    }
    replace.file.buffer_writes();
    if (!write_header(replace.file) || !write_body(replace.file) || !replace.commit()) {
        replace.abandon();
        game_file_array.set_error(t_error_id_10());
        return 0;
    }
    after_close();
    if (std::strcmp(name, SAVE_AUTO_NAME) == 0) {
        copy_text(current_auto_save_name, 261, SAVE_AUTO_NAME);
        return 1;
    }
    char copy_name[261];
    with_extension(copy_name, name, ".AUT");
    char auto_path[261];
    const char* source = nullptr;
    user_file_path(auto_path, SAVE_AUTO_NAME);
    if (std::strcmp(current_auto_save_name, SAVE_AUTO_NAME) == 0 && plat::file_exists(auto_path)) {
        source = SAVE_AUTO_NAME;
    } else if (current_auto_save_name[0] && std::strcmp(current_auto_save_name, copy_name) != 0) {
        user_file_path(auto_path, current_auto_save_name);
        if (plat::file_exists(auto_path)) source = current_auto_save_name;
    }
    // A copy that fails leaves the game's autosave where it was.
    if (source && copy_save(source, copy_name)) {
        copy_text(current_auto_save_name, 261, copy_name);
        File copy;
        char copy_path[261];
        user_file_path(copy_path, copy_name);
        if (copy.open(copy_path, false, true)) {
            const i16 index = game_file_array.add_file(&copy);
            if (index <= 0) game_file_array.del(-index);
        }
    }
    return 1;
}

void GameFile::drop_prepared() {
    if (prepared) MEM_DEL(prepared);
    prepared = nullptr;
    prepared_size = 0;
}

// Everything a load can check before the world goes: the file is read once,
// unpacked in memory when packed (never rewritten), and must begin with a
// good header and end with the final marker.
bool GameFile::prepare_load() {
    drop_prepared();
    char path[261];
    user_file_path(path, name);
    i32 size = 0;
    u8* data = read_whole_file(path, &size);
    if (!data) {
        game_file_array.set_error(t_error_id_12());
        return false;
    }
    if (!unpack_in_memory(&data, &size)) {
        MEM_DEL(data);
        game_file_array.set_error(t_error_id_9());
        return false;
    }
    File file;
    file.open_image(name, data, u32(size), true);
    GameFile header = *this;
    header.prepared = nullptr;
    // The saved game restores its own mode, which must be one there is.
    const bool whole = header.read_header(file) && size >= SAVE_HEADER_BYTES + 6 &&
                       std::memcmp(data + size - 6, kFinalMarker, 6) == 0 && is_game_mode(header.game_mode) &&
                       is_game_mode(header.prev_game_mode) && count_markers(data, size) >= SAVE_BODY_MARKERS;
    if (!whole) {
        MEM_DEL(data);
        game_file_array.set_error(t_error_id_9());
        return false;
    }
    prepared = data;
    prepared_size = size;
    return true;
}

i32 GameFile::load_prepared(i32 retry_count) {
    if (!prepared) return 0;
    File file;
    file.open_image(name, prepared, u32(prepared_size), true);
    file.exact_blocks = 1;
    begin_clock_load();
    const bool ok = read_header(file) && read_body(file) && file.tell() == u32(prepared_size);
    end_clock_load();
    file.close();
    drop_prepared();
    if (!ok) {
        staff_res.candidates_restored = 0;
        if (failed_section) {
            char text[256];
            std::snprintf(text, sizeof text, "%s (%s)", t_error_id_9(), failed_section);
            game_file_array.set_error(text);
        } else {
            game_file_array.set_error(t_error_id_9());
        }
        // Whatever the file put in the world before it failed goes again, so
        // that the next load, or the title built on the world, starts clean.
        game.world_ready = 1;
        game_run_hooks.clear_world();
        return 0;
    }
    after_close();
    const bool autosave = std::strcmp(name, SAVE_AUTO_NAME) == 0;
    const bool copy = is_auto_save_copy(name);
    if (autosave || copy)
        copy_text(current_auto_save_name, 261, name);
    else
        with_extension(current_auto_save_name, name, ".AUT");
    sys.set_game_mode(game_mode, false);
    // A game saved in a place draws new candidates when it enters the city
    // view later, as the one saved would have.
    staff_res.candidates_restored = 0;
    sys.prev_game_mode = i8(prev_game_mode);
    // An autosave is made when a scenario is won, before the number moves
    // on: loading it goes on to the next scenario.
    if (autosave || copy) {
        ++game.scenario_number;
        const ScenaRes* c = campaign_res.get(game.game_type);
        if (c && game.scenario_number <= c->scenario_count) {
            if (retry_count != 0) game.retry_count = i16(retry_count);
            game_run_hooks.start_campaign();
        }
    }
    game_config.apply();
    return 1;
}

bool GameFile::keep_game() {
    drop_prepared();
    fill_header(nullptr);
    char path[261], temp_name[261];
    // A name with no room for its suffix would make the scratch file's name
    // the name itself, and the scratch file is deleted below.
    if (std::snprintf(temp_name, sizeof temp_name, "%s.TMP", name) >= i32(sizeof temp_name)) return false;
    user_file_path(path, temp_name);
    File file;
    bool ok = file.try_create(path, true);
    if (ok) {
        file.buffer_writes();
        ok = write_header(file) && write_body(file) && file.flush_writes();
        file.close();
    }
    i32 size = 0;
    u8* data = ok ? read_whole_file(path, &size) : nullptr;
    plat::delete_file(path);
    if (!data) return false;
    prepared = data;
    prepared_size = size;
    return true;
}

bool GameFile::restore_kept() {
    if (!prepared) return false;
    // The kept game is the one in play, not a save the player chose: the
    // autosave it goes on to is the one it had.
    char auto_save[261];
    copy_text(auto_save, sizeof auto_save, current_auto_save_name);
    const bool ok = load_prepared(0) != 0;
    copy_text(current_auto_save_name, sizeof current_auto_save_name, auto_save);
    return ok;
}

i32 GameFile::load_game(i32 retry_count) {
    if (!prepare_load()) return 0;
    return load_prepared(retry_count);
}

i32 GameFile::delete_save() {
    char path[261], thumbnail[261], thumbnail_path[261];
    user_file_path(path, name);
    user_file_path(thumbnail_path, thumbnail_name(thumbnail));
    const bool thumbnail_gone = plat::delete_file(thumbnail_path);
    const bool save_gone = plat::delete_file(path);
    return thumbnail_gone && save_gone ? 1 : 0;
}

// ---- GameFileArray ------------------------------------------------------------------------------

GameFileArray::GameFileArray() {
    entries.init(i32(sizeof(GameFile*)), kGrowStep, 0);
    folder[0] = 0;
    last_error[0] = 0;
}

void GameFileArray::init() {
    copy_text(folder, sizeof folder, SAVE_FOLDER);
    char path[261];
    user_file_path(path, SAVE_FOLDER);
    if (!plat::is_folder(path)) plat::create_folder(path);
    scan(SAVE_FOLDER, false);
}

GameFile* GameFileArray::get(i32 n) const {
    void* slot = entries.get(n);
    return slot ? *static_cast<GameFile**>(slot) : nullptr;
}

i16 GameFileArray::add_file(File* file) {
    auto* entry = static_cast<GameFile*>(MEM_ALLOC(i32(sizeof(GameFile))));
    entry->clear();
    const i16 index = i16(entries.append(&entry));
    entry->index = index;
    if (!file) return entry->init() ? index : i16(-index);
    // The entry's name is the file's path without the per-user folder.
    const size_t prefix = std::strlen(user_folder_path);
    const char* relative = strncasecmp(file->name, user_folder_path, prefix) == 0 ? file->name + prefix : file->name;
    copy_text(entry->name, sizeof entry->name, relative);
    return entry->read_header_from_file(*file) ? index : i16(-index);
}

void GameFileArray::del(i32 n) {
    GameFile* entry = get(n);
    if (!entry) return;
    entry->deinit();
    entry->drop_prepared();
    MEM_DEL(entry);
    entries.remove(n);
}

void GameFileArray::clear() {
    for (i32 n = entries.count; n >= 1; --n) del(n);
    entries.clear(false);
}

GameFile* GameFileArray::find(const char* file_name) const {
    for (i32 n = entries.count; n >= 1; --n)
        if (strcasecmp(get(n)->name, file_name) == 0) return get(n);
    return nullptr;
}

void GameFileArray::set_error(const char* text) {
    if (last_error[0] || !text || !text[0]) return;
    copy_text(last_error, sizeof last_error, text);
}

void GameFileArray::next_free_name(char* buffer) const {
    char pattern[300];
    std::snprintf(pattern, sizeof pattern, "%s%s%%04d.%s", folder, buffer, "SAV");
    for (i32 n = 0; n <= 9999; ++n) {
        std::snprintf(buffer, 261, pattern, n);
        if (!find(buffer)) return;
    }
}

// Unreadable files are left out without a word; a leftover ".TMP" of a
// save, copy or picture cut short is removed.
void GameFileArray::scan(const char* folder_text, bool navigate) {
    if (navigate) {
        char next[261];
        copy_text(next, sizeof next, folder);
        if (std::strcmp(folder_text, "..\\") == 0) {
            const size_t n = std::strlen(next);
            if (n && next[n - 1] == '\\') next[n - 1] = 0;
            if (char* slash = std::strrchr(next, '\\'))
                slash[1] = 0;
            else
                next[0] = 0;
        } else if (std::strcmp(folder_text, ".\\") != 0) {
            const size_t n = std::strlen(next);
            std::snprintf(next + n, sizeof next - n, "%s", folder_text);
        }
        scan(next, false);
        return;
    }
    clear();
    char base[261];
    user_file_path(base, folder_text);
    remove_stale_temporaries(base);
    for (const char* extension : {"*.SAV", "*.AUT"}) {
        char pattern[300];
        std::snprintf(pattern, sizeof pattern, "%s%s", base, extension);
        FileList list;
        list.init();
        list.scan(pattern, false);
        for (i32 n = list.count; n >= 1; --n) {
            const FileListEntry* found = list.entry(n);
            char path[300];
            File file;
            if (std::snprintf(path, sizeof path, "%s%s", base, found->name) >= int(sizeof path) ||
                std::strlen(path) > size_t(File::kMaxPath) || !file.open(path, false, true))
                continue;
            const i16 index = add_file(&file);
            file.close();
            if (index <= 0) {
                del(-index);
                last_error[0] = 0;
            }
        }
    }
    copy_text(folder, sizeof folder, folder_text);
    sort_by_time();
}

int GameFileArray::compare_times(const void* a, const void* b) {
    const u64 ta = filetime_value((*static_cast<GameFile* const*>(a))->save_time);
    const u64 tb = filetime_value((*static_cast<GameFile* const*>(b))->save_time);
    return ta > tb ? -1 : ta < tb ? 1 : 0;
}

int GameFileArray::compare_names(const void* a, const void* b) {
    return strcasecmp((*static_cast<GameFile* const*>(a))->name, (*static_cast<GameFile* const*>(b))->name);
}

void GameFileArray::sort_by_time() {
    entries.sort(compare_times);
    for (i32 n = 1; n <= entries.count; ++n) get(n)->index = i16(n);
}

// Saved at speed 1, and the application's speed state put back exactly
// afterwards. The autosave keeps the picture of its first writing.
void GameFileArray::auto_save() {
    const i16 speed = sys.speed, paused = sys.paused_speed, remembered = sys.remembered_speed;
    const u8 running = sys.running;
    const u32 draw_base = sys.draw_base, paused_draw_base = sys.paused_draw_base;
    sys.restore_speed(false);
    GameFile* entry = find(SAVE_AUTO_NAME);
    const bool fresh = entry == nullptr;
    if (fresh) {
        const i16 index = add_file(nullptr);
        entry = get(index < 0 ? -index : index);
        // A folder too deep for the name ends the game, as any user path too
        // long for a file does, rather than save under a name cut short.
        if (std::snprintf(entry->name, sizeof entry->name, "%s%s.%s", folder, "KQAUTO", "SAV") >=
            int(sizeof entry->name))
            error.fatal("The path of %s in the user folder is too long.", entry->name);
    }
    if (!entry->save_game(t_basic_save_1())) {
        error.message("%s", last_error);
    } else if (fresh) {
        entry->write_thumbnail(city_view.view);
    }
    sys.speed = speed;
    sys.paused_speed = paused;
    sys.remembered_speed = remembered;
    sys.running = running;
    sys.draw_base = draw_base;
    sys.paused_draw_base = paused_draw_base;
}
