// Saved-game files: the header's bytes, the header checks of the list, the
// numbering of new saves, the autosave copies, packed files, damaged files
// and saves that cannot be written.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/lzw.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/group.h"
#include "game/city/visitor.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/state/mysterious_item.h"
#include "game/state/pop_rank.h"
#include "game/res/award_res.h"
#include "game/tutorial/tips.h"
#include "platform/clock.h"
#include "tests/game/save/save_fixture.h"

namespace {

std::string hex(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ') continue;
        out += char(std::stoi(std::string(p, 2), nullptr, 16));
        ++p;
    }
    return out;
}

std::string padded(const std::string& text, size_t n) { return text + std::string(n - text.size(), '\0'); }

// Positions of every marker block in a save, in file order.
std::vector<size_t> marker_positions(const std::string& bytes) {
    const std::string marker = hex("04 00 EE EB AC 2F");
    std::vector<size_t> at;
    for (size_t p = bytes.find(marker); p != std::string::npos; p = bytes.find(marker, p + 1)) at.push_back(p);
    return at;
}

class SaveHeaderTest : public SaveFilesTest {};

// In the game record: its script's name, and the first of its two script
// slots.
constexpr size_t kScriptNameAt = 517, kFirmRunSlot = 778;

// Two opinion rules, of one and of two conditions, in the game's rule table
// for the life of the object.
struct SampleRules {
    SampleRules() {
        const std::string text =
            "[ID]1\r\n[CLASS]PRICE\r\n[TYPE]PRICE\r\n[STR]Dear.\r\n[SERIOUS]2\r\n[COND]1\r\n"
            "[ID]2\r\n[CLASS]PRICE\r\n[TYPE]PRICE\r\n[STR]Cheap.\r\n[SERIOUS]1\r\n[COND]1\r\n"
            "[STR]Very cheap.\r\n[SERIOUS]3\r\n[COND]1\r\n";
        testing::internal::CaptureStderr();
        int result = opinion_res.parse_text(text.c_str(), i32(text.size()));
        if (result == 0) result = opinion_res.check();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << messages;
    }
    ~SampleRules() {
        opinion_array.deinit();
        opinion_res.deinit();
    }
};

// An opinion of the rule and condition with its own text (none for null).
i16 add_opinion(i16 rule, i8 condition, const char* text) {
    const i16 index = opinion_array.add(rule, 0, 0);
    Opinion* o = opinion_array.get(index);
    o->condition = condition;
    if (text) {
        o->text = static_cast<char*>(MEM_ALLOC_ZERO(i32(std::strlen(text)) + 1));
        std::strcpy(o->text, text);
    }
    return index;
}

TEST_F(SaveHeaderTest, FirstBytesAreTheHandComputedHeaderAndClock) {
    sys.game_mode = GAME_MODE_CITY;
    sys.prev_game_mode = GAME_MODE_PLACE;
    game_clock.day = 0x00256AB4;
    game_clock.minute = 510.5f;
    game.game_type = 2;
    game.scenario_number = 7;
    save_as("SAVE\\KQ0000.SAV", "Before lunch");
    const std::string bytes = bytes_of("SAVE\\KQ0000.SAV");
    ASSERT_GE(bytes.size(), 270u);
    // Blocks at 0, 6, 16, 26, 29, 32, 38, 44, 147, 180, 186 and 190; the
    // save times (bytes 8-15 and 18-25) are the moment of the save.
    std::string expected = hex("04 00 4B 53 61 76") + hex("08 00") + bytes.substr(8, 8) + hex("08 00") +
                           bytes.substr(18, 8) + hex("01 00 03") + hex("01 00 04") + hex("04 00 B4 6A 25 00") +
                           hex("04 00 00 40 FF 43") + hex("65 00") + padded("Before lunch", 101) + hex("1F 00") +
                           std::string(31, '\0') + hex("04 00 00 00 00 00") + hex("02 00 07 00") + hex("01 00 02");
    ASSERT_EQ(expected.size(), size_t(SAVE_HEADER_BYTES));
    EXPECT_EQ(bytes.substr(0, SAVE_HEADER_BYTES), expected);
    // The body begins with the clock section: a marker and a 69-byte block.
    EXPECT_EQ(bytes.substr(193, 6), hex("04 00 EE EB AC 2F"));
    EXPECT_EQ(bytes.substr(199, 2), hex("45 00"));
    EXPECT_EQ(bytes.substr(199 + 2 + 8, 4), hex("B4 6A 25 00"));
    // 43 sections and the final marker.
    EXPECT_EQ(marker_positions(bytes).size(), 44u);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), hex("04 00 EE EB AC 2F"));
}

