#pragma once
// The folder entries that match a wildcard pattern ("RESOURCE\*.SET",
// "*.SAV"), folders included, with their sizes and times of last write,
// optionally sorted by name without regard to letter case.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

// Entries lie 273 bytes apart, so their numbers are unaligned: copy them out
// (u32 size = entry->size) rather than binding references to them.
#pragma pack(push, 1)
struct FileListEntry {
    char name[261];  // without the folder part
    u32 size;        // the low 32 bits
    u64 write_time;  // FILETIME
};
#pragma pack(pop)
static_assert(sizeof(FileListEntry) == 273, "file-list entries are 273 bytes");

class FileList : public DynArray {
public:
    void init();
    // Appends the matches to the entries already listed; returns the count.
    i32 scan(const char* pattern, bool sort_names);
    static int compare_names(const void* a, const void* b);

    // Entry n (1..count), null outside the list.
    const FileListEntry* entry(i32 n) const { return static_cast<const FileListEntry*>(get(n)); }
};
