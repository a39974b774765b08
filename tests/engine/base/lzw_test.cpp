/*
 * Tests the LZW coder, the bit stream beneath it and the file and archive functions built on top.
 * Engine output is compared byte for byte with an independent writer from the data tools, which
 * can also emit arbitrary code sequences and so builds the damaged streams. Expansion follows a
 * two-step pattern: a call with a null destination measures the result, and a second call writes
 * it into a block of that size. The archive tests pack a small folder tree, check the image
 * against the writer's and unpack it elsewhere. Tests using relative names switch the working
 * folder first.
 */
#include "engine/base/lzw.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/datagen/lzw_writer.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bytes_of;

// The same size and seed always give the same bytes, so failures can be reproduced.
std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xFF);
    return s;
}

// Text-like data: few distinct bytes, long repeats, so strings grow long.
std::string wordy_bytes(size_t n, unsigned seed) {
    static const char* words[] = {"pasta ", "pizza ", "salad ", "soup ", "wine ", "\r\n", "table 12 "};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n) s += words[gen() % 7];
    // The last word usually overshoots, so the text is trimmed to the exact length.
    s.resize(n);
    return s;
}

// Engine packer: the exact number of bytes the stream takes.
std::vector<u8> engine_pack(Lzw& coder, const std::string& data) {
    // The coder counts in bits, so the size is rounded up to whole bytes: 36 bits need 5.
    i32 bits = coder.compressed_size(data.data(), i32(data.size()));
    std::vector<u8> out(size_t((bits + 7) / 8));
    EXPECT_EQ(coder.compress_to(data.data(), i32(data.size()), out.data(), i32(out.size())), bits);
    return out;
}

// Expands into a block of exactly the decoded size (the sanitizer sees any
// write past it); the input is copied into an exact block for the same reason.
std::string engine_unpack(Lzw& coder, const std::vector<u8>& packed) {
    std::vector<u8> in(packed);
    // A null destination with room 0 only measures: it returns the decoded size, or -1 for a
    // damaged stream.
    i32 n = coder.expand_from(in.data(), i32(in.size()), nullptr, 0);
    if (n < 0) return "<damaged>";
    // The spare byte keeps the pointer from being null when the result is empty, since a null
    // destination would mean measuring again.
    std::vector<u8> out(size_t(n) + 1);
    EXPECT_EQ(coder.expand_from(in.data(), i32(in.size()), out.data(), n), n);
    return std::string(out.begin(), out.begin() + n);
}

TEST(Lzw, RoundTripsBothPackersAtEverySize) {
    // One coder handles all the streams in turn, so nothing of one stream's table may leak into
    // the next.
    Lzw coder;
    for (size_t n : {size_t(0), size_t(1), size_t(4095), size_t(1) << 20}) {
        std::vector<std::string> inputs = {random_bytes(n, unsigned(n))};
        if (n < 100000) inputs.push_back(wordy_bytes(n, unsigned(n)));  // the large one is slow enough
        for (const std::string& data : inputs) {
            SCOPED_TRACE(n);
            std::vector<u8> mine = engine_pack(coder, data);
            std::vector<u8> theirs = bytes_of(datagen::lzw_pack(data));
            EXPECT_TRUE(mine == theirs) << "engine and writer packed differently";
            EXPECT_TRUE(engine_unpack(coder, mine) == data);
            EXPECT_TRUE(engine_unpack(coder, theirs) == data);
        }
    }
}

