/*
 * Exercises DynArray, a growing array of raw fixed-size elements with positions from 1, and
 * DynArrayB, which keeps positions stable by listing removed slots for reuse. The helpers at the
 * top append integers, read them back, and pass arrays through a temporary file so that saved
 * images can be compared byte by byte. One group of tests pins the saved layout and the refusal of
 * damaged input; others pin growth, cursor movement, searching and ordering. The DynArrayB tests
 * add the order and delay of slot reuse, driven by clocks that the tests set by hand. Several
 * tests compare the allocator's counters before and after, so any other allocation between the two
 * readings would upset them.
 */
#include "engine/base/dyn_array.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "tests/support/temp_dir.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bytes;

// Elements are untyped bytes, so the value is copied out instead of read through a cast pointer. n
// must be a position from 1 to count.
i32 at_i32(const DynArray& a, i32 n) {
    i32 v;
    std::memcpy(&v, a.get(n), 4);
    return v;
}

// Goes by count, so in a DynArrayB the removed slots appear too, as zeros.
std::vector<i32> values(const DynArray& a) {
    std::vector<i32> out;
    for (i32 i = 1; i <= a.count; ++i) out.push_back(at_i32(a, i));
    return out;
}

// Takes the base class by reference, so DynArrayB arrays can be filled as well. These calls append
// at the end and are made before any slot is freed.
DynArray& fill(DynArray& a, std::initializer_list<i32> list) {
    for (i32 v : list) a.append(&v);
    return a;
}

// A template, so that write_file is called on the array's own type and a DynArrayB writes its free
// list too. Each call overwrites the same temporary file, but the returned string is a separate
// copy.
template <class Array>
std::string save(const TempDir& dir, const Array& a, bool record_header) {
    File f;
    std::string path = dir.file("array.dat");
    f.create(path.c_str(), true, record_header);
    EXPECT_TRUE(a.write_file(f));
    f.close();
    return TempDir::read(path);
}

// Hands back the result of read_file without checking it, since the damage tests expect false. The
// input has its own file name, apart from the one save uses.
template <class Array>
bool load(const TempDir& dir, Array& a, const std::string& image, bool record_header) {
    std::string path = dir.write("in.dat", image);
    File f;
    f.open(path.c_str(), false, record_header);
    return a.read_file(f);
}

