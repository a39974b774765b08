// The steps of one tick that the main loop calls, and the game-mode switch.
#include <cstdlib>

#include "engine/app/config.h"
#include "engine/app/game_play_hook.h"
#include "engine/app/input_device.h"
#include "engine/app/modal_step.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/app/view_hooks.h"
#include "engine/audio/sound_man.h"
#include "engine/audio/sound_res.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/fx/video.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"
#include "engine/ui2d/text_box_multi.h"

void Sys::draw_frame() {
    sys3d.begin_frame_stats();
    if (video.open_flag) {
        draw_movie();
    } else if (tick_hooks && (game_mode == GAME_MODE_CITY || game_mode == GAME_MODE_PLACE)) {
        tick_hooks->draw_view(game_mode);
    } else if (sys3d.device && sys3d.device_state >= DEVICE_STATE_READY) {
        // No view draws this frame, and a swap chain that is flipped keeps
        // whatever its buffers held before: clear to black so that every
        // presented frame is a defined one.
        DWORD what = D3DCLEAR_TARGET | (sys3d.depth_surface ? D3DCLEAR_ZBUFFER : 0);
        sys3d.device->Clear(0, nullptr, what, 0xFF000000, 1.0f, 0);
    }
    // Textures released two frames ago and not asked for since leave the
    // cache; then at most two background loads complete.
    texture_manager.purge(2);
    texture_manager.update_loads(false);
    if (tick_hooks) tick_hooks->draw_stage();
    if (modal) modal->draw();
    view_hooks.empty_view_draw_hook(this, ViewHooks::kAllPasses);
    view_hooks.empty_frame_hook();
    sys3d.end_frame_stats();
}

void Sys::after_draw() {
    if (!tick_hooks) return;
    if (game_mode == GAME_MODE_CITY || game_mode == GAME_MODE_PLACE) tick_hooks->render_scene_step(game_mode);
}

namespace {

constexpr i32 kKeyPressed = 2;
constexpr i32 kKeyEnter = 28;
constexpr i32 kKey1 = 2;
constexpr i32 kKey7 = 8;
constexpr i32 kKeyS = 31;
constexpr i32 kKeyPrintScreen = 183;
constexpr i32 kStopMusicCue = 1;
constexpr i32 kCityMusicCue = 4;
constexpr i32 kEscape = 27;
constexpr i32 kPlaceMusicCue = 5;

void toggle_display_flags(i32 first, i32 last) {
    for (i32 kind = first; kind <= last; ++kind) object_display_flags[kind] = !object_display_flags[kind];
}

}  // namespace

void Sys::process_app_keys() {
    if (input_device.event_type != kKeyPressed || input_device.event_is_mouse || input_device.event_is_controller)
        return;
    const i32 key = input_device.event_key;
    const bool ctrl = (input_device.event_modifiers & InputDevice::CTRL) != 0;
    const bool alt = (input_device.event_modifiers & InputDevice::ALT) != 0;
    if (key == kKeyEnter && alt && !ctrl) {
        video_config.windowed = video_config.windowed ? 0 : 1;
        i32 mode = sys3d.find_display_mode(video_config.width, video_config.height);
        if (mode >= 0) set_display_mode(video_config.windowed, mode, 1);
        video_config.save();
        return;
    }
    if ((key == kKeyS && alt && !ctrl) || key == kKeyPrintScreen) {
        capture_screen();
        return;
    }
    if (!ctrl || key < kKey1 || key > kKey7) return;
    switch (key - kKey1 + 1) {
    case 1:
        if (!alt) toggle_display_flags(40, 41);
        break;
    case 2: toggle_display_flags(48, 49); break;
    case 3: toggle_display_flags(38, 39); break;
    case 4: toggle_display_flags(28, 37); break;
    case 5: owner_kind10_switch = !owner_kind10_switch; break;
    case 6: sky_switch = !sky_switch; break;
    case 7: owner_kind3_switch = !owner_kind3_switch; break;
    }
}