// Codes are written lowest bit first, starting at 9 bits. Codes below 256 are plain bytes, 256
// ends the stream, 257 widens the codes by one bit, 258 restarts the table, and new strings are
// numbered from 259. For "abc" the four codes make 36 bits, so the top half of the fifth byte is
// padding.
TEST(Lzw, HandComputedStreams) {
    Lzw coder;
    struct Case {
        std::string data;
        std::vector<u8> packed;
        i32 bits;
    } cases[] = {
        // 97, 98, 99, 256 at 9 bits: 0x8018CC461.
        {"abc", {0x61, 0xC4, 0x8C, 0x01, 0x08}, 36},
        // 97, then 259 (the string being defined: "aa"), then 256: 0x4020661.
        {"aaa", {0x61, 0x06, 0x02, 0x04}, 27},
        // 256 twice.
        {"", {0x00, 0x01, 0x02}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(coder.compressed_size(c.data.data(), i32(c.data.size())), c.bits);
        EXPECT_TRUE(engine_pack(coder, c.data) == c.packed);
        EXPECT_TRUE(bytes_of(datagen::lzw_pack(c.data)) == c.packed);
        EXPECT_EQ(engine_unpack(coder, c.packed), c.data);
    }
}

TEST(Lzw, WidensAndRestartsAcrossTheTable) {
    // Enough varied data to assign code 511 (then 10 bits after a 257) and
    // code 32767 (then a 258 and 9 bits again); a long run exercises the
    // code-equals-next-code case throughout.
    std::string data = random_bytes(200000, 7) + std::string(600, 'A') + wordy_bytes(50000, 8);
    // Looking at the writer's code list first proves that the data really reaches the widening and
    // restart cases before the engine's round trip is judged.
    std::vector<datagen::LzwCode> codes = datagen::lzw_codes(data);
    size_t widen_to_10 = 0, restarts = 0;
    for (size_t i = 0; i < codes.size(); i++) {
        // The widening code itself still has the old width. Only the codes after it are 10 bits
        // wide.
        if (codes[i].value == 257 && codes[i].width == 9) widen_to_10++;
        if (codes[i].value == 258) {
            restarts++;
            EXPECT_EQ(codes[i].width, 15);
            // The next code is read below, so the test must stop here if the restart were the last
            // one.
            ASSERT_LT(i + 1, codes.size());
            EXPECT_EQ(codes[i + 1].width, 9);
        }
    }
    // Each table widens from 9 bits only once, so a second such code shows that coding went on
    // properly after a restart.
    EXPECT_GE(widen_to_10, 2u);
    EXPECT_GE(restarts, 2u);
    Lzw coder;
    EXPECT_EQ(engine_unpack(coder, engine_pack(coder, data)), data);
}

TEST(Lzw, CompressToRejectsATooSmallBuffer) {
    Lzw coder;
    std::string data = random_bytes(1000, 3);
    i32 bits = coder.compressed_size(data.data(), i32(data.size()));
    // One byte less than the stream needs.
    std::vector<u8> small(size_t((bits + 7) / 8) - 1);
    EXPECT_EQ(coder.compress_to(data.data(), i32(data.size()), small.data(), i32(small.size())), -1);
}

TEST(Lzw, DamagedStreamsAreRejected) {
    Lzw coder;
    std::string data = wordy_bytes(4095, 11) + random_bytes(3000, 12);
    std::vector<u8> good = engine_pack(coder, data);

    // Truncated streams: the end code is never reached.
    for (size_t len : {size_t(0), size_t(1), size_t(2), good.size() / 2, good.size() - 2, good.size() - 1}) {
        SCOPED_TRACE(len);
        std::vector<u8> cut(good.begin(), good.begin() + long(len));
        EXPECT_EQ(coder.expand_from(cut.data(), i32(cut.size()), nullptr, 0), -1);
        // The output block has room for all the data, so the -1 can come only from the cut input.
        std::vector<u8> out(data.size());
        EXPECT_EQ(coder.expand_from(cut.data(), i32(cut.size()), out.data(), i32(out.size())), -1);
    }

    using C = datagen::LzwCode;
    // Coding starts at 9 bits, so the first six widening codes lead to 15 and the seventh asks for
    // 16, which the format does not allow.
    std::vector<C> widen_past_15 = {{97, 9}};
    for (int w = 9; w <= 15; w++) widen_past_15.push_back({257, w});
    widen_past_15.push_back({256, 16});
    // After the single byte 97 the next free code is 259, so 300 names nothing. At the start and
    // after a restart there is no earlier string to build on, so a string code is wrong there as
    // well.
    const struct {
        const char* what;
        std::vector<C> codes;
    } bad[] = {
        {"code past the table", {{97, 9}, {300, 9}, {256, 9}}},
        {"first code not a byte", {{259, 9}, {256, 9}}},
        {"first code a widen", {{257, 9}, {256, 9}}},
        {"restart followed by a string code", {{97, 9}, {258, 9}, {260, 9}, {256, 9}}},
        {"widened past 15 bits", widen_past_15},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // The writer turns the listed codes into bits exactly as given, which is how these invalid
        // streams come about.
        std::vector<u8> packed = bytes_of(datagen::lzw_bits(b.codes));
        EXPECT_EQ(coder.expand_from(packed.data(), i32(packed.size()), nullptr, 0), -1);
    }
}

TEST(Lzw, TableOverflowIsRejectedAtTheFormatsLimit) {
    // A stream that keeps defining strings without a restart: 32509 strings
    // fill codes 259 to 32767; one more has nowhere to go.
    auto stream = [](int defined) {
        // Six widening codes bring the width to 15 at once, so that the full code range fits.
        // Every 'a' after the first defines one more string, the previous byte plus this one, even
        // though it is the same "aa" each time.
        std::vector<datagen::LzwCode> codes = {{'a', 9}};
        for (int w = 9; w < 15; w++) codes.push_back({257, w});
        for (int i = 0; i < defined; i++) codes.push_back({'a', 15});
        codes.push_back({256, 15});
        return bytes_of(datagen::lzw_bits(codes));
    };
    Lzw coder;
    std::vector<u8> full = stream(32509);
    // The result is the first byte plus one byte for each of the 32509 codes.
    EXPECT_EQ(coder.expand_from(full.data(), i32(full.size()), nullptr, 0), 32510);
    std::vector<u8> over = stream(32510);
    EXPECT_EQ(coder.expand_from(over.data(), i32(over.size()), nullptr, 0), -1);
}

// A packed bomb: each code names the string just defined, so the strings
// grow by one byte a code and 32,000 codes (60 KB) claim about 512 MB. The
// count measures it without unpacking and refuses it at the room asked for.
TEST(Lzw, BombIsMeasuredAndRefusedWithoutUnpacking) {
    // The highest code used is 259 + 32000 - 1 = 32258, which stays below 32767, so the chain
    // needs no restart.
    constexpr int kChain = 32000;
    std::vector<datagen::LzwCode> codes = {{'a', 9}};
    int width = 9, limit = 511;
    for (int code = 259; code < 259 + kChain; ++code) {
        // The limit is the highest code that fits the current width: 511 for 9 bits, then 1023,
        // and so on. The widening code goes out at the old width and the width grows afterwards.
        if (code > limit) {
            codes.push_back({257, width++});
            limit = 2 * limit + 1;
        }
        // Each code is the one just about to be defined, so it stands for the previous string plus
        // that string's first byte: 259 is "aa", 260 is "aaa".
        codes.push_back({u32(code), width});
    }
    codes.push_back({256, width});
    const std::vector<u8> bomb = bytes_of(datagen::lzw_bits(codes));
    ASSERT_LT(bomb.size(), 64u * 1024);
    // Strings of 2 to kChain + 1 bytes after the first byte.
    const i64 whole = i64(kChain + 1) * (kChain + 2) / 2;
    // The total must exceed the 256 MB cap used below, or the refusal would prove nothing.
    ASSERT_GT(whole, 256ll << 20);

    Lzw coder;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(coder.expand_from(bomb.data(), i32(bomb.size()), nullptr, 0), i32(whole));
    // With a null destination a room above 0 acts as a cap on the measured size, while 0 in the
    // call before means no cap.
    EXPECT_EQ(coder.expand_from(bomb.data(), i32(bomb.size()), nullptr, 256 << 20), -1);
    std::vector<u8> small(4096);
    EXPECT_EQ(coder.expand_from(bomb.data(), i32(bomb.size()), small.data(), i32(small.size())), -1);
    // Unpacking it would write half a gigabyte; measuring it is one step a code.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Lzw, OutputIsBoundedByTheDestination) {
    Lzw coder;
    std::string data(600, 'A');
    data += "tail";
    std::vector<u8> packed = engine_pack(coder, data);
    // The data is 604 bytes long, so the last of these rooms is 603, a single byte short.
    for (size_t room : {size_t(0), size_t(1), size_t(100), data.size() - 1}) {
        SCOPED_TRACE(room);
        std::vector<u8> out(room + 1);  // never null, so the room is what bounds it
        EXPECT_EQ(coder.expand_from(packed.data(), i32(packed.size()), out.data(), i32(room)), -1);
    }
    std::vector<u8> exact(data.size());
    EXPECT_EQ(coder.expand_from(packed.data(), i32(packed.size()), exact.data(), i32(exact.size())), i32(data.size()));
}

TEST(Lzw, BitMemStreamWritesAndReadsLsbFirst) {
    // Filling the block with ones makes it visible which bytes a write clears.
    u8 block[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    BitMemStream out(block, 6);
    // The 3 bits 101 go in lowest, and the nine ones follow from bit 3: 0x1FF << 3 | 5 = 0xFFD,
    // stored as FD 0F.
    out.put_bits(0x5, 3);
    out.put_bits(0x1FF, 9);
    // Sequential writes clear what lay beyond their bits in the word.
    EXPECT_EQ(block[0], 0xFD);
    EXPECT_EQ(block[1], 0x0F);
    EXPECT_EQ(block[2], 0x00);
    EXPECT_EQ(block[3], 0x00);
    EXPECT_EQ(block[4], 0xFF);  // beyond the word of the last write
    BitMemStream in(block, 4);
    EXPECT_EQ(in.get_bits(3), 0x5u);
    EXPECT_EQ(in.get_bits(9), 0x1FFu);
    EXPECT_EQ(in.total, 12);
    EXPECT_FALSE(in.overrun);
    // This brings the bits read to 28 of the 32. The next request for 5 goes past the end, so it
    // yields 0 and sets the overrun flag.
    in.get_bits(16);
    EXPECT_EQ(in.get_bits(5), 0u);
    EXPECT_TRUE(in.overrun);
}

// ---- Packed files ----

std::string u32_bytes(u32 v) {
    std::string s;
    for (int i = 0; i < 4; i++) s.push_back(char(v >> (8 * i)));
    return s;
}

// A directory record has 158 bytes: the folder in the first 100, the name in the next 50, then
// offset and size with 4 each. Unused bytes stay zero. The texts must fit their fields, because a
// longer one would spill into the field after it.
std::string record(const std::string& folder, const std::string& name, u32 offset, u32 size) {
    std::string r(158, '\0');
    r.replace(0, folder.size(), folder);
    r.replace(100, name.size(), name);
    r.replace(150, 4, u32_bytes(offset));
    r.replace(154, 4, u32_bytes(size));
    return r;
}

TEST(LzwFile, ExpandFileChoosesItsOutputByTheFileName) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    const std::string save = wordy_bytes(20000, 5);
    const std::string other = random_bytes(3000, 6);
    datagen::write_lzw_file(dir.file("SAVE/KQ0000.SAV"), save);
    datagen::write_lzw_file(dir.file("A.SAV.LZW"), other);
    datagen::write_lzw_file(dir.file("my.games/KQ0001.SAV"), save);
    datagen::write_lzw_file(dir.file("EMPTY.SAV"), "");

    const struct {
        const char* in;
        const char* out;
        // The last row binds this reference to a temporary. Brace initialisation of the aggregate
        // keeps that string alive as long as the array.
        const std::string& content;
    } cases[] = {
        {"SAVE\\KQ0000.SAV", "SAVE/KQ0000.SAV", save},  // replaced in place
        {"A.SAV.LZW", "A.SAV", other},
        {"my.games\\KQ0001.SAV", "my.games/KQ0001.SAV", save},  // a dotted folder changes nothing
        {"EMPTY.SAV", "EMPTY.SAV", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        LzwFile packed;
        EXPECT_EQ(packed.expand_file(c.in), 1);
        EXPECT_TRUE(TempDir::read(dir.file(c.out)) == c.content);
    }
    // When the name ends in .LZW the result goes to a new file and the packed one stays as it was.
    EXPECT_EQ(TempDir::read(dir.file("A.SAV.LZW")), datagen::lzw_pack(other));
    // Cutting the path at its first dot would have produced a file called "my".
    EXPECT_FALSE(std::filesystem::exists(dir.file("my")));
}

TEST(LzwFile, ExpandFileOfADamagedFileIsFatal) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::string packed = datagen::lzw_pack(wordy_bytes(5000, 9));
    // Dropping the last byte cuts into the end code.
    dir.write("CUT.SAV", packed.substr(0, packed.size() - 1));
    dir.write("BAD.SAV", datagen::lzw_bits({{'a', 9}, {400, 9}, {256, 9}}));
    LzwFile f;
    // The child process works on the same folder, so the comparison below would notice if it had
    // overwritten the file before failing.
    EXPECT_EXIT(f.expand_file("CUT.SAV"), ::testing::ExitedWithCode(254), "The packed file CUT.SAV is damaged.");
    EXPECT_EXIT(f.expand_file("BAD.SAV"), ::testing::ExitedWithCode(254), "The packed file BAD.SAV is damaged.");
    // The packed file is left as it was.
    EXPECT_EQ(TempDir::read(dir.file("CUT.SAV")), packed.substr(0, packed.size() - 1));
}

TEST(LzwFile, PackFileWritesTheBareStreamAndSkipsWhatItShould) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    const std::string data = wordy_bytes(10000, 2);
    dir.write("MENU.TXT", data);
    dir.write("EMPTY.TXT", "");
    dir.write("OLD.LZW", "xyz");
    dir.write("compress.exe", "tool");
    std::filesystem::create_directory(dir.file("FOLDER"));

    LzwFile f;
    // pack_file reports nothing back here, so a skipped name shows only by the absence of its
    // output. The skipped ones are an empty file, one already packed, the packing tool by its
    // name, a folder and a missing file.
    for (const char* name : {"MENU.TXT", "EMPTY.TXT", "OLD.LZW", "compress.exe", "FOLDER", "MISSING.TXT"})
        f.pack_file(name);
    EXPECT_EQ(TempDir::read(dir.file("MENU.TXT.lzw")), datagen::lzw_pack(data));
    for (const char* made : {"EMPTY.TXT.lzw", "OLD.LZW.lzw", "compress.exe.lzw", "FOLDER.lzw", "MISSING.TXT.lzw"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(made))) << made;

    LzwFile back;
    // With the new name the expansion writes COPY.TXT, so the original MENU.TXT cannot be mistaken
    // for its result.
    std::filesystem::rename(dir.file("MENU.TXT.lzw"), dir.file("COPY.TXT.lzw"));
    EXPECT_EQ(back.expand_file("COPY.TXT.lzw"), 1);
    EXPECT_TRUE(TempDir::read(dir.file("COPY.TXT")) == data);
}

