#pragma once
// Ground grid files of a city map sector: the entries <sector>.gri (format 1)
// and <sector>.gr2 (format 2) of the sector's container. A grid of C x R cells
// has (C+1) x (R+1) vertex records; each record also carries the cell whose
// lower corner it is. The records are stored as run-length coded planes, one
// byte of every record per plane, column by column.
//
// The reader only decodes and checks: every plane must decode to exactly the
// grid, group and material numbers of ground cells must name a table entry,
// and ground may not sit on the last column or row. A bad file is reported
// by name and leaves no grid, so the sector simply has no ground.
#include "engine/base/types.h"

// Byte 255 starts a run: (255, n, v) stands for n copies of v, (255, 0) ends
// the plane.
constexpr u8 kGroundRunEscape = 255;

// Decodes one plane from `*in` (moved past it) into `count` bytes written
// `stride` apart. False unless the plane decodes to exactly `count` bytes (a
// plane without its end marker ends at `end`).
bool decode_ground_plane(const u8** in, const u8* end, u8* out, i32 count, i32 stride);

class GroundGrid {
public:
    static constexpr i32 kNameSize = 32;
    static constexpr i32 kRecordSize1 = 16;
    static constexpr i32 kRecordSize2 = 32;
    static constexpr i32 kMaxVertices = 1 << 20;
    // Byte positions within a record.
    enum : i32 {
        GROUND = 0,
        RED = 1,
        WEIGHT = 4,
        HEIGHT = 7,
        GROUP = 9,
        MATERIAL_1 = 11,
        MATERIAL_2 = 13,
        SUBDIVISION_1 = 15,
        LAYER_WEIGHTS = 19,  // format 2: layers 2, 3 and 4, four corners each
        SUBDIVISION_2 = 31,
    };
    // A subdivided cell's points, n = 2 (3 x 3) or n = 4 (5 x 5): red, green,
    // blue and a 16-bit height each; point p = (n + 1) i + j.
    struct Subdivision {
        i32 n;
        u8 points[25][5];
        i16 height(i32 p) const { return i16(points[p][3] | points[p][4] << 8); }
    };

    GroundGrid() = default;
    ~GroundGrid() { free(); }
    GroundGrid(const GroundGrid&) = delete;
    GroundGrid& operator=(const GroundGrid&) = delete;

    // Reads a grid file image of format 1 or 2 whose size must be `columns`
    // x `rows` (the sector's stage file). Without `with_vertices` only the
    // header, group names and materials are read. On a bad file the message
    // names `name`, nothing is kept and the answer is false.
    bool read(const u8* data, i32 size, i32 format, i32 columns, i32 rows, bool with_vertices, const char* name);
    void free();

    i32 vertex_index(i32 x, i32 y) const { return x * (rows + 1) + y; }
    const u8* record(i32 x, i32 y) const { return records + vertex_index(x, y) * record_size; }
    u8* record(i32 x, i32 y) { return records + vertex_index(x, y) * record_size; }
    i16 value16(i32 x, i32 y, i32 byte) const {
        const u8* r = record(x, y);
        return i16(r[byte] | r[byte + 1] << 8);
    }
    bool has_ground(i32 x, i32 y) const { return record(x, y)[GROUND] != 0; }
    i16 height(i32 x, i32 y) const { return value16(x, y, HEIGHT); }
    i32 group_number(i32 x, i32 y) const { return value16(x, y, GROUP); }
    u8 subdivision_code(i32 x, i32 y) const { return record(x, y)[format == 1 ? SUBDIVISION_1 : SUBDIVISION_2]; }
    // Null for a cell that is not subdivided.
    const Subdivision* subdivision(i32 x, i32 y) const;
    // Layer 1..4 (format 2) or material 1..2 (format 1): 1-based material number, 0 none.
    i32 layer_material(i32 x, i32 y, i32 layer) const { return value16(x, y, MATERIAL_1 + 2 * (layer - 1)); }
    // Empty for number 0 or a number outside the table.
    const char* material_name(i32 number) const;
    const char* group_name(i32 number) const;

    i32 format = 0;
    i32 columns = 0;
    i32 rows = 0;
    i32 texture_unit = 1;  // at least 1
    i32 group_count = 0;
    char (*group_names)[kNameSize + 1] = nullptr;
    i32 material_count = 0;
    char (*material_names)[kNameSize + 1] = nullptr;
    i32 record_size = 0;
    u8* records = nullptr;          // null when only the header was read
    i32* subdivision_of = nullptr;  // per vertex: 1-based into subdivisions, 0 none
    Subdivision* subdivisions = nullptr;
    i32 subdivision_count = 0;

private:
    bool read_body(const u8* p, const u8* end, bool with_vertices, const char** why);
    bool check_cells(const char** why);
};

// Format 2: drops the layers hidden under an opaque layer above them and the
// layers left with no weight at any corner, moving later layers down.
void tidy_ground_layers(u8* record);
