// The city view's panels in their input order and its keyboard shortcuts:
// Escape for the in-game menu, the game speed keys, and the keys that open
// the management panels and reports, switch restaurants and floors. A key
// whose panel is not part of the game yet does nothing.
#include "engine/app/input_device.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "interface/frontend/control_bar.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/top_menu_bar.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/win_lose_screen.h"

namespace {

constexpr i32 kEscape = 27;
constexpr i32 kEscapeScan = 1;
constexpr i32 kScanShift = 8;

}  // namespace

bool CityView::front_end_closed() {
    // The credits count here once they exist.
    return !(main_menu.opened && main_menu.visible) && !select_campaign_panel.visible && !sand_box_panel.visible &&
           !demo_screen.open;
}

void CityView::close_panels(bool restaurant_list, bool full_map, bool dialogues) {
    if (option_menu.visible) option_menu.close();
    // The management panels, the reports, the build wizard, the close menu
    // of the control bar, the adventure panel, the tips and message panels
    // close here once they exist, with the restaurant list, the full map and
    // the dialogues as the flags ask.
    (void)restaurant_list;
    (void)full_map;
    (void)dialogues;
}

bool CityView::panels_input() {
    if (Frame2D::detect(&win_lose_screen, 0)) return true;
    if (win_lose_screen.visible) return true;
    if (Frame2D::detect(&option_menu, 0)) return true;
    // The other panels are asked in their order here once they exist.
    if (top_menu_bar.handle_input()) return true;
    return bot_menu_bar.detect();
}

i32 CityView::shortcut_key() {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse) return 0;
    if (input_device.event_key == kEscapeScan) return kEscape;
    if (input_device.event_char) return input_device.event_char;
    return input_device.event_key << kScanShift;
}

i32 CityView::process_shortcuts() {
    // The application's input hold (ticks that keep input back) is honoured
    // here once the shell counts it.
    const i32 key = shortcut_key();
    if (key == 0) return 0;
    const bool front_end = front_end_closed();
    switch (key) {
    case kEscape:
        if (option_menu.visible) {
            option_menu.close();
        } else {
            close_panels(true, true, false);
            option_menu.open();
            option_menu.show();
        }
        break;
    case '0':
        if (front_end) bot_menu_bar.set_speed(0, true);
        break;
    case '1':
    case '2':
    case '3':
    case '4':
        if (front_end) bot_menu_bar.set_speed(key - '0', false);
        break;
    case 'P':
    case 'p':
        if (front_end) bot_menu_bar.set_speed(0, false);
        break;
    default:
        // Space and Shift+Space step through the restaurants, A opens the
        // adventure panel in campaigns, G and F1 to F12 the report pages and
        // panels, L and S the system menu's pages, M the full map, O the
        // option panel, W the wall display and Page Up / Page Down the
        // floors, here once each of them exists.
        break;
    }
    // The developer keys (Shift+Alt+W the next serial, Shift+Alt+C cash,
    // Ctrl+Alt+E the upgrade list, Ctrl+Alt+A a mysterious item, Shift+Alt+V
    // a forced win while the developer switch is on) are tested here once
    // companies, the upgrade panel, mysterious items and the developer switch
    // exist.
    return key;
}
