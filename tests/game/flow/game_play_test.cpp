/*
 * Checks how sectioned key and value text becomes a sorted table, how names are looked up in it,
 * and how it is filled from containers and plain files. Most tests build a local table, feed it
 * text and compare a one-line dump, so order, duplicates and cut names all show in a single
 * string. Parsing adds to what a table already holds until it is freed. The tests for fatal exits
 * use the shared game_play_res, and the one that fills it must free it again.
 */
#include "game/res/game_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/datagen/game_play_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

// The whole table as "SECTION:key=value,key=value;SECTION:..." in its order.
std::string dump(const GamePlay& table) {
    std::string out;
    for (u16 s = 0; s < table.section_count; ++s) {
        const GamePlaySection* section = table.sections[s];
        // Separators go before every entry but the first, so an empty table gives an empty string.
        if (s) out += ";";
        out += std::string(section->name) + ":";
        for (u16 k = 0; k < section->key_count; ++k) {
            if (k) out += ",";
            out += std::string(section->keys[k]->name) + "=" + section->keys[k]->value;
        }
    }
    return out;
}

// Parses from a heap copy of exactly the text's bytes, so that a read past
// the given length shows under the address sanitizer.
void parse(GamePlay& table, const std::string& text) {
    // The vector has no closing zero, so the parser must rely on the length alone. For empty text
    // data() may be null, passed with length 0.
    std::vector<char> exact(text.begin(), text.end());
    table.parse_text(exact.data(), i32(exact.size()));
}

// Starts from a fresh table on each call, so no case sees the sections of another.
std::string parsed(const std::string& text) {
    GamePlay table;
    parse(table, text);
    return dump(table);
}

// The text is a std::string and not a plain pointer because one case has a zero byte inside it,
// which would end a C string early.
struct ParseCase {
    const char* what;
    std::string text;
    const char* table;
};

// A line that stops the parse does not undo what came before it: sections and keys read up to
// there stay in the table. In the byte-wise case \xE9 sorts after the letters, so names compare as
// unsigned bytes; as signed ones it would come first.
TEST(GamePlayParse, FormatRules) {
    const ParseCase cases[] = {
        {"sorted sections and keys", "{B}\n[z]1\n[a]2\n{A}\n[k]v\n", "A:k=v;B:a=2,z=1"},
        {"byte-wise order, case-sensitive", "{a}\n[k]1\n{B}\n[k]2\n{\xE9}\n[k]3", "B:k=2;a:k=1;\xE9:k=3"},
        {"key before any section stops", "[k]v\n{A}\n[x]1\n", ""},
        {"section line without } stops", "{A}\n[a]1\n{B\n[b]2\n", "A:a=1"},
        {"key line without ] stops", "{A}\n[a]1\n[b 2\n[c]3", "A:a=1"},
        {"~ ends the text", "{A}\n[a]1\n~\n[b]2\n", "A:a=1"},
        {"~ with more on its line", "{A}\n[a]1\n~[b]2\n", "A:a=1"},
        {"ignored lines", "{A}\n \n\t[x]1\n/[y]2\n// c\n\n\r\n[a]1", "A:a=1"},
        {"unlisted first character stops", "{A}\n[a]1\n#x\n[b]2\n", "A:a=1"},
        {"a section named again is continued", "{A}\n[b]1\n{B}\n[c]1\n{A}\n[a]2", "A:a=2,b=1;B:c=1"},
        {"repeated key kept twice, first read first", "{A}\n[k]1\n[k]2", "A:k=1,k=2"},
        {"CR and zero end lines, values keep spaces", std::string("{A}\r[a] x y \0[b]", 16), "A:a= x y ,b="},
        {"names cut to 8", "{ABCDEFGHIJ}\n[123456789]v", "ABCDEFGH:12345678=v"},
        {"section name runs to the last }", "{A}B}\n[k]v", "A}B:k=v"},
        {"key name runs to the first ]", "{A}\n[k]]v", "A:k=]v"},
        {"empty text", "", ""},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parsed(c.text), c.table) << c.what;
}

TEST(GamePlayParse, OnlyTheGivenLengthIsRead) {
    GamePlay table;
    const std::string text = "{A}\n[a]12345\n[b]1";
    // Nine bytes are "{A}\n" (4), "[a]" (3) and "12", so the value ends in the middle of 12345 and
    // [b] is never reached.
    table.parse_text(text.data(), 9);
    EXPECT_EQ(dump(table), "A:a=12");
}