void Sys::process_input() {
    // The busy cursor goes once the operation that set it is over. Left to
    // the end of a restaurant entry alone it stayed up over the title and a
    // started game, where nothing was busy any more.
    if (mouse_cursor.shape == MouseCursor::kShapeBusy && (!tick_hooks || tick_hooks->busy_cursor_may_end()))
        mouse_cursor.set_shape(MouseCursor::kShapeNormal);
    input_device.next_event();
    if (input_hold > 0) --input_hold;
    // An open question has all of the tick's input.
    if (modal) {
        modal->input();
        return;
    }
    // A click or Escape skips a playing movie, but not while a fade runs.
    if (video.open_flag && !(tick_hooks && tick_hooks->fading(TickHooks::FADE_ANY)) &&
        (input_device.press_count(0) > 0 || input_device.event_char == kEscape)) {
        movie_skip = 1;
        input_device.show_cursor();
    }
    // A pop-up message takes the tick's input first, and while it shows
    // nothing behind it does.
    if (popup_window.detect() != 0 || popup_window.is_shown()) return;
    if (view_hooks.empty_input_hook()) return;
    process_app_keys();
    if (!tick_hooks) return;
    tick_hooks->view_input(game_mode);
    // A text box with the keyboard keeps the game's own keys away from it,
    // and so does a running tutorial lesson.
    if (text_box_focus || text_box_multi_focus || tick_hooks->lesson_running()) return;
    tick_hooks->game_keys(game_mode);
}

void Sys::process_frame() {
    if (tick_hooks) {
        tick_hooks->clock_step();
        if (speed != 0) tick_hooks->script_and_view_step(game_mode);
        tick_hooks->panels_and_tickers(game_mode);
    }
    sound_step();
    if (tick_hooks) tick_hooks->cues_and_transitions(game_mode);
    if (close_requested) quit = 1;
}

// The last resource ticker, the volumes (so that a changed option takes
// effect on the next tick without a call to the sound layer), then the
// repeats of the city's and the places' music cues on real time.
void Sys::sound_step() {
    sound_res.ticker();
    // The music plays at half its volume while a tutorial lesson runs.
    const bool lesson = tick_hooks && tick_hooks->lesson_running();
    sound_man.set_music_volume(lesson ? game_config.music_volume / 2 : game_config.music_volume);
    sound_man.set_listener_gain(game_config.sound_volume);

    // The delay is read once the game-play table can answer. Until then
    // (no game loaded, or no game at all) there is no interval to repeat
    // on: a missing delay must not mean restarting the music every tick.
    if (!music_cue_delay_read) {
        const char* text = game_play_hook ? game_play_hook->text("SOUND", "cbm~Dela") : nullptr;
        if (text) {
            music_cue_delay = u32(std::strtoul(text, nullptr, 10));
            music_cue_delay_read = 1;
        }
    }
    const u32 now = misc.get_time_ms();
    if (game_mode == GAME_MODE_CITY) {
        if (tick_hooks && tick_hooks->front_end_screen_open(true)) return;
        if (music_cue_delay_read && now - city_cue_time > music_cue_delay) {
            sound_man.play_music_cue(kCityMusicCue);
            city_cue_time = now;
        }
    } else if (game_mode == GAME_MODE_PLACE) {
        if (tick_hooks && tick_hooks->place_keeps_own_music()) return;
        if (now - place_cue_time > SoundMan::kAdventureCueMs) {
            sound_man.play_music_cue(kPlaceMusicCue);
            place_cue_time = now;
        }
    }
}

void Sys::set_game_mode(i32 mode, bool restore_speed_flag) {
    mouse_cursor.set_shape(MouseCursor::kShapeBusy);
    if (tick_hooks && (game_mode == GAME_MODE_CITY || game_mode == GAME_MODE_PLACE)) tick_hooks->leave_mode(game_mode);
    if (mode != game_mode) {
        prev_game_mode = game_mode;
        game_mode = i8(mode);
        if (game_mode != GAME_MODE_NONE) sound_man.play_music_cue(kStopMusicCue);
        sound_man.stop_all(true, true);
        game_config.apply();
    }
    // Entering runs even when the mode did not change.
    if (tick_hooks && (game_mode == GAME_MODE_CITY || game_mode == GAME_MODE_PLACE)) tick_hooks->enter_mode(game_mode);
    bool restored = false;
    if (tick_hooks && prev_game_mode == GAME_MODE_CITY && game_mode == GAME_MODE_PLACE) tick_hooks->save_clock();
    if (tick_hooks && game_mode == GAME_MODE_CITY && prev_game_mode == GAME_MODE_PLACE)
        restored = tick_hooks->restore_clock();
    if (restore_speed_flag && !restored) restore_speed(false);
}
