#pragma once
// Turns a bare texture name ("POPUPWIN", "INTERFACE\\BUTTON") into a file or
// a container record. The index of the registered folders (and of the .RES
// containers found below recursing ones) is built once; among files of one
// name the lowest-ranked folder wins, then the earliest registered
// extension, and any container record wins over loose files. Lazy folders
// are never indexed and only searched when a lookup asks for it.
#include "engine/base/types.h"

class ResLX;

struct TexDirExtension {
    char text[6];  // with its dot, e.g. ".DDS"
    u16 mask;
};

struct TexDirFolder {
    char path[260];  // no trailing backslash
    ResLX* container;
    u8 recurse;
    u8 file_scan;  // 0 not scanned, 1 scanning, 2 done
    u8 sub_scan;
    u8 lazy;
    u8 is_container;
};

struct TexDirFile {
    char name[65];  // without extension
    i16 mask;       // extension bits present in the winning folder
    i32 folder;
    i32 record;  // 1-based container record
};

// Key of `TextureDirectory::compare_name_and_record`.
struct TexDirKey {
    const char* name;
    i32 number;
};

struct TexDirGroup {
    i32 index;
    char name[65];
    i32 file_count, file_capacity;
    TexDirFile* files;
    i32 record_count, record_capacity;
    TexDirFile* records;
    i32 folder_count, folder_capacity;
    TexDirFolder* folders;
};

class TextureDirectory {
public:
    TextureDirectory();
    ~TextureDirectory();

    void init();
    void deinit();
    // 1-based index, 0 when already present.
    i32 add_extension(const char* extension);
    i32 add_group(const char* name);
    // group_name null for the default group.
    i32 add_folder(const char* path, bool recurse, const char* group_name, bool lazy);
    i32 add_folder_entry(const char* path, bool recurse, i32 group, bool lazy, bool is_container);
    void build(bool reset);
    // A path in a buffer shared by every call, or null. For a container
    // record the container's path, with the record and container written.
    const char* find(const char* name, i32* record, ResLX** container, bool lazy_search);
    i32 find_group(const char* name);

    void scan_folder(i32 group, i32 folder);
    void scan_container(i32 group, i32 folder);
    const char* search_folder(const char* name, const char* folder_path, bool recurse);

    // Key {name, number} against a file entry: the names without regard to
    // letter case, then 1 when the number is below the entry's record.
    static int compare_name_and_record(const void* key, const void* entry);

    u32 initialised = 0;
    i32 group_count = 0, group_capacity = 0;
    TexDirGroup* groups = nullptr;
    i32 extension_count = 0, extension_capacity = 0;
    TexDirExtension* extensions = nullptr;

private:
    // Bit of a registered extension (text without the dot allowed), 0 when none.
    u16 extension_bit(const char* extension) const;
    const char* first_extension(i32 mask) const;
    void insert_file(TexDirGroup* g, bool records, const char* name, u16 bit, i32 folder, i32 record);
    const char* search_folder_path(const char* name, const char* folder_path, bool recurse);

    char found_path[260]{};
};

extern TextureDirectory texture_directory;
