/*
 * Decodes a ground grid image into vertex records and name tables, and refuses it as a whole if a
 * part does not fit. GroundGrid::read skips the format 2 header, read_body unpacks the tables,
 * record planes and subdivisions in file order, and check_cells then tests the numbers that ground
 * cells use. Each step moves one shared read position forward, so the order of reads is the file
 * layout. A failing step leaves its reason in `why`, and read reports it and frees everything.
 */
#include "game/city/ground_grid.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"

namespace {

constexpr i32 kFormat2MinHeader = 10;
constexpr i32 kMaterialEntrySize = 64;  // a name and 32 bytes nobody reads
constexpr i32 kSubdivisionPlanes = 5;
constexpr i32 kLayers = 4;

// Moves the position only on success; with fewer than 4 bytes left both position and output stay
// untouched.
bool take_i32(const u8** p, const u8* end, i32* out) {
    if (end - *p < 4) return false;
    const u8* b = *p;
    *out = i32(get32(b));
    *p += 4;
    return true;
}

// A name field of `width` bytes, of which the first 32 characters count.
void take_name(const u8** p, char* out, i32 width) {
    std::memcpy(out, *p, GroundGrid::kNameSize);
    out[GroundGrid::kNameSize] = 0;
    *p += width;
}

}  // namespace

// Bytes other than 255 stand for themselves, so a literal 255 has to be stored as a run, (255, 1,
// 255). With count 4, the bytes 7, 255, 3, 9, 255, 0 decode to 7, 9, 9, 9. The position is moved
// even on failure, to where decoding stopped.
bool decode_ground_plane(const u8** in, const u8* end, u8* out, i32 count, i32 stride) {
    const u8* p = *in;
    i32 n = 0;
    bool ok = true;
    while (p < end) {
        const u8 b = *p++;
        if (b != kGroundRunEscape) {
            if (n >= count) {
                ok = false;
                break;
            }
            out[i64(n++) * stride] = b;
            continue;
        }
        if (p >= end) break;
        const u8 run = *p++;
        if (run == 0) {
            *in = p;
            return n == count;
        }
        // Compared with the room left before anything is written, so an overlong run does not
        // reach past the output.
        if (p >= end || run > count - n) {
            ok = false;
            break;
        }
        const u8 value = *p++;
        for (i32 i = 0; i < run; ++i) out[i64(n++) * stride] = value;
    }
    *in = p;
    return ok && n == count;
}

// Works out real weights per corner, clears those hidden under a full weight, drops layers left
// with none, and writes the rest back without gaps. Example: materials 5 and 8 with stored layer 2
// bytes 0, 0, 0, 0 mean that 8 has weight 255 at each corner; 5 is dropped, 8 becomes layer 1, and
// the layer 2 bytes become 255.
void tidy_ground_layers(u8* r) {
    auto material = [r](i32 layer) {
        return i32(r[GroundGrid::MATERIAL_1 + 2 * layer] | r[GroundGrid::MATERIAL_1 + 2 * layer + 1] << 8);
    };
    // Layers 0..3 here are layers 1..4; a layer counts only when the one below it does.
    i32 present = 1;
    while (present < kLayers && material(present) != 0) ++present;
    i32 numbers[kLayers];
    u8 weights[kLayers][4];
    for (i32 l = 0; l < kLayers; ++l) numbers[l] = l < present ? material(l) : 0;
    for (i32 c = 0; c < 4; ++c) {
        weights[0][c] = 255;
        // Layer 2 is stored inverted, 0 for fully covering and 255 for absent, while layers 3 and
        // 4 are stored directly.
        weights[1][c] = present > 1 ? u8(255 - r[GroundGrid::LAYER_WEIGHTS + c]) : 0;
        weights[2][c] = present > 2 ? r[GroundGrid::LAYER_WEIGHTS + 4 + c] : 0;
        weights[3][c] = present > 3 ? r[GroundGrid::LAYER_WEIGHTS + 8 + c] : 0;
        // Searches from the top down: the highest layer with 255 at this corner hides all below
        // it, so the search can stop there.
        for (i32 l = present - 1; l > 0; --l) {
            if (weights[l][c] != 255) continue;
            for (i32 lower = 0; lower < l; ++lower) weights[lower][c] = 0;
            break;
        }
    }
    i32 kept = 0;
    for (i32 l = 0; l < present; ++l) {
        // A layer must be weightless at all four corners to go; one that shows at a single corner
        // stays.
        if (!(weights[l][0] | weights[l][1] | weights[l][2] | weights[l][3])) continue;
        numbers[kept] = numbers[l];
        std::memcpy(weights[kept], weights[l], 4);
        ++kept;
    }
    // When no layer is dropped the record stays as it was, including weights cleared above only in
    // the local copy.
    if (kept == present) return;
    for (i32 l = 0; l < kLayers; ++l) {
        const i32 number = l < kept ? numbers[l] : 0;
        r[GroundGrid::MATERIAL_1 + 2 * l] = u8(number);
        r[GroundGrid::MATERIAL_1 + 2 * l + 1] = u8(number >> 8);
    }
    // The lowest layer has no stored weight. It counts as 255, so only the layers above it are
    // written back.
    for (i32 c = 0; c < 4; ++c) {
        r[GroundGrid::LAYER_WEIGHTS + c] = kept > 1 ? u8(255 - weights[1][c]) : 255;
        r[GroundGrid::LAYER_WEIGHTS + 4 + c] = kept > 2 ? weights[2][c] : 0;
        r[GroundGrid::LAYER_WEIGHTS + 8 + c] = kept > 3 ? weights[3][c] : 0;
    }
}

