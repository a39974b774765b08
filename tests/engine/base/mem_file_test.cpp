#include "engine/base/mem_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "tests/support/temp_dir.h"

namespace {

std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string bytes_from(char first, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(first + i);
    return s;
}

// A record-header image, written by hand: a 40-byte block, a 24-byte block,
// an array of 3 elements of 8 bytes, and a long.
std::string record_image() {
    return le16(40) + bytes_from('A', 40) + le16(24) + bytes_from('a', 24) + le16(3) + le16(8) + bytes_from('0', 24) +
           le32(0x11223344);
}

// Runs the same reads on a `File` and on a `FileMem` over the same image and
// returns everything they produced, so the two can be compared.
template <class Reader>
std::vector<std::string> read_sequence(Reader& r) {
    std::vector<std::string> out;
    char buf[64];
    auto take = [&](int n) { out.push_back(std::string(buf, size_t(n))); };
    std::memset(buf, '.', sizeof buf);
    r.read(buf, 32);  // the stored 40: 32 arrive, 8 are skipped
    take(32);
    std::memset(buf, '.', sizeof buf);
    r.read(buf, 32);  // the stored 24: bytes 24..31 become 0
    take(34);
    std::memset(buf, '.', sizeof buf);
    r.read_array(buf, 5, 12);  // 3 elements widened to 12, two zeroed elements
    take(62);
    out.push_back(std::to_string(r.read_long()));
    out.push_back(std::to_string(r.read_long()));  // past the end: 0
    out.push_back(std::to_string(r.tell()));
    return out;
}

TEST(FileMem, ReadsLikeFileInRecordHeaderMode) {
    TempDir dir;
    std::string path = dir.write("save.dat", record_image());
    File file;
    file.open(path.c_str(), false, true);
    FileMem mem_file;
    ASSERT_TRUE(mem_file.open(path.c_str(), false, true));
    std::vector<std::string> from_file = read_sequence(file);
    std::vector<std::string> from_mem = read_sequence(mem_file);
    EXPECT_EQ(from_mem, from_file);
    // And the hand-computed results, so that both cannot share one mistake.
    EXPECT_EQ(from_mem[0], bytes_from('A', 32));
    EXPECT_EQ(from_mem[1], bytes_from('a', 24) + std::string(8, '\0') + "..");
    std::string elements;
    for (int i = 0; i < 3; ++i) elements += bytes_from(char('0' + 8 * i), 8) + std::string(4, '\0');
    EXPECT_EQ(from_mem[2], elements + std::string(24, '\0') + "..");
    EXPECT_EQ(from_mem[3], std::to_string(0x11223344));
    EXPECT_EQ(from_mem[4], "0");
    EXPECT_EQ(from_mem[5], std::to_string(record_image().size()));
}

TEST(FileMem, ArraysNarrowedAndLongBlocks) {
    std::string image = le16(3) + le16(8) + bytes_from('0', 24) + "Z";
    FileMem m;
    m.open_mem(image.data(), int(image.size()), false, true);
    char buf[8];
    std::memset(buf, '.', sizeof buf);
    m.read_array(buf, 2, 4);  // the first 4 bytes of the first two elements
    EXPECT_EQ(std::string(buf, 8),
              "0123"
              "89:;");
    EXPECT_EQ(m.tell(), 28u);  // after the whole array
    // A prefix of 0 is a block of unrecorded length: the length asked is read.
    std::string unrecorded = le16(0) + "abcdef";
    m.open_mem(unrecorded.data(), int(unrecorded.size()), false, true);
    std::memset(buf, '.', sizeof buf);
    m.read(buf, 4);
    EXPECT_EQ(std::string(buf, 5), "abcd.");
    // The escape header: counts and sizes as 32-bit values.
    std::string escaped = le16(0) + le16(0) + le32(2) + le32(2) + "wxyz";
    m.open_mem(escaped.data(), int(escaped.size()), false, true);
    std::memset(buf, '.', sizeof buf);
    m.read_array(buf, 2, 3);
    EXPECT_EQ(std::string(buf, 7), std::string("wx\0yz\0.", 7));
}

TEST(FileMem, PlainReadsClampAtTheEnd) {
    const char data[] = {1, 2, 3, 4, 5, 6};
    FileMem m;
    EXPECT_TRUE(m.open_mem(data, 6, true, false));
    EXPECT_STREQ(m.name, "");
    EXPECT_EQ(m.size(), 6);
    EXPECT_EQ(m.read_long(), 0x04030201);
    EXPECT_EQ(m.read_long(), 0x0605);  // the bytes that were left
    EXPECT_EQ(m.read_long(), 0);
    EXPECT_EQ(m.read_word(), 0);
    m.seek(4);
    char buf[16] = {'.', '.', '.', '.'};
    EXPECT_TRUE(m.read(buf, 4));
    EXPECT_EQ(std::string(buf, 4), std::string("\5\6..", 4));  // the rest stays as it was
    EXPECT_EQ(m.seek(100), 100u);                              // seeking is not bounded
    EXPECT_TRUE(m.read(buf, 4));
    EXPECT_EQ(m.tell(), 100u);
    EXPECT_EQ(m.seek(-2, 2), 4u);
    EXPECT_EQ(m.seek(1, 1), 5u);
    EXPECT_EQ(m.seek(-50, 1), 0u);
    int got = -1;
    EXPECT_TRUE(m.read_raw(buf, 10, &got));
    EXPECT_EQ(got, 6);
    EXPECT_TRUE(m.read_raw(buf, 10, &got));
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(m.read(buf, -1));
    m.release();
    EXPECT_EQ(m.size(), 0);
    EXPECT_EQ(m.read_long(), 0);  // nothing open reads as empty
}

TEST(FileMem, SliceOfAFileMovesTheFileOnByWhatWasConsumed) {
    TempDir dir;
    std::string path = dir.write("big.res", bytes_from(0, 120) + bytes_from(0, 80));
    File file;
    file.open(path.c_str(), true, false);
    file.seek(10);
    int blocks = mem.block_count();
    {
        FileMem m;
        ASSERT_TRUE(m.open_file_part(&file, 100));
        EXPECT_EQ(file.tell(), 10u);  // put back after the copy
        EXPECT_EQ(m.size(), 100);
        EXPECT_STREQ(m.name, path.c_str());
        EXPECT_EQ(m.report_errors, 1);
        char buf[40];
        m.read(buf, 40);
        EXPECT_EQ(buf[0], 10);
        m.release();
        EXPECT_EQ(file.tell(), 50u);
        m.release();  // a second release moves nothing
        EXPECT_EQ(file.tell(), 50u);

        ASSERT_TRUE(m.open_file_part(&file, -1));
        EXPECT_EQ(m.size(), 150);
        m.seek(1000);                               // the file moves on by no more than the slice
        ASSERT_TRUE(m.open_file_part(&file, 500));  // reopening releases first
        EXPECT_EQ(file.tell(), 200u);
        EXPECT_EQ(m.size(), 0);
    }
    EXPECT_EQ(mem.block_count(), blocks);
    FileMem none;
    EXPECT_FALSE(none.open_file_part(nullptr, 10));
    EXPECT_EQ(none.size(), 0);
}

TEST(FileMem, RecordHeaderModeOfTheFileIsOffForTheCopyAndKept) {
    TempDir dir;
    std::string path = dir.write("s.dat", le16(4) + "abcd");
    File file;
    file.open(path.c_str(), false, true);
    FileMem m;
    m.open_file_part(&file, -1);
    EXPECT_EQ(m.size(), 6);  // raw: the prefix too
    EXPECT_EQ(file.record_header, 1);
    EXPECT_EQ(m.record_header, 1);
    char buf[4];
    m.read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
}

TEST(FileMem, SliceOfAMemoryFile) {
    std::string image = "0123456789";
    FileMem parent;
    parent.open_mem(image.data(), 10, false, false);
    parent.seek(2);
    FileMem child;
    ASSERT_TRUE(child.open_mem_part(&parent, 5));
    EXPECT_EQ(parent.tell(), 2u);
    char buf[3];
    child.read(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    child.release();
    EXPECT_EQ(parent.tell(), 5u);
}

TEST(FileMem, StreamPassesThroughToTheFile) {
    TempDir dir;
    std::string path = dir.write("st.res", le32(7) + "xyz");
    File file;
    file.open(path.c_str(), true, false);
    FileMem m;
    ASSERT_TRUE(m.open_file_stream(&file));
    EXPECT_EQ(m.size(), 7);
    EXPECT_EQ(m.read_long(), 7);
    EXPECT_EQ(file.tell(), 4u);
    EXPECT_EQ(m.tell(), 4u);
    int got = 0;
    char buf[8];
    m.read_raw(buf, 8, &got);
    EXPECT_EQ(got, 3);
    m.seek(1);
    EXPECT_EQ(file.tell(), 1u);
    m.release();
    EXPECT_EQ(file.tell(), 1u);  // no image, nothing consumed to pass on
}

TEST(FileMem, FramedBlocks) {
    std::string frame = le16(14) + "HEADER01" + "body";
    std::string image = frame + le16(20) + "HEADER02" + "cut";
    FileMem m;
    m.open_mem(image.data(), int(image.size()), false, false);
    int length = -1, total = -1;
    unsigned char head[8];
    EXPECT_TRUE(m.read_header(nullptr, 0, &length, nullptr, nullptr));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(m.tell(), 0u);
    char body[16];
    EXPECT_FALSE(m.read_header(body, 3, &length, head, &total));  // too long for the buffer
    EXPECT_EQ(m.tell(), 0u);
    EXPECT_TRUE(m.read_header(body, sizeof body, &length, head, &total));
    EXPECT_EQ(total, 14);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 8), "HEADER01");
    EXPECT_EQ(std::string(body, 4), "body");
    EXPECT_FALSE(m.read_header(body, sizeof body, &length, head, &total));  // cut off by the end
    EXPECT_EQ(m.tell(), frame.size());
}

TEST(FileMemDeath, MissingFileIsFatal) {
    FileMem m;
    EXPECT_EXIT(m.open("MAP\\NONE.DAT", false, false), ::testing::ExitedWithCode(254),
                "Error opening file MAP.NONE.DAT\\.");
}

}  // namespace
