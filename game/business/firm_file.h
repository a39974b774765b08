#pragma once
// Firm layout files FIRM\*.FRM: a furnished restaurant in one file, its rooms
// with their floor and wall textures, each storey's textures, and the item
// sets and items standing on each storey. The list is scanned at start-up
// and keeps only the headers; a layout is read again from its file each
// time it furnishes a firm. A layout written for a deeper building of the
// same kind is shifted down by eight cells per step of the building's depth.
//
// The body never reads past its file: a body cut short, or a count that the
// bytes left cannot hold, applies nothing further and names the file; rooms,
// sets and items that would lie outside their storey are skipped with a
// message, like names missing from the tables.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class File;
class Firm;

struct FirmFile {
    static constexpr i16 kNewestVersion = 3;
    static constexpr i32 kPathLen = 261;
    static constexpr i32 kModelNameLen = 33;

    i16 index;
    i16 version;
    i16 has_body;
    char path[kPathLen];
    i16 floor_count;
    i16 main_floor_index;
    char model_name[kModelNameLen];
    i16 model_size_a;
    i16 model_size_b;

    // Reads the header from the file's current position. A file that does
    // not begin with "Firm" ends the program ("Invalid FirmFile"); a header
    // cut short after its magic is kept without a body, with a message.
    void read_header(File& file);
    // The same over the first `size` bytes of a file image; the header's
    // length in bytes.
    i32 read_header_image(const u8* data, i32 size);
    // Reads the file at `path` again and applies its body onto the firm.
    void apply(Firm& firm);
    // Applies the body of a whole file image (header included) onto the firm.
    void apply_image(Firm& firm, const u8* data, i32 size);
    // Version 3 from the firm's floors, rooms, sets and items, written at
    // `path` (the folder FIRM\ is made when missing) through a temporary
    // file; false, with nothing replaced, when it could not be written.
    bool save_from_firm(Firm& firm);
};

class FirmFileArray {
public:
    FirmFileArray() { files.init(i32(sizeof(FirmFile*)), kGrowStep, 0); }
    ~FirmFileArray() { deinit(); }
    FirmFileArray(const FirmFileArray&) = delete;
    FirmFileArray& operator=(const FirmFileArray&) = delete;

    // Lists every FIRM\*.FRM again, reading their headers.
    void load();
    void deinit();
    // A record for the open file (read from it) or, without one, a zeroed
    // record named `path`; its 1-based index.
    i16 add(File* file, const char* path);
    void remove(i32 i);
    FirmFile* get(i32 i) const;
    i32 count() const { return files.count; }
    // The last record whose base name (after its folder, before its
    // extension) equals the name's, letter case ignored; 0 when none.
    i16 find_file(const char* name) const;

    DynArray files;

private:
    static constexpr i32 kGrowStep = 10;
};

extern FirmFileArray firm_file_array;
