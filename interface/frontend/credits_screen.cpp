/*
 * Reads the credits script into stages and plays them over a black screen, on top of the city
 * view, until they end or Escape is pressed. init parses the script once, start builds one run per
 * stage, and process then moves the runs on by the clock and calls stop when they have all ended.
 * Drawing is split in three: disp paints the black ground and what lies behind the models,
 * render_views the models, and draw_overlay the frames, titles and fades above them. The runs
 * point to stages owned by the script and draw through the screen's shared pictures and texture.
 */
#include "interface/frontend/credits_screen.h"

#include <cstdio>
#include <cstdlib>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "engine/base/misc.h"
#include "engine/base/text_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/main_menu.h"
#include "interface/staff/staff_figure.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i32 kEscape = 27;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kOpaqueBlack = 0xFF000000u;
constexpr u32 kDarkBox = 0x222222u;
constexpr u32 kPanelText = 0xFFEFEFEFu;
constexpr i32 kAnimatedMode = 1;
constexpr i32 kGrowBy = 4;
// The picture area inside the panel, where the model stands.
constexpr i32 kPictureX1 = 19, kPictureY1 = 18, kPictureX2 = 386, kPictureY2 = 321;
// Offsets of the panel's last column and row, one less than its size of 407 by 412.
constexpr i32 kBoxRight = 406, kBoxBottom = 411;
constexpr float kModelHeading = 1.68f, kModelDistance = 50.0f;
constexpr u8 kLoopAnimation = 1;

i32 screen_w() { return current_display_mode.width; }
i32 screen_h() { return current_display_mode.height; }

// The part of a span that has passed, held within 0 to 1: 750 of 3000 ms gives 0.25. A span of 0,
// as states 0 and 6 have, counts as finished and avoids the division.
float share(u32 elapsed, u32 span) {
    const float t = span ? float(elapsed) / float(span) : 1.0f;
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

// A title or scroller line: a line feed before every line but the first,
// then the line unless it is the word that stands for an empty line.
void add_line(String& text, const char* line, const char* empty_word) {
    // The feed goes in even when the line is the empty word, which is what makes the blank line:
    // "A", the empty word and "B" give "A", a blank line and "B".
    if (text.length() > 0) text.append("\n");
    if (!misc.equal_nocase(line, empty_word)) text.append(line);
}

bool has(const String& s) { return s.length() > 0; }

}  // namespace

// ---- the script ------------------------------------------------------------------------------------------------

void CreditsStage::parse_block(FileTxt& file, const CreditsStage* previous) {
    // The token is taken without looking at it; only the end of the file stops the block here.
    if (!file.get_token()) return;  // the opening brace
    // The reader hands every token in one buffer: the key is kept before its value is read.
    char key[FileTxt::kTokenRoom];
    for (const char* word = file.get_token(); word && !misc.equal_nocase(word, "}"); word = file.get_token()) {
        std::snprintf(key, sizeof key, "%s", word);
        // At the end of the file a missing value becomes an empty string, so a text key is cleared
        // and a number key reads 0 instead of passing null on.
        const auto token = [&]() -> const char* {
            const char* t = file.get_token();
            return t ? t : "";
        };
        const auto number = [&]() { return std::atoi(token()); };
        if (misc.equal_nocase(key, "top_image")) {
            top_image.assign(token());
        } else if (misc.equal_nocase(key, "bot_image")) {
            bot_image.assign(token());
        } else if (misc.equal_nocase(key, "image_text1") || misc.equal_nocase(key, "image_text2")) {
            const char* line = file.get_rest_of_line();
            // Character 10 of the key is its digit, 1 or 2. The key may be repeated, and each
            // repeat adds a line to the same text.
            add_line(key[10] == '1' ? image_text1 : image_text2, line ? line : "", "empty_line");
        } else if (misc.equal_nocase(key, "image_offset")) {
            image_offset = i16(number());
        } else if (misc.equal_nocase(key, "model_name")) {
            model_name.assign(token());
        } else if (misc.equal_nocase(key, "anim_code")) {
            anim_code.assign(token());
        } else if (misc.equal_nocase(key, "action_name")) {
            const char* name = token();
            // The action is kept as its index in the name table, whose null entries are passed
            // over. An unknown name leaves the index as it was, and index 0 counts as no action
            // when the run is set up.
            for (i32 i = 0; i < PERSON_ACTION_COUNT; ++i)
                if (person_action_names[i] && misc.equal_nocase(person_action_names[i], name)) {
                    action_index = i16(i);
                    break;
                }
        } else if (misc.equal_nocase(key, "camera_z")) {
            camera_z = float(number());
        } else if (misc.equal_nocase(key, "scroller_image")) {
            scroller_image.assign(token());
        } else if (misc.equal_nocase(key, "scroller_image_offset")) {
            scroller_image_offset = i16(number());
        } else if (misc.equal_nocase(key, "scroller_text")) {
            const char* line = file.get_rest_of_line();
            add_line(scroller_text, line ? line : "", "<empty_line>");
        } else if (misc.equal_nocase(key, "scroller_text_width")) {
            scroller_text_width = i16(number());
        } else if (misc.equal_nocase(key, "scroller_text_height")) {
            scroller_text_height = i16(number());
        } else if (misc.equal_nocase(key, "scroller_text_offset")) {
            scroller_text_offset = i16(number());
        } else if (misc.equal_nocase(key, "start_time")) {
            start_time = u32(number());
        } else if (misc.equal_nocase(key, "delay_time")) {
            const u32 delay = u32(number());
            // From the second stage on, the delay counts from the start of the stage before, which
            // is fully read by now: a start of 20000 and a delay of 8000 give 28000. The first
            // stage adds the delay to its own start time. The member needs "this" because the
            // lambda above has the same name.
            start_time = (this->number > 1 && previous ? previous->start_time : start_time) + delay;
        }
        // Any other key is skipped; its value is read as the next key.
    }
}

