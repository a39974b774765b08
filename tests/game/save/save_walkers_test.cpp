// The visitors and walkers sections on the city tests' ring of pavement:
// walkers in a group and alone, one on a route, saved mid-walk and loaded
// walk on exactly as the ones never saved (the same bytes after the same
// steps), standing on the same road piece (the links' counts come back with
// the city's path graph, not again with each walker); a leader waiting for
// its group saves alike whether or not lists of leaders who went were kept
// for it; a route of two nodes is stored as its count, its nodes and its
// start; a city, node or route node that names nothing fails the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "game/roads/road2.h"
#include "game/save/save_sections.h"
#include "tests/game/city/people_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Offsets in a walkers section whose first slot holds a walker: its
// 177-byte block after its own and its head's object blocks.
constexpr size_t kFirstWalkerAt = 6 + 3 + 34 + 34 + 2;
constexpr size_t kWalkersFreeList = 4;

class SaveWalkersTest : public PeopleFixture {
protected:
    std::string save(bool (*step)(File&), const char* name) {
        const std::string path = dir.path() + "/" + name;
        File file;
        EXPECT_TRUE(file.create(path.c_str(), true, true));
        EXPECT_TRUE(step(file));
        file.close();
        return TempDir::read(path);
    }
    std::string save_people(const char* name) { return save(save_visitors, name) + save(save_walkers, name); }

    bool load_one(bool (*step)(File&), const std::string& bytes) {
        dir.write("LOAD.BIN", bytes);
        File file;
        if (!file.open((dir.path() + "/LOAD.BIN").c_str(), false, true)) return false;
        const bool ok = step(file);
        file.close();
        return ok;
    }
    bool load_people(const std::string& visitors, const std::string& walkers) {
        return load_one(load_visitors, visitors) && load_one(load_walkers, walkers);
    }

    // Steps the walkers from a fixed seed and clock.
    void walk(i32 steps) {
        misc.set_random_seed(21);
        sys.game_time_ms = kWalkFrom;
        for (i32 i = 0; i < steps; ++i) step_walkers(300);
    }

    static constexpr u32 kWalkFrom = 200000;
};

TEST_F(SaveWalkersTest, LoadedWalkersWalkOnAsTheOnesNeverSaved) {
    misc.set_random_seed(4);
    walker_array.create_for_visitor(corner(0), visitor_array.add_group(city_id, GROUP_COUPLE, 0));
    walker_array.create_for_visitor(corner(2), visitor_array.add_group(city_id, GROUP_SINGLE, 0));
    Walker* routed =
        walker_array.get(walker_array.create_for_visitor(corner(1), visitor_array.add_group(city_id, GROUP_SINGLE, 0)));
    ASSERT_NE(routed, nullptr);
    routed->route = new PathRoute();
    routed->route->set(corner(1), corner(2));
    routed->route->append(corner(3));
    for (i32 i = 0; i < 6; ++i) step_walkers(300);
    const i32 on_road = test_city->get_road(1)->walkers.count;
    // A game's load brings the links' counts back with the city's path
    // graph, before the walkers: here the walkers alone are loaded, so the
    // counts are put back as the cities section would.
    PathLink* const links[] = {ring_link(0, 1), ring_link(1, 2), ring_link(2, 3),
                               ring_link(3, 0), ring_link(1, 0), ring_link(0, 3)};
    u8 saved_counts[std::size(links)];
    for (size_t i = 0; i < std::size(links); ++i) saved_counts[i] = links[i]->occupants;
    const std::string visitors = save(save_visitors, "V.BIN"), walkers = save(save_walkers, "W.BIN");

    walk(25);
    const std::string straight = save_people("STRAIGHT.BIN");
    EXPECT_TRUE(save(save_walkers, "MOVED.BIN") != walkers) << "the walkers walked on";
    ASSERT_TRUE(load_people(visitors, walkers));
    EXPECT_EQ(test_city->get_road(1)->walkers.count, on_road) << "each walker is on its road piece once";
    for (size_t i = 0; i < std::size(links); ++i) {
        EXPECT_EQ(links[i]->occupants, 0) << "a loaded walker does not count itself on link " << i << " again";
        links[i]->occupants = saved_counts[i];
    }
    EXPECT_TRUE(save(save_walkers, "AGAIN.BIN") == walkers);
    walk(25);
    const std::string resumed = save_people("RESUMED.BIN");
    EXPECT_TRUE(resumed == straight) << "differ first at byte "
                                     << std::mismatch(straight.begin(), straight.end(), resumed.begin()).first -
                                            straight.begin();
}

