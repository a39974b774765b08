// Script functions that connect a scene to the running game: the clock and
// random numbers, the scripted event id and the scenario, the goals, the
// game speed (with the one value this vocabulary keeps, the speed a scene
// took away, for it to give back), the interface panels a scene opens and
// closes, tutorials and the tile game, the cinematics panel with its fades,
// animations, the screen size, music, the narration voice, mysterious items
// and movies. The cinematics fades, the voice and the tile game hold a WAIT
// block until they are over.
#include <cstring>
#include <string>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/display_mode.h"
#include "engine/fx/video.h"
#include "game/city/cinematics_panel.h"
#include "game/city/game_view_hooks.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/mysterious_item.h"
#include "game/interior/place.h"
#include "game/res/animation_res.h"
#include "game/res/name_tables.h"
#include "game/res/dialog_text_res.h"
#include "game/script/func_vocabulary.h"
#include "game/state/lessons.h"
#include "game/units/unit.h"
#include "game/state/panel_hooks.h"

namespace {

constexpr i32 kMinutesPerHour = 60;
// "-1" leaves a part of the date or time out of "is_game_time".
constexpr i32 kAnyValue = -1;
// The same value also means "nothing saved": restore_game_speed takes it as a sign to leave the
// speed alone.
constexpr i32 kPausedLevel = 0;
// A dialogue or paragraph text resolved through the dialogue-text table.
constexpr i32 kTextMax = 400;
// Handed to start_fade in play_movie as the length of the fade that comes with a movie.
constexpr i32 kMovieFadeSeconds = 5;
// Ends in a single backslash, the first one being the escape, so play_movie can append the file
// name directly.
constexpr const char* kMovieFolder = "MOVIE\\";

// The speed level "set_game_speed" took away, for "restore_game_speed".
i32 saved_speed_level = kPausedLevel;

// ---- values, time and game state ---------------------------------------

void random(const FuncCall& call) { call.result_int(misc.random_range(call.int_arg(1), call.int_arg(2))); }

// The count is narrowed to a signed 32-bit script value, whose largest number of milliseconds,
// 2,147,483,647, is a little under 25 days.
void get_time(const FuncCall& call) { call.result_int(i32(misc.get_time_ms())); }

// The arguments are year, month, day of the month, hour and minute, in that order, and the result
// is 1 when each one either equals the clock or is -1. The match is exact, so with a minute given
// the answer is 1 only while the clock stands in that minute. Five times -1 gives 1 at any moment.
void is_game_time(const FuncCall& call) {
    // The clock keeps one running minute for the whole day, and hour and minute are split out of
    // it here. At 605.5 the division gives 10.09, cut to hour 10; taking off 600 leaves 5.5, cut
    // to minute 5.
    const i32 hour = i32(game_clock.minute / kMinutesPerHour);
    const i32 minute = i32(game_clock.minute - float(hour * kMinutesPerHour));
    // The order must stay that of the script arguments, because the loop pairs them by position.
    const i32 now[] = {game_clock.year, game_clock.month, game_clock.month_day, hour, minute};
    bool equal = true;
    // Script arguments count from 1 and the array from 0, hence the n - 1.
    for (i32 n = 1; n <= 5; ++n)
        if (call.int_arg(n) != kAnyValue && call.int_arg(n) != now[n - 1]) equal = false;
    call.result_int(equal ? 1 : 0);
}

void is_game_event_id(const FuncCall& call) { call.result_int(game.game_event_id == call.int_arg(1) ? 1 : 0); }

// The id is cut to 16 bits here, while is_game_event_id compares with the full argument, so only
// ids from -32768 to 32767 can be matched later.
void set_game_event_id(const FuncCall& call) { game.game_event_id = i16(call.int_arg(1)); }

void get_scenario_id(const FuncCall& call) { call.result_int(game.scenario_number); }

void set_game_speed(const FuncCall& call) {
    // This has to run before set_speed, which changes the speed being read. A game that is stopped
    // or at speed 0 saves kPausedLevel. Otherwise the engine's speed is turned into a level, since
    // that is what set_speed takes. There is one slot, so a second call without a restore in
    // between replaces what the first one saved.
    saved_speed_level = sys.running && sys.speed != 0 ? panels().speed_level(sys.speed) : kPausedLevel;
    // Level 0 pauses; it never toggles a paused game back on.
    panels().set_speed(call.int_arg(1), true);
}

void restore_game_speed(const FuncCall&) {
    // The saved level is not cleared, so a repeated restore sets the same level again. If the game
    // was already paused when the scene took the speed, nothing is changed.
    if (saved_speed_level != kPausedLevel) panels().set_speed(saved_speed_level, true);
}

void add_end_condition(const FuncCall& call) {
    // The goal's kind is its row in the end-condition table, cut to a byte. The other goal
    // functions look the name up in the same way, so they find a goal by the name it was added
    // with.
    const u8 kind = u8(end_cond_res.find_by_name(call.text_arg(1)));
    const char* restaurant = call.text_arg(6);
    // An empty sixth argument skips the name search and gives firm number 0.
    const i16 firm_number = i16(restaurant[0] ? restaurant_name_res.find(restaurant) : 0);
    game.add_end_cond(kind, u8(call.int_arg(2)), call.float_arg(3), call.int_arg(4), call.float_arg(5), firm_number);
}

void set_end_condition_para(const FuncCall& call) {
    const u8 kind = u8(end_cond_res.find_by_name(call.text_arg(1)));
    // The two arrays run in parallel, and their order decides the search: the win goals are gone
    // through before the bonus goals. A list that is null is passed over.
    EndCond* const lists[] = {game.win_goals, game.bonus_goals};
    const i32 counts[] = {game.win_goal_count, game.bonus_goal_count};
    for (i32 list = 0; list < 2; ++list)
        for (i32 n = 0; lists[list] && n < counts[list]; ++n)
            if (lists[list][n].row == kind) {
                // Only the target of the first goal of this kind changes. A second one of the same
                // kind, in either list, keeps its own, and if none matches the call has no effect.
                lists[list][n].target = call.float_arg(2);
                return;
            }
}

void del_end_condition(const FuncCall& call) {
    game.del_end_cond(u8(end_cond_res.find_by_name(call.text_arg(1))), u8(call.int_arg(2)));
}

void move_end_condition(const FuncCall& call) {
    game.move_end_cond(u8(end_cond_res.find_by_name(call.text_arg(1))), u8(call.int_arg(2)));
}

// ---- panels ----------------------------------------------------------------

// The unit of an id argument; 0 names the unit that runs the script.
i16 seller_or_holder(const FuncCall& call) {
    const i32 id = call.int_arg(1);
    if (id != 0) return i16(id);
    // A script may run without a unit; 0 is then passed on as it came.
    const Unit* holder = call.holder_unit();
    return holder ? i16(holder->id) : 0;
}

void open_ingredients_panel(const FuncCall& call) { panels().open_ingredients(seller_or_holder(call)); }

// Over once the panel is closed, or once its time-out (60 s unless the third
// argument says otherwise) after the start in the second has closed it; then
// the seller's goods go.
bool ingredients_panel_closed(const FuncCall& call) {
    // This check also acts: the panel is closed on time-out and the goods are removed from here,
    // not from open_ingredients_panel. While the panel is shown and the time is not up, it returns
    // false and touches nothing.
    if (panels().ingredients_shown()) {
        if (!call.timed_out(2)) return false;
        panels().close_ingredients();
    }
    // Reached both when the panel was already closed and when the time-out has just closed it, so
    // the goods go either way. If the argument yields no unit, the wait still ends.
    if (Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER)) unit->remove_all_inventory();
    return true;
}

