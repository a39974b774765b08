/*
 * Checks a container of named items: a four-byte count, 38-byte index records (34 bytes of name,
 * four of offset), an end record, then the item data. Two images are assembled by hand and
 * compared with the generator's output, so the other tests can rely on generated files. Containers
 * are then opened from a temporary directory with the data read from the file, through the shared
 * buffer or loaded whole, and looked up by name or by item number. Item numbers count from one in
 * file order, and zero means not found. Damaged files must end the process with code 254 and a
 * message, which the death tests observe in a child process.
 */
#include "engine/base/res_lx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::patch;
using test_bytes::text;
using test_bytes::u32le;

using datagen::ResItem;

// The name is padded with zero bytes to the field width. It must not be longer than the field:
// replace would then lengthen the string and shift everything that follows it in the image.
std::string name_field(const std::string& name, size_t width) {
    std::string f(width, '\0');
    f.replace(0, name.size(), name);
    return f;
}

// Items in file order, deliberately not sorted by name.
const std::vector<ResItem> kItems = {
    {"zebra.tex", "stripes"}, {"Apple", "red"}, {"apple", "green!"}, {"m", ""}, {"kitchen\\oven.mdl", "hot hot"},
};

// With no items the index is still one end record, so the size is 4 + 38 = 42, and the end
// record's offset equals the file length.
TEST(ResLXFormat, EmptyContainerIs42Bytes) {
    const std::string hand = u32le(0) + std::string(34, '\0') + u32le(42);
    ASSERT_EQ(hand.size(), 42u);
    EXPECT_EQ(datagen::res_lx_image({}), hand);

    TempDir dir;
    ResLX res;
    res.open(dir.write("EMPTY.RES", hand).c_str(), false, false);
    EXPECT_TRUE(res.is_open);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(res.find(""), 0);
    EXPECT_EQ(res.find("A"), 0);
    // Number 1 would be the end record here. It is not an item, so neither its record nor its data
    // can be had.
    EXPECT_EQ(res.get_index_record(1), nullptr);
    EXPECT_EQ(res.read(1), nullptr);
}

TEST(ResLXFormat, OneItemByHand) {
    // count 1; "TAB" at offset 4 + 2 x 38 = 80; end record at 83; "xyz".
    const std::string hand = u32le(1) + name_field("TAB", 34) + u32le(80) + std::string(34, '\0') + u32le(83) + "xyz";
    EXPECT_EQ(datagen::res_lx_image({{"TAB", "xyz"}}), hand);

    TempDir dir;
    ResLX res;
    res.open(dir.write("ONE.RES", hand).c_str(), false, false);
    EXPECT_EQ(res.find("TAB"), 1);
    EXPECT_EQ(res.find("tab"), 0);
    EXPECT_EQ(res.find("TA"), 0);
    EXPECT_EQ(res.find("TABS"), 0);
    // No size is stored in the index: it is the next record's offset less the item's own, here 83
    // - 80 = 3. The end record supplies that next offset for the last item.
    EXPECT_EQ(res.item_size(1), 3);
    EXPECT_EQ(text(res.read(1), 3), "xyz");
    ResLXIndex* rec = res.get_index_record(1);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->name, "TAB");
    EXPECT_EQ(u32(rec->offset), 80u);
    EXPECT_EQ(res.get_index_record(0), nullptr);
    EXPECT_EQ(res.get_index_record(2), nullptr);
}

// Every name must be found although the file is not in name order, and the number returned must be
// the place in the file, not the place in a sorted list.
TEST(ResLX, FindsEveryNameByBisection) {
    TempDir dir;
    std::vector<ResItem> items;
    // Many names in an order unrelated to their sort order, with neighbours
    // that differ only in case or by a trailing character.
    for (int i = 0; i < 61; ++i) {
        // 37 and 61 share no factor, so k takes each value from 0 to 60 once, in the order 0, 37,
        // 13, 50 and so on. No name is therefore written twice.
        int k = (i * 37) % 61;
        items.push_back({"item" + std::to_string(k), std::to_string(i)});
        items.push_back({"ITEM" + std::to_string(k), "U" + std::to_string(i)});
    }
    datagen::write_res_lx(dir.file("MANY.RES"), items);
    ResLX res;
    res.open(dir.file("MANY.RES").c_str(), false, false);
    ASSERT_EQ(res.count, i32(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].name);
        i32 n = res.find(items[i].name.c_str());
        ASSERT_EQ(n, i32(i + 1));
        EXPECT_EQ(text(res.read(n), res.item_size(n)), items[i].data);
    }
    // These differ from present names by case, by a missing number or by an extra character. A
    // search that accepted a prefix or ignored case would find some of them.
    for (const char* absent : {"", "A", "ITEM", "item", "item60x", "Item1", "zzz", "ITEM100"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(res.find(absent), 0);
        EXPECT_EQ(res.read_by_name(absent), nullptr);
        EXPECT_EQ(res.size_by_name(absent), 0);
    }
}