TEST(GamePlayParse, LongValuesAndLinesAreCut) {
    // 300 characters exceed both the 255 kept of a value and the 265 kept of a line; 1000 exceed
    // the line several times over.
    const std::string x300(300, 'x');
    const std::string x1000(1000, 'x');
    // The value keeps 255 characters; the rest of an overlong line is
    // dropped and the next line is read as usual.
    EXPECT_EQ(parsed("{A}\n[a]" + x300 + "\n[b]1"), "A:a=" + std::string(255, 'x') + ",b=1");
    // If the leftover were taken as further lines, they would begin with x instead of a bracket.
    // Finding [b] right after shows that it is skipped up to the line end.
    EXPECT_EQ(parsed("{A}\n[a]" + x1000 + "\n[b]1"), "A:a=" + std::string(255, 'x') + ",b=1");
    EXPECT_EQ(parsed("{A}\n/" + x1000 + "\n[b]1"), "A:b=1");
    // A section line's "}" beyond the 265th character is not on the line.
    EXPECT_EQ(parsed("{A}\n[a]1\n{" + x300 + "}\n[b]1"), "A:a=1");
}

// The second text names A again, so its key a joins the existing section and is sorted in before
// z, while C becomes a new section.
TEST(GamePlayParse, LaterTextsAddToTheTable) {
    GamePlay table;
    parse(table, "{B}\n[b]1\n{A}\n[z]1");
    parse(table, "{A}\n[a]2\n{C}\n[c]3");
    EXPECT_EQ(dump(table), "A:a=2,z=1;B:b=1;C:c=3");
    // After free the table is back in its empty state, with a null section array, and can be
    // filled again without any of the old sections.
    table.free();
    EXPECT_EQ(table.section_count, 0);
    EXPECT_EQ(table.sections, nullptr);
    parse(table, "{D}\n[d]4");
    EXPECT_EQ(dump(table), "D:d=4");
}

TEST(GamePlayLookup, FindsEverySectionAndKeyAndNothingElse) {
    // Enough names, in scrambled order, for the binary searches to take
    // every turn.
    GamePlay table;
    std::string text;
    for (int i = 0; i < 37; ++i) {
        // 17 and 37 share no factor, so s takes each value 0..36 exactly once, in the order 0, 17,
        // 34, 14 and so on.
        const int s = (i * 17) % 37;
        text += "{S" + std::to_string(s) + "}\n";
        for (int k = 0; k < 5; ++k) {
            // The keys come in the order 0, 3, 1, 4, 2. The value s * 10 + key is different for
            // every pair, so a hit in the wrong section or key would show.
            const int key = (k * 3) % 5;
            text += "[K" + std::to_string(key) + "]" + std::to_string(s * 10 + key) + "\n";
        }
    }
    parse(table, text);
    ASSERT_EQ(table.section_count, 37);
    for (int s = 0; s < 37; ++s) {
        GamePlaySection* section = table.find_section(("S" + std::to_string(s)).c_str());
        ASSERT_NE(section, nullptr) << s;
        for (int k = 0; k < 5; ++k) {
            GamePlayKey* key = table.find_key(section, ("K" + std::to_string(k)).c_str());
            ASSERT_NE(key, nullptr) << s << " " << k;
            EXPECT_EQ(std::string(key->value), std::to_string(s * 10 + k));
        }
        // Near misses: a name past the last key, one differing only in case, and the empty name.
        EXPECT_EQ(table.find_key(section, "K5"), nullptr);
        EXPECT_EQ(table.find_key(section, "k0"), nullptr);
        EXPECT_EQ(table.find_key(section, ""), nullptr);
    }
    // The missing names fall before, between and after the stored ones. "S" is a mere prefix, and
    // "S00" must not match "S0".
    for (const char* missing : {"", "S", "S37", "S00", "s1", "T"})
        EXPECT_EQ(table.find_section(missing), nullptr) << missing;
    // A null section gives a null key, so the result of find_section may be passed on unchecked.
    EXPECT_EQ(table.find_key(nullptr, "K0"), nullptr);

    GamePlay empty;
    EXPECT_EQ(empty.find_section("S1"), nullptr);
}