// The id follows the same rule as the seller's: 0 makes the unit running the script the buyer.
void set_ingredients_panel_buyer(const FuncCall& call) { panels().set_ingredients_buyer(seller_or_holder(call)); }

void open_customer_dialog_panel(const FuncCall&) { panels().open_conversation(); }

void close_customer_dialog_panel(const FuncCall&) { panels().close_conversation(); }

void close_customer_dialog_select_chef_panel(const FuncCall&) { panels().close_chef_choice(); }

void get_customer_dialog_panel_chef_recno(const FuncCall& call) { call.result_int(panels().conversation_chef()); }

void enable_customer_dialog_panel_chef_select(const FuncCall&) { panels().allow_chef_choice(true); }

void disable_customer_dialog_panel_chef_select(const FuncCall&) { panels().allow_chef_choice(false); }

void close_city_view_interfaces(const FuncCall&) { game_views.close_city_panels(true, true, true); }

void show_cook_cont_register_interface(const FuncCall&) {
    // With no place on view there is nothing to register for, and the call does nothing.
    if (const Place* place = game_views.shown_place()) panels().open_contest_registration(place->id, 0);
}

void run_tutorial(const FuncCall& call) {
    // A number outside the twelve lessons is refused and changes nothing.
    const i32 lesson = call.int_arg(1);
    if (!lesson_hooks.start_lesson(lesson)) return;
    game.tutorial_lesson = i16(lesson);
    panels().tutorial_show();
}