// Appends an empty stage and numbers it from 1. The table grows by four places when full and only
// the pointers move, so a stage keeps its address until free.
CreditsStage* CreditsScript::add_stage() {
    if (count == capacity) {
        const i32 grown = capacity + kGrowBy;
        auto** bigger = static_cast<CreditsStage**>(MEM_ALLOC_ZERO(i32(sizeof(CreditsStage*)) * grown));
        for (i32 i = 0; i < count; ++i) bigger[i] = stages[i];
        if (stages) MEM_DEL(stages);
        stages = bigger;
        capacity = grown;
    }
    CreditsStage* s = mem_new<CreditsStage>();
    s->number = i16(count + 1);
    stages[count++] = s;
    return s;
}

// Replaces whatever was read before. The word StageInfo only adds a stage; the block that follows
// it is then read into the newest one, with its forerunner passed along for delay_time.
void CreditsScript::parse(FileTxt& file, const char* name) {
    free();
    for (char* word = file.get_token(); word; word = file.get_token()) {
        if (misc.equal_nocase(word, "StageInfo")) {
            add_stage();
        } else if (count == 0) {
            // Keys before the first stage would have no stage to go into.
            error.fatal("%s is damaged: it must begin with StageInfo, not \"%s\".", name, word);
            return;
        }
        CreditsStage* s = stages[count - 1];
        s->parse_block(file, count > 1 ? stages[count - 2] : nullptr);
    }
}

// Leaves the script empty but usable, so it may be called again, as the destructor does after
// deinit, and parse can fill it anew.
void CreditsScript::free() {
    for (i32 i = 0; i < count; ++i) mem_delete(stages[i]);
    if (stages) MEM_DEL(stages);
    stages = nullptr;
    count = 0;
    capacity = 0;
}

// ---- a stage while it plays -----------------------------------------------------------------------------------

void CreditsStageRun::init(const CreditsStage* s) {
    stage = s;
    state = 0;
    x = y = text_x = text_y = image_x = image_y = 0;
    box_alpha = image_alpha = 0;
    // The script's start times count from the moment the credits start. The state clock begins at
    // the same future moment, so nothing has elapsed for it yet.
    start_moment = misc.get_time_ms() + s->start_time;
    state_moment = start_moment;
    // A stage without a model, or with one the resource does not know, keeps its scene, view and
    // actors null; free and render_view test for that.
    if (!has(s->model_name)) return;
    const i32 n = model_res.find_unique(s->model_name.c_str(), 0);
    ModelUnique* unique = model_res.unique(n);
    if (!unique) return;
    scene = mem_new<Scene>();
    staff_figure::FigureCamera camera;
    camera.height = s->camera_z;
    camera.heading = kModelHeading;
    camera.pitch = 0.0f;
    camera.distance = kModelDistance;
    staff_figure::make_view(*scene, view, actors, camera);
    staff_figure::light_scene(*scene, kModelHeading);
    staff_figure::Figure figure;
    figure.unique = unique;
    staff_figure::build(*scene, *actors, figure, false, body, head);
    // A named action plays instead of the figure's idle, looping.
    if (body && body->anim && s->action_index > 0) {
        const char* anim = get_action_anim_name(s->action_index, ACTION_KIND_PERSON_B, body, body->anim);
        if (anim) body->play_animation(body->anim, anim, body->clock_now(), kLoopAnimation, 0, 0.0f);
    }
    // The model stands in the picture of the panel at rest.
    const u8 saved_state = state;
    // The viewport is set once and does not follow the panel, so the layout is worked out as if in
    // state 3, where the panel is at rest. On a 1024 by 768 screen with no offset the panel stands
    // at 308, 178 and the viewport runs from 327, 196 to 694, 499.
    state = 3;
    update_layout(state_moment);
    state = saved_state;
    view->set_viewport(&screen_surface, &depth_surface, x + kPictureX1, y + kPictureY1, x + kPictureX2, y + kPictureY2);
}

