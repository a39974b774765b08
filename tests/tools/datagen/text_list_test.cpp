/*
 * Covers the path from a text list to generated C++: the parser turns list lines into entries with
 * ids, argument kinds and accessor choices, and the generator writes functions from them. The
 * parser tests compare parsed fields, error messages and length limits. The generator tests search
 * the produced text for exact declarations and calls, then run the generator on a folder to see
 * which files it rewrites.
 */
#include "tools/datagen/text_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.h"
#include "tools/datagen/accessor_gen.h"

namespace {

using datagen::TextAccessor;
using datagen::TextArgKind;

// The fixed file name lets the error tests look for the prefix "T_X.txt:". The table name goes
// into accessor names and can also forbid accessors.
datagen::TextList parse(const std::string& src, const std::string& table = "BASIC") {
    return datagen::parse_text_list(src, "T_X.txt", table);
}

TEST(TextList, ParsesEntriesIdsAndTexts) {
    const std::string src =
        "\xEF\xBB\xBF# comment\r\n"
        "\n"
        "[DATE]\r\n"
        "1 | number, short , real | | %1d %2d %3f\r\n"
        "  2@3 | double,text | id | Caf\xC3\xA9 \\| bar %1f %2s\n"
        "0 | | | %% off\n"
        "[T-A]\n"
        "7 | number | - | %1p{minute|minutes} \\s\n"
        "9@1 | | - | first\n";
    datagen::TextList list = parse(src);
    ASSERT_EQ(list.entries.size(), 5u);
    const auto& e = list.entries;
    EXPECT_EQ(e[0].key, "DATE");
    EXPECT_EQ(e[0].number, 1);
    EXPECT_EQ(e[0].line, 4);
    EXPECT_EQ(e[0].kinds, (std::vector<TextArgKind>{TextArgKind::number, TextArgKind::short_int, TextArgKind::real}));
    EXPECT_EQ(e[0].accessor, TextAccessor::rule);
    EXPECT_EQ(e[1].kinds, (std::vector<TextArgKind>{TextArgKind::double_real, TextArgKind::text}));
    EXPECT_EQ(e[1].text, "Caf\xE9 | bar %1f %2s");  // code page 1252
    EXPECT_EQ(e[1].accessor, TextAccessor::by_id);
    EXPECT_EQ(e[2].number, 0);
    EXPECT_EQ(e[2].text, "%% off");
    EXPECT_EQ(e[3].key, "T-A");
    // The text ends in two spaces: the plain one before the escape and the one that \s stands for.
    EXPECT_EQ(e[3].text, "%1p{minute|minutes}  ");
    EXPECT_EQ(e[3].accessor, TextAccessor::none);
    // Explicit ids 3 and 1 are reserved first; the others count up from 1.
    EXPECT_EQ(e[0].id, 2);
    EXPECT_EQ(e[1].id, 3);
    EXPECT_EQ(e[2].id, 4);
    EXPECT_EQ(e[3].id, 5);
    EXPECT_EQ(e[4].id, 1);

    // By rule the name is built from table, key and number; with "id" it uses the id instead. An
    // entry marked "-" has no accessor and so gives an empty name.
    EXPECT_EQ(datagen::text_accessor_name("BASIC", e[0]), "t_basic_date_1");
    EXPECT_EQ(datagen::text_accessor_name("BASIC", e[1]), "t_basic_id_3");
    EXPECT_EQ(datagen::text_accessor_name("BASIC", e[2]), "t_basic_date_0");
    EXPECT_EQ(datagen::text_accessor_name("BASIC", e[3]), "");

    // The table entries come out in id order, not list order, so the last line of the list, with
    // its id 1, is first here.
    std::vector<datagen::TxrEntry> txr = datagen::text_list_txr_entries(list);
    ASSERT_EQ(txr.size(), 5u);
    for (size_t i = 0; i < txr.size(); ++i) EXPECT_EQ(txr[i].id, int(i + 1));
    EXPECT_EQ(txr[0].key, "T-A");
    EXPECT_EQ(txr[0].number, 9);
}

// Arguments may be used in a different order from the one they are declared in, and one argument
// may serve several placeholders.
TEST(TextList, PlaceholdersThatAgreeWithTheirKinds) {
    const char* good[] = {
        "1 | number, number | | %2d before %1d",
        "1 | text, real | | %1s costs %2,2f",
        "1 | short | | %1z%1r%1j{a}%1q{none|one|many}%1?{yes|no}",
        // Unused integer arguments may stand before a used one.
        "1 | number, number, number | | %3d seconds",
        // A text argument after the last used one is never read.
        "1 | number, text | | %1d only",
        // Placeholders inside a block are copied, not read.
        "1 | number | | %1p{%9s|%x}",
    };
    for (const char* line : good) EXPECT_NO_THROW(parse(std::string("[K]\n") + line + "\n")) << line;
}

// Each row pairs a faulty list with a part of the message it must produce. A leading ":2:" also
// fixes the line number. The row without a message is a valid list that only fails for the table
// PDETAIL, which allows no accessors.
TEST(TextList, ErrorsNameTheFileAndLine) {
    struct Bad {
        const char* src;
        const char* why;
    };
    // Some rows only fail through a combination. Under [ID], entry 5 gets the name t_basic_id_5 by
    // rule, and id 5 under [L] would get the same one. The euro sign passes because code page 1252
    // has it, so that row must fail on U+2028.
    const Bad bad[] = {
        {"1 | | | before a key", ":1: an entry before the first [KEY]"},
        {"[K\n", ":1: a section line reads [KEY]"},
        {"[]\n", "1 to 8 characters"},
        {"[TOOLONGKEY]\n", "1 to 8 characters"},
        {"[lower]\n", "A-Z, 0-9"},
        {"[K]\n1 | | no text", ":2: an entry reads"},
        {"[K]\nx | | | a", "begins with its number"},
        {"[K]\n-1 | | | a", "begins with its number"},
        {"[K]\n99999999999 | | | a", "begins with its number"},
        {"[K]\n1@0 | | | a", "an id after @"},
        {"[K]\n1@x | | | a", "an id after @"},
        {"[K]\n1 | integer | | a", "unknown argument kind \"integer\""},
        {"[K]\n1 | | what | a", "the accessor field is empty, id or -"},
        {"[K]\n1 | | id | a", "needs an explicit @id"},
        {"[K-A]\n1 | | | a", "makes no C++ name"},
        {"[K]\n1 | number,number,number,number | | %4d", "at most 3 arguments"},
        {"[K]\n1 | | | ", "has no text"},
        {"[K]\n1 | | | a\n1 | | | b", ":3: [K] 1 is already on line 2"},
        {"[K]\n1@5 | | | a\n2@5 | | | b", ":3: id 5 is already on line 2"},
        {"[ID]\n5 | | | a\n[L]\n1@5 | | id | b", ":4: t_basic_id_5 is already generated for line 2"},
        {"[K]\n1 | | | 50% off", "write %% for a percent sign"},
        {"[K]\n1 | | | 50%", "a % ends the text"},
        {"[K]\n1 | number | | %1", "cut off"},
        {"[K]\n1 | number | | %1x", "unknown placeholder code"},
        {"[K]\n1 | number | | %0d", "numbered 1 to 9"},
        {"[K]\n1 | number | | %10d", "numbered 1 to 9"},
        {"[K]\n1 | number | | %2d", "%2d but the entry has 1 argument kind(s)"},
        {"[K]\n1 | | | %1d", "%1d but the entry has 0 argument kind(s)"},
        {"[K]\n1 | text | | %1d", "wants a number or short argument, argument 1 is text"},
        {"[K]\n1 | number | | %1s", "wants a text argument"},
        {"[K]\n1 | short | | %1f", "wants a real or double argument"},
        {"[K]\n1 | double | | %1d", "argument 1 is double"},
        {"[K]\n1 | number | | %1p without block", "followed at once by a {...} block"},
        {"[K]\n1 | number | | %1p{open", "no closing }"},
        {"[K]\n1 | number | | %1p{one}", "needs 2 alternatives, it has 1"},
        {"[K]\n1 | number | | %1q{a|b}", "needs 3 alternatives"},
        {"[K]\n1 | number | | %1?{a|b|c}", "needs 2 alternatives"},
        {"[K]\n1 | text, number | | %2d", "argument 1 (text) is unused"},
        {"[K]\n1 | real, number | | %2d", "argument 1 (real) is unused"},
        {"[K]\n1 | | | \xE2\x82\xAC ok \xE2\x80\xA8", "U+2028 is not in code page 1252"},
        {"[K]\n1 | | | \xC3", "not valid UTF-8"},
        {"[K]\n1 | | | \x01", "control character"},
        {"[K]\n1 | number | | %1d", nullptr},  // PDETAIL only
    };
    for (const Bad& b : bad) {
        const std::string table = b.why ? "BASIC" : "PDETAIL";
        try {
            parse(b.src, table);
            // ADD_FAILURE doesn't leave the loop, so one wrongly accepted list doesn't keep the
            // remaining rows from being checked.
            ADD_FAILURE() << "accepted: " << b.src;
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            // rfind with position 0 can only match at the very start, so this is a prefix test.
            EXPECT_EQ(what.rfind("T_X.txt:", 0), 0u) << what;
            EXPECT_NE(what.find(b.why ? b.why : "T_PDETAIL has no accessors"), std::string::npos) << what;
        }
    }
}

TEST(TextList, LimitsOfTheTableFile) {
    // A formatted text must fit the formatter's 255 bytes; the table line 511.
    EXPECT_NO_THROW(parse("[K]\n1 | number | | %1d" + std::string(252, 'x') + "\n"));
    // 252 letters and the three characters of %1d make 255; this is one more.
    EXPECT_THROW(parse("[K]\n1 | number | | %1d" + std::string(253, 'x') + "\n"), std::invalid_argument);
    // "1|K|1|" is 6 characters.
    EXPECT_NO_THROW(parse("[K]\n1 | | | " + std::string(505, 'x') + "\n"));
    // 6 + 505 fills the 511 characters of a table line, and 506 goes over. Without arguments the
    // text isn't held to the 255 bytes of the formatter.
    EXPECT_THROW(parse("[K]\n1 | | | " + std::string(506, 'x') + "\n"), std::invalid_argument);
}

// An empty result means that the file is no list. The match is case-sensitive, and a well-formed
// name such as T_FOO.txt still fails if the table is unknown.
TEST(TextList, TableNamesOfListFiles) {
    EXPECT_EQ(datagen::text_list_table("T_BASIC.txt"), "BASIC");
    EXPECT_EQ(datagen::text_list_table("T_NEW2.txt"), "NEW2");
    for (const char* bad : {"T_FOO.txt", "T_basic.txt", "T_BASIC.TXT", "BASIC.txt", "T_.txt"})
        EXPECT_EQ(datagen::text_list_table(bad), "") << bad;
}

// The list uses all five argument kinds and the three accessor choices. The parameters keep the
// narrow types i16 and float, while the calls convert them to i32 and double before passing them
// on.
TEST(AccessorGen, GeneratesAccessorsOfEveryKind) {
    datagen::TextList list = datagen::parse_text_list(
        "[MAIN]\n"
        "1 | number, short, real | | %1d %2d %3f\n"
        "2 | double, text | | %1f %2s\n"
        "3 | | - | hand-written\n"
        "4@9 | short | id | %1d\n",
        "T_NEW2.txt", "NEW2");
    std::vector<datagen::GeneratedFile> files = datagen::accessor_files(list);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "t_new2.h");
    EXPECT_EQ(files[1].name, "t_new2.cpp");
    const std::string& h = files[0].text;
    const std::string& c = files[1].text;
    EXPECT_NE(h.find("void t_new2_open();\n"), std::string::npos) << h;
    EXPECT_NE(h.find("const char* t_new2_main_1(i32 a1, i16 a2, float a3);\n"), std::string::npos) << h;
    EXPECT_NE(h.find("const char* t_new2_main_2(double a1, const char* a2);\n"), std::string::npos) << h;
    EXPECT_NE(h.find("const char* t_new2_id_9(i16 a1);\n"), std::string::npos) << h;
    // Entry 3 is marked "-", so its function is left to be written by hand and must not be
    // declared here.
    EXPECT_EQ(h.find("main_3"), std::string::npos) << h;
    EXPECT_NE(c.find("void t_new2_open() { text_new2.load(\"RESOURCE\\\\T_NEW2.TXR\"); }"), std::string::npos) << c;
    EXPECT_NE(c.find("{ return text_new2.get_text(\"MAIN\", 1, a1, i32(a2), double(a3)); }"), std::string::npos) << c;
    EXPECT_NE(c.find("{ return text_new2.get_text(\"MAIN\", 2, a1, a2); }"), std::string::npos) << c;
    EXPECT_NE(c.find("{ return text_new2.get_text_by_id(9, i32(a1)); }"), std::string::npos) << c;