bool GroundGrid::read(const u8* data, i32 size, i32 file_format, i32 want_columns, i32 want_rows, bool with_vertices,
                      const char* name) {
    free();
    const u8* p = data;
    const u8* end = data + (size > 0 ? size : 0);
    const char* why = nullptr;
    format = file_format;
    if (format == 2) {
        if (end - p < kFormat2MinHeader) {
            why = "header cut short";
        } else {
            // The first two bytes give the header's own length; the grid data starts after that
            // many bytes.
            const i32 header = get16(p);
            if (header < kFormat2MinHeader || header > end - p)
                why = "bad header size";
            else
                p += header;
        }
    } else if (format != 1) {
        why = "unknown format";
    }
    if (!why && !read_body(p, end, with_vertices, &why)) {
        if (!why) why = "file cut short";
    }
    if (!why && (columns != want_columns || rows != want_rows)) why = "size differs from the stage file";
    if (!why && with_vertices) check_cells(&why);
    if (!why) return true;
    error.message("Bad ground grid %s: %s.", name ? name : "", why);
    free();
    return false;
}

bool GroundGrid::read_body(const u8* p, const u8* end, bool with_vertices, const char** why) {
    if (!take_i32(&p, end, &columns) || !take_i32(&p, end, &rows) || !take_i32(&p, end, &texture_unit)) return false;
    if (texture_unit < 1) texture_unit = 1;
    // Multiplied in 64 bits so that huge sizes cannot wrap. 1023 x 1023 cells give exactly 1 << 20
    // vertices and still pass.
    if (columns < 1 || rows < 1 || (i64(columns) + 1) * (i64(rows) + 1) > kMaxVertices) {
        *why = "bad grid size";
        return false;
    }
    if (!take_i32(&p, end, &group_count)) return false;
    // Bounding the count by the bytes left limits the allocation and covers the reads of take_name
    // below.
    if (group_count < 0 || group_count > (end - p) / kNameSize) {
        *why = "bad group count";
        return false;
    }
    group_names = static_cast<char(*)[kNameSize + 1]>(MEM_ALLOC_ZERO(sizeof(*group_names) * (group_count + 1)));
    for (i32 i = 0; i < group_count; ++i) take_name(&p, group_names[i], kNameSize);
    if (!take_i32(&p, end, &material_count)) return false;
    if (material_count < 0 || material_count > (end - p) / kMaterialEntrySize) {
        *why = "bad material count";
        return false;
    }
    material_names =
        static_cast<char(*)[kNameSize + 1]>(MEM_ALLOC_ZERO(sizeof(*material_names) * (material_count + 1)));
    for (i32 i = 0; i < material_count; ++i) take_name(&p, material_names[i], kMaterialEntrySize);
    if (!with_vertices) return true;

    record_size = format == 1 ? kRecordSize1 : kRecordSize2;
    const i32 vertices = i32((i64(columns) + 1) * (i64(rows) + 1));
    records = static_cast<u8*>(MEM_ALLOC_ZERO(size_t(vertices) * record_size));
    // Plane p holds byte p of every record, so it is spread out with the record size as stride. In
    // format 1, byte p of vertex v lands at v * 16 + p.
    for (i32 plane = 0; plane < record_size; ++plane) {
        if (!decode_ground_plane(&p, end, records + plane, vertices, record_size)) {
            *why = "vertex plane does not fit the grid";
            return false;
        }
    }
    subdivision_of = static_cast<i32*>(MEM_ALLOC_ZERO(sizeof(i32) * size_t(vertices)));
    const i32 code_byte = format == 1 ? SUBDIVISION_1 : SUBDIVISION_2;
    i32 wanted = 0;
    // Counts first, so that the subdivisions are allocated once at their exact number.
    for (i32 v = 0; v < vertices; ++v) {
        const u8 code = records[i64(v) * record_size + code_byte];
        if (code > 2) {
            *why = "bad subdivision code";
            return false;
        }
        wanted += code != 0;
    }
    if (wanted) subdivisions = static_cast<Subdivision*>(MEM_ALLOC_ZERO(sizeof(Subdivision) * size_t(wanted)));
    for (i32 v = 0; v < vertices; ++v) {
        u8* r = records + i64(v) * record_size;
        if (r[code_byte]) {
            Subdivision& s = subdivisions[subdivision_count++];
            // Code 1 gives n = 2 with 9 points, code 2 gives n = 4 with 25.
            s.n = r[code_byte] == 1 ? 2 : 4;
            const i32 points = (s.n + 1) * (s.n + 1);
            for (i32 m = 0; m < kSubdivisionPlanes; ++m) {
                if (!decode_ground_plane(&p, end, &s.points[0][m], points, kSubdivisionPlanes)) {
                    *why = "subdivision plane does not fit its cell";
                    return false;
                }
            }
            // Stored after the increment and therefore 1-based; 0 remains free for "not
            // subdivided".
            subdivision_of[v] = subdivision_count;
        }
        // Runs before check_cells, so the material number of a dropped layer is not checked. The
        // subdivision code at byte 31 is outside the bytes it rewrites.
        if (format == 2) tidy_ground_layers(r);
    }
    return true;
}

