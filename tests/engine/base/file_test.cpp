#include "engine/base/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "platform/msgbox.h"
#include "tests/support/temp_dir.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bytes;

std::string pattern(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(char((i * 7 + seed) & 0xFF));
    return s;
}

TEST(File, RecordHeaderBlocksOnDisk) {
    TempDir dir;
    std::string path = dir.file("blocks.sav");
    std::string b40 = pattern(40, 1), b24 = pattern(24, 2), big = pattern(70000, 3);
    {
        File f;
        ASSERT_TRUE(f.create(path.c_str(), false, true));
        EXPECT_TRUE(f.write(b40.data(), 40));
        EXPECT_TRUE(f.write(b24.data(), 24));
        EXPECT_TRUE(f.write(big.data(), 70000));
        EXPECT_TRUE(f.write_short(-2));
        EXPECT_TRUE(f.write_word(0xBEEF));
        EXPECT_TRUE(f.write_long(-123456));
    }
    std::string disk = TempDir::read(path);
    std::string expected = bytes({40, 0}) + b40 + bytes({24, 0}) + b24 + bytes({0, 0}) + big +
                           bytes({0xFE, 0xFF, 0xEF, 0xBE, 0xC0, 0x1D, 0xFE, 0xFF});
    ASSERT_EQ(disk, expected);

    File f;
    ASSERT_TRUE(f.open(path.c_str(), true, true));
    u8 buf[32];
    // A longer stored block: its first 32 bytes, the rest skipped.
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_TRUE(f.read(buf, 32));
    EXPECT_EQ(std::string((char*)buf, 32), b40.substr(0, 32));
    EXPECT_EQ(f.tell(), 42u);
    // A shorter stored block: zero-filled behind its bytes.
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_TRUE(f.read(buf, 32));
    EXPECT_EQ(std::string((char*)buf, 24), b24);
    EXPECT_EQ(std::string((char*)buf + 24, 8), std::string(8, '\0'));
    // Prefix 0: a block of unrecorded length, read as asked.
    std::vector<char> got(70000);
    EXPECT_TRUE(f.read(got.data(), 70000));
    EXPECT_EQ(std::string(got.data(), got.size()), big);
    EXPECT_EQ(f.read_short(), -2);
    EXPECT_EQ(f.read_word(), 0xBEEF);
    EXPECT_EQ(f.read_long(), -123456);
    // At the end: numbers are 0 without an error, blocks leave the buffer alone.
    EXPECT_EQ(f.read_word(), 0);
    EXPECT_EQ(f.read_long(), 0);
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_TRUE(f.read(buf, 4));
    EXPECT_EQ(buf[0], 0xAA);
}

TEST(File, RecordHeaderReadOfHandWrittenBytes) {
    TempDir dir;
    // Block of 3 (a b c), block of 5 (1..5), one trailing byte 0x7F.
    std::string path = dir.write("hand.sav", bytes({3, 0, 'a', 'b', 'c', 5, 0, 1, 2, 3, 4, 5, 0x7F}));
    File f;
    ASSERT_TRUE(f.open(path.c_str(), false, true));
    char four[4];
    EXPECT_TRUE(f.read(four, 4));
    EXPECT_EQ(std::string(four, 4), bytes({'a', 'b', 'c', 0}));
    char two[2];
    EXPECT_TRUE(f.read(two, 2));
    EXPECT_EQ(std::string(two, 2), bytes({1, 2}));
    // A truncated block: the skip stops at the end of the file.
    f.close();
    path = dir.write("cut.sav", bytes({200, 0, 9, 9}));
    ASSERT_TRUE(f.open(path.c_str(), false, true));
    EXPECT_TRUE(f.read(two, 1));
    EXPECT_EQ(f.tell(), 4u);
    EXPECT_EQ(f.read_word(), 0);
}