// Runs the same lookups in all four combinations of the two flags. The items must come out alike;
// only the place the pointer leads to differs.
TEST(ResLX, ReadsInEveryMode) {
    TempDir dir;
    datagen::write_res_lx(dir.file("A.RES"), kItems);
    struct Mode {
        bool whole, shared;
    };
    for (Mode m : {Mode{false, false}, Mode{true, false}, Mode{false, true}, Mode{true, true}}) {
        SCOPED_TRACE(testing::Message() << "whole " << m.whole << " shared " << m.shared);
        ResLX res;
        res.open(dir.file("A.RES").c_str(), m.whole, m.shared);
        EXPECT_EQ(res.whole_in_memory, m.whole);
        // Loading whole wins over sharing: with both flags set, items are served from memory and
        // the shared buffer is not used.
        EXPECT_EQ(res.shared_buffer, m.shared && !m.whole);
        EXPECT_EQ(res.file.is_open(), !m.whole);
        for (size_t i = 0; i < kItems.size(); ++i) {
            i32 n = i32(i + 1);
            EXPECT_EQ(res.find(kItems[i].name.c_str()), n);
            EXPECT_EQ(res.item_size(n), i32(kItems[i].data.size()));
            u8* p = res.read_by_name(kItems[i].name.c_str());
            // Item "m" has no bytes, yet its read must still give a pointer. Null is the answer
            // for a missing item, not for an empty one.
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(text(p, res.item_size(n)), kItems[i].data);
            if (m.shared && !m.whole) {
                EXPECT_EQ(p, shared_read_buffer());
            }
        }
        // Numbers just outside 1 to count are refused, and after close even item 1 is.
        EXPECT_EQ(res.read(0), nullptr);
        EXPECT_EQ(res.read(res.count + 1), nullptr);
        EXPECT_EQ(res.item_size(res.count + 1), 0);
        res.close();
        EXPECT_FALSE(res.is_open);
        EXPECT_FALSE(res.file.is_open());
        EXPECT_EQ(res.read(1), nullptr);
    }
}

TEST(ResLX, WholeInMemoryPointsIntoOneBlockAndIgnoresTheFile) {
    TempDir dir;
    std::string path = dir.file("W.RES");
    datagen::write_res_lx(path, kItems);
    ResLX res;
    res.open(path.c_str(), true, false);
    // The loaded block begins with the first item, not with the index, so an item's address is its
    // file offset less that of item 1. Item 2 lies at 239 and item 1 at 232, which puts item 2 at
    // data + 7.
    for (i32 n = 1; n <= res.count; ++n)
        EXPECT_EQ(res.read(n), res.data + (res.get_index_record(n)->offset - res.get_index_record(1)->offset));
    // The file was closed after loading: changing it changes nothing.
    patch(path, res.get_index_record(1)->offset, "STRIPES");
    EXPECT_EQ(text(res.read(1), 7), "stripes");
}

// The file is changed between reads: a read served from the item buffer
// still shows the old bytes, one that went to the file shows the new ones.
TEST(ResLX, ItemBufferKeepsTheLastItemRead) {
    TempDir dir;
    std::string path = dir.file("C.RES");
    datagen::write_res_lx(path, kItems);
    ResLX res;
    res.open(path.c_str(), false, false);
    const u32 at1 = res.get_index_record(1)->offset;
    const u32 at2 = res.get_index_record(2)->offset;

    EXPECT_EQ(text(res.read(1), 7), "stripes");
    patch(path, at1, "STRIPES");
    EXPECT_EQ(text(res.read(1), 7), "stripes");  // n, n: one file read
    // The field holds 0 after item 1 was read, one less than the item number.
    EXPECT_EQ(res.item_in_buffer, 0);
    EXPECT_EQ(text(res.read(2), 3), "red");
    EXPECT_EQ(text(res.read(1), 7), "STRIPES");  // n, m, n: read again
    patch(path, at2, "RED");
    // Item 1 was the last one buffered, so item 2 has to come from the file again and shows the
    // patched bytes.
    EXPECT_EQ(text(res.read(2), 3), "RED");

    // The shared buffer is read every time.
    ResLX shared;
    shared.open(path.c_str(), false, true);
    EXPECT_EQ(text(shared.read(1), 7), "STRIPES");
    patch(path, at1, "stripes");
    EXPECT_EQ(text(shared.read(1), 7), "stripes");
}

