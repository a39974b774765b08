// How the interior catalogue draws itself: background, tools, lists, the
// entry cells with their pictures (or the framed name when an entry has
// none), the scroll bar, and the information area of the chosen entry:
// menu title, description, price, rating bars, themes and, for walls and
// floors, a swatch of the texture.
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_log.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/res/firm_res.h"
#include "game/res/furni_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "game/res/texture_res.h"
#include "generated/texts/t_inter.h"
#include "interface/interior/interior_panel.h"
#include "interface/lesson_window.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr DrawModes kTint = {2, 0, 0};
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Frame colours of a cell without a picture (bytes a, r, g, b of the canvas).
constexpr u32 kSelectedFrame = 0xFFFFCC00u, kOverFrame = 0xFF666699u;
constexpr i32 kRatingBarWidth = 200;
constexpr i16 kLowerLiftType = 66, kUpperLiftType = 67;

// One row of texts for a rating. The members are functions, so each text is fetched when
// disp_info() draws it and not when the table is set up.
struct RatingTexts {
    const char* (*label)();
    const char* (*title)();
    const char* (*text)();
};
// The row order must match the index that rating_of() takes: 0 comfort, 1 decoration, 2 music.
// InteriorRatings::which carries that index from the rating functions to this table.
constexpr RatingTexts kRatingTexts[3] = {
    {t_inter_interin_1, t_inter_interin_2, t_inter_interin_3},
    {t_inter_interin_4, t_inter_interin_5, t_inter_interin_6},
    {t_inter_interin_7, t_inter_interin_8, t_inter_interin_9},
};

// Indexed directly by firm type in disp_info(), so the order of the names is fixed by the type
// numbers. A new type needs its icon at exactly its own position.
constexpr const char* kThemeIcons[] = {"_STEA", "_HCRT", "_MUS",  "_SEA", "_ITAL", "_RGM", "_RRF", "_RAQ",
                                       "_RF1",  "_RCS",  "_RCS2", "_RCT", "_RDH",  "_RDM", "_RDF", "_RDC"};
constexpr i32 kThemeIconCount = i32(sizeof(kThemeIcons) / sizeof(kThemeIcons[0]));

// Callers give right and bottom for the middle pieces that must cover a variable width or height;
// the fixed end pieces leave both at -1.
void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

const char* menu_title(i16 menu) {
    switch (menu) {
    case 1: return t_inter_interin_11();
    case 2: return t_inter_interin_12();
    case 3: return t_inter_interin_13();
    case 4: return t_inter_interin_15();
    default: return t_inter_interin_10();
    }
}

i32 rating_of(const ItemInfo& info, i32 r) {
    switch (r) {
    case 0: return info.comfort;
    case 1: return info.decoration;
    case 2: return info.music;
    default: return info.fourth_value;
    }
}

// The entry's theme list as firm types.
struct Themes {
    i32 count = 0;
    i32 types[kThemeIconCount] = {};
    // Drops a type that is not available, that lies past the end of kThemeIcons, or that no longer
    // fits in types[]. The second test is what lets disp_info() index the icon table without a
    // check of its own. Duplicates are kept.
    void add(i32 t) {
        if (firm_res.is_type_available(t) && t < kThemeIconCount && count < kThemeIconCount) types[count++] = t;
    }
};

}  // namespace

// Keeps the first two ratings that are not zero, in the order comfort, decoration, music. Comfort
// 0, decoration 40 and music 20 give which {1, 2} and value {40, 20}; with comfort 10 as well,
// music would be left out.
InteriorRatings InteriorPanel::item_ratings(const ItemInfo& info) {
    InteriorRatings out;
    for (i32 r = 0; r < 3 && out.count < 2; ++r)
        if (rating_of(info, r)) {
            out.which[out.count] = r;
            out.value[out.count] = rating_of(info, r);
            ++out.count;
        }
    return out;
}

