/*
 * Serialises a path graph either as a binary record or as text blocks. For the record,
 * write_path_record feeds each field to a RecordOut, which appends it to one growing string and
 * decides whether a length goes in front. write_path_text builds its lines directly and formats
 * floats through num. Both write nodes before links and take ids, link ends and declared counts as
 * given, without checking them against each other.
 */
#include "tools/datagen/path_graph_writer.h"

#include <cstdio>

#include "tools/datagen/bytes.h"

namespace datagen {
namespace {

// Byte sink for the record form. The block methods put a length before their data when framed is
// set; value never does, so choosing between them for a field is part of the layout.
class RecordOut {
public:
    explicit RecordOut(bool framed_) : framed(framed_) {}

    void value(int v) { put_i32(out, v); }
    void block_i32(int v) {
        frame(4);
        put_i32(out, v);
    }
    void block_u8(int v) {
        frame(1);
        put_u8(out, unsigned(v));
    }
    void block_f32(float f) {
        frame(4);
        put_f32(out, f);
    }
    // The three floats share one block, so the length is 12 and appears once.
    void block_position(const std::array<float, 3>& p) {
        frame(12);
        for (float f : p) put_f32(out, f);
    }
    // Both road ids go out as 16-bit values in a single 4-byte block.
    void block_roads(const int (&roads)[2]) {
        frame(4);
        put_u16(out, unsigned(roads[0]));
        put_u16(out, unsigned(roads[1]));
    }

    std::string out;

private:
    // Must run before the data it measures, with exactly the number of bytes that follows.
    void frame(unsigned size) {
        if (framed) put_u16(out, size);
    }
    bool framed;
};

// Enough digits that every float reads back as itself.
std::string num(float f) {
    char buffer[32];
    // Nine significant digits identify any float: 0.1f is written as 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", double(f));
    return buffer;
}

}  // namespace

// Field order and the choice of value or block must match the reader, since nothing in the data
// names a field. A node takes 30 bytes, or 42 with its six lengths; a link takes 28, or 42 with
// its seven.
std::string write_path_record(const PathRecord& record, bool record_header) {
    RecordOut o(record_header);
    o.value(int(record.nodes.size()));
    for (const PathRecordNode& n : record.nodes) {
        o.block_i32(n.id);
        o.block_u8(n.node_type);
        o.block_position(n.position);
        o.block_f32(n.radius);
        o.block_u8(n.node_set);
        o.value(n.spawn_key);
        o.block_roads(n.road_ids);
    }
    o.value(int(record.links.size()));
    for (const PathRecordLink& l : record.links) {
        o.value(l.id);
        o.value(l.node_a);
        o.value(l.node_b);
        o.block_f32(l.length);
        o.block_f32(l.width);
        o.block_u8(l.pass_state);
        o.block_u8(l.light_group);
        o.block_i32(l.junction_key);
        o.block_u8(l.junction_sets);
        o.block_u8(l.occupants);
    }
    return o.out;
}

std::string write_path_text(const PathText& text) {
    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    if (text.header) {
        line("Path {");
        line("  Nodes = " + std::to_string(text.nodes.size()));
        line("  Links = " + std::to_string(text.links.size()));
        line("} EndPath");
    }
    for (const PathTextNode& n : text.nodes) {
        line("CreatePathNode {");
        line("  X = " + num(n.position[0]));
        line("  Y = " + num(n.position[1]));
        line("  Z = " + num(n.position[2]));
        line("  Radius = " + num(n.radius));
        // The declared count comes from the node itself, not from counting the links that end
        // there.
        line("  Links = " + std::to_string(n.declared_links));
        if (!n.spawn_type.empty()) line("  SpawnType = " + n.spawn_type + " 0 0");
        if (!n.node_type.empty()) line("  NodeType = " + n.node_type);
        if (n.forced_radius) line("  ForcedRadius = " + num(*n.forced_radius));
        if (n.node_set) line("  NodeSet = " + std::to_string(*n.node_set));
        if (!n.extra_code.empty()) line("  ExtraCode = " + n.extra_code);
        // The heading is nested here, so without a position it is dropped.
        if (n.extra_position) {
            line("  ExtraPosX = " + num((*n.extra_position)[0]));
            line("  ExtraPosY = " + num((*n.extra_position)[1]));
            line("  ExtraPosZ = " + num((*n.extra_position)[2]));
            if (n.extra_heading) line("  ExtraHdir = " + num(*n.extra_heading));
        }
        line("}");
    }
    for (const PathTextLink& l : text.links) {
        line("CreatePathLink {");
        line("  From = " + std::to_string(l.node_a));
        line("  To = " + std::to_string(l.node_b));
        line("  Length = " + num(l.length));
        line("  Width = " + num(l.width));
        if (l.extra_para) line("  ExtraPara = " + std::to_string(*l.extra_para));
        line("}");
    }
    return out;
}

}  // namespace datagen
