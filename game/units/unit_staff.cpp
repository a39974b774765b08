// The staff base: set-up from the staff record, the morale rules (salary
// changes, the month's result, opening hours, the upkeep's drift toward the
// target) and skill growth, resignation, and the search for a work room.
#include "game/units/unit_staff.h"

#include <algorithm>

#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
#include "game/business/firm.h"
#include "game/state/mysterious_item.h"
#include "game/state/game_clock.h"
#include "game/state/pop_rank.h"
#include "game/interior/room.h"
#include "game/res/animation_res.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/units/action_animation.h"
#include "game/units/unit_array.h"

namespace {

// The top of morale and skill, and also the divisor that turns a percentage into a share.
constexpr float kMaxFigure = 100;
// Salary per point of the morale floor in get_morale.
constexpr float kFloorDivisor = 100;
constexpr i32 kOldestShown = 99;
// The first turns upkeep minutes into hours; the second divides the salary further.
constexpr float kWageHours = 60, kWageDivisor = 11;
constexpr i16 kKitchen = 1, kKitchenAndDining = 4;
// The idle poses: a man's 1 to 3, a woman's 4 and 5, her seated idle 12.
constexpr i16 kStandingIdle = 0, kStandingStop = 18, kSeatedIdle = 11, kSeatedIdleB = 20;
constexpr i32 kManPoses = 3, kWomanPoses = 2;
constexpr i16 kFirstWomanPose = 4, kWomanSeatedIdle = 12;

}  // namespace

// An unknown id returns before any field is written.
void UnitStaff::init_class(i32 id, i32, i32) {
    const StaffInfo* s = staff_res.get(id);
    if (!s) return;
    const StaffTuning& t = staff_tuning;
    staff_id = i16(id);
    base_age = s->age;
    salary = s->salary;
    skill = float(s->skill);
    // Clamped before the cast, as a value such as 256 would wrap to 0 in a byte.
    reputation = u8(std::clamp<i32>(s->reputation, 0, 100));
    record_attribute = s->instinct;
    const i32 r = misc.random(t.morale_spread + 1);
    const i32 sign = misc.random(2) ? -1 : 1;
    // Both start equal, so morale does not drift until something moves one of them. Base 60, draw
    // 7 and a negative sign give 53.
    morale = target_morale = float(t.morale_base + r * sign);
    morale_factor = misc.random_float(t.morale_factor_low, t.morale_factor_high);
    hire_date = game_clock.day;
    // Stamped now so that the first upkeep waits a full interval.
    upkeep_stamp = game_clock.minute;
    // The ranges must agree with kManPoses and kWomanPoses, or choose_pose ignores the variant.
    pose_variant = u8(1 + misc.random(s->gender == 'M' ? 3 : 2));
}

const char* UnitStaff::get_name() const {
    const StaffInfo* s = staff_res.get(staff_id);
    return s ? s->full_name : "";
}

// Without a record this is 0, which choose_pose treats as not a man.
char UnitStaff::get_info_flag() const {
    const StaffInfo* s = staff_res.get(staff_id);
    return s ? s->gender : 0;
}

float UnitStaff::get_morale(bool bounded) const {
    if (!bounded) return morale;
    // Pay holds the bounded figure up: a salary of 3000 gives a floor of 30, so a stored morale of
    // 12 reads as 30. The stored value is unchanged.
    const float floor = std::clamp(float(salary) / kFloorDivisor, 0.0f, kMaxFigure);
    return std::clamp(morale, floor, kMaxFigure);
}

i16 UnitStaff::get_age(bool current) const {
    if (!current) return base_age;
    // Calendar years are subtracted, so a member hired in December is a year older in January.
    const i32 years = date_info.get_date_part(game_clock.day, 'Y') - date_info.get_date_part(hire_date, 'Y');
    // The upper limit is never below base_age, which std::clamp needs when the record's age is
    // over 99.
    return i16(std::clamp<i32>(base_age + years, base_age, std::max<i32>(kOldestShown, base_age)));
}

void UnitStaff::set_reputation(i32 value) {
    reputation = u8(std::clamp(value, 0, 100));
    // A ranked chef's new figure can change the order, so the ranking is marked for sorting.
    if (pop_rank.chef_rank(id)) pop_rank.chefs_unsorted = 1;
}

i16 UnitStaff::effective_skill(i16 dish_skill) const {
    const StaffTuning& t = staff_tuning;
    // With dish skill 80, base 50, divisor 2 and morale 60 this is 80 * (50 + 30) / 100 = 64.
    const float v =
        float(dish_skill) * (float(t.chef_skill_base) + get_morale(true) / float(t.chef_skill_divisor)) / kMaxFigure;
    return i16(std::clamp(i32(v), 0, 100));
}

// Call it while salary still holds the old pay; the new one is not stored here.
void UnitStaff::apply_salary_change(i32 new_salary) {
    if (new_salary == salary) return;
    if (new_salary == 0) {
        // Only the target drops; morale follows it down in the upkeep.
        target_morale = 0;
        return;
    }
    const float rate = new_salary > salary ? staff_tuning.raise_change : staff_tuning.cut_change;
    // From 2000 to 2300 at rate 0.02 and factor 1.5, morale and target both rise by 9 at once.
    // Neither is bounded here.
    const float d = float(new_salary - salary) * rate * morale_factor;
    morale += d;
    target_morale += d;
}

void UnitStaff::apply_month_result(float result) {
    staff_tuning.read_month_keys();
    const float bound = staff_tuning.month_bound;
    // A result of -500 at rate 0.02 gives -10, which a bound of 5 cuts to -5. The bound limits the
    // step, not the target.
    target_morale += std::clamp(result * staff_tuning.month_rate, -bound, bound);
}

