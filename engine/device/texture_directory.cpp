/*
 * Indexes texture names found in registered folders and containers, and answers lookups by binary
 * search in the sorted lists of a group. The calls build on each other: init, then extensions,
 * groups and folders, then build, then find. Scanning appends the subfolders and containers it
 * meets to the same folder list, and index entries refer to folders by their position there, so
 * that position is both a link and a rank. Containers with usable records stay open until deinit,
 * because find hands them out.
 */
#include "engine/device/texture_directory.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "platform/files.h"

namespace {

constexpr i32 kMaxName = 64;

// Grows in whole steps: capacity 4, needed 5 and step 4 give 8. The array may move, so pointers
// and references to its elements taken before the call must not be used after it.
template <class T>
void ensure_capacity(T*& array, i32& capacity, i32 needed, i32 step) {
    if (needed <= capacity) return;
    i32 cap = capacity;
    while (cap < needed) cap += step;
    array = static_cast<T*>(MEM_RESIZE(array, i32(sizeof(T)) * cap));
    capacity = cap;
}

void copy_text(char* dst, const char* src, size_t size) { std::snprintf(dst, size, "%s", src); }

// Splits a file name at its last dot: the base must be 1..64 characters.
bool split_file_name(const char* file, char* base, const char** extension) {
    const char* dot = std::strrchr(file, '.');
    size_t len = dot ? size_t(dot - file) : std::strlen(file);
    if (len > size_t(kMaxName)) return false;
    std::memcpy(base, file, len);
    base[len] = 0;
    *extension = dot;
    return true;
}

// Position of the name in a list sorted without regard to case, or where it goes.
i32 lower_bound(const TexDirFile* list, i32 count, const char* name, bool* found) {
    // Halves the range until lo is the first entry not below the name. In A, C, E a search for D
    // goes from 0..3 to 2..3 to 2..2 and returns 2 with found false, which is where insert_file
    // puts D.
    i32 lo = 0, hi = count;
    while (lo < hi) {
        i32 mid = (lo + hi) / 2;
        if (strcasecmp(list[mid].name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < count && strcasecmp(list[lo].name, name) == 0;
    return lo;
}

bool has_extension(const char* file, const char* ext) {
    const char* dot = std::strrchr(file, '.');
    return dot && strcasecmp(dot, ext) == 0;
}

}  // namespace

TextureDirectory::TextureDirectory() = default;

TextureDirectory::~TextureDirectory() { deinit(); }

void TextureDirectory::init() {
    // Starting over also drops the extensions, groups and folders of an earlier init, so they have
    // to be registered again.
    deinit();
    initialised = 1;
    add_group("");
}

void TextureDirectory::deinit() {
    if (!initialised) return;
    for (i32 g = group_count - 1; g >= 0; g--) {
        TexDirGroup& group = groups[g];
        for (i32 f = group.folder_count - 1; f >= 0; f--) {
            // Container pointers that find gave out end here. The pointer is null for plain
            // folders and for containers without usable records.
            ResLX* c = group.folders[f].container;
            if (!c) continue;
            c->close();
            mem_delete(c);
        }
        if (group.files) MEM_DEL(group.files);
        if (group.records) MEM_DEL(group.records);
        if (group.folders) MEM_DEL(group.folders);
    }
    if (groups) MEM_DEL(groups);
    if (extensions) MEM_DEL(extensions);
    groups = nullptr;
    extensions = nullptr;
    group_count = group_capacity = extension_count = extension_capacity = 0;
    initialised = 0;
}

i32 TextureDirectory::add_extension(const char* extension) {
    for (i32 i = 0; i < extension_count; i++)
        if (strcasecmp(extensions[i].text, extension) == 0) return 0;
    ensure_capacity(extensions, extension_capacity, extension_count + 1, 4);
    TexDirExtension& e = extensions[extension_count];
    copy_text(e.text, extension, sizeof(e.text));
    // The bits follow the order of registration: the first extension gets 1, the second 2, the
    // third 4. A lower bit therefore means a preferred extension, which first_extension and
    // insert_file rely on.
    e.mask = u16(1u << extension_count);
    return ++extension_count;
}

i32 TextureDirectory::find_group(const char* name) {
    for (i32 i = 0; i < group_count; i++)
        if (strcasecmp(groups[i].name, name) == 0) return i;
    return -1;
}

i32 TextureDirectory::add_group(const char* name) {
    i32 found = find_group(name);
    if (found >= 0) return found;
    ensure_capacity(groups, group_capacity, group_count + 1, 4);
    TexDirGroup& g = groups[group_count];
    // Zeroing makes the three lists null with no capacity, the state from which ensure_capacity
    // grows them and by which deinit knows there is nothing to release.
    std::memset(static_cast<void*>(&g), 0, sizeof(g));
    g.index = group_count;
    copy_text(g.name, name, sizeof(g.name));
    return group_count++;
}

i32 TextureDirectory::add_folder(const char* path, bool recurse, const char* group_name, bool lazy) {
    char copy[260];
    copy_text(copy, path, sizeof(copy));
    size_t len = std::strlen(copy);
    // Without its trailing backslash a path given both ways matches as one folder, and the
    // patterns built from it later get a single separator. A lone backslash is kept.
    if (len > 1 && copy[len - 1] == '\\') copy[len - 1] = 0;
    i32 group = find_group(group_name ? group_name : "");
    if (group < 0) return -1;
    return add_folder_entry(copy, recurse, group, lazy, false);
}

// Returns the folder's index, which stays valid until deinit since entries are appended and never
// removed or reordered. A path registered again keeps its index and its first lazy setting;
// recursion can be switched on this way but not off.
i32 TextureDirectory::add_folder_entry(const char* path, bool recurse, i32 group, bool lazy, bool is_container) {
    TexDirGroup& g = groups[group];
    for (i32 i = 0; i < g.folder_count; i++) {
        if (strcasecmp(g.folders[i].path, path) == 0) {
            g.folders[i].recurse |= u8(recurse);
            return i;
        }
    }
    ensure_capacity(g.folders, g.folder_capacity, g.folder_count + 1, 4);
    TexDirFolder& f = g.folders[g.folder_count];
    std::memset(static_cast<void*>(&f), 0, sizeof(f));
    copy_text(f.path, path, sizeof(f.path));
    f.recurse = recurse;
    f.lazy = lazy;
    f.is_container = is_container;
    return g.folder_count++;
}

void TextureDirectory::build(bool reset) {
    for (i32 gi = 0; gi < group_count; gi++) {
        // A reset forgets the scan states and empties the lists but keeps their memory and the
        // registered folders. Without it, folders already done are skipped and just the new work
        // is scanned.
        if (reset) {
            TexDirGroup& g = groups[gi];
            for (i32 f = 0; f < g.folder_count; f++) g.folders[f].file_scan = g.folders[f].sub_scan = 0;
            g.file_count = 0;
            g.record_count = 0;
        }
        // The folder count is read afresh on each pass because scan_folder appends entries; those
        // already scanned by the recursion return at once.
        for (i32 f = 0; f < groups[gi].folder_count; f++) scan_folder(gi, f);
    }
}

u16 TextureDirectory::extension_bit(const char* extension) const {
    if (!extension) return 0;
    for (i32 i = 0; i < extension_count; i++)
        if (strcasecmp(extensions[i].text, extension) == 0) return extensions[i].mask;
    return 0;
}

const char* TextureDirectory::first_extension(i32 mask) const {
    for (i32 i = 0; i < extension_count; i++)
        if (mask & extensions[i].mask) return extensions[i].text;
    return "";
}

// Keeps one entry per name in a list. Within one folder, loose files collect the bits of their
// extensions, while records keep just the one with the lowest bit, since an entry can hold only
// one record number. The unsigned comparison matters there: the sixteenth bit makes the signed
// mask negative and would otherwise look lowest.
void TextureDirectory::insert_file(TexDirGroup* g, bool records, const char* name, u16 bit, i32 folder, i32 record) {
    TexDirFile*& list = records ? g->records : g->files;
    i32& count = records ? g->record_count : g->file_count;
    i32& capacity = records ? g->record_capacity : g->file_capacity;
    bool found;
    i32 at = lower_bound(list, count, name, &found);
    if (found) {
        TexDirFile& e = list[at];
        if (e.folder == folder) {
            if (!records)
                e.mask = i16(e.mask | bit);
            else if (bit < u16(e.mask)) {
                e.mask = i16(bit);
                e.record = record;
            }
        } else if (e.folder > folder) {
            // Folders are not scanned in order of rank. With A at 0 and B at 1 registered, a
            // subfolder of A becomes 2 but is scanned before B, so B's file of the same name has
            // to replace it here.
            e.folder = folder;
            e.mask = i16(bit);
            e.record = record;
        }
        return;
    }
    ensure_capacity(list, capacity, count + 1, 4);
    std::memmove(&list[at + 1], &list[at], sizeof(TexDirFile) * size_t(count - at));
    TexDirFile& e = list[at];
    std::memset(static_cast<void*>(&e), 0, sizeof(e));
    copy_text(e.name, name, sizeof(e.name));
    e.mask = i16(bit);
    e.folder = folder;
    e.record = record;
    count++;
}

void TextureDirectory::scan_folder(i32 group, i32 folder) {
    TexDirGroup* g = &groups[group];
    if (g->folders[folder].is_container) {
        scan_container(group, folder);
        return;
    }
    {
        const TexDirFolder& f = g->folders[folder];
        if (f.lazy) return;
        // Files and subfolders have separate states, so a folder scanned without recursion and
        // made recursive later still gets its subfolders scanned, without reading its files again.
        if (f.file_scan == 2 && !(f.recurse && f.sub_scan != 2)) return;
    }
    char path[260];
    // The path and flags are copied because add_folder_entry may move the folder array during the
    // recursion; the folder is afterwards reached by index.
    copy_text(path, g->folders[folder].path, sizeof(path));
    bool recurse = g->folders[folder].recurse;
    bool lazy = g->folders[folder].lazy;
    char pattern[300];
    std::snprintf(pattern, sizeof(pattern), "%s\\*", path);

    i32 textures = 0, subs = 0;
    plat::FindData fd;
    char base[kMaxName + 1];
    const char* ext;
    if (plat::FindHandle* h = plat::find_first(pattern, &fd)) {
        do {
            if (fd.is_folder) {
                if (recurse) subs++;
            } else if (split_file_name(fd.name, base, &ext) && extension_bit(ext)) {
                textures++;
            } else if (has_extension(fd.name, ".RES")) {
                subs++;
            }
        } while (plat::find_next(h, &fd));
        plat::find_close(h);
    }

    if (g->folders[folder].file_scan != 2) {
        if (textures > 0) {
            g->folders[folder].file_scan = 1;
            // The first pass counted the matches, so the list grows once here and not file by file
            // in insert_file.
            ensure_capacity(g->files, g->file_capacity, g->file_count + textures + 4, 1);
            if (plat::FindHandle* h = plat::find_first(pattern, &fd)) {
                do {
                    if (fd.is_folder || !split_file_name(fd.name, base, &ext)) continue;
                    if (u16 bit = extension_bit(ext)) insert_file(g, false, base, bit, folder, 0);
                } while (plat::find_next(h, &fd));
                plat::find_close(h);
            }
        }
        g->folders[folder].file_scan = 2;
    }

    if (!recurse || g->folders[folder].sub_scan == 2) return;
    if (subs > 0) {
        g->folders[folder].sub_scan = 1;
        if (plat::FindHandle* h = plat::find_first(pattern, &fd)) {
            // A damaged container below ends the scan in a fatal report; the
            // search is closed on that way out as well.
            struct CloseSearch {
                plat::FindHandle* search;
                ~CloseSearch() { plat::find_close(search); }
            } close_search{h};
            do {
                char child[260];
                if (std::snprintf(child, sizeof(child), "%s\\%s", path, fd.name) >= i32(sizeof(child))) continue;
                if (fd.is_folder) {
                    i32 at = add_folder_entry(child, true, group, lazy, false);
                    scan_folder(group, at);
                } else if (has_extension(fd.name, ".RES")) {
                    // A container becomes a folder entry of its own, so its records are ranked by
                    // its index like the files of any folder.
                    i32 at = add_folder_entry(child, false, group, lazy, true);
                    scan_container(group, at);
                }
                g = &groups[group];
            } while (plat::find_next(h, &fd));
        }
    }
    g->folders[folder].sub_scan = 2;
}

void TextureDirectory::scan_container(i32 group, i32 folder) {
    TexDirGroup* g = &groups[group];
    TexDirFolder* f = &g->folders[folder];
    if (f->file_scan == 2 || f->lazy) return;
    ResLX* c = mem_new<ResLX>();
    c->open(f->path, false, false);
    char base[kMaxName + 1];
    const char* ext;
    i32 usable = 0;
    for (i32 n = 1; n <= c->count; n++) {
        ResLXIndex* r = c->get_index_record(n);
        char name[35];
        // The added terminator ends a name even when it fills all 34 bytes.
        std::memcpy(name, r->name, 34);
        name[34] = 0;
        if (split_file_name(name, base, &ext) && extension_bit(ext)) usable++;
    }
    // A container without a single registered texture extension is closed at once and marked done,
    // leaving the folder's container pointer null.
    if (usable == 0) {
        c->close();
        mem_delete(c);
        f->file_scan = 2;
        return;
    }
    f->container = c;
    ensure_capacity(g->records, g->record_capacity, g->record_count + usable, 1);
    for (i32 n = 1; n <= c->count; n++) {
        ResLXIndex* r = c->get_index_record(n);
        char name[35];
        std::memcpy(name, r->name, 34);
        name[34] = 0;
        if (!split_file_name(name, base, &ext)) continue;
        if (u16 bit = extension_bit(ext)) insert_file(g, true, base, bit, folder, n);
    }
    f->file_scan = 2;
}

// The part before the last backslash selects the group and the rest is looked up without its
// extension, so INTERFACE\BUTTON searches group INTERFACE for BUTTON. The record and container
// outputs are written only for a container hit; a caller must preset them to tell it from a loose
// file.
const char* TextureDirectory::find(const char* name, i32* record, ResLX** container, bool lazy_search) {
    if (!name || !initialised) return nullptr;
    char folder_part[260] = "";
    const char* file = name;
    if (const char* slash = std::strrchr(name, '\\')) {
        size_t len = size_t(slash - name) + 1;
        if (len >= sizeof(folder_part)) return nullptr;
        std::memcpy(folder_part, name, len);
        folder_part[len] = 0;
        if (len > 1) folder_part[len - 1] = 0;
        file = slash + 1;
    }
    char base[260];
    copy_text(base, file, sizeof(base));
    if (char* dot = std::strrchr(base, '.')) *dot = 0;

    i32 gi = find_group(folder_part);
    if (gi < 0) return nullptr;
    TexDirGroup& g = groups[gi];
    bool found;
    i32 at = lower_bound(g.records, g.record_count, base, &found);
    if (found) {
        const TexDirFile& e = g.records[at];
        const TexDirFolder& f = g.folders[e.folder];
        copy_text(found_path, f.path, sizeof(found_path));
        if (record) *record = e.record;
        if (container) *container = f.container;
        return found_path;
    }
    at = lower_bound(g.files, g.file_count, base, &found);
    if (found) {
        const TexDirFile& e = g.files[at];
        // The index only holds names whose full path fits.
        if (std::snprintf(found_path, sizeof(found_path), "%s\\%s%s", g.folders[e.folder].path, e.name,
                          first_extension(e.mask)) < i32(sizeof(found_path)))
            return found_path;
    }
    if (lazy_search) {
        for (i32 f = 0; f < g.folder_count; f++) {
            if (!g.folders[f].lazy) continue;
            if (const char* hit = search_folder(name, g.folders[f].path, g.folders[f].recurse)) return hit;
        }
    }
    return nullptr;
}

const char* TextureDirectory::search_folder(const char* name, const char* folder_path, bool recurse) {
    char folder[260];
    copy_text(folder, folder_path, sizeof(folder));
    return search_folder_path(name, folder, recurse);
}

// Asks the disk directly, without the index. The extensions found for the name in this folder are
// gathered first, so the earliest registered one wins whatever order the files are listed in. Only
// then are subfolders tried, depth first.
const char* TextureDirectory::search_folder_path(const char* name, const char* folder, bool recurse) {
    char pattern[600];
    std::snprintf(pattern, sizeof(pattern), "%s\\%s.*", folder, name);
    plat::FindData fd;
    char base[kMaxName + 1];
    const char* ext;
    i32 mask = 0;
    if (plat::FindHandle* h = plat::find_first(pattern, &fd)) {
        do {
            if (!fd.is_folder && split_file_name(fd.name, base, &ext)) mask |= extension_bit(ext);
        } while (plat::find_next(h, &fd));
        plat::find_close(h);
    }
    if (mask && std::snprintf(found_path, sizeof(found_path), "%s\\%s%s", folder, name, first_extension(mask)) <
                    i32(sizeof(found_path)))
        return found_path;
    if (!recurse) return nullptr;
    std::snprintf(pattern, sizeof(pattern), "%s\\*", folder);
    plat::FindHandle* h = plat::find_first(pattern, &fd);
    if (!h) return nullptr;
    const char* hit = nullptr;
    do {
        if (!fd.is_folder) continue;
        char child[260];
        if (std::snprintf(child, sizeof(child), "%s\\%s", folder, fd.name) >= i32(sizeof(child))) continue;
        hit = search_folder_path(name, child, true);
    } while (!hit && plat::find_next(h, &fd));
    // A hit ends the loop before find_next, and the search is closed on that path too. The hit
    // points into found_path, not into a local buffer, so it survives the return through each
    // level.
    plat::find_close(h);
    return hit;
}

int TextureDirectory::compare_name_and_record(const void* key, const void* entry) {
    const TexDirKey* k = static_cast<const TexDirKey*>(key);
    const TexDirFile* e = static_cast<const TexDirFile*>(entry);
    int c = strcasecmp(k->name, e->name);
    if (c != 0) return c;
    // For equal names, number 3 against record 5 gives 1, while 5 or 7 against it gives 0.
    return k->number < e->record ? 1 : 0;
}
