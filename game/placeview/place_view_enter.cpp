// Entering and leaving places: choosing the place, the enter and leave steps
// of game mode 4, the per-tick step that runs the shown place, the player's
// avatar, and the cinematic places of the campaign (the intro, the ending
// and the epilogue) with the keys that skip them.
#include <cstring>

#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/fx/particle_manager.h"
#include "engine/fx/video.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/popup_window.h"
#include "game/city/cinematics_panel.h"
#include "game/res/place_names.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/res/table_reader.h"
#include "game/script/dialog_system.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_player.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/res/animation_res.h"

namespace {

// The place whose scripts are the campaign's cinematics, and those scripts.
constexpr const char* kIntroPlaceName = "Intro";
constexpr const char* kIntroScript = "Intro.txt";
constexpr const char* kEndingScript = "Ending.txt";
constexpr const char* kEpilogueScript = "S2_016-EPILOGUE.txt";

// The pitch of the light a place gets as the view enters it.
constexpr float kEnterLightPitch = 1.0f;

bool runs_cinematic(const Place* place, const char* script) {
    return place && place->place_name != 0 && place->place_name == place_name_res.find_name(kIntroPlaceName) &&
           equal_ignoring_case(place->script_name, script);
}

}  // namespace

void PlaceView::enter_floor(i16 floor_id) {
    set_mode(MODE_PLAY);
    current_place = floor_id;
    Place* place = get_current_place();
    if (view) view->set_scene(place ? place->scene : nullptr);
    if (place && place->reset) place->clear();
    refresh(kRefreshOverlay | kRefreshActors);
}

i16 PlaceView::enter_place_by_name(const char* name) {
    if (!name) return 0;
    Place* place = find_place_by_name_index(place_name_res.find_name(name));
    if (!place) return 0;
    enter_floor(i16(place->id));
    return i16(place->id);
}

i32 PlaceView::music_cue() const {
    const Place* place = get_current_place();
    if (place && place->has_contest()) return kContestCue;
    return is_intro() ? kIntroCue : kPlaceCue;
}

void PlaceView::enter() {
    // No game is saved from a place; leaving gives the menu back as it was.
    if (!entered) save_was_enabled = panels().save_enabled();
    entered = 1;
    panels().place_entered();
    music_time = misc.get_time_ms();
    sys.place_cue_time = music_time;
    sound_man.play_music_cue(music_cue());
    if (view_mode == MODE_CONTEST) keep_contest_animations(true);
    settle_ticks = kSettleTicks;
    Scene* shown = scene();
    if (view && shown) Place::add_place_light(shown, kEnterLightPitch);
}

void PlaceView::leave() {
    set_mode(view_mode <= MODE_WALK ? i8(MODE_PLAY) : view_mode == MODE_CONTEST ? i8(MODE_CONTEST) : i8(MODE_EDIT));
    refresh(kRefreshActors);
    // Leaving also runs when the world is cleared, entered or not.
    if (entered) panels().place_left(save_was_enabled != 0);
    entered = 0;
    if (Place* place = get_current_place()) place->clear();
    if (view_mode == MODE_CONTEST) keep_contest_animations(false);
    // A tile game in play ends with the score shown so far.
    panels().leave_tile_game();
}

// The contestants' cooking and contest animation sets stay loaded while a
// contest is shown.
void PlaceView::keep_contest_animations(bool keep) {
    for (const char* name : {"ChefCook", "ChefCont"}) {
        AnimDef* set = animation_res.find(name, nullptr, nullptr, keep ? 1 : 0);
        if (!set) continue;
        if (keep)
            game.add_animated_model(1, set);
        else
            game.remove_animated_model(1, set, 0);
    }
}

void PlaceView::close_panels() {
    // The ingredient panel, the contest's panels with its bonus games and
    // the tile-game panels.
    panels().close_ingredients();
    panels().close_tile_game();
    panels().close_contest_registration();
    panels().close_contest_panels();
    if (cinematics_panel.opened) cinematics_panel.close();
    dialog_system.clear();
    if (rt_popup_window.is_shown()) rt_popup_window.close();
    if (popup_window.is_shown()) popup_window.close();
}

void PlaceView::leave_place() {
    const bool credits = is_ending() || is_epilogue();
    close_panels();
    set_mode(MODE_PLAY);
    sys.set_game_mode(GAME_MODE_CITY, true);
    // After the ending the credits play.
    if (credits) panels().start_credits();
}

void PlaceView::place_step() {
    Place* place = get_current_place();
    if (!place) return;
    if (is_play_mode(view_mode)) place->run_script();
    for (i32 i = place->units.count; i >= 1; --i)
        if (Unit* unit = place->get_unit(i)) unit->process();
    // The presentation stands still while the game is paused.
    if (place->has_contest() && sys.speed != 0) place->contest->process();
    // The place's items' effects run on with the view.
    particle_manager.display(view);
}

i16 PlaceView::create_player_unit(i16 source_unit, i32 x, i32 y, i32 direction, const char* name) {
    Place* place = get_current_place();
    if (!place) return 0;
    if (place->player_unit) del_unit(place->player_unit);
    const i16 unit = copy_unit(source_unit, x, y, direction, name);
    place->player_unit = unit;
    return unit;
}

i16 PlaceView::copy_unit(i16 source_unit, i32 x, i32 y, i32 direction, const char* name) {
    const Unit* source = unit_array.get(source_unit);
    if (!source) return 0;
    // A source of a head on a body passes both on: its unique model alone
    // would make a copy without any model to show.
    const UnitAppearance& look = source->look;
    const bool on_body = !look.unique_model && look.body_model;
    const i16 unit = add_unit_by_models(look.model_class, on_body ? look.head_model : look.unique_model,
                                        on_body ? look.body_model : 0, x, y, direction, "", name);
    if (UnitPlayer* copy = unit_array.get(unit) ? unit_array.get(unit)->as_player() : nullptr)
        copy->represented_unit = source_unit;
    return unit;
}

void PlaceView::del_unit(i32 unit_id) {
    Place* place = get_current_place();
    if (!place) return;
    for (i32 i = place->units.count; i >= 1; --i)
        if (*static_cast<i16*>(place->units.get(i)) == unit_id) place->remove_unit(i);
}

bool PlaceView::can_skip_cinematic() const {
    if (video.open_flag) return false;
    // A place holding a contest is no cinematic to skip.
    const Place* place = get_current_place();
    return !(place && place->contest && place->contest->get_definition());
}

bool PlaceView::is_intro() const { return runs_cinematic(get_current_place(), kIntroScript); }
bool PlaceView::is_ending() const { return runs_cinematic(get_current_place(), kEndingScript); }
bool PlaceView::is_epilogue() const { return runs_cinematic(get_current_place(), kEpilogueScript); }

void PlaceView::skip_or_menu(i32 key, bool left_pressed) {
    if (settle_ticks > 0) return;
    if (key != kEscape && !left_pressed) return;
    if (is_cinematic()) {
        if (!can_skip_cinematic()) return;
        // Nothing pins the cinematics' animation sets among the game's animated models (only the city's
        // interior sets, the contest's and the story characters' are), so skipping has none to unpin.
        leave_place();
        return;
    }
    if (key != kEscape) return;
    const Place* place = get_current_place();
    panels().place_escape(place && place->has_contest());
}