void clear_all_tile_game(const FuncCall&) { game.clear_tile_games(); }

void set_tile_game(const FuncCall& call) {
    // The third argument is cut to a byte before it is tested, so 256 counts as 0.
    game.set_tile_game(call.text_arg(1), call.int_arg(2), false, u8(call.int_arg(3)) != 0);
}

void start_tile_game(const FuncCall& call) { game.start_tile_game(call.int_arg(1)); }

void is_tile_game_finished(const FuncCall& call) {
    call.result_int(game.is_tile_game_finished(call.int_arg(1)) ? 1 : 0);
}

// The same question as is_tile_game_finished, in the form a WAIT block needs. The table ties it to
// that function and not to start_tile_game, so a script waits on the query, with the game's number
// as its argument.
bool tile_game_finished(const FuncCall& call) { return game.is_tile_game_finished(call.int_arg(1)); }

// ---- the cinematics panel ---------------------------------------------------

// A text that is the code of a dialogue-text record stands for that
// record's text; runs of blanks become one.
void resolve_dialog_text(const char* text, String& out) {
    // The raw text goes in first and stays when it is empty, when the table is not loaded or when
    // find_code returns 0 for no such code.
    out.assign(text);
    if (text[0] && dialog_text_res.loaded)
        if (const i32 record = dialog_text_res.find_code(text)) dialog_text_res.text_of(record, out);
    // The text is cut to 400 characters before the blanks are collapsed, so surplus blanks count
    // towards the limit.
    char buffer[kTextMax + 1];
    std::strncpy(buffer, out.c_str(), kTextMax);
    // strncpy writes no terminator when the source has 400 characters or more, and strlen below
    // depends on one.
    buffer[kTextMax] = 0;
    // Works in place on the buffer: "a   b" becomes "a b".
    misc.collapse_spaces(buffer, i32(std::strlen(buffer)));
    out.assign(buffer);
}

void open_cinematics(const FuncCall&) { cinematics_panel.open(); }

void close_cinematics(const FuncCall&) {
    cinematics_panel.close();
    // Credits follow only when the scene closes inside a place that is the ending or the epilogue;
    // anywhere else, closing the panel is all that happens.
    if (sys.game_mode != GAME_MODE_PLACE || !(game_views.place_is_ending() || game_views.place_is_epilogue())) return;
    panels().start_credits();
}

void set_cinematics_dialog(const FuncCall& call) {
    // This string lives only until the function returns, so the pointer given to set_dialog is
    // good for the length of that call.
    String line;
    resolve_dialog_text(call.text_arg(1), line);
    cinematics_panel.set_dialog(line.c_str());
}

void unset_cinematics_dialog(const FuncCall&) { cinematics_panel.unset_dialog(); }