// The list reads each header; a foreign file or one of another format is
// left out without a word, any scenario number is taken.
TEST_F(SaveHeaderTest, ListKeepsOnlyReadableHeaders) {
    save_as("SAVE\\KQ0000.SAV");
    const std::string good = bytes_of("SAVE\\KQ0000.SAV");
    struct Case {
        const char* name;
        size_t at;
        char value;
        bool listed;
        u8 scenario;
    } cases[] = {
        {"SAVE\\KQ0001.SAV", 189, 1, false, 0},           // format flag set
        {"SAVE\\KQ0002.SAV", 188, char(200), true, 200},  // scenario 200
        {"SAVE\\KQ0003.SAV", 2, 'X', false, 0},           // not "KSav"
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[c.at] = c.value;
        put_bytes(c.name, bytes);
    }
    rescan();
    for (const Case& c : cases) {
        GameFile* entry = game_file_array.find(c.name);
        EXPECT_EQ(entry != nullptr, c.listed) << c.name;
        if (entry) {
            EXPECT_EQ(entry->scenario, c.scenario);
        }
    }
    EXPECT_STREQ(game_file_array.last_error, "");

    // Read on its own, the format flag reports its text.
    File file;
    file.open(path_of("SAVE\\KQ0001.SAV").c_str(), false, true);
    GameFile entry{};
    EXPECT_EQ(entry.read_header(file), 0);
    EXPECT_STREQ(game_file_array.last_error, t_new_id_14());
}

TEST_F(SaveHeaderTest, NewSavesTakeTheFirstFreeNumber) {
    for (i32 n = 0; n < 12; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "SAVE\\KQ%04d.SAV", n);
        save_as(name);
    }
    rescan();
    char next[261] = "KQ";
    game_file_array.next_free_name(next);
    EXPECT_STREQ(next, "SAVE\\KQ0012.SAV");
    ASSERT_NE(game_file_array.find("SAVE\\KQ0005.SAV"), nullptr);
    game_file_array.find("SAVE\\KQ0005.SAV")->delete_save();
    rescan();
    std::strcpy(next, "KQ");
    game_file_array.next_free_name(next);
    EXPECT_STREQ(next, "SAVE\\KQ0005.SAV");
}

// Saving a numbered save after loading the autosave keeps a copy of the
// autosave beside it, once; the menu lists neither.
TEST_F(SaveHeaderTest, AutosaveCopyGoesWithTheFirstSaveAfterLoadingIt) {
    save_as(SAVE_AUTO_NAME);
    rescan();
    ASSERT_EQ(game_file_array.find(SAVE_AUTO_NAME)->load_game(0), 1) << game_file_array.last_error;
    EXPECT_STREQ(current_auto_save_name, SAVE_AUTO_NAME);
    save_as("SAVE\\KQ0003.SAV");
    EXPECT_STREQ(current_auto_save_name, "SAVE\\KQ0003.AUT");
    ASSERT_NE(game_file_array.find("SAVE\\KQ0003.AUT"), nullptr);
    EXPECT_EQ(bytes_of("SAVE\\KQ0003.AUT"), bytes_of(SAVE_AUTO_NAME));

    // Again: the copy already belongs to the game, nothing is copied.
    std::remove(path_of(SAVE_AUTO_NAME).c_str());
    save_as("SAVE\\KQ0003.SAV");
    EXPECT_STREQ(current_auto_save_name, "SAVE\\KQ0003.AUT");
    EXPECT_NE(bytes_of("SAVE\\KQ0003.AUT"), "");
    rescan();
    EXPECT_TRUE(is_listed_save("SAVE\\KQ0003.SAV"));
    EXPECT_FALSE(is_listed_save("SAVE\\KQ0003.aut"));
    EXPECT_FALSE(is_listed_save(SAVE_AUTO_NAME));
    EXPECT_TRUE(is_listed_save("SAVE\\kqauto.sav"));
}

