// The path graph's record (saved games, the road cache) and the path text
// file, against the project's writers and hand-computed bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/file.h"
#include "engine/base/mem_file.h"
#include "engine/base/text_file.h"
#include "engine/nav/path_nodes.h"
#include "tests/engine/nav/path_graph_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/path_graph_writer.h"

namespace {

using path_test::add_link;
using path_test::add_node;

// Saves through a real file and returns its bytes. The file is closed before it is read back, so
// that nothing is left unwritten. record_header chooses the framed form, with a length before the
// blocks; a load has to use the same setting.
std::string saved(const PathNodes& g, bool record_header) {
    TempDir dir;
    const std::string path = dir.file("GRAPH.DAT");
    File f;
    f.create(path.c_str(), true, record_header);
    // An EXPECT, since googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(g.save(f), 1);
    f.close();
    return TempDir::read(path);
}

// Reads the graph straight from the string's memory, which outlives the FileMem. With no file name
// to report, messages call the source "(memory)".
i32 load(PathNodes& g, const std::string& bytes, bool record_header) {
    FileMem f;
    f.open_mem(bytes.data(), i32(bytes.size()), false, record_header);
    return g.load(f);
}

// Two nodes and a closed link with traffic on it, as the road cache holds them.
datagen::PathRecord two_nodes() {
    datagen::PathRecord r;
    // In the order of the file: id, type, position, radius, node set, spawn key and two road ids.
    // Node 2 has spawn key 0, a nonzero type and a second road id, so the fields left at zero in
    // node 1 are covered as well.
    r.nodes.push_back({1, 0, {0, 0, 0}, 2, 3, kSpawnWalker, {7, 0}});
    r.nodes.push_back({2, 4, {10, 0, 5}, 0.5f, 0, 0, {7, 8}});
    datagen::PathRecordLink l;
    l.id = 1;
    l.node_a = 1;
    l.node_b = 2;
    // The nodes are only about 11.2 apart, so a length recomputed from the positions could not
    // pass for 99.
    l.length = 99;  // stored lengths win over the positions
    l.width = 1.5f;
    l.pass_state = 0;
    l.light_group = 3;
    l.junction_key = 0x01020304;
    l.junction_sets = 2;
    l.occupants = 3;
    r.links.push_back(l);
    return r;
}

TEST(PathGraphRecord, EntriesHaveTheirSizesAndBytes) {
    PathNodes empty;
    empty.init();
    EXPECT_EQ(saved(empty, false), std::string(8, '\0')) << "two zero counts";
    EXPECT_EQ(saved(empty, true), std::string(8, '\0')) << "counts never carry a length";

    struct Case {
        bool framed;
        size_t node_bytes, link_bytes;
    };
    // A plain node entry is 4 + 1 + 12 + 4 + 1 + 4 + 4 = 30 bytes, and framing adds six 2-byte
    // lengths to make 42. A link entry grows from 28 to 42 by seven lengths. The 8 added below are
    // the node count and the link count.
    for (const Case c : {Case{false, 30, 28}, Case{true, 42, 42}}) {
        datagen::PathRecord one = two_nodes();
        one.nodes.pop_back();
        one.links.clear();
        EXPECT_EQ(datagen::write_path_record(one, c.framed).size(), 8 + c.node_bytes);
        EXPECT_EQ(datagen::write_path_record(two_nodes(), c.framed).size(), 8 + 2 * c.node_bytes + c.link_bytes);
    }

    // One node entry and one link entry, byte by byte, without lengths.
    datagen::PathRecord r = two_nodes();
    const std::string bytes = datagen::write_path_record(r, false);
    // Id 1, then 13 zero bytes for the type and the position, 2.0f, node set 3, the spawn key and
    // the road ids 7 and 0 in two bytes each. Literals with zero bytes need their length given, or
    // the string would end at the first one.
    const std::string node1 = std::string("\x01\x00\x00\x00", 4) + std::string(13, '\0') +
                              std::string("\x00\x00\x00\x40", 4) + "\x03" + std::string("\x02\x00\x00\x00", 4) +
                              std::string("\x07\x00\x00\x00", 4);
    EXPECT_EQ(bytes.substr(4, 30), node1);
    // Id and both ends, then 99.0f and 1.5f, pass state 0 and light group 3, the junction key with
    // its lowest byte first, 2 junction sets and 3 occupants.
    const std::string link = std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 12) +
                             std::string("\x00\x00\xc6\x42", 4) + std::string("\x00\x00\xc0\x3f", 4) +
                             std::string("\x00\x03", 2) + std::string("\x04\x03\x02\x01", 4) + "\x02\x03";
    // The link starts after the node count, two nodes of 30 bytes and the link count, at byte 68.
    EXPECT_EQ(bytes.substr(4 + 60 + 4), link);
    // Framed: each block's u16 length first, the 32-bit values bare.
    const std::string framed = datagen::write_path_record(r, true);
    // Length 4 and id 1, then length 1 and type 0.
    EXPECT_EQ(framed.substr(4, 9), std::string("\x04\x00\x01\x00\x00\x00\x01\x00\x00", 9));
    // The link's id and ends come without lengths. The first length, 4, belongs to the stored link
    // length that follows them.
    EXPECT_EQ(framed.substr(4 + 84 + 4, 14),
              std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x04\x00", 14));
}

TEST(PathGraphRecord, LoadsWhatTheWriterWroteAndSavesItAgainByteForByte) {
    // Both forms must give the same graph; they differ only in the lengths between the fields.
    for (bool framed : {false, true}) {
        const std::string bytes = datagen::write_path_record(two_nodes(), framed);
        PathNodes g;
        g.init();
        ASSERT_EQ(load(g, bytes, framed), 1);
        ASSERT_EQ(g.node_count(), 2);
        ASSERT_EQ(g.link_count(), 1);
        const PathNode* a = g.get_node(1);
        const PathNode* b = g.get_node(2);
        EXPECT_EQ(a->spawn(), kSpawnWalker);
        ASSERT_NE(b->spawn_key, nullptr) << "a stored 0 still makes a spawn-key record";
        EXPECT_EQ(*b->spawn_key, 0);
        EXPECT_EQ(b->node_type, 4);
        EXPECT_EQ(a->node_set, 3);
        EXPECT_EQ(b->road_ids[1], 8);
        // Bounds are not in the record but made from position and radius: 5 - 0.5 = 4.5 here and 0
        // + 2 = 2 below. They do not reach out to the link's midpoint at x 5, as those of the text
        // reader do.
        EXPECT_FLOAT_EQ(b->bounds.min.z, 4.5f);
        EXPECT_FLOAT_EQ(a->bounds.max.x, 2);
        const PathLink* l = g.get_link(1);
        EXPECT_EQ(l->node_a, a);
        EXPECT_EQ(l->node_b, b);
        EXPECT_EQ(l->length, 99);
        EXPECT_EQ(l->width, 1.5f);
        EXPECT_EQ(l->pass_state, kPassClosed);
        EXPECT_EQ(l->occupants, 3);
        EXPECT_EQ(l->junction_key, 0x01020304);
        EXPECT_EQ(l->light_group, 3);
        // A node entry holds no link count, so this one comes from attaching the link.
        EXPECT_EQ(a->link_count, 1);
        EXPECT_EQ(saved(g, framed), bytes);
    }

    // Framed blocks shorter than their field are fitted: the position of
    // node 2 stored in 8 bytes reads with z 0.
    std::string short_block = datagen::write_path_record(two_nodes(), true);
    // The node count, the whole first node of 42 bytes, then 9 bytes of node 2: its id with a
    // length (6) and its type with a length (3). This is where the length of the position starts.
    const size_t position = 4 + 42 + 9;
    short_block[position] = 8;
    // The erased bytes are z, after the 2-byte length and the 8 bytes of x and y. Length and data
    // have to shrink together, or every later field would be read 4 bytes off; the occupants
    // checked below come at the very end and show that it stays in step.
    short_block.erase(position + 2 + 8, 4);
    PathNodes fitted;
    fitted.init();
    ASSERT_EQ(load(fitted, short_block, true), 1);
    EXPECT_EQ(fitted.get_node(2)->position.x, 10);
    EXPECT_EQ(fitted.get_node(2)->position.z, 0);
    EXPECT_EQ(fitted.get_link(1)->occupants, 3);

    // A node without a spawn key is written with key 0.
    PathNodes g;
    g.init();
    add_node(g, 1, 2, 3);
    const std::string bytes = saved(g, false);
    // The spawn key comes after 22 bytes of the entry: id 4, type 1, position 12, radius 4 and
    // node set 1.
    EXPECT_EQ(bytes.substr(4 + 22, 4), std::string(4, '\0'));
    PathNodes back;
    back.init();
    ASSERT_EQ(load(back, bytes, false), 1);
    // The reloaded node has a spawn-key record where the first had none, yet both save to the same
    // bytes: the file cannot tell a missing key from 0.
    ASSERT_NE(back.get_node(1)->spawn_key, nullptr);
    EXPECT_EQ(saved(back, false), bytes);
    // The file form is the plain one.
    TempDir dir;
    ASSERT_EQ(back.save_file(dir.file("PLAIN.DAT").c_str()), 1);
    EXPECT_EQ(TempDir::read(dir.file("PLAIN.DAT")), bytes);
}

TEST(PathGraphRecord, DamagedRecordsFailTheLoadNamingTheSource) {
    const std::string good = datagen::write_path_record(two_nodes(), true);
    std::string bad_end = good;
    // Past the node count, two nodes of 42 bytes and the link count, then 8 bytes into the link,
    // after its id and first end.
    bad_end[4 + 84 + 4 + 8] = 9;  // the link's end names node 9
    std::string huge_count = good;
    // Only the low byte changes, from 2 to 127 nodes, which is already far more than the 134 bytes
    // can hold.
    huge_count[0] = '\x7f';
    std::string negative = good;
    // The top byte of the count carries the sign.
    negative[3] = '\x80';
    std::string long_block = good;
    long_block[4] = '\xff';  // the first block claims 255 bytes
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Each case names the check that has to catch it. The cut inside a node is already refused by
    // its count, as two nodes cannot fit in the 26 bytes that are left, while the cut link passes
    // the count check and fails during reading.
    const Case cases[] = {
        {"cut in a node", good.substr(0, 30), "larger than the file"},
        {"cut in a link", good.substr(0, good.size() - 3), "ends early"},
        {"no link count", good.substr(0, 4 + 84), "ends early"},
        {"node count beyond the bytes", huge_count, "larger than the file"},
        {"negative count", negative, "larger than the file"},
        {"a block longer than the bytes", long_block, "is cut off"},
        {"a link end naming no node", bad_end, "names a node"},
    };
    for (const Case& c : cases) {
        PathNodes g;
        g.init();
        // The capture has to start before the load and ends when its text is fetched; googletest
        // allows just one at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(g, c.bytes, true), 0) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Path graph record (memory) is damaged"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }

    // The name of a file read from disk is in the message.
    TempDir dir;
    const std::string path = dir.write("ROAD.CTR", good.substr(0, 20));
    FileMem f;
    f.open(path.c_str(), false, true);
    PathNodes g;
    g.init();
    testing::internal::CaptureStderr();
    EXPECT_EQ(g.load(f), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ROAD.CTR is damaged"), std::string::npos);
}

// ---- the path text file ----

i32 read_text(PathNodes& g, const std::string& text) {
    // Reads the path text from memory. The text tests hand in graphs on which init() was not
    // called, unlike the record tests.
    FileTxt t;
    t.open_mem(text.data(), i32(text.size()));
    return g.read(t);
}

// Makes a node with only the required entries. The declared link count is given separately from
// the links a test adds, so the two may disagree.
datagen::PathTextNode text_node(float x, float y, float z, float radius, int links) {
    datagen::PathTextNode n;
    n.position = {x, y, z};
    n.radius = radius;
    n.declared_links = links;
    return n;
}

TEST(PathText, ReadsEveryEntryTheWriterWrites) {
    datagen::PathText text;
    datagen::PathTextNode full = text_node(0, 0, 0, 2, 1);
    full.spawn_type = "walker";
    full.node_type = "NORMAL";
    full.forced_radius = 7;
    full.node_set = 0x103;  // its low byte
    full.extra_code = "K9";
    full.extra_position = std::array<float, 3>{1.25f, -2, 3};
    full.extra_heading = 0.5f;
    text.nodes.push_back(full);
    datagen::PathTextNode car = text_node(10, 0, 0, 1, 1);
    car.spawn_type = "car";
    text.nodes.push_back(car);
    // "BOAT" is no known spawn type: the node still gets a spawn-key record, holding kSpawnNone.
    // It also declares no links although one ends on it.
    datagen::PathTextNode other = text_node(0, 10, 5, 0, 0);
    other.spawn_type = "BOAT";
    other.extra_code = "1";
    text.nodes.push_back(other);
    text.links.push_back({1, 2, 42, 1.5f, 3});
    text.links.push_back({1, 3, 7, 0, std::nullopt});

    for (bool header : {true, false}) {
        text.header = header;
        PathNodes g;
        ASSERT_EQ(read_text(g, datagen::write_path_text(text)), 1);
        ASSERT_EQ(g.node_count(), 3);
        ASSERT_EQ(g.link_count(), 2);
        // The header decides the growth step, but the capacities below equal the real counts with
        // or without it.
        EXPECT_EQ(g.nodes->grow_step, header ? 20 : 200);
        EXPECT_EQ(g.nodes->capacity, 3);
        EXPECT_EQ(g.links->capacity, 2);
        const PathNode* a = g.get_node(1);
        EXPECT_EQ(a->spawn(), kSpawnWalker);
        EXPECT_EQ(g.get_node(2)->spawn(), kSpawnCar);
        ASSERT_NE(g.get_node(3)->spawn_key, nullptr);
        EXPECT_EQ(*g.get_node(3)->spawn_key, kSpawnNone);
        EXPECT_EQ(a->node_set, 3);
        EXPECT_EQ(a->node_type, 0);
        ASSERT_NE(a->extra, nullptr);
        EXPECT_EQ(a->extra->extra_position.x, 1.25f);
        EXPECT_EQ(a->extra->extra_position.y, -2);
        EXPECT_EQ(a->extra->heading, 0.5f);
        EXPECT_NE(g.get_node(3)->extra, nullptr) << "ExtraCode alone makes the record";
        EXPECT_EQ(g.get_node(2)->extra, nullptr);

        const PathLink* l = g.get_link(1);
        EXPECT_EQ(l->length, 42) << "the file's length, not the distance";
        EXPECT_EQ(l->width, 1.5f);
        EXPECT_EQ(l->light_group, 3);
        // Links read from the text start out closed.
        EXPECT_EQ(l->pass_state, kPassClosed);
        EXPECT_EQ(g.get_link(2)->light_group, 0);
        // (0,0,0) to (0,10,5): direction and side lie on the ground.
        const PathLink* up = g.get_link(2);
        // The climb of 5 is left out before scaling: (0, 10) becomes (0, 1), where the full vector
        // would give y about 0.89. The side is the direction turned a quarter to the left, (-1,
        // 0).
        EXPECT_FLOAT_EQ(up->direction.y, 1);
        EXPECT_FLOAT_EQ(up->side.x, -1);
        EXPECT_EQ(up->direction.z, 0);
        // Node 1 declared one link and node 3 none, yet both links are attached at both ends.
        // neighbours follows the order of the links, so entry 1 belongs to the second.
        EXPECT_EQ(a->link_count, 2);
        EXPECT_EQ(a->neighbours[1], g.get_node(3));
        EXPECT_EQ(g.get_node(3)->neighbours[0], a);
    }
}

TEST(PathText, BoundsReachTheLinkMidpointsSides) {
    datagen::PathText text;
    text.nodes = {text_node(0, 0, 0, 2, 1), text_node(10, 0, 0, 0, 1)};
    text.links.push_back({1, 2, 10, 1, std::nullopt});
    PathNodes g;
    ASSERT_EQ(read_text(g, datagen::write_path_text(text)), 1);
    // The radius of 2 alone gives a box from -2 to 2. The link's midpoint lies at x 5 and its
    // sides spread only along y, within the radius, so max.x is the one value that grows.
    const Box3& b = g.get_node(1)->bounds;
    EXPECT_EQ(b.min.x, -2);
    EXPECT_EQ(b.min.y, -2);
    EXPECT_EQ(b.min.z, -2);
    EXPECT_EQ(b.max.x, 5);
    EXPECT_EQ(b.max.y, 2);
    EXPECT_EQ(b.max.z, 2);
}

TEST(PathText, OddAndDamagedTexts) {
    {
        PathNodes g;
        ASSERT_EQ(read_text(g, ""), 1);
        EXPECT_EQ(g.node_count(), 0);
        // An empty text still gets room for 20 nodes and 20 links.
        EXPECT_EQ(g.nodes->capacity, 20);
        EXPECT_EQ(g.links->capacity, 20);
    }
    {
        // NodeSet before NodeType: the optional part ends at NodeType, its
        // value opens an unknown block that swallows the next block.
        const std::string text =
            "CreatePathNode { X 1 Y 2 Z 3 R 4 L 0 NodeSet 2 NodeType NORMAL }\r\n"
            "CreatePathNode { X 5 Y 6 Z 7 R 1 L 0 }\r\n"
            "CreatePathNode { X 8 Y 9 Z 0 R 1 L 0 }\r\n";
        PathNodes g;
        ASSERT_EQ(read_text(g, text), 1);
        // Of three entries two become nodes: the one with X 5 is swallowed, so number 2 is the
        // entry with X 8.
        ASSERT_EQ(g.node_count(), 2);
        EXPECT_EQ(g.get_node(1)->node_set, 2);
        EXPECT_EQ(g.get_node(2)->position.x, 8);
    }
    {
        // Links to undeclared nodes are dropped, links beyond a node's
        // declared count grow its arrays; lower-case keywords are other blocks.
        const std::string text =
            "CreatePathNode { X 0 Y 0 Z 0 R 1 L 1 }\r\n"
            "CreatePathNode { X 9 Y 0 Z 0 R 1 L -4 }\r\n"
            "CreatePathLink { A 1 B 2 L 9 W 1 }\r\n"
            "CreatePathLink { A 1 B 3 L 9 W 1 }\r\n"
            "CreatePathLink { A 0 B 1 L 9 W 1 }\r\n"
            "CreatePathLink { A 2 B 1 L 9 W 1 }\r\n"
            "CreatePathLink { A 1 B 2 L 9 W 1 ExtraPara 300 }\r\n"
            "createpathnode { X 5 Y 5 Z 5 R 1 L 0 }\r\n";
        PathNodes g;
        ASSERT_EQ(read_text(g, text), 1);
        EXPECT_EQ(g.nodes->capacity, 3) << "the counting pass ignores letter case";
        EXPECT_EQ(g.node_count(), 2);
        // Of five entries, the link to node 3 and the one from node 0 are dropped. Repeated and
        // reversed links between the same nodes are kept, so both nodes end up with three, even
        // node 2 with its declared count of -4.
        ASSERT_EQ(g.link_count(), 3);
        EXPECT_EQ(g.get_node(1)->link_count, 3);
        EXPECT_EQ(g.get_node(2)->link_count, 3);
        // Only the low byte of the value is kept: 300 becomes 44.
        EXPECT_EQ(g.get_link(3)->light_group, i8(300 & 0xff));
    }
    {
        // A header claiming huge counts sizes nothing beyond the text.
        PathNodes g;
        ASSERT_EQ(read_text(g, "Path a b 2000000000 c 2000000000 d e CreatePathNode { X 1"), 1);
        // The entry has no closing brace and stops after X, yet it still becomes a node with what
        // was read.
        EXPECT_EQ(g.node_count(), 1);
        EXPECT_EQ(g.get_node(1)->position.x, 1);
        EXPECT_LT(g.nodes->capacity, 100);
    }
    {
        // An unclosed unknown block ends the counting pass at the end.
        PathNodes g;
        ASSERT_EQ(read_text(g, "Junk { CreatePathNode X"), 1);
        EXPECT_EQ(g.node_count(), 0);
        // The keyword inside the unknown block is not counted, which gives a capacity of 0 and not
        // the 20 of an empty text.
        EXPECT_EQ(g.nodes->capacity, 0);
    }
}

}  // namespace