// An image in memory reads as the same bytes on disk would, and takes no write.
TEST(File, ImageReadsLikeTheFileOnDisk) {
    const std::string image = bytes({3, 0, 'a', 'b', 'c', 5, 0, 1, 2, 3, 4, 5, 0xEF, 0xBE, 200, 0, 9});
    File f;
    ASSERT_TRUE(f.open_image("image", image.data(), u32(image.size()), true));
    EXPECT_TRUE(f.is_open());
    EXPECT_EQ(f.size(), u32(image.size()));
    char four[4];
    EXPECT_TRUE(f.read_whole(four, 4));
    EXPECT_EQ(std::string(four, 4), bytes({'a', 'b', 'c', 0}));
    char two[2];
    EXPECT_TRUE(f.read(two, 2));
    EXPECT_EQ(std::string(two, 2), bytes({1, 2}));
    EXPECT_EQ(f.tell(), 12u);
    EXPECT_EQ(f.read_word(), 0xBEEF);
    u32 left = 0;
    EXPECT_EQ(f.image_rest(&left), reinterpret_cast<const u8*>(image.data()) + 14);
    EXPECT_EQ(left, 3u);
    // A block the image cuts off: a read comes back, a whole read fails.
    EXPECT_FALSE(f.read_whole(two, 2));
    EXPECT_EQ(f.tell(), u32(image.size()));
    EXPECT_EQ(f.read_long(), 0);
    EXPECT_FALSE(f.write(four, 4));
    EXPECT_EQ(f.seek(2), 2u);
    EXPECT_EQ(f.seek(1, plat::FILE_END), 0xFFFFFFFFu);
    f.close();
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.image_rest(&left), nullptr);
}

TEST(File, ArraysAreReshapedToTheReader) {
    TempDir dir;
    std::string path = dir.file("array.sav");
    std::string elems = pattern(24, 5);  // 3 elements of 8 bytes
    {
        File f;
        ASSERT_TRUE(f.create(path.c_str(), false, true));
        EXPECT_TRUE(f.write_array(elems.data(), 3, 8));
        EXPECT_TRUE(f.write_word(0x1234));
        EXPECT_TRUE(f.write_array(nullptr, 0, 0));
        EXPECT_TRUE(f.write_array(elems.data(), 0, 8));
    }
    ASSERT_EQ(TempDir::read(path), bytes({3, 0, 8, 0}) + elems + bytes({0x34, 0x12}) +
                                       bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + bytes({0, 0, 8, 0}));

    File f;
    ASSERT_TRUE(f.open(path.c_str(), true, true));
    struct Case {
        i32 count, size;
        std::string expected;
    } cases[] = {
        // Grown elements and more of them: each padded with zeros, the extra ones zeroed.
        {5, 12,
         elems.substr(0, 8) + std::string(4, '\0') + elems.substr(8, 8) + std::string(4, '\0') + elems.substr(16, 8) +
             std::string(28, '\0')},
        // Shrunk elements, fewer of them: the first bytes of the first two.
        {2, 4, elems.substr(0, 4) + elems.substr(8, 4)},
        {2, 12, elems.substr(0, 8) + std::string(4, '\0') + elems.substr(8, 8) + std::string(4, '\0')},
        {3, 8, elems},
        {1, 3, elems.substr(0, 3)},
    };
    for (const Case& c : cases) {
        f.seek(0);
        std::string buf(size_t(c.count * c.size), '\xAA');
        EXPECT_TRUE(f.read_array(buf.data(), c.count, c.size));
        EXPECT_EQ(buf, c.expected) << c.count << " x " << c.size;
        // The position is behind the whole stored array.
        EXPECT_EQ(f.read_word(), 0x1234) << c.count << " x " << c.size;
    }
    std::string buf(8, '\xAA');
    EXPECT_TRUE(f.read_array(buf.data(), 2, 4));  // the escaped empty array
    EXPECT_EQ(buf, std::string(8, '\0'));
    EXPECT_EQ(f.tell(), 24u + 4 + 2 + 12);
    EXPECT_TRUE(f.read_array(buf.data(), 1, 8));  // zero elements of 8 bytes
    EXPECT_EQ(buf, std::string(8, '\0'));
    EXPECT_EQ(f.tell(), f.size());
}