// A small tree: packed into an archive with the writer's layout, and back.
struct Tree {
    // The expected archive and index are built from this list, so its order has to match the order
    // in which the engine visits the files.
    std::vector<datagen::LzwArchiveItem> items = {
        // In the order of the walk: names ignoring case, folders entered where met.
        {"", "a.txt", wordy_bytes(3000, 1)},
        {"B\\C\\", "deep.txt", std::string(600, 'A')},
        {"B\\", "inner.bin", random_bytes(700, 2)},
        {"", "z.dat", "z"},
    };
    void write(const TempDir& dir) const {
        for (const auto& it : items) {
            // Stored folders use backslashes, which have to become slashes for the disk.
            std::string folder = it.folder;
            for (char& c : folder)
                if (c == '\\') c = '/';
            dir.write(folder + it.name, it.data);
        }
        // Two files the walk must leave out, one already packed and one empty. They are not in the
        // item list, so packing either would break the comparisons.
        dir.write("skip.lzw", "packed already");
        dir.write("B/empty", "");
    }
};

TEST(LzwFile, PackArchiveMatchesTheWriterAndUnpacksBack) {
    TempDir src;
    Tree tree;
    tree.write(src);
    {
        // The inner block returns to the former working folder before the unpacking half enters
        // its own.
        ScopedCwd cwd(src.path());
        LzwFile f;
        testing::internal::CaptureStdout();
        f.pack_archive("ARCHIVE.PAK");  // inside the tree it walks
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said, "a.txt compressed\nB\\C\\deep.txt compressed\nB\\inner.bin compressed\nz.dat compressed\n");
        // A count of four also shows that the archive did not pack itself.
        EXPECT_EQ(f.file_count, 4);
    }
    std::string archive = TempDir::read(src.file("ARCHIVE.PAK"));
    EXPECT_TRUE(archive == datagen::lzw_archive_image(tree.items));

    // Unpacking into a fresh folder means that any file found there came from the archive.
    TempDir dst;
    std::string copy = dst.write("in.pak", archive);
    ScopedCwd cwd(dst.path());
    LzwFile f;
    EXPECT_EQ(f.unpack_archive("in.pak"), 1);
    for (const auto& it : tree.items) {
        std::string folder = it.folder;
        for (char& c : folder)
            if (c == '\\') c = '/';
        EXPECT_TRUE(TempDir::read(dst.file(folder + it.name)) == it.data) << it.name;
    }
}