void set_cinematics_background_fade(const FuncCall& call) {
    cinematics_panel.set_background_fade(u8(call.int_arg(1)), call.int_arg(2), call.int_arg(3));
}

// Asks the panel and ignores the arguments of the call being waited on. The text fade has a check
// of its own, so a scene can wait for either one separately.
bool background_fade_over(const FuncCall&) { return cinematics_panel.background_fade_done(); }

void set_cinematics_text_fade(const FuncCall& call) {
    cinematics_panel.set_text_fade(u8(call.int_arg(1)), call.int_arg(2), call.int_arg(3));
}

bool text_fade_over(const FuncCall&) { return cinematics_panel.text_fade_done(); }

// The name is passed on as written, without the dialogue-text lookup that the dialogue and
// paragraph texts go through.
void set_cinematics_text_texture_name(const FuncCall& call) { cinematics_panel.set_picture(call.text_arg(1)); }

void set_cinematics_text_paragraph_text(const FuncCall& call) {
    String text;
    resolve_dialog_text(call.text_arg(1), text);
    cinematics_panel.set_paragraph_text(text.c_str(), i16(call.int_arg(2)));
}

void set_cinematics_display_black_bars_flag(const FuncCall& call) {
    cinematics_panel.set_black_bars(u8(call.int_arg(1)));
}

// ---- animations, screen, sound and movies ------------------------------------

// Loading an animation's set when it is not loaded; nothing is ever released.
void load_animation(const FuncCall& call) {
    // find needs somewhere to put its results, but they are dropped, as the call is made for the
    // loading alone. The table binds "unload_animation" to this function too, so asking to unload
    // a set also makes sure it is loaded.
    i16 record = 0, index = 0;
    animation_res.find(call.text_arg(1), &record, &index, 1);
}

void get_screen_width(const FuncCall& call) { call.result_int(current_display_mode.width); }

void get_screen_height(const FuncCall& call) { call.result_int(current_display_mode.height); }

// The cue number is cut to a byte, so usable values run from 0 to 255.
void play_music(const FuncCall& call) { sound_man.play_music_cue(u8(call.int_arg(1))); }

void play_sound(const FuncCall& call) {
    sound_man.play_voice(call.text_arg(1), call.text_arg(2), call.int_arg(3) != 0);
}

// True whenever no voice is playing, whatever the reason, so the wait is not tied to the
// particular line that play_sound began.
bool voice_over(const FuncCall&) { return !sound_man.is_voice_playing(); }

void stop_sound(const FuncCall&) { sound_man.stop_voice(); }

// Answers for the narration voice only; music does not enter into the question asked here.
void is_sound_playing(const FuncCall& call) { call.result_int(sound_man.is_voice_playing() ? 1 : 0); }

void add_mysterious_item(const FuncCall& call) {
    // The unit is named but takes no part.
    (void)call.unit_arg(1, UNIT_HOLDER);
    mysterious_item_array.add_by_name(call.text_arg(2), 1);
}

void play_movie(const FuncCall& call) {
    // There is one shared player, so whatever it had open is closed before the next movie is
    // opened.
    video.close();
    // An argument of "A.AVI" gives MOVIE\A.AVI. The string is kept in a local so that the pointer
    // from c_str stays valid during open.
    const std::string path = std::string(kMovieFolder) + call.text_arg(1);
    video.open(path.c_str(), &sound_man.slots[SoundMan::MOVIE]);
    input_device.hide_cursor();
    sound_man.stop_all(true, true);
    // The current game time is passed as the starting point of the fade.
    panels().start_fade(PanelHooks::FADE_IN, kMovieFadeSeconds, sys.game_time_ms);
}

