// The dialogue window on the headless device with the sample fonts and the
// DLGSYS pictures, driven tick by tick on the virtual clock as the city view
// drives it: the drawing passes (which type the lines out), the input step,
// then the script's step that polls the DIALOG calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/async_file.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/campaign_vars.h"
#include "game/flow/game.h"
#include "game/script/dialog_system.h"
#include "game/res/dialog_text_res.h"
#include "game/res/script_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_order.h"
#include "game/units/unit_player.h"
#include "platform/clock.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/picture_writer.h"
#include "tools/datagen/script_archive_writer.h"
#include "tools/datagen/set_writer.h"

namespace {

constexpr u32 kTickMs = 33;
constexpr i32 kPasses[] = {1, 2, 4};
// Forty characters: a second of typing at forty a second.
const std::string kLine = "Welcome to Paris, my friend. Sit down!!!";

class DialogWindowTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string src = sample_source_dir();
        datagen::sample_game_sets(src, tmp.path());
        datagen::sample_pictures(src, tmp.path());
        datagen::sample_fonts(src, tmp.path());
        input = new WidgetInput();  // the 640 x 480 mode
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        game_set.init();
        dialog_system_res.load("DLGSYS");
        for (const FontSpec& spec : font_specs)
            if (spec.font == &font_verdana_12 || spec.font == &font_verdana_10_bold) spec.font->init(spec.layout);
        plat::use_virtual_clock(true);
        plat::set_virtual_time(10000);
        saved_mode = sys.game_mode;
        sys.game_mode = GAME_MODE_CITY;
        dialog_system.init();
    }

    void TearDown() override {
        dialog_system.release();
        sys.game_mode = saved_mode;
        plat::use_virtual_clock(false);
        font_verdana_12.free();
        font_verdana_10_bold.free();
        dialog_system_res.free();
        game_set.deinit();
        canvas.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        delete input;
        DeviceTest::TearDown();
    }

    // One tick: the clock moves on, the window is drawn in its passes, the
    // input (set up by `event`) goes to the window, then the script runs.
    template <class Event>
    i32 tick(ScriptStatementCompile* script, Event event) {
        plat::advance_virtual_clock(kTickMs);
        sys.elapsed_ms = kTickMs;
        sys.last_tick_time = plat::time_ms();
        for (i32 pass : kPasses) dialog_system.disp(u8(pass));
        canvas.clear_batch();
        event();
        dialog_system.detect(0);
        const i32 result = script ? script->execute(holder_kind, holder) : SR_DONE;
        input->idle();
        return result;
    }
    i32 tick(ScriptStatementCompile* script = nullptr) {
        return tick(script, [] {});
    }
    void click_on_window() { input->press(0, dialog_system.x + 100, dialog_system.y + 60); }

    WidgetInput* input = nullptr;
    i8 saved_mode = 0;
    // Whose script runs: the game's unless a test hands it to a unit.
    u8 holder_kind = SHK_GAME;
    void* holder = nullptr;
};

TEST_F(DialogWindowTest, LineTypesOutInAboutASecond) {
    ASSERT_EQ(i32(kLine.size()), 40);
    const i32 n = dialog_system.add_entry(0, kLine.c_str(), -1, -1, -1, -1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(dialog_system.y, 480 - DialogSystem::kCityViewRise);
    DialogEntry* e = dialog_system.entry(1);
    int ticks = 0;
    while (!e->finished && ticks < 100) {
        tick();
        ++ticks;
    }
    EXPECT_GE(ticks, 30);
    EXPECT_LE(ticks, 31);
    EXPECT_FLOAT_EQ(e->typed, 40.0f);
}

TEST_F(DialogWindowTest, ClickCompletesTheLineThenEndsTheWaitedCall) {
    RecordingVocabulary calls;
    ScriptRoot script =
        compile_script("\"t\" { WAIT { DIALOG(\"add_dialog\", 0, \"" + kLine + "\") } FUNC(\"after\") EXIT }");
    EXPECT_EQ(tick(script.get()), SR_WAIT);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tick(script.get()), SR_WAIT);
    DialogEntry* e = dialog_system.entry(1);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->finished);
    // A press while typing shows the line whole; the call goes on.
    EXPECT_EQ(tick(script.get(), [&] { click_on_window(); }), SR_WAIT);
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_EQ(tick(script.get()), SR_WAIT);
    EXPECT_TRUE(e->finished);
    // The next press ends the waited line.
    EXPECT_EQ(tick(script.get(), [&] { click_on_window(); }), SR_EXIT);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"after"}));
}

