// Every generated accessor against the sample data set's text tables, which
// are generated from the same lists: each one is called with typical
// arguments, finds its entry, and each text's placeholders fit its kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"
#include "generated/texts/t_advent.h"
#include "generated/texts/t_error.h"
#include "tests/engine/texts/text_entry_checks.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

// Folds ASCII letters only, so the result doesn't depend on the locale; digits and underscores
// pass through, and "GROUP_P" becomes "group_p".
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Walks the entries directly rather than through the table's own lookups, so those can be checked
// against it. The first match wins, null means no match, and the pointer leads into the table's
// own entries.
const TxtResEntry* entry_of(const TxtRes& t, const char* key, i32 number) {
    for (i32 i = 0; i < t.count; ++i)
        if (t.entries[i].number == number && std::strcmp(t.entries[i].key, key) == 0) return &t.entries[i];
    return nullptr;
}

// Opens every table of the sample set the way the program does, from a
// working folder holding RESOURCE\T_*.TXR.
class SampleTexts : public testing::Test {
protected:
    // Runs once for the whole suite, so the tests share the opened tables and must leave them
    // unchanged. The files have to be written before the loop, and the working folder set, because
    // the load path below is relative.
    static void SetUpTestSuite() {
        dir = new TempDir;
        datagen::sample_text_tables(sample_source_dir(), dir->path());
        ScopedCwd cwd(dir->path());
        for (int i = 0; i < text_list_check_count; ++i) {
            const TextListCheck& t = text_list_checks[i];
            // A table without an opener is loaded from the PDETAIL file. That suits just one
            // table, which is why EveryListedTableOpensWithAllItsEntries insists that a null
            // opener and the name PDETAIL go together.
            if (t.open)
                t.open();
            else
                t.res->load("RESOURCE\\T_PDETAIL.TXR");
        }
    }
    static void TearDownTestSuite() {
        // The tables are globals that outlive the fixture. MissingEntriesGiveTheEmptyText asserts
        // that text_advent is not loaded, so a table left open here could fail it in the same run.
        for (const TextTable& t : text_tables) t.res->deinit();
        delete dir;
        dir = nullptr;
    }
    static TempDir* dir;
};
TempDir* SampleTexts::dir = nullptr;

TEST_F(SampleTexts, EveryListedTableOpensWithAllItsEntries) {
    ASSERT_GT(text_list_check_count, 0);
    for (int i = 0; i < text_list_check_count; ++i) {
        const TextListCheck& t = text_list_checks[i];
        int entries = 0;
        // The comparison adds 1 for each check row that points at this table, so an entry missing
        // from either side shows up as a differing count.
        for (int k = 0; k < text_entry_check_count; ++k) entries += text_entry_checks[k].res == t.res;
        EXPECT_EQ(t.res->loaded, 1) << t.table;
        EXPECT_EQ(t.res->count, entries) << t.table;
        EXPECT_EQ(t.open == nullptr, std::strcmp(t.table, "PDETAIL") == 0) << t.table;
    }
}

TEST_F(SampleTexts, EveryAccessorFindsItsEntryAndFormatsItsArguments) {
    std::set<std::string> names;
    int accessors = 0;
    for (int k = 0; k < text_entry_check_count; ++k) {
        const TextEntryCheck& c = text_entry_checks[k];
        SCOPED_TRACE(std::string(c.table) + " [" + c.key + "] " + std::to_string(c.number));
        const TxtResEntry* e = entry_of(*c.res, c.key, c.number);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->id, c.id);
        EXPECT_EQ(c.res->get_raw_by_id(c.id), e->text);
        // An empty text is also what a failed lookup gives, so an empty entry could not be told
        // from a missing one.
        ASSERT_GT(std::strlen(e->text), 0u);

        // Held as a string of its own, so the accessor call further down cannot alter what it is
        // compared with.
        const std::string direct = c.direct();
        EXPECT_FALSE(direct.empty());
        // Rows without an accessor name have had their entry and direct lookup checked by now; the
        // naming and call checks don't apply to them.
        if (!c.accessor) continue;
        ++accessors;
        // Two name forms are accepted: table ADVENT, key ADVENT, number 1 gives t_advent_advent_1,
        // while id 9 of table ERROR gives t_error_id_9.
        const std::string by_rule = "t_" + lower(c.table) + "_" + lower(c.key) + "_" + std::to_string(c.number);
        const std::string by_id = "t_" + lower(c.table) + "_id_" + std::to_string(c.id);
        EXPECT_TRUE(c.accessor == by_rule || c.accessor == by_id) << c.accessor;
        // insert reports false for a name already in the set, so two entries cannot claim the same
        // accessor.
        EXPECT_TRUE(names.insert(c.accessor).second) << c.accessor;

        const char* got = c.call();
        EXPECT_EQ(std::string(got), direct);
        // A text with nothing to fill comes back as the table's own text.
        if (c.kinds[0] == 0 && !std::strstr(e->text, "%%")) {
            // Compares addresses, not characters: a copy with the same wording would fail.
            EXPECT_EQ(got, e->text);
        }
    }
    EXPECT_EQ(accessors, int(names.size()));
}

