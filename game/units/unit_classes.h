#pragma once
// The class tree of the units, one class per kind of person: the customer,
// the staff base with its five jobs, the player unit (the avatar, story
// characters and contestants) and the performer. Each class answers its own
// `as_*` query so that callers never test unit types; the fields and task
// handlers of each class arrive with the class's own behaviour, and until
// then a class runs no task of its own.
#include "game/units/unit.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_staff.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_perform.h"
#include "game/units/unit_player.h"
#include "game/units/unit_receptionist.h"
#include "game/units/unit_server.h"

// Task ranges of the classes; the handlers of each task come with its class,
// and until then the records do nothing.
extern const TaskHandlers kNoTaskHandlers[8];

class UnitPorter : public UnitStaff {
public:
    TaskTable task_table() const override { return TaskTable{15, 4, kNoTaskHandlers}; }
    UnitPorter* as_porter() override { return this; }
    i32 get_job_constant() override { return 1; }
};
