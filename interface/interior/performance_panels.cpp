// The stage's performer detail panel and the performance group choice.
#include "interface/interior/performance_panels.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/res/item_res.h"
#include "game/res/furni_res.h"
#include "game/res/perform_group_res.h"
#include "generated/texts/t_idetail.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/panel_layout.h"

namespace {

constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr i32 kTextureKind = 1;
constexpr const char* kChoiceSection = "PERFIN";
constexpr const char* kStageSection = "PDSTAGE";
constexpr i32 kStarGap = 12, kStarField = 60, kStarHeight = 11;
constexpr float kPi = 3.14159265f;
// 20 degrees in radians, about 0.349; process passes it to the preview on each turn.
constexpr float kPitch = 20.0f * kPi / 180.0f;
constexpr i32 kNoGroupText = 10;
// A label or value line of the performer's details.
constexpr i32 kLine = 10;
// Half of the 58 pixels left over puts the panel at x 29. The table then runs from 45 to 585, and
// these 540 pixels must stay equal to the sum of kColumnWidths, or the rows no longer meet the
// scroll bar.
constexpr i16 kChoiceLeft = (640 - 582) / 2;
constexpr i16 kTableLeft = kChoiceLeft + 16, kTableRight = kChoiceLeft + 556;

// The shared picture set's texture goes back 10 s after a panel closed,
// as every panel's does, rather than being held for the whole game.
void release_texture(TextureBase** texture, u32* hide_time, u8 visible) {
    constexpr u32 kReleaseAfterMs = 10000;
    // A hide_time of 0 means that nothing waits for release: the panel was not closed yet or the
    // texture already went back. The limit itself still keeps the texture: closed at 50000, it
    // stays at 60000 and goes at 60001. Reopening in time keeps it, as a visible panel returns
    // here.
    if (visible || !*hide_time || sys.last_tick_time - *hide_time <= kReleaseAfterMs) return;
    // The pointer is nulled after the release because disp takes null as the sign to load the
    // texture again.
    if (*texture) texture_manager.release(*texture);
    *texture = nullptr;
    *hide_time = 0;
}

const char* choice_text(i32 n) { return text_pdetail.get_text(kChoiceSection, n); }
const char* stage_text(i32 n) { return text_pdetail.get_text(kStageSection, n); }

constexpr ButtonOptions kScaled = {.scale = 1};

// The group choice's buttons, from its top left corner.
bool engage_group(PerformancePanel& p) {
    // The panel closes whatever confirm found, so OK with no row selected changes nothing and
    // still closes.
    p.confirm();
    p.close();
    return true;
}
const PanelButtonRow<PerformancePanel> kChoiceButtons[] = {
    {&PerformancePanel::ok_button, {"okU", "okD", "okO"}, 257, 217, nullptr, nullptr, engage_group, kScaled},
    {&PerformancePanel::cancel_button,
     {"cancelU", "cancelD", "cancelO"},
     297,
     217,
     nullptr,
     nullptr,
     close_panel,
     kScaled},
    {&PerformancePanel::close_button, {"closeU", "closeD", "closeO"}, 558, 1, nullptr, nullptr, close_panel, kScaled},
};

// The performer detail's buttons; their places follow the panel's height
// (layout and drawing move them). The schedule buttons come first: they are
// read only while a group plays on the stage.
template <i32 kMinutes>
bool move_start(PerfDetailPanel& p) {
    // The minutes are a template argument so that each instance takes just the panel, the form the
    // button table stores.
    p.move_start(kMinutes);
    return true;
}
template <i32 kMinutes>
bool change_length(PerfDetailPanel& p) {
    p.change_length(kMinutes);
    return true;
}
bool choose_group(PerfDetailPanel& p) {
    // The choice panel opens on the same stage; closing this one drops its preview actors but
    // leaves stage_id alone.
    performance_panel.open(p.stage_id);
    p.close();
    return true;
}
// These values index kDetailButtons, so both must keep the same order. detect starts at
// GROUP_CHOICE when no group is engaged, which skips the four schedule rows before it; a new
// schedule button therefore belongs ahead of GROUP_CHOICE in both places.
enum DetailRow : u8 { LATER, EARLIER, LONGER, SHORTER, GROUP_CHOICE, OK, CLOSE };
constexpr i32 kStep = PerfDetailPanel::kMinutesPerStep;
const PanelButtonRow<PerfDetailPanel> kDetailButtons[] = {
    {&PerfDetailPanel::later_button, {"addU", "addD", "addO"}, 0, 0, nullptr, nullptr, move_start<kStep>, kScaled},
    {&PerfDetailPanel::earlier_button, {"subU", "subD", "subO"}, 0, 0, nullptr, nullptr, move_start<-kStep>, kScaled},
    {&PerfDetailPanel::longer_button, {"addU", "addD", "addO"}, 0, 0, nullptr, nullptr, change_length<kStep>, kScaled},
    {&PerfDetailPanel::shorter_button,
     {"subU", "subD", "subO"},
     0,
     0,
     nullptr,
     nullptr,
     change_length<-kStep>,
     kScaled},
    // Its faces are stretched over the rectangle the layout gives it.
    {&PerfDetailPanel::group_button, {"ballU", "ballD", "ballO"}, 0, 0, nullptr, nullptr, choose_group, kScaled},
    {&PerfDetailPanel::ok_button, {"tickU", "tickD", "tickO"}, 0, 0, nullptr, nullptr, close_panel, kScaled},
    {&PerfDetailPanel::close_button, {"closeU", "closeD", "closeO"}, 0, 0, nullptr, nullptr, close_panel, kScaled},
};

// Takes places on the 640 wide virtual screen and converts them here, so callers must not pass
// places that went through wizard_x or wizard_y already.
void put_text(Font2D& font, i32 x, i32 y, const char* text, u32 colour) {
    font.put_text(wizard_x(x), wizard_y(y), text, colour, -1, 0, kTint, wizard_text_scale());
}

void put_centred(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour) {
    font.center_text(wizard_x(x1), wizard_y(y1), wizard_x(x2), wizard_y(y2), text, colour, 0, kTint,
                     wizard_text_scale());
}

// The rating as whole and half stars centred in a field.
void put_stars(BmpRes* set, float rating, i32 x, i32 y, i32 width, i32 height) {
    // Stays 0 unless rating_to_stars sets it; it counts as one more star below, so a half star
    // takes a full gap of the width.
    u8 half = 0;
    const float stars = Game::rating_to_stars(rating, &half);
    const i32 whole = i32(stars), count = whole + half;
    // Three and a half stars count as 4 and take 48 pixels, so in a field of 60 they start 6
    // pixels in. In a row 20 high the 11 pixel stars start 4 pixels down.
    i32 sx = x + (width - count * kStarGap) / 2;
    const i32 sy = y + (height - kStarHeight) / 2;
    for (i32 i = 0; i < whole; ++i, sx += kStarGap) wizard_put(sx, sy, "starall", set);
    // The loop left sx just past the last whole star, or at the starting place if there was none.
    if (half) wizard_put(sx, sy, "starhalf", set);
}

// The frame of both panels: a title bar of 33 pixels, the sides with the
// middle, and a bottom band.
void put_frame(BmpRes* set, i32 x1, i32 y1, i32 x2, i32 y2, i32 band, const char* title) {
    // The two callers pass 20 for the choice panel and 50 for the detail panel; the taller band
    // has bottom pictures of its own.
    const char* bottom_left = band > 20 ? "i_lb_bl" : "i_lb_b";
    const char* bottom_mid = band > 20 ? "i_m_bl" : "i_m_b";
    const char* bottom_right = band > 20 ? "i_rb_bl" : "i_rb_b";
    // Nine pieces in three rows that meet without a gap. For the detail panel without a group, y
    // 32 to 367 with a band of 50, the title bar covers 32 to 64, the middle 65 to 317 and the
    // band 318 to 367.
    wizard_put(x1, y1, "i_ub_l", set);
    wizard_put(x1 + 10, y1, "i_ub_m", set, x2 - 10, y1 + 32);
    wizard_put(x2 - 9, y1, "i_ub_r", set);
    wizard_put(x1, y1 + 33, "i_lb_m", set, x1 + 9, y2 - band);
    wizard_put(x1 + 10, y1 + 33, "i_m_m", set, x2 - 10, y2 - band);
    wizard_put(x2 - 9, y1 + 33, "i_rb_m", set, x2, y2 - band);
    wizard_put(x1, y2 - band + 1, bottom_left, set, x1 + 9, y2);
    wizard_put(x1 + 10, y2 - band + 1, bottom_mid, set, x2 - 10, y2);
    wizard_put(x2 - 9, y2 - band + 1, bottom_right, set, x2, y2);
    (void)title;
}

// A table row: left end, separators, stretched middles and the right end
// of the face's prefix; then the row's texts or stars.
struct RowTexts {
    // A null or empty text leaves its column blank.
    const char* text[PerformancePanel::kColumns];
    float rating;  // the last column's stars, below 0 none
};

// Called on each drawing pass with the same arguments: pass 1 puts the pictures and stars, pass 4
// the texts, and other passes draw nothing. Column places are summed from kColumnWidths, so
// changing a width moves the columns after it.
void draw_row(BmpRes* set, const char* prefix, i32 x, i32 y, i32 height, const RowTexts& t, u32 colour, i32 pass) {
    char name[16];
    i32 cx = x;
    for (i32 c = 0; c < PerformancePanel::kColumns; ++c) {
        const i32 w = PerformancePanel::kColumnWidths[c];
        const bool last = c == PerformancePanel::kColumns - 1;
        if (pass == 1) {
            // The first column opens with the row's left end, the later ones with a separator;
            // both take the first 5 pixels and the middle starts after them.
            std::snprintf(name, sizeof name, "%s%s", prefix, c == 0 ? "_l" : "_s");
            wizard_put(cx, y, name, set);
            std::snprintf(name, sizeof name, "%s_m", prefix);
            // The middle runs to the column's last pixel, but in the last column it stops 5 pixels
            // earlier for the right end. With x 45 the first column's middle covers 50 to 164 and
            // the next separator stands at 165; the last column's covers 510 to 579 and the right
            // end starts at 580.
            wizard_put(cx + 5, y, name, set, cx + w - (last ? 10 : 5) - 1 + 5, y + height - 1);
            if (last) {
                std::snprintf(name, sizeof name, "%s_r", prefix);
                wizard_put(cx + w - 5, y, name, set);
            }
            // A negative rating marks a row without stars, such as the titles, whose last column
            // holds a text instead. The field of 60 leaves 10 pixels on both sides of the 80 pixel
            // column.
            if (last && t.rating >= 0.0f) put_stars(set, t.rating, cx + (w - kStarField) / 2, y, kStarField, height);
        }
        if (pass == 4 && t.text[c] && t.text[c][0]) {
            // The first two columns are set from the left with an inset of 6 pixels, the others
            // centred.
            if (c < 2)
                put_text(font_verdana_10, cx + 6, y + (height - 10) / 2, t.text[c], colour);
            else
                put_centred(font_verdana_10, cx, y, cx + w - 1, y + height - 1, t.text[c], colour);
        }
        cx += w;
    }
}

}  // namespace

