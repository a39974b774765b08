#pragma once
// A stage performer: one member of a hired performance group. The group's
// show creates it on its spot of the stage (or on the stage's floor) and
// removes it when the show ends; in between it keeps to its spot, taking the
// stairs first when the stage stands on another storey, and plays its
// member's clip over and over. Only a failed walk to the spot ends its
// performance early: it then wanders to a free cell, frees the stage and
// starts again from its idle step.
#include "game/units/unit.h"

class Item;
class PerformGroup;

class UnitPerform : public Unit {
public:
    static constexpr i32 TASK_PERFORM = 25, TASK_GO_FLOOR = 26;
    enum State : i32 {
        PERFORM_START = 104,
        PERFORM_TO_SPOT = 105,
        PERFORM_PLAY = 106,
        PERFORM_WALK_OFF = 107,
        PERFORM_DONE = 108,
        GO_FLOOR_STAND_UP = 109,
        GO_FLOOR_STAIRS = 110,
    };
    // How PERFORM_TO_SPOT waits (the task parameter).
    static constexpr i16 WAIT_GO_FLOOR = 1, WAIT_WALK = 2;
    // The target item slot that holds the stage while it is used.
    static constexpr i32 kStageItem = 1;

    TaskTable task_table() const override;
    UnitPerform* as_perform() override { return this; }
    i32 get_job_constant() { return 1; }
    // The group's id is the third class argument.
    void init_class(i32, i32, i32 group) override;
    void start_default_task() override;

    // The group the performer plays with; null when it is gone.
    PerformGroup* get_performer() const;
    // The prop of the group's stage made from the item definition named
    // `name`, searched from the last placed; null when there is none.
    Item* find_stage_prop(const char* name) const;

    i16 performer_id = 0;   // PerformGroup id
    i16 member_record = 0;  // PERFGUNI row: the member's spot and clip
};
