// The chef page's inventory view: the ingredients and items the shown chef
// keeps, each with its name, amount, a quality bar and a trash button that
// throws the entry away at once. The buttons are made when the chef or the
// view changes and after every removal, never per frame.
#include <cstdio>

#include "engine/app/help_system.h"
#include "engine/base/dyn_array.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/res/supplier_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_chefin.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_panel.h"
#include "interface/staff/staff_rows.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Coloured text: the glyphs take the colour given.
constexpr DrawModes kTint = {2, 0, 0};
// Line d of the list starts at y 256 + 32 * d, so the third line (d = 2) is at 320. The bar begins
// at x 108 and can reach x 148.
constexpr i32 kTop = 256, kRowHeight = 32, kBarX = 108, kBarWidth = 40;
constexpr i16 kItemKind = 0, kIngredientKind = 1, kSpecialQuality = 100;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// Ids of zero or less never reach the array, and a unit that is no chef counts as none, so callers
// have a single null test to make.
Unit* shown_chef(i16 id) {
    Unit* u = id > 0 ? unit_array.get(id) : nullptr;
    return u && u->as_chef() ? u : nullptr;
}

// Positions run from 1 to the count. The chef's inventory holds only entry ids, so each position
// takes two lookups: position to id, then id to the entry itself.
const InventoryEntry* entry_of(const Unit* u, i32 i) {
    if (!u || i < 1 || i > u->inventory.count) return nullptr;
    return inventory_array.get(*static_cast<const i16*>(u->inventory.get(i)));
}

void help_areas(i32 y) {
    help_system.set_help(24, y, 152, y + 16, "InvName");
    help_system.set_help(24, y + 16, 104, y + 32, "InvQuan");
    help_system.set_help(104, y + 16, 152, y + 32, "InvQual");
}

const char* entry_name(const InventoryEntry& e) {
    if (e.kind == kItemKind) {
        // An item shows its description, or its name when the description is empty. The result is
        // null when the item has no record.
        const ItemInfo* info = item_res.get_info(e.first_id);
        return info ? (info->description[0] ? info->description : info->name) : nullptr;
    }
    if (e.kind != kIngredientKind) return nullptr;
    // Only a quality of exactly 100 asks the suppliers for a special name. Without one, the entry
    // falls through to the ingredient's ordinary name below.
    if (e.quality == kSpecialQuality)
        if (const char* special = supplier_res.find_super_supply(e.second_id, float(e.quality))) return special;
    const IngredInfo* info = ingred_res.get(e.second_id);
    return info ? info->name : nullptr;
}

// The amount in the ingredient's display unit ("3 kg"); an item's count.
const char* amount_text(const InventoryEntry& e) {
    // Shared by all calls: the next call overwrites the text, so it must be drawn before another
    // amount is asked for.
    static char text[48];
    if (e.kind == kIngredientKind) {
        const IngredInfo* info = ingred_res.get(e.second_id);
        if (!info) return "";
        float amount = e.quantity;
        const IngredUnit* unit = ingred_res.get_unit(info->unit[0]);
        // The second unit is used only when its value is positive, which also keeps the division
        // from dividing by zero. A quantity of 500 with values 1 and 100 gives 5; the fraction is
        // cut off when printed, so 2.9 shows as 2.
        if (info->value[1] > 0.0f) {
            amount = e.quantity * info->value[0] / info->value[1];
            unit = ingred_res.get_unit(info->unit[1]);
        }
        std::snprintf(text, sizeof text, "%d %s", i32(amount), unit ? unit->name : "");
    } else {
        std::snprintf(text, sizeof text, "%d", i32(e.quantity));
    }
    return text;
}

// An inventory line's trash button, placed on its line where drawn.
constexpr PanelButtonRow<ChefInfoPanel> kTrashRow = {
    nullptr, {"trashU", "trashD", "trashO"}, 29, 0, "TrashInv", nullptr, nullptr};

}  // namespace

// Scales 0 to 100 onto 40 pixels: 50 gives 20, and 150 is held at 40. Negative quality gives a
// negative width, which the drawing code skips.
i32 ChefInfoPanel::quality_bar_width(i32 quality) {
    const float q = quality > 100 ? 1.0f : float(quality) / 100.0f;
    return i32(float(kBarWidth) * q);
}

void ChefInfoPanel::free_trash_buttons() {
    staff_rows::delete_rows(trash_buttons, trash_count);
    trash_count = 0;
}

