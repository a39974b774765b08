// The walk-mesh file: leading records (skipped), points, polygons, links and
// the height grids. Counts and numbers in the file are checked against the
// bytes left and against their tables before anything is made of them, so a
// damaged file is refused (logged with its name) and leaves the mesh empty.
#include <cstdio>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/height_grid.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/nav/bounded_reader.h"
#include "engine/nav/path_mesh.h"

namespace {

// Reads and writes the mesh in one fixed order: skipped records, points, polygons, links, then
// heights with their detail grids. Points and polygons are stored as 1-based numbers and turned
// back into addresses on reading, so each table must be complete before the next refers to it.
// read goes on only while the reader's ok flag holds, and clears the geometry at a single exit if
// it fell. save numbers every corner first and then follows the same order, so a change of layout
// in one method needs the same change in the other.
constexpr i32 kLeadingRecordBytes = 128;
constexpr i32 kHeightsNone = 0, kHeightsOneByOne = 1, kHeightsBlock = 2;
// Plasma keeps its sizes in 16 bits.
constexpr i32 kMaxGridCells = 32767;

// w and h count cells; there is one more height than that along each axis.
Plasma* new_grid(i32 w, i32 h) {
    Plasma* p = mem_new<Plasma>();
    p->create(w, h, 0);
    return p;
}

bool read_heights_rows(BoundedReader& in, Plasma& grid) {
    // Both bounds are inclusive because heights sit on cell corners, so 8 by 8 cells take 81
    // values. Each is read as a full value and narrowed to 16 bits.
    for (i32 y = 0; y <= grid.height; y++)
        for (i32 x = 0; x <= grid.width; x++) grid.set(x, y, i16(in.value()));
    return in.ok;
}

// Two corners make one cell, the least a grid may have; the largest count accepted is 32768.
bool grid_size_ok(i32 corners) { return corners >= 2 && corners - 1 <= kMaxGridCells; }

}  // namespace

// A file that is missing or does not open returns before read, so the mesh keeps what it held.
i32 PathMesh::load(const char* file_name) {
    if (!misc.file_exists(file_name)) return 0;
    FileMem file;
    if (!file.open(file_name, true, true)) return 0;
    return read(file);
}

