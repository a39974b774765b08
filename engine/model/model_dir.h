#pragma once
// The model directory: lets the loaders of models, animations, bones and
// sprites find a file either loose on disk or as a record of a ".RES" pack
// lying in the model folders. At start-up it walks the folders it is given,
// opens every pack there and builds one sorted table from a file key (the
// pack's folder and the record's base name, without extension) to the pack
// and record that hold each known extension. A pack stands in for the model
// files of the folder it lies in. The packs stay open for the whole run.
#include "engine/base/string_pool.h"
#include "engine/base/types.h"

class ResLX;

struct ModelDirFolder {
    static constexpr i32 kPathChars = 260;

    char path[kPathChars + 1];
    ResLX* pack;  // open container of a pack entry, else null
    u8 scan;      // a folder is searched only with this set
    u8 pack_state;
    u8 folder_state;
    u8 is_pack;
};

struct ModelDirFile {
    static constexpr i32 kExtensions = 6;

    const char* key;  // pooled: folder, backslash, base name
    u8 present[kExtensions];
    // Per extension number - 1: the pack's folder-entry index in the first
    // root (0: no pack holds it) and its 1-based record.
    i32 folder[kExtensions];
    i32 record[kExtensions];
};

struct ModelDirRoot {
    static constexpr i32 kNameChars = 256;

    i32 position;
    char name[kNameChars + 1];
    i32 file_count, file_capacity;
    ModelDirFile* files;  // sorted by key, case ignored
    i32 folder_count, folder_capacity;
    ModelDirFolder* folders;
};

class ModelDir {
public:
    static constexpr i32 kExtChars = 5;
    static constexpr i32 kMaxKey = 256;
    enum : u8 { STATE_NONE = 0, STATE_BUSY = 1, STATE_DONE = 2 };

    ModelDir() = default;
    ~ModelDir() { deinit(); }
    ModelDir(const ModelDir&) = delete;
    ModelDir& operator=(const ModelDir&) = delete;

    // The empty-named root and the six model extensions.
    void init();
    // The extension's new 1-based number; 0 when it is known already.
    i32 add_extension(const char* text);
    void add_root(const char* name);
    i32 find_root(const char* name) const;
    // Adds to the named root (null: the first).
    void add_folder(const char* path, u8 scan, const char* root_name);
    i32 add_entry(const char* path, u8 scan, i32 root, u8 is_pack);
    i32 scan(bool reset);
    // The entry of a path, or null: with an extension only when a pack
    // holds the file with that extension.
    const ModelDirFile* find(const char* path) const;
    // The open pack of folder entry `index` of the first root, or null.
    ResLX* entry_file(i32 index) const;
    // The 1-based number of the path's extension, 0 when it has none, -1
    // when the table does not know it.
    i32 extension_number(const char* path) const;
    // The pack and record holding exactly this file; false when no pack has it.
    bool locate(const char* path, ResLX** pack, i32* record) const;
    void deinit();

    u8 initialised = 0;
    i32 root_count = 0, root_capacity = 0;
    ModelDirRoot* roots = nullptr;
    i32 ext_count = 0, ext_capacity = 0;
    char (*extensions)[kExtChars + 1] = nullptr;
    StringPool keys;

private:
    void scan_entry(i32 root, i32 index);
    void scan_pack(i32 root, i32 index);
    i32 extension_of_name(const char* name) const;
};

extern ModelDir model_dir;