// A group leaving a firm sends its leader out first, to wait for the others
// with no follower listed yet. The follower lists of leaders who went are
// kept for later leaders; a leader saved while still alone, and again with
// its first follower, saves the same bytes whether such lists were kept (the
// game never stopped) or none were (a load had just emptied them).
TEST_F(SaveWalkersTest, AWaitingLeaderSavesAlikeWithOrWithoutKeptLists) {
    misc.set_random_seed(4);
    const i32 couple = visitor_array.add_group(city_id, GROUP_COUPLE, 0);
    const Walker* went = walker_array.get(walker_array.create_for_visitor(corner(0), couple));
    ASSERT_NE(went, nullptr);
    ASSERT_EQ(went->followers.count, 1);
    for (i32 id : {went->follower(1)->walker_id, went->walker_id}) {
        walker_array.get(id)->visitor()->walker_id = 0;
        walker_array.remove(id);
    }
    const i32 group = visitor_array.add_group(city_id, GROUP_COUPLE, 0);
    Visitor* members[VisitorGroup::kMaxMembers];
    ASSERT_EQ(visitor_array.get(group)->members(members), 2);
    const i32 partner = i32((members[0] == visitor_array.get(group) ? members[1] : members[0])->id);
    const std::string visitors = save(save_visitors, "V.BIN"), walkers = save(save_walkers, "W.BIN");

    i32 leader = 0;
    auto leader_out = [&] {
        misc.set_random_seed(9);
        leader = walker_array.add(city_id);
        visitor_array.get(group)->walker_id = leader;
        ASSERT_TRUE(walker_array.get(leader)->init(WALKER_LEADER, group, corner(1)));
    };
    auto partner_out = [&] {
        const i32 id = walker_array.add(city_id);
        visitor_array.get(partner)->walker_id = id;
        ASSERT_TRUE(walker_array.get(id)->init(WALKER_FOLLOWER, partner, corner(1)));
        walker_array.get(leader)->add_follower(id);
    };
    leader_out();
    const std::string straight_alone = save_people("ALONE.BIN");
    partner_out();
    const std::string straight_joined = save_people("JOINED.BIN");

    ASSERT_TRUE(load_people(visitors, walkers));
    leader_out();
    EXPECT_TRUE(save_people("ALONE2.BIN") == straight_alone);
    partner_out();
    EXPECT_TRUE(save_people("JOINED2.BIN") == straight_joined);
}

// A filled walker's 177-byte block laid out by hand: the numbers of its map
// sector, its window's nodes and links and the link it left (0 for none),
// presence flags for its animation set, sector and route, zeros for what
// belongs to the view. A load and a second save give the same bytes, so
// files written before any change of the writer load unchanged.
TEST_F(SaveWalkersTest, TheBlockIsTheHandLaidOne) {
    const i32 visitor = visitor_array.add_group(city_id, GROUP_SINGLE, 0);
    Walker* w = walker_array.get(walker_array.create_for_visitor(corner(0), visitor));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->road_id, 0);
    const i32 sector_number = test_city->city_map->sector_count;
    ASSERT_EQ(test_city->city_map->sector(sector_number), sector);
    w->walker_flags = WALKER_TO_ROAD | (2 << WALKER_SLOT_SHIFT);
    w->speed = 1.25f;
    w->restaurant_firm_id = 7;
    w->sign_x = -1;
    w->sign_y = 1;
    w->wait_start = 0x11223344;
    w->last_update = 0x01020304;
    w->update_interval = 450;
    w->origin_firm_id = 3;
    w->door_item_id = 0x0A0B0C0D;
    w->link_shift = -12;
    w->may_turn_back = 1;
    PathNode* const nodes[4] = {corner(3), corner(0), corner(1), nullptr};
    PathLink* const links[3] = {ring_link(3, 0), ring_link(0, 1), nullptr};
    for (i32 i = 0; i < 4; ++i) w->path_nodes[i] = nodes[i];
    for (i32 i = 0; i < 3; ++i) w->path_links[i] = links[i];
    w->walked_link = ring_link(2, 3);
    w->formation_centre = {1.5f, -2.5f, 3.5f};
    w->destination = {10.0f, 20.0f, 30.0f};
    w->crossing_wait_start = 0x55667788;
    w->anim_index = 5;
    w->anim_start = 0x99AABBCC;
    w->route = new PathRoute();
    w->route->set(corner(2), corner(3));
    w->route_position = 2;
    w->anim_moving = 2;
    w->step_used = 1;
    const UnitAppearance look = w->appearance;
    const std::string visitors = save(save_visitors, "V.BIN"), bytes = save(save_walkers, "W.BIN");

    u8 want[177] = {};
    put32(want + 0, u32(w->walker_id));
    put32(want + 4, u32(visitor));
    put16(want + 8, u16(city_id));
    want[10] = w->walker_flags;
    put32(want + 11, u32(w->road_id));
    put_f32(want + 15, 1.25f);
    put16(want + 19, 7);
    want[21] = 0xFF;
    want[22] = 1;
    put32(want + 23, 0x11223344);
    put32(want + 27, 0x01020304);
    put32(want + 31, 450);
    put16(want + 35, 3);
    put32(want + 37, 0x0A0B0C0D);
    put32(want + 41, u32(-12));
    want[45] = w->on_link;
    want[46] = 1;
    put16(want + 54, u16(sector_number));
    put32(want + 60, w->anim_set ? 1 : 0);
    want[64] = look.flag;
    const i16 look_fields[] = {look.model_class,    look.unique_model, look.head_model,
                               look.head_texture,   look.body_model,   look.body_texture_b,
                               look.body_texture_c, look.extra,        look.body_texture_a};
    for (size_t i = 0; i < std::size(look_fields); ++i) put16(want + 65 + 2 * i, u16(look_fields[i]));
    put32(want + 83, 1);
    for (i32 i = 0; i < 4; ++i) put32(want + 91 + 4 * i, nodes[i] ? u32(nodes[i]->id) : 0);
    for (i32 i = 0; i < 3; ++i) put32(want + 107 + 4 * i, links[i] ? u32(links[i]->id) : 0);
    put32(want + 119, u32(ring_link(2, 3)->id));
    const float vectors[] = {1.5f, -2.5f, 3.5f, 10.0f, 20.0f, 30.0f};
    for (size_t i = 0; i < std::size(vectors); ++i) put_f32(want + 123 + 4 * i, vectors[i]);
    put32(want + 147, 0x55667788);
    put16(want + 151, 5);
    put32(want + 153, 0x99AABBCC);
    put32(want + 157, 1);
    put16(want + 161, 2);
    want[171] = w->walker_role;
    want[172] = w->moving;
    put16(want + 173, 2);
    want[175] = 1;
    ASSERT_GE(bytes.size(), kFirstWalkerAt + sizeof want);
    EXPECT_EQ(get16(reinterpret_cast<const u8*>(bytes.data()) + kFirstWalkerAt - 2), sizeof want);
    const std::string block = bytes.substr(kFirstWalkerAt, sizeof want);
    EXPECT_TRUE(block == std::string(reinterpret_cast<const char*>(want), sizeof want))
        << "differs first at byte "
        << std::mismatch(block.begin(), block.end(), reinterpret_cast<const char*>(want)).first - block.begin();

    ASSERT_TRUE(load_people(visitors, bytes));
    const Walker* back = walker_array.get(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sector, sector);
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(back->path_nodes[i], nodes[i]) << "window node " << i;
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(back->path_links[i], links[i]) << "window link " << i;
    EXPECT_EQ(back->walked_link, ring_link(2, 3));
    EXPECT_TRUE(save(save_walkers, "AGAIN.BIN") == bytes);
}