TEST(File, ArrayEscapeAndDamagedHeaders) {
    TempDir dir;
    std::string path = dir.file("wide.sav");
    std::string elems = pattern(70000, 9);
    {
        File f;
        ASSERT_TRUE(f.create(path.c_str(), false, true));
        EXPECT_TRUE(f.write_array(elems.data(), 70000, 1));
    }
    std::string disk = TempDir::read(path);
    ASSERT_EQ(disk.size(), 12u + 70000);
    EXPECT_EQ(disk.substr(0, 12), bytes({0, 0, 0, 0, 0x70, 0x11, 0x01, 0, 1, 0, 0, 0}));
    File f;
    ASSERT_TRUE(f.open(path.c_str(), false, true));
    std::vector<char> back(70000);
    EXPECT_TRUE(f.read_array(back.data(), 70000, 1));
    EXPECT_EQ(std::string(back.data(), back.size()), elems);
    f.close();

    // Stored element size 0 with a count, and a huge escaped count and size
    // over a few bytes: nothing is divided by zero, nothing is read past the
    // file, and the caller's buffer is zero-filled.
    for (const std::string& head :
         {bytes({5, 0, 0, 0, 1, 2, 3}), bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3})}) {
        path = dir.write("damaged.sav", head);
        ASSERT_TRUE(f.open(path.c_str(), false, true));
        char buf[12];
        std::memset(buf, 0xAA, sizeof buf);
        EXPECT_TRUE(f.read_array(buf, 3, 4));
        EXPECT_LE(f.tell(), f.size());
        if (head[0] == 5) {
            EXPECT_EQ(std::string(buf, 12), std::string(12, '\0'));
        }
        f.close();
    }
}

TEST(File, PlainModeAndPositions) {
    TempDir dir;
    dir.write("Data/Plain.Bin", "");
    ScopedCwd cwd(dir.path());
    File f;
    EXPECT_FALSE(f.is_open());
    // Paths in the system's form reach the real file whatever their letter case.
    ASSERT_TRUE(f.create("DATA\\PLAIN.BIN", true, false));
    EXPECT_STREQ(f.name, "DATA\\PLAIN.BIN");
    EXPECT_TRUE(f.write("abcdef", 6));
    EXPECT_TRUE(f.write_array("ghij", 2, 2));
    EXPECT_EQ(f.size(), 10u);
    // Creating over an open file closes the old handle first.
    ASSERT_TRUE(f.create("data\\second.bin", true, false));
    EXPECT_TRUE(f.write("x", 1));
    f.close();
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(TempDir::read(dir.file("Data/Plain.Bin")), "abcdefghij");

    ASSERT_TRUE(f.append("data\\plain.bin", true, false));
    EXPECT_EQ(f.tell(), 10u);
    EXPECT_TRUE(f.write("k", 1));
    ASSERT_TRUE(f.append("Data\\New.Log", true, false));  // made when missing
    EXPECT_EQ(f.tell(), 0u);

    ASSERT_TRUE(f.open("DATA\\PLAIN.BIN", true, false));
    EXPECT_EQ(f.size(), 11u);
    EXPECT_EQ(f.seek(3), 3u);
    EXPECT_EQ(f.seek(2, plat::FILE_CURRENT), 5u);
    EXPECT_EQ(f.seek(-1, plat::FILE_END), 10u);
    EXPECT_EQ(f.seek(4, plat::FILE_BEGIN), 4u);
    char buf[8] = {};
    EXPECT_TRUE(f.read_array(buf, 3, 2));
    EXPECT_EQ(std::string(buf, 6), "efghij");
    // Plain mode reads raw bytes, never a prefix.
    f.seek(0);
    EXPECT_EQ(f.read_word(), 'a' | 'b' << 8);

    ASSERT_TRUE(f.open_rw("data\\plain.bin", true, false));
    EXPECT_TRUE(f.write("AB", 2));
    EXPECT_EQ(f.read_word(), 'c' | 'd' << 8);
    f.close();
    EXPECT_EQ(TempDir::read(dir.file("Data/Plain.Bin")), "ABcdefghijk");

    EXPECT_TRUE(File::remove("DATA\\PLAIN.BIN"));
    EXPECT_FALSE(File::remove("DATA\\PLAIN.BIN"));
    // Closed: no size, and a read fails without a retry question even with
    // the report flag, since retrying could never help.
    int boxes = plat::message_box_count();
    EXPECT_EQ(f.size(), 0u);
    EXPECT_FALSE(f.read(buf, 1));
    EXPECT_FALSE(f.read_array(buf, 1, 1));
    EXPECT_FALSE(f.read_header(buf, 1, nullptr, nullptr, nullptr));
    EXPECT_EQ(plat::message_box_count(), boxes);
}