// The 32-bit layout: capacity, grow step, current, count, element size, sort
// key offset, sort key type, body address; then the elements.
TEST(DynArrayFile, RecordMatchesHandComputedImage) {
    TempDir dir;
    DynArray a;
    a.init(6, 3, 0);
    a.set_sort_key(4, 2);
    a.append("ABCDEF");
    a.append("GHIJKL");
    // Two elements fit in one grow step, so capacity is 3 while count and cursor are both 2.
    const std::string record = bytes({3, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,  //
                                      6, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(save(dir, a, false), record + "ABCDEFGHIJKL");
    // In record-header mode each block is preceded by its length in two bytes: 32 for the record,
    // then 12 for two elements of 6 bytes.
    EXPECT_EQ(save(dir, a, true), bytes({32, 0}) + record + bytes({12, 0}) + "ABCDEFGHIJKL");

    DynArray empty;
    empty.init(2, 10, 0);
    // Nothing was appended, so the capacity is still 0 beside a step of 10. Without a sort key the
    // offset is saved as -1, the four 0xFF bytes, and no element bytes follow.
    EXPECT_EQ(save(dir, empty, false), bytes({0, 0, 0, 0, 10,   0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
                                              2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DynArrayFile, ReadTakesShapeFromFileAndIgnoresBodyAddress) {
    TempDir dir;
    // The saved cursor 9 lies beyond the 2 elements, so it must load as 1. The last four bytes are
    // a nonsense address that must not end up in body.
    const std::string image = bytes({5, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 2,    0,    0,    0,  //
                                     3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}) +
                              "abcdef";
    DynArray a;
    a.init(3, 50, 0);
    ASSERT_TRUE(load(dir, a, image, false));
    EXPECT_EQ(a.capacity, 5);
    EXPECT_EQ(a.grow_step, 2);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.current, 1);
    EXPECT_EQ(a.sort_key_offset, 1);
    EXPECT_EQ(a.sort_key_type, 3);
    // The block is sized by the capacity from the file, 5 elements of 3 bytes, not by the 2
    // elements present nor by the step of 50 given to init.
    EXPECT_EQ(mem.get_mem_size(a.body), 15);
    EXPECT_EQ(std::string(static_cast<char*>(a.get(1)), 3), "abc");
    EXPECT_EQ(std::string(static_cast<char*>(a.get(2)), 3), "def");

    // Round trip in record-header mode, and an empty array: current 0.
    DynArray b, c;
    // b was never given an element size and takes the record's. An array already set up for
    // another size refuses the record, as the damage cases show.
    ASSERT_TRUE(load(dir, b, save(dir, a, true), true));
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.capacity, 5);
    EXPECT_EQ(std::memcmp(b.body, a.body, 6), 0);
    DynArray empty;
    empty.init(4, 8, 0);
    ASSERT_TRUE(load(dir, c, save(dir, empty, false), false));
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.current, 0);
    EXPECT_EQ(c.body, nullptr);
}

// The cursor comes back where it stood, so that a save made right after a
// load has the loaded save's bytes; one outside the array is saved and read
// as the first element.
TEST(DynArrayFile, CursorComesBackWhereItStood) {
    TempDir dir;
    struct Case {
        i32 count, current;
        i32 loaded;  // the cursor after the round trip
    };
    // Cursor 0 with elements present is a valid state and stays 0. The out-of-range 7 and -4
    // become 1, but in an empty array the cursor can only be 0.
    const Case cases[] = {{3, 2, 2}, {3, 3, 3}, {3, 0, 0}, {3, 7, 1}, {3, -4, 1}, {0, 0, 0}, {0, 5, 0}};
    auto round_trip = [&](auto& a, auto& b, const Case& c) {
        for (i32 i = 0; i < c.count; ++i) a.append("abcd");
        a.current = c.current;
        const std::string first = save(dir, a, true);
        // A failed ASSERT leaves only this lambda, so the remaining cases still run.
        ASSERT_TRUE(load(dir, b, first, true));
        EXPECT_EQ(b.current, c.loaded) << c.count << " elements, cursor " << c.current;
        // Holds for cursor 7 as well, because the first save already wrote it as 1.
        EXPECT_EQ(save(dir, b, true), first) << "saved again at once: the same bytes";
    };
    for (const Case& c : cases) {
        DynArray a, b;
        a.init(4, 4, 0), b.init(4, 4, 0);
        round_trip(a, b, c);
        DynArrayB slots_a, slots_b;
        slots_a.init(4, 4, 0, 0), slots_b.init(4, 4, 0, 0);
        round_trip(slots_a, slots_b, c);
    }
}

TEST(DynArrayFile, DamagedRecordsFailAndLeaveArrayUnchanged) {
    TempDir dir;
    // Fills only the fields at offsets 0, 4, 12 and 16. The cursor at 8 and the key fields stay
    // zero, so a refusal comes from the value under test.
    auto record = [](i32 cap, i32 grow, i32 count, i32 size) {
        std::string r(32, '\0');
        i32 f[4] = {cap, grow, count, size};
        std::memcpy(&r[0], &f[0], 4);
        std::memcpy(&r[4], &f[1], 4);
        std::memcpy(&r[12], &f[2], 4);
        std::memcpy(&r[16], &f[3], 4);
        return r;
    };
    // Each image is broken in one respect. Three elements of 4 bytes do follow the count of 3, so
    // only the capacity of 2 is at odds with it. 0x40000000 * 4 would wrap to 0 in 32 bits, and
    // 0x01000001 * 4 is 4 bytes over 64 MB. The last image holds 11 of the 12 bytes it needs.
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"truncated record", std::string(20, '\0')},
        {"count above capacity", record(2, 1, 3, 4) + std::string(12, 'x')},
        {"negative capacity", record(-1, 1, 0, 4)},
        {"negative count", record(4, 1, -2, 4)},
        {"body beyond 2 GB", record(0x40000000, 1, 0, 4)},
        {"room beyond 64 MB", record(0x01000001, 1, 0, 4)},
        // clear(true) takes the step as the capacity: it is room as well.
        {"grow step beyond 64 MB", record(2, 0x01000001, 0, 4)},
        {"grow step beyond 2 GB", record(2, 0x7FFFFFFF, 0, 4)},
        {"other element size", record(2, 1, 1, 8) + std::string(8, 'x')},
        {"elements cut short", record(4, 1, 3, 4) + std::string(11, 'x')},
    };
    for (const Case& c : cases) {
        DynArray a;
        a.init(4, 3, 0);
        // Gives the array contents and a capacity of 3 to lose, so a load that changes it before
        // finding the damage is caught.
        fill(a, {7, 8});
        EXPECT_FALSE(load(dir, a, c.image, false)) << c.what;
        EXPECT_EQ(values(a), (std::vector<i32>{7, 8})) << c.what;
        EXPECT_EQ(a.capacity, 3) << c.what;
    }
}

TEST(DynArrayDeathTest, SizesPastTheAllocatorAreReportedNotWrapped) {
    // The largest multiple of 4 that a signed 32-bit size can hold.
    EXPECT_EQ(DynArray::body_bytes(0x1FFFFFFF, 4), 0x7FFFFFFC);
    // 0x20000000 x 4 wraps to 0 in 32 bits; the report names the sizes.
    EXPECT_EXIT(DynArray::body_bytes(0x20000000, 4), testing::ExitedWithCode(254), "536870912 elements of 4 bytes");
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run.
    // 0x10000000 elements of 8 bytes make 0x80000000, one more than a signed 32-bit size can hold.
    EXPECT_EXIT(
        {
            DynArray a;
            a.init(8, 1, 0);
            a.set_capacity(0x10000000);
        },
        testing::ExitedWithCode(254), "too large");
}