// At target 97 a change of 5 becomes 3. A target already past a limit is not pulled back, but may
// move inward.
void UnitStaff::change_target_bounded(float x) {
    if (x > 0)
        x = target_morale >= kMaxFigure ? 0 : std::min(x, kMaxFigure - target_morale);
    else if (x < 0)
        x = target_morale <= 0 ? 0 : std::max(x, -target_morale);
    target_morale += x;
}

void UnitStaff::apply_working_hours() {
    const Firm* firm = get_firm();
    if (!firm) return;
    const float hours = firm->get_opening_hours();
    const StaffTuning& t = staff_tuning;
    // With limit 10, change -2 and factor 1, a 12-hour day moves the target by -4.
    if (hours > float(t.work_hours_limit))
        change_target_bounded((hours - float(t.work_hours_limit)) * float(t.work_hours_change) * morale_factor);
}

void UnitStaff::upkeep() {
    const Firm* firm = get_firm();
    // The stamp stands still while the firm is closed, so the first upkeep after opening may be
    // due at once. It still counts a single interval.
    if (!firm || (firm->open_state != FIRM_OPEN && firm->open_state != FIRM_LAST_CUSTOMERS)) return;
    const StaffTuning& t = staff_tuning;
    if (game_clock.minutes_since(upkeep_stamp) < t.upkeep_minutes) return;
    upkeep_stamp = game_clock.minute;
    // Salary 660 over 5 minutes adds 660 * 5 / 60 / 11 = 5.
    if (salary > 0) owed_wage += float(salary) * t.upkeep_minutes / kWageHours / kWageDivisor;
    // Placed after the wage, so special members and staff serving the last customers still earn
    // while morale and skill rest.
    if (firm->open_state == FIRM_LAST_CUSTOMERS || is_special_member()) return;
    // The max and min stop morale at the target instead of overshooting: 50 falling by 1.5 toward
    // 49 ends at 49.
    if (morale > target_morale)
        morale = std::max(target_morale, morale - t.morale_fall * t.upkeep_minutes);
    else if (morale < target_morale)
        morale = std::min(target_morale, morale + t.morale_rise * t.upkeep_minutes);
    const float m = get_morale(true);
    // Uses the bounded morale, so a high salary alone can make skill grow. Morale 80 against 70
    // for 5 minutes with divisor 1000 adds 0.05.
    if (m > float(t.skill_morale)) skill += (m - float(t.skill_morale)) * t.upkeep_minutes / t.skill_divisor;
    skill = std::clamp(skill, 0.0f, kMaxFigure);
}

bool UnitStaff::resigns(i32 draw) const {
    const float m = get_morale(true);
    // With the threshold at 40 and morale 10, draws 10 to 39 resign and lower ones stay. A salary
    // of 4000 lifts the bounded morale to 40, which rules it out.
    return m < staff_tuning.resign_morale && float(draw) >= m;
}

void UnitStaff::choose_pose() {
    // Saved before the early return, so the held action is valid even when the pose does not
    // change.
    held_anim_id = anim_id;
    held_anim_index = anim_index;
    held_anim_kind = anim_kind;
    const bool man = get_info_flag() == 'M';
    i16 pose = anim_id;
    if ((anim_id == kStandingIdle || anim_id == kStandingStop) && pose_variant) {
        // A variant outside the range leaves the pose as it was.
        if (man && pose_variant <= kManPoses) pose = i16(pose_variant);
        if (!man && pose_variant <= kWomanPoses) pose = i16(kFirstWomanPose + pose_variant - 1);
    } else if (!man && (anim_id == kSeatedIdle || anim_id == kSeatedIdleB)) {
        pose = kWomanSeatedIdle;
    }
    if (pose == anim_id) return;
    // The pose is drawn this frame; the held action comes back at the next step.
    anim_id = pose;
    // The index and kind must be looked up again, as they belong to the former action.
    find_action_animation(anim_set, pose, &anim_index, &anim_kind);
}

i16 UnitStaff::find_work_room() {
    const bool kitchen_only = unit_type == UNIT_PORTER;
    // Other unit types have no work room and get 0.
    if (unit_type != UNIT_CHEF && unit_type != 3 && !kitchen_only) return 0;
    auto fits = [kitchen_only](const Room* room) {
        return room && (room->room_type == kKitchen || (!kitchen_only && room->room_type == kKitchenAndDining));
    };
    // A member already in a fitting room stays there; the random choice is only for the others.
    if (fits(room_array.get(room_id))) return room_id;
    const Firm* firm = get_firm();
    if (!firm) return 0;
    // A shared list, emptied before and after use; code called in between must not use it. It
    // holds i16 room ids here.
    DynArray& list = unit_array.scratch_c;
    list.count = 0;
    for (i32 i = 1; i <= firm->room_count(); ++i) {
        const i16 id = firm->get_room_id(i);
        if (fits(room_array.get(id))) list.append(&id);
    }
    i16 found = 0;
    // List positions start at 1, hence the range from 1 to count.
    if (list.count) found = *static_cast<const i16*>(list.get(misc.random_range(1, list.count)));
    list.count = 0;
    return found;
}

bool Unit::can_use_mysterious_item(i16 item) {
    const MysteriousItemInfo* info = mysterious_item_res.get_item(item);
    if (!info) return false;
    // Here belonging to a firm is enough and the target is not looked at.
    if (info->all_staff == 1) return get_firm() != nullptr;
    if (info->all_staff != 0) return false;
    switch (info->target) {
    case MYSTERIOUS_ANY_STAFF: return true;
    case MYSTERIOUS_CHEFS: return as_chef() != nullptr;
    // Holds for a unit of any class other than chef, as only as_chef is asked.
    case MYSTERIOUS_NOT_CHEFS: return as_chef() == nullptr;
    default: return false;
    }
}
