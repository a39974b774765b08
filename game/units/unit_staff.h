#pragma once
// The common base of the five employed classes (chef, captain, server,
// kitchen porter, receptionist): a unit tied to its staff record, with the
// employee's salary, skill, morale and its target, reputation, age and the
// wage owed since the firm last paid. Morale is the central figure: events
// push the target up or down, the morale follows it at a limited speed in the
// upkeep, a high morale raises the skill, and a low one makes the member
// resign at the month change. The rules' constants are staff_tuning's.
#include "game/units/unit.h"

class UnitStaff : public Unit {
public:
    UnitStaff* as_staff() override { return this; }
    // The staff panels ask it; each job class answers 1.
    virtual i32 get_job_constant() { return 0; }
    // The staff record's id in a; 0 leaves the figures zero.
    void init_class(i32 staff_id, i32, i32) override;
    void upkeep() override;
    // Standing idles take the member's own pose; women's seated idles one of theirs.
    void choose_pose() override;

    const char* get_name() const;
    char get_info_flag() const;
    float get_morale(bool bounded) const;
    void set_morale(float value) { morale = value; }
    void set_target_morale(float value) { target_morale = value; }
    i16 get_age(bool current) const;
    void set_reputation(i32 value);
    i16 effective_skill(i16 dish_skill) const;
    void apply_salary_change(i32 new_salary);
    void apply_month_result(float result);
    void apply_working_hours();
    // The bounded change of the target: x cut so that it stays within 0..100.
    void change_target_bounded(float x);
    // True when the month change makes the member resign (draw: a random
    // whole number below RESMORAL).
    bool resigns(i32 draw) const;
    i16 find_work_room();
    // The member's upkeep may change its morale and skill (special chefs'
    // do not).
    virtual bool is_special_member() { return false; }

    // The saved fields, in their order.
    i16 staff_id = 0;
    i32 hire_date = 0;
    u8 base_age = 0;
    i32 salary = 0;
    float morale_factor = 0;
    float skill = 0;
    i16 record_attribute = 0;
    u8 spare_byte = 0;
    float upkeep_stamp = 0;
    float morale = 0;
    float target_morale = 0;
    u8 reputation = 0;
    float owed_wage = 0;
};