TEST(DynArray, GrowsAndShrinksByOneStep) {
    DynArray a;
    a.init(4, 2, 0);
    EXPECT_EQ(a.body, nullptr);
    std::vector<i32> caps;
    for (i32 i = 1; i <= 7; ++i) {
        a.append(&i);
        caps.push_back(a.capacity);
    }
    EXPECT_EQ(caps, (std::vector<i32>{2, 2, 4, 4, 6, 6, 8}));
    // Shrinks only when more than two steps stand empty: count < capacity - 4.
    std::vector<i32> after;
    // Traced from capacity 8: counts 6, 5 and 4 are not below 4, and count 3 is, so it drops to 6.
    // Count 2 is not below 2, but count 1 is, so it drops to 4, where no count can be below 0.
    while (a.count > 0) {
        a.remove(1);
        after.push_back(a.capacity);
    }
    EXPECT_EQ(after, (std::vector<i32>{8, 8, 8, 6, 6, 4, 4}));
    // Filling it again steps the capacity up as before, into the room the
    // removes left: no new block.
    const u64 made = mem.blocks_made();
    std::vector<i32> again;
    for (i32 i = 1; i <= 7; ++i) {
        a.append(&i);
        again.push_back(a.capacity);
    }
    EXPECT_EQ(again, (std::vector<i32>{4, 4, 4, 4, 6, 6, 8}));
    EXPECT_EQ(mem.blocks_made(), made);
    EXPECT_EQ(values(a), (std::vector<i32>{1, 2, 3, 4, 5, 6, 7}));
    // Beyond the old room it grows by a new block.
    for (i32 i = 8; i <= 9; ++i) a.append(&i);
    EXPECT_EQ(a.capacity, 10);
    EXPECT_GT(mem.blocks_made(), made);
    EXPECT_EQ(values(a).back(), 9);
}

// A block made ready ahead takes the growth up to its size without a new
// block, while the capacity steps up (and is saved) as in a list without it.
TEST(DynArray, AReservedBlockTakesTheGrowthAndSavesAsBefore) {
    TempDir dir;
    DynArray ready, plain;
    ready.init(4, 2, 0);
    plain.init(4, 2, 0);
    // Steps of 2 pass 7 at 8, so the block has room for 8 elements. The capacity is untouched,
    // since it is saved and must match that of a list without the reserve.
    ready.reserve_block(7);
    EXPECT_EQ(ready.capacity, 0);
    EXPECT_NE(ready.body, nullptr);
    const auto fill_to_seven = [](DynArray& a) {
        std::vector<i32> caps;
        for (i32 i = 1; i <= 7; ++i) {
            a.append(&i);
            caps.push_back(a.capacity);
        }
        return caps;
    };
    const u64 made = mem.blocks_made();
    // The reserved array is filled first, because the counter covers all arrays and filling plain
    // makes blocks of its own.
    const std::vector<i32> ready_caps = fill_to_seven(ready);
    EXPECT_EQ(mem.blocks_made(), made) << "the growth fits the block made ahead";
    EXPECT_EQ(ready_caps, fill_to_seven(plain));
    EXPECT_GT(mem.blocks_made(), made);
    EXPECT_EQ(save(dir, ready, false), save(dir, plain, false));
    EXPECT_EQ(values(ready), values(plain));
    // The block holds what the steps reach (8 here); a smaller reserve does nothing.
    const i32 eight = 8;
    ready.append(&eight);
    EXPECT_EQ(ready.capacity, 8);
    u8* body = ready.body;
    ready.reserve_block(3);
    EXPECT_EQ(ready.body, body);
}

TEST(DynArray, AppendZeroedAndClear) {
    DynArray a;
    a.init(4, 5, 0);
    fill(a, {1, 2});
    // Returns the position of the first new element and sets the cursor there, not at the end.
    EXPECT_EQ(a.append_zeroed(6), 3);
    EXPECT_EQ(a.current, 3);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.capacity, 13);  // the new count plus one step
    EXPECT_EQ(values(a), (std::vector<i32>{1, 2, 0, 0, 0, 0, 0, 0}));
    a.clear(false);
    EXPECT_EQ(a.capacity, 13);
    // With true the capacity falls back to one step; with false it had stayed at 13.
    a.clear(true);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.current, 0);
    EXPECT_EQ(a.capacity, 5);
}

TEST(DynArray, RemoveMovesCurrentAndIgnoresOutOfRange) {
    DynArray a;
    a.init(4, 10, 0);
    fill(a, {10, 20, 30, 40});
    EXPECT_EQ(a.current, 4);
    // The cursor stood on the removed last element and moves to the new last one.
    a.remove(4);
    EXPECT_EQ(a.current, 3);
    a.remove(0);
    a.remove(9);
    EXPECT_EQ(values(a), (std::vector<i32>{10, 20, 30}));
    a.current = 1;
    // -1 stands for the current element. The cursor stays at 1, which now holds the element that
    // followed.
    a.remove(-1);
    EXPECT_EQ(values(a), (std::vector<i32>{20, 30}));
    EXPECT_EQ(a.current, 1);
}