// Takes the figure out of the scene and the actor list while both still exist, then deletes the
// list, the view and the scene. The struct has no destructor, so this has to run before the array
// of runs is deleted. The cleared pointers make a second call harmless.
void CreditsStageRun::free() {
    if (scene && actors) staff_figure::drop(*scene, *actors, body, head);
    body = head = nullptr;
    if (actors) mem_delete(actors);
    actors = nullptr;
    if (view) {
        view->free();
        mem_delete(view);
    }
    view = nullptr;
    if (scene) {
        scene->free();
        mem_delete(scene);
    }
    scene = nullptr;
}

// The new state is timed from now, not from when the old one was due to end, so a late frame
// delays the later states instead of shortening them.
void CreditsStageRun::next_state(u32 now) {
    if (state < kEnded) ++state;
    state_moment = now;
}

// Moves on by at most one state per call, then places everything for the state reached. The signed
// difference is what lets state 0 wait: at 1000 with a start at 5000 it is -4000, where an
// unsigned one would be huge and start the stage at once.
void CreditsStageRun::advance(u32 now) {
    if (state == 0) {
        if (i32(now - start_moment) > 0) next_state(now);
    } else if (state < kEnded && now - state_moment > kStateMs[state]) {
        next_state(now);
    }
    update_layout(now);
}

// Works out places and fades from the time alone, adding nothing up from frame to frame, so the
// frame rate does not change the motion. The panel follows its state's clock. The scrollers follow
// the start moment over 15000 ms, which is also the sum of states 1 to 5.
void CreditsStageRun::update_layout(u32 now) {
    const i32 w = screen_w(), h = screen_h();
    if (has(stage->top_image)) {
        const float t = share(now - state_moment, kStateMs[state]);
        x = i16((w - kPanelWidth) / 2 + stage->image_offset);
        const i32 rest = (h - kPanelHeight) / 2;
        y = i16(rest);
        box_alpha = image_alpha = 0;
        switch (state) {
        case 1:
            // Rises from the bottom row to the resting place: with a height of 768 that is from
            // 767 to 178, and 472 halfway.
            y = i16(float(h - 1) + float(rest - (h - 1)) * t);
            box_alpha = 255;
            break;
        case 2: box_alpha = u8((1.0f - t) * 255.0f); break;
        case 4: image_alpha = u8(t * 255.0f); break;
        case 5:
            // Leaves until the whole panel is above the screen: from 178 to -412, and -117
            // halfway.
            y = i16(float(rest) + float(-kPanelHeight - rest) * t);
            image_alpha = 255;
            break;
        default: break;
        }
    }
    // Before the start moment the difference is a huge unsigned number: the
    // scrollers wait above the top edge.
    const float s = share(now - start_moment, kScrollMs);
    if (has(stage->scroller_text)) {
        text_x = i16((w - stage->scroller_text_width) / 2 + stage->scroller_text_offset);
        // Travels from just below the screen to just above it: with a height of 768 and a text 600
        // high it goes from 768 through 84 at half time to -600.
        text_y = i16(float(h) + float(-h - stage->scroller_text_height) * s);
    }
    if (has(stage->scroller_image) && credits_screen.pictures) {
        const BmpEntry* e = credits_screen.pictures->find_bitmap(stage->scroller_image.c_str());
        i32 bw = e ? e->width : 0, bh = e ? e->height : 0;
        // A bitmap with this flag has its sides swapped, so that centring and the distance to
        // travel use the size as shown.
        if (e && (e->rotate & 1)) std::swap(bw, bh);
        image_x = i16((w - bw) / 2 + stage->scroller_image_offset);
        image_y = i16(float(h) + float(-h - bh) * s);
    }
}

