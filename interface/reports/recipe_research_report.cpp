/*
 * Queues recipe discoveries and shows them one at a time on a card that fades in. add_result fills
 * the queue, open starts at its first entry and sets announced, and next steps on, called by a
 * press in detect or by the timeout in process. Both the fade and the timeout run from shown_time,
 * so every change of card restarts it. init prepares the queue and the picture sets and has to
 * come before the rest, while the textures wait until disp finds them missing. day_started empties
 * the queue only when announced is set.
 */
#include "interface/reports/recipe_research_report.h"

#include <algorithm>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_recipe.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i32 kGrowStep = 1;
constexpr u32 kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};

// The fade's share of its time since `start`, 0..1.
float fade_share(u32 start) {
    // Unsigned subtraction keeps the elapsed time right when the counter wraps. 250 ms gives 0.25,
    // and from 1000 ms on the share stays at 1.
    const u32 gone = misc.get_time_ms() - start;
    return gone >= RecipeResearchReport::kFadeMs ? 1.0f : float(gone) / float(RecipeResearchReport::kFadeMs);
}

// The share must lie within 0..1 to fit the top byte: 0.5 gives 127, hence 0x7FFFFFFF.
u32 with_alpha(float share) { return (u32(share * 255.0f) << 24) | 0xFFFFFFu; }

}  // namespace

void RecipeResearchReport::place() {
    centre_on_display(*this, kWidth, kHeight);
    // Both edges move by the same amount, which keeps the card's height.
    top = i16(top + kBelowCentre);
    bottom = i16(bottom + kBelowCentre);
}

void RecipeResearchReport::change_display() {
    place();
    if (frame_texture) texture_manager.release(frame_texture);
    if (recipe_texture) texture_manager.release(recipe_texture);
    // disp loads only where it finds null; a stale pointer would stop the reload and be released a
    // second time.
    frame_texture = recipe_texture = nullptr;
}

bool RecipeResearchReport::init() {
    deinit();
    place();
    frame_pictures = &cook_cont_winlose_res;
    recipe_pictures = &recipe_preview_res;
    results.init(i32(sizeof(ResearchResult)), kGrowStep, 0);
    current = 0;
    announced = 0;
    visible = drawn = 0;
    return true;
}

bool RecipeResearchReport::deinit() {
    frame_pictures = recipe_pictures = nullptr;
    if (frame_texture) texture_manager.release(frame_texture);
    if (recipe_texture) texture_manager.release(recipe_texture);
    frame_texture = recipe_texture = nullptr;
    results.release();
    current = 0;
    visible = 0;
    return true;
}

void RecipeResearchReport::add_result(i16 recipe, i16 grade) {
    // Before the card is set up (or after it is released) there is nothing to show them.
    if (!opened) return;
    const ResearchResult r{recipe, grade};
    results.append(&r);
}

void RecipeResearchReport::clear_results() {
    results.clear(true);
    announced = 0;
}

void RecipeResearchReport::day_started() {
    // Results that arrived without an opening stay queued for the next one.
    if (announced) clear_results();
}

const ResearchResult* RecipeResearchReport::result(i32 n) const {
    return n >= 1 && n <= results.count ? static_cast<const ResearchResult*>(results.get(n)) : nullptr;
}

const char* RecipeResearchReport::grade_text(i16 grade) {
    // Grade 5 and above gets the second text, grade 4 and below the first.
    return grade >= kTopGrade ? t_recipe_recrshrp_2() : t_recipe_recrshrp_1();
}

void RecipeResearchReport::hide() {
    visible = 0;
    drawn = 0;
}

void RecipeResearchReport::open() {
    // announced is left as it was here, so results that could not be shown are not dropped by the
    // next day_started.
    if (results.count == 0 || panels().front_end_shown(true)) {
        hide();
        return;
    }
    city_view.close_panels(true, true, false);
    current = 1;
    shown_time = misc.get_time_ms();
    announced = 1;
    sound_man.play_music_cue(kCue);
    visible = 1;
    drawn = 0;
}

void RecipeResearchReport::next() {
    // The count is read afresh, so a result added while the card is up extends the run, and a
    // queue emptied meanwhile hides the card.
    if (current < results.count) {
        ++current;
        shown_time = misc.get_time_ms();
        sound_man.play_music_cue(kCue);
    } else {
        hide();
    }
}

void RecipeResearchReport::process() {
    if (!visible) return;
    if (sys.speed != 0 && sys.game_mode == GAME_MODE_CITY) sys.pause();
    if (misc.get_time_ms() - shown_time > kShowMs) next();
}

bool RecipeResearchReport::detect(u8 skip) {
    if (skip || !visible || !input_device.press_count(0)) return false;
    next();
    return true;
}

bool RecipeResearchReport::disp(i32 pass) {
    if (!visible) return false;
    if (!frame_texture) frame_texture = texture_manager.load("CCWINLOS", kTextureKind, false, false);
    if (!recipe_texture) recipe_texture = texture_manager.load("RECIPREV", kTextureKind, false, false);
    // Null once the queue has been emptied under a visible card. recipe is then null too, which is
    // what guards r->grade in pass 4.
    const ResearchResult* r = result(current);
    const RecipeInfo* recipe = r ? recipe_res.get_recipe(r->recipe) : nullptr;
    // A result whose recipe the table no longer has shows the card without it.
    const i32 x1 = left, y1 = top, x2 = right;
    if (pass == 1) {
        const float share = fade_share(shown_time);
        const u32 fade = with_alpha(share);
        canvas.put_box(i16(x1), i16(y1), i16(x2), i16(bottom), "bg", frame_pictures, fade, {}, 0.0f);
        canvas.put_bitmap(i16(x1 + 10), i16(y1 + 15), "RECIPE", frame_pictures, {.colour = fade});
        if (recipe) canvas.put_bitmap(i16(x1 + 38), i16(y1 + 25), recipe->code, recipe_pictures, {.colour = fade});
        // The title slides in from the screen's left edge instead of fading: with x1 at 360 it
        // starts at 0, passes 185 halfway and rests at 370.
        canvas.put_bitmap(i16(float(x1 + 10) * share), i16(y1 - 10), "TI-RECIP", frame_pictures, {});
    } else if (pass == 4 && recipe) {
        font_verdana_12_bold.put_text(x1 + 10, y1 + 85, recipe->name, kBlack, x2 - 10, 0, kTint, {});
        font_verdana_12.put_paragraph(x1 + 130, y1 + 15, x2 - 10, y1 + 80, grade_text(r->grade), kBlack,
                                      {.modes = kTint, .alignment = 1});
    }
    drawn = 1;
    return true;
}
