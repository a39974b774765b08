// The tutorial's lesson runner: reading a lesson's steps, starting and
// advancing a lesson, and preparing and undoing what each lesson needs of
// the world.
#include "game/tutorial/tutorial.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/text_file.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"

namespace {

constexpr i32 kTextMax = TutorialStep::kTextSize - 1;
constexpr i32 kTagKeyMax = 9;
// The wall display the control bar's "wallNo" button selects.
constexpr u8 kWallsLow = 2;
constexpr i32 kCursorArrow = 8;
constexpr i16 kInventoryIngredient = 1;
constexpr i32 kLesson6Amount = 100;
// The window's text sits 41 pixels narrower than the window; each line
// takes the font's height and 2, the frame and buttons 55 more.
constexpr i32 kTextInset = 41, kLineGap = 2, kFrameHeight = 55;
// The game-speed level the control bar sets when lesson 4 ends.
constexpr i32 kLesson4Speed = 1;

enum TagKind : i32 { TAG_NONE = 0, TAG_MESSAGE = 1, TAG_POSITION = 2, TAG_DIMENSION = 3, TAG_HINT = 4 };

// The tag of a line starting with "[" and its content after the "]"; a
// line without both brackets is text.
TagKind read_tag(const char* line, const char** content) {
    *content = line;
    if (line[0] != '[') return TAG_NONE;
    const char* close = std::strchr(line + 1, ']');
    if (!close) return TAG_NONE;
    char key[kTagKeyMax + 1];
    const i32 n = std::min<i32>(i32(close - line - 1), kTagKeyMax);
    std::memcpy(key, line + 1, size_t(n));
    key[n] = 0;
    static constexpr struct {
        const char* key;
        TagKind kind;
    } kTags[] = {
        {"MESSAGE", TAG_MESSAGE}, {"POSITION", TAG_POSITION}, {"DIMENSION", TAG_DIMENSION}, {"HINT", TAG_HINT}};
    for (const auto& tag : kTags) {
        if (misc.equal_nocase(key, tag.key)) {
            *content = close + 1;
            return tag.kind;
        }
    }
    return TAG_NONE;
}

constexpr i32 kMaxNumber = 32767;

// One unsigned number ended by a comma, blank, newline, CR or the end of
// the text. A value that does not start with a digit or ends in another
// character is 0 and leaves the position where it was.
i32 read_number(const char** pos) {
    const char* p = *pos;
    i32 n = 0;
    while (n < Tutorial::kLineRoom && p[n] && p[n] != ',' && p[n] != ' ' && p[n] != '\n' && p[n] != '\r') ++n;
    if (n == 0 || p[0] < '0' || p[n - 1] > '9') return 0;
    // Screen positions and sizes: a larger figure is held at the largest a
    // screen could use, so that placing the window cannot overflow.
    const i32 value = std::min(misc.field_to_int(p, n), kMaxNumber);
    *pos = p[n] ? p + n + 1 : p + n;
    return value;
}

// Appends to the step's text without passing its last byte.
void append_text(char* text, const char* more) {
    const size_t used = std::strlen(text);
    if (used >= size_t(kTextMax)) return;
    std::strncat(text, more, size_t(kTextMax) - used);
}

// The window's height for a text laid out within the width.
i32 measured_height(const char* text, i32 width) {
    Font2D& font = font_verdana_12;
    i32 lines = 0;
    if (font.loaded && width - kTextInset > 0) {
        // Only measuring: a rectangle taller than any lesson's text.
        font.put_paragraph(0, 0, width - kTextInset - 1, 0x7FFF, text, 0, {.draw = 0});
        lines = Font2D::paragraph_lines;
    }
    return lines * (font.line_height + kLineGap) + kFrameHeight;
}

}  // namespace

// At exit only the steps go: the panels may be gone already.
Tutorial::~Tutorial() {
    if (steps) MEM_DEL(steps);
}

void Tutorial::clear() {
    steps = nullptr;
    step_count = 0;
    step_index = 0;
    lesson = 0;
    finished = 0;
    capacity = 0;
}

void Tutorial::lesson_file_name(i32 n, char out[32]) {
    std::snprintf(out, 32, "TUTORIAL\\tut%d%d.res", (n / 10) % 10, n % 10);
}

