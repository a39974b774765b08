/*
 * Lists the city map files from their headers alone and finds entries by id or file name. A scan
 * opens the files in turn and passes them to add, which keeps an entry only when its header reads
 * well. Ids are 1-based positions, so a removal changes the ids after it, while pointers to the
 * other entries stay good.
 */
#include "game/city/city_file.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_list.h"
#include "engine/base/mem.h"

bool CityFile::read_header(File& file) {
    u8 bytes[4];
    if (!file.read_whole(bytes, 4)) return false;
    // Values are little-endian: bytes 01 00 21 00 give kind 1 and version 33.
    kind = i16(bytes[0] | bytes[1] << 8);
    version = i16(bytes[2] | bytes[3] << 8);
    if (version < 1 || version > kNewestVersion) return false;
    if (kind != kKindWithSize) return true;
    if (!file.read_whole(bytes, 4)) return false;
    width = i16(bytes[0] | bytes[1] << 8);
    height = i16(bytes[2] | bytes[3] << 8);
    return width >= 0 && height >= 0;
}

i16 CityFileList::add(File* file, const char* path) {
    auto* entry = static_cast<CityFile*>(mem.alloc_zero(i32(sizeof(CityFile)), "CityFilA", __LINE__));
    std::snprintf(entry->path, sizeof entry->path, "%s", path ? path : "");
    // Done before the append, so a refused file uses up no id; without a file the header fields
    // stay zero.
    if (file && !entry->read_header(*file)) {
        error.message("The city map file %s has a damaged header; it is left out.", entry->path);
        MEM_DEL(entry);
        return 0;
    }
    files.append(&entry);
    entry->id = i16(files.count);
    return entry->id;
}

void CityFileList::scan() {
    clear();
    FileList names;
    names.init();
    names.scan("CITY\\*.MAP", false);
    for (i32 i = names.count; i >= 1; --i) {
        char path[sizeof names.entry(i)->name + 8];
        std::snprintf(path, sizeof path, "CITY\\%s", names.entry(i)->name);
        // add would cut a longer path to fit, and the entry would then name a different file.
        if (std::strlen(path) >= sizeof(CityFile::path)) {
            error.message("The city map file %s has too long a name; it is left out.", path);
            continue;
        }
        File file;
        if (!file.open(path, false, false)) {
            error.message("The city map file %s cannot be opened; it is left out.", path);
            continue;
        }
        add(&file, path);
        file.close();
    }
}

CityFile* CityFileList::get(i32 id) const {
    if (id < 1 || id > files.count) return nullptr;
    return *static_cast<CityFile**>(files.get(id));
}

void CityFileList::remove(i16 id) {
    CityFile* entry = get(id);
    if (!entry) return;
    MEM_DEL(entry);
    files.remove(id);
    // Later entries have moved down by one: removing id 2 of 4 turns ids 3 and 4 into 2 and 3.
    for (i32 i = id; i <= files.count; ++i) get(i)->id = i16(i);
}

void CityFileList::clear() {
    // Goes from the end, so no removal leaves later entries to renumber.
    for (i32 id = files.count; id >= 1; --id) remove(i16(id));
}

CityFile* CityFileList::find(const char* name) const {
    for (i32 id = files.count; id >= 1; --id) {
        CityFile* entry = get(id);
        const char* slash = std::strrchr(entry->path, '\\');
        if (strcasecmp(slash ? slash + 1 : entry->path, name) == 0) return entry;
    }
    return nullptr;
}