TEST(DynArray, InsertPositions) {
    DynArray a;
    a.init(4, 2, 0);
    i32 v = 99;
    EXPECT_EQ(a.insert_at(3, &v), 1);  // an empty array appends
    fill(a, {1, 2});
    v = 5;
    EXPECT_EQ(a.insert_at(7, &v), 4);  // beyond count appends
    v = 6;
    // Inserting puts the element before the given position, so giving count makes it the last but
    // one; only a larger position appends.
    EXPECT_EQ(a.insert_at(a.count, &v), 4);  // before the last
    EXPECT_EQ(values(a), (std::vector<i32>{99, 1, 2, 6, 5}));
    a.current = 2;
    v = 7;
    // Without a position the element goes in before the cursor's, and the cursor's position is
    // returned.
    EXPECT_EQ(a.insert(&v), 2);
    EXPECT_EQ(values(a), (std::vector<i32>{99, 7, 1, 2, 6, 5}));
    // A null source zeroes the element. Positions 0 and 7 lie outside the six elements and change
    // nothing.
    a.update(nullptr, 1);
    a.update(&v, 0);
    a.update(&v, 7);
    EXPECT_EQ(values(a), (std::vector<i32>{0, 7, 1, 2, 6, 5}));
    i32 out = -1;
    a.current = 3;
    a.get_current(&out);
    EXPECT_EQ(out, 1);
    a.current = 0;
    a.get_current(&out);  // no current element: the buffer is left alone
    EXPECT_EQ(out, 1);
}

TEST(DynArray, AppendUniqueFindAndFieldMatches) {
    DynArray a;
    a.init(4, 4, 0);
    fill(a, {5, 6, 7, 8});
    i32 v = 7;
    // The value is already there, so its position is returned and the cursor moves to it; nothing
    // is added.
    EXPECT_EQ(a.append_unique(&v), 3);
    EXPECT_EQ(a.current, 3);
    EXPECT_EQ(a.count, 4);
    v = 9;
    EXPECT_EQ(a.append_unique(&v), 5);
    v = 42;
    EXPECT_EQ(a.find(&v), 0);
    // A failed search leaves the cursor one past the five elements, so it must not be used as a
    // position without a check.
    EXPECT_EQ(a.current, 6);
    v = 6;
    EXPECT_EQ(a.find(&v), 2);

    // One field for each kind of match: text held in place, a single character, an integer, a
    // double and text behind a pointer.
    struct Rec {
        char code[6];
        char c;
        char pad;
        i32 n;
        double d;
        const char* name;
    };
    DynArray r;
    r.init(sizeof(Rec), 4, 0);
    char owned[] = "BREAD";
    // The trailing blanks must not count in a text match, in place or behind the pointer, while
    // the shorter "A" and "CAK" must not match. The -0.0 must be found when searching for 0.0,
    // which a comparison of bytes would miss.
    Rec recs[] = {{"AB   ", 'x', 0, 1, 1.5, "CAKE  "}, {"ABC  ", 'y', 0, 2, -0.0, owned}};
    for (Rec& rec : recs) r.append(&rec);
    double half = 1.5, zero = 0.0, nan = std::nan("");
    i32 two = 2;
    char y = 'y';
    struct Probe {
        const void* value;
        size_t offset;
        char type;
        i32 found;
    } probes[] = {
        {"AB", offsetof(Rec, code), 'C', 1},   {"ABC", offsetof(Rec, code), 'C', 2},
        {"A", offsetof(Rec, code), 'C', 0},    {&y, offsetof(Rec, c), 'c', 2},
        {&two, offsetof(Rec, n), 'i', 2},      {&half, offsetof(Rec, d), 'd', 1},
        {&zero, offsetof(Rec, d), 'd', 2},     {&nan, offsetof(Rec, d), 'd', 0},
        {"CAKE", offsetof(Rec, name), 'P', 1}, {owned, offsetof(Rec, name), 'P', 2},
        {"CAK", offsetof(Rec, name), 'P', 0},  {&two, offsetof(Rec, n), 'x', 0},
    };
    // NaN equals nothing and gives 0, as does the type letter 'x', although the number 2 stands in
    // that field. With true as the last argument the cursor stays put even on a hit.
    for (const Probe& p : probes) {
        r.current = 1;
        EXPECT_EQ(r.find_field(p.value, i32(p.offset), p.type, true), p.found) << p.type << p.offset;
        EXPECT_EQ(r.current, 1);
    }
    // With false the cursor moves to the element found.
    EXPECT_EQ(r.find_field(&two, offsetof(Rec, n), 'i', false), 2);
    EXPECT_EQ(r.current, 2);
}