// The picture comes first, as the ground for the model, and the scrollers go over it. The panel's
// frame is left to disp_overlay, which puts it in front of them.
void CreditsStageRun::disp_background() {
    if (state < 1 || state > 5) return;
    BmpRes* set = credits_screen.pictures;
    credits_screen.touch_pictures();
    if (has(stage->bot_image))
        canvas.put_bitmap(i16(x + kPictureX1), i16(y + kPictureY1), stage->bot_image.c_str(), set, {});
    if (has(stage->scroller_image)) canvas.put_bitmap(image_x, image_y, stage->scroller_image.c_str(), set, {});
    if (has(stage->scroller_text))
        font_cc_large_font.center_paragraph(text_x, text_y, text_x + stage->scroller_text_width,
                                            text_y + stage->scroller_text_height, stage->scroller_text.c_str(), kWhite,
                                            {.gap = 2});
}

void CreditsStageRun::render_view() {
    // Only in states 2 to 4 is the panel at rest, where the fixed viewport matches its picture
    // area.
    if (state >= 2 && state <= 4 && view && view->is_valid()) view->render(0);
}

void CreditsStageRun::disp_overlay() {
    if (state < 1 || state > 5) return;
    BmpRes* set = credits_screen.pictures;
    credits_screen.touch_pictures();
    if (has(stage->bot_image)) {
        // The dark box hides the picture while the panel rises and thins out in state 2. In state
        // 4 the picture is drawn again in black with growing alpha, which darkens the model along
        // with it. At rest both alphas are 0 and neither is drawn.
        if (box_alpha)
            canvas.put_texture(i16(x + kPictureX1), i16(y + kPictureY1), i16(x + kPictureX2), i16(y + kPictureY2),
                               nullptr, {.colour = (u32(box_alpha) << 24) | kDarkBox}, 3);
        if (image_alpha)
            canvas.put_bitmap(i16(x + kPictureX1), i16(y + kPictureY1), stage->bot_image.c_str(), set,
                              {.colour = u32(image_alpha) << 24, .modes = {2, 0, 0}});
    }
    if (has(stage->top_image)) {
        canvas.put_box(x, y, i16(x + kBoxRight), i16(y + kBoxBottom), stage->top_image.c_str(), set, kWhite, {}, 0);
        const ParagraphOptions text{.gap = 2, .upper = 0, .alignment = 2};
        // The title takes the strip above the picture area and the caption the one below it, which
        // ends at row 321 of the panel.
        font_cc_large_font.center_paragraph(x, y + 1, x + kBoxRight, y + 28, stage->image_text1.c_str(), kPanelText,
                                            text);
        font_cc_large_font.center_paragraph(x, y + 324, x + kBoxRight, y + 401, stage->image_text2.c_str(), kPanelText,
                                            text);
    }
}

// ---- the screen ------------------------------------------------------------------------------------------------

CreditsScreen::~CreditsScreen() { Frame2D::close(this); }

bool CreditsScreen::init() {
    pictures = &credits_screen_res[0];
    texture = nullptr;
    texture_used = 0;
    FileTxt file;
    file.open(kScriptName);
    script.parse(file, kScriptName);
    file.close();
    // Allocated once and zeroed; start has the city camera put here and stop hands it back.
    if (!saved_camera) saved_camera = static_cast<CameraParams*>(MEM_ALLOC_ZERO(sizeof(CameraParams)));
    return true;
}

// The script may go before the runs although they point into it, because a run's free does not
// read its stage.
bool CreditsScreen::deinit() {
    pictures = nullptr;
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    script.free();
    for (i32 i = 0; i < run_count; ++i) runs[i].free();
    if (runs) mem_delete_array(runs, run_count);
    runs = nullptr;
    run_count = 0;
    if (saved_camera) MEM_DEL(saved_camera);
    saved_camera = nullptr;
    return true;
}

// Loads the texture on first use and notes the time, which keeps process from releasing it while
// the credits are drawn.
void CreditsScreen::touch_pictures() {
    if (!texture) texture = texture_manager.load("Credits0", kTextureKind, false, false);
    texture_used = sys.last_tick_time;
}

bool CreditsScreen::detect(u8) {
    if (input_device.event_char != kEscape) return false;
    stop();
    return true;
}

bool CreditsScreen::disp(i32 pass) {
    if (pass != 1) return false;
    canvas.put_texture(0, 0, i16(screen_w() - 1), i16(screen_h() - 1), nullptr, {.colour = kOpaqueBlack}, 3);
    // The runs lie last stage first, so where two stages overlap the earlier one is drawn on top.
    for (i32 i = 0; i < run_count; ++i) runs[i].disp_background();
    return true;
}

