// The conversation's chef choice: its faces, its scroll bar and a pick.
// The scroll bar's range follows the number of faces, so every chef of a
// large kitchen can be reached.
#include "interface/customers/chef_choice_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/res/model_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_cust4.h"
#include "generated/texts/t_help2.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/panel_layout.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr i32 kEscape = 27;
// A unit with this bit set is left out of the choice.
constexpr i32 kUnitFlagBusy = 0x80;
constexpr i32 kMale = 1;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

constexpr PanelButtonRow<CustomerDialogSelectChefPanel> kButtons[] = {
    {&CustomerDialogSelectChefPanel::close_button,
     {"closeU", "closeD", "closeO"},
     CustomerDialogSelectChefPanel::kWidth - 26,
     2,
     nullptr,
     nullptr,
     close_panel,
     {.release_mode = 1}},
};

}  // namespace

bool CustomerDialogSelectChefPanel::init() {
    place_centred();
    hide_time = 0;
    create_panel_buttons(*this, kButtons, &customer_dialog_res);
    close_button.shortcut = kEscape;
    // Lets init() run again on a panel that already has a slider. The range of 1 to 1 set below
    // holds until build_chef_buttons() knows how many faces there are.
    chef_slider.deinit();
    chef_slider.create_custom(i16(left + 15), i16(top + 110), i16(left + 435), i16(top + 120), 6, draw_slider, 0, 1, 1);
    chef_slider.set_range(1, 1, 1);
    return true;
}

bool CustomerDialogSelectChefPanel::deinit() {
    release_face_texture();
    release_texture();
    close_button.deinit();
    chef_slider.deinit();
    // Only the first face_count entries own a created button. The count is zeroed afterwards so
    // that a later close() or rebuild does not release them again.
    for (i32 i = 0; i < face_count; ++i) faces[i].button.deinit();
    face_count = 0;
    return true;
}

void CustomerDialogSelectChefPanel::open() {
    visible = 1;
    drawn = 0;
    // The list is built on each opening and not updated while the panel is open, so changes among
    // the firm's units show up the next time.
    build_chef_buttons();
}

void CustomerDialogSelectChefPanel::close() {
    visible = drawn = 0;
    mark_hidden();
    // The buttons go at once, whereas the textures stay until process() finds the panel hidden for
    // long enough.
    for (i32 i = 0; i < face_count; ++i) faces[i].button.deinit();
    face_count = 0;
}

void CustomerDialogSelectChefPanel::release_face_texture() {
    if (face_texture) texture_manager.release(face_texture);
    face_texture = nullptr;
}

// The faces' texture goes back with the panel's, once hidden long enough.
void CustomerDialogSelectChefPanel::process() {
    if (visible || hide_time == 0 || misc.get_time_ms() - hide_time <= kReleaseAfterMs) return;
    release_face_texture();
    release_idle_texture();
}

// Goes through the firm's units from last to first and stops at kMaxChefs, so in a larger firm it
// is the units with the lowest numbers that are left out.
void CustomerDialogSelectChefPanel::build_chef_buttons() {
    for (i32 i = 0; i < face_count; ++i) faces[i].button.deinit();
    face_count = 0;
    selected = 0;
    if (Firm* firm = city_view.current_firm())
        for (i32 n = firm->unit_count(); n >= 1 && face_count < kMaxChefs; --n) {
            Unit* u = unit_array.get(firm->get_unit_id(n));
            if (!u || !u->as_chef() || (u->flags & kUnitFlagBusy)) continue;
            Face& f = faces[face_count++];
            // Keeps the id and not the pointer; chef_of_button() looks the unit up again at each
            // use.
            f.chef = i16(u->id);
            f.selected = u8(f.chef == customer_dialog_panel.chef);
            // face_count has already been raised, so selected counts from 1 and 0 means that no
            // face is marked.
            if (f.selected) selected = i16(face_count);
            // Only the size matters here, 56 by 72; disp() gives a face its position when it
            // scrolls into view.
            f.button.create_custom(0, 0, 56, 72, draw_face, {});
        }
    // The faces beyond the first six are reached by scrolling.
    chef_slider.set_range(1, std::max(1, face_count - kShownFaces + 1), 1);
}

// Faces are numbered from 1, as in selected and pick(). A number out of range, a unit not found or
// one that is no chef gives null, which callers have to check.
UnitChef* CustomerDialogSelectChefPanel::chef_of_button(i32 n) const {
    if (n < 1 || n > face_count) return nullptr;
    Unit* u = unit_array.get(faces[n - 1].chef);
    return u ? u->as_chef() : nullptr;
}

const char* CustomerDialogSelectChefPanel::face_name(const UnitChef& chef) {
    // Chefs with a unique model go by that model's name. For the others the head decides: custom
    // heads share one picture, and other names are cut to start at their first '0', so "abc01"
    // would give "01".
    if (chef.is_unique_model_chef()) {
        const ModelUnique* m = model_res.unique(chef.look.unique_model);
        return m ? m->name : nullptr;
    }
    const ModelHead* head = model_res.head(chef.look.head_model);
    if (!head) return nullptr;
    if (head->source == MODEL_FROM_CUSTOM) return "SPECIAL";
    if (const char* zero = std::strchr(head->name, '0')) return zero;
    // A name without a '0' goes by its first characters, as long as a picture's name may be.
    static char cut[kFaceNameLength + 1];
    // The buffer is static so that the returned name outlives the call, but the next name cut here
    // overwrites it. Use the result before asking for another.
    std::snprintf(cut, sizeof cut, "%.*s", kFaceNameLength, head->name);
    return cut;
}