// Compares instead of subtracting, since a difference of two large integers could overflow and
// give the wrong sign.
int compare_i32(const void* a, const void* b) {
    i32 x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(DynArray, OrderedInsertionsAndSort) {
    DynArray a;
    a.init(4, 3, 0);
    std::vector<i32> placed;
    // Returns the new position, or 0 when an equal element is present, and then nothing is
    // inserted. 55 arrives at {10, 30, 50, 60, 70, 90} and takes position 4.
    for (i32 v : {50, 10, 90, 30, 70, 60, 30, 10, 90, 55}) placed.push_back(a.insert_by_compare(&v, compare_i32));
    EXPECT_EQ(placed, (std::vector<i32>{1, 1, 3, 2, 4, 4, 0, 0, 0, 4}));
    EXPECT_EQ(values(a), (std::vector<i32>{10, 30, 50, 55, 60, 70, 90}));

    DynArray s;
    s.init(4, 3, 0);
    fill(s, {3, -1, 2, 3, 0});
    s.sort(compare_i32);
    // Unlike the ordered insertion, sorting keeps both of the equal 3s.
    EXPECT_EQ(values(s), (std::vector<i32>{-1, 0, 2, 3, 3}));

    // Key-ordered insertion: equal keys go behind the ones already there.
    struct Item {
        // The tag numbers the insertions, so that equal keys can be told apart: the 5 tagged 1
        // must stay ahead of the 5 tagged 3.
        i16 key;
        i16 tag;
    };
    DynArray k;
    k.init(sizeof(Item), 2, 0);
    k.set_sort_key(0, DynArray::KEY_I16);
    for (Item it : {Item{5, 1}, Item{-3, 2}, Item{5, 3}, Item{0, 4}, Item{-3, 5}}) k.insert_sorted(&it);
    std::vector<i16> tags;
    for (i32 i = 1; i <= k.count; ++i) tags.push_back(static_cast<Item*>(k.get(i))->tag);
    EXPECT_EQ(tags, (std::vector<i16>{2, 5, 4, 1, 3}));

    DynArray t;
    t.init(8, 2, 0);
    t.set_sort_key(0, DynArray::KEY_TEXT);
    for (const char* w : {"pear", "apple", "zoo", "fig"}) {
        // Elements are 8 bytes long. Zeroing the buffer and copying at most 7 characters keeps a
        // terminator in each.
        char buf[8] = {};
        std::strncpy(buf, w, 7);
        t.insert_sorted(buf);
    }
    std::vector<std::string> words;
    for (i32 i = 1; i <= t.count; ++i) words.push_back(static_cast<char*>(t.get(i)));
    EXPECT_EQ(words, (std::vector<std::string>{"apple", "fig", "pear", "zoo"}));
}

// An element taken from the array itself survives the body moving under it.
TEST(DynArray, ElementFromInsideTheArrayAndZeroGrowStep) {
    DynArray a;
    // With a step of 0 the array still grows, by one element at a time, so each addition finds it
    // full and needs more room.
    a.init(4, 0, 0);
    fill(a, {1, 2, 3});
    EXPECT_EQ(a.capacity, 3);
    a.append(a.get(1));
    // The source at position 4 is itself pushed to 5 by the insertion, so its value has to be
    // taken before the elements shift.
    a.insert_at(1, a.get(4));
    EXPECT_EQ(values(a), (std::vector<i32>{1, 1, 2, 3, 1}));
}

TEST(DynArray, FreeAllReleasesPointerFields) {
    struct Holder {
        void* a;
        i32 n;
        void* b;
    };
    i32 before = mem.block_count();
    DynArray arr;
    arr.init(sizeof(Holder), 2, 0);
    // The null field checks that free_all copes with a holder that owns only one block.
    Holder h1{MEM_ALLOC(8), 1, nullptr};
    Holder h2{MEM_ALLOC(8), 2, MEM_ALLOC(16)};
    arr.append(&h1);
    arr.append(&h2);
    // The list starts with the number of offsets that follow.
    const i32 offsets[] = {2, i32(offsetof(Holder, a)), i32(offsetof(Holder, b))};
    // Freed fields are set to null, so the later free_all does not free the same blocks a second
    // time.
    arr.free_fields(arr.get(2), offsets);
    EXPECT_EQ(static_cast<Holder*>(arr.get(2))->a, nullptr);
    arr.free_all(offsets);
    EXPECT_EQ(arr.count, 0);
    EXPECT_EQ(arr.capacity, 2);
    // free_all leaves the array one step of capacity; only after release does the block count
    // return to its starting value.
    arr.release();
    EXPECT_EQ(mem.block_count(), before);
}

// ---------------------------------------------------------------- DynArrayB

TEST(DynArrayB, FreedSlotsAreReusedNewestFirst) {
    DynArrayB a;
    a.init(4, 4, 0, 0);
    fill(a, {1, 2, 3, 4, 5, 6});
    a.remove(2);
    // Removing frees the slot but moves nothing: the count stays 6 and the other positions remain
    // valid.
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(at_i32(a, 2), 0);
    i32 v = 20;
    EXPECT_EQ(a.add(&v), 2);
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(a.current, 2);

    a.remove(2);
    a.remove(5);
    a.remove(5);  // already free: not listed twice
    // Positions 0 and 7 are outside the array and must not reach the free list.
    a.remove(0);
    a.remove(7);
    EXPECT_EQ(a.free_count(), 2);
    // Slot 5 was freed after slot 2 and so comes back first. Once both are taken, the next
    // addition appends at 7. A null source gives a zeroed element.
    v = 50;
    EXPECT_EQ(a.add(&v), 5);
    EXPECT_EQ(a.add(nullptr), 2);
    EXPECT_EQ(a.add(nullptr), 7);
    EXPECT_EQ(values(a), (std::vector<i32>{1, 0, 3, 4, 50, 6, 0}));
    a.current = 3;
    a.remove(-1);
    // The result is the given position less the freed slots below it. Only slot 3 is free here, so
    // 4 gives 3, while 3 has none below it and stays 3.
    EXPECT_EQ(a.count_freed_below(4), 3);
    EXPECT_EQ(a.count_freed_below(3), 3);
    a.clear(true);
    EXPECT_EQ(a.free_count(), 0);
    EXPECT_EQ(a.free_list, nullptr);
}

TEST(DynArrayB, ReuseDelayFollowsTheClockOldestFirst) {
    static i32 clock_value;
    DynArrayB a;
    a.init(4, 2, 10, 0);
    // The array is given the clock's address and reads it on later calls, so assigning to the
    // variable is how the test lets time pass.
    a.set_clock_int(&clock_value);
    fill(a, {1, 2, 3, 4, 5});
    clock_value = 100;
    a.remove(2);
    clock_value = 101;
    a.remove(4);
    clock_value = 109;
    EXPECT_EQ(a.add(nullptr), 6);  // slot 2 is 9 ms old: too young
    clock_value = 110;
    EXPECT_EQ(a.add(nullptr), 2);
    // Slot 4, freed at 101, is 9 old at time 110 and must wait; an addition appends instead of
    // taking a slot too early.
    EXPECT_EQ(a.add(nullptr), 7);
    clock_value = 111;
    EXPECT_EQ(a.add(nullptr), 4);

    // Free list of capacity 2 with its first two entries used: the next
    // removal moves the live entries to the front instead of growing.
    DynArrayB b;
    b.init(4, 2, 1, 0);
    b.set_clock_int(&clock_value);
    fill(b, {1, 2, 3, 4, 5});
    clock_value = 0;
    b.remove(1);
    b.remove(2);
    b.remove(3);
    b.remove(4);
    // All four entries are now in use. Taking slots 1 and 2 leaves two spent entries at the front,
    // so the removal of slot 5 can slide 3 and 4 down instead of enlarging the list.
    EXPECT_EQ(b.free_capacity, 4);
    clock_value = 5;
    EXPECT_EQ(b.add(nullptr), 1);
    EXPECT_EQ(b.add(nullptr), 2);
    b.remove(5);
    EXPECT_EQ(b.free_capacity, 4);
    ASSERT_EQ(b.free_count(), 3);
    EXPECT_EQ(b.first, 0);
    EXPECT_EQ(b.free_entry(0).slot, 3);
    EXPECT_EQ(b.free_entry(1).slot, 4);
    EXPECT_EQ(b.free_entry(2).slot, 5);
    // Each entry keeps the clock's value at its removal; slots 3 and 4 went at time 0.
    EXPECT_EQ(b.free_entry(2).time, 5);

    // A null clock switches timing off instead of being kept as an address to read.
    b.set_clock_int(nullptr);
    EXPECT_EQ(b.clock_kind, DynArrayB::CLOCK_NONE);
}

// A long free list: every slot of a large array removed and reused, with
// and without a reuse delay. The list grows by doubling (a handful of
// growths, not one per step), a slot freed twice anywhere in it is still
// listed once, and slots come back in the order the delay asks for.
TEST(DynArrayB, LongFreeListsGrowByDoublingAndKeepTheirOrder) {
    constexpr i32 kSlots = 20000;
    static i32 clock_value;
    for (i32 delay : {0, 1}) {
        SCOPED_TRACE(delay);
        DynArrayB a;
        a.init(4, 2, delay, 0);
        if (delay) a.set_clock_int(&clock_value);
        clock_value = 0;
        for (i32 i = 1; i <= kSlots; ++i) a.add(&i);
        i32 growths = 0, last_capacity = 0;
        for (i32 i = 1; i <= kSlots; ++i) {
            a.remove(i);
            if (a.free_capacity != last_capacity) ++growths, last_capacity = a.free_capacity;
        }
        // Doubling from 2 passes 20000 at 32768 after 15 sizes, whereas steps of 2 would take
        // 10000.
        EXPECT_LE(growths, 16);
        for (i32 i : {1, kSlots / 2, kSlots}) a.remove(i);
        EXPECT_EQ(a.free_count(), kSlots);
        EXPECT_TRUE(a.is_free(kSlots / 2));
        // The slots were freed at time 0, so now each is exactly as old as the delay of 1 asks.
        clock_value = 1;
        // Without a delay the newest freed comes back first, with one the oldest.
        for (i32 k = 0; k < kSlots; ++k) {
            const i32 expected = delay ? k + 1 : kSlots - k;
            ASSERT_EQ(a.add(nullptr), expected);
            EXPECT_FALSE(a.is_free(expected));
        }
        EXPECT_EQ(a.count, kSlots);
        EXPECT_EQ(a.add(nullptr), kSlots + 1);
        // Freed again after the list was used up (and, with the delay, moved
        // down to its front): listed once each.
        for (i32 i = 1; i <= 100; ++i) a.remove(i), a.remove(i);
        EXPECT_EQ(a.free_count(), 100);
    }
}

// Room made ahead for a pool's slots: freeing and taking them again in any
// order, all at once or one by one, makes no block, and the marks follow.
TEST(DynArrayB, ReservedFreeRoomHoldsEveryChurnOfItsSlots) {
    constexpr i32 kSlots = 300;
    static i32 clock_value;
    for (i32 delay : {0, 1}) {
        SCOPED_TRACE(delay);
        DynArrayB a;
        a.init(4, 50, delay, 0);
        if (delay) a.set_clock_int(&clock_value);
        clock_value = 0;
        for (i32 i = 1; i <= kSlots; ++i) a.add(&i);
        // Room for as many entries as there are slots is enough, because a slot is listed at most
        // once.
        a.reserve_free(a.count);
        const u64 made = mem.blocks_made();
        for (i32 i = kSlots; i >= 1; --i) a.remove(i);
        EXPECT_EQ(a.free_count(), kSlots);
        clock_value = 1;
        for (i32 i = 1; i <= kSlots; ++i) a.add(&i);
        EXPECT_EQ(a.free_count(), 0);
        // One out and one in, round and round: with a delay the list is
        // taken from its front and moved down.
        for (i32 round = 0; round < 20 * kSlots; ++round) {
            // 7 and 300 share no factor, so the rounds visit all 300 slots before repeating one.
            const i32 slot = 1 + (round * 7) % kSlots;
            a.remove(slot);
            EXPECT_TRUE(a.is_free(slot));
            // Moves past the delay of 1. The slot just removed is the only free one, so both modes
            // must hand it back.
            clock_value += 2;
            ASSERT_EQ(a.add(&slot), slot);
        }
        EXPECT_EQ(mem.blocks_made(), made);
        EXPECT_EQ(a.count, kSlots);
    }
}

// A variable at namespace scope, because the clock is a plain function without arguments and has
// no other way to get its value.
u32 clock_func_value = 0;
u32 unsigned_clock() { return clock_func_value; }

TEST(DynArrayB, UnsignedClockAcrossWrap) {
    DynArrayB a;
    a.init(4, 2, 10, 0);
    a.set_clock_func_arg(&unsigned_clock);
    // A function returning u32 selects the unsigned kind, whose ages are taken modulo 2^32.
    EXPECT_EQ(a.clock_kind, DynArrayB::CLOCK_FUNC_UINT);
    fill(a, {1, 2});
    clock_func_value = 0xFFFFFFFA;
    a.remove(1);
    clock_func_value = 3;  // 9 later, across the wrap
    EXPECT_EQ(a.add(nullptr), 3);
    // 4 - 0xFFFFFFFA is 10 in unsigned 32-bit arithmetic and just meets the delay. Comparing the
    // raw values would make the slot look freed in the future.
    clock_func_value = 4;
    EXPECT_EQ(a.add(nullptr), 1);
}

TEST(DynArrayBFile, FreeListRoundTripAndImage) {
    TempDir dir;
    DynArrayB a;
    a.init(4, 3, 0, 0);
    fill(a, {11, 12, 13, 14, 15});
    a.remove(4);
    a.remove(2);
    a.remove(5);
    std::string image = save(dir, a, false);
    // The 32-byte record, five elements of 4 bytes, the number of free entries, and three entries
    // of slot and time at 8 bytes each. The free list therefore starts at 32 + 20 = 52, in the
    // order of removal.
    ASSERT_EQ(image.size(), 32u + 20u + 4u + 24u);
    EXPECT_EQ(image.substr(52), bytes({3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,  //
                                       2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));

    for (bool mode : {false, true}) {
        DynArrayB b;
        b.init(4, 3, 0, 0);
        ASSERT_TRUE(load(dir, b, save(dir, a, mode), mode));
        EXPECT_EQ(values(b), (std::vector<i32>{11, 0, 13, 0, 0}));
        EXPECT_EQ(b.current, a.current) << "the cursor where it stood";
        ASSERT_EQ(b.free_count(), 3);
        EXPECT_EQ(b.free_capacity, 3);
        EXPECT_EQ(b.free_entry(0).slot, 4);
        EXPECT_EQ(b.free_entry(1).slot, 2);
        EXPECT_EQ(b.free_entry(2).slot, 5);
        // Slot 5 was freed last, so getting it first shows that the order survived the file.
        EXPECT_EQ(b.add(nullptr), 5);
    }

    DynArrayB none;
    none.init(4, 3, 0, 0);
    fill(none, {1});
    // An empty free list at the very end of a file loads in both modes.
    for (bool mode : {false, true}) {
        DynArrayB c;
        c.init(4, 3, 0, 0);
        fill(c, {1, 2});
        // Leaves a freed slot in the array before loading, which the empty list from the file must
        // replace.
        c.remove(1);
        ASSERT_TRUE(load(dir, c, save(dir, none, mode), mode)) << mode;
        EXPECT_EQ(c.free_list, nullptr);
        EXPECT_EQ(c.free_count(), 0);
    }
}

TEST(DynArrayBFile, DamagedFreeListsFail) {
    TempDir dir;
    DynArrayB a;
    a.init(4, 3, 0, 0);
    fill(a, {1, 2, 3});
    // Keeps the record and the three elements but cuts off the free-list count, so that each case
    // can supply its own ending.
    std::string body = save(dir, a, false).substr(0, 32 + 12);
    // Builds the number of entries, then a slot and a zero time for each.
    auto free_list = [](std::initializer_list<i32> slots) {
        std::string s(4, '\0');
        i32 n = i32(slots.size());
        std::memcpy(&s[0], &n, 4);
        for (i32 slot : slots) {
            std::string e(8, '\0');
            std::memcpy(&e[0], &slot, 4);
            s += e;
        }
        return s;
    };
    // Slot 4 is just above the count of 3. Twelve bytes of the {1, 2} list hold its count and one
    // whole entry, so reading must fail at the second.
    struct Case {
        const char* what;
        std::string tail;
    } cases[] = {
        {"slot beyond count", free_list({4})},
        {"slot 0", free_list({0})},
        {"slot listed twice", free_list({2, 2})},
        {"entries cut short", free_list({1, 2}).substr(0, 12)},
        {"count missing", ""},
    };
    for (const Case& c : cases) {
        DynArrayB b;
        b.init(4, 3, 0, 0);
        EXPECT_FALSE(load(dir, b, body + c.tail, false)) << c.what;
        EXPECT_EQ(b.free_count(), 0) << c.what;
        // Nothing of the refused list stays marked: each slot can be freed.
        for (i32 slot = 1; slot <= b.count; ++slot) EXPECT_FALSE(b.is_free(slot)) << c.what;
    }
}

// Takes 12 bytes without padding, which the image size checked below relies on.
struct Thing {
    i32 id;
    char name[8];
};

// The callback for read_pointers: it makes a zeroed object, stores its address in the array and
// returns it. add is given the address of t because the element is the pointer itself.
void* make_thing(DynArrayB& array) {
    auto* t = static_cast<Thing*>(MEM_ALLOC_ZERO(sizeof(Thing)));
    array.add(&t);
    return t;
}

TEST(DynArrayBFile, PointerArraysSaveTheirObjects) {
    TempDir dir;
    i32 before = mem.block_count();
    {
        // The inner block ends the life of both arrays before the block count is compared, so
        // their own memory is not taken for a leak.
        DynArrayB a;
        a.init(sizeof(void*), 4, 0, 0);
        for (i32 i = 1; i <= 4; ++i) {
            Thing* t = static_cast<Thing*>(make_thing(a));
            t->id = i * 10;
            std::snprintf(t->name, sizeof t->name, "n%d", i);
        }
        Thing* gone;
        // The address is copied out before the removal, because remove zeroes the slot and the
        // object could no longer be reached.
        std::memcpy(&gone, a.get(2), sizeof gone);
        MEM_DEL(gone);
        a.remove(2);

        std::string path = dir.file("ptr.dat");
        File f;
        f.create(path.c_str(), true, false);
        ASSERT_TRUE(a.write_pointers(f, sizeof(Thing)));
        f.close();
        std::string image = TempDir::read(path);
        // count, then flag 1 + 12 bytes, flag 0, flag 1 + 12, flag 1 + 12, then the free list {2, 0}.
        ASSERT_EQ(image.size(), 4u + 3 * 14 + 2 + 4 + 8);
        EXPECT_EQ(image.substr(0, 6), bytes({4, 0, 0, 0, 1, 0}));
        // Slot 2 starts at 4 + 14 = 18. Its zero flag stands alone, with no object bytes, so the
        // third object follows at once.
        EXPECT_EQ(image.substr(18, 2), bytes({0, 0}));
        EXPECT_EQ(image.substr(image.size() - 12), bytes({1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));

        DynArrayB b;
        b.init(sizeof(void*), 4, 0, 0);
        f.open(path.c_str(), true, false);
        ASSERT_TRUE(b.read_pointers(f, sizeof(Thing), &make_thing));
        f.close();
        ASSERT_EQ(b.count, 4);
        EXPECT_EQ(b.free_count(), 1);
        for (i32 i = 1; i <= 4; ++i) {
            Thing* t;
            std::memcpy(&t, b.get(i), sizeof t);
            if (i == 2) {
                // No object is made for the freed slot, yet it keeps its place, so the later
                // objects load at their old positions.
                EXPECT_EQ(t, nullptr);
                continue;
            }
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->id, i * 10);
            EXPECT_EQ(std::string(t->name), "n" + std::to_string(i));
        }
        // The arrays hold pointers but do not free the objects, so the test does it for both; slot
        // 2 is null in each.
        for (DynArrayB* arr : {&a, &b})
            for (i32 i = 1; i <= arr->count; ++i) {
                void* p;
                std::memcpy(&p, arr->get(i), sizeof p);
                if (p) MEM_DEL(p);
            }
    }
    EXPECT_EQ(mem.block_count(), before);
}

}  // namespace