// A packed save is expanded in memory and loads; the file stays as it was.
TEST_F(SaveHeaderTest, PackedSaveLoadsAndStaysPacked) {
    save_as("SAVE\\KQ0000.SAV", "Packed");
    const std::string plain = bytes_of("SAVE\\KQ0000.SAV");
    Lzw coder;
    std::string packed(plain.size() * 2 + 64, '\0');
    const i32 n = coder.compress_to(plain.data(), i32(plain.size()), packed.data(), i32(packed.size()));
    ASSERT_GT(n, 0);
    packed.resize(size_t(n));
    put_bytes("SAVE\\KQ0001.SAV", packed);
    GameFile entry{};
    std::strcpy(entry.name, "SAVE\\KQ0001.SAV");
    EXPECT_EQ(entry.load_game(0), 1) << game_file_array.last_error;
    EXPECT_EQ(bytes_of("SAVE\\KQ0001.SAV"), packed);
}

// Every damage fails the load with text 9 and nothing worse. Damage that the
// checks before the world is cleared catch leaves the world alone.
TEST_F(SaveHeaderTest, DamagedSavesFailWithTextNine) {
    message_array.add(3, "The chef quit.", 0);
    campaign_var_list.set("MET_CRITIC", CAMPAIGN_VAR_INT, "1");
    game.win_goals = static_cast<EndCond*>(MEM_ALLOC_ZERO(i32(sizeof(EndCond))));
    game.win_goal_count = 1;
    pop_rank.add_recipe(3);
    save_as("SAVE\\KQ0000.SAV");
    game.free_end_conds();
    pop_rank.free();
    const std::string good = bytes_of("SAVE\\KQ0000.SAV");
    const std::vector<size_t> markers = marker_positions(good);
    ASSERT_EQ(markers.size(), 44u);

    // Damage the checks before clearing catch shows text 9 alone; damage a
    // section refuses names the section.
    struct Damage {
        std::string bytes;
        bool caught_before_clearing;
        const char* section = nullptr;
    };
    std::vector<Damage> damages;
    for (size_t at : markers) damages.push_back({good.substr(0, at), true});  // cut at each section boundary
    std::string mode = good;
    mode[28] = 9;  // a game mode of neither view
    damages.push_back({mode, true});
    std::string flipped = good;
    flipped[markers[20] + 2] ^= 0x01;  // a flipped marker inside the body: one marker short
    damages.push_back({flipped, true});
    std::string count = good;
    // The firm list's array record (part B's first section): a count above its capacity.
    const size_t record = markers[18] + 6 + 2;
    count[record + 12] = 9;
    damages.push_back({count, false, "firm list"});
    std::string text = good;
    // The message text's block claims more bytes than the file holds.
    const size_t text_block = good.find("The chef quit.") - 2;
    text[text_block] = char(0xFF);
    text[text_block + 1] = 0x7F;
    damages.push_back({text, false, "messages"});

    std::string goals = good;
    goals[markers[34] + 6 + 2 + 11] = char(0xFF);  // the game record's win goals: a count of -1
    damages.push_back({goals, false, "game record"});
    std::string clock = good;
    // The clock's minute (its first section, bytes 12-15) far outside the day.
    for (size_t i = 0; i < 4; ++i) clock[markers[0] + 6 + 2 + 12 + i] = char(i == 2 ? 0x7F : 0xFF);
    damages.push_back({clock, false, "game clock"});
    std::string ranking = good;
    ranking[markers[37] + 6 + 2 + 15 + 2] = 6;  // the recipe ranking's length is not its count x 2
    damages.push_back({ranking, false, "popularity ranking"});
    // A mystery item whose row the MYSITEM table does not have.
    mysterious_item_array.add(9999, 1);
    save_as("SAVE\\KQ0002.SAV");
    mysterious_item_array.clear();
    damages.push_back({bytes_of("SAVE\\KQ0002.SAV"), false, "mystery items"});
    // A company whose class is neither the player's (1) nor the computer's (3).
    GroupBase* rival = GroupArray::create(GROUP_CLASS_AI);
    rival->class_code = GROUP_CLASS_AI;
    rival->id = i16(group_array.groups.add(&rival));
    save_as("SAVE\\KQ0003.SAV");
    group_array.clear();
    std::string company = bytes_of("SAVE\\KQ0003.SAV");
    company[marker_positions(company)[19] + 6 + 4 + 3 + 2] = 2;
    damages.push_back({company, false, "companies"});
    // An opinion of a rule the loaded rules do not have, and one naming a
    // condition its rule does not have.
    SampleRules rules;
    add_opinion(3, 1, nullptr);
    save_as("SAVE\\KQ0004.SAV");
    damages.push_back({bytes_of("SAVE\\KQ0004.SAV"), false, "opinions"});
    opinion_array.deinit();
    add_opinion(1, 2, nullptr);
    save_as("SAVE\\KQ0005.SAV");
    opinion_array.deinit();
    damages.push_back({bytes_of("SAVE\\KQ0005.SAV"), false, "opinions"});

    for (size_t i = 0; i < damages.size(); ++i) {
        put_bytes("SAVE\\KQ0001.SAV", damages[i].bytes);
        GameFile entry{};
        std::strcpy(entry.name, "SAVE\\KQ0001.SAV");
        game_file_array.last_error[0] = 0;
        EXPECT_EQ(entry.prepare_load(), !damages[i].caught_before_clearing) << "damage " << i;
        if (!damages[i].caught_before_clearing) {
            EXPECT_EQ(entry.load_prepared(0), 0) << "damage " << i;
        }
        const std::string expected =
            damages[i].section ? std::string(t_error_id_9()) + " (" + damages[i].section + ")" : t_error_id_9();
        EXPECT_EQ(game_file_array.last_error, expected) << "damage " << i;
    }
}

