/*
 * Checks several small text and storage types: a string capped at 400 characters, a pool that
 * packs texts into blocks, a byte queue, an owned byte block, a list of four keys and two record
 * comparers. Each is driven through its limits, such as full buffers, negative arguments and
 * appending an object to itself. The queue and blob tests also compare the heap's block count
 * before and after an inner scope, so the destructors must have returned every block by then.
 */
#include "engine/base/string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/base/blob.h"
#include "engine/base/mem.h"
#include "engine/base/queue.h"
#include "engine/base/record_compare.h"
#include "engine/base/string_pool.h"
#include "engine/base/top_four_list.h"

namespace {

// Text beyond 400 characters is dropped without an error. Here 300 a's leave room for the 100 b's
// and none of the c's.
TEST(String, CutsAtFourHundredCharacters) {
    String s;
    std::string a(300, 'a'), b(100, 'b'), c(300, 'c');
    s.init_with(a.c_str());
    s.append((b + c).c_str());
    EXPECT_EQ(s.length(), 400);
    EXPECT_EQ(std::string(s.c_str()), a + b);

    s.assign(std::string(500, 'x').c_str());
    EXPECT_EQ(s.length(), 400);
    s.append_char('y');
    EXPECT_EQ(s.length(), 400);

    s.assign(std::string(150, 'r').c_str());
    // Three times 150 would be 450, so the last copy is cut to reach 400.
    s.repeat(3);
    EXPECT_EQ(std::string(s.c_str()), std::string(400, 'r'));
    s.assign("ab");
    s.repeat(3);
    EXPECT_STREQ(s.c_str(), "ababab");
    s.repeat(0);
    EXPECT_STREQ(s.c_str(), "");

    s.assign("half");
    // The source is the String's own buffer, so its end has to be fixed before the copying
    // overwrites the terminator.
    s.append(s.c_str());
    EXPECT_STREQ(s.c_str(), "halfhalf");
    s.append_char('!');
    s.add("?");
    EXPECT_STREQ(s.c_str(), "halfhalf!?");

    String t;
    t.copy_from(s);
    EXPECT_STREQ(t.c_str(), "halfhalf!?");
    t.assign_from(String());
    EXPECT_STREQ(t.c_str(), "");
}

TEST(String, NumbersFindSubstrCase) {
    String s;
    s.assign_number(-1234567);
    // Negative numbers are shown in parentheses instead of with a minus sign, with commas between
    // the thousands.
    EXPECT_STREQ(s.c_str(), "(1,234,567)");
    s.assign("n=");
    s.append_number(4096);
    EXPECT_STREQ(s.c_str(), "n=4,096");

    s.assign("Hello world");
    EXPECT_EQ(s.find("Hello"), 0);
    EXPECT_EQ(s.find("world"), 6);
    EXPECT_EQ(s.find("xyz"), -1);

    // Fewer characters left than asked: a pointer into the String itself.
    const char* tail = s.substr(6, 50);
    EXPECT_EQ(tail, s.c_str() + 6);
    EXPECT_STREQ(tail, "world");
    const char* part = s.substr(0, 5);
    // Five characters out of the middle need a terminator of their own, so the result cannot point
    // into the String.
    EXPECT_NE(part, s.c_str());
    EXPECT_STREQ(part, "Hello");
    // A count of 0 asks for everything from the start position on, not for nothing.
    EXPECT_STREQ(s.substr(3, 0), "lo world");
    EXPECT_STREQ(s.substr(11, 2), "");
    EXPECT_STREQ(s.substr(-1, 2), "");

    s.assign("Mixed Case 12 \xe4");
    // The converted text is returned and the String stays as it was. Bytes beyond ASCII, such as
    // \xe4, pass through unchanged.
    EXPECT_STREQ(s.to_upper(), "MIXED CASE 12 \xe4");
    EXPECT_STREQ(s.to_lower(), "mixed case 12 \xe4");
    EXPECT_STREQ(s.c_str(), "Mixed Case 12 \xe4");
}

TEST(StringPool, BlocksFillResetAndReuse) {
    StringPool pool;
    std::string a(2000, 'a'), b(2000, 'b');
    char* pa = pool.add(a.c_str(), 2000);
    // A length of -1 makes the pool measure the text itself.
    char* pb = pool.add(b.c_str(), -1);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(std::string(pa), a);
    EXPECT_EQ(std::string(pb), b);
    // 2001 + 2001 bytes do not fit one 4000-byte block.
    EXPECT_NE(pb, pa + 2001);
    EXPECT_EQ(pool.total_used(), 4002);
    char* pc = pool.add("tail", -1);
    EXPECT_EQ(pc, pb + 2001);
    EXPECT_TRUE(pool.owns(pa));
    // The terminator belongs to the pool as well: "tail" takes pc to pc + 4, and pc + 5 is past
    // the used part.
    EXPECT_TRUE(pool.owns(pc + 4));
    EXPECT_FALSE(pool.owns(pc + 5));
    EXPECT_FALSE(pool.owns(a.c_str()));

    // A text and its zero byte must fit one block, so 3999 characters are the most that 4000 bytes
    // can take.
    EXPECT_EQ(pool.add(std::string(4000, 'z').c_str(), -1), nullptr);
    EXPECT_NE(pool.add(std::string(3999, 'z').c_str(), -1), nullptr);

    pool.reset();
    EXPECT_EQ(pool.total_used(), 0);
    // Reset keeps the blocks and starts filling again at the first one, so texts handed out
    // earlier get overwritten.
    EXPECT_EQ(pool.add("again", -1), pa);
    // Null text only reserves room, again with one byte more for a terminator. After the 6 bytes
    // of "again" the 11 reserved bytes bring the total to 17.
    char* reserved = pool.add(nullptr, 10);
    EXPECT_EQ(reserved, pa + 6);
    EXPECT_EQ(pool.total_used(), 17);
    // A text too long for the current block moves on to the kept next block.
    char* next = pool.add(std::string(3990, 'n').c_str(), -1);
    EXPECT_EQ(next, pb);
    pool.free_all();
    EXPECT_EQ(pool.total_used(), 0);
    EXPECT_NE(pool.add("fresh", -1), nullptr);
}

TEST(VQueue, ReserveStepsAndReadPointer) {
    i32 before = mem.block_count();
    {
        // Capacity is the next multiple of 4096 strictly above the request: 8191 gives 8192, but
        // 8192 gives 12288.
        VQueue q;
        q.init(0);
        q.reserve(100);
        EXPECT_EQ(q.get_capacity(), 4096);
        q.reserve(4096);
        EXPECT_EQ(q.get_capacity(), 8192);
        q.reserve(8191);
        EXPECT_EQ(q.get_capacity(), 8192);
        q.reserve(8192);
        EXPECT_EQ(q.get_capacity(), 12288);

        VQueue exact;
        exact.init(10);
        exact.reserve(4096);
        EXPECT_EQ(exact.get_capacity(), 8192);

        VQueue small;
        small.init(0);
        std::memcpy(small.reserve_back(4), "abcd", 4);
        small.set_read_pointer(small.bytes() + 2);
        // Removing more than is there takes only the 4 bytes present. The read pointer stood
        // inside the removed part, so it goes back to the start.
        EXPECT_EQ(small.remove_front(10), 4);
        EXPECT_EQ(small.length(), 0);
        EXPECT_EQ(small.read_pointer(), small.bytes());
        EXPECT_EQ(small.remove_front(-3), 0);

        // The read pointer keeps its byte when the data moves or shifts.
        VQueue s;
        s.init(8);
        std::memcpy(s.reserve_back(6), "012345", 6);
        s.set_read_pointer(s.bytes() + 4);
        u8* grown = s.reserve_back(5000);
        std::memset(grown, 'x', 5000);
        EXPECT_EQ(*s.read_pointer(), '4');
        // The read pointer was 4 bytes in; with 3 removed before it, it must stand 1 byte in to
        // stay on the same '4'.
        EXPECT_EQ(s.remove_front(3), 3);
        EXPECT_EQ(*s.read_pointer(), '4');
        EXPECT_EQ(s.read_pointer(), s.bytes() + 1);

        VQueue copy;
        copy.init_copy(s);
        EXPECT_EQ(copy.length(), s.length());
        EXPECT_EQ(copy.read_pointer() - copy.bytes(), 1);
        EXPECT_EQ(std::memcmp(copy.bytes(), s.bytes(), size_t(s.length())), 0);

        VQueue joined;
        joined.init(0);
        joined.append(s);
        // Source and target are one queue, so growing may move the very bytes that are being
        // appended.
        joined.append(joined);
        EXPECT_EQ(joined.length(), 2 * s.length());
        EXPECT_EQ(std::memcmp(joined.bytes() + s.length(), s.bytes(), size_t(s.length())), 0);

        VQueue assigned;
        assigned.init(0);
        assigned.assign(small);
        EXPECT_EQ(assigned.length(), 0);
        assigned.assign(s);
        EXPECT_EQ(assigned.length(), s.length());

        u8* s_data = s.bytes();
        i32 s_len = s.length();
        s.swap(small);
        // The swap exchanges the blocks themselves, so the data keeps its address.
        EXPECT_EQ(small.bytes(), s_data);
        EXPECT_EQ(small.length(), s_len);
        EXPECT_EQ(s.length(), 0);
        small.clear();
        EXPECT_EQ(small.length(), 0);
        EXPECT_EQ(small.read_pointer(), small.bytes());
    }
    EXPECT_EQ(mem.block_count(), before);
}

TEST(Blob, OwnsOneTrackedBlock) {
    i32 before = mem.block_count();
    {
        Blob a;
        EXPECT_EQ(a.get_data(), nullptr);
        a.init(4);
        EXPECT_EQ(a.get_size(), 4);
        // Fresh bytes read as 0xEE, not zero, so the contents must be set before use.
        EXPECT_EQ(a.get_data()[3], 0xEE);
        std::memcpy(a.get_data(), "wxyz", 4);
        // Growing keeps the old bytes, and the heap then knows the block by its exact new size.
        a.resize(6);
        EXPECT_EQ(std::memcmp(a.get_data(), "wxyz", 4), 0);
        EXPECT_EQ(mem.get_mem_size(a.get_data()), 6);

        Blob b;
        b.init_copy(a);
        EXPECT_NE(b.get_data(), a.get_data());
        EXPECT_EQ(std::memcmp(b.get_data(), "wxyz", 4), 0);
        Blob c;
        c.init(100);
        c.assign(a);
        EXPECT_EQ(c.get_size(), 6);
        EXPECT_EQ(std::memcmp(c.get_data(), "wxyz", 4), 0);
        c.init_empty();
        EXPECT_EQ(c.get_size(), 0);
        c.resize(0);
        // Size 0 means no block at all, so the data pointer is null.
        EXPECT_EQ(c.get_data(), nullptr);
    }
    EXPECT_EQ(mem.block_count(), before);
}

// Lists the keys in slot order, which is not sorted order.
std::vector<i32> keys(const TopFourList& list) {
    std::vector<i32> k;
    for (i32 i = 0; i < list.get_count(); ++i) k.push_back(list.get(i).key);
    return k;
}

TEST(TopFourList, KeepsTheFourLargest) {
    TopFourList list;
    // An empty list also answers 0, so the count has to be looked at before slot 0 is used.
    EXPECT_EQ(list.index_of_max(), 0);
    for (i32 k : {5, 1, 9, 3}) list.insert(k, u32(k * 10));
    EXPECT_EQ(keys(list), (std::vector<i32>{5, 1, 9, 3}));
    // 7 is carried: slot 0 (5) takes it and carries 5 on; slot 1 (1) takes 5
    // and carries 1 on; 9 and 3 are not smaller than 1, so 1 drops out.
    list.insert(7, 70);
    EXPECT_EQ(keys(list), (std::vector<i32>{7, 5, 9, 3}));
    EXPECT_EQ(list.get(0).value, 70u);
    list.insert(-4, 1);
    EXPECT_EQ(keys(list), (std::vector<i32>{7, 5, 9, 3}));
    // Slot 0 takes 9 and passes on 7, slot 1 takes 7 and passes on 5, the equal 9 stays, and slot
    // 3 takes 5, so 3 drops out.
    list.insert(9, 2);
    EXPECT_EQ(keys(list), (std::vector<i32>{9, 7, 9, 5}));
    // Of two equal largest keys the first slot is reported.
    EXPECT_EQ(list.index_of_max(), 0);

    list.remove(4);
    list.remove(-1);
    EXPECT_EQ(list.get_count(), 4);
    // The entries behind the removed slot move down in order. Slots outside the list, as above,
    // are ignored.
    list.remove(1);
    EXPECT_EQ(keys(list), (std::vector<i32>{9, 9, 5}));
    list.clear();
    EXPECT_EQ(list.get_count(), 0);
}

// The comparers get pointers to the array's elements, which are themselves record pointers, and
// find the key at the start of the record. Compared as signed numbers, 0x80000000 and 0xFFFFFFFF
// would come before 5.
TEST(RecordCompare, SortsRecordPointersByUnsignedKey) {
    struct Rec {
        u32 key;
        int tag;
    } r1{0x80000000u, 1}, r2{5, 2}, r3{0xFFFFFFFFu, 3}, r4{5, 4};
    Rec* ptrs[] = {&r1, &r2, &r3, &r4};
    std::qsort(ptrs, 4, sizeof(Rec*), compare_record_key);
    // The order of equal keys under qsort is not defined, so these two are checked by key and not
    // by tag.
    EXPECT_EQ(ptrs[0]->key, 5u);
    EXPECT_EQ(ptrs[1]->key, 5u);
    EXPECT_EQ(ptrs[2]->tag, 1);
    EXPECT_EQ(ptrs[3]->tag, 3);
    EXPECT_EQ(compare_record_key_alt(&ptrs[3], &ptrs[2]), 1);
    EXPECT_EQ(compare_record_key_alt(&ptrs[0], &ptrs[1]), 0);
}

}  // namespace