// Averages each rating over the set's members. A member whose item record is not found is passed
// over and does not pull the mean down.
InteriorRatings InteriorPanel::set_ratings(const SetInfo& set) {
    InteriorRatings out;
    RunningMean means[3];
    for (i32 m = 0; m < set.item_count; ++m)
        if (const ItemInfo* info = item_res.get_info(set.items[m].item))
            for (i32 r = 0; r < 3; ++r) means[r].add(rating_of(*info, r));
    // Again two ratings at most, but here the test is on the number of values gathered and not on
    // the mean itself.
    for (i32 r = 0; r < 3 && out.count < 2; ++r)
        if (means[r].count) {
            out.which[out.count] = r;
            out.value[out.count] = means[r].mean;
            ++out.count;
        }
    return out;
}

// The entry number means a different table in each category: a set number for furniture, an item
// number otherwise. Raw materials have no ratings, and a record that is not found gives an empty
// result, for which disp_info() draws no bars.
InteriorRatings InteriorPanel::ratings_of_entry() const {
    const i16 n = entry_number();
    switch (category_kind()) {
    case CATEGORY_FURNITURE: {
        const SetInfo* set = interior_set(n);
        return set ? set_ratings(*set) : InteriorRatings{};
    }
    case CATEGORY_ROOM_RAW:
    case CATEGORY_RAW: return {};
    default: {
        const ItemInfo* info = item_res.get_info(n);
        return info ? item_ratings(*info) : InteriorRatings{};
    }
    }
}

// Only one step is taken to the other end of the lift: when that has no price either, the result
// stays 0 and disp_info() shows no price at all.
i32 InteriorPanel::item_price(const ItemInfo& info) {
    i32 price = i32(info.price);
    // A food lift's end without a price of its own shows the other end's.
    if (price == 0 && (info.type == kLowerLiftType || info.type == kUpperLiftType)) {
        const i16 other = info.type == kLowerLiftType ? kUpperLiftType : kLowerLiftType;
        if (const ItemInfo* end = item_res.get_info(item_res.pick_random_info(other, nullptr, nullptr)))
            price = i32(end->price);
    }
    return price;
}

// Remembers the last answer, since disp_info() asks again on every pass. The key needs the
// category as well as the number, because number 5 is a set under furniture and a single item
// under lighting.
i32 InteriorPanel::price_of_entry() {
    const i16 n = entry_number(), category = category_kind();
    if (n == priced_entry && category == priced_category) return priced_value;
    priced_entry = n;
    priced_category = category;
    // Cleared before the lookup, so that a missing record is remembered as 0 and not as the price
    // of the entry before it.
    priced_value = 0;
    switch (category) {
    case CATEGORY_FURNITURE:
        if (const SetInfo* set = interior_set(n)) priced_value = i32(set->total_cost());
        break;
    case CATEGORY_ROOM_RAW:
    case CATEGORY_RAW:
        // Textures and room types carry no price of their own in the tables.
        break;
    default:
        if (const ItemInfo* info = item_res.get_info(n)) priced_value = item_price(*info);
        break;
    }
    return priced_value;
}

// Pass 1 draws pictures and pass 4 draws texts. The background comes first in pass 1 because
// everything after it lies on top. Returns false when nothing was drawn.
bool InteriorPanel::disp(i32 pass) {
    if (!visible || tutorial_lesson::lesson_under_option_menu()) return false;
    // Loaded here and not in init(), because process() gives this texture back some time after the
    // panel closes and leaves the pointer null; the next drawing then loads it again.
    if (!set_texture) set_texture = texture_manager.load("InterIn", kTextureKind, false, false);
    if (pass == 1) {
        put(left, top, "back_lt", bitmaps);
        // The middle piece fills the width between the two ends: it stops at right - 47, one pixel
        // before the right end begins at right - 46.
        put(left + 360, top, "back_ct", bitmaps, right - 47, bottom);
        put(right - 46, top, "back_rt", bitmaps);
    }
    // The pressed look is taken from the city view's mode, so a mode that was set by something
    // other than the tool buttons shows on them too.
    switch (city_view.mode) {
    case CITY_MODE_MOVE_ITEM: adjust_item_button.down = 1; break;
    case CITY_MODE_DELETE_ITEM: delete_item_button.down = 1; break;
    case CITY_MODE_ADJUST_ROOM: adjust_room_button.down = 1; break;
    case CITY_MODE_DELETE_ROOM: delete_room_button.down = 1; break;
    default: break;
    }
    for (Button2D* b :
         {&adjust_item_button, &delete_item_button, &adjust_room_button, &delete_room_button, &close_button})
        b->disp(pass);
    scrollbar.visible = 1;
    scrollbar.disp(pass);
    disp_info(pass);
    disp_list(categories, pass);
    disp_list(subcategories, pass);
    disp_entries(pass);
    drawn = 1;
    return true;
}