// A save that cannot be created or written shows its text and keeps the
// old file whole.
TEST_F(SaveHeaderTest, FailedSaveKeepsTheOldFile) {
    save_as("SAVE\\KQ0000.SAV", "First");
    const std::string old = bytes_of("SAVE\\KQ0000.SAV");
    GameFile* entry = game_file_array.find("SAVE\\KQ0000.SAV");

    // A file of at most 300 bytes: the body's writes fail.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    game_file_array.last_error[0] = 0;
    EXPECT_EQ(entry->save_game("Second"), 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_STREQ(game_file_array.last_error, t_error_id_10());
    EXPECT_EQ(bytes_of("SAVE\\KQ0000.SAV"), old);

    // A folder that takes no file.
    if (geteuid() != 0) {
        chmod(path_of("SAVE").c_str(), 0555);
        game_file_array.last_error[0] = 0;
        EXPECT_EQ(entry->save_game("Third"), 0);
        chmod(path_of("SAVE").c_str(), 0755);
        EXPECT_STREQ(game_file_array.last_error, t_error_id_11());
        EXPECT_EQ(bytes_of("SAVE\\KQ0000.SAV"), old);
    }
}

// The records of the game's rules come back as they were saved.
TEST_F(SaveHeaderTest, GameRecordsComeBack) {
    game.win_goals = static_cast<EndCond*>(MEM_ALLOC_ZERO(i32(sizeof(EndCond))));
    game.win_goals[0].set(1, 500.0f, 3, 0.5f, 2);
    game.win_goal_count = 1;
    game.months_allowed = 14;
    std::strcpy(game.script_name, "S2_001.txt");
    visitor_array.last_firm_run = 700.5f;
    visitor_array.last_departure = -1.0f;
    award_array.add(4);
    pop_rank.add_recipe(11);
    pop_rank.add_recipe(5);
    message_array.add(3, "", 0);
    message_array.add(4, "Second", 0);
    message_array.remove(1);
    SampleRules rules;
    add_opinion(2, 2, "Very cheap, for once.");
    const i16 gone = add_opinion(1, 1, nullptr);
    add_opinion(1, 1, "");
    add_opinion(2, 1, nullptr);
    opinion_array.del(gone);
    save_as("SAVE\\KQ0000.SAV");
    const std::string first = bytes_of("SAVE\\KQ0000.SAV");
    opinion_array.deinit();

    game.free_end_conds();
    game.months_allowed = 0;
    award_array.clear();
    pop_rank.free();
    message_array.clear();
    ASSERT_EQ(game_file_array.find("SAVE\\KQ0000.SAV")->load_game(0), 1) << game_file_array.last_error;
    EXPECT_EQ(game.win_goal_count, 1);
    ASSERT_NE(game.win_goals, nullptr);
    const i32 parameter = game.win_goals[0].parameter;
    EXPECT_EQ(parameter, 3);
    EXPECT_EQ(game.months_allowed, 14);
    EXPECT_STREQ(game.script_name, "S2_001.txt");
    // The visitor step's times ride in the game record's script slots.
    EXPECT_FLOAT_EQ(visitor_array.last_firm_run, 700.5f);
    EXPECT_FLOAT_EQ(visitor_array.last_departure, -1.0f);
    ASSERT_EQ(award_array.size(), 1);
    EXPECT_EQ(award_array.get(1)->award, 4);
    ASSERT_EQ(pop_rank.recipe_count, 2);
    EXPECT_EQ(pop_rank.recipes[1], 5);
    // The empty slot keeps the second message's id.
    EXPECT_EQ(message_array.get(1), nullptr);
    ASSERT_NE(message_array.get(2), nullptr);
    EXPECT_STREQ(message_array.get(2)->text, "Second");
    // So does the empty opinion slot; an empty own text stays a text.
    EXPECT_EQ(opinion_array.live_count(), 3);
    ASSERT_NE(opinion_array.get(1), nullptr);
    EXPECT_STREQ(opinion_array.get(1)->get_text(), "Very cheap, for once.");
    EXPECT_EQ(opinion_array.get(1)->seriousness(), 3);
    EXPECT_EQ(opinion_array.get(2), nullptr);
    ASSERT_NE(opinion_array.get(3), nullptr);
    ASSERT_NE(opinion_array.get(3)->text, nullptr);
    EXPECT_STREQ(opinion_array.get(3)->text, "");
    ASSERT_NE(opinion_array.get(4), nullptr);
    EXPECT_EQ(opinion_array.get(4)->text, nullptr);
    EXPECT_STREQ(opinion_array.get(4)->get_text(), "Cheap.");

    save_as("SAVE\\KQ0001.SAV");
    std::string second = bytes_of("SAVE\\KQ0001.SAV");
    // Apart from the header's times and the clock's real-time account.
    for (size_t at : {size_t(8), size_t(18)}) second.replace(at, 8, first.substr(at, 8));
    second.replace(201 + 52, 8, first.substr(201 + 52, 8));
    EXPECT_EQ(second, first);

    // A file whose script slots hold what no time of day is (a reference)
    // starts both times afresh.
    std::string other = first;
    const size_t record = first.find("S2_001.txt") - kScriptNameAt;
    put32(reinterpret_cast<u8*>(&other[record + kFirmRunSlot]), 0x0042F3A0u);
    put32(reinterpret_cast<u8*>(&other[record + kFirmRunSlot + 4]), 0xFFFFFFFFu);
    put_bytes("SAVE\\KQ0002.SAV", other);
    rescan();
    ASSERT_EQ(game_file_array.find("SAVE\\KQ0002.SAV")->load_game(0), 1) << game_file_array.last_error;
    EXPECT_FLOAT_EQ(visitor_array.last_firm_run, -1.0f);
    EXPECT_FLOAT_EQ(visitor_array.last_departure, -1.0f);
    game.free_end_conds();
    award_array.clear();
    pop_rank.free();
    visitor_array.last_firm_run = visitor_array.last_departure = -1.0f;
}

// The tips handed out come back slot for slot, an empty slot and the read
// flags included; a record that names another slot fails the load.
TEST_F(SaveHeaderTest, TipsComeBack) {
    plat::use_virtual_clock(true);
    for (i16 tip : {4, 2, 7}) {
        plat::advance_virtual_clock(250);
        tips_array.add(tip);
    }
    MEM_DEL(tips_array.get(2));
    tips_array.list.remove(2);
    tips_array.get(3)->read = 1;
    std::vector<TipRecord> before;
    for (i32 s = 1; s <= 3; ++s) before.push_back(tips_array.get(s) ? *tips_array.get(s) : TipRecord{});
    save_as("SAVE\\KQ0000.SAV");
    tips_array.clear();
    ASSERT_EQ(game_file_array.find("SAVE\\KQ0000.SAV")->load_game(0), 1) << game_file_array.last_error;
    ASSERT_EQ(tips_array.slot_count(), 3);
    EXPECT_EQ(tips_array.get(2), nullptr);
    for (i32 s : {1, 3}) {
        const TipRecord* t = tips_array.get(s);
        ASSERT_NE(t, nullptr) << s;
        EXPECT_EQ(t->id, before[s - 1].id);
        EXPECT_EQ(t->tip, before[s - 1].tip);
        EXPECT_EQ(t->read, before[s - 1].read);
        EXPECT_EQ(t->time, before[s - 1].time);
    }
    EXPECT_EQ(tips_array.last_ms, before[2].time) << "the next tip comes an interval after the newest";
    EXPECT_EQ(tips_array.add(9), 2) << "the freed slot is handed out again";

    tips_array.get(1)->id = 5;
    save_as("SAVE\\KQ0001.SAV");
    EXPECT_EQ(game_file_array.find("SAVE\\KQ0001.SAV")->load_game(0), 0);
    tips_array.clear();
    plat::use_virtual_clock(false);
}

}  // namespace