TEST_F(SaveWalkersTest, RouteIsStoredAsItsNodesAndDamagedNumbersFail) {
    const i32 visitor = visitor_array.add_group(city_id, GROUP_SINGLE, 0);
    Walker* w = walker_array.get(walker_array.create_for_visitor(corner(0), visitor));
    ASSERT_NE(w, nullptr);
    w->route = new PathRoute();
    w->route->set(corner(3), corner(1));
    w->route->append(corner(2));
    const std::string visitors = save(save_visitors, "V.BIN"), bytes = save(save_walkers, "W.BIN");
    const u8* route = reinterpret_cast<const u8*>(bytes.data()) + bytes.size() - kWalkersFreeList - 16;
    EXPECT_EQ(get32(route), 2u);
    EXPECT_EQ(get32(route + 4), u32(corner(1)->id));
    EXPECT_EQ(get32(route + 8), u32(corner(2)->id));
    EXPECT_EQ(get32(route + 12), u32(corner(3)->id)) << "the start comes last";
    ASSERT_TRUE(load_people(visitors, bytes));
    ASSERT_NE(walker_array.get(1)->route, nullptr);
    EXPECT_EQ(walker_array.get(1)->route->start, corner(3));
    EXPECT_EQ(walker_array.get(1)->route->get_node(2), corner(1));

    struct Row {
        const char* what;
        size_t at;
        i32 width;
        u32 value;
    };
    const Row rows[] = {
        {"a city that does not exist", kFirstWalkerAt + 8, 2, 77},
        {"a window node that does not exist", kFirstWalkerAt + 91, 4, 999},
        {"a window link that does not exist", kFirstWalkerAt + 107, 4, 999},
        {"a map sector that does not exist", kFirstWalkerAt + 54, 2, 99},
        {"a route node that does not exist", bytes.size() - kWalkersFreeList - 8, 4, 999},
        {"a route without a start", bytes.size() - kWalkersFreeList - 4, 4, 0},
        {"an id not its slot", kFirstWalkerAt, 4, 2},
    };
    for (const Row& row : rows) {
        std::string damaged = bytes;
        u8* at = reinterpret_cast<u8*>(&damaged[row.at]);
        if (row.width == 2)
            put16(at, u16(row.value));
        else
            put32(at, row.value);
        EXPECT_FALSE(load_people(visitors, damaged)) << row.what;
    }
    EXPECT_FALSE(load_people(visitors, bytes.substr(0, bytes.size() - 7))) << "a cut file";
}

}  // namespace
