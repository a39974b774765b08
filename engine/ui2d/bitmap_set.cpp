/*
 * Fills a bitmap set from the INTERFAC game set or from its own cache file, and finds entries in
 * it by name. Loading first asks whether the cache is current; only if it is not are the table's
 * fixed-width records parsed, and the result is then saved as a cache when the marker file asks
 * for it. Loading and freeing give the set a new generation number, by which handles held
 * elsewhere learn that the index they remember is out of date.
 */
#include "engine/ui2d/bitmap_set.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "platform/files.h"

namespace {

constexpr const char* kSourceSet = "INTERFAC";
constexpr const char* kSourcePath = "RESOURCE\\INTERFAC.SET";
constexpr const char* kWriteCaches = "GENBIN.SYS";
constexpr const char* kIgnoreCaches = "REGENBIN.SYS";

// Field layout of a bitmap table record: offset and width of each field.
constexpr i32 kNameAt = 0, kNameWidth = 8;
constexpr i32 kTextureAt = 8, kTextureWidth = 32;
constexpr i32 kLeftAt = 40, kTopAt = 44, kRightAt = 48, kBottomAt = 52, kEdgeWidth = 4;
constexpr i32 kRotateAt = 56, kRotateWidth = 1;
constexpr i32 kWidthAt = 57, kHeightAt = 61, kSizeWidth = 4;
// The last field ends the part that is needed: height starts at 61 and is 4 wide, so 61 + 4 = 65.
// Longer records are accepted.
constexpr i32 kRecordBytes = 65;

// Number of "INTERFAC" in the game-set list, looked up once; found again
// when the list no longer has it there.
i32 interface_set = 0;

void cache_path(char* out, size_t size, const char* set_name) {
    std::snprintf(out, size, "RESOURCE\\BMP_%s.BIN", set_name ? set_name : "");
}

u64 write_time(const char* path) {
    plat::FindData found;
    plat::FindHandle* search = plat::find_first(path, &found);
    if (!search) return 0;
    plat::find_close(search);
    return found.write_time;
}

i32 find_interface_set() {
    // Set numbers are 1-based and the list is 0-based, hence the - 1. The range is tested first,
    // so a number past the end of a shortened list is not used as an index.
    const bool remembered = interface_set >= 1 && interface_set <= game_set.set_count &&
                            std::strcmp(game_set.sets[interface_set - 1].code, kSourceSet) == 0;
    if (!remembered) interface_set = game_set.find_set(kSourceSet);
    return interface_set;
}

}  // namespace

void BmpRes::load(const char* set_name) {
    char path[File::kMaxPath + 1];
    cache_path(path, sizeof path, set_name);
    if (cache_is_current(set_name)) {
        FileMem image;
        image.open(path, true, false);
        // read_cache releases the entries held so far, so this path needs no free() first.
        read_cache(&image);
        entries_changed();
        return;
    }
    if (loaded) free();
    read_table(set_name);
    loaded = 1;
    entries_changed();
    if (misc.file_exists(kWriteCaches)) {
        FileReplace cache;
        if (cache.begin(path)) {
            write_cache(&cache.file);
            cache.commit();
        }
    }
}

void BmpRes::free() {
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    count = 0;
    loaded = 0;
    entries_changed();
}

void BmpRes::entries_changed() {
    // One counter serves all sets: a set built at the address of a destroyed one still gets a
    // number the old one did not have, and a handle compares just address and number.
    static u32 last_generation = 0;
    generation = ++last_generation;
}

i32 BmpRes::find_index(const char* name) const {
    if (!loaded || !name || !entries) return 0;
    for (i32 i = 0; i < count; ++i)
        if (strcasecmp(entries[i].name, name) == 0) return i + 1;
    return 0;
}

BmpEntry* BmpRes::find_bitmap(const char* name) {
    const i32 n = find_index(name);
    return n ? &entries[n - 1] : nullptr;
}

const BmpEntry* BmpRes::resolve(BmpHandle& handle, const char* name) const {
    // Generation 0 is never a set's once it has been loaded or freed.
    if (is_stale(handle)) {
        // A miss is stored too: index 0 with the current generation gives null later without a new
        // search. While the handle is current `name` is not looked at, so a caller that changes
        // the name has to reset the handle.
        handle.set = this;
        handle.generation = generation;
        handle.index = find_index(name);
    }
    if (!loaded || !entries || handle.index < 1 || handle.index > count) return nullptr;
    return &entries[handle.index - 1];
}