TEST(GamePlayLookup, LongRequestedNamesAreCutLikeStoredOnes) {
    GamePlay table;
    // The names are stored as PROSPEED and MaxPSkCt. PROSPEEDZZ is cut to the same eight
    // characters and so finds the section despite its different ending.
    parse(table, "{PROSPEEDX}\n[MaxPSkCtY]4");
    GamePlaySection* section = table.find_section("PROSPEEDZZ");
    ASSERT_NE(section, nullptr);
    ASSERT_NE(table.find_key(section, "MaxPSkCt"), nullptr);
    EXPECT_STREQ(table.find_key(section, "MaxPSkCt")->value, "4");
}

// Records are read from the last to the first, so of a key repeated across
// records the one of the later record is found.
TEST(GamePlayLoad, ContainerRecordsMergeLastFirst) {
    TempDir dir;
    const std::string path = dir.file("GAMEPLAY.RES");
    // The second record is read first, giving b=2 and k=second; k=first then goes in behind its
    // equal. The ~ ends only the text of its own record.
    datagen::write_game_play(path, {"{UNIT}\n[a]1\n[k]first\n{SYS}\n[MinPDur]33\n~\n", "{UNIT}\n[b]2\n[k]second\n"});
    GamePlay table;
    table.load_container(path.c_str(), 0);
    EXPECT_EQ(dump(table), "SYS:MinPDur=33;UNIT:a=1,b=2,k=second,k=first");
    // A lookup returns the first of equal keys, which here is the one from the later record.
    EXPECT_STREQ(table.find_key(table.find_section("UNIT"), "k")->value, "second");
}

TEST(GamePlayLoad, LongNameContainerAndPlainFile) {
    TempDir dir;
    const std::string lx = dir.file("GAMEPLAY.RLX");
    datagen::write_res_lx(lx, {{"a long record name", "{A}\n[a]1\n"}, {"another", "{B}\n[b]2\n"}});
    GamePlay table;
    // The second argument is 1 for the container with long record names and 0 for the other kind.
    table.load_container(lx.c_str(), 1);
    EXPECT_EQ(dump(table), "A:a=1;B:b=2");

    GamePlay from_file;
    // In a CR LF pair the CR ends the line and the LF leaves an empty one, which is ignored, so
    // the value is "v w" without a trailing CR.
    from_file.load_file(dir.write("GAMEPLAY.TXT", "{S}\r\n[k]v w\r\n~\r\n").c_str());
    EXPECT_EQ(dump(from_file), "S:k=v w");
    GamePlay from_empty_file;
    // An existing file of no bytes gives an empty table, unlike a missing file, which ends the
    // program.
    from_empty_file.load_file(dir.write("EMPTY.TXT", "").c_str());
    EXPECT_EQ(from_empty_file.section_count, 0);
}

TEST(GamePlayLoad, MissingFileIsFatal) {
    TempDir dir;
    const std::string path = dir.file("NONE.RES");
    // EXPECT_EXIT runs the call in a child process, so the exit with code 254 does not end the
    // test run. The message must name the file.
    EXPECT_EXIT(game_play_res.load_container(path.c_str(), 0), testing::ExitedWithCode(254), "NONE.RES");
    EXPECT_EXIT(game_play_res.load_file(path.c_str()), testing::ExitedWithCode(254), "NONE.RES");
}

TEST(GamePlayLookup, TextOrFatal) {
    // game_play_text_or_fatal takes no table and reads the shared one, so that is the one filled
    // here.
    parse(game_play_res, "{SOUND}\n[musVol10]90");
    EXPECT_STREQ(game_play_text_or_fatal("SOUND", "musVol10"), "90");
    // First the section exists and only the key is missing; below, the section is missing too.
    // Both give the same form of message.
    EXPECT_EXIT(game_play_text_or_fatal("SOUND", "musVol11"), testing::ExitedWithCode(254),
                "Section SOUND, key musVol11 is missing in RESOURCE\\\\GAMEPLAY\\.RES");
    EXPECT_EXIT(game_play_text_or_fatal("SYS", "MinPDur"), testing::ExitedWithCode(254),
                "Section SYS, key MinPDur is missing in RESOURCE\\\\GAMEPLAY\\.RES");
    // The shared table outlives this test, and a later parse would add to these keys instead of
    // starting empty.
    game_play_res.free();
}

}  // namespace
