/*
 * Checks the container of game-play texts: an index with one record for each text and a closing
 * record, followed by the texts unchanged. `game_play_image` builds the bytes and checks the lines
 * of the texts, `write_game_play` puts such an image in a file, and `sample_game_play` does the
 * same from a source folder. Bad text raises `std::invalid_argument` with the number of the text
 * and of the line.
 */
#include "tools/datagen/game_play_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"

namespace {

// Worked by hand: a count of 1, two 13-byte index records (data at 2 + 26 =
// 28, end at 28 + 10 = 38), then the text.
TEST(GamePlayWriter, ByteFixture) {
    // A record is a 9-byte name padded with zeros and a 32-bit offset, low byte first. The closing
    // record has an empty name and holds the end of the data, so the length of a text is the next
    // offset less its own. The lengths given to `std::string` keep the zero bytes in.
    const std::string expected = std::string("\x01\x00", 2) +
                                 std::string(
                                     "TEXT1\0\0\0\0"
                                     "\x1C\x00\x00\x00",
                                     13) +
                                 std::string(
                                     "\0\0\0\0\0\0\0\0\0"
                                     "\x26\x00\x00\x00",
                                     13) +
                                 "{S}\n[k]1\n~";
    EXPECT_EQ(datagen::game_play_image({"{S}\n[k]1\n~"}), expected);
}

TEST(GamePlayWriter, BlocksKeepTheirOrderAndBytes) {
    TempDir dir;
    const std::string a = "{A}\r\n[a] spaced value \r\n", b = "// only a comment\n";
    const std::string path = dir.file("RESOURCE/GAMEPLAY.RES");
    datagen::write_game_play(path, {a, b});
    const std::string image = TempDir::read(path);
    // Two texts need three index records, the third being the closing one.
    ASSERT_EQ(image.size(), 2 + 3 * 13 + a.size() + b.size());
    EXPECT_EQ(image.substr(2 + 13, 6), std::string("TEXT2\0", 6));
    // The texts follow each other with nothing between them, and the line ends and the trailing
    // space come through as given.
    EXPECT_EQ(image.substr(2 + 3 * 13), a + b);
}

TEST(GamePlayWriter, RejectsWhatTheReaderWouldStopAtOrCut) {
    struct Bad {
        std::string text;
        const char* message;
    };
    // The long cases are one over their limits: 9 characters in a name, 256 in a value, and 1 +
    // 265 = 266 in a line. The passing text further down meets all three exactly, as "[key-8chr]"
    // with 255 characters after it makes a line of 265.
    const Bad cases[] = {
        {"[k]v\n{S}\n", "line 1: key before any section"},
        {"{S}\n[k]1\n#x\n", "line 3: a line may not begin with \"#\""},
        {"{S}\r\n[k]1\r\n;x\r\n", "line 3: a line may not begin"},
        {"{S\n", "line 1: section line without \"}\""},
        {"{S}\n[k 1\n", "line 2: key line without \"]\""},
        {"{}\n", "line 1: empty name"},
        {"{S}\n[]1\n", "line 2: empty name"},
        {"{NINECHARS}\n", "line 1: name \"NINECHARS\" is longer than 8 characters"},
        {"{S}\n[NINECHARS]1\n", "line 2: name \"NINECHARS\" is longer"},
        {"{S}\n[k]" + std::string(256, 'v') + "\n", "line 2: value longer than 255 characters"},
        {"/" + std::string(265, 'c') + "\n", "line 1: longer than 265 characters"},
    };
    for (const Bad& c : cases) {
        try {
            // The valid text in front makes the faulty one number 2, so the message must count
            // texts from 1 and lines from the start of their own text.
            datagen::game_play_image({"{OK}\n", c.text});
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find("game-play text 2, "), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // The limits themselves pass, and nothing after "~" is looked at.
    EXPECT_NO_THROW(datagen::game_play_image(
        {"{EIGHTCHR}\n[key-8chr]" + std::string(255, 'v') + "\n \tindented\n\n~\n#anything\n[k]v"}));
}

TEST(GamePlayWriter, SampleSourceIsChecked) {
    TempDir src, out;
    src.write("gameplay/GAMEPLAY.txt", "{SYS}\n[MinPDur]33\n~\n");
    datagen::sample_game_play(src.path(), out.path());
    EXPECT_EQ(TempDir::read(out.file("RESOURCE/GAMEPLAY.RES")), datagen::game_play_image({"{SYS}\n[MinPDur]33\n~\n"}));

    // The second line is not in brackets, so the sample step must refuse it just as a direct call
    // would.
    src.write("gameplay/GAMEPLAY.txt", "{SYS}\nMinPDur=33\n");
    EXPECT_THROW(datagen::sample_game_play(src.path(), out.path()), std::invalid_argument);
}

}  // namespace