    datagen::TextList pdetail = datagen::parse_text_list("[PDSTAGE]\n1 | | - | Stage\n", "T_PDETAIL.txt", "PDETAIL");
    EXPECT_TRUE(datagen::accessor_files(pdetail).empty());

    // The test table reaches every entry; those without an accessor only directly.
    const std::string checks = datagen::accessor_check_table({list, pdetail}).text;
    // The check table calls the accessors with made-up sample arguments of the right types.
    EXPECT_NE(checks.find("[] { return t_new2_main_1(12, i16(9), 1.5f); }"), std::string::npos) << checks;
    EXPECT_NE(checks.find("{\"NEW2\", &text_new2, \"MAIN\", 3, 3, \"\", nullptr, nullptr, [] { return "
                          "text_new2.get_text(\"MAIN\", 3); }}"),
              std::string::npos)
        << checks;
    EXPECT_NE(checks.find("{\"PDETAIL\", &text_pdetail, nullptr}"), std::string::npos) << checks;
    // Four entries of NEW2 and one of PDETAIL; entries without an accessor are counted too.
    EXPECT_NE(checks.find("const int text_entry_check_count = 5;"), std::string::npos) << checks;
}

// Runs the generator three times on one folder. Unchanged output must keep its old file time, so
// that a build doesn't recompile what stayed the same. The file notes.md is ignored.
TEST(AccessorGen, RewritesOnlyChangedFilesAndRejectsStrayLists) {
    TempDir dir;
    dir.write("lists/T_RG.txt", "[SAVEGAME]\n1@13 | | id | Quick save\n");
    dir.write("lists/notes.md", "not a list");
    datagen::generate_accessors(dir.file("lists"), dir.file("out"));
    const std::string header = dir.file("out/t_rg.h");
    const std::string source = dir.file("out/t_rg.cpp");
    ASSERT_NE(TempDir::read(header).find("const char* t_rg_id_13();"), std::string::npos);

    // Moving the times back an hour makes a rewrite visible even if it happens within the same
    // clock tick as the first run.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(header, old_time);
    std::filesystem::last_write_time(source, old_time);
    dir.write("lists/T_RG.txt", "[SAVEGAME]\n1@13 | | id | Quick save, renamed\n2@14 | | id | Autosave\n");
    datagen::generate_accessors(dir.file("lists"), dir.file("out"));
    // The new entry 2@14 adds a declaration, so the header has to be written again.
    EXPECT_NE(std::filesystem::last_write_time(header), old_time);

    // The previous run gave the header a new time, so the old times are set again before the run
    // with an unchanged list.
    std::filesystem::last_write_time(header, old_time);
    std::filesystem::last_write_time(source, old_time);
    datagen::generate_accessors(dir.file("lists"), dir.file("out"));
    EXPECT_EQ(std::filesystem::last_write_time(header), old_time);
    EXPECT_EQ(std::filesystem::last_write_time(source), old_time);

    // This name looks like a list but belongs to no table, which is an error, while notes.md was
    // passed over.
    dir.write("lists/T_Rg2.txt", "");
    EXPECT_THROW(datagen::generate_accessors(dir.file("lists"), dir.file("out")), std::invalid_argument);
}

}  // namespace
