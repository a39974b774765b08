#pragma once
// The city map files CITY\*.MAP that the game can build cities from: one
// entry per file with its path and the header's kind, version and size in
// cells. The list is scanned at start-up; a city is added from a CITY record
// only when a file "<record name>.MAP" is listed. The sections after the
// header are read by the city map reader.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class File;

struct CityFile {
    static constexpr i16 kKindWithSize = 1;
    static constexpr i16 kNewestVersion = 33;

    i16 id;
    i16 kind;
    i16 version;
    char path[261];
    i16 width;
    i16 height;

    // Kind and version, then the size for kind 1; false, with the entry
    // left as read so far, for a header the file cuts short or a version
    // outside 1..33.
    bool read_header(File& file);
};

class CityFileList {
public:
    CityFileList() { files.init(sizeof(CityFile*), 10, 0); }
    ~CityFileList() { clear(); }
    CityFileList(const CityFileList&) = delete;
    CityFileList& operator=(const CityFileList&) = delete;

    void init() { scan(); }
    // Rebuilds the list from every CITY\*.MAP; a file whose header cannot be
    // read is left out with a message naming it.
    void scan();
    // Appends an entry, read from `file` when given; the new id.
    i16 add(File* file, const char* path);
    void remove(i16 id);
    void clear();

    CityFile* get(i32 id) const;
    i32 count() const { return files.count; }
    // The last entry whose file name (after the last backslash) equals
    // `name` without regard to case; null when none.
    CityFile* find(const char* name) const;

    DynArray files;
};

extern CityFileList city_file_array;
