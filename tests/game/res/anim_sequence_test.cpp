/*
 * Checks how animation-sequence scripts become groups, statements and entries in the shared
 * cust_anim_res. Text reaches it in two ways: parse() feeds a string held in memory, and the
 * archive test has init() read the records of an opened script_res. Lookups go by number from 1,
 * and 0 means "none", both as a search result and at the end of a next chain. Because the set is
 * global, the fixture empties it after each test.
 */
#include "game/res/anim_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/text_file.h"
#include "game/res/script_res.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

class AnimSequenceTest : public testing::Test {
protected:
    void TearDown() override { cust_anim_res.deinit(); }
    void parse(const std::string& script) {
        FileTxt text;
        text.open_mem(script.data(), i32(script.size()));
        cust_anim_res.parse(text, "TEST");
        text.close();
    }
};

// Keywords parse in any of the cases used here (GROUP, group, Group), while group names are
// matched exactly. The two Serve groups hold 9 and 1 statements, and Empty between them holds
// none.
const char* kServe =
    "GROUP Serve {\r\n"
    "  set_item { Tray r 2  Cup x9 k }\r\n"
    "  Label again\r\n"
    "  SEQUENCE { ServeFood1 ServeFood2 }\r\n"
    "  Goto 3 { again 1 done 3 }\r\n"
    "  Label done\r\n"
    "  Item_Sequence { Stove cook_on }\r\n"
    "  Item_Stop { Stove }\r\n"
    "  Unset_Item { r 2 }\r\n"
    "  Stop { idle }\r\n"
    "}\r\n"
    "group Empty { }\r\n"
    "Group Serve { Stop { walk1 } }\r\n";

TEST_F(AnimSequenceTest, GroupsStatementsAndEntries) {
    parse(kServe);
    ASSERT_EQ(cust_anim_res.group_count(), 3);
    EXPECT_EQ(cust_anim_res.find("Serve"), 3);  // the later of two
    EXPECT_EQ(cust_anim_res.find("serve"), 0);  // names compare exactly
    EXPECT_EQ(cust_anim_res.find("Empty"), 2);
    EXPECT_EQ(cust_anim_res.get(2)->statements.count, 0);
    EXPECT_EQ(cust_anim_res.get(0), nullptr);
    EXPECT_EQ(cust_anim_res.get(4), nullptr);

    const SequenceGroup* serve = cust_anim_res.get(1);
    ASSERT_EQ(serve->statements.count, 9);
    const SequenceStatement* set = serve->get_statement(1);
    EXPECT_EQ(set->kind, SEQ_SET_ITEM);
    EXPECT_EQ(set->next, serve->get_statement(2)->number);
    ASSERT_EQ(set->entries.count, 2);
    const SeqSetItem* tray = set->get_entry(1)->set_item();
    ASSERT_NE(tray, nullptr);
    EXPECT_STREQ(tray->item, "Tray");
    EXPECT_EQ(tray->slot, 'r');
    EXPECT_EQ(tray->number, 2);
    const SeqSetItem* cup = set->get_entry(2)->set_item();
    EXPECT_EQ(cup->slot, 'x');
    EXPECT_EQ(cup->number, 0);  // a number token that starts with a letter
    EXPECT_EQ(set->get_entry(1)->next, set->get_entry(2)->number);
    EXPECT_EQ(set->get_entry(2)->next, 0);
    EXPECT_EQ(set->get_entry(1)->sequence_animation(), nullptr);  // another kind

    const SequenceStatement* label = serve->get_statement(2);
    EXPECT_STREQ(label->label_name(), "again");
    EXPECT_EQ(label->entries.count, 0);
    EXPECT_EQ(label->goto_count(), nullptr);
    EXPECT_STREQ(serve->get_statement(3)->get_entry(2)->sequence_animation(), "ServeFood2");
    const SequenceStatement* jump = serve->get_statement(4);
    ASSERT_NE(jump->goto_count(), nullptr);
    EXPECT_EQ(*jump->goto_count(), 3);
    EXPECT_STREQ(jump->get_entry(2)->goto_choice()->label, "done");
    EXPECT_EQ(jump->get_entry(2)->goto_choice()->weight, 3);
    EXPECT_STREQ(serve->get_statement(6)->get_entry(1)->item_sequence()->animation, "cook_on");
    EXPECT_STREQ(serve->get_statement(7)->get_entry(1)->item_stop(), "Stove");
    EXPECT_EQ(serve->get_statement(8)->get_entry(1)->unset_item()->number, 2);
    const SequenceStatement* stop = serve->get_statement(9);
    EXPECT_STREQ(stop->get_entry(1)->stop_animation(), "idle");
    EXPECT_EQ(stop->next, 0);
    EXPECT_EQ(serve->get_statement(10), nullptr);

    // Numbers run across the whole set.
    EXPECT_EQ(cust_anim_res.get_statement(stop->number), stop);
    // Statements: 9 + 0 + 1 = 10. The first Serve has 10 entries (two each for set_item, sequence
    // and goto, one each for the last four statements with braces), and walk1 is the 11th, so 12
    // is past the end.
    EXPECT_EQ(cust_anim_res.statement_count(), 10);
    EXPECT_EQ(cust_anim_res.entry_count(), 11);
    EXPECT_EQ(cust_anim_res.get_entry(12), nullptr);
}

TEST_F(AnimSequenceTest, ArchiveRecordsReadFromTheLast) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    // Record B is read first, giving Second number 1 and its First number 2; record A follows, and
    // its First becomes number 3.
    dir.write("RESOURCE/CANIM.RES", datagen::script_archive_image({{"A", "Group First { Stop { idle } }"},
                                                                   {"B", "Group Second { }\r\nGroup First { }"}}));
    script_res.open();
    cust_anim_res.init();
    script_res.close();
    EXPECT_EQ(cust_anim_res.loaded, 1);
    ASSERT_EQ(cust_anim_res.group_count(), 3);
    EXPECT_STREQ(cust_anim_res.get(1)->name, "Second");
    EXPECT_EQ(cust_anim_res.find("First"), 3);  // the lower record's group comes last
}

TEST_F(AnimSequenceTest, MalformedScriptsAreFatalNamingScriptAndLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"Group G {\r\n Sequence { ABCDEFGHIJKLMNOPQRST }\r\n}", "TEST, line 2: name longer than 19"},
        {"Group ABCDEFGHIJKLMNOPQRSTU { }", "TEST, line 1: name longer than 19"},
        {"Sequence { idle }", "a group expected"},
        {"Group G {\r\n\r\n Dance { idle } }", "TEST, line 3: unknown statement \"Dance\""},
        {"Group G { Sequence { idle }", "ends before"},
    };
    // EXPECT_EXIT runs the parse in a child process, so the fatal exit with code 254 leaves this
    // process and its set as they were.
    for (const Case& c : cases) EXPECT_EXIT(parse(c.script), testing::ExitedWithCode(254), c.message) << c.script;
}

}  // namespace