TEST_F(DialogWindowTest, HeldSpaceEndsOneStep) {
    dialog_system.add_entry(0, "A short line.", -1, -1, -1, -1);
    tick();
    auto space = [&](u32 held_ms) {
        return [this, held_ms] {
            input->idle();
            input_device.event_type = InputDevice::KEY_DOWN;
            input_device.event_char = ' ';
            input_device.held_key = 57;
            input_device.held_since = plat::time_ms() - held_ms;
        };
    };
    tick(nullptr, space(0));
    EXPECT_TRUE(dialog_system.input_taken);
    EXPECT_FALSE(dialog_system.entries_finished());  // shown whole, drawn next tick
    // The key's repeats take no step.
    tick(nullptr, space(800));
    EXPECT_FALSE(dialog_system.input_taken);
    EXPECT_FALSE(dialog_system.entries_finished());
    tick(nullptr, space(0));
    EXPECT_TRUE(dialog_system.entries_finished());
    input_device.held_key = 0;
}

// More text than 400 x 150 holds first widens the window by 20 at a time up
// to the screen width - 100, then raises it and makes it taller by 20.
TEST_F(DialogWindowTest, LongTextWidensThenGrowsUpward) {
    std::string text;
    for (int i = 0; i < 9; ++i) text += "The soup of the day is onion soup with cheese. ";
    for (int i = 0; i < 4; ++i) dialog_system.add_entry(0, text.c_str(), -1, -1, -1, -1);
    EXPECT_EQ(dialog_system.width, 640 - 100);
    EXPECT_GT(dialog_system.height, DialogSystem::kHeight);
    EXPECT_EQ(dialog_system.height - DialogSystem::kHeight, 480 - DialogSystem::kCityViewRise - dialog_system.y);
    EXPECT_EQ((dialog_system.height - DialogSystem::kHeight) % DialogSystem::kGrowStep, 0);
    EXPECT_EQ(dialog_system.entry(1)->width, 540 - 44);
    // A short one fits the first size.
    dialog_system.clear();
    dialog_system.add_entry(0, "Hello.", -1, -1, -1, -1);
    EXPECT_EQ(dialog_system.width, DialogSystem::kWidth);
    EXPECT_EQ(dialog_system.height, DialogSystem::kHeight);
}

TEST_F(DialogWindowTest, OnlyActiveChoicesCanBePicked) {
    RecordingVocabulary calls;
    ScriptRoot script = compile_script(
        "\"t\" { INT c\n WAIT { DIALOG(\"add_choice_dialog\", 0, \"Which dish?\", \"Soup\", 1, \"Stew\", 0) } "
        "c = DIALOG(\"get_choice\", 1) FUNC(\"got\", c) EXIT }");
    EXPECT_EQ(tick(script.get()), SR_WAIT);
    DialogEntry* e = dialog_system.entry(1);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->choice_count(), 2);
    const DialogEntry* soup = e->choice(1);
    const DialogEntry* stew = e->choice(2);
    EXPECT_TRUE(soup->active);
    EXPECT_FALSE(stew->active);
    // The inactive choice takes no room: a press below the first hits nothing.
    const i32 below = dialog_system.y + soup->y + soup->height + 10;
    EXPECT_EQ(tick(script.get(), [&] { input->press(0, dialog_system.x + soup->x + 5, below); }), SR_WAIT);
    EXPECT_EQ(dialog_system.get_choice(1), 0);
    const i32 on_soup_y = dialog_system.y + soup->y + soup->height / 2;
    EXPECT_EQ(tick(script.get(), [&] { input->press(0, dialog_system.x + soup->x + 5, on_soup_y); }), SR_EXIT);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"got:1"}));
}

TEST_F(DialogWindowTest, MalformedCallsDoNotHoldTheScript) {
    RecordingVocabulary calls;
    ScriptRoot script = compile_script(
        "\"t\" { WAIT { DIALOG(\"add_dialog\") DIALOG(\"add_choice_dialog\", 0) DIALOG(\"no_such_call\", 1) "
        "DIALOG(\"add_dialog\", 0, \"a\", 1, 2, 3, 4, 5, 6, 7, 8) DIALOG(\"get_choice\", 99) DIALOG(\"del_dialog\", 7) "
        "} "
        "FUNC(\"after\") EXIT }");
    EXPECT_EQ(tick(script.get()), SR_EXIT);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"after"}));
    EXPECT_EQ(dialog_system.count(), 0);
}

