#include "game/save/save_flow.h"

#include <cstdio>

#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_run_hooks.h"
#include "game/placeview/place_view.h"
#include "game/save/game_file.h"
#include "game/script/dialog_system.h"
#include "game/state/panel_hooks.h"
#include "game/tutorial/tutorial.h"
#include "generated/texts/t_rg.h"

namespace {

constexpr i32 kLoadingSteps = 2;
constexpr i32 kTitleLeftCue = 2, kGameCue = 1;

bool title_menu_shown() { return panels().title_shown(); }

bool front_end_shown() { return panels().front_end_shown(false); }

// Where the game in play is kept while a load replaces it.
constexpr const char* kKeptName = "SAVE\\KQKEEP.SAV";

// A game the player could save right now, in the city view: the one a
// failed load puts back rather than leaving the player at the title.
bool game_to_keep() {
    return sys.game_mode == GAME_MODE_CITY && game.world_ready && panels().save_enabled() && !title_menu_shown() &&
           !front_end_shown() && tutorial.lesson == 0;
}

void show_last_error() { error.message("%s", game_file_array.last_error); }

}  // namespace

bool load_saved_game(GameFile* entry, const SaveLoadOptions& options) {
    if (!entry) return false;
    game_file_array.last_error[0] = 0;
    if (!entry->prepare_load()) {
        show_last_error();
        return false;
    }
    // Asked before the loading screen hides the title.
    GameFile kept{};
    std::snprintf(kept.name, sizeof kept.name, "%s", kKeptName);
    const bool keeping = game_to_keep() && kept.keep_game();
    if (options.with_screen) {
        game.begin_busy();
        // The loading screen of a load: its own picture for each campaign.
        panels().begin_loading_screen(entry->campaign == 1   ? PanelHooks::kLoadScreenCampaign1
                                      : entry->campaign == 2 ? PanelHooks::kLoadScreenCampaign2
                                                             : PanelHooks::kLoadScreen);
        if (options.loading_steps)
            for (i32 i = 0; i < kLoadingSteps; ++i) panels().loading_step("LoadGame");
        if (title_menu_shown()) {
            panels().hide_title();
            sound_man.play_music_cue(kTitleLeftCue);
        } else {
            sound_man.play_music_cue(kGameCue);
        }
        sound_man.stop_all(true, true);
    }
    sys.set_game_mode(GAME_MODE_NONE, false);
    game_run_hooks.clear_world();
    const bool loaded = entry->load_prepared(options.retry_count) != 0;
    // A file refused after the world was cleared: the game it was to
    // replace comes back, its reason shown over it.
    const bool restored = !loaded && keeping && kept.restore_kept();
    kept.drop_prepared();
    if (loaded || restored) {
        game.world_ready = 1;
        panels().game_loaded(true);
    }
    if (options.with_screen) {
        panels().end_loading_screen();
        game.end_busy();
    }
    if (restored) {
        show_last_error();
    } else if (!loaded) {
        // The world is gone: the title menu takes over with the reason.
        panels().game_loaded(false);
        show_last_error();
        panels().back_to_title();
    }
    return loaded;
}

GameFile* save_entry_named(const char* name) {
    if (GameFile* entry = game_file_array.find(name)) return entry;
    const i16 index = game_file_array.add_file(nullptr);
    GameFile* entry = game_file_array.get(index < 0 ? -index : index);
    std::snprintf(entry->name, sizeof entry->name, "%s", name);
    return entry;
}

bool save_game_to(GameFile* entry, const char* description, View* view) {
    if (!entry) return false;
    game_file_array.last_error[0] = 0;
    if (!entry->save_game(description)) {
        show_last_error();
        return false;
    }
    // A save without its picture is still a save.
    entry->write_thumbnail(view);
    return true;
}

bool quick_save_allowed() {
    if (!panels().save_enabled() || title_menu_shown() || front_end_shown() || game.busy) return false;
    if (tutorial.lesson != 0) return false;
    if (panels().month_report_shown() || sys.game_mode == GAME_MODE_PLACE) return false;
    return !(sys.game_mode == GAME_MODE_CITY && dialog_system.count() > 0);
}

bool quick_load_allowed() {
    if (panels().month_report_shown() || panels().credits_shown()) return false;
    // The opening scene plays out before its campaign starts: a load there
    // would drop the campaign the player just chose.
    if (place_view.is_intro()) return false;
    return !front_end_shown() && !game.busy;
}

void quick_save() {
    if (!quick_save_allowed()) return;
    View* view = sys.game_mode == GAME_MODE_CITY ? city_view.view : place_view.view;
    save_game_to(save_entry_named(SAVE_QUICK_NAME), t_rg_id_13(), view);
    game_file_array.scan(".\\", true);
    if (const GameFile* saved = game_file_array.find(SAVE_QUICK_NAME)) panels().saves_changed(saved->index);
}

void quick_load() {
    if (!quick_load_allowed()) return;
    if (GameFile* entry = game_file_array.find(SAVE_QUICK_NAME)) load_saved_game(entry);
}