enum class Kind { integer, real, text };

// Returns false for an unknown name and leaves out unset, so the caller must check the result
// before using the kind.
bool kind_of(const std::string& name, Kind& out) {
    if (name == "number" || name == "short") {
        out = Kind::integer;
    } else if (name == "real" || name == "double") {
        out = Kind::real;
    } else if (name == "text") {
        out = Kind::text;
    } else {
        return false;
    }
    return true;
}

// The placeholders of a stored text, read the formatter's way: "%" N
// [, S] code; blocks after j p q ? skipped; "%%" a percent sign.
TEST_F(SampleTexts, EveryTextUsesOnlyThePlaceholdersOfItsKinds) {
    for (int k = 0; k < text_entry_check_count; ++k) {
        const TextEntryCheck& c = text_entry_checks[k];
        SCOPED_TRACE(std::string(c.table) + " [" + c.key + "] " + std::to_string(c.number));
        std::vector<Kind> kinds;
        // Splits the comma-separated kinds: "number,text" gives integer, then text. An empty list
        // skips the loop, and then any numbered placeholder fails the bound check below.
        for (const char* p = c.kinds; *p;) {
            const char* comma = std::strchr(p, ',');
            std::string name = comma ? std::string(p, comma) : std::string(p);
            Kind kind;
            ASSERT_TRUE(kind_of(name, kind)) << name;
            kinds.push_back(kind);
            p = comma ? comma + 1 : p + name.size();
        }
        const TxtResEntry* e = entry_of(*c.res, c.key, c.number);
        ASSERT_NE(e, nullptr);
        const std::string t = e->text;
        // For "%1,4d" at the start of a text, n becomes 1, the 4 after the comma is skipped, j
        // stops at the d, and the scan resumes behind it.
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '%') continue;
            ASSERT_LT(i + 1, t.size()) << t;
            if (t[i + 1] == '%') {
                ++i;
                continue;
            }
            // Argument numbers count from 1, so a leading 0 is refused; this also keeps the n - 1
            // index below from going negative.
            ASSERT_TRUE(t[i + 1] >= '1' && t[i + 1] <= '9') << t;
            size_t j = i + 1;
            int n = 0;
            while (j < t.size() && t[j] >= '0' && t[j] <= '9') n = n * 10 + (t[j++] - '0');
            if (j < t.size() && t[j] == ',')
                for (++j; j < t.size() && t[j] >= '0' && t[j] <= '9';) ++j;
            ASSERT_LT(j, t.size()) << t;
            const char code = t[j];
            // Must stop the test before kinds is indexed with n - 1.
            ASSERT_LE(n, int(kinds.size())) << t;
            // Any code other than s and f counts as integer here; the strchr check that follows is
            // what rejects unknown codes.
            const Kind want = code == 's' ? Kind::text : code == 'f' ? Kind::real : Kind::integer;
            EXPECT_NE(std::strchr("dzrjpq?fs", code), nullptr) << t;
            EXPECT_TRUE(kinds[size_t(n - 1)] == want) << t;
            i = j;
            if (std::strchr("jpq?", code)) {
                // If the code is the last character, t[j + 1] reads the string's terminating null,
                // which is allowed and fails this check.
                ASSERT_EQ(t[j + 1], '{') << t;
                // The block ends at the first closing brace, and its contents are not examined for
                // placeholders.
                i = t.find('}', j);
                ASSERT_NE(i, std::string::npos) << t;
            }
        }
    }
}