bool CustomerDialogSelectChefPanel::draw_face(Button2D* button, i32 pass) {
    if (pass != 1) return true;
    const CustomerDialogSelectChefPanel& p = customer_dialog_select_chef_panel;
    // The callback receives only the button, so the face is found by comparing addresses in the
    // one global panel. The selection frame is put after the picture and lies over it.
    for (i32 i = 0; i < p.face_count; ++i) {
        if (&p.faces[i].button != button) continue;
        const UnitChef* chef = p.chef_of_button(i + 1);
        const char* name = chef ? face_name(*chef) : nullptr;
        if (name) put(button->draw_rect[0], button->draw_rect[1], name, &chef_face_res);
        if (p.faces[i].selected) put(button->draw_rect[0], button->draw_rect[1], "select3", &customer_select_chef_res);
    }
    return true;
}

bool CustomerDialogSelectChefPanel::draw_slider(Slider2D* slider, i32 pass) {
    if (pass != 1) return true;
    const i32 x1 = slider->track[0], y1 = slider->track[1], x2 = slider->track[2], y2 = slider->track[3];
    BmpRes* set = &customer_select_chef_res;
    put(x1, y1, "back_lf", set);
    put(x1 + 5, y1, "back_ct", set, {.right = i16(x2 - 5)});
    put(x2 - 4, y1, "back_rt", set);
    // Dragging is tested first, so the thumb keeps its pressed look when the mouse leaves the
    // track.
    const char* state = slider->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    char lf[12], ct[12], rt[12];
    std::snprintf(lf, sizeof lf, "b_lf_%s", state);
    std::snprintf(ct, sizeof ct, "b_ct_%s", state);
    std::snprintf(rt, sizeof rt, "b_rt_%s", state);
    const i32 s = slider->thumb_start(), e = slider->thumb_end();
    // A long thumb gets two ends and a stretched middle. A short one is just the two ends meeting
    // at its centre: from 100 to 110 they are put at 96 and 105.
    if (e - s > 17) {
        put(s, y1 - 1, lf, set);
        put(s + 9, y1 - 1, ct, set, {.right = i16(e - 7)});
        put(e - 7, y1 - 1, rt, set);
    } else {
        // Keeps the centre 9 pixels inside the track so that the ends do not stick out. The track
        // has to be at least 18 wide for the two limits to be in order; init() makes it 420.
        const i32 m = std::clamp((s + e) / 2, x1 + 9, x2 - 9);
        put(m - 9, y1 - 1, lf, set);
        put(m, y1 - 1, rt, set);
    }
    return true;
}

bool CustomerDialogSelectChefPanel::disp(i32 pass) {
    if (!visible) return false;
    hold_texture("Cust4Sel");
    if (!face_texture) face_texture = texture_manager.load("CFACE", kTextureKind, false, false);
    const i32 x = left, y = top;
    BmpRes* set = &customer_select_chef_res;
    if (pass == 1) {
        put(x, y, "ChosLt", set);
        for (const i32 dx : {224, 296, 368}) put(x + dx, y, "chosCt", set);
        put(right - 24, y, "ChosRt", set);
    } else if (pass == 2) {
        canvas.draw_line(i16(x + 144), i16(y + 150), i16(x + 144), i16(y + 230), kWhite, kWhite);
        canvas.draw_line(i16(x + 296), i16(y + 128), i16(x + 296), i16(y + 230), kWhite, kWhite);
    } else if (pass == 4) {
        font_verdana10_bold_outline.center_text(x + 10, y + 5, x + 120, y + 19, t_cust4_cust4_1(), kWhite, 0, {}, {});
    }
    // v is the number of the leftmost face shown, counted from 1. With nine faces the range set
    // for the slider ends at 9 - 6 + 1 = 4, so the last view holds faces 4 to 9.
    const i32 v = first_face();
    for (i32 n = v; n < v + kShownFaces && n <= face_count; ++n) {
        Face& f = faces[n - 1];
        const i32 k = n - v;
        f.button.move(i16(x + 15 + kFaceStep * k), i16(y + 31), i16(x + 71 + kFaceStep * k), i16(y + 103), 0);
        f.button.disp(pass);
        if (pass == 1) {
            const UnitChef* chef = chef_of_button(n);
            help_system.set_custom_help(x + 15 + kFaceStep * k, y + 31, x + 71 + kFaceStep * k, y + 103,
                                        t_help2_cust4dlg_1(),
                                        t_help2_cust4dlg_2(chef && chef->get_gender() == kMale ? 1 : 0));
        }
    }
    close_button.disp(pass);
    chef_slider.disp(pass);
    if (pass == 4) drawn = 1;
    return true;
}

// n must lie between 1 and face_count, as it does in detect()'s loop, since it is used as an index
// unchecked. The panel stays open, so another face can be picked.
void CustomerDialogSelectChefPanel::pick(i32 n) {
    for (i32 i = 0; i < face_count; ++i) faces[i].selected = 0;
    faces[n - 1].selected = 1;
    selected = i16(n);
    CustomerDialogPanel& d = customer_dialog_panel;
    // Has to be set before load_chef_portrait(), which is not told the chef and is called on the
    // dialog that holds it.
    d.chef = faces[n - 1].chef;
    d.load_chef_portrait();
    d.set_layout(d.left, d.top, 0, 0, 0, 0);
}

bool CustomerDialogSelectChefPanel::detect(u8 taken) {
    if (taken) return false;
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (input_device.event_char == kEscape) {
        close();
        return true;
    }
    if (chef_slider.detect()) return true;
    const i32 v = first_face();
    // Covers the same faces as disp(). One that has been scrolled away keeps the rectangle of its
    // last drawing, so testing all of them could pick a hidden chef.
    for (i32 n = v; n < v + kShownFaces && n <= face_count; ++n)
        if (panel_clicked(faces[n - 1].button)) {
            pick(n);
            return true;
        }
    return false;
}