TEST_F(DialogWindowTest, TimeOutEndsALineAlone) {
    RecordingVocabulary calls;
    const std::string start = std::to_string(plat::time_ms());
    ScriptRoot script = compile_script("\"t\" { WAIT { DIALOG(\"add_dialog\", 0, \"...\", 0, " + start +
                                       ", 3000) } FUNC(\"after\") EXIT }");
    int ticks = 0;
    while (tick(script.get()) == SR_WAIT && ticks < 200) ++ticks;
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"after"}));
    // 3000 ms from the start at 33 ms a tick.
    EXPECT_EQ(ticks + 1, int((3000 + kTickMs - 1) / kTickMs));
}

TEST_F(DialogWindowTest, EntriesKeepTheirNumbersAndTheTextureIsKeptAWhile) {
    EXPECT_EQ(dialog_system.add_entry(0, "One.", -1, -1, -1, -1), 1);
    EXPECT_EQ(dialog_system.add_entry(0, "Two.", -1, -1, -1, -1), 2);
    dialog_system.remove_entry(1);
    EXPECT_EQ(dialog_system.entry(1), nullptr);
    EXPECT_STREQ(dialog_system.entry(2)->text.c_str(), "Two.");
    EXPECT_EQ(dialog_system.add_entry(0, "Three.", -1, -1, -1, -1), 3);
    dialog_system.remove_entry(9);
    EXPECT_EQ(dialog_system.get_choice(9), 0);
    EXPECT_FALSE(dialog_system.entry_finished(9));
    tick();
    EXPECT_NE(dialog_system.frame_texture, nullptr);
    dialog_system.remove_entry(2);
    dialog_system.remove_entry(3);
    for (int i = 0; i < 300; ++i) tick();  // under ten seconds
    EXPECT_NE(dialog_system.frame_texture, nullptr);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(dialog_system.frame_texture, nullptr);
}

TEST_F(DialogWindowTest, LinesAreLookedUpAndTheirSpacesCollapsed) {
    const std::string table = "1\r\nHello there.\r\nBonjour   mon   ami.\r\n";
    dialog_text_res.load_bytes(table.data(), i32(table.size()));
    RecordingVocabulary calls;
    ScriptRoot script = compile_script(
        "\"t\" { STRING s\n DIALOG(\"add_dialog\", 0, \"HELLO THERE.\") s = DIALOG(\"localize_dialog\", \"Not   "
        "here.\") }");
    script->execute(SHK_GAME, nullptr);
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), "Bonjour mon ami.");
    EXPECT_STREQ(script->find_variable("s")->value_text(), "Not here.");
    dialog_text_res.release();
}

// Campaign 1's sample script: two waited lines (the second translated by
// the extracted table), the choice, the answer to it by an IF over the
// chosen number, and the closing line of the included part.txt.
TEST_F(DialogWindowTest, ParisScriptSpeaksAndAnswersTheChoice) {
    datagen::sample_script_archives(sample_source_dir(), tmp.path());
    script_res.open();
    dialog_text_res.open("SCRIPT\\EXTRACTED\\extracted_script.res");
    ScriptRoot script(mem_new<ScriptStatementCompile>());
    ASSERT_TRUE(script->compile(script_res.get_event_script("PARIS01.txt"))) << script->status.c_str();
    std::vector<std::string> shown;
    auto current_text = [] {
        for (i32 n = dialog_system.count(); n >= 1; --n)
            if (DialogEntry* e = dialog_system.entry(n)) return std::string(e->text.c_str());
        return std::string();
    };
    for (int t = 0; t < 400 && shown.size() < 6; ++t) {
        tick(script.get());
        const std::string text = current_text();
        if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
        DialogEntry* e = dialog_system.entry(dialog_system.count());
        if (!e || !e->finished) continue;
        if (e->choice_count()) {
            const DialogEntry* soup = e->choice(1);
            tick(script.get(),
                 [&] { input->press(0, dialog_system.x + soup->x + 5, dialog_system.y + soup->y + soup->height / 2); });
        } else {
            tick(script.get(), [&] { click_on_window(); });
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Welcome to Paris! Odette's little bistro by the river is yours now.",
                         "Fill its tables, and soon all of Paris will talk about it.",
                         "What shall we cook first?",
                         "Onion soup it is. Our guests will love it.",
                         "Good luck, and may your kitchen never go cold.",
                     }));
    EXPECT_EQ(dialog_system.count(), 0);
    EXPECT_EQ(script->find_variable("answer")->value_text(), nullptr);
    i32 answer = 0;
    script->find_variable("answer")->value_bits(&answer);
    EXPECT_EQ(answer, 1);
    // After the talk the scene set its bonus goal (of no kind here: the goal
    // table is not loaded).
    EXPECT_EQ(game.bonus_goal_count, 1);
    // The talk is marked as given, so that a loaded game does not repeat it.
    EXPECT_GT(campaign_var_list.find("paris_welcome"), 0);
    campaign_var_list.clear();
    game.free_end_conds();
    dialog_text_res.release();
    script_res.close();
}