void InteriorPanel::disp_list(DynArray& list, i32 pass) {
    // Brought up to date before each drawing, so that a lesson step which opens or closes a button
    // shows in the same frame.
    update_button_states();
    for (i32 n = 1; n <= list.count; ++n) button(list, n)->disp(pass);
}

void InteriorPanel::disp_entries(i32 pass) {
    // 0 means that the list is empty; otherwise this is the position, counted from 1, of the entry
    // in the top left cell.
    if (!first_visible) return;
    const InteriorGrid g = grid();
    // The last page may be partly filled: with 10 entries, 6 visible cells and first_visible 7,
    // the sum gives 12 and the count limits it to 10.
    const i32 last = first_visible + g.visible() - 1 < entries.count ? first_visible + g.visible() - 1 : entries.count;
    for (i32 n = first_visible; n <= last; ++n) button(entries, n)->disp(pass);
}

// The cell's picture: "_" or "#" plus the name; then the bare name ("+");
// a caption beginning with "-" has none, so failed lookups are not repeated.
bool interior_draw_entry(Button2D* b, i32 pass) {
    if (pass != 1 && pass != 4) return false;
    InteriorPanel& p = interior_panel;
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    // Wall textures have cells higher than kCell; the height alone decides between the "l" and the
    // "s" bitmaps below.
    const bool tall = y2 - y1 + 1 > InteriorPanel::kCell;
    const bool over = input_device.is_mouse_in_area(x1, y1, x2, y2);
    // The button's own caption, not a copy: its first character is changed below and so remembers
    // the outcome of the lookups from one frame to the next.
    char* caption = b->caption;
    if (pass == 1) {
        TextureBase* picture = nullptr;
        // Read before the lookups, which may overwrite the first character.
        const bool swatch_caption = caption[0] == '#';
        if (caption[0] == '_' || caption[0] == '#') {
            // The mark is part of the texture's name in this first lookup; the second one below
            // leaves it off.
            picture = texture_manager.load(caption, kTextureKind, false, false);
            if (!picture) caption[0] = '+';
        }
        if (!picture && caption[0] == '+') {
            picture = texture_manager.load(caption + 1, kTextureKind, false, false);
            if (!picture) caption[0] = '-';
        }
        if (picture) {
            // The backing goes under the picture. A texture marked "#" is then put at the cell's
            // corner without an end point, while other pictures are fitted to the cell's
            // rectangle.
            put(x1, y1, tall ? "ldisp_bg" : "sdisp_bg", p.bitmaps);
            if (swatch_caption)
                canvas.put_texture_image(i16(x1), i16(y1), picture, {});
            else
                canvas.put_texture(i16(x1), i16(y1), i16(x2), i16(y2), picture, {}, 1);
            // Being chosen goes before being under the mouse, so the chosen cell keeps its look
            // when the mouse passes over it.
            if (b->down)
                put(x1, y1, tall ? "ldisp_dn" : "sdisp_dn", p.bitmaps);
            else if (over)
                put(x1, y1, tall ? "ldisp_hl" : "sdisp_hl", p.bitmaps);
            // Pairs with the load above: the cell holds the picture only while it draws it.
            texture_manager.release(picture);
            // The entry's picture is a texture of its own, not a picture of
            // the panel's set: the draw log hears of it by its name.
            if (draw_log) draw_log->picture(nullptr, caption, x1, y1, x2, y2, 0xFFFFFFFFu, true);
        } else if (b->down) {
            canvas.draw_frame(i16(x1), i16(y1), i16(x2), i16(y2), 2, nullptr, {.colour = kSelectedFrame});
        } else if (over) {
            canvas.draw_frame(i16(x1), i16(y1), i16(x2), i16(y2), 2, nullptr, {.colour = kOverFrame});
        } else {
            canvas.draw_frame(i16(x1), i16(y1), i16(x2), i16(y2), 1, nullptr, {.colour = kBlack});
        }
    } else if (caption[0] == '-') {
        // The inset of 2 pixels keeps the words off the thickest frame that pass 1 draws around
        // such a cell.
        font_verdana_10.center_paragraph(x1 + 2, y1 + 2, x2 - 2, y2 - 2, caption, kWhite, {.modes = kTint});
    }
    help_system.set_custom_help(x1, y1, x2, y2, b->help_title, b->help_text);
    return true;
}

