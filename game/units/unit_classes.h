#pragma once
// The class tree of the units, one class per kind of person: the customer,
// the staff base with its five jobs, the player unit (the avatar, story
// characters and contestants) and the performer. Each class answers its own
// `as_*` query so that callers never test unit types; each class's header
// holds its fields and its task table.
#include "game/units/unit.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_staff.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_perform.h"
#include "game/units/unit_player.h"
#include "game/units/unit_porter.h"
#include "game/units/unit_receptionist.h"
#include "game/units/unit_server.h"
