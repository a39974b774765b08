#pragma once
// The ground mesh cache of a city map sector, MAP\<map>\<sector>.pln: the
// meshes the ground builder made, one per scene group, so that later loads
// read them instead of building again. Derived data: it is written through a
// temporary file and renamed into place, a folder that cannot be written
// simply gets no cache, and a cache that does not fit its file, was built
// with the other light-map setting or has another version is not used (the
// ground is then built again, which writes a new one).
//
// Layout (little-endian): light-map flag, version 3, directory size N and
// entry count M (u32 each); N + 1 directory entries of 40 bytes (group name
// in 34 bytes, group number i16, block offset i32; entry M holds only the end
// of the last block); then per entry a block of u32 1, the group name in 33
// bytes and the mesh record.
#include "engine/base/file_replace.h"
#include "engine/base/types.h"

class Plane;

struct GroundCacheEntry {
    static constexpr i32 kSize = 40;
    static constexpr i32 kNameSize = 34;
    char name[kNameSize + 1];
    i16 group_number;
    i32 offset;
};

class GroundCacheWriter {
public:
    static constexpr u32 kVersion = 3;
    GroundCacheWriter() = default;
    ~GroundCacheWriter();
    GroundCacheWriter(const GroundCacheWriter&) = delete;
    GroundCacheWriter& operator=(const GroundCacheWriter&) = delete;

    // False when the file cannot be created (a read-only map folder); the
    // caller then goes on without a cache and the other calls do nothing.
    bool begin(const char* path, bool lightmaps, i32 group_count);
    void add(const char* group_name, i32 group_number, Plane* mesh);
    // Writes the count and directory and puts the file in place.
    bool finish();
    bool is_open() const { return open; }

private:
    FileReplace replace;
    GroundCacheEntry* entries = nullptr;
    i32 directory_size = 0;
    i32 count = 0;
    bool open = false;
};

class GroundCacheReader {
public:
    GroundCacheReader() = default;
    ~GroundCacheReader();
    GroundCacheReader(const GroundCacheReader&) = delete;
    GroundCacheReader& operator=(const GroundCacheReader&) = delete;

    // Takes the image of a whole cache file (not copied; it must outlive the
    // reader). False when it is unusable: the other light-map setting, a
    // version other than 3 ("invalid pln format"), or counts and offsets that
    // do not fit the image.
    bool open(const u8* data, i32 size, bool lightmaps, const char* name);
    i32 entry_count() const { return count; }
    const GroundCacheEntry& entry(i32 i) const { return entries[i]; }
    // The mesh of entry i (0-based) as a new Plane (made with new, as scene
    // groups delete theirs), or null when its block is damaged.
    Plane* read_mesh(i32 i) const;

private:
    const u8* image = nullptr;
    i32 image_size = 0;
    GroundCacheEntry* entries = nullptr;
    i32 count = 0;
    char file_name[261] = {};
};
