/*
 * Keeps, per root, a list of folder entries and a sorted table of file keys, and answers whether a
 * path is held by a pack. init must come first, then add_folder, then scan, which walks the
 * folders, appends the subfolders and packs it meets to the same list, and merges each pack's
 * records into the table. Lookups split a path into key and extension, search the first root's
 * table and turn the stored entry index back into an open pack. Entries are referred to by index
 * because the arrays move when they grow. deinit closes the packs and returns everything to the
 * empty state.
 */
#include "engine/model/model_dir.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "platform/files.h"

namespace {

constexpr i32 kRootGrowStep = 4;
constexpr i32 kFolderGrowStep = 4;
constexpr i32 kExtGrowStep = 4;
// Spare places left after a pack's records, so that a small pack read next may fit without another
// resize.
constexpr i32 kFileGrowExtra = 4;
// The order fixes the numbers: ".smo" becomes 1 and ".spr" 6. A number less one indexes the arrays
// of ModelDirFile, so there may be no more extensions than its kExtensions.
constexpr const char* kModelExtensions[] = {".smo", ".am1", ".am2", ".am3", ".amt", ".spr"};

char fold(char c) {
    if (c == '/') return '\\';
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Keys compare ignoring case, with either slash as the folder separator.
int compare_keys(const char* a, const char* b) {
    // Stops at the first difference or at the common end. A key sorts before its own extensions:
    // "tree" against "tree2" gives 0 - '2', which is negative. The table order depends on this, so
    // search and insertion must both use it.
    for (;; ++a, ++b) {
        const char x = fold(*a), y = fold(*b);
        if (x != y || !x) return u8(x) - u8(y);
    }
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The positions in `path` where its base name and its extension begin.
void split(const char* path, const char** base, const char** ext) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (is_separator(*p)) b = p + 1;
    // The dot is sought only after the last separator, so a dotted folder is not taken for an
    // extension. In "a.b\tree.smo" the base begins at 4 and the extension at 8; without a dot the
    // extension is the empty string at the end.
    const char* dot = std::strrchr(b, '.');
    *base = b;
    *ext = dot ? dot : b + std::strlen(b);
}

template <typename T>
void grow(T*& array, i32 count, i32& capacity, i32 step) {
    // One step is enough because callers add a single element at a time: with count and capacity
    // both 4, the capacity becomes 8. References into the array taken before this call may dangle
    // after it.
    if (count < capacity) return;
    capacity += step;
    array = static_cast<T*>(MEM_RESIZE(array, i32(sizeof(T)) * capacity));
}

// The position of `key` in the root's sorted file table, and whether it is there.
ModelDirFile* search(const ModelDirRoot& root, const char* key, bool* found) {
    ModelDirFile* end = root.files + root.file_count;
    // When the key is missing, this is the place where it must be inserted to keep the table
    // sorted; for an empty table that is the start.
    ModelDirFile* at = std::lower_bound(
        root.files, end, key, [](const ModelDirFile& f, const char* k) { return compare_keys(f.key, k) < 0; });
    *found = at != end && compare_keys(at->key, key) == 0;
    return at;
}

}  // namespace

void ModelDir::init() {
    initialised = 1;
    keys.init();
    // The empty-named root takes index 0, the one that find and entry_file look in and that a null
    // root name selects.
    add_root("");
    for (const char* ext : kModelExtensions) add_extension(ext);
}

i32 ModelDir::add_extension(const char* text) {
    for (i32 i = 0; i < ext_count; ++i)
        if (strcasecmp(extensions[i], text) == 0) return 0;
    grow(extensions, ext_count, ext_capacity, kExtGrowStep);
    std::snprintf(extensions[ext_count], kExtChars + 1, "%s", text);
    return ++ext_count;
}

void ModelDir::add_root(const char* name) {
    if (find_root(name) >= 0) return;
    grow(roots, root_count, root_capacity, kRootGrowStep);
    // Taken only after grow, which may have moved the array.
    ModelDirRoot& root = roots[root_count];
    std::memset(&root, 0, sizeof root);
    root.position = root_count;
    std::snprintf(root.name, sizeof root.name, "%s", name);
    ++root_count;
}

i32 ModelDir::find_root(const char* name) const {
    for (i32 i = 0; i < root_count; ++i)
        if (strcasecmp(roots[i].name, name) == 0) return i;
    return -1;
}

void ModelDir::add_folder(const char* path, u8 scan_flag, const char* root_name) {
    char copy[ModelDirFolder::kPathChars];
    std::snprintf(copy, sizeof copy, "%s", path);
    const size_t n = std::strlen(copy);
    // "models\" and "models" thus become one entry, and the search pattern gets no double
    // backslash. A path that is a lone separator is kept.
    if (n >= 2 && is_separator(copy[n - 1])) copy[n - 1] = 0;
    const i32 root = root_name ? find_root(root_name) : 0;
    if (root < 0 || root >= root_count) return;
    add_entry(copy, scan_flag, root, 0);
}

// Returns the index of the existing or the new entry. A new one may move the folder array, so
// callers must fetch their entry pointers again.
i32 ModelDir::add_entry(const char* path, u8 scan_flag, i32 root_index, u8 is_pack) {
    ModelDirRoot& root = roots[root_index];
    for (i32 i = 0; i < root.folder_count; ++i)
        if (compare_keys(root.folders[i].path, path) == 0) {
            // A repeated add can switch searching on but not off, and it leaves the entry's pack
            // mark and states alone.
            root.folders[i].scan |= scan_flag;
            return i;
        }
    grow(root.folders, root.folder_count, root.folder_capacity, kFolderGrowStep);
    ModelDirFolder& entry = root.folders[root.folder_count];
    // Zeroing gives a null pack and both states STATE_NONE, which is what lets a scan pick the
    // entry up.
    std::memset(&entry, 0, sizeof entry);
    std::snprintf(entry.path, sizeof entry.path, "%s", path);
    entry.scan = scan_flag;
    entry.is_pack = is_pack;
    return root.folder_count++;
}

// Without a reset, entries already done are passed over, so a further call reads just what was
// added since.
i32 ModelDir::scan(bool reset) {
    for (i32 r = 0; r < root_count; ++r) {
        ModelDirRoot& root = roots[r];
        if (reset) {
            // Packs opened by an earlier scan stay open and are read again
            // into the emptied table.
            for (i32 i = 0; i < root.folder_count; ++i) root.folders[i].pack_state = root.folders[i].folder_state = 0;
            // Only the count is cleared; the allocated table is filled again.
            root.file_count = 0;
        }
        // The count is read afresh on each pass because scan_entry appends. Entries it added are
        // reached here later, but they are already done and return at once.
        for (i32 i = 0; i < roots[r].folder_count; ++i) scan_entry(r, i);
    }
    return root_count;
}

// Goes depth first through one folder, in two passes over its listing: the first only asks whether
// it has a subfolder or a pack, the second adds and scans them.
void ModelDir::scan_entry(i32 root, i32 index) {
    ModelDirFolder* entry = &roots[root].folders[index];
    if (entry->is_pack) return scan_pack(root, index);
    if (entry->folder_state != STATE_NONE || !entry->scan) return;

    char folder[ModelDirFolder::kPathChars + 1];
    // The path and flag are copied because the recursion below can move the array that `entry`
    // points into.
    std::snprintf(folder, sizeof folder, "%s", entry->path);
    const u8 scan_flag = entry->scan;
    // Room for a full path of 260 characters, the two of "\*" and the terminator: 263.
    char pattern[ModelDirFolder::kPathChars + 3];
    std::snprintf(pattern, sizeof pattern, "%s\\*", folder);

    auto is_candidate = [](const plat::FindData& f) {
        if (f.is_folder) return true;
        const char *base, *ext;
        split(f.name, &base, &ext);
        return strcasecmp(ext, ".RES") == 0 && ext - base <= kMaxKey;
    };
    plat::FindData found;
    bool any = false;
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do any = any || is_candidate(found);
        while (plat::find_next(search, &found));
        plat::find_close(search);
    }
    if (!any) {
        entry->folder_state = STATE_DONE;
        return;
    }
    // Marked before descending, so that coming upon this folder again during the recursion returns
    // at once.
    entry->folder_state = STATE_BUSY;
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do {
            // In a do-while loop, continue goes to the condition, so the next name is still
            // fetched.
            if (!is_candidate(found)) continue;
            char path[ModelDirFolder::kPathChars + 1];
            // snprintf returns the length it needed, so a path that would be cut is skipped, not
            // entered under a wrong name.
            if (std::snprintf(path, sizeof path, "%s\\%s", folder, found.name) >= i32(sizeof path)) continue;
            // Entries are appended, so `entry` may move: indices only from here.
            const i32 added = add_entry(path, found.is_folder ? scan_flag : 0, root, found.is_folder ? 0 : 1);
            if (found.is_folder)
                scan_entry(root, added);
            else
                scan_pack(root, added);
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
    roots[root].folders[index].folder_state = STATE_DONE;
}

i32 ModelDir::extension_of_name(const char* name) const {
    for (i32 i = 0; i < ext_count; ++i)
        if (strcasecmp(extensions[i], name) == 0) return i + 1;
    return 0;
}

// Reads the records twice: first to count the usable ones, so that the table is resized at most
// once, then to insert them.
void ModelDir::scan_pack(i32 root_index, i32 index) {
    ModelDirFolder* entry = &roots[root_index].folders[index];
    if (entry->pack_state != STATE_NONE) return;
    if (!entry->pack) {
        entry->pack = new (MEM_ALLOC(i32(sizeof(ResLX)))) ResLX();
        // A damaged pack is reported by name and then holds nothing: the
        // other packs and the loose files still serve.
        entry->pack->try_open(entry->path, false);
    }
    ResLX* pack = entry->pack;

    // The pack's folder, with its separator.
    const char *base, *ext;
    split(entry->path, &base, &ext);
    // For "models\trees.res" this is 7, and its record "tree.smo" gets the key "models\tree".
    const i32 folder_length = i32(base - entry->path);

    // A record counts when its extension is known and its key fits.
    auto key_of = [&](i32 n, char* key, i32* number) {
        const ResLXIndex* record = pack->get_index_record(n);
        if (!record) return false;
        char name[sizeof record->name + 1];
        std::memcpy(name, record->name, sizeof record->name);
        // A name that fills its whole field still ends here, which split needs.
        name[sizeof record->name] = 0;
        const char *record_base, *record_ext;
        split(name, &record_base, &record_ext);
        *number = extension_of_name(record_ext);
        const i32 base_length = i32(record_ext - record_base);
        if (*number == 0 || folder_length + base_length > kMaxKey) return false;
        std::memcpy(key, entry->path, size_t(folder_length));
        std::memcpy(key + folder_length, record_base, size_t(base_length));
        key[folder_length + base_length] = 0;
        return true;
    };

    char key[kMaxKey + 1];
    i32 number = 0;
    i32 counted = 0;
    // Records are numbered from 1. A pack that failed to open counts nothing and is released
    // below.
    for (i32 n = 1; pack->is_open && n <= pack->count; ++n)
        if (key_of(n, key, &number)) ++counted;
    if (counted == 0) {
        pack->~ResLX();
        MEM_DEL(pack);
        // The entry itself stays in the list, since removing it would shift the indices stored in
        // the file table.
        entry->pack = nullptr;
        entry->pack_state = STATE_DONE;
        return;
    }
    entry->pack_state = STATE_BUSY;
    ModelDirRoot& root = roots[root_index];
    // `counted` is an upper bound, as "tree.smo" and "tree.am1" share one key. With 10 files, 6
    // counted and a capacity of 12, the new capacity is 20.
    if (root.file_capacity < root.file_count + counted) {
        root.file_capacity = root.file_count + counted + kFileGrowExtra;
        root.files = static_cast<ModelDirFile*>(MEM_RESIZE(root.files, i32(sizeof(ModelDirFile)) * root.file_capacity));
    }
    for (i32 n = 1; n <= pack->count; ++n) {
        if (!key_of(n, key, &number)) continue;
        bool found = false;
        ModelDirFile* at = search(root, key, &found);
        if (!found) {
            // Shifts the tail up by one to open the sorted place; the resize above guarantees the
            // room.
            std::memmove(at + 1, at, sizeof(ModelDirFile) * size_t(root.files + root.file_count - at));
            std::memset(at, 0, sizeof *at);
            // The pool's string is stored because the local buffer is overwritten by the next
            // record.
            at->key = keys.add(key, -1);
            ++root.file_count;
        }
        // The pack read last wins.
        at->present[number - 1] = 1;
        at->folder[number - 1] = index;
        at->record[number - 1] = n;
    }
    entry->pack_state = STATE_DONE;
}

i32 ModelDir::extension_number(const char* path) const {
    const char *base, *ext;
    split(path, &base, &ext);
    if (!*ext) return 0;
    const i32 n = extension_of_name(ext);
    return n ? n : -1;
}

// Only the part before the extension is searched for. A path without an extension matches any
// entry with its key, whichever extensions that has.
const ModelDirFile* ModelDir::find(const char* path) const {
    if (!initialised || root_count == 0 || !path) return nullptr;
    const i32 ext_number = extension_number(path);
    if (ext_number < 0) return nullptr;
    const char *base, *ext;
    split(path, &base, &ext);
    const i32 length = i32(ext - path);
    if (length > kMaxKey) return nullptr;
    char key[kMaxKey + 1];
    std::memcpy(key, path, size_t(length));
    key[length] = 0;
    bool found = false;
    const ModelDirFile* at = search(roots[0], key, &found);
    if (!found) return nullptr;
    // 0 can mean "no pack" because a pack found by a scan is listed after the folder it lies in,
    // so its index is at least 1.
    if (ext_number > 0 && at->folder[ext_number - 1] == 0) return nullptr;
    return at;
}

ResLX* ModelDir::entry_file(i32 index) const {
    if (root_count == 0 || index < 0 || index >= roots[0].folder_count) return nullptr;
    const ModelDirFolder& entry = roots[0].folders[index];
    return entry.is_pack && entry.pack && entry.pack->is_open ? entry.pack : nullptr;
}

bool ModelDir::locate(const char* path, ResLX** pack, i32* record) const {
    const i32 ext_number = extension_number(path);
    // Must come before the arrays are indexed: 0 or -1 would give a negative slot. The outputs are
    // written only on success.
    if (ext_number <= 0) return false;
    const ModelDirFile* entry = find(path);
    if (!entry) return false;
    ResLX* container = entry_file(entry->folder[ext_number - 1]);
    if (!container) return false;
    *pack = container;
    *record = entry->record[ext_number - 1];
    return true;
}

void ModelDir::deinit() {
    if (!initialised) return;
    ext_count = 0;
    for (i32 r = root_count - 1; r >= 0; --r) {
        ModelDirRoot& root = roots[r];
        for (i32 i = root.folder_count - 1; i >= 0; --i)
            if (ResLX* pack = root.folders[i].pack) {
                // The pack was built by placement new in MEM_ALLOC memory, so it is destroyed and
                // freed in two steps, before the folder array that points to it goes.
                pack->~ResLX();
                MEM_DEL(pack);
            }
        if (root.files) MEM_DEL(root.files);
        if (root.folders) MEM_DEL(root.folders);
    }
    if (roots) MEM_DEL(roots);
    if (extensions) MEM_DEL(extensions);
    roots = nullptr;
    extensions = nullptr;
    // With the capacities at 0, grow allocates afresh after another init instead of trusting the
    // null arrays.
    root_count = root_capacity = ext_capacity = 0;
    keys.free_all();
    initialised = 0;
}