// ==== the performance group choice ==============================================================================

constexpr i32 PerformancePanel::kColumnWidths[];

// deinit may already have run by now, or init may not have; the tests on elem_size and texture let
// it cope with both.
PerformancePanel::~PerformancePanel() { deinit(); }

bool PerformancePanel::init() {
    // 582 wide from x 100 would reach past the 640 pixels of the virtual
    // screen: the table is centred on it instead.
    left = kChoiceLeft, top = 100, right = kChoiceLeft + 581, bottom = 365;
    scaled = 1;
    pictures = &performance_panel_res;
    // The corner and the pictures must be set before this, as the table's places count from the
    // corner: OK at 257, 217 lands at 286, 317, below the table's end at 309.
    create_panel_buttons(*this, kChoiceButtons, pictures);
    close_button.shortcut = PanelHooks::kKeyEscape;
    header.create_rect(kTableLeft, 130, kTableRight, 150, {.scale = 1});
    // Stands at the table's right edge and spans the 8 visible rows of 20 pixels, 150 to 309. A
    // change of kVisibleRows or of the row height has to change this too.
    scroll.create(kTableRight, 150, kTableRight + 9, 309, kVisibleRows, nullptr, 1, 1, 1);
    // A set elem_size means the array was set up before, so a repeated init does not set it up
    // over existing rows.
    if (!rows.elem_size) rows.init(sizeof(PerformRow), kRowGrow, 0);
    return true;
}

