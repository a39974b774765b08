#include <cstdio>
#include <cstdlib>

#include "engine/app/game_play_hook.h"
#include "engine/app/input_device.h"
#include "engine/app/input_script.h"
#include "engine/app/modal_step.h"
#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/misc.h"
#include "engine/fx/video.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {

constexpr i32 kTickRate = 500;
constexpr u32 kMaxElapsedMs = 1000;

// Two "a/b" floats of a game-play key; missing or unreadable values stay.
void read_limit_pair(const char* key, float* out) {
    if (!game_play_hook) return;
    const char* text = game_play_hook->text("MOUSELIM", key);
    if (text) std::sscanf(text, "%f/%f", &out[0], &out[1]);
}

u32 read_game_play_uint(const char* section, const char* key) {
    const char* text = game_play_hook ? game_play_hook->text(section, key) : nullptr;
    return text ? u32(std::strtoul(text, nullptr, 10)) : 0;
}

u32 ticks_from_environment() {
    const char* text = std::getenv("VANTRELLO_TICKS");
    if (!text || !*text) return 0;
    return u32(std::strtoul(text, nullptr, 10));
}

}  // namespace

void Sys::run(i32 resume_flag) {
    if (resume_flag == 0) set_game_mode(GAME_MODE_CITY, true);
    if (tick_hooks) tick_hooks->end_loading_screen();
    input_device.drain();
    repaint = 1;
    main_loop(resume_flag);
}

bool Sys::draw_allowed() {
    if (speed == 0 || draw_base == 0) return true;
    if (!frame_skip_read) {
        // Without the keys every tick may draw (a limit of 0 skipped ticks).
        min_p_dur = read_game_play_uint("SYS", "MinPDur");
        max_p_sk_ct = read_game_play_uint("SYS", "MaxPSkCt");
        frame_skip_read = 1;
    }
    u32 skipped = u32(u16(skipped_ticks));
    if (skipped >= max_p_sk_ct) return true;
    return skipped * min_p_dur + draw_base >= game_time_ms;
}

void Sys::update_input() { input_device.poll(); }

void Sys::begin_main_loop(i32 resume_flag) {
    static bool limits_read = false;
    if (!limits_read) {
        read_limit_pair("minCamDs", &camera_distance_limits[0]);
        read_limit_pair("maxCamDs", &camera_distance_limits[2]);
        limits_read = true;
    }
    cpu_usage.init(nullptr);
    cpu_usage.read_time_stamp(&cycle_mark);
    if (resume_flag == 0) ticks_processed = 1;
    u32 now = misc.get_time_ms();
    frame_regulator.init(kTickRate, kTickRate, 0, now);
    frames_drawn = 0;
    frames_pictured = 0;
    last_tick_time = now;
    game_time_ms = now;
    SetCursor(nullptr);
    close_after_ticks = ticks_from_environment();
    ticks_run = 0;
    if (resume_flag == 0) input_script.start();
}

void Sys::loop_pass() {
    // SIGTERM or SIGINT: the run ends as after a closed window.
    if (plat::stop_requested()) {
        quit = 1;
        return;
    }
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            quit = 1;
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        return;
    }
    DWORD wait = MsgWaitForMultipleObjectsEx(0, nullptr, frame_regulator.ms_to_next_tick(misc.get_time_ms()),
                                             QS_ALLINPUT, MWMO_ALERTABLE);
    if (wait != WAIT_TIMEOUT || frame_regulator.ms_to_next_tick(misc.get_time_ms()) != 0) return;
    run_tick();
    frame_regulator.end_frame();
    if (frames_pictured > 0 && first_frame_seconds == 0) {
        first_frame_seconds = plat::seconds_since_process_start();
        first_frame_cpu_seconds = plat::process_cpu_seconds();
    }
}

