// The placement status line: while the player builds and furnishes a
// restaurant, a bar across the top of the screen says what the building
// mode expects, or why the thing under the mouse cannot go there, with a
// small rating picture. The placement checks report their verdicts here
// while the mode handler of the tick runs; the frame draws the line and
// forgets the verdict.
#include "engine/base/txt_res.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/interior/room.h"
#include "game/res/room_res.h"
#include "game/state/panel_hooks.h"

namespace {

constexpr i32 kBarTop = 24;
constexpr i32 kBarPadding = 16;
constexpr i32 kLineGap = 4;
constexpr i32 kTextLeft = 35, kTextTop = 32, kTextRightMargin = 11, kTextBottomMargin = 9;
constexpr i32 kMeasureRightMargin = 21;
constexpr u32 kBarColour = 0x80000000u;  // black at half opacity
constexpr u32 kWhite = 0xFFFFFFFFu;
// The interior panel's texture, which holds the rating pictures.
constexpr const char* kPicturesTexture = "interior";
constexpr i32 kInterfaceTextureKind = 1;

Font2D& status_font() { return font_verdana_10_bold; }

// The interior catalogue is open: it decides what mode 1 says.
bool interior_panel_shown() { return panels().interior_shown(); }

i32 selected_room_type() {
    const Room* room = room_array.get(city_view.room_id);
    return room ? room->room_type : 0;
}

// "INSTRUCT" texts first..last joined by single spaces.
void instructions(String& out, i32 first, i32 last) {
    for (i32 n = first; n <= last; ++n) {
        if (n > first) out.append(" ");
        out.append(text_inter.get_text("INSTRUCT", n));
    }
}

const char* rating_picture(i8 code) {
    switch (code) {
    case CityView::kPlaceBad: return "bad";
    case CityView::kPlaceSoSo: return "so-so";
    case CityView::kPlaceGood: return "good";
    default: return nullptr;
    }
}

}  // namespace

void CityView::set_place_error(const char* text, i8 code) {
    if (!place_error_recording) return;
    place_error_text.assign(text ? text : "");
    place_error_code = code;
}

bool CityView::is_status_line_shown() const {
    if (interior_panel_shown()) return true;
    if (panels().system_menu_open()) return false;
    // The item detail, staff, food-menu, recipe, customer, restaurant list,
    // adventure, full map, message and report panels hide it.
    if (panels().hides_status_line()) return false;
    return !panels().in_game_menu_shown();
}

i8 CityView::status_text(String& out) {
    out.assign("");
    if (place_error_text.length() > 0) {
        out.assign(place_error_text.c_str());
        return place_error_code;
    }
    i8 code = kPlaceSoSo;
    switch (mode) {
    case CITY_MODE_INSPECT:
        if (current_firm() && interior_panel_shown()) {
            if (room_id)
                out.assign(text_inter.get_text("INSTRUCT", 1, room_res.display_name(selected_room_type())));
            else
                out.assign(text_inter.get_text("INSTRUCT", 2));
        }
        break;
    case CITY_MODE_ADD_ITEM:
        if (held_item) instructions(out, 8, 10);
        break;
    case CITY_MODE_ADD_ITEM_SET:
        if (held_item_set) instructions(out, 8, 10);
        break;
    case CITY_MODE_MOVE_ITEM:
        if (holding_item || holding_item_set)
            instructions(out, 8, 11);
        else
            instructions(out, 3, 3);
        break;
    case CITY_MODE_DELETE_ITEM: instructions(out, 4, 4); break;
    case CITY_MODE_ADD_ROOM:
        out.assign(text_inter.get_text("INSTRUCT", 5, room_res.display_name(room_type_shown)));
        break;
    case CITY_MODE_DELETE_ROOM: instructions(out, 6, 6); break;
    case CITY_MODE_ADJUST_ROOM:
        if (!room_edit_active) {
            instructions(out, 7, 7);
        } else if (room_edit_resizes) {
            out.assign(text_inter.get_text("ROOM", 18));
            out.append(" ");
            out.append(text_inter.get_text("ROOM", 20));
            code = kPlaceGood;
        } else if (room_edit_moves) {
            out.assign(text_inter.get_text("ROOM", 19));
            code = kPlaceGood;
        } else {
            out.assign(text_inter.get_text("ROOM", 17));
        }
        break;
    default: break;
    }
    return code;
}

void CityView::draw_status_line(i32 passes) {
    if ((passes & 2) == 0 || (passes & 4) == 0) return;
    String text;
    const i8 code = status_text(text);
    if (text.length() == 0) return;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    Font2D& font = status_font();
    i32 lines = 0;
    font.measure_lines(0, 0, w - kMeasureRightMargin, h - 1, text.c_str(), kLineGap, &lines, nullptr, {});
    const i32 bar = lines * (font.line_height + kLineGap) + kBarPadding;
    canvas.put_texture(0, kBarTop, i16(w - 1), i16(kBarTop + bar - 1), nullptr, {.colour = kBarColour}, 3);
    if (!status_pictures) status_pictures = texture_manager.load(kPicturesTexture, kInterfaceTextureKind, false, false);
    if (const char* picture = rating_picture(code))
        canvas.put_bitmap(0, kBarTop, picture, &interior_panel_res, {.colour = kWhite});
    font.put_paragraph(kTextLeft, kTextTop, w - kTextRightMargin, kBarTop + bar - kTextBottomMargin, text.c_str(),
                       kWhite, {.gap = kLineGap});
    // The item detail panel keeps the verdict for the next frame.
    if (!panels().item_panel_shown()) clear_place_error();
}

void CityView::release_status_pictures() {
    if (status_pictures) texture_manager.release(status_pictures);
    status_pictures = nullptr;
}