bool interior_draw_scrollbar(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = interior_panel.bitmaps;
    const i32 x = s->track[0], top = s->track[1], right = s->track[2], bottom = s->track[3];
    // Two end pieces with a stretch between them: the top piece has the first 5 pixels, the bottom
    // piece starts at bottom - 4, and the middle fills from top + 5 to bottom - 5.
    put(x, top, "vback_tp", set);
    put(x, top + 5, "vback_ct", set, right, bottom - 5);
    put(x, bottom - 4, "vback_bt", set);
    // Dragging is tested first, so the thumb keeps its pressed look when the mouse leaves the
    // track during a drag.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x, top, right, bottom) ? "hl" : "up";
    const i32 start = s->thumb_start(), end = s->thumb_end();
    String name;
    name.init_with("vb_tp_");
    name.append(state);
    // The thumb is also built of three pieces that must meet: the middle starts at start + 8 and
    // ends at end - 6, just before the lower piece at end - 5. It stands out of the track by a
    // pixel on the left.
    put(x - 1, start - 1, name.c_str(), set);
    name.init_with("vb_ct_");
    name.append(state);
    put(x - 1, start + 8, name.c_str(), set, right + 3, end - 6);
    name.init_with("vb_bt_");
    name.append(state);
    put(x - 1, end - 5, name.c_str(), set);
    return true;
}

