/*
 * Shows hover help: it reads a help file into a table of coded entries and draws a title box, and
 * at the fuller setting a text box, beside the mouse. Within a frame set_help or set_custom_help
 * records the element under the mouse, then disp asks hover_state whether the mouse has rested
 * long enough and draws what was recorded. The record lives in code, custom_title and area, and
 * the text pass of disp wipes the first two, so registration must come before the drawing passes
 * and the text pass must come last. Entry texts share one buffer and are reached by offset.
 */
#include "engine/app/help_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/text_file.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"

namespace {

// Writes up to max_length characters and then a terminator, so dst needs max_length + 1 bytes; a
// null src gives an empty string. With a limit of 8, a 10-character code keeps its first 8.
void copy_cut(char* dst, const char* src, i32 max_length) {
    i32 n = 0;
    if (src)
        while (n < max_length && src[n]) {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = 0;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

HelpSystem::HelpSystem() = default;

HelpSystem::~HelpSystem() { release(); }

void HelpSystem::allocate_entries() {
    if (entries) return;
    entries = static_cast<HelpEntry*>(mem.alloc_zero(i32(sizeof(HelpEntry)) * MAX_ENTRIES, "Help.cpp", __LINE__));
}

void HelpSystem::load(const char* file_name) {
    if (loaded) return;
    allocate_entries();
    char path[300];
    std::snprintf(path, sizeof(path), "RESOURCE\\%s", file_name ? file_name : "");
    parse(path);
    // Set however many entries parse found, so a file without entries is not read again until
    // release clears the flag.
    loaded = 1;
}

void HelpSystem::release() {
    // Freed whether or not a load completed, so a parse on its own leaks nothing.
    if (entries) MEM_DEL(entries);
    if (texts) MEM_DEL(texts);
    entries = nullptr;
    texts = nullptr;
    // The zero size makes the next parse allocate a buffer again rather than trust the old
    // capacity.
    texts_size = 0;
    entry_count = 0;
    first_coded = 0;
    coded_end = 0;
    loaded = 0;
}

// Each turn of the loop takes a code line, a title line and a text paragraph, fills one table slot
// and appends the text at `used`. A second call refills the table from slot 0 and keeps the buffer
// unless the new file is larger.
void HelpSystem::parse(const char* path) {
    allocate_entries();
    FileTxt file;
    file.open(path);
    if (texts_size < u32(file.size)) {
        texts = static_cast<char*>(MEM_RESIZE(texts, file.size));
        texts_size = u32(file.size);
    }
    entry_count = 0;
    first_coded = -1;
    coded_end = 0;
    u32 used = 0;
    // Entries past the table's end are not read.
    while (entry_count < MAX_ENTRIES) {
        char* token = file.get_token(true);
        if (!token) break;
        // Every entry consumes at least its code token, which is not stored,
        // so the texts fit in a buffer of the file's length; the check guards
        // that reasoning rather than relying on it.
        if (used >= texts_size) break;
        HelpEntry& entry = entries[entry_count];
        if (is_letter(token[0])) {
            copy_cut(entry.code, token, CODE_LENGTH);
            // first_coded and coded_end bracket the slots that carry a code, which is the range
            // find scans: codes in slots 3 and 7 give 3 and 8.
            if (first_coded < 0) first_coded = entry_count;
            coded_end = i16(entry_count + 1);
        } else {
            entry.code[0] = 0;
        }
        file.next_line();
        file.read_line(entry.title, ENTRY_TITLE_LENGTH);
        misc.collapse_spaces(entry.title, -1);
        char* text = texts + used;
        file.read_paragraph(text, i32(texts_size - used));
        misc.collapse_spaces(text, -1);
        // Measured after the spaces are collapsed, so the next text follows directly: texts of 10
        // and 20 characters start at offsets 0 and 11. Only the stored text_length is capped at
        // 65535; `used` advances by the full length.
        u32 length = u32(std::strlen(text)) + 1;
        entry.text_offset = used;
        entry.text_length = u16(std::min<u32>(length, 0xFFFF));
        used += length;
        file.next_line();
        ++entry_count;
    }
    if (first_coded < 0) first_coded = 0;
    file.close();
}

bool HelpSystem::mouse_in(i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3) const {
    if (x3 == -1) return input_device.is_mouse_in_area(x1, y1, x2, y2) != 0;
    return input_device.cursor_in_triangle(x1, y1, x2, y2, x3, y3) != 0;
}

// hover_state compares these six values with the previous ones, so moving to an element with other
// coordinates restarts the delay.
void HelpSystem::store_area(i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3) {
    area[0] = i16(x1);
    area[1] = i16(y1);
    area[2] = i16(x2);
    area[3] = i16(y2);
    area[4] = i16(x3);
    area[5] = i16(y3);
}

i32 HelpSystem::set_help(i32 x1, i32 y1, i32 x2, i32 y2, const char* help_code, i32 x3, i32 y3) {
    if (!mouse_in(x1, y1, x2, y2, x3, y3)) return 0;
    // Leaves custom_title alone; disp turns to it only when this code is not in the table.
    copy_cut(code, help_code, CODE_LENGTH);
    store_area(x1, y1, x2, y2, x3, y3);
    // The anchor is the middle of the rectangle, or of the triangle's bounding box: (10, 20)-(110,
    // 60) gives (60, 40).
    if (x3 == -1) {
        anchor_x = i16((x1 + x2) / 2);
        anchor_y = i16((y1 + y2) / 2);
    } else {
        anchor_x = i16((std::min({x1, x2, x3}) + std::max({x1, x2, x3})) / 2);
        anchor_y = i16((std::min({y1, y2, y3}) + std::max({y1, y2, y3})) / 2);
    }
    return 1;
}

i32 HelpSystem::set_custom_help(i32 x1, i32 y1, i32 x2, i32 y2, const char* title, const char* text, i32 x3, i32 y3) {
    if (!mouse_in(x1, y1, x2, y2, x3, y3)) return 0;
    // With no code, find returns null and disp goes on to the custom title. A null or empty title
    // therefore registers nothing.
    code[0] = 0;
    store_area(x1, y1, x2, y2, x3, y3);
    copy_cut(custom_title, title, CUSTOM_TITLE_LENGTH);
    copy_cut(custom_text, text, CUSTOM_TEXT_LENGTH);
    return 1;
}

// Restarts the timer whenever the rest is broken. Over an element, rest means the same area and no
// left or right button, so small movements inside it are allowed; elsewhere the pointer itself
// must stay still. With setting 2, 300 ms of rest gives level 1 and 800 ms level 2; another
// nonzero setting stays at level 1.
bool HelpSystem::hover_state() {
    u8 setting = game_config.context_help;
    if (setting == 0) return false;
    bool registered = code[0] || custom_title[0];
    bool resting;
    if (!registered)
        resting = input_device.x == rest_x && input_device.y == rest_y;
    else
        resting = std::memcmp(area, prev_area, sizeof(area)) == 0 && !input_device.left && !input_device.right;
    u32 now = misc.get_time_ms();
    if (!resting) {
        std::memcpy(prev_area, area, sizeof(area));
        rest_x = i16(input_device.x);
        rest_y = i16(input_device.y);
        rest_since = now;
        level = 0;
        return false;
    }
    u32 rested = now - rest_since;
    if (rested >= TEXT_DELAY_MS && setting == 2) {
        level = 2;
        return true;
    }
    if (rested >= TITLE_DELAY_MS) {
        level = 1;
        return true;
    }
    level = 0;
    return false;
}

// Slots without a code inside the scanned range hold an empty string and cannot match, as an empty
// help_code is turned away first. Of duplicate codes the first in the file wins.
HelpEntry* HelpSystem::find(const char* help_code) {
    if (!help_code || !help_code[0] || !entries) return nullptr;
    i32 end = std::min<i32>(coded_end, entry_count);
    for (i32 i = std::max<i32>(first_coded, 0); i < end; ++i) {
        HelpEntry& entry = entries[i];
        if (entry.code[0] == help_code[0] && std::strcmp(entry.code, help_code) == 0) return &entry;
    }
    return nullptr;
}

// The pointer leads into the shared buffer, so it is good only until the next parse or release.
// The fallback is an empty string, never null.
const char* HelpSystem::entry_text(const HelpEntry* entry) const {
    if (!entry || !texts || entry->text_offset >= texts_size) return "";
    return texts + entry->text_offset;
}

i32 HelpSystem::disp(i32 pass_flags) {
    if (!hover_state()) {
        if (pass_flags & PASS_TEXT) {
            code[0] = 0;
            custom_title[0] = 0;
        }
        return 0;
    }
    i32 result = 0;
    HelpEntry* entry = find(code);
    if (entry)
        result = draw_box(input_device.x, input_device.y, entry->title, entry_text(entry), pass_flags);
    else if (custom_title[0])
        result = draw_box(input_device.x, input_device.y, custom_title, custom_text, pass_flags);
    // Earlier passes leave the registration in place so that this one can still draw from it. The
    // text pass returns 1 once help is due, even if no box was drawn.
    if (pass_flags & PASS_TEXT) {
        code[0] = 0;
        custom_title[0] = 0;
        return 1;
    }
    return result;
}

i32 HelpSystem::draw_box(i32 x, i32 y, const char* title, const char* text, i32 pass_flags) {
    // A pass with the picture bit draws nothing unless all three bits are set: 1 and 3 return
    // here, 7 draws fill and text together.
    if ((pass_flags & PASS_PICTURES) && pass_flags != PASS_ALL) return 0;
    if (game_config.context_help == 0) return 0;
    if (!title || !title[0]) return 0;

    Font2D& title_font = font_verdana_12_bold;
    Font2D& text_font = font_verdana_10;
    const i32 title_width = measure_box(title_font, title);
    // Two lines in a font 12 high make 2 * (12 + 4) + 5 = 37 rows.
    const i32 title_height = box_lines(title_font, title, title_width) * (title_font.font_height + 4) + 5;
    const bool has_text = text && text[0];
    const i32 text_width = has_text ? measure_box(text_font, text) : 0;
    const i32 text_height = has_text ? box_lines(text_font, text, text_width) * (text_font.font_height + 4) + 5 : 0;
    if (level == 0) return 0;

    HelpBoxLayout box = place_boxes({x, y, mouse_cursor.height, current_display_mode.width, current_display_mode.height,
                                     level, title_width, title_height, text_width, text_height});
    draw_one_box(title_font, title, box.x, box.title_y, box.title_width, box.title_height, kTitleFill, kTitleInk,
                 pass_flags);
    if (level == 2 && has_text)
        draw_one_box(text_font, text, box.x, box.text_y, box.text_width, box.text_height, kTextFill, kTextInk,
                     pass_flags);
    return 1;
}

// The box's width: the text's width wrapped at the widest a box may be,
// plus the insets on both sides.
i32 HelpSystem::measure_box(Font2D& font, const char* text) {
    return font.text_width(text, -1, kWrapWidth, 0, 1.0f) + 2 * kInsetX;
}

// The lines the text takes laid out inside a box of that width.
i32 HelpSystem::box_lines(Font2D& font, const char* text, i32 box_width) {
    i32 total = 0, first = 0;
    // The span passed here equals the one draw_one_box gives put_paragraph, so the counted lines
    // match the drawn ones: a box 110 wide gives 99 both times.
    font.measure_lines(0, 0, box_width - 2 * kInsetX - 1, 0x7FFF, text, kLineGap, &total, &first, {});
    return total;
}

void HelpSystem::draw_one_box(Font2D& font, const char* text, i32 x, i32 y, i32 width, i32 height, u32 fill, u32 ink,
                              i32 pass_flags) {
    const i32 right = x + width - 1, bottom = y + height - 1;
    if (pass_flags & PASS_LINES)
        canvas.put_texture(i16(x), i16(y), i16(right), i16(bottom), nullptr, {.colour = fill}, 3);
    if (pass_flags & PASS_TEXT)
        font.put_paragraph(x + kInsetX, y + kInsetTop, right - kInsetX, bottom - kInsetBottom, text, ink,
                           {.gap = kLineGap, .modes = {1, 2, 0}});
}

HelpBoxLayout HelpSystem::place_boxes(const HelpBoxRequest& request) {
    const i32 mouse_x = request.mouse_x, mouse_y = request.mouse_y, cursor_height = request.cursor_height;
    const i32 screen_width = request.screen_width, screen_height = request.screen_height, level = request.level;
    i32 title_width = request.title_width, text_width = request.text_width;
    const i32 title_height = request.title_height, text_height = request.text_height;
    HelpBoxLayout box{};
    if (level == 2) title_width = text_width = std::max(title_width, text_width);
    box.title_width = title_width;
    box.title_height = title_height;
    box.text_width = text_width;
    box.text_height = text_height;
    box.x = mouse_x;
    box.title_y = mouse_y + cursor_height;
    box.text_y = box.title_y + title_height;
    // The text box's bottom decides at level 1 too, so the title does not jump when the text
    // appears. Going up, the order flips and the text sits above the title: mouse row 700, cursor
    // 32, title 21 and text 60 would end at 813 on a 768-row screen, so the title goes to 679 and
    // the text to 619.
    if (box.text_y + text_height > screen_height) {
        box.title_y = mouse_y - title_height;
        box.text_y = box.title_y - text_height;
    }
    // At level 2 both boxes have the title's width; below it only the title box shows.
    if (box.x + title_width > screen_width) box.x = screen_width - title_width;
    return box;
}
