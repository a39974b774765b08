#pragma once
// Small answers the lesson handlers of lessons 4 to 12 share about the
// screen and the world: which pass draws arrows, a control bar button, the
// mouse over a control or panel, the item a double click in the 3D view
// picked, and the restaurant's rooms and items by type.
#include "engine/base/types.h"
#include "interface/lesson_window.h"

class Button2D;
class Firm;
class Floor;
class Frame2D;
class Item;
class PopUpWin;

namespace tutorial_lesson {

constexpr i32 kPassPictures = 1;

inline bool pictures_pass(i32 pass) { return (pass & kPassPictures) != 0; }
// A button hidden or shown for this frame: visible set or cleared, drawn cleared.
void hide_button(Button2D& button);
void show_button(Button2D& button);
// The control bar's button (`ControlBar::ButtonId`).
const Button2D& bar_button(i32 id);
bool mouse_on(const Button2D& button);
bool mouse_in_frame(const Frame2D& frame);
bool mouse_in_popup(const PopUpWin& popup);
// The mouse at or above the top bar's bottom edge.
bool top_bar_covers_mouse();
// The city view shows a restaurant and one of its floors.
bool lesson_world();
// A left double click in the 3D view this tick on an item's model (a seat
// stands for its chair); null otherwise.
Item* double_clicked_item();
// The restaurant's rooms, from the last to the first: the first of the type; null when none.
bool firm_has_room_type(const Firm& firm, i32 room_type);
// The shown floor's level, 1 the ground floor up to the floor count.
i32 shown_floor_level();

}  // namespace tutorial_lesson