// Buffered writes reach the file as unbuffered ones do: in order, around a
// block larger than the buffer, and before a tell, seek, size or read sees
// the file.
TEST(File, BufferedWritesLandAsWrittenBeforeTheFileIsUsed) {
    TempDir dir;
    const std::string big = pattern(70000, 5);
    struct Seen {
        std::string bytes;
        std::vector<u32> positions;
        u16 read_back = 0;
    };
    auto run = [&](bool buffered) {
        Seen seen;
        const std::string path = dir.file(buffered ? "buffered.bin" : "plain.bin");
        File f;
        EXPECT_TRUE(f.create(path.c_str(), false, true));
        if (buffered) f.buffer_writes();
        EXPECT_TRUE(f.write("abc", 3));
        EXPECT_TRUE(f.write_long(-7));
        seen.positions.push_back(f.tell());
        EXPECT_TRUE(f.write(big.data(), i32(big.size())));
        EXPECT_TRUE(f.write_word(0x1234));
        seen.positions.push_back(f.size());
        EXPECT_EQ(f.seek(2), 2u);
        EXPECT_TRUE(f.write("XY", 2));
        EXPECT_TRUE(f.write_array("pqrs", 2, 2));
        EXPECT_TRUE(f.flush_writes());
        f.close();
        // Written, then read through the same handle.
        EXPECT_TRUE(f.open_rw(path.c_str(), false, false));
        if (buffered) f.buffer_writes();
        EXPECT_TRUE(f.write("Z", 1));
        seen.read_back = f.read_word();
        f.close();
        seen.bytes = TempDir::read(path);
        return seen;
    };
    const Seen plain = run(false), buffered = run(true);
    EXPECT_EQ(buffered.bytes, plain.bytes);
    EXPECT_EQ(buffered.positions, plain.positions);
    EXPECT_EQ(buffered.read_back, plain.read_back);
    EXPECT_EQ(plain.positions, (std::vector<u32>{9, 9 + 2 + 70000 + 2}));
}

// A buffered write the file refuses shows at the flush; without the buffer
// the write itself fails.
TEST(File, ABufferedWriteThatIsRefusedFailsTheFlush) {
    File f;
    ASSERT_TRUE(f.create("/dev/full", false, false));
    EXPECT_FALSE(f.write("abc", 3));
    f.buffer_writes();
    EXPECT_TRUE(f.write("abc", 3));
    EXPECT_FALSE(f.flush_writes());
    EXPECT_FALSE(f.flush_writes()) << "a lost write stays reported";
}