// Each row gives the script name, the argument types, the function and the check that holds a WAIT
// block, or nullptr for none. In the types, i is a whole number, f a float and s a text, and those
// after the bar may be left out. Positions match the numbers the functions read: in "sififs" the
// sixth is the restaurant text that add_end_condition takes with text_arg(6). Change a function's
// arguments and its string together.
const FuncRow kFlowRows[] = {
    {"random", "ii", random, nullptr},
    {"get_time", "", get_time, nullptr},
    {"is_game_time", "iiiii", is_game_time, nullptr},
    {"is_game_event_id", "i", is_game_event_id, nullptr},
    {"set_game_event_id", "i", set_game_event_id, nullptr},
    {"get_scenario_id", "", get_scenario_id, nullptr},
    {"set_game_speed", "i", set_game_speed, nullptr},
    {"restore_game_speed", "", restore_game_speed, nullptr},
    {"add_end_condition", "sififs", add_end_condition, nullptr},
    {"set_end_condition_para", "sf", set_end_condition_para, nullptr},
    {"del_end_condition", "si", del_end_condition, nullptr},
    {"move_end_condition", "si", move_end_condition, nullptr},
    {"open_ingredients_panel", "i|ii", open_ingredients_panel, ingredients_panel_closed},
    {"set_ingredients_panel_buyer", "i", set_ingredients_panel_buyer, nullptr},
    {"open_customer_dialog_panel", "", open_customer_dialog_panel, nullptr},
    {"close_customer_dialog_panel", "", close_customer_dialog_panel, nullptr},
    {"close_customer_dialog_select_chef_panel", "", close_customer_dialog_select_chef_panel, nullptr},
    {"get_customer_dialog_panel_chef_recno", "", get_customer_dialog_panel_chef_recno, nullptr},
    {"enable_customer_dialog_panel_chef_select", "", enable_customer_dialog_panel_chef_select, nullptr},
    {"disable_customer_dialog_panel_chef_select", "", disable_customer_dialog_panel_chef_select, nullptr},
    {"close_city_view_interfaces", "", close_city_view_interfaces, nullptr},
    {"show_cook_cont_register_interface", "", show_cook_cont_register_interface, nullptr},
    {"run_tutorial", "i", run_tutorial, nullptr},
    {"clear_all_tile_game", "", clear_all_tile_game, nullptr},
    {"set_tile_game", "sii", set_tile_game, nullptr},
    {"start_tile_game", "i", start_tile_game, nullptr},
    {"is_tile_game_finished", "i", is_tile_game_finished, tile_game_finished},
    {"open_cinematics", "", open_cinematics, nullptr},
    {"close_cinematics", "", close_cinematics, nullptr},
    {"set_cinematics_dialog", "s", set_cinematics_dialog, nullptr},
    {"unset_cinematics_dialog", "", unset_cinematics_dialog, nullptr},
    {"set_cinematics_background_fade", "iii", set_cinematics_background_fade, background_fade_over},
    {"set_cinematics_text_fade", "iii", set_cinematics_text_fade, text_fade_over},
    {"set_cinematics_text_texture_name", "s", set_cinematics_text_texture_name, nullptr},
    {"set_cinematics_text_paragraph_text", "si", set_cinematics_text_paragraph_text, nullptr},
    {"set_cinematics_display_black_bars_flag", "i", set_cinematics_display_black_bars_flag, nullptr},
    {"load_animation", "s", load_animation, nullptr},
    {"unload_animation", "s", load_animation, nullptr},
    {"get_screen_width", "", get_screen_width, nullptr},
    {"get_screen_height", "", get_screen_height, nullptr},
    {"play_music", "i", play_music, nullptr},
    {"play_sound", "ssi", play_sound, voice_over},
    {"stop_sound", "", stop_sound, nullptr},
    {"is_sound_playing", "", is_sound_playing, nullptr},
    {"add_mysterious_item", "is", add_mysterious_item, nullptr},
    {"play_movie", "s", play_movie, nullptr},
};

}  // namespace

// The row count is worked out from the array, so a new row needs no other change here. The table
// stands outside the unnamed namespace so that other files can refer to it, while the functions
// are reached only through its rows.
const FuncTable func_flow_table = {kFlowRows, i32(sizeof kFlowRows / sizeof kFlowRows[0])};