bool PerformancePanel::deinit() {
    for (Button2D* b : {&ok_button, &cancel_button, &close_button, &header}) b->deinit();
    scroll.deinit();
    if (rows.elem_size) {
        // The rows own their buttons, made with mem_new in build_rows, so these must go before the
        // array forgets the pointers. The array counts from 1.
        for (i32 i = 1; i <= rows.count; ++i) mem_delete(static_cast<PerformRow*>(rows.get(i))->button);
        rows.clear(true);
    }
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    return true;
}

// Rows count from 1, and numbers outside the table give null. A selected of 0 thus reads as no
// row, which confirm relies on.
const PerformRow* PerformancePanel::row(i32 n) const {
    return n >= 1 && n <= rows.count ? static_cast<const PerformRow*>(rows.get(n)) : nullptr;
}

// Looked up from the id on each call instead of keeping a pointer, so callers must expect null
// when the item is gone or is no stage.
ItemStage* PerformancePanel::stage() const {
    Item* it = item_array.get(stage_id);
    return it ? it->as_stage() : nullptr;
}

void PerformancePanel::open(i16 stage_item) {
    stage_id = stage_item;
    // stage() reads the id just stored, hence the order. For an item that is no stage the panel is
    // not shown, though stage_id has changed.
    if (!stage()) return;
    // Sets company, which build_rows reads, so it has to come first. The panel is not marked
    // visible yet, so an overdue texture may still go back here; disp then loads it again.
    process();
    visible = 1;
    drawn = 0;
    build_rows();
}

