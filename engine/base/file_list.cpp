/*
 * Collects folder matches in the underlying array, one entry per match, and can then sort them by
 * name. init sets the entry size, so it comes before the first scan. Scans add up, and a sorting
 * scan reorders the entire list, earlier matches included.
 */
#include "engine/base/file_list.h"

#include "engine/base/misc.h"
#include "platform/files.h"

void FileList::init() { DynArray::init(sizeof(FileListEntry), 20, 0); }

i32 FileList::scan(const char* pattern, bool sort_names) {
    plat::FindData found;
    plat::FindHandle* search = plat::find_first(pattern, &found);
    if (search) {
        do {
            FileListEntry entry{};
            misc.file_name_part(entry.name, found.name);
            entry.size = u32(found.size);
            entry.write_time = found.write_time;
            append(&entry);
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
    if (sort_names) sort(compare_names);
    return count;
}

// Letters fold to lower case before comparing, so '_' sorts before the letters.
int FileList::compare_names(const void* a, const void* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(static_cast<const FileListEntry*>(a)->name);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(static_cast<const FileListEntry*>(b)->name);
    for (;; ++x, ++y) {
        int cx = (*x >= 'A' && *x <= 'Z') ? *x + 32 : *x;
        int cy = (*y >= 'A' && *y <= 'Z') ? *y + 32 : *y;
        // Stops at the first difference or at a shared terminator. "a_b" comes before "aBc", as 95
        // - 98 is negative.
        if (cx != cy || cx == 0) return cx - cy;
    }
}