// A read into the caller's memory copies what is left of the item after the skip. It fails when
// that does not fit the given size, rather than cutting the text short.
TEST(ResLX, ReadIntoCallerBuffer) {
    TempDir dir;
    datagen::write_res_lx(dir.file("U.RES"), kItems);
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "file");
        ResLX res;
        res.open(dir.file("U.RES").c_str(), whole, false);
        char buf[16];
        struct Case {
            const char* name;
            i32 size, skip;
            bool ok;
            const char* got;
        };
        // The item "hot hot" has 7 bytes. Size 7 is enough, as no terminator needs room, and size
        // 6 fails. Skipping 4 leaves 3 bytes, which fit size 3; skipping 7 leaves none, which
        // still succeeds, while 8 goes beyond the item.
        const Case cases[] = {
            {"kitchen\\oven.mdl", 16, 0, true, "hot hot"},
            {"kitchen\\oven.mdl", 7, 0, true, "hot hot"},
            {"kitchen\\oven.mdl", 6, 0, false, nullptr},
            {"kitchen\\oven.mdl", 3, 4, true, "hot"},
            {"kitchen\\oven.mdl", 0, 7, true, ""},
            {"kitchen\\oven.mdl", 16, 8, false, nullptr},  // skip beyond the item
            {"apple", 16, -3, true, "green!"},             // a skip below 1 skips nothing
            {"Kitchen\\oven.mdl", 16, 0, false, nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " size " << c.size << " skip " << c.skip);
            std::memset(buf, '#', sizeof buf);
            EXPECT_EQ(res.read_into(c.name, buf, c.size, c.skip), c.ok);
            if (c.got) {
                EXPECT_EQ(std::string(buf, std::strlen(c.got)), c.got);
            }
            // The caller's pointer must not be kept after the call, whether the read succeeded or
            // failed, since the buffer may be gone by the next one.
            EXPECT_EQ(res.user_buffer, nullptr);
        }
        // The item buffer is not disturbed by reads into a caller buffer.
        EXPECT_EQ(text(res.read(2), 3), "red");
        ASSERT_TRUE(res.read_into("zebra.tex", buf, 16, 0));
        EXPECT_EQ(text(res.read(2), 3), "red");
    }
}

// Seeking leaves the container's own file at the item's first byte and reports the size, so that
// the caller can read the data from there itself.
TEST(ResLX, SeekPositionsTheFileAtTheItem) {
    TempDir dir;
    datagen::write_res_lx(dir.file("S.RES"), kItems);
    ResLX res;
    res.open(dir.file("S.RES").c_str(), false, false);
    i32 size = -1;
    ASSERT_EQ(res.seek_by_name("apple", &size), &res);
    EXPECT_EQ(size, 6);
    char buf[6];
    ASSERT_TRUE(res.file.read(buf, 6));
    EXPECT_EQ(std::string(buf, 6), "green!");
    ASSERT_EQ(res.seek_item(1, &size), &res);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(res.file.tell(), u32(res.get_index_record(1)->offset));
    EXPECT_EQ(res.seek_by_name("pear", &size), nullptr);
    EXPECT_EQ(res.seek_item(0, &size), nullptr);
    // There are five items, so 6 is the end record's place and no item.
    EXPECT_EQ(res.seek_item(6, &size), nullptr);

    ResLX whole;
    whole.open(dir.file("S.RES").c_str(), true, false);
    // A container loaded whole has closed its file, so there is nothing to position and the seek
    // gives null.
    EXPECT_EQ(whole.seek_item(1, &size), nullptr);
}

// Opens a second container without closing the first, and in another mode. Item 1 of the first is
// read beforehand, so a leftover index or buffered item would show up in the later lookups.
TEST(ResLX, ReopeningReplacesTheContainer) {
    TempDir dir;
    datagen::write_res_lx(dir.file("A.RES"), kItems);
    datagen::write_res_lx(dir.file("B.RES"), {{"only", "one"}});
    ResLX res;
    res.open(dir.file("A.RES").c_str(), false, false);
    ASSERT_NE(res.read(1), nullptr);
    res.open(dir.file("B.RES").c_str(), true, false);
    EXPECT_EQ(res.count, 1);
    EXPECT_EQ(res.find("apple"), 0);
    EXPECT_EQ(text(res.read_by_name("only"), 3), "one");
}