void PerformancePanel::close() {
    visible = 0;
    drawn = 0;
    hide_time = sys.last_tick_time;
}

void PerformancePanel::process() {
    // Fetched anew on each call, so build_rows works with the player's company as of the last
    // process.
    company = group_array.player();
    release_texture(&texture, &hide_time, visible);
}

void PerformancePanel::build_rows() {
    // The old buttons are deleted while their rows can still be read; clearing first would lose
    // the pointers.
    for (i32 i = 1; i <= rows.count; ++i) mem_delete(static_cast<PerformRow*>(rows.get(i))->button);
    rows.clear(false);
    // No row is chosen after opening, not even the one for no group, so OK without a click leaves
    // the stage as it is.
    selected = 0;
    auto add = [this](i16 group_row) {
        Button2D* b = mem_new<Button2D>();
        // The panel draws the row; the button only takes its clicks.
        b->create_custom(0, 0, 0, 0, [](Button2D*, i32) { return true; }, {.scale = 1});
        // The row is a local that append takes by address; from then on the button belongs to
        // rows.
        const PerformRow r{b, group_row};
        rows.append(&r);
    };
    // Row 1 is the choice of no group and is there even without a company or a stage.
    add(0);
    ItemStage* on = stage();
    if (company && on) {
        for (i32 i = 1; i <= company->perform_group_types.count; ++i) {
            const i16 group_row = *static_cast<const i16*>(company->perform_group_types.get(i));
            // One group never plays on two stages of the company.
            bool playing = false;
            // A group of this type held by a firm of the company counts as playing, wherever it
            // stands. That includes the one on this stage, so the present group is normally not
            // offered. Empty places and groups without a firm do not count, and the search ends at
            // the first match.
            for (i32 g = 1; g <= perform_group_array.size() && !playing; ++g) {
                const PerformGroup* pg = perform_group_array.get(g);
                const Firm* firm = pg ? pg->get_firm() : nullptr;
                playing = firm && firm->group_id == company->id && pg->group_type == group_row;
            }
            if (playing || !FurniRes::matches_perform_group(on->info, group_row)) continue;
            add(group_row);
        }
    }
    // The range must be set before the rows are placed, because place_rows reads the scroll value.
    scroll.set_range(1, rows.count, 1);
    place_rows();
}

// Must run after whatever changes the rows, the scroll value or the selection, since detect and
// disp go by the visibility, place and pressed state it leaves in the buttons.
void PerformancePanel::place_rows() {
    for (i32 n = 1; n <= rows.count; ++n) {
        Button2D* b = row(n)->button;
        // The scroll value is the number of the row on the top line. At 3, row 3 stands at 150 to
        // 169, row 10 at 290 to 309, and row 11 is hidden.
        const i32 shown = n - scroll.value;
        b->visible = u8(shown >= 0 && shown < kVisibleRows);
        if (b->visible) b->move(kTableLeft, i16(150 + 20 * shown), kTableRight, i16(169 + 20 * shown), 0);
        b->down = u8(n == selected);
    }
}

