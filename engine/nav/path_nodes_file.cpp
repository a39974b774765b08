// The path graph's record, kept in the road cache and in saved games: the
// nodes, then the links, each field a block of its own (with its u16 length
// in record-header mode) or a plain 32-bit value. It keeps what the road
// pieces built and what traffic changed since (pass states, occupants), not
// the tree, the search state or the nodes' extra records.
//
// Loading reads outside data: counts are checked against the bytes left, a
// cut record or a link end naming no node fails the load (logged with the
// source's name), and the caller drops the half-filled graph.

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/nav/bounded_reader.h"
#include "engine/nav/path_nodes.h"

namespace {

// Entry sizes without block headers. Framed, a block may hold fewer bytes
// than its field (the reader fits it), so the least an entry can take is a
// 2-byte length and one byte per block, and 4 bytes per 32-bit value.
constexpr i32 kNodeEntryBytes = 30, kNodeEntryBlocks = 6, kNodeEntryValues = 1;
constexpr i32 kLinkEntryBytes = 28, kLinkEntryBlocks = 7, kLinkEntryValues = 3;
constexpr i32 kLeastFramedBlock = 3;

i64 least_entry_bytes(bool framed, i32 bytes, i32 blocks, i32 values) {
    return framed ? i64(blocks) * kLeastFramedBlock + i64(values) * 4 : bytes;
}

template <i32 N>
bool write_block(File& file, const u8 (&bytes)[N]) {
    return file.write(bytes, N);
}

bool write_u32(File& file, u32 v) {
    u8 b[4];
    put32(b, v);
    return write_block(file, b);
}

bool write_u8(File& file, u8 v) {
    const u8 b[1] = {v};
    return write_block(file, b);
}

bool write_float(File& file, float f) {
    u8 b[4];
    put_f32(b, f);
    return write_block(file, b);
}

}  // namespace

i32 PathNodes::save(File& file) const {
    file.write_long(node_count());
    for (i32 n = 1; n <= node_count(); n++) {
        const PathNode* node = get_node(n);
        write_u32(file, u32(node->id));
        write_u8(file, u8(node->node_type));
        u8 position[12];
        put_f32(position, node->position.x);
        put_f32(position + 4, node->position.y);
        put_f32(position + 8, node->position.z);
        write_block(file, position);
        write_float(file, node->radius);
        write_u8(file, node->node_set);
        file.write_long(node->spawn());
        u8 roads[4];
        put16(roads, u16(node->road_ids[0]));
        put16(roads + 2, u16(node->road_ids[1]));
        write_block(file, roads);
    }
    file.write_long(link_count());
    for (i32 n = 1; n <= link_count(); n++) {
        const PathLink* link = get_link(n);
        file.write_long(link->id);
        file.write_long(link->node_a->id);
        file.write_long(link->node_b->id);
        write_float(file, link->length);
        write_float(file, link->width);
        write_u8(file, link->pass_state);
        write_u8(file, u8(link->light_group));
        write_u32(file, u32(link->junction_key));
        write_u8(file, link->junction_sets);
        write_u8(file, link->occupants);
    }
    return 1;
}

i32 PathNodes::save_file(const char* file_name) const {
    File file;
    if (!file.create(file_name, true, false)) return 0;
    save(file);
    file.close();
    return 1;
}

i32 PathNodes::load(FileMem& source) {
    BoundedReader in(source, "Path graph record");
    const bool framed = source.record_header != 0;
    auto read_u8 = [&in]() {
        u8 b[1] = {0};
        in.block(b, 1);
        return b[0];
    };
    auto read_u32 = [&in]() {
        u8 b[4] = {};
        in.block(b, 4);
        return get32(b);
    };
    auto read_float = [&in]() {
        u8 b[4] = {};
        in.block(b, 4);
        return get_f32(b);
    };

    const i32 node_total = in.count(least_entry_bytes(framed, kNodeEntryBytes, kNodeEntryBlocks, kNodeEntryValues));
    for (i32 k = 0; k < node_total && in.ok; k++) {
        PathNode* node = get_node(add_node());
        if (!node) return in.fail("the graph was never initialised");
        read_u32();  // the stored id: nodes take the next ids in order
        node->node_type = i8(read_u8());
        u8 position[12] = {};
        in.block(position, 12);
        node->position = {get_f32(position), get_f32(position + 4), get_f32(position + 8)};
        node->radius = read_float();
        node->node_set = read_u8();
        node->spawn_key = static_cast<i32*>(MEM_ALLOC(4));
        *node->spawn_key = in.value();
        u8 roads[4] = {};
        in.block(roads, 4);
        node->road_ids[0] = i16(get16(roads));
        node->road_ids[1] = i16(get16(roads + 2));
        node->bounds.set_point(&node->position);
        const D3DXVECTOR3 r(node->radius, node->radius, node->radius);
        node->bounds.min = D3DXVECTOR3(node->bounds.min) - r;
        node->bounds.max = D3DXVECTOR3(node->bounds.max) + r;
    }

    const i32 link_total =
        in.ok ? in.count(least_entry_bytes(framed, kLinkEntryBytes, kLinkEntryBlocks, kLinkEntryValues)) : 0;
    for (i32 k = 0; k < link_total && in.ok; k++) {
        in.value();  // the stored id
        PathNode* a = get_node(in.value());
        PathNode* b = get_node(in.value());
        if (!in.ok) break;
        if (!a || !b) return in.fail("a link names a node the record does not hold");
        if (a->link_count > kMaxNodeLinks - 2 || b->link_count > kMaxNodeLinks - 2)
            return in.fail("a node has more links than it can hold");
        PathLink* link = get_link(add_link(a, b));
        if (!link) return in.fail("the graph was never initialised");
        link->length = read_float();
        link->width = read_float();
        link->pass_state = read_u8();
        link->light_group = i8(read_u8());
        link->junction_key = i32(read_u32());
        link->junction_sets = read_u8();
        link->occupants = read_u8();
    }
    return in.ok ? 1 : 0;
}