// Speakers on a place: the player unit's name over its lines, its talking
// order while a line is up and the idle order once the player pressed on;
// a line of dots or a talk value of -100 keeps it silent.
TEST_F(DialogWindowTest, ASpeakerTalksWhileItsLineIsUpAndStopsAfter) {
    Place* place = mem_new<Place>();
    floor_array.add(place);
    ASSERT_TRUE(place->init(1, 20, 20));
    const i16 id = place->add_unit(UNIT_PLAYER_UNIQUE, 4, 4, nullptr, 0, 0, 0);
    UnitPlayer* anna = unit_array.get(id) ? unit_array.get(id)->as_player() : nullptr;
    ASSERT_NE(anna, nullptr);
    anna->set_display_name("Anna");
    place->player_unit = id;
    place_view.current_place = i16(place->id);

    struct Case {
        const char* what;
        std::string speaker, line, talk;
        u8 kind;
        bool talks;
    } cases[] = {
        {"by id, talk 3", std::to_string(id), "Hello there.", ", 3", SHK_GAME, true},
        {"the place's player unit", "-1", "Hello again.", "", SHK_GAME, true},
        {"the holder's own unit", "0", "It is me.", ", 2", SHK_PLAYER, true},
        {"a line of dots", std::to_string(id), ". . .", "", SHK_GAME, false},
        {"silenced", std::to_string(id), "Not a word.", ", -100", SHK_GAME, false},
    };
    for (const Case& c : cases) {
        holder_kind = c.kind;
        holder = c.kind == SHK_PLAYER ? static_cast<Unit*>(anna) : nullptr;
        anna->issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0));
        ScriptRoot script = compile_script("\"t\" { WAIT { DIALOG(\"add_dialog\", " + c.speaker + ", \"" + c.line +
                                           "\"" + c.talk + ") } EXIT }");
        ASSERT_EQ(tick(script.get()), SR_WAIT) << c.what;
        DialogEntry* e = dialog_system.entry(1);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_STREQ(e->speaker.c_str(), c.speaker == "0" || c.speaker == "-1" ? "" : "Anna") << c.what;
        EXPECT_EQ(i32{anna->order.id}, c.talks ? ORDER_STAND_TALK : ORDER_STOP) << c.what;
        if (c.talks && !c.talk.empty()) {
            EXPECT_EQ(i32{anna->order.param}, std::stoi(c.talk.substr(2))) << c.what;
        }
        for (int t = 0; t < 100 && !e->finished; ++t) tick(script.get());
        ASSERT_EQ(tick(script.get(), [&] { click_on_window(); }), SR_EXIT) << c.what;
        EXPECT_EQ(i32{anna->order.id}, ORDER_STOP) << c.what;
    }
    holder_kind = SHK_GAME;
    holder = nullptr;
    // A speaker that names no unit: a line without a name, no order.
    ScriptRoot nobody = compile_script("\"t\" { DIALOG(\"add_dialog\", 999, \"Who?\") EXIT }");
    tick(nobody.get());
    ASSERT_NE(dialog_system.entry(1), nullptr);
    EXPECT_STREQ(dialog_system.entry(1)->speaker.c_str(), "");
    place_view.current_place = 0;
    floor_array.deinit();
    unit_array.clear();
}

}  // namespace
