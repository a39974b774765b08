// The city view's input through its panels and its keyboard shortcuts: the
// panels (asked in their order through the panel hooks) take Escape, the
// game speed keys, the keys that open the management panels and reports
// and switch restaurants and floors; the view keeps the walls and the
// developer keys.
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "game/business/group.h"
#include "game/state/mysterious_item.h"
#include "game/cityview/city_view.h"
#include "game/city/city.h"
#include "game/flow/game.h"
#include "game/script/dialog_system.h"
#include "game/state/panel_hooks.h"
#include "platform/dinput.h"

namespace {

constexpr i32 kEscapeScan = 1;
constexpr float kDeveloperCash = 100000.0f;

}  // namespace

bool CityView::front_end_closed() { return !panels().front_end_shown(true); }

void CityView::close_panels(bool restaurant_list, bool full_map, bool dialogues) {
    panels().close_all(restaurant_list, full_map);
    // With `dialogues`, the customer dialogues and the ingredient panel close too.
    if (dialogues) {
        dialog_system.clear();
        panels().close_conversation();
        panels().close_ingredients();
    }
}

static_assert(i32(CityView::PANELS_USED) == i32(PanelHooks::INPUT_USED) &&
              i32(CityView::PANELS_STOP) == i32(PanelHooks::INPUT_STOP));

CityView::PanelInput CityView::panels_input() {
    // A pending place entry or contest, or input switched off, ends the pass
    // after the panels that stay usable then.
    const bool blocked = picking_blocked || contest_pending || !input_enabled;
    return PanelInput(panels().city_input(blocked));
}

void CityView::toggle_walls() {
    wall_display = u8(kDefaultWallDisplay - wall_display);
    refresh_city(kRefreshFloorMeshes);
    remove_upgrade_actors();
}

void CityView::developer_keys() {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse) return;
    const u16 m = input_device.event_modifiers;
    const bool shift = (m & InputDevice::SHIFT) != 0, ctrl = (m & InputDevice::CTRL) != 0,
               alt = (m & InputDevice::ALT) != 0;
    const i32 key = input_device.event_key;
    if (shift && alt && !ctrl) {
        switch (key) {
        case DIK_W:
            // The next game serial, as a completed campaign draws it: a
            // non-zero serial opens the contests and sandbox sets it gates.
            game.count_completed_campaign();
            break;
        case DIK_C:
            if (GroupBase* company = group_array.get(1)) company->add_cash(kDeveloperCash);
            break;
        case DIK_V:
            if (sys.developer_mode) game.check_end_conditions(1);
            break;
        default: break;
        }
    } else if (ctrl && alt && !shift) {
        if (key == DIK_E) panels().flip_upgrade_star_waiver();
        if (key == DIK_A) mysterious_item_array.give_all(1);
    }
}

i32 CityView::shortcut_key() {
    if (input_device.event_type != InputDevice::KEY_DOWN || input_device.event_is_mouse) return 0;
    if (input_device.event_key == kEscapeScan) return PanelHooks::kKeyEscape;
    if (input_device.event_char) return input_device.event_char;
    return input_device.event_key << PanelHooks::kKeyScanShift;
}

i32 CityView::process_shortcuts() {
    if (sys.input_hold > 0) return 0;
    const i32 key = shortcut_key();
    if (key == 0) return 0;
    if (key == 'W' || key == 'w') {
        if (current_firm() && shown_floor()) toggle_walls();
    } else {
        panels().city_key(key);
    }
    developer_keys();
    return key;
}