TEST(File, FramedBlocks) {
    TempDir dir;
    std::string path = dir.file("frames.bin");
    const u8 head[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        File f;
        ASSERT_TRUE(f.create(path.c_str(), false, false));
        FramedBlock block{};
        std::memcpy(block.header, head, 8);
        block.body = "hello";
        block.body_length = 5;
        EXPECT_TRUE(f.write_header(block));
        block.body = nullptr;  // counted as empty
        EXPECT_TRUE(f.write_header(block));
        std::string too_long(65526, 'z');
        block.body = too_long.data();
        block.body_length = i32(too_long.size());
        EXPECT_FALSE(f.write_header(block));
    }
    ASSERT_EQ(TempDir::read(path),
              bytes({15, 0, 1, 2, 3, 4, 5, 6, 7, 8}) + "hello" + bytes({10, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    File f;
    ASSERT_TRUE(f.open(path.c_str(), true, false));
    i32 body_length = -1, total = -1;
    u8 got_head[8] = {};
    char body[8] = {};
    EXPECT_TRUE(f.read_header(nullptr, 0, &body_length, nullptr, nullptr));
    EXPECT_EQ(body_length, 5);
    EXPECT_EQ(f.tell(), 0u);
    // A body larger than the buffer is refused and the position stays.
    EXPECT_FALSE(f.read_header(body, 4, &body_length, got_head, &total));
    EXPECT_EQ(f.tell(), 0u);
    EXPECT_TRUE(f.read_header(body, sizeof body, &body_length, got_head, &total));
    EXPECT_EQ(total, 15);
    EXPECT_EQ(body_length, 5);
    EXPECT_EQ(std::memcmp(got_head, head, 8), 0);
    EXPECT_STREQ(body, "hello");
    EXPECT_TRUE(f.read_header(body, sizeof body, &body_length, got_head, &total));
    EXPECT_EQ(body_length, 0);
    EXPECT_EQ(f.tell(), f.size());
    EXPECT_FALSE(f.read_header(body, sizeof body, &body_length, got_head, &total));
    f.close();

    // Cut inside the body, and a total too small to hold its own header.
    for (const std::string& content : {bytes({15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 'h', 'e'}), bytes({4, 0, 1, 2, 3, 4})}) {
        path = dir.write("cut.bin", content);
        ASSERT_TRUE(f.open(path.c_str(), true, false));
        EXPECT_FALSE(f.read_header(body, sizeof body, &body_length, got_head, &total));
        EXPECT_EQ(f.tell(), 0u);
        f.close();
    }
}

TEST(File, ReadFailuresAskOrReturnFalse) {
    TempDir dir;
    std::string path = dir.file("write_only.bin");
    File f;
    ASSERT_TRUE(f.create(path.c_str(), false, true));
    char buf[4];
    testing::internal::CaptureStderr();
    int boxes = plat::message_box_count();
    EXPECT_FALSE(f.read(buf, 4));
    EXPECT_FALSE(f.read_array(buf, 2, 2));
    EXPECT_EQ(f.read_word(), 0);
    EXPECT_EQ(plat::message_box_count(), boxes);

    // With the report flag the reader is asked; No gives up.
    ASSERT_TRUE(f.create(path.c_str(), true, true));
    plat::set_message_box_answer(plat::IDNO);
    EXPECT_FALSE(f.read(buf, 4));
    EXPECT_FALSE(f.read_array(buf, 2, 2));
    EXPECT_FALSE(f.ask_retry_header(0));
    plat::set_message_box_answer(0);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat::message_box_count(), boxes + 3);
    std::string expected = "Vantrello 2: Error reading file " + path + ", Retry ?\n";
    std::string header = "Vantrello 2: Error reading/writing the header of file " + path + ", Retry ?\n";
    EXPECT_EQ(out, expected + expected + header);
}

TEST(File, AZeroedFileLeavesStandardInputAlone) {
    TempDir dir;
    std::string path = dir.write("x.bin", "1");
    // Storage that no constructor ran over: its handle reads as descriptor 0.
    alignas(File) unsigned char storage[sizeof(File)] = {};
    File* f = reinterpret_cast<File*>(storage);
    ASSERT_TRUE(f->open(path.c_str(), true, false));
    EXPECT_NE(fcntl(0, F_GETFD), -1);
    f->close();
}

TEST(FileDeath, FatalTexts) {
    TempDir dir;
    std::string long_path(261, 'a');
    std::string just_fits = dir.path() + "/" + std::string(260 - dir.path().size() - 1, 'b');
    File f;
    EXPECT_EXIT(f.open(long_path.c_str(), false, false), ::testing::ExitedWithCode(254),
                "Vantrello 2: File : file name is too long.");
    EXPECT_EXIT(f.create(long_path.c_str(), false, true), ::testing::ExitedWithCode(254),
                "File : file name is too long.");
    EXPECT_EXIT(
        {
            f.create(just_fits.c_str(), true, false);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // Opening failures are fatal whatever the report flag.
    EXPECT_EXIT(f.open("MISSING.DAT", false, false), ::testing::ExitedWithCode(254),
                "Vantrello 2: Error opening file MISSING.DAT\\.");
    EXPECT_EXIT(f.open_rw("MISSING.DAT", false, false), ::testing::ExitedWithCode(254),
                "Error opening file MISSING.DAT\\.");
    EXPECT_EXIT(f.create("NO_SUCH_DIR\\X.SAV", false, true), ::testing::ExitedWithCode(254),
                "Error creating file NO_SUCH_DIR\\\\X.SAV\n");
    EXPECT_EXIT(f.append("NO_SUCH_DIR\\X.LOG", false, false), ::testing::ExitedWithCode(254),
                "Error appending file NO_SUCH_DIR\\\\X.LOG\\.");

    // Transfer failures with the report flag.
    std::string path = dir.write("in.bin", "12345678");
    ASSERT_TRUE(f.open(path.c_str(), true, true));
    EXPECT_EXIT(f.write("x", 1), ::testing::ExitedWithCode(254), "Error writing file .*in.bin");
    EXPECT_EXIT(f.write_long(1), ::testing::ExitedWithCode(254), "Error writing file .*in.bin");
    EXPECT_EXIT(f.write_array("xy", 1, 2), ::testing::ExitedWithCode(254), "Error writing file .*in.bin");
    ASSERT_TRUE(f.create(dir.file("out.bin").c_str(), true, false));
    EXPECT_EXIT(f.read_word(), ::testing::ExitedWithCode(254), "Error reading file .*out.bin\n");
    EXPECT_EXIT(f.read_long(), ::testing::ExitedWithCode(254), "Error reading file .*out.bin\n");
}

}  // namespace