TEST(LzwFile, PackIndexPacksBesideAndRecordsUnpackedSizes) {
    TempDir src;
    Tree tree;
    tree.write(src);
    ScopedCwd cwd(src.path());
    LzwFile f;
    f.pack_index("INDEX.IDX");

    std::string expected = u32_bytes(4);
    // Offsets start after the count and four records, at 4 + 158 * 4 = 636, and advance by the
    // unpacked sizes. With files of 3000, 600 and 700 bytes the next ones are 3636, 4236 and 4936.
    u32 offset = 4 + 158 * 4;
    for (const auto& it : tree.items) {
        expected += record(it.folder, it.name, offset, u32(it.data.size()));
        offset += u32(it.data.size());
        std::string folder = it.folder;
        for (char& c : folder)
            if (c == '\\') c = '/';
        // Each packed stream lies beside its source file, and the index holds only the directory.
        EXPECT_TRUE(TempDir::read(src.file(folder + it.name + ".lzw")) == datagen::lzw_pack(it.data)) << it.name;
    }
    EXPECT_TRUE(TempDir::read(src.file("INDEX.IDX")) == expected);
}

TEST(LzwFile, UnpackArchiveRejectsShortOrDamagedArchives) {
    std::vector<datagen::LzwArchiveItem> items = {{"", "one.txt", wordy_bytes(2000, 3)},
                                                  {"D\\", "two.txt", random_bytes(500, 4)}};
    const std::string good = datagen::lzw_archive_image(items);
    const size_t data_start = 4 + 158 * 2;

    // The first stream replaced by one naming an undefined code.
    const size_t first_size = datagen::lzw_pack(items[0].data).size();
    std::string bad_stream = datagen::lzw_bits({{'a', 9}, {300, 9}, {256, 9}});
    std::string past_table = good.substr(0, data_start) + bad_stream + good.substr(data_start + first_size);
    // The size field of the first record lies at 154, after the 4 bytes of the count. It is
    // adjusted so that the record describes the shorter stream.
    past_table.replace(4 + 154, 4, u32_bytes(u32(bad_stream.size())));

    std::string escaping = datagen::lzw_archive_image({{"..\\", "out.txt", "x"}});
    std::string absolute = datagen::lzw_archive_image({{"", "/etc", "x"}});

    // Damage of any kind gives -1, whereas an archive with a count of zero is valid and gives 1.
    const struct {
        const char* what;
        std::string bytes;
        i32 result;
    } cases[] = {
        {"empty file", "", -1},
        {"count only", good.substr(0, 4), -1},
        {"directory cut", good.substr(0, data_start - 1), -1},
        {"first stream cut", good.substr(0, data_start + 10), -1},
        {"last stream cut", good.substr(0, good.size() - 1), -1},
        {"negative count", u32_bytes(0x80000000u), -1},
        {"code past the table", past_table, -1},
        {"folder outside the working folder", escaping, -1},
        {"name with a separator", absolute, -1},
        {"no files", u32_bytes(0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps files unpacked by one from affecting the next.
        TempDir dir;
        dir.write("a.pak", c.bytes);
        ScopedCwd cwd(dir.path());
        LzwFile f;
        EXPECT_EQ(f.unpack_archive("a.pak"), c.result);
    }
    TempDir dir;
    ScopedCwd cwd(dir.path());
    LzwFile f;
    // An archive that cannot be opened gives 0, which sets it apart from a damaged one.
    EXPECT_EQ(f.unpack_archive("missing.pak"), 0);
    // A folder that cannot be entered: a file of that name is in the way.
    dir.write("a.pak", good);
    dir.write("D", "a file");
    EXPECT_EQ(f.unpack_archive("a.pak"), 0);
    // Entries are unpacked in order, so the first file is already on disk and stays there when the
    // second one fails.
    EXPECT_TRUE(TempDir::read(dir.file("one.txt")) == items[0].data);
}

}  // namespace