// Swaps the groups in a fixed order: note what is needed of the present one, release it from the
// stage, engage and assign the new one, then remove the old one from its firm. Choosing the row
// for no group does just the release and the removal.
void PerformancePanel::confirm() {
    const PerformRow* chosen = row(selected);
    ItemStage* on = stage();
    if (!chosen || !on) return;
    PerformGroup* present = on->get_perform_group();
    // Choosing the group already on the stage would otherwise release and engage it anew.
    if (present && present->group_type == chosen->group_row) return;
    // The times, firm and id are copied before the release and the engagement change anything;
    // after the release, present is merely tested for null.
    const float start = present ? present->show_start : 0.0f, end = present ? present->show_end : 0.0f;
    Firm* present_firm = present ? present->get_firm() : nullptr;
    const i16 present_id = present ? present->id : 0;
    if (present) on->release_perform_group();
    if (chosen->group_row) {
        Firm* firm = city_view.current_firm();
        // An id of 0 means that no group was engaged, so nothing is assigned to the stage.
        const i16 engaged = firm ? firm->add_perform_group(chosen->group_row) : 0;
        if (engaged) {
            on->assign_perform_group(engaged);
            // A replacement takes over the show times of the group before it; the first group on a
            // stage keeps those it came with.
            if (present)
                if (PerformGroup* group = perform_group_array.get(engaged)) group->set_schedule(start, end);
        }
    }
    // The firm is the one that held the old group, which need not be the city view's current firm.
    // The new group may already be in the same list, so the old one is found by its id.
    if (present_firm)
        for (i32 i = 1; i <= present_firm->perform_groups.count; ++i)
            if (present_firm->get_perform_group_id(i) == present_id) {
                // Takes the place in the list, not the id. The loop must end here, as the list has
                // just changed.
                present_firm->remove_perform_group(i);
                break;
            }
}

bool PerformancePanel::detect(u8 skip) {
    if (skip) return false;
    // The slider is asked before the rows and buttons, and the rows must follow its new value at
    // once.
    if (scroll.detect()) {
        place_rows();
        return true;
    }
    for (i32 n = 1; n <= rows.count; ++n) {
        Button2D* b = row(n)->button;
        // place_rows does not move hidden buttons, so they keep an old rectangle that may lie over
        // a visible row; the visibility test keeps them from taking its clicks.
        if (!b->visible || !panel_clicked(*b)) continue;
        selected = i16(n);
        place_rows();
        return true;
    }
    return dispatch_panel_click(*this, kChoiceButtons);
}

// Called once for each drawing pass; pictures come on pass 1 and texts on pass 4, and a hidden
// panel draws nothing.
bool PerformancePanel::disp(i32 pass) {
    if (!visible) return false;
    if (!texture) texture = texture_manager.load("PERFIN", kTextureKind, false, false);
    if (pass == 1) put_frame(pictures, left, top, right, bottom, 20, choice_text(1));
    if (pass == 4)
        put_centred(font_verdana10_bold_outline, left + 10, top + 6, right - 10, top + 26, choice_text(1), kWhite);
    // Texts 2 to 6 are the five column titles; the rating of -1 keeps stars out of the last one.
    const RowTexts titles{{choice_text(2), choice_text(3), choice_text(4), choice_text(5), choice_text(6)}, -1.0f};
    draw_row(pictures, "b_b", kTableLeft, 130, 21, titles, kWhite, pass);
    header.disp(pass);
    for (i32 n = 1; n <= rows.count; ++n) {
        const PerformRow* r = row(n);
        if (!r->button->visible) continue;
        r->button->disp(pass);
        // The place comes from the button, so the picture lies where the clicks are taken. It is
        // in virtual pixels, hence the conversion before the mouse test.
        const i32 y = r->button->draw_rect[1];
        const bool over =
            input_device.is_mouse_in_area(wizard_x(kTableLeft), wizard_y(y), wizard_x(kTableRight), wizard_y(y + 19));
        // The selected face wins over the one under the mouse.
        const char* prefix = n == selected ? "b_y" : over ? "b_m" : "b_w";
        RowTexts t{{}, -1.0f};
        // Declared outside the branch because t keeps a pointer to it until draw_row has run.
        char fee[32] = "";
        if (r->group_row == 0) {
            t.text[0] = choice_text(kNoGroupText);
        } else if (const PerfGroup* g = perform_group_res.get_group(r->group_row)) {
            const PerfGroupType* type = perform_group_res.get_type(g->type);
            const ItemType* needs = item_res.get_type(g->stage_type);
            std::snprintf(fee, sizeof fee, "%s", misc.format_number(i32(g->fee), 2));
            // The null text leaves the last column to the stars. A missing type or stage type
            // shows as an empty text, and a missing group record leaves the whole row blank.
            t = RowTexts{{type ? type->name : "", g->name, needs ? needs->description : "", fee, nullptr}, g->rating};
        }
        draw_row(pictures, prefix, kTableLeft, y, 20, t, kBlack, pass);
    }
    scroll.disp(pass);
    for (Button2D* b : {&ok_button, &cancel_button, &close_button}) b->disp(pass);
    drawn = 1;
    return true;
}

