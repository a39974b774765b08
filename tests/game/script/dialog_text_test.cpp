/*
 * Exercises the dialogue text table from raw bytes to lookup, then the two script passes that
 * depend on it. The table tests feed small files in memory or on disk and check record numbers,
 * keys and texts. The script tests compile a short source, let its root write to a file, and
 * compare that file byte for byte. Record numbers start at 1, and a lookup by code that finds
 * nothing gives 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/file.h"
#include "game/res/dialog_text_res.h"
#include "platform/msgbox.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

// The string is built from code_length, not up to a terminator. A number without a record gives an
// empty string, so a wrong number fails the comparison instead of crashing.
std::string code_of(const DialogTextRes& table, i32 n) {
    const DialogTextRecord* r = table.record(n);
    return r ? std::string(r->code, size_t(r->code_length)) : "";
}

std::string text_of(const DialogTextRes& table, i32 n) {
    String s;
    return table.text_of(n, s) ? s.c_str() : "";
}

TEST(DialogTextRes, ReadsOneRecordPerTriple) {
    DialogTextRes table;
    // The second header carries two keys, 002 and greet, with spaces around the latter. Tildes end
    // a text even when they directly follow it, and blank lines between records are skipped.
    const std::string file =
        "001\r\nHello there.\r\nBonjour.\r\n~\r\n002, greet \r\nBye.\r\nAu revoir.~"
        "~\r\n\r\n003\r\nHello there.\r\nSecond.\r\n";
    table.load_bytes(file.data(), i32(file.size()));
    ASSERT_EQ(table.record_count(), 3);
    EXPECT_EQ(code_of(table, 2), "Bye.");
    EXPECT_EQ(text_of(table, 2), "Au revoir.");
    // Another case finds; a prefix or a longer text does not; the first of
    // two equal codes wins.
    EXPECT_EQ(table.find_code("hello THERE."), 1);
    EXPECT_EQ(table.find_code("Hello"), 0);
    EXPECT_EQ(table.find_code("Bye.."), 0);
    ASSERT_NE(table.find_key("greet"), nullptr);
    ASSERT_NE(table.find_key("002"), nullptr);
    // The answer is the record's number in the whole table, 2, and not its place among the records
    // of the key.
    EXPECT_EQ(table.find_key("greet")->find_code(table, "bye."), 2);
    EXPECT_EQ(table.find_key(" greet"), nullptr);
    // 001, 002, greet and 003: a header with two keys counts twice.
    EXPECT_EQ(table.key_count(), 4);
}

TEST(DialogTextRes, LoadsNoRecordCutShortByTheEnd) {
    // The three endings are a code without its text, a key alone, and only separators; each leaves
    // just the first record.
    for (const char* file :
         {"001\r\nA.\r\nB.\r\n002\r\nC.", "001\r\nA.\r\nB.\r\n002", "001\r\nA.\r\nB.\r\n\r\n~\r\n"}) {
        DialogTextRes table;
        table.load_bytes(file, i32(std::strlen(file)));
        EXPECT_EQ(table.record_count(), 1) << file;
        EXPECT_EQ(table.find_code("C."), 0);
    }
    DialogTextRes empty;
    empty.load_bytes("\r\n~\r\n", 5);
    EXPECT_EQ(empty.record_count(), 0);
    // A file of separators alone still counts as loaded, so loaded does not imply that there are
    // records.
    EXPECT_TRUE(empty.loaded);
}

TEST(DialogTextRes, LongTextWarnsOnceAndIsFound) {
    // One character over the limit of 400: the record is kept with its text cut to 400, and its
    // code still finds it.
    const std::string text(401, 'x');
    const std::string file = "001\r\nLong.\r\n" + text + "\r\n";
    DialogTextRes table;
    // Compared as a difference, so boxes raised by earlier tests do not matter.
    const int boxes = plat::message_box_count();
    testing::internal::CaptureStderr();
    table.load_bytes(file.data(), i32(file.size()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat::message_box_count(), boxes + 1);
    EXPECT_NE(said.find("DialogTextRes:: Dialog Text - String Length longer then MAX_STR_LEN 400\nxxx"),
              std::string::npos);
    EXPECT_EQ(table.find_code("long."), 1);
    EXPECT_EQ(text_of(table, 1), std::string(400, 'x'));
}

TEST(DialogTextRes, OpenOfAMissingFileLeavesNothingLoaded) {
    TempDir dir;
    const std::string path = dir.write("t.res", "1\r\nA\r\nB\r\n");
    DialogTextRes table;
    EXPECT_EQ(table.open(path.c_str()), 1);
    EXPECT_EQ(table.record_count(), 1);
    // The failed open also drops the record read before, which is why A is no longer found.
    EXPECT_EQ(table.open(dir.file("none.res").c_str()), 0);
    EXPECT_FALSE(table.loaded);
    EXPECT_EQ(table.find_code("A"), 0);
    EXPECT_NE(table.add_record("C"), nullptr);
    // Differs from C only in case, so it is a duplicate and gives null. A record added by code
    // alone uses that code as its text.
    EXPECT_EQ(table.add_record("c"), nullptr);
    EXPECT_EQ(text_of(table, table.find_code("C")), "C");
}

// ---- the check over compiled scripts ---------------------------------------------

class DialogTextCheck : public testing::Test {
protected:
    std::string log_of(const std::string& script, const std::string& table_text) {
        DialogTextRes table;
        table.load_bytes(table_text.data(), i32(table_text.size()));
        ScriptRoot root = compile_script(script);
        // A script that failed to compile would otherwise show up only as a puzzling log.
        EXPECT_GT(root->child_count(), 0) << root->status.c_str();
        const std::string path = dir.file("check.log");
        File log;
        log.create(path.c_str(), false, false);
        root->check_dialog_texts(table, log);
        log.close();
        return TempDir::read(path);
    }

    TempDir dir;
};

TEST_F(DialogTextCheck, LogsTheTextsTheTableLacks) {
    // The calls sit at the top level, in an IF and in an ID block, with names in either case.
    // Choice pairs end at the 5 where a text was due, so "never" is not collected, nor is the
    // argument of "other".
    const std::string script =
        "\"t\" { IF ( 1 ) { DIALOG(\"add_dialog\", 0, \"Hi.\") } "
        "ID 2 { DIALOG(\"ADD_CHOICE_DIALOG\", 0, \"Which?\", \"One\", 1, \"Two\", 0) } "
        "DIALOG(\"add_choice_dialog\", 0, \"Q\", \"A\", 1, 5, \"never\") "
        "DIALOG(\"add_dialog\", 0, \"\") FUNC(\"set_cinematics_dialog\", \"\") FUNC(\"other\", \"x\") }";
    EXPECT_EQ(log_of(script,
                     "1\r\nHi.\r\nHi.\r\n2\r\nWhich?\r\nW\r\n3\r\nOne\r\nO\r\n4\r\nTwo\r\nT\r\n"
                     "5\r\nQ\r\nQ\r\n6\r\nA\r\nA\r\n"),
              "\r\n~\r\n");
    // With only Hi. in the table the other texts appear in script order, each followed by a tilde
    // line. Two is listed although its flag is 0.
    EXPECT_EQ(log_of(script, "1\r\nHi.\r\nHi.\r\n"),
              "Which?\r\n~\r\nOne\r\n~\r\nTwo\r\n~\r\nQ\r\n~\r\nA\r\n~\r\n\r\n~\r\n");
}

TEST_F(DialogTextCheck, WritesNumberedRecordsThatLoadBack) {
    ScriptRoot root =
        compile_script("\"t\" { DIALOG(\"add_dialog\", 0, \"Hi.\") DIALOG(\"localize_dialog\", \"Yes\") }");
    const std::string path = dir.file("out.res");
    File file;
    file.create(path.c_str(), false, false);
    // Passed in and advanced: the two texts become 007 and 008, and 9 is left as the next free
    // number.
    i32 counter = 7;
    root->extract_dialog_texts(counter, file);
    file.close();
    EXPECT_EQ(counter, 9);
    const std::string written = TempDir::read(path);
    EXPECT_EQ(written, "007\r\nHi.\r\nHi.\r\n~\r\n008\r\nYes\r\nYes\r\n~\r\n");
    DialogTextRes table;
    table.load_bytes(written.data(), i32(written.size()));
    // Found as record 2 by its position in the file, whatever number its header carries.
    EXPECT_EQ(table.find_code("Yes"), 2);
}

}  // namespace
