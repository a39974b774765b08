// The frames of a playing movie: the movie's picture fitted into the screen
// over black, and its hand-over back to the game. When the movie ends or the
// player skips it, the screen fades out over the last picture for a second;
// then the movie closes and the game fades in again. The fade belongs to the
// front end and is reached through the tick hooks; without them the movie
// closes on the frame it ends.
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/fx/video.h"
#include "engine/ui2d/canvas.h"

namespace {

constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kWhite = 0x00FFFFFFu;
constexpr i32 kOpaque = 255;
constexpr u32 kHandOverSeconds = 1;
// The canvas's blend for drawing with the colour's alpha.
constexpr i32 kPlainBlend = 3;

i32 update_fade(u32 now) { return tick_hooks ? tick_hooks->update_fade(now) : 0; }
bool fading(TickHooks::Fade direction) { return tick_hooks && tick_hooks->fading(direction); }
void start_fade(TickHooks::Fade direction, u32 now) {
    if (tick_hooks) tick_hooks->start_fade(direction, kHandOverSeconds, now);
}

// Black over the whole screen, then the movie's part of its texture scaled
// to fit the screen with its aspect kept and centred, as opaque as the fade
// leaves it.
void draw_picture(i32 fade_alpha) {
    const i32 sw = current_display_mode.width, sh = current_display_mode.height;
    canvas.put_texture(0, 0, i16(sw - 1), i16(sh - 1), nullptr, {.colour = kBlack}, kPlainBlend);
    if (!video.texture || video.width <= 0 || video.height <= 0) return;
    const float sx = float(sw) / float(video.width), sy = float(sh) / float(video.height);
    const float scale = sx < sy ? sx : sy;
    const i32 w = i32(float(video.width) * scale), h = i32(float(video.height) * scale);
    const i32 x = (sw - w) / 2, y = (sh - h) / 2;
    const u32 alpha = u32(kOpaque - fade_alpha) << 24;
    canvas.put_texture_image(i16(x), i16(y), video.texture,
                             {.colour = alpha | kWhite,
                              .src_x1 = 0,
                              .src_y1 = 0,
                              .src_x2 = video.width - 1,
                              .src_y2 = video.height - 1,
                              .right = i16(x + w - 1),
                              .bottom = i16(y + h - 1)});
}

}  // namespace

void Sys::draw_movie() {
    u32 t = game_time_ms - movie_start;
    if (movie_start == 0) {
        t = 0;
        movie_start = game_time_ms;
        movie_fade_begun = 0;
        movie_fade_done = 0;
    }
    const i32 state = video.update(t);
    draw_picture(update_fade(game_time_ms));
    if ((movie_skip || state == Video::ENDED || state == Video::ENDED_PICTURE) && !movie_fade_begun) {
        movie_fade_begun = 1;
        start_fade(TickHooks::FADE_OUT, game_time_ms);
    }
    if (movie_fade_begun && !movie_fade_done) {
        video.update(t);
        if (!fading(TickHooks::FADE_OUT))
            movie_fade_done = 1;
        else
            draw_picture(update_fade(game_time_ms));
    }
    if (movie_fade_done) {
        video.close();
        movie_start = 0;
        movie_skip = 0;
        input_device.show_cursor();
        start_fade(TickHooks::FADE_IN, game_time_ms);
        if (tick_hooks) tick_hooks->movie_closed(game_mode);
    }
    if (tick_hooks) tick_hooks->draw_movie_overlays(game_mode);
    if (canvas.can_render())
        canvas.render();
    else
        canvas.clear_batch();
}