// ==== the performer detail panel ================================================================================

PerfDetailPanel::~PerfDetailPanel() { deinit(); }

bool PerfDetailPanel::init() {
    left = 8, top = 32, right = 247, bottom = 367;
    scaled = 1;
    pictures = &performance_panel_res;
    create_panel_buttons(*this, kDetailButtons, pictures, {0, 0});
    close_button.shortcut = PanelHooks::kKeyEscape;
    preview.create();
    return true;
}

bool PerfDetailPanel::deinit() {
    preview.free();
    for (Button2D* b :
         {&ok_button, &close_button, &later_button, &earlier_button, &longer_button, &shorter_button, &group_button})
        b->deinit();
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    return true;
}

ItemStage* PerfDetailPanel::stage() const {
    Item* it = item_array.get(stage_id);
    return it ? it->as_stage() : nullptr;
}

PerformGroup* PerfDetailPanel::group() const {
    ItemStage* on = stage();
    return on ? on->get_perform_group() : nullptr;
}

void PerfDetailPanel::open(i16 item) {
    stage_id = item;
    if (!stage()) return;
    // The same box as the pv_bk picture in disp: left 8 plus 20 and 219, top 32 plus 40 and 151.
    // The numbers are absolute, so they must change along with left and top in init.
    preview.set_rect(wizard_x(28), wizard_y(72), wizard_x(227), wizard_y(183));
    build_preview();
    layout();
    visible = 1;
    drawn = 0;
}

void PerfDetailPanel::close() {
    visible = 0;
    drawn = 0;
    hide_time = sys.last_tick_time;
    // Closing drops the actors; open builds them again for its stage.
    preview.clear();
}

void PerfDetailPanel::layout() {
    const bool with_group = group() != nullptr;
    // The detail box and the panel must grow together: 236 less 100 and 472 less 336 are both 136.
    // The box then ends 5 pixels above the group button in both cases, at 291 against 296 and at
    // 427 against 432.
    detail_height = i16(with_group ? 236 : 100);
    bottom = i16(top + (with_group ? kWithGroupHeight : kWithoutGroupHeight) - 1);
    group_button.move(i16(left + 20), i16(bottom - 71), i16(left + 219), i16(bottom - 51), 0);
    ok_button.move(i16(left + 110), i16(bottom - 38), -1, -1, 0);
    close_button.move(i16(right - 23), i16(top + 1), -1, -1, 0);
}

