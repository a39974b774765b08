// The video tab of the options dialog: a cascade of presets (one detail
// level sets the general controls and the levels of the interior and city
// groups, each group level sets its own controls; touching a lower control
// turns the levels above it to custom), the resolution and windowed mode,
// brightness and draw distance. Applying writes every field, resets the
// device when anti-aliasing, the windowed flag or the resolution changed,
// and after a new resolution rebuilds every panel for the new screen.
#include <initializer_list>
#include <iterator>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/canvas.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/option_texts.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/panel_layout.h"
#include "interface/panel_set.h"

namespace {

// Text in the colour given (the fonts' glyphs are tinted, not replaced).
constexpr DrawModes kTint = {2, 0, 0};

using VideoTab = GameOptionEX::VideoTab;

constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr i32 kListWidth = 126, kRowHeight = 14;
// Draw distance runs from 7000 to 20000, the span being added to the minimum. The slider setter
// and apply both use these two values, so the two conversions stay inverse to each other.
constexpr i32 kMinDrawDistance = 7000, kDrawDistanceSpan = 13000;
// Slider positions run from 0 to 99, so a fraction of the range is the position divided by 99, not
// by 100.
constexpr i32 kSliderTop = 99;
// Levels 0 to 3 index the preset tables. Any other level, such as the fifth entry of the level
// boxes (index 4), counts as custom and takes its values from the configuration.
constexpr i32 kPresetRows = 4;
constexpr i32 kTextOn = 72, kTextOff = 73;

// One row per detail level: the two group levels, the filter and
// anti-aliasing entries, switch 4/5 and the draw distance.
struct DetailRow {
    // These are entry indices, not device values: filter 3 means the fourth filter entry, which
    // apply turns into 8x anisotropy. An adapter may offer fewer entries, so they go through
    // select_within.
    i32 group1, group2, filter, antialias;
    bool video_switch;
    i32 draw_distance;
};
constexpr DetailRow kDetailRows[kPresetRows] = {
    {0, 0, 0, 0, false, 10000},
    {1, 1, 1, 0, true, 12000},
    {2, 2, 2, 1, true, 15000},
    {3, 3, 3, 2, true, 20000},
};
struct Group1Row {
    i32 interior_option;
    bool interior_switch;
    i32 interior_quality;
};
constexpr Group1Row kGroup1Rows[kPresetRows] = {{0, false, 0}, {1, true, 1}, {2, true, 2}, {3, true, 3}};
struct Group2Row {
    i32 city_option_a, city_switch, city_option_b, city_quality;
};
constexpr Group2Row kGroup2Rows[kPresetRows] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 1, 2, 2}, {3, 1, 2, 3}};

// The resolution presets the box may offer, with their entry texts (a
// table text number, or the size written out).
struct ResolutionRow {
    // The preset number is the key for get_display_mode and is what the resolution box stores as
    // an entry's value.
    i16 preset;
    // Zero means there is no table text and the literal is used instead.
    i32 text;
    const char* literal;
};
constexpr ResolutionRow kResolutionRows[] = {
    {2, 82, nullptr},     {3, 83, nullptr},     {4, 84, nullptr},      {5, 0, "1366 x 768"},
    {6, 0, "1200 x 900"}, {7, 0, "1600 x 900"}, {8, 0, "1920 x 1080"},
};
// The order here is the order of the entries in the box, and the first one listed is the fallback
// when the current size is not offered.
constexpr i16 kWindowedPresets[] = {2, 6, 3};
constexpr i16 kFullScreenPresets[] = {2, 5, 7, 4, 8};
// Size of the buffer in fill_resolution_box. It must not be smaller than the longer candidate
// list, now five, or the last sizes would be dropped.
constexpr i32 kMaxResolutions = 8;

const char* resolution_text(i16 preset) {
    for (const ResolutionRow& r : kResolutionRows)
        if (r.preset == preset) return r.text ? option_text(r.text) : r.literal;
    return "";
}