TEST(ResLXDeath, MissingContainer) {
    TempDir dir;
    std::string path = dir.file("NONE.RES");
    EXPECT_EXIT(
        {
            ResLX res;
            res.open(path.c_str(), false, false);
        },
        testing::ExitedWithCode(254), "Error opening file .*NONE.RES\\.");
}

// The limit is 65536 bytes inclusive, and it is checked when an item is read: opening a container
// that holds a larger item succeeds.
TEST(ResLXDeath, SharedBufferTakesAtMost64K) {
    TempDir dir;
    std::string path = dir.file("BIG.RES");
    datagen::write_res_lx(path, {{"fits", std::string(65536, 'a')}, {"big", std::string(65537, 'b')}});
    ResLX res;
    res.open(path.c_str(), false, true);
    EXPECT_NE(res.read_by_name("fits"), nullptr);
    EXPECT_EXIT(res.read_by_name("big"), testing::ExitedWithCode(254),
                "Item big of .*BIG.RES does not fit the shared read buffer.");
}

// Every cut of a container, and a few kinds of damage, end in a report that
// names the file instead of a read past what the file holds.
TEST(ResLXDeath, TruncatedOrDamagedContainers) {
    TempDir dir;
    const std::string good = datagen::res_lx_image(kItems);
    // The extra one is the end record: 4 + 38 x 6 = 232. With 23 bytes of data the good image is
    // 255 bytes long. The cuts thus fall inside the count, inside the index, right after the index
    // and one byte before the end.
    const size_t index_end = 4 + 38 * (kItems.size() + 1);
    for (size_t cut :
         {size_t(0), size_t(3), size_t(4), size_t(41), size_t(100), index_end - 1, index_end, good.size() - 1}) {
        SCOPED_TRACE(cut);
        std::string path = dir.write("CUT.RES", good.substr(0, cut));
        for (bool whole : {false, true})
            EXPECT_EXIT(
                {
                    ResLX res;
                    res.open(path.c_str(), whole, false);
                },
                testing::ExitedWithCode(254), "Resource file .*CUT.RES is damaged");
    }
    struct Damage {
        size_t at;
        std::string bytes;
        const char* why;
    };
    // Both huge counts would upset 32-bit arithmetic: 0xFFFFFFFF plus one is 0, and 0x7FFFFFFF
    // records of 38 bytes exceed the range. The other rows overwrite offsets: item 1's with 4,
    // below the index end at 232; item 2's with 0, below item 1's; the end record's with 256, one
    // more than the file length.
    const Damage damages[] = {
        {0, u32le(0xFFFFFFFF), "index runs beyond"},
        {0, u32le(0x7FFFFFFF), "index runs beyond"},
        {4 + 34, u32le(4), "first item lies inside the index"},
        {4 + 38 + 34, u32le(0), "offsets decrease"},
        {4 + 38 * 5 + 34, u32le(u32(good.size() + 1)), "past the end"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.why);
        std::string bad = good;
        // As many bytes are replaced as are put in, so the file keeps its length and only the one
        // field is wrong.
        bad.replace(d.at, d.bytes.size(), d.bytes);
        std::string path = dir.write("BAD.RES", bad);
        EXPECT_EXIT(
            {
                ResLX res;
                res.open(path.c_str(), false, false);
            },
            testing::ExitedWithCode(254), std::string("Resource file .*BAD.RES is damaged: .*") + d.why);
    }
}

// All 34 bytes of the first name are filled, leaving no zero byte. The name must then count as its
// first 33 characters and not run on into the offset, and the item after it must still be found.
TEST(ResLX, UnterminatedNameIsCutAtItsField) {
    TempDir dir;
    std::string image = datagen::res_lx_image({{"a", "1"}, {"b", "2"}});
    image.replace(4, 34, std::string(34, 'n'));
    ResLX res;
    res.open(dir.write("N.RES", image).c_str(), false, false);
    EXPECT_EQ(res.find(std::string(33, 'n').c_str()), 1);
    EXPECT_EQ(res.find("b"), 2);
}

}  // namespace