void PerfDetailPanel::build_preview() {
    preview.reset();
    ItemStage* on = stage();
    ItemInfo* info = on ? on->get_info() : nullptr;
    // Without the stage's model there is nothing to measure, so no props are added and the camera
    // is not fitted.
    if (!info || !preview.add(info, 0.0f, 0.0f, 0.0f, 0)) return;
    // Sums the radii of the stage and its props as the size to fit.
    float size = preview.radius_of(info), target = 0.0f;
    const PerformGroup* g = group();
    const PerfGroup* def = g ? perform_group_res.get_group(g->group_type) : nullptr;
    // Props count from 1 and end at the first null. One not in the show is passed over, while a
    // missing item or model ends the loop and leaves out the props after it.
    for (i32 n = 1; def; ++n) {
        const PerfGroupItem* prop = PerfGRes::get_group_item(*def, n);
        if (!prop) break;
        if (!prop->in_show) continue;
        ItemInfo* pi = item_res.get_info(prop->item);
        if (!pi) break;
        const float x = float(info->width / 2 + prop->x), y = float(info->depth / 2 + prop->y);
        // Turns the prop's edge into the offset between the two centres, at 16 scene units per
        // unit of width. With a stage 6 wide and a prop 2 wide at x 0, the edge is at 3, and 3 +
        // (2 - 6) / 2 gives 1, so 16. The prop stands on the stage's top height.
        if (!preview.add(pi, (x + float(pi->width - info->width) / 2.0f) * 16.0f,
                         (y + float(pi->depth - info->depth) / 2.0f) * 16.0f, float(info->top_height + prop->z),
                         prop->direction))
            break;
        size += preview.radius_of(pi);
        target = 20.0f;
    }
    // With a base of 115 and a ratio of 0.9, the camera distance shrinks from 250 until the
    // projected size reaches 103.5.
    preview.fit(size, 250.0f, 115.0f, 0.9f, target);
}

void PerfDetailPanel::process() {
    const u32 now = sys.last_tick_time, elapsed = now - last_process_time;
    // Noted while hidden as well, so the first turn after opening covers one interval and not the
    // whole time the panel was closed.
    last_process_time = now;
    if (visible) preview.turn(elapsed, kPitch);
    release_texture(&texture, &hide_time, visible);
}

void PerfDetailPanel::render_preview() {
    if (visible) preview.render();
}

void PerfDetailPanel::move_start(i32 minutes) {
    PerformGroup* g = group();
    if (!g) return;
    // The length is taken first and added to the new start, so both ends move alike: 600 to 720
    // moved by 60 becomes 660 to 780.
    const float length = g->show_end - g->show_start;
    g->set_schedule(g->show_start + float(minutes), g->show_start + float(minutes) + length);
}

void PerfDetailPanel::change_length(i32 minutes) {
    PerformGroup* g = group();
    if (!g) return;
    // Just the end moves: 600 to 720 shortened by 60 becomes 600 to 660.
    g->set_schedule(g->show_start, g->show_end + float(minutes));
}

void PerfDetailPanel::format_start(float minute, char* out, i32 size) {
    // Fractions of a minute are cut off, and hours do not wrap: 75.9 gives 01:15 and 1440 gives
    // 24:00.
    const i32 m = i32(minute);
    std::snprintf(out, size_t(size), "%02d:%02d", m / 60, m % 60);
}

void PerfDetailPanel::format_length(float minutes, char* out, i32 size) {
    // Whole hours, rounded down: 150 minutes show as 2.
    std::snprintf(out, size_t(size), "%d %s", i32(minutes) / 60, stage_text(7));
}

bool PerfDetailPanel::detect(u8 skip) {
    if (skip) return false;
    // While the model is dragged the buttons are not asked, so the held mouse cannot press one.
    if (preview.drag()) return true;
    for (size_t i = group() ? LATER : GROUP_CHOICE; i < std::size(kDetailButtons); ++i)
        if (click_row(*this, kDetailButtons, i)) return true;
    return false;
}