// The entries of each box (text numbers) and, for the capped ones, how
// many the adapter allows.
struct BoxRow {
    // Slots past the count are zero and are not text numbers to show, so entry_count must not
    // return more than the row's count.
    i32 texts[5];
    i32 count;
    i16 top;    // relative to the panel
    i32 label;  // row label text, level with the box
};
// Indexed by box number, so the rows must keep the order of the tab's box constants.
constexpr BoxRow kBoxRows[VideoTab::kBoxCount] = {
    {{65, 66, 67, 68, 77}, 5, 109, 78},  // detail level
    {{65, 66, 67, 68, 77}, 5, 265, 79},  // interior detail
    {{65, 66, 67, 68, 77}, 5, 290, 80},  // city detail
    {{7, 56, 69, 70, 71}, 5, 315, 5},    // texture filter
    {{73, 74, 75, 76}, 4, 340, 49},      // anti-aliasing
    {{73, 65, 66, 67}, 4, 449, 62},      // interior shadows
    {{65, 66, 67, 68}, 4, 554, 51},      // city shadows
    {{73, 72}, 2, 579, 64},              // street lights
    {{65, 66, 67}, 3, 604, 52},          // city effects
    {{73, 65, 66, 67, 68}, 5, 500, 11},  // interior texture quality
    {{73, 65, 66, 67, 68}, 5, 629, 11},  // city texture quality
    {{}, 0, 134, 81},                    // resolution
};

i32 smaller(i32 a, i32 b) { return a < b ? a : b; }
// The cap is the highest usable level, and level 0 adds one entry: cap 2 with 4 entries gives 3,
// levels 0 to 2. A cap of zero or less sets no limit and gives all the entries.
i32 capped(i32 cap, i32 most) { return cap <= 0 ? most : smaller(most, cap + 1); }

// How many entries a box offers on this adapter.
i32 entry_count(i32 box) {
    const GameConfig& c = game_config;
    switch (box) {
    // Entry i stands for an anisotropy of 1, 2, 4, 8 or 16, so the count stops at the last one
    // within the cap: a cap of 8 gives four entries, the highest being 8x. At least one entry
    // always remains.
    case VideoTab::FILTER: {
        const i32 cap = c.device_max_anisotropy;
        return cap <= 1 ? 1 : cap <= 2 ? 2 : cap <= 4 ? 3 : cap <= 8 ? 4 : 5;
    }
    case VideoTab::ANTIALIAS: {
        const i32 cap = c.multisample_levels;
        return cap < 1 ? 1 : cap > 4 ? 4 : cap;
    }
    case VideoTab::CITY_OPTION_A: return capped(c.texture_stage_class, 4);
    case VideoTab::CITY_OPTION_B: return capped(c.pixel_shader_class, 3);
    case VideoTab::INTERIOR_QUALITY:
    case VideoTab::CITY_QUALITY: return capped(c.quality_cap, 5);
    default: return kBoxRows[box].count;
    }
}

// The group headings.
struct LabelRow {
    i32 text, y;
};
constexpr LabelRow kHeadings[] = {{1, 82}, {53, 239}, {54, 423}, {55, 528}};
// The switches' and sliders' labels, each level with its control.
struct ControlLabel {
    // For a switch the index is that of the pair, so disp aligns the label with button 2 * index;
    // for a slider it is the slider's own index.
    i32 text;
    bool slider;  // else an on/off switch
    i32 index;    // the switch's row or the slider
};
constexpr ControlLabel kControlLabels[] = {{27, false, 0},
                                           {57, false, 1},
                                           {58, true, VideoTab::BRIGHTNESS},
                                           {60, false, 2},
                                           {3, true, VideoTab::DRAW_DISTANCE},
                                           {63, false, 3}};
constexpr i32 kHeadingLines[] = {95, 251, 435, 540};
// The first button of each pair (x + 350; the second at x + 389), by its row.
constexpr i32 kSwitchY[VideoTab::kSwitchCount] = {165, 190, 370, 480};

i32 panel_x() { return game_option_ex.left; }
i32 panel_y() { return game_option_ex.top; }

void reset_display() { sys.apply_video_config(1); }

}  // namespace

// Apply resets the display through this pointer, so another function can be put in its place. It
// is called without a null check and must always point to something.
void (*option_display_reset)() = reset_display;