void Sys::main_loop(i32 resume_flag) {
    begin_main_loop(resume_flag);
    looping = 1;
    while (!quit) loop_pass();
    looping = 0;
    // A scripted run says how far it got, and how long start-up took, for
    // the person or test that started it.
    if (close_after_ticks || input_script.finished)
        std::printf(
            "vantrello: ran %u ticks, drew %d frames, first frame %.3f s after start (%.3f s of processor "
            "time), %.3f s of processor time in all\n",
            unsigned(ticks_run), int(frames_pictured), first_frame_seconds, first_frame_cpu_seconds,
            plat::process_cpu_seconds());
    cpu_usage.release();
}

void Sys::run_modal(ModalStep& step) {
    ModalStep* outer = modal;
    modal = &step;
    while (!quit && step.is_open()) loop_pass();
    modal = outer;
    input_device.clear_event();
}

void Sys::run_tick() {
    u64 cycles;
    cpu_usage.read_time_stamp(&cycles);
    cpu_usage.end_frame(cycles - cycle_mark);
    cycle_mark = cycles;
    u32 now = misc.get_time_ms();
    if (!tick_started) {
        tick_start = now;
        tick_started = 1;
    }
    frame_regulator.tick(tick_start);
    if (elapsed_ms != 0 && now - fps_measured_at > 1000) {
        frame_rate = 1000.0f / float(elapsed_ms);
        fps_measured_at = last_tick_time;
    }
    frame_regulator.last = now;

    if (active && !deactivated) {
        bool drew = false;
        const u32 ticks_before = ticks_run;
        // A headless scripted run leaves undrawn the frames its script does
        // not look at; the tick takes its input and runs as a drawn one.
        bool pictured = true;
        if (force_draw || draw_allowed()) {
            const bool scripted = input_script.running();
            if (scripted && plat::virtual_clock_active() && !video.open_flag && !modal && tick_hooks &&
                input_script.frame_unseen())
                pictured = !tick_hooks->unseen_frame(game_mode);
            if (scripted && pictured) input_script.before_draw();
            if (pictured) {
                draw_frame();
                ++frames_pictured;
            }
            ++frames_drawn;
            if (scripted) input_script.after_draw();
            drew = true;
            repaint = 0;
            update_input();
            // A tick held inside this one leaves it still taking input.
            const u8 outer_input = taking_input;
            taking_input = 1;
            process_input();
            taking_input = outer_input;
            input_device.end_tick_deltas();
        }
        // A question held the loop inside this tick's input: its own ticks
        // took the time since and presented their frames, so this tick takes
        // no time of its own and shows nothing over the last of them.
        const bool held = ticks_run != ticks_before;
        if (held) now = tick_start;

        u32 elapsed = now - tick_start;
        if (elapsed > kMaxElapsedMs) elapsed = kMaxElapsedMs;
        elapsed_ms = elapsed;
        if (elapsed == 0) {
            anim_factor = 1.0f;
        } else {
            anim_factor = float(elapsed) / 1000.0f * 30.0f;
            if (anim_factor > 5.0f) anim_factor = 5.0f;
        }
        tick_game_time_ms = i32(speed) * i32(elapsed);
        game_time_ms += u32(tick_game_time_ms);
        last_tick_time = now;
        tick_start = now;

        if (is_clock_running()) {
            if (!drew || !draw_allowed()) ++skipped_ticks;
            if (draw_allowed()) {
                draw_base = game_time_ms;
                skipped_ticks = 0;
            }
        }

        if (frame_regulator.is_normal_speed()) {
            process_frame();
            ++ticks_processed;
        }

        force_draw = draw_allowed() ? 1 : 0;
        if (force_draw) after_draw();
        if (drew && pictured && !held && present_skip_count == 0) present();
        if (present_skip_count > 0) --present_skip_count;
    }

    // A scripted run ends with exactly its ticks: no tick follows this one.
    // The window then goes as at any end of the loop.
    ++ticks_run;
    if (close_after_ticks && ticks_run == close_after_ticks) quit = 1;
}
