// The visitors and walkers sections on the city tests' ring of pavement:
// walkers in a group and alone, one on a route, saved mid-walk and loaded
// walk on exactly as the ones never saved (the same bytes after the same
// steps), standing on the same road piece (the links' counts come back with
// the city's path graph, not again with each walker); a route of two nodes
// is stored as its count, its nodes and its start; a city, node or route
// node that names nothing fails the load.
#include <gtest/gtest.h>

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