// Creates every control at position 0,0; layout gives them their places. The entry counts are
// fixed here from the adapter caps in game_config, so those must be known before this runs.
void VideoTab::build() {
    create(2 * kSwitchCount, kBoxCount, 2);
    for (i32 i = 0; i < radio_count; ++i)
        radio_buttons[i].create(0, 0, &game_option_res, "RadioBG", "RadioON", "RadioH", nullptr, {});
    for (i32 b = 0; b < kBoxCount; ++b) {
        PopBox& box = boxes[b];
        box.list_width = kListWidth;
        box.row_height = kRowHeight;
        // The resolution entries depend on the adapter's modes and on the windowed switch, so
        // fill_resolution_box creates them, now and again whenever that switch changes.
        if (b == RESOLUTION) continue;
        const i32 n = entry_count(b);
        box.create_items(n);
        for (i32 i = 0; i < n; ++i) box.set_item_text(i, option_text(kBoxRows[b].texts[i]));
    }
    fill_resolution_box();
    sliders[BRIGHTNESS].create_custom(0, 0, 150, 20, 40, draw_option_slider, 0, 1, 1);
    sliders[BRIGHTNESS].set_range(0, kSliderTop, 50);
    sliders[DRAW_DISTANCE].create_custom(0, 0, 150, 20, 40, draw_option_slider, 0, 1, 1);
    sliders[DRAW_DISTANCE].set_range(0, kSliderTop, 24);
}

// Presets and stored settings may ask for more than the adapter offers, so the index is clamped to
// the box. With three filter entries, detail level 3 asks for entry 3 and gets entry 2. The box
// needs at least one entry, which entry_count ensures for every box passed here.
void VideoTab::select_within(i32 box, i32 i) {
    const i32 last = boxes[box].item_count - 1;
    boxes[box].select(i < 0 ? 0 : i > last ? last : i);
}

// Each pair has its "on" button at the even index and its "off" button right after it. Both are
// written together so that exactly one is down; switch_on reads just the even one.
void VideoTab::set_switch(i32 pair, bool on) {
    radio_buttons[2 * pair].down = u8(on);
    radio_buttons[2 * pair + 1].down = u8(!on);
}

bool VideoTab::switch_on(i32 pair) const { return radio_buttons[2 * pair].down != 0; }

void VideoTab::set_brightness_slider(float value) {
    const float v = value < 0.0f ? 0.0f : value > 2.0f ? 2.0f : value;
    sliders[BRIGHTNESS].set_value(i32(v / 2.0f * float(kSliderTop)));
}

// Clamps to 7000 to 20000, then scales onto 0 to 99 and drops the fraction. 12000 gives 5000 /
// 13000 * 99 = 38.07, position 38. One position is worth about 131 units of distance.
void VideoTab::set_draw_distance_slider(i32 distance) {
    const i32 d = distance < kMinDrawDistance                       ? kMinDrawDistance
                  : distance > kMinDrawDistance + kDrawDistanceSpan ? kMinDrawDistance + kDrawDistanceSpan
                                                                    : distance;
    sliders[DRAW_DISTANCE].set_value(i32(float(d - kMinDrawDistance) / float(kDrawDistanceSpan) * float(kSliderTop)));
}

// Top of the cascade: a preset level pushes its row down through both group setters and the
// general controls. A custom level refills them from the stored configuration instead, so choosing
// custom by hand brings back the stored values and drops unapplied edits to these controls.
void VideoTab::set_detail_level(i32 level) {
    const GameConfig& c = game_config;
    boxes[DETAIL].select(level);
    if (level >= 0 && level < kPresetRows) {
        const DetailRow& row = kDetailRows[level];
        set_group1_level(row.group1);
        set_group2_level(row.group2);
        select_within(FILTER, row.filter);
        select_within(ANTIALIAS, row.antialias);
        set_switch(VIDEO_SWITCH, row.video_switch);
        set_draw_distance_slider(row.draw_distance);
    } else {
        set_group1_level(c.video_option_c1);
        set_group2_level(c.video_option_c2);
        const u8 a = c.max_anisotropy;
        // Reverse of the table in apply: filter mode 1 is entry 0, and an anisotropy of 4, 8 or 16
        // is entry 2, 3 or 4. Anything else, 2 included, shows as entry 1.
        select_within(FILTER, c.texture_filter_mode == 1 ? 0 : a == 4 ? 2 : a == 8 ? 3 : a == 16 ? 4 : 1);
        select_within(ANTIALIAS, video_config.multisample_type ? video_config.multisample_quality : 0);
        set_switch(VIDEO_SWITCH, c.screen_glow != 0);
        set_draw_distance_slider(c.draw_distance);
    }
    // The resolution belongs to no preset. A negative index puts the box back to the size now in
    // video_config, so a size chosen but not yet applied is dropped when the detail level changes.
    select_resolution(-1);
}