bool BmpRes::cache_is_current(const char* set_name) {
    char path[File::kMaxPath + 1];
    cache_path(path, sizeof path, set_name);
    if (!misc.file_exists(path) || misc.file_exists(kIgnoreCaches)) return false;
    // Both must open: a cache without its source is a broken installation.
    File cache;
    File source;
    cache.open(path, true, false);
    source.open(kSourcePath, true, false);
    return write_time(path) >= write_time(kSourcePath);
}

void BmpRes::read_table(const char* set_name) {
    entries_changed();
    const i32 source = find_interface_set();
    if (source == 0) {
        error.fatal("Error Loading %s", kSourceSet);
        return;
    }
    // 0 means that no set was open; INTERFAC then stays open at the end, as there is nothing to go
    // back to.
    const i32 before = game_set.set_open ? game_set.current_set : 0;
    if (before != source) {
        if (before) game_set.close_set();
        game_set.open_set(source);
    }

    if (entries) MEM_DEL(entries);
    entries = nullptr;
    count = 0;
    DataBase* db = game_set.open_db(set_name);
    const i32 n = db->record_count();
    // Tested before any field is read, because the offsets are fixed. An empty table is no error
    // and gives a set without entries.
    if (n > 0 && db->record_size() < kRecordBytes) {
        error.fatal("Error Loading %s: records of %d bytes, %d needed.", set_name, db->record_size(), kRecordBytes);
    } else if (n > 0) {
        // Zeroed so that bytes no field writes are the same on every load: the entries are saved
        // and compared as raw bytes.
        entries = static_cast<BmpEntry*>(MEM_ALLOC_ZERO(n * i32(sizeof(BmpEntry))));
        for (i32 i = 0; i < n; ++i) {
            const char* record = db->read(i + 1);
            BmpEntry& e = entries[i];
            misc.copy_field(e.name, record + kNameAt, kNameWidth);
            misc.copy_field(e.texture, record + kTextureAt, kTextureWidth);
            e.left = i16(misc.field_to_int(record + kLeftAt, kEdgeWidth));
            e.top = i16(misc.field_to_int(record + kTopAt, kEdgeWidth));
            e.right = i16(misc.field_to_int(record + kRightAt, kEdgeWidth));
            e.bottom = i16(misc.field_to_int(record + kBottomAt, kEdgeWidth));
            e.rotate = i16(misc.field_to_int(record + kRotateAt, kRotateWidth));
            e.width = i16(misc.field_to_int(record + kWidthAt, kSizeWidth));
            e.height = i16(misc.field_to_int(record + kHeightAt, kSizeWidth));
        }
        count = n;
    }
    db->close();

    if (before && before != source) {
        game_set.close_set();
        game_set.open_set(before);
    }
}

void BmpRes::write_cache(File* file) {
    const u8 flag = loaded;
    const i32 n = count;
    // The slot of the in-memory entry pointer; readers skip it.
    const u32 unused = 0;
    // The header is 1 + 4 + 4 = 9 bytes; with three entries the file has 9 + 3 * 56 = 177.
    file->write(&flag, 1);
    file->write(&n, 4);
    file->write(&unused, 4);
    if (n >= 1) file->write(entries, n * i32(sizeof(BmpEntry)));
}

void BmpRes::read_cache(FileMem* image) {
    entries_changed();
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    count = 0;

    u8 header[kCacheHeaderSize] = {};
    i32 got = 0;
    image->read_raw(header, kCacheHeaderSize, &got);
    i32 n = 0;
    std::memcpy(&n, header + 1, 4);
    // Worked out in 64 bits because the count comes from the file: 40000000 entries of 56 bytes
    // are 2240000000, more than an i32 holds.
    const i64 need = n >= 1 ? i64(n) * i64(sizeof(BmpEntry)) : 0;
    if (got < kCacheHeaderSize || i64(image->size()) - i64(image->tell()) < need) {
        error.fatal("Damaged bitmap cache %s: it holds fewer entries than it counts.", image->name);
        return;
    }
    loaded = header[0];
    if (n < 1) return;
    entries = static_cast<BmpEntry*>(MEM_ALLOC(i32(need)));
    image->read_raw(entries, i32(need), &got);
    // Names are compared as C strings: keep them terminated whatever the file held.
    for (i32 i = 0; i < n; ++i) {
        entries[i].name[sizeof entries[i].name - 1] = 0;
        entries[i].texture[sizeof entries[i].texture - 1] = 0;
    }
    count = n;
}

bool BmpRes::cache_matches(FileMem* image) {
    // The image is read into a separate set, so this one keeps its entries and generation; the
    // other frees its copy on return.
    BmpRes other;
    other.read_cache(image);
    if (other.count != count) return false;
    if (count < 1) return true;
    return std::memcmp(other.entries, entries, size_t(count) * sizeof(BmpEntry)) == 0;
}
