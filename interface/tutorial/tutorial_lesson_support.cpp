/*
 * Answers questions about the mouse, the bars and the restaurant on show, and switches a button on
 * or off for a frame. It keeps no state of its own: each answer is read at the time of the call
 * from the global input device, city view, control bar and the item and room arrays. The functions
 * do not build on one another, so a handler may ask them in whatever order it likes.
 */
#include "interface/tutorial/tutorial_lesson_support.h"

#include "engine/device/display_mode.h"
#include "engine/app/input_device.h"
#include "engine/app/world_object.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/tutorial/tutorial.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"

namespace tutorial_lesson {

namespace {
constexpr i32 kLeft = 0;
}

void hide_button(Button2D& button) {
    button.visible = 0;
    button.drawn = 0;
}

void show_button(Button2D& button) {
    button.visible = 1;
    button.drawn = 0;
}

const Button2D& bar_button(i32 id) { return bot_menu_bar.buttons[id]; }

bool mouse_on(const Button2D& b) {
    return input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]) != 0;
}

bool mouse_in_frame(const Frame2D& f) { return input_device.is_mouse_in_area(f.left, f.top, f.right, f.bottom) != 0; }

bool mouse_in_popup(const PopUpWin& p) {
    return p.is_shown() && input_device.is_mouse_in_area(p.left, p.top, p.right, p.bottom) != 0;
}

bool top_bar_covers_mouse() { return input_device.y <= top_menu_bar.bar_y2; }

bool lesson_world() { return city_view.current_firm() && city_view.current_floor(); }

Item* double_clicked_item() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // The area is the whole screen with inclusive corners, so 800 x 600 gives 0, 0 to 799, 599.
    if (!input_device.double_press_in_area(0, 0, w - 1, h - 1, kLeft)) return nullptr;
    const i32 x = input_device.left_button.press_x, y = input_device.left_button.press_y;
    // Tested before the pick, so that a double click on a panel does not reach through to the item
    // behind it.
    if (panels().covers_scene(x, y)) return nullptr;
    Object* owner = city_view.pick_owner(x, y);
    if (!owner) return nullptr;
    if (owner->kind == OWNER_ITEM) return static_cast<Item*>(owner);
    // A particle is not an item itself; it only names one by id, which is looked up here.
    if (owner->kind == OWNER_ITEM_PARTICLE) return item_array.get(static_cast<Item::ItemParticle*>(owner)->item_id);
    return nullptr;
}

bool firm_has_room_type(const Firm& firm, i32 room_type) {
    for (i32 i = firm.room_count(); i >= 1; --i)
        if (const Room* room = room_array.get(firm.get_room_id(i)); room && room->room_type == room_type) return true;
    return false;
}

i32 shown_floor_level() {
    Firm* firm = city_view.current_firm();
    // Floors are matched by address, so 0 also means that the floor on show is none of this
    // firm's.
    const void* shown = city_view.current_floor();
    if (!firm || !shown) return 0;
    for (i32 i = 1; i <= firm->floor_count(); ++i)
        if (static_cast<const void*>(firm->get_floor(i)) == shown) return i;
    return 0;
}

}  // namespace tutorial_lesson