// Sets the group's level and the three controls below it, from the preset row or, for custom, from
// the configuration. It leaves the detail level alone: detect turns that to custom itself, while
// set_detail_level has already chosen it.
void VideoTab::set_group1_level(i32 level) {
    const GameConfig& c = game_config;
    boxes[GROUP1].select(level);
    const bool row = level >= 0 && level < kPresetRows;
    select_within(INTERIOR_OPTION, row ? kGroup1Rows[level].interior_option : c.reflection_option);
    set_switch(INTERIOR_SWITCH, row ? kGroup1Rows[level].interior_switch : c.kind40_option != 0);
    select_within(INTERIOR_QUALITY, row ? kGroup1Rows[level].interior_quality : c.firm_detail);
}

void VideoTab::set_group2_level(i32 level) {
    const GameConfig& c = game_config;
    boxes[GROUP2].select(level);
    if (level >= 0 && level < kPresetRows) {
        const Group2Row& row = kGroup2Rows[level];
        select_within(CITY_OPTION_A, row.city_option_a);
        select_within(CITY_SWITCH, row.city_switch);
        select_within(CITY_OPTION_B, row.city_option_b);
        select_within(CITY_QUALITY, row.city_quality);
    } else {
        select_within(CITY_OPTION_A, c.water_option);
        // The configuration stores this switch as 2 for on and 0 for off, while the box has
        // entries 1 and 0; apply makes the opposite conversion.
        select_within(CITY_SWITCH, c.object_glow == 2 ? 1 : 0);
        select_within(CITY_OPTION_B, c.shader_detail);
        select_within(CITY_QUALITY, c.city_detail);
    }
}

// A negative index means the current size: its preset number is looked up among the entries'
// values. If it is not listed, the first entry is chosen, and apply then changes to that size.
// Turning windowed mode on at 1366 x 768 does this, as that preset is not among the windowed ones.
void VideoTab::select_resolution(i32 index) {
    PopBox& box = boxes[RESOLUTION];
    if (index < 0) {
        index = box.find_value(i16(sys3d.find_display_mode(video_config.width, video_config.height)));
        if (index < 0) index = 0;
    }
    box.select(index);
}

// Writes the preset numbers the adapter supports to the buffer, in candidate order, and returns
// how many. The candidates follow the windowed switch as it stands in the dialog, not the setting
// in force.
i32 VideoTab::list_resolutions(i16* out, i32 capacity) {
    const bool windowed = switch_on(WINDOWED);
    const i16* candidates = windowed ? kWindowedPresets : kFullScreenPresets;
    const i32 candidate_count = windowed ? i32(std::size(kWindowedPresets)) : i32(std::size(kFullScreenPresets));
    IDirect3D9* d3d = sys3d.d3d;
    i32 n = 0;
    // Without Direct3D there are no modes to ask about, and the box stays empty.
    if (!d3d) return 0;
    const UINT modes = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    for (i32 c = 0; c < candidate_count && n < capacity; ++c) {
        const DisplayMode* preset = get_display_mode(candidates[c]);
        // A preset number without a display mode gives null, which ends this loop at once and
        // skips the candidate.
        for (UINT m = 0; m < modes && preset; ++m) {
            D3DDISPLAYMODE mode{};
            if (d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, m, &mode) != D3D_OK) continue;
            if (i32(mode.Width) != preset->width || i32(mode.Height) != preset->height) continue;
            // A matching size is not enough: the mode must also yield a back buffer format of
            // known depth, otherwise the search goes on with the next mode.
            if (format_bits_per_pixel(sys3d.choose_back_buffer_format(0, mode.Format, false)) == 0) continue;
            out[n++] = candidates[c];
            // An adapter reports the same size once per refresh rate, so the search stops at the
            // first match to list each preset once.
            break;
        }
    }
    return n;
}

