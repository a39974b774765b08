#include "game/save/save_flow.h"

#include <cstdio>

#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/placeview/place_view.h"
#include "game/save/game_file.h"
#include "game/script/dialog_system.h"
#include "generated/texts/t_rg.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/top_menu_bar.h"

namespace {

constexpr i32 kLoadingSteps = 2;
// The loading screen of a load: its own picture for each campaign.
constexpr i32 kLoadScreen = 2, kLoadScreenCampaign1 = 3, kLoadScreenCampaign2 = 4;
constexpr i32 kTitleLeftCue = 2, kGameCue = 1;

bool title_menu_shown() { return main_menu.opened && main_menu.visible; }

bool front_end_shown() { return select_campaign_panel.visible || sand_box_panel.visible || demo_screen.open; }

void show_last_error() { error.message("%s", game_file_array.last_error); }

}  // namespace

bool load_saved_game(GameFile* entry, const SaveLoadOptions& options) {
    if (!entry) return false;
    game_file_array.last_error[0] = 0;
    if (!entry->prepare_load()) {
        show_last_error();
        return false;
    }
    if (options.with_screen) {
        game.begin_busy();
        load_progress.begin(entry->campaign == 1   ? kLoadScreenCampaign1
                            : entry->campaign == 2 ? kLoadScreenCampaign2
                                                   : kLoadScreen);
        if (options.loading_steps)
            for (i32 i = 0; i < kLoadingSteps; ++i) load_progress.step("LoadGame");
        if (title_menu_shown()) {
            main_menu.hide();
            sound_man.play_music_cue(kTitleLeftCue);
        } else {
            sound_man.play_music_cue(kGameCue);
        }
        sound_man.stop_all(true, true);
    }
    sys.set_game_mode(GAME_MODE_NONE, false);
    game.clear_world();
    const bool loaded = entry->load_prepared(options.retry_count) != 0;
    if (loaded) {
        game.world_ready = 1;
        // The bar stays on show; its drop-down rows were built for the
        // world that is gone.
        top_menu_bar.close_popups();
        top_menu_bar.city_list_built = top_menu_bar.restaurant_list_built = 0;
        // The tutorial panel is reset here once the tutorial exists.
        game_option_menu.close();
    }
    if (options.with_screen) {
        load_progress.end();
        game.end_busy();
    }
    if (!loaded) {
        // The world is gone: the title menu takes over with the reason.
        game_option_menu.close();
        show_last_error();
        option_menu.return_to_main_menu(false);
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
    if (!option_menu.save_enabled || title_menu_shown() || front_end_shown() || game.busy) return false;
    // A running tutorial lesson and the end-of-month report refuse it too here once they exist.
    if (sys.game_mode == GAME_MODE_PLACE) return false;
    return !(sys.game_mode == GAME_MODE_CITY && dialog_system.count() > 0);
}

bool quick_load_allowed() {
    // The credits screen and the end-of-month report refuse it too here once they exist.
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
    if (const GameFile* saved = game_file_array.find(SAVE_QUICK_NAME)) game_option_menu.refresh_file_list(saved->index);
}

void quick_load() {
    if (!quick_load_allowed()) return;
    if (GameFile* entry = game_file_array.find(SAVE_QUICK_NAME)) load_saved_game(entry);
}