void Tutorial::read_steps(const char* text, i32 length, const char* name, TutorialSteps& out) {
    FileTxt file;
    if (file.open_mem(text, length)) read_steps(file, name, out);
    file.close();
}

void Tutorial::read_steps(FileTxt& file, const char* name, TutorialSteps& out) {
    if (out.steps) MEM_DEL(out.steps);
    out.count = 0;
    out.capacity = kFirstBlock;
    out.steps = static_cast<TutorialStep*>(MEM_ALLOC_ZERO(i32(sizeof(TutorialStep)) * out.capacity));
    char line[kLineRoom + 1];
    bool collecting = false;
    for (bool more = true; more;) {
        more = file.read_line(line, kLineRoom) != nullptr;
        const char* content;
        const TagKind kind = read_tag(line, &content);
        TutorialStep* step = out.count > 0 ? &out.steps[out.count - 1] : nullptr;
        if (kind == TAG_MESSAGE) {
            if (out.count >= kMaxSteps) error.fatal("%s: a lesson has at most %d steps.", name, kMaxSteps);
            if (out.count >= out.capacity) {
                out.capacity += kGrowBy;
                out.steps = static_cast<TutorialStep*>(MEM_RESIZE(out.steps, i32(sizeof(TutorialStep)) * out.capacity));
            }
            step = &out.steps[out.count++];
            std::memset(step, 0, sizeof(TutorialStep));
            std::strncpy(step->text, content, size_t(kTextMax));
            misc.collapse_spaces(step->text, -1);
            collecting = true;
        } else if (kind == TAG_NONE) {
            if (collecting && step) {
                append_text(step->text, "\n\n");
                append_text(step->text, line);
            }
        } else if (!step) {
            // A tag before the first message has no step to go to.
        } else if (kind == TAG_POSITION) {
            step->x = read_number(&content);
            step->y = read_number(&content);
            collecting = false;
        } else if (kind == TAG_DIMENSION) {
            step->width = read_number(&content);
            // The text's height, but never below the file's: steps that
            // share a place keep one size, so Next stays under the player's
            // cursor from one step to the next instead of moving up with a
            // shorter text.
            step->height = read_number(&content);
            step->height = std::max(step->height, measured_height(step->text, step->width));
        } else {
            for (i32& hint : step->hint) hint = read_number(&content);
        }
    }
}

void Tutorial::load_steps() {
    char name[32];
    lesson_file_name(lesson, name);
    FileTxt file;
    // A missing lesson file is fatal in the file layer.
    if (!file.open(name)) return;
    TutorialSteps read;
    read.steps = steps;
    steps = nullptr;
    read_steps(file, name, read);
    file.close();
    steps = read.steps;
    step_count = i8(read.count);
    capacity = read.capacity;
    step_index = 0;
}

TutorialStep* Tutorial::current_step_record() const {
    if (!steps || step_index < 0 || step_index >= step_count) return nullptr;
    return &steps[step_index];
}

void Tutorial::place_rect(const TutorialStep& step, i32 w, i32 h, i32 out[4]) {
    out[0] = step.x < (kReferenceWidth - step.width) / 2 ? step.x : step.x + w - (kReferenceWidth + 1);
    out[1] = step.y < (kReferenceHeight - step.height) / 2 ? step.y : step.y + h - (kReferenceHeight + 1);
    out[2] = step.width;
    out[3] = step.height;
}

void Tutorial::place_window() {
    const TutorialStep* step = current_step_record();
    if (!step) return;
    i32 rect[4];
    place_rect(*step, current_display_mode.width, current_display_mode.height, rect);
    panels().tutorial_place(rect[0], rect[1], rect[2], rect[3]);
}

bool Tutorial::start(i32 n) {
    // Any other number would name a lesson file that is not there.
    if (n < 1 || n > kLessons) return false;
    close();
    lesson = i8(n);
    panels().enable_save(false);
    finished = 0;
    sys.pause();
    load_steps();
    sys.pause();
    place_window();
    set_up_lesson();
    if (lesson) panels().tutorial_step_begun(false);
    return lesson != 0;
}