i32 PathMesh::read(FileMem& file) {
    // Reading expects an empty mesh; whatever it held is dropped first so a
    // refused file cannot leave half of itself mixed with older polygons.
    clear_geometry();
    BoundedReader in(file, "Walk mesh file");

    i32 leading = in.count(2);
    u8 skip[kLeadingRecordBytes];
    for (i32 i = 0; i < leading && in.ok; i++) in.block(skip, kLeadingRecordBytes);

    i32 point_total = in.ok ? in.count(12) : 0;
    if (point_total > 0) {
        if (!points) {
            points = static_cast<BlockArray*>(MEM_ALLOC_ZERO(i32(sizeof(BlockArray))));
            points->init(i32(sizeof(MeshPoint)), kPointsPerBlock);
        }
        // The mesh was just emptied, so the file's point numbers equal positions in this table,
        // which the corner lookup below relies on.
        i32 first = points->add_zeroed(point_total);
        for (i32 k = 0; k < point_total; k++) {
            MeshPoint* p = static_cast<MeshPoint*>(points->get(first + k));
            p->x = in.value();
            p->y = in.value();
            p->z = in.value();
        }
    }

    // A polygon record holds at least its nine fixed values and three corners.
    i32 polygon_total = in.ok ? in.count(12 * 4) : 0;
    if (polygon_total > 0) {
        if (!polygons) {
            polygons = static_cast<BlockArray*>(MEM_ALLOC_ZERO(i32(sizeof(BlockArray))));
            polygons->init(i32(sizeof(MeshPolygon)), kPolygonsPerBlock);
        }
        i32 first = polygons->add_zeroed(polygon_total);
        std::vector<MeshPoint*> corners;
        for (i32 k = 0; k < polygon_total && in.ok; k++) {
            MeshPolygon* poly = static_cast<MeshPolygon*>(polygons->get(first + k));
            poly->id = first + k;
            poly->mesh = this;
            u32 source = u32(in.value());
            poly->height_source = source == 1 ? 1 : 0;
            for (i32& b : poly->bounds) b = in.value();
            in.value();  // reserved
            i32 n = in.count(4);
            if (in.ok && n < 3) in.fail("a polygon has fewer than three corners");
            corners.resize(size_t(n));
            for (i32 c = 0; c < n && in.ok; c++) {
                i32 number = in.value();
                if (number < 1 || number > point_total) {
                    in.fail("a polygon corner names no point");
                    break;
                }
                corners[size_t(c)] = static_cast<MeshPoint*>(points->get(number));
            }
            if (in.ok) poly->set_vertices(corners.data(), n, 1);
        }
    }

    // Links come after all polygons because they may name one with a higher number. Each takes
    // four values, 16 bytes.
    i32 link_total = in.ok ? in.count(16) : 0;
    for (i32 k = 0; k < link_total && in.ok; k++) {
        i32 from = in.value(), edge = in.value(), to = in.value(), back = in.value();
        if (!in.ok) break;
        MeshPolygon* p = polygon(from);
        MeshPolygon* q = polygon(to);
        // back may be 0, which marks a one-way link, while edge has to name a real edge of the
        // first polygon.
        if (!p || !q || edge < 1 || edge > p->vertex_count || back < 0 || back > q->vertex_count) {
            in.fail("a link names no polygon or edge");
            break;
        }
        p->link(edge, q, back);
    }

    i32 mode = in.ok ? in.value() : kHeightsNone;
    if (in.ok && mode != kHeightsNone) {
        in.value();  // x origin
        in.value();  // y origin
        i32 wide = in.value(), deep = in.value();
        cell_width = in.value();
        cell_depth = in.value();
        if (in.ok && (!grid_size_ok(wide) || !grid_size_ok(deep) || cell_width <= 0 || cell_depth <= 0))
            in.fail("the height grid has no cells or no cell size");
        // The heights are checked against the bytes left before the grid is
        // made, so a damaged size cannot ask for more memory than the file
        // could fill.
        const i64 heights = i64(wide) * deep;
        // Both sizes can reach 32768, and 32768 * 32768 * 4 does not fit 32 bits, hence the 64-bit
        // product. Heights one by one take four bytes each, in a block two.
        if (in.ok && mode == kHeightsOneByOne && heights * 4 > in.left()) in.fail("the heights are cut off");
        if (in.ok && mode == kHeightsBlock && !in.block_fits(heights * 2))
            in.fail("the height block is cut off or of another size");
        if (in.ok && mode != kHeightsOneByOne && mode != kHeightsBlock) in.fail("the height mode is unknown");
        if (in.ok) {
            height_grid = new_grid(wide - 1, deep - 1);
            if (mode == kHeightsOneByOne)
                read_heights_rows(in, *height_grid);
            else
                in.block(height_grid->points, i32(heights * 2));
        }
        // The least a detail grid takes is six values and four heights, for a single cell.
        i32 details = in.ok ? in.count(6 * 4 + 4 * 4) : 0;
        if (details > 0) {
            const i32 cells = i32(height_grid->width) * height_grid->height;
            // One pointer per cell of the height grid, row by row; null means that the cell has no
            // detail grid.
            detail_grids = static_cast<Plasma**>(MEM_ALLOC_ZERO(i32(sizeof(Plasma*)) * cells));
            for (i32 k = 0; k < details && in.ok; k++) {
                i32 ox = in.value(), oy = in.value(), w = in.value(), h = in.value();
                in.value();
                in.value();
                if (!in.ok) break;
                i32 cx = ox / cell_width, cy = oy / cell_depth;
                // The sign is tested on the origin, not on the cell, because -10 / 64 truncates to
                // 0 and would pass as the first cell. An origin of 130 gives cell 2.
                if (ox < 0 || oy < 0 || cx >= height_grid->width || cy >= height_grid->height) {
                    in.fail("a detail grid lies outside the height grid");
                    break;
                }
                if (!grid_size_ok(w) || !grid_size_ok(h) || i64(w) * h * 4 > in.left()) {
                    in.fail("a detail grid has no cells or is cut off");
                    break;
                }
                Plasma*& slot = detail_grids[cy * height_grid->width + cx];
                // A second grid for the same cell replaces the first. slot is a reference, so the
                // new grid lands in the table itself.
                if (slot) {
                    mem_delete(slot);
                }
                slot = new_grid(w - 1, h - 1);
                read_heights_rows(in, *slot);
            }
        }
    }

    if (!in.ok) {
        clear_geometry();
        return 0;
    }
    number_components();
    return 1;
}