void VideoTab::fill_resolution_box() {
    i16 presets[kMaxResolutions];
    const i32 n = list_resolutions(presets, kMaxResolutions);
    PopBox& box = boxes[RESOLUTION];
    // Read before the entries are recreated so that the box's locked or unlocked state can be put
    // back afterwards.
    const u8 enabled = box.enabled;
    box.create_items(n);
    // A box the panel locked stays locked while its entries change.
    if (box.item_count == 0 || game_option_ex.mode == GameOptionEX::IN_GAME_MODE) box.enabled = enabled;
    for (i32 i = 0; i < n; ++i) {
        box.set_item_text(i, resolution_text(presets[i]));
        // The value carries the preset number because row positions differ between the windowed
        // and full-screen lists; select_resolution and apply both go by it.
        box.set_item_value(i, presets[i]);
    }
    select_resolution(-1);
}

// Fills the controls from the configuration. With a stored level of 0 to 3 the dependent controls
// show that preset's values, not the individually stored fields; those are read when a level is
// custom.
void VideoTab::load() {
    const GameConfig& c = game_config;
    set_detail_level(c.hardware_class);
    set_switch(FLY_CAMERA, c.camera_animation != 0);
    set_switch(WINDOWED, video_config.windowed != 0);
    set_brightness_slider(c.gamma_adjustment);
}

void VideoTab::on_show() {
    // Loading happens once, so hiding and showing the tab keeps choices not yet applied until the
    // flag is cleared.
    if (loaded) return;
    load();
    loaded = 1;
    // Has to follow load, which sets the windowed switch that decides which sizes are listed.
    fill_resolution_box();
}

// Positions are absolute screen coordinates derived from the panel's corner, so this must run
// again whenever the panel moves.
void VideoTab::layout() {
    const i32 x = panel_x(), y = panel_y();
    for (i32 p = 0; p < kSwitchCount; ++p) {
        radio_buttons[2 * p].move(i16(x + 350), i16(y + kSwitchY[p]), -1, -1, 0);
        radio_buttons[2 * p + 1].move(i16(x + 389), i16(y + kSwitchY[p]), -1, -1, 0);
    }
    for (i32 b = 0; b < kBoxCount; ++b)
        boxes[b].set_rect(i16(x + 310), i16(y + kBoxRows[b].top), i16(x + 459), i16(y + kBoxRows[b].top + 19));
    sliders[BRIGHTNESS].move(i16(x + 310), i16(y + 217), -1, -1);
    sliders[DRAW_DISTANCE].move(i16(x + 310), i16(y + 395), -1, -1);
}