TEST_F(SampleTexts, ChoosingAccessors) {
    struct Case {
        const char* got;
        TxtRes& table;
        const char* key;
        i32 number;
    };
    // All accessors run while this array is built, before the first comparison. The rows probe
    // both sides of each choice: t_tgame_tgame_from_6 adds 5 to its argument (0 gives 5, 4 gives
    // 9), and t_tipsin_tipsin_by_type gives 10 for the tried values outside 1 to 9.
    const Case cases[] = {
        {t_tgame_winlose(2), text_tgame, "WINLOSE", 2},
        {t_tgame_winlose(4), text_tgame, "WINLOSE", 1},
        {t_tgame_winlose(100), text_tgame, "WINLOSE", 1},
        {t_tgame_tgame_from_6(0), text_tgame, "TGAME", 5},
        {t_tgame_tgame_from_6(4), text_tgame, "TGAME", 9},
        {t_tgame_tgame_from_11(0), text_tgame, "TGAME", 10},
        {t_tgame_tgame_from_11(4), text_tgame, "TGAME", 14},
        {t_tgame_tutorial(1), text_tgame, "TUTORIAL", 1},
        {t_tgame_tutorial(5), text_tgame, "TUTORIAL", 5},
        {t_tipsin_tipsin_by_type(1), text_tipsin, "TIPSIN", 1},
        {t_tipsin_tipsin_by_type(9), text_tipsin, "TIPSIN", 9},
        {t_tipsin_tipsin_by_type(0), text_tipsin, "TIPSIN", 10},
        {t_tipsin_tipsin_by_type(10), text_tipsin, "TIPSIN", 10},
        {t_tipsin_tipsin_by_type(-1), text_tipsin, "TIPSIN", 10},
        {t_rg_group_p(1), text_rg, "GROUP_P", 1},
        {t_rg_group_p(0x80), text_rg, "GROUP_P", 1},
        {t_rg_group_p(0), text_rg, "GROUP_P", 2},
        {t_rg_group_ai(7), text_rg, "GROUP_AI", 1},
        {t_rg_group_ai(0), text_rg, "GROUP_AI", 2},
        {t_error_dmusic(1), text_error, "DMUSIC", 1},
        {t_error_dmusic(4), text_error, "DMUSIC", 4},
    };
    for (const Case& c : cases) {
        const char* raw = c.table.get_raw(c.key, c.number);
        ASSERT_GT(std::strlen(raw), 0u) << c.key << " " << c.number;
        // None of these texts has a placeholder: the stored text itself comes back.
        EXPECT_EQ(c.got, raw) << c.key << " " << c.number;
    }
    // t_tgame_winlose compares signed: 0 and below ask for texts the table lacks.
    EXPECT_STREQ(t_tgame_winlose(0), "");
    EXPECT_STREQ(t_tgame_winlose(-5), "");

    EXPECT_EQ(std::string(t_error_openal(2, -40)), text_error.get_text("OPENAL", 2, -40));
    // A negative number is written in parentheses without a minus sign, so -40 reads "(40)".
    EXPECT_NE(std::string(t_error_openal(2, -40)).find("(40)"), std::string::npos);
}

TEST_F(SampleTexts, MessagesComeRawAndOnlyInRange) {
    const i32 count = text_mess.count;
    // With more than one message, the first and last checked below are different entries.
    ASSERT_GT(count, 1);
    EXPECT_EQ(t_mess_message(0), nullptr);
    EXPECT_EQ(t_mess_message(-1), nullptr);
    // One past the end must give null. The cast matches the accessor's 16-bit argument and keeps
    // its value as long as count is below 32767.
    EXPECT_EQ(t_mess_message(i16(count + 1)), nullptr);
    EXPECT_EQ(t_mess_message(i16(count)), text_mess.get_raw("MESS", count));
    // The placeholders stay for the message code to fill.
    EXPECT_STREQ(t_mess_message(1), text_mess.get_raw("MESS", 1));
    EXPECT_NE(std::strstr(t_mess_message(1), "%1s"), nullptr);
}

// A plain TEST, so no fixture opens the tables. Text accessors answer a miss with an empty string,
// never null in these calls, whereas t_mess_message gives null.
TEST(TextTables, MissingEntriesGiveTheEmptyText) {
    // Not loaded: every lookup misses.
    ASSERT_EQ(text_advent.loaded, 0);
    const char* got = t_advent_advent_1();
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "");
    EXPECT_STREQ(t_error_id_9(), "");
    EXPECT_STREQ(t_error_openal(1, 5), "");
    EXPECT_EQ(t_mess_message(1), nullptr);
}

TEST(TextTables, OpeningOrderAndPaths) {
    // The position in this list is the expected index in text_tables, so adding or moving a table
    // means changing both, along with the fixed indexes checked at the end.
    const char* names[] = {"BASIC",   "CKCONT",  "MESS",   "RG",     "INTER",  "GAMEOP", "HELP",   "HELP2",  "HELP3",
                           "IDETAIL", "PDETAIL", "CHEFIN", "BOTBAR", "RECIPE", "SANDB",  "CUSTIN", "ADVENT", "PROGRE",
                           "ERROR",   "RESTIN",  "CHEFAS", "CUST4",  "WINLOS", "TIPSIN", "NEW",    "NEW2",   "TGAME"};
    std::set<const TxtRes*> seen;
    for (int i = 0; i < kTextTableCount; ++i) {
        EXPECT_EQ(std::string(text_tables[i].path), std::string("RESOURCE\\T_") + names[i] + ".TXR");
        // Each position must have a table object of its own; a repeated one makes insert report
        // false.
        EXPECT_TRUE(seen.insert(text_tables[i].res).second);
    }
    // The loop checks paths and uniqueness but not which object belongs to which path; these three
    // pin the first, the eleventh and the last.
    EXPECT_EQ(text_tables[0].res, &text_basic);
    EXPECT_EQ(text_tables[10].res, &text_pdetail);
    EXPECT_EQ(text_tables[26].res, &text_tgame);
}

}  // namespace
