#pragma once
// The player's camera of both 3D views: scrolling (both buttons dragged, the
// cursor against a screen edge, the arrow keys), zooming (the wheel, or
// Shift with a right drag) and turning (a right drag). None of them moves
// the camera at once: each builds a new camera from the View's, lets the
// view clamp it and hands it to the view's CamMan as a short glide. How far
// a step goes comes from the "MOUSEVAR" section of the game-play table (the
// first value of each pair indoors, the second outdoors), the time the
// scroll has lasted, the camera distance and the camera-speed setting.
#include "engine/base/types.h"

class BaseView;

void view_scroll(BaseView* view, bool no_keys);
void view_zoom(BaseView* view);
void view_rotate(BaseView* view);
// False while an open panel uses the wheel.
bool can_wheel_zoom(BaseView* view);

// The milliseconds at which the running scroll started, 0 while none runs;
// shared by both views.
extern u32 scroll_start_time;
// Forgets the constants read from the game-play table, so that the next
// step reads them again (a table loaded anew).
void reset_view_control_constants();