i32 PathMesh::save(const char* file_name) {
    File file;
    file.create(file_name, true, true);

    // Points are numbered as they stand; a corner that is no mesh point (an
    // outline corner of the construction) is written as an extra point after
    // them, so that every polygon of the file names a point that exists.
    std::unordered_map<const MeshPoint*, i32> number;
    std::vector<const MeshPoint*> extra;
    const i32 point_total = point_count();
    for (i32 n = 1; n <= point_total; n++) number.emplace(static_cast<const MeshPoint*>(points->get(n)), n);
    const i32 polygon_total = polygon_count();
    for (i32 i = 1; i <= polygon_total; i++) {
        const MeshPolygon* p = polygon(i);
        // emplace tells whether the corner is new, so one shared by several polygons is added
        // once. With 10 points, the first two extra corners become 11 and 12, and reading the file
        // makes them ordinary points.
        for (i32 c = 0; c < p->vertex_count; c++)
            if (number.emplace(p->vertices[c], point_total + i32(extra.size()) + 1).second)
                extra.push_back(p->vertices[c]);
    }

    file.write_long(0);  // no leading records
    file.write_long(point_total + i32(extra.size()));
    auto write_point = [&](const MeshPoint* p) {
        file.write_long(p->x);
        file.write_long(p->y);
        file.write_long(p->z);
    };
    for (i32 n = 1; n <= point_total; n++) write_point(static_cast<const MeshPoint*>(points->get(n)));
    for (const MeshPoint* p : extra) write_point(p);

    file.write_long(polygon_total);
    for (i32 i = 1; i <= polygon_total; i++) {
        const MeshPolygon* p = polygon(i);
        file.write_long(i32(p->height_source));
        for (i32 b : p->bounds) file.write_long(b);
        file.write_long(0);  // reserved
        file.write_long(p->vertex_count);
        for (i32 c = 0; c < p->vertex_count; c++) file.write_long(number[p->vertices[c]]);
    }

    // Every mutual pair once, from its lower-numbered polygon; one-way links
    // with back edge 0.
    i32 links = 0;
    // The count stands before the records, so the first pass counts and the second writes. Both go
    // through the same skips, which keeps count and records in step.
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1) file.write_long(links);
        for (i32 i = 1; i <= polygon_total; i++) {
            const MeshPolygon* p = polygon(i);
            for (i32 j = 1; j <= p->vertex_count; j++) {
                const MeshPolygon* q = p->neighbours[j - 1];
                if (!q) continue;
                i32 back = q->edge_to(p);
                // For a mutual pair 2 and 5 the link is written at i = 2 and skipped at i = 5.
                // With back at 0 the other polygon has no link to p, so its turn would not record
                // this one.
                if (back != 0 && q->id < i) continue;
                if (pass == 0) {
                    links++;
                } else {
                    file.write_long(i);
                    file.write_long(j);
                    file.write_long(q->id);
                    file.write_long(back);
                }
            }
        }
    }

    // Without a height grid the file ends at the mode, and read looks for nothing after it.
    if (!height_grid) {
        file.write_long(kHeightsNone);
        file.close();
        return 1;
    }
    const i32 w = height_grid->width, h = height_grid->height;
    file.write_long(kHeightsBlock);
    for (i32 v : {0, 0, w + 1, h + 1, cell_width, cell_depth}) file.write_long(v);
    // Two bytes per corner: 64 by 64 cells give 65 * 65 * 2 = 8450 bytes.
    file.write(height_grid->points, (w + 1) * (h + 1) * 2);
    i32 details = 0;
    if (detail_grids)
        for (i32 k = 0; k < w * h; k++) details += detail_grids[k] ? 1 : 0;
    file.write_long(details);
    // A count of 0 also keeps the loop away from detail_grids, which may be null.
    for (i32 cy = 0; cy < h && details; cy++)
        for (i32 cx = 0; cx < w; cx++) {
            const Plasma* d = detail_grids[cy * w + cx];
            if (!d) continue;
            // Origins are multiples of the cell size, so the division in read returns the same
            // cell: 2 * 64 / 64 = 2. The last two values, the spacing of the heights, are skipped
            // there.
            for (i32 v : {cx * cell_width, cy * cell_depth, d->width + 1, d->height + 1, cell_width / d->width,
                          cell_depth / d->height})
                file.write_long(v);
            // Row by row with x running fastest, the order read_heights_rows expects.
            for (i32 y = 0; y <= d->height; y++)
                for (i32 x = 0; x <= d->width; x++) file.write_long(d->get(x, y));
        }
    file.close();
    return 1;
}