void Tutorial::next_step() {
    if (step_count == 0 || step_index >= step_count - 1) return;
    ++step_index;
    place_window();
    if (step_count == step_index + 1) mark_finished();
    panels().tutorial_step_begun(true);
}

void Tutorial::close() {
    sound_man.stop_voice();
    step_count = 0;
    step_index = 0;
    lesson = 0;
    stop();
}

void Tutorial::stop() {
    if (steps) MEM_DEL(steps);
    steps = nullptr;
    capacity = 0;
    panels().enable_save(true);
}

void Tutorial::quit_lesson() {
    panels().tutorial_reset();
    mark_finished();
    clean_up_lesson();
    close();
}

void Tutorial::go_to_restaurant(const char* name) {
    const i32 name_id = restaurant_name_res.find(name);
    if (!name_id) return;
    for (i32 i = 1; i <= firm_array.count(); ++i) {
        Firm* firm = firm_array.get(i);
        if (!firm || firm->rest_name_id != name_id) continue;
        city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
        mouse_cursor.set_shape(kCursorArrow);
        city_view.stop_follow(false);
        city_view.focus_on_occupier(firm, true, false);
        return;
    }
}

i16 Tutorial::lesson6_chef() const {
    Firm* firm = city_view.current_firm();
    if (!firm) return 0;
    const i32 staff = staff_res.find_by_name(i16(unit_name_res.find_name(kLesson6ChefFirst)),
                                             i16(unit_name_res.find_name(kLesson6ChefLast)));
    if (!staff) return 0;
    for (i32 i = firm->unit_count(); i >= 1; --i) {
        Unit* unit = unit_array.get(firm->get_unit_id(i));
        UnitChef* chef = unit ? unit->as_chef() : nullptr;
        if (chef && chef->staff_id == staff) return i16(chef->id);
    }
    return 0;
}

void Tutorial::set_up_lesson() {
    switch (lesson) {
    case 1: city_view.wall_display = kWallsLow; break;
    case 2:
    case 3:
    case 4:
    case 7: go_to_restaurant(kTutorialRestaurant); break;
    case 6:
        go_to_restaurant(kLesson6Restaurant);
        if (Unit* chef = unit_array.get(lesson6_chef())) {
            const i16 caper = ingred_res.find_ingredient(kLesson6Ingredient);
            if (caper) chef->add_inventory(kInventoryIngredient, caper, float(kLesson6Amount), kLesson6Amount, 100.0f);
        }
        break;
    case 8: go_to_restaurant(kLesson8Restaurant); break;
    case 11: {
        const char* value = campaign_var_list.get_value("Tut11ChefRecno", 0);
        const i32 record = value ? misc.field_to_int(value, i32(std::strlen(value))) : 0;
        Unit* unit = record > 0 && record <= 0x7FFF ? unit_array.get(record) : nullptr;
        UnitChef* chef = unit ? unit->as_chef() : nullptr;
        Firm* firm = chef ? chef->get_firm() : nullptr;
        if (!firm) {
            // Without its chef the lesson has nothing to show: it ends here
            // instead of reaching for a unit that is not there.
            quit_lesson();
            error.message("Lesson 11 needs its chef at work in a restaurant; the lesson ends.");
            return;
        }
        panels().tutorial_set_chef(i16(record));
        city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
        mouse_cursor.set_shape(kCursorArrow);
        city_view.stop_follow(false);
        city_view.focus_on_occupier(firm, true, false);
        break;
    }
    default: break;
    }
}

void Tutorial::clean_up_lesson() {
    switch (lesson) {
    case 4: panels().set_speed(kLesson4Speed, false); break;
    case 6:
        if (Unit* chef = unit_array.get(lesson6_chef())) chef->remove_all_inventory();
        game_config.first_campaign = 0;
        break;
    case 7:
        campaign_var_list.remove_by_name("Tut7StartTime");
        campaign_var_list.remove_by_name("Tut7EndTime");
        campaign_var_list.remove_by_name("Tut7Performer");
        break;
    case 10: campaign_var_list.remove_by_name("Tut10Supplier"); break;
    case 11: campaign_var_list.remove_by_name("Tut11ChefRecno"); break;
    default: break;
    }
}