void ChefInfoPanel::build_trash_buttons() {
    const Unit* chef = shown_chef(chef_unit_id);
    if (!chef) return;
    free_trash_buttons();
    trash_count = i16(chef->inventory.count);
    trash_buttons = staff_rows::new_rows<TrashRow>(trash_count);
    // All buttons start at the same place; disp_inventory_rows moves each one to its line before
    // showing it.
    for (i32 i = 0; i < trash_count; ++i) create_button_from_row(trash_buttons[i].button, kTrashRow, set_panel, {0, 0});
    const i32 n = trash_count;
    // With 12 entries and 8 visible lines the slider runs to 5; when everything fits it stays at
    // 0. Each rebuild returns the list to the top.
    inventory_slider.set_range(0, n > inventory_rows ? n - inventory_rows + 1 : 0, 0);
}

void ChefInfoPanel::disp_inventory_rows() {
    inventory_slider.disp(1);
    const Unit* chef = shown_chef(chef_unit_id);
    if (!chef) return;
    const i32 s = inventory_slider.value, n = chef->inventory.count;
    // Runs over the longer of entries and buttons, so that a button whose entry has gone is still
    // reached and hidden.
    for (i32 i = 0; i < n || i < trash_count; ++i) {
        const i32 d = i - s, y = kTop + kRowHeight * d;
        Button2D* trash = i < trash_count ? &trash_buttons[i].button : nullptr;
        if (trash) trash->move(29, i16(273 + kRowHeight * d), i16(29 + 16), i16(273 + kRowHeight * d + 16), 0);
        const InventoryEntry* e = i < n ? entry_of(chef, i + 1) : nullptr;
        if (!e || d < 0 || d >= inventory_rows) {
            if (trash) trash->visible = 0;
            continue;
        }
        // The shade follows the entry's index, not its place on screen, so an entry keeps its
        // shade while scrolling.
        put(24, y, i % 2 ? "inslotLi" : "inslotDa", set_panel);
        const i32 w = quality_bar_width(e->quality);
        if (w > 0)
            put(kBarX, y + 20, "insbar", set_panel,
                {.src_x1 = 0,
                 .src_y1 = 0,
                 .src_x2 = w - 1,
                 .src_y2 = 7,
                 .right = i16(kBarX + w),
                 .bottom = i16(y + 28)});
        help_areas(y);
        if (trash) {
            trash->visible = 1;
            trash->disp(1);
        }
    }
    for (i32 j = n; j < inventory_rows; ++j) {
        const i32 y = kTop + kRowHeight * (j - s);
        put(24, y, j % 2 ? "inslotLi" : "inslotDa", set_panel);
        help_areas(y);
    }
}

void ChefInfoPanel::disp_inventory_texts() {
    font_verdana_10_bold.put_text(24, 238, t_chefin_chefin_57(), kBlack, -1, 0, kTint, {});
    const Unit* chef = shown_chef(chef_unit_id);
    if (!chef) return;
    const i32 s = inventory_slider.value;
    for (i32 i = 0; i < chef->inventory.count; ++i) {
        // The same line arithmetic as in disp_inventory_rows; the two must change together or
        // texts leave their lines.
        const i32 d = i - s;
        if (d < 0 || d >= inventory_rows) continue;
        const InventoryEntry* e = entry_of(chef, i + 1);
        if (!e) continue;
        const i32 y = kTop + kRowHeight * d;
        if (const char* name = entry_name(*e)) font_verdana_10_bold.put_text(34, y + 2, name, kWhite, 144, 0, {}, {});
        font_verdana_10_bold.center_text(34, y + 18, 92, y + 30, amount_text(*e), kWhite, 0, {}, {});
    }
}

bool ChefInfoPanel::detect_inventory() {
    if (inventory_slider.detect()) return true;
    Unit* chef = shown_chef(chef_unit_id);
    if (!chef) return false;
    for (i32 i = 0; i < trash_count; ++i) {
        if (!panel_clicked(trash_buttons[i].button)) continue;
        // A row whose entry went meanwhile only uses up the click.
        if (i < chef->inventory.count) chef->remove_inventory(*static_cast<const i16*>(chef->inventory.get(i + 1)));
        // The rebuild replaces the array this loop is walking, so the method must return straight
        // after it.
        build_trash_buttons();
        return true;
    }
    return false;
}
