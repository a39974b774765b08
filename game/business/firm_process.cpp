// A firm's per-tick step and its opening hours. Times are minutes of the
// day read in the firm's day, which starts at the earliest opening (RESTATT
// EOPEN): hours of 18:00 to 02:00 are one span, not two. Firms of computer
// companies are not simulated: their state stays as created.
#include <cmath>

#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_clock.h"
#include "game/flow/messages.h"
#include "game/interior/floor.h"

namespace {

// The messages a firm gets when it opens without a kitchen, without a
// reception desk, or without a receptionist.
constexpr i16 kMessageNoKitchen = 12, kMessageNoDesk = 13, kMessageNoReceptionist = 14;
constexpr i32 kKitchenClass = 4, kCookerType = 19, kStoveType = 12, kReceptionDeskClass = 15;

float now() { return firm_day_time(game_clock.minute); }

}  // namespace

void Firm::process() {
    if (is_ai_owned()) return;
    if (!interior_shown && process_mode == FIRM_PROCESS_ALL &&
        game_clock.minutes_since(interior_hidden_time) > kShownGraceMinutes)
        process_mode = FIRM_PROCESS_QUOTA;
    sweep_orders();
    for (i32 i = floors.count; i >= 1; --i)
        if (Floor* floor = get_floor(i)) floor->step();
    process_units();
    process_perform_groups();
    record_satisfaction();
    drift_attraction();
    // The lobby door takes its per-tick step here once doors exist.
    refresh_lights();
    process_opening_hours();
    sample_seat_occupancy();
    update_hourly_profit();
    customer_intake_step();
}

void Firm::set_interior_shown(bool shown) {
    if (u8(shown) == interior_shown) return;
    interior_shown = u8(shown);
    if (shown)
        process_mode = FIRM_PROCESS_ALL;
    else
        interior_hidden_time = game_clock.minute;
}

bool Firm::in_opening_hours() const {
    const float t = now();
    return firm_day_time(open_time) <= t && t < firm_day_time(close_time);
}

bool Firm::in_last_admission_hour() const {
    const float t = now();
    return firm_day_time(last_admission_time) <= t && t < firm_day_time(close_time);
}

float Firm::get_opening_hours() const {
    return (firm_day_time(close_time) - firm_day_time(open_time)) / FIRM_MINUTES_PER_HOUR;
}

bool Firm::accepts_walker() const {
    return !is_ai_owned() && lobby_door_id != 0 && in_opening_hours() && !in_last_admission_hour() &&
           open_state == FIRM_OPEN;
}

void Firm::set_light_level(float level) {
    light_level = level;
    if (city_view.current_firm() == this) light_refresh = 1;
}

void Firm::process_opening_hours() {
    if (open_switch > 0) {
        if (in_opening_hours() && !in_last_admission_hour()) {
            if (open_state == FIRM_CLOSING)
                reopen();
            else if (open_state == FIRM_CLOSED || open_state == FIRM_LAST_CUSTOMERS)
                reopen_after_closing();
        } else if (!in_opening_hours()) {
            if (open_state == FIRM_OPEN || open_state == FIRM_CLOSING) {
                begin_closing();
            } else if (open_state == FIRM_LAST_CUSTOMERS) {
                const float kick_after = firm_tuning_float("OPHOUR", "KickCusT");
                if (now() - firm_day_time(close_time) < kick_after)
                    close_when_empty();
                else
                    close();
            }
        }
    } else if (open_state != FIRM_CLOSED) {
        close();
    }
    if (close_time > state_change_time) state_change_time = close_time;
}

bool Firm::open() {
    set_light_level(light_open);
    // The staff on the layout floor go to their rooms or the first floor, and the receptionists are counted, here once units exist.
    const i32 receptionists = 0;
    if (count_items(kKitchenClass, kCookerType) == 0 && count_items(kKitchenClass, kStoveType) == 0)
        message_res.post_to_firm(kMessageNoKitchen, id);
    if (count_items(kReceptionDeskClass, 0) == 0) message_res.post_to_firm(kMessageNoDesk, id);
    if (receptionists == 0) message_res.post_to_firm(kMessageNoReceptionist, id);
    open_state = FIRM_OPEN;
    return true;
}

bool Firm::has_customers() const { return customer_count > 0; }

bool Firm::close_or_wait() {
    if (!has_customers()) {
        close();
        return true;
    }
    state_change_time = game_clock.minute;
    open_state = FIRM_LAST_CUSTOMERS;
    return false;
}

bool Firm::begin_closing() {
    cancel_open_orders();
    return close_or_wait();
}

bool Firm::close_when_empty() {
    // Customers in a dialog with the player leave it here once customer dialogs exist.
    return close_or_wait();
}

void Firm::close() {
    // After the orders go, the performers are released here once performance groups exist,
    // and customers leave and the staff go to the layout floor here once units exist.
    clear_orders_and_places();
    light_level = light_closed;
    if (city_view.current_firm() == this) light_refresh = 1;
    detach_walkers(false);
    state_change_time = game_clock.minute;
    open_state = FIRM_CLOSED;
}

void Firm::process_units() {
    // The people inside take their per-tick steps, all of them or a quota, with catch-up slices, here once units exist.
}

void Firm::process_perform_groups() {
    // The hired groups perform or stop, and the nearest group's music plays, here once performance groups exist.
    if (open_state != FIRM_OPEN && open_state != FIRM_LAST_CUSTOMERS) playing_group = 0;
}

void Firm::refresh_lights() {
    if (city_view.current_firm() != this) {
        light_refresh = 0;
        return;
    }
    if (!light_refresh) return;
    for (i32 i = 1; i <= floors.count; ++i)
        if (const Floor* floor = get_floor(i)) CityView::relight_floor(*floor, light_level);
    light_refresh = 0;
    city_view.refresh_city(1);
}

void Firm::detach_walkers(bool also_departed) {
    (void)also_departed;
    // The city's walkers heading for this firm (and those that came from it when asked) are deleted here once walkers exist.
}

void Firm::find_door_path_node() {
    // The pedestrian-path node nearest the lobby door is found and registered here once the road network's path nodes exist.
}