namespace {

// A saving process killed at any moment leaves every file whole, old or
// new: the save, its autosave copy and its picture. A temporary file left
// behind is not listed and goes with the next save.
TEST_F(SaveHeaderTest, KilledWhileSavingLeavesWholeFiles) {
    save_as(SAVE_AUTO_NAME, "Auto");
    GameFile* first = save_as("SAVE\\KQ0000.SAV", "Old");
    ASSERT_EQ(first->write_thumbnail(nullptr), 1);
    const size_t picture_size = bytes_of("SAVE\\KQ0000.BMP").size();
    ASSERT_GT(picture_size, 54u);
    misc.set_random_seed(58);
    for (i32 round = 0; round < 30; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (i32 n = 0;; ++n) {
                std::strcpy(current_auto_save_name, SAVE_AUTO_NAME);
                GameFile* entry = game_file_array.find("SAVE\\KQ0000.SAV");
                entry->save_game(n % 2 ? "Old" : "New");
                entry->write_thumbnail(nullptr);
            }
        }
        usleep(useconds_t(1000 + misc.random(20000)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (const char* name : {"SAVE\\KQ0000.SAV", "SAVE\\KQ0000.AUT"}) {
            GameFile entry{};
            std::strcpy(entry.name, name);
            if (std::strcmp(name, "SAVE\\KQ0000.AUT") == 0 && bytes_of(name).empty()) continue;
            EXPECT_TRUE(entry.prepare_load()) << name << " after kill " << round;
            entry.drop_prepared();
        }
        const std::string picture = bytes_of("SAVE\\KQ0000.BMP");
        EXPECT_EQ(picture.size(), picture_size) << "after kill " << round;
    }
    rescan();
    for (i32 n = 1; n <= game_file_array.count(); ++n)
        EXPECT_EQ(std::strstr(game_file_array.get(n)->name, ".TMP"), nullptr) << game_file_array.get(n)->name;
    save_as("SAVE\\KQ0000.SAV", "After");
    EXPECT_TRUE(bytes_of("SAVE\\KQ0000.SAV.TMP").empty());
}

// Listing the folder removes what a kill during a save, copy or picture
// left behind, in any case of its name, and nothing else.
TEST_F(SaveHeaderTest, ListingRemovesStaleTemporaries) {
    save_as("SAVE\\KQ0000.SAV");
    const char* stale[] = {"SAVE\\KQ0000.SAV.TMP", "SAVE\\KQ0000.AUT.TMP", "SAVE\\KQ0000.BMP.TMP",
                           "SAVE\\quicksav.sav.tmp"};
    const char* kept[] = {"SAVE\\NOTES.TMP", "SAVE\\KQ0000.TXT.TMP", "SAVE\\KQ0000.SAV"};
    for (const char* name : stale) put_bytes(name, "cut short");
    put_bytes("SAVE\\NOTES.TMP", "mine");
    put_bytes("SAVE\\KQ0000.TXT.TMP", "mine");
    rescan();
    for (const char* name : stale) EXPECT_FALSE(plat::file_exists(path_of(name).c_str())) << name;
    for (const char* name : kept) EXPECT_TRUE(plat::file_exists(path_of(name).c_str())) << name;
    EXPECT_NE(game_file_array.find("SAVE\\KQ0000.SAV"), nullptr);
}

}  // namespace