// Returns 1 when a box or button took the click and 0 otherwise, even if a slider moved. Any
// change to a control covered by a preset turns the levels above it to custom; fly camera,
// windowed mode, brightness and resolution are in no preset and leave the levels alone.
i32 VideoTab::detect(i32 key) {
    // Open lists are tried before all the heads because a list lies over the boxes below it;
    // otherwise a click on an entry could reach a head underneath. Boxes go last to first, the
    // reverse of the drawing order, so the topmost one answers first.
    for (i32 flag : {PopBox::LIST, PopBox::HEAD})
        for (i32 b = kBoxCount - 1; b >= 0; --b) {
            PopBox& box = boxes[b];
            if (flag == PopBox::HEAD && b == RESOLUTION && !box.enabled)
                help_system.set_help(box.x1, box.y1, box.x2, box.y2, "OpSrnRes");
            // Remembered before detect, to tell a real change from a click that merely opens a
            // list or picks the same entry again. Without this test, choosing the current entry
            // would turn the presets to custom.
            const i32 before = box.selected;
            i32 chosen = -1;
            if (!box.detect(key, &chosen, flag)) continue;
            close_boxes(&box);
            if (chosen == -1 || chosen == before) return 1;
            switch (b) {
            case DETAIL: set_detail_level(chosen); break;
            case GROUP1:
                // The detail level becomes custom since its groups no longer follow its row; the
                // chosen group then refills its own controls.
                make_custom(DETAIL);
                set_group1_level(chosen);
                break;
            case GROUP2:
                make_custom(DETAIL);
                set_group2_level(chosen);
                break;
            case FILTER:
            case ANTIALIAS: make_custom(DETAIL); break;
            case INTERIOR_OPTION:
            case INTERIOR_QUALITY:
                make_custom(DETAIL);
                make_custom(GROUP1);
                break;
            case CITY_OPTION_A:
            case CITY_SWITCH:
            case CITY_OPTION_B:
            case CITY_QUALITY:
                make_custom(DETAIL);
                make_custom(GROUP2);
                break;
            case RESOLUTION: select_resolution(chosen); break;
            }
            return 1;
        }
    for (i32 i = radio_count - 1; i >= 0; --i) {
        if (!panel_clicked(radio_buttons[i], {.keep_down = 1})) continue;
        const i32 pair = i / 2;
        // Either button of a pair sets the whole pair: an even index means on, an odd one off.
        // Index 3 turns pair 1 off.
        set_switch(pair, i % 2 == 0);
        // Windowed and full-screen modes offer different presets, so the list is rebuilt and the
        // current size looked up again in it.
        if (pair == WINDOWED) fill_resolution_box();
        if (pair == VIDEO_SWITCH) make_custom(DETAIL);
        if (pair == INTERIOR_SWITCH) {
            make_custom(DETAIL);
            make_custom(GROUP1);
        }
        return 1;
    }
    const i32 distance = sliders[DRAW_DISTANCE].value;
    sliders[DRAW_DISTANCE].detect();
    // The slider's value is compared before and after, since moving it must turn the detail level
    // to custom. Brightness needs no such check.
    if (sliders[DRAW_DISTANCE].value != distance) make_custom(DETAIL);
    sliders[BRIGHTNESS].detect();
    // Reached when no box or button took the input: a press elsewhere on the panel closes any open
    // list.
    if (input_device.press_count_in_area(game_option_ex.left, game_option_ex.top, game_option_ex.right,
                                         game_option_ex.bottom, 0))
        close_boxes(nullptr);
    return 0;
}

// Called once per drawing pass: pass 1 draws the dividing lines, pass 4 the texts and boxes, while
// the buttons and sliders get every pass and choose for themselves.
void VideoTab::disp(i32 pass) {
    const i32 x = panel_x(), y = panel_y();
    for (i32 i = 0; i < radio_count; ++i) {
        Button2D& b = radio_buttons[i];
        b.disp(pass);
        if (pass != 4) continue;
        const char* label = option_text(i % 2 == 0 ? kTextOn : kTextOff);
        // The black copy, one pixel right and down, forms a shadow and must be drawn before the
        // white text.
        font_verdana_10_bold.put_text(b.draw_rect[0] + 16, b.draw_rect[1] + 1, label, kBlack, -1, 0, kTint, {});
        font_verdana_10_bold.put_text(b.draw_rect[0] + 15, b.draw_rect[1], label, kWhite, -1, 0, kTint, {});
    }
    for (i32 i = 0; i < slider_count; ++i) sliders[i].disp(pass);
    if (pass == 4) {
        for (i32 b = 0; b < kBoxCount; ++b) boxes[b].disp(PopBox::DRAW_HEAD | PopBox::TEXTS | PopBox::PICTURES);
        // Lists come in a second loop, after all the heads, so that an open list covers the boxes
        // below it.
        for (i32 b = 0; b < kBoxCount; ++b) boxes[b].disp(PopBox::DRAW_LIST | PopBox::TEXTS | PopBox::PICTURES);
    }
    if (pass == 1) {
        i32 lines[std::size(kHeadingLines)];
        for (size_t i = 0; i < std::size(kHeadingLines); ++i) lines[i] = y + kHeadingLines[i];
        draw_option_lines(637, lines, i32(std::size(lines)));
    }
    if (pass == 4) {
        for (const LabelRow& h : kHeadings) draw_option_heading(h.text, y + h.y);
        for (i32 b = 0; b < kBoxCount; ++b) draw_option_label(kBoxRows[b].label, boxes[b].y1, boxes[b].y2);
        for (const ControlLabel& l : kControlLabels) {
            const i16* r = l.slider ? sliders[l.index].track : radio_buttons[2 * l.index].draw_rect;
            draw_option_label(l.text, r[1], r[3]);
        }
    }
    (void)x;
}