void InteriorPanel::disp_info(i32 pass) {
    // Without a chosen entry the whole information area stays empty, the menu title included.
    if (!entry_sel) return;
    const i16 n = entry_number();
    const i16 category = category_kind();
    const bool raw = category == CATEGORY_ROOM_RAW || category == CATEGORY_RAW;
    const i16 sub = subcategory_kind();
    // Stays empty when no record is found, so that the measuring and drawing below still have a
    // valid string.
    const char* description = "";
    Themes themes;
    if (category == CATEGORY_FURNITURE) {
        if (const SetInfo* set = interior_set(n)) {
            description = set->name;
            for (i32 i = 1; i <= set->firm_types.count; ++i) themes.add(set->firm_type(i));
        }
    } else if (raw && sub == FURNI_ROOMS) {
        description = room_res.display_name(n);
    } else if (raw) {
        const TextureRes& table = sub == FURNI_WALL_TEXTURES ? wall_texture_res : floor_texture_res;
        // Texture numbers start at 1; the range is checked before the table is asked.
        if (const TextureInfo* t = n >= 1 && n <= table.count ? table.get(n) : nullptr) {
            description = t->name;
            for (i32 i = 1; i <= t->firm_types.count; ++i) themes.add(t->firm_type(i));
        }
    } else if (const ItemInfo* info = item_res.get_info(n)) {
        description = info->description;
        for (i32 i = 1; i <= info->theme_count; ++i) themes.add(info->get_theme(i));
    }
    const i32 price = price_of_entry();
    const InteriorRatings ratings = ratings_of_entry();
    const i32 x = left + 120;
    // Called for its side effect: it measures the description wrapped at 200 pixels, and
    // last_text_height() then returns the height of that text. The width must agree with the
    // paragraph drawn from left + 120 to left + 319.
    font_verdana10_bold_outline.text_width(description, -1, 200, 0, 1.0f);
    const i32 yd = top + 49 + font_verdana10_bold_outline.last_text_height(0, 1.0f);
    if (pass == 4) {
        font_verdana10_bold_outline.put_text(left + 13, top + 4, menu_title(menu), kWhite, -1, 0, kTint, {});
        font_verdana10_bold_outline.put_paragraph(x, top + 44, left + 319, yd, description, kWhite,
                                                  {.modes = kTint, .alignment = 1});
        if (price)
            font_verdana12_bold_outline.put_text(left + 140, top + 145, misc.format_number(price, 1), kWhite, -1, 0,
                                                 kTint, {});
    }
    if (pass == 1) {
        if (price) put(left + 120, top + 144, "dollar", bitmaps);
        put(x, yd, "white_ln", bitmaps);
        put(x, bottom - 41, "white_ln", bitmaps);
    }
    for (i32 i = 0; i < ratings.count; ++i) {
        // The bars are stacked upwards from a fixed lowest place. One rating stands at bottom -
        // 56; two stand at bottom - 83 and bottom - 56.
        const i32 yb = bottom - 56 - 27 * (ratings.count - 1) + 27 * i;
        const RatingTexts& t = kRatingTexts[ratings.which[i]];
        if (pass == 4) font_verdana_10.put_text(x, yb - 13, t.label(), kBlack, -1, 0, kTint, {});
        if (pass == 1) {
            put(x, yb, "aback", bitmaps);
            // The filled length in pixels, less 4 for the ends of the bar: a value of 50 gives 50
            // / 100 * 200 - 4 = 96, so columns 0 to 95 of the bitmap are shown. Very small values
            // come out below 1 and draw no filling.
            const i32 shown = i32(float(ratings.value[i]) / 100.0f * kRatingBarWidth - 4);
            if (shown >= 1) canvas.put_bitmap(i16(x + 1), i16(yb + 1), "abar", bitmaps, {.src_x2 = shown - 1});
            String tip;
            tip.init_with(t.text());
            tip.append(misc.format_number(ratings.value[i], 4));
            tip.append("%");
            help_system.set_custom_help(x, yb, x + 199, yb + 9, t.title(), tip.c_str());
        }
    }
    if (pass == 1 && raw && sub != FURNI_ROOMS) {
        const Button2D* b = button(entries, entry_sel);
        // The "!" picture is looked for once per chosen entry.
        TextureBase* picture = nullptr;
        // Holds the number of the entry whose "!" picture was not found, and the swatch is then
        // drawn without asking again. A picture that does exist is loaded and released within each
        // pass.
        if (picture_missing != n) {
            String name;
            name.init_with("!");
            // The caption's own mark is skipped, whichever one interior_draw_entry() has left
            // there.
            name.append(b->caption + 1);
            picture = texture_manager.load(name.c_str(), kTextureKind, false, false);
            if (!picture) picture_missing = n;
        }
        if (picture) {
            canvas.put_texture_image(i16(left + 17), i16(top + 41), picture, {});
            texture_manager.release(picture);
        } else {
            disp_swatch(b->caption + 1);
        }
    }
    if (pass == 1 && themes.count) {
        String names;
        for (i32 i = 0; i < themes.count; ++i) {
            // Icons stand 24 pixels apart, and the help area below uses the same step: three
            // themes cover left + 16 to left + 88.
            put(left + 16 + 24 * i, top + 140, kThemeIcons[themes.types[i]], bitmaps);
            if (i) names.append(", ");
            if (const FirmInfo* f = firm_res.get_info(themes.types[i])) names.append(f->name);
        }
        help_system.set_custom_help(left + 16, top + 140, left + 16 + 24 * themes.count, top + 164,
                                    t_inter_interin_14(), names.c_str());
    }
}

// The wall or floor texture stretched over the picture box, loaded once per
// chosen entry and kept until the entry list or the choice changes.
void InteriorPanel::disp_swatch(const char* name) {
    // The swatch does not remember which entry it belongs to. Whatever changes the choice or the
    // list must therefore release it and set it to null, as pick_entry() and entries_built() do,
    // or the old texture would stay on view.
    if (!swatch && swatch_missing != entry_number()) {
        swatch = texture_manager.load(name, kTextureKind, false, false);
        if (!swatch) swatch_missing = entry_number();
    }
    if (swatch) canvas.put_texture(i16(left + 17), i16(top + 41), i16(left + 108), i16(top + 132), swatch, {}, 1);
}