bool PerfDetailPanel::disp(i32 pass) {
    if (!visible) return false;
    if (!texture) texture = texture_manager.load("PERFIN", kTextureKind, false, false);
    const i32 x1 = left, y1 = top;
    ItemStage* on = stage();
    const ItemInfo* info = on ? on->get_info() : nullptr;
    const PerformGroup* g = group();
    if (pass == 1) {
        put_frame(pictures, left, top, right, bottom, 50, stage_text(1));
        wizard_put(x1 + 20, y1 + 40, "pv_bk", pictures, x1 + 219, y1 + 151);
        wizard_put(x1 + 20, y1 + 160, "dt_bk", pictures, x1 + 219, y1 + 159 + detail_height);
    }
    if (pass == 4) {
        put_centred(font_verdana10_bold_outline, x1 + 10, y1 + 6, right - 30, y1 + 26, stage_text(1), kWhite);
        if (info)
            font_verdana10_bold_outline.put_paragraph(wizard_x(x1 + 24), wizard_y(y1 + 44), wizard_x(x1 + 215),
                                                      wizard_y(y1 + 147), info->description, kWhite,
                                                      {.modes = kTint, .scale = wizard_text_scale(), .alignment = 1});
        put_text(font_verdana_10_bold, x1 + 28, y1 + 164, t_idetail_idcommon_2(), kBlack);
        if (info)
            font_verdana_10_bold.put_text_right(wizard_x(x1 + 208), wizard_y(y1 + 178),
                                                misc.format_float(info->price, 2), kBlack, 0, kTint,
                                                wizard_text_scale());
        if (!g)
            font_verdana_10.put_paragraph(wizard_x(x1 + 28), wizard_y(y1 + 202), wizard_x(x1 + 208), wizard_y(y1 + 259),
                                          stage_text(8), kBlack,
                                          {.modes = kTint, .scale = wizard_text_scale(), .alignment = 1});
    }
    // Set on each pass before the buttons are drawn at the end, so they follow a group that comes
    // or goes.
    for (Button2D* b : {&later_button, &earlier_button, &longer_button, &shorter_button}) b->visible = u8(g != nullptr);
    if (g) {
        const PerfGroup* def = perform_group_res.get_group(g->group_type);
        const PerfGroupType* type = def ? perform_group_res.get_type(def->type) : nullptr;
        i32 y = y1 + 202;
        // White labels in the outlined font, readable on the light box.
        auto entry = [&](i32 label, const char* value) {
            // Draws on pass 4 alone, but y moves on by 33 in each pass, since the stars, the bars
            // and the buttons are placed from it.
            if (pass == 4) put_text(font_verdana10_bold_outline, x1 + 28, y, stage_text(label), kWhite);
            if (pass == 4 && value) put_text(font_verdana_10, x1 + 28, y + kLine, value, kBlack);
            y += 2 * kLine + 13;
        };
        entry(2, type ? type->name : "");
        entry(3, def ? def->name : "");
        entry(4, misc.format_number(i32(g->fee), 2));
        // Must come before entry(5) moves y on, so that the stars land on the value line below
        // their label.
        if (pass == 1) put_stars(pictures, g->rating, x1 + 28, y + kLine, 60, 11);
        entry(5, nullptr);
        if (pass == 4) put_text(font_verdana10_bold_outline, x1 + 28, y, stage_text(6), kWhite);
        // With the panel's top at 32 the entries bring y to 366, so the bars cover 381 to 396 and
        // 412 to 427, where the detail box ends. Another entry would need a larger detail_height
        // and kWithGroupHeight.
        const i32 box = y + 15;
        char start[16], length[48];
        format_start(g->show_start, start, sizeof start);
        format_length(g->show_end - g->show_start, length, sizeof length);
        // The first bar shows the start, the second the length, 31 pixels further down.
        for (i32 k = 0; k < 2; ++k) {
            const i32 top_y = box + 31 * k;
            if (pass == 1) wizard_put(x1 + 28, top_y, "bar_w", pictures, x1 + 178, top_y + 15);
            if (pass == 4)
                put_centred(font_verdana_10, x1 + 28, top_y, x1 + 178, top_y + 15, k ? length : start, kBlack);
        }
        // The pairs sit around the middle of their bars, 7 above and 8 below the bar's top. They
        // are moved before they are drawn below, and detect uses the places left here.
        later_button.move(i16(x1 + 193), i16(box - 7), -1, -1, 0);
        earlier_button.move(i16(x1 + 193), i16(box + 8), -1, -1, 0);
        longer_button.move(i16(x1 + 193), i16(box + 31 - 7), -1, -1, 0);
        shorter_button.move(i16(x1 + 193), i16(box + 31 + 8), -1, -1, 0);
    }
    // Drawn ahead of its label so that the text lies over the stretched face.
    group_button.disp(pass);
    if (pass == 4)
        put_centred(font_verdana_10_bold, group_button.draw_rect[0], group_button.draw_rect[1],
                    group_button.draw_rect[2], group_button.draw_rect[3], stage_text(g ? 9 : 10), kBlack);
    for (Button2D* b : {&later_button, &earlier_button, &longer_button, &shorter_button, &ok_button, &close_button})
        b->disp(pass);
    drawn = 1;
    return true;
}
