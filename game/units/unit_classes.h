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
#include "game/units/unit_perform.h"

// Task ranges of the classes; the handlers of each task come with its class,
// and until then the records do nothing.
extern const TaskHandlers kNoTaskHandlers[8];

class UnitCaptain : public UnitStaff {
public:
    TaskTable task_table() const override { return TaskTable{11, 2, kNoTaskHandlers}; }
    UnitCaptain* as_captain() override { return this; }
    i32 get_job_constant() override { return 1; }
};

class UnitServer : public UnitStaff {
public:
    TaskTable task_table() const override { return TaskTable{13, 2, kNoTaskHandlers}; }
    static constexpr i32 kClassConstant = 2;
    UnitServer* as_server() override { return this; }
    i32 get_class_constant() override { return kClassConstant; }
    i32 get_job_constant() override { return 1; }
};

class UnitPorter : public UnitStaff {
public:
    TaskTable task_table() const override { return TaskTable{15, 4, kNoTaskHandlers}; }
    UnitPorter* as_porter() override { return this; }
    i32 get_job_constant() override { return 1; }
};

class UnitRecept : public UnitStaff {
public:
    TaskTable task_table() const override { return TaskTable{19, 2, kNoTaskHandlers}; }
    UnitRecept* as_recept() override { return this; }
    i32 get_job_constant() override { return 1; }
};

class UnitPlayer : public Unit {
public:
    TaskTable task_table() const override { return TaskTable{21, 4, kNoTaskHandlers}; }
    UnitPlayer* as_player() override { return this; }
};
