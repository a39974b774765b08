#pragma once
// Bitmap sets: named rectangles of interface textures (button faces, panel
// backgrounds, icons, box pieces). A set is one table of the game set
// "INTERFAC"; it can also be kept in RESOURCE\BMP_<set>.BIN, a cache read
// instead of the table while it is not older than RESOURCE\INTERFAC.SET.
// The marker files GENBIN.SYS (write caches) and REGENBIN.SYS (ignore them)
// in the working folder switch the cache on and off. A set holds no
// textures: its users load the textures its entries name.
#include "engine/base/types.h"

class File;
class FileMem;
class TextureBase;

#pragma pack(push, 1)
// The same 56 bytes in memory and in the cache file.
struct BmpEntry {
    char name[9];      // 8 characters and NUL
    char texture[33];  // 32 characters and NUL
    i16 left;          // -1: 0
    i16 top;           // -1: 0
    i16 right;         // -1: the texture's width - 1
    i16 bottom;        // -1: the texture's height - 1
    i16 rotate;        // quarter turns; odd swaps width and height
    i16 width;
    i16 height;
};
#pragma pack(pop)
static_assert(sizeof(BmpEntry) == 56, "a bitmap entry is 56 bytes");

class BmpRes;

// A picture of a set found once by name and then by its place: drawing
// through a handle compares no names. The handle finds the name again by
// itself when its set has been loaded, freed or read anew since.
struct BmpHandle {
    const BmpRes* set = nullptr;
    u32 generation = 0;
    i32 index = 0;  // 1-based; 0: the set has no picture of that name
    // The texture of the entry found at the set's generation
    // `texture_generation`, as the texture manager named it when
    // `texture_changes` was its count of changes (0: not looked up yet).
    const BmpEntry* texture_of = nullptr;
    u32 texture_generation = 0;
    TextureBase* texture = nullptr;
    u32 texture_changes = 0;
};

// The nine pieces `base`"0" .. `base`"8" of a box drawn by `Canvas2D::put_box`,
// each found once by name.
struct BmpBoxHandle {
    BmpHandle piece[9];
};

class BmpRes {
public:
    // The cache: loaded flag (1 byte), count (i32), an unused 32-bit value,
    // then the entries.
    static constexpr i32 kCacheHeaderSize = 9;

    BmpRes() {}
    ~BmpRes() { free(); }
    BmpRes(const BmpRes&) = delete;
    BmpRes& operator=(const BmpRes&) = delete;

    // From the cache when it is current, otherwise from the table (writing
    // the cache when GENBIN.SYS exists).
    void load(const char* set_name);
    void free();
    // The first entry named so, letter case ignored; null when none or not loaded.
    BmpEntry* find_bitmap(const char* name);
    // The number (1-based) of that entry, 0 when none or not loaded.
    i32 find_index(const char* name) const;
    // The entry `handle` stands for, found by `name` when the handle was
    // made for another set or an earlier content of this one; null when
    // none. Per-frame callers keep the handle and pay the search once.
    const BmpEntry* resolve(BmpHandle& handle, const char* name) const;
    // Whether `handle` must look its name up again before `resolve` answers.
    bool is_stale(const BmpHandle& handle) const {
        return handle.set != this || handle.generation != generation || generation == 0;
    }
    // Entry n (1-based), without a range test.
    BmpEntry* entry(i32 n) { return &entries[n - 1]; }

    bool cache_is_current(const char* set_name);
    void read_table(const char* set_name);
    void write_cache(File* file);
    // A cache image whose count promises more entries than it holds is fatal,
    // naming the file.
    void read_cache(FileMem* image);
    // True when the image holds the same count and byte-equal entries.
    bool cache_matches(FileMem* image);

    // State, in the order the system keeps it.
    u8 loaded = 0;
    i32 count = 0;
    BmpEntry* entries = nullptr;
    // Changes whenever the entries may have changed (unique over all sets),
    // so that handles know to look again.
    u32 generation = 0;
    void entries_changed();
};

extern BmpRes demo_screen_res;
