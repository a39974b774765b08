#pragma once
// The city map files CITY\*.MAP that the game can build cities from: one
// entry per file with its path and the header's kind, version and size in
// cells. The list is scanned at start-up; a city is added from a CITY record
// only when a file "<record name>.MAP" is listed. An entry reads its file
// into a city (the sections of any version from 1 to 33, each taking effect
// by the load flags given) and writes a city as version 33.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class City;
class File;

struct CityFile {
    static constexpr i16 kKindWithSize = 1;
    static constexpr i16 kNewestVersion = 33;

    // What a read applies to the city; the other sections are read and dropped.
    enum LoadFlag : u32 {
        LOAD_TERRAIN = 0x1,
        LOAD_LAND_TEXTURES = 0x2,
        LOAD_DECORS = 0x8,  // never passed on by a read: decors are not placed
        LOAD_WATER = 0x10,
        LOAD_STREET_LIGHTS = 0x20,  // only the form of versions 11 to 32
        LOAD_CITY_BOXES = 0x40,
        LOAD_WALKER_EMITTERS = 0x400,
        LOAD_BOUND_PLANES = 0x1000,
    };
    static constexpr u32 kAllFlags = 0xFFFFFFFFu;
    // A city whose scene has its own terrain takes neither the file's
    // terrain nor its camera planes.
    static constexpr u32 kNewTerrainFlags = ~u32(LOAD_TERRAIN | LOAD_LAND_TEXTURES | LOAD_WATER | LOAD_BOUND_PLANES);
    // Every section but the camera planes reports at least this many steps
    // to the loading screen.
    static constexpr i32 kProgressSteps = 11;
    // Where the sections report their steps; the loading screen's unless a
    // test looks on.
    using ProgressHook = void (*)(const char* text);
    static ProgressHook progress_hook;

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

    // Reads the file at `path` into the city. A missing file, a version
    // outside 1..33 and a file cut short end the program naming the file.
    void read(City& city, u32 flags);
    // The same over a file image in memory, named by `path` in messages;
    // answers the bytes its sections took (bytes after them are ignored).
    i32 read_image(const u8* data, i32 size, City& city, u32 flags);
    // Writes the city as version 33 at `path`, through a temporary file that
    // replaces the old one only once it is whole. The map names the city's
    // firms and places, so the writer stands on the world floor
    // (game/world/city_file_write.cpp).
    void write(const City& city);
    // Kind 1, version 33 and the city's size.
    void set_header(const City& city);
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