void CreditsScreen::render_views() {
    if (!opened) return;
    if (!visible) {
        drawn = 0;
        return;
    }
    for (i32 i = 0; i < run_count; ++i) runs[i].render_view();
}

void CreditsScreen::draw_overlay(i32 pass) {
    if (!opened) return;
    if (!visible) {
        drawn = 0;
        return;
    }
    // The stages' overlays are drawn on whichever pass is asked for, the edges and faders below on
    // pass 1 only.
    for (i32 i = 0; i < run_count; ++i) runs[i].disp_overlay();
    if (pass != 1) return;
    const i16 w = i16(screen_w()), h = i16(screen_h());
    // The faders stop one pixel short of the right and bottom edges, so that last column and row
    // are painted black here.
    canvas.put_texture(i16(w - 1), 0, i16(w - 1), i16(h - 1), nullptr, {.colour = kOpaqueBlack}, 3);
    canvas.put_texture(0, i16(h - 1), i16(w - 2), i16(h - 1), nullptr, {.colour = kOpaqueBlack}, 3);
    touch_pictures();
    canvas.put_bitmap(0, 0, "FaderTop", pictures, {.right = i16(w - 2), .bottom = 99});
    canvas.put_bitmap(0, i16(h - 101), "FaderBot", pictures, {.right = i16(w - 2), .bottom = i16(h - 2)});
}

void CreditsScreen::process() {
    // Runs while the credits are hidden too, so the texture goes about ten seconds after its last
    // use.
    if (texture && sys.last_tick_time - texture_used > kReleaseAfterMs) {
        texture_manager.release(texture);
        texture = nullptr;
    }
    if (!visible) return;
    const u32 now = misc.get_time_ms();
    bool all_ended = true;
    for (i32 i = 0; i < run_count; ++i) {
        runs[i].advance(now);
        all_ended = all_ended && runs[i].state == CreditsStageRun::kEnded;
    }
    // Waits until the loop is over because stop deletes the runs. With no stages at all the flag
    // stays true and the credits close at once.
    if (all_ended) stop();
}

// Takes the screen over from the city view: its input is switched off, its camera turned away and
// the cursor hidden, all of which stop puts back. The animation sets named by the stages are added
// before the runs are built, since a run's init already starts its figure's action.
void CreditsScreen::start() {
    visible = 1;
    drawn = 0;
    city_view.input_enabled = 0;
    turn_camera_away(saved_camera);
    for (i32 n = script.count - 1; n >= 0; --n) {
        const CreditsStage* s = script.stage(n);
        if (!has(s->anim_code)) continue;
        i16 record = 0, index = 0;
        if (AnimDef* set = animation_res.find(s->anim_code.c_str(), &record, &index, 1))
            game.add_animated_model(kAnimatedMode, set);
    }
    if (runs) mem_delete_array(runs, run_count);
    run_count = 0;
    runs = script.count > 0 ? mem_new_array<CreditsStageRun>(script.count) : nullptr;
    // The runs hold the stages last first.
    for (i32 n = script.count - 1; n >= 0; --n) runs[run_count++].init(script.stage(n));
    input_device.hide_cursor();
}

// Serves both Escape and the natural end. It brings the main menu back, undoes what start did and
// deletes the runs, but keeps the script, so start can play it again without reading the file.
void CreditsScreen::stop() {
    visible = 0;
    drawn = 0;
    main_menu.load_pictures();
    main_menu.show();
    city_view.input_enabled = 1;
    sys.resume();
    if (city_view.view && saved_camera) city_view.view->set_camera(saved_camera);
    for (i32 n = script.count - 1; n >= 0; --n) {
        const CreditsStage* s = script.stage(n);
        if (!has(s->anim_code) || animation_res.find_record(s->anim_code.c_str()) == 0) continue;
        i16 record = 0, index = 0;
        if (AnimDef* set = animation_res.find(s->anim_code.c_str(), &record, &index, 0))
            game.remove_animated_model(kAnimatedMode, set, 0);
    }
    // Each run gives up its scene before the array goes; the null pointer and zero count then
    // leave the drawing loops nothing to visit.
    for (i32 i = 0; i < run_count; ++i) runs[i].free();
    if (runs) mem_delete_array(runs, run_count);
    runs = nullptr;
    run_count = 0;
    input_device.show_cursor();
}