bool GroundGrid::check_cells(const char** why) {
    const i32 layers = format == 1 ? 2 : kLayers;
    for (i32 x = 0; x <= columns; ++x) {
        for (i32 y = 0; y <= rows; ++y) {
            if (!has_ground(x, y)) continue;
            // A cell needs the vertices at x + 1 and y + 1, which the last column and row do not
            // have.
            if (x == columns || y == rows) {
                *why = "ground on the last column or row";
                return false;
            }
            const i32 group = group_number(x, y);
            // Group 0 is allowed and means the default scene group. A stored value from 0x8000 up
            // reads as negative and is refused.
            if (group < 0 || group > group_count) {
                *why = "bad scene group number";
                return false;
            }
            for (i32 layer = 1; layer <= layers; ++layer) {
                const i32 m = layer_material(x, y, layer);
                // Layer 1 must have a material, while 0 in a higher layer means that it is absent.
                if (m < (layer == 1 ? 1 : 0) || m > material_count) {
                    *why = "bad material number";
                    return false;
                }
            }
        }
    }
    return true;
}

const GroundGrid::Subdivision* GroundGrid::subdivision(i32 x, i32 y) const {
    if (!subdivision_of) return nullptr;
    const i32 n = subdivision_of[vertex_index(x, y)];
    return n ? &subdivisions[n - 1] : nullptr;
}

const char* GroundGrid::material_name(i32 number) const {
    return number >= 1 && number <= material_count ? material_names[number - 1] : "";
}

const char* GroundGrid::group_name(i32 number) const {
    return number >= 1 && number <= group_count ? group_names[number - 1] : "";
}

// Resets pointers and counts as well, so it can be called repeatedly and read can start over on
// the same object.
void GroundGrid::free() {
    if (group_names) MEM_DEL(group_names);
    if (material_names) MEM_DEL(material_names);
    if (records) MEM_DEL(records);
    if (subdivision_of) MEM_DEL(subdivision_of);
    if (subdivisions) MEM_DEL(subdivisions);
    group_names = nullptr;
    material_names = nullptr;
    records = nullptr;
    subdivision_of = nullptr;
    subdivisions = nullptr;
    format = columns = rows = group_count = material_count = record_size = subdivision_count = 0;
    texture_unit = 1;
}