// Writes the controls to the configuration, then resets the display at most once for all the
// changes. The commit flag governs the multisample call, the reflection call and the final
// c.apply; the reset, the saving of the files and the rebuild happen without it too.
void VideoTab::apply(bool commit) {
    GameConfig& c = game_config;
    c.hardware_class = u8(boxes[DETAIL].selected < 0 ? kCustom : boxes[DETAIL].selected);
    c.video_option_c1 = u8(boxes[GROUP1].selected < 0 ? kCustom : boxes[GROUP1].selected);
    c.video_option_c2 = u8(boxes[GROUP2].selected < 0 ? kCustom : boxes[GROUP2].selected);

    const i32 filter = boxes[FILTER].selected;
    constexpr u32 kAnisotropy[] = {1, 2, 4, 8, 16};
    c.set_texture_filter(filter == 0 ? 1 : 2, filter <= 0 || filter > 4 ? 1 : kAnisotropy[filter], false);

    bool reset = false;
    // The old values are taken before being overwritten, and compared after the clamp below, so a
    // request that ends at the same level causes no reset.
    const i32 was_on = video_config.multisample_type, was_level = video_config.multisample_quality;
    const i32 antialias = boxes[ANTIALIAS].selected < 0 ? 0 : boxes[ANTIALIAS].selected;
    video_config.multisample_type = antialias != 0 ? 1 : 0;
    video_config.multisample_quality = antialias;
    // Keeps the level within what the adapter reports; a cap of -1 skips the clamp.
    if (c.multisample_levels != -1 && video_config.multisample_quality > c.multisample_levels)
        video_config.multisample_quality = c.multisample_levels < 0 ? 0 : c.multisample_levels;
    if (commit) sys3d.set_multisample_level(video_config.multisample_quality);
    if (was_on != video_config.multisample_type || was_level != video_config.multisample_quality) reset = true;

    c.set_reflection_option(boxes[INTERIOR_OPTION].selected < 0 ? 0 : boxes[INTERIOR_OPTION].selected, commit);
    c.water_option = i8(boxes[CITY_OPTION_A].selected < 0 ? 0 : boxes[CITY_OPTION_A].selected);
    c.object_glow = i8(boxes[CITY_SWITCH].selected == 1 ? 2 : 0);
    c.shader_detail = i8(boxes[CITY_OPTION_B].selected < 0 ? 0 : boxes[CITY_OPTION_B].selected);
    c.gamma_adjustment = float(sliders[BRIGHTNESS].value) / float(kSliderTop) * 2.0f;
    // Inverse of set_draw_distance_slider, again dropping the fraction: position 38 gives 4989 +
    // 7000 = 11989.
    c.draw_distance =
        i32(float(sliders[DRAW_DISTANCE].value) / float(kSliderTop) * float(kDrawDistanceSpan)) + kMinDrawDistance;
    c.camera_animation = u8(switch_on(FLY_CAMERA));
    const u8 windowed = u8(switch_on(WINDOWED));
    if (windowed != video_config.windowed) reset = true;
    video_config.windowed = windowed;
    c.screen_glow = u8(switch_on(VIDEO_SWITCH));
    c.kind40_option = i8(switch_on(INTERIOR_SWITCH));
    c.firm_detail = i8(boxes[INTERIOR_QUALITY].selected < 0 ? 0 : boxes[INTERIOR_QUALITY].selected);
    c.city_detail = i8(boxes[CITY_QUALITY].selected < 0 ? 0 : boxes[CITY_QUALITY].selected);

    // An empty box (an adapter with none of the offered sizes) has no entry
    // to read a size from: the resolution stays as it is.
    bool rebuild = false;
    if (const PopBoxItem* item = boxes[RESOLUTION].selected_item()) {
        const DisplayMode* preset = get_display_mode(item->value);
        // Just a preset that differs from the current mode counts as a change; otherwise the
        // costly reset and panel rebuild are skipped.
        if (preset && item->value != current_display_mode.mode) {
            select_display_mode(item->value);
            video_config.width = preset->width;
            video_config.height = preset->height;
            reset = rebuild = true;
        }
    }
    // Must come after every write to video_config, since the reset applies those settings to the
    // device.
    if (reset) option_display_reset();
    if (commit) c.apply();
    save_option_files();
    // Comes last: the panels are laid out for the new screen, so the device must already have its
    // new size, and no control of this tab is read afterwards.
    if (rebuild) recreate_all_panels();
}
