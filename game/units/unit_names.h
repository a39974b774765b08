#pragma once
// The names by which event scripts give orders ("give_order") and start
// tasks ("set_task"). Names compare without regard to letter case; a name
// that is not in the tables gives -1.
#include "engine/base/types.h"

constexpr i32 kTaskCount = 27;
constexpr i32 kTaskNameSize = 111;

i32 order_name_to_id(const char* name);
i32 task_name_to_id(const char* name);
// The task's name; null outside 0..26.
const char* task_name(i32 task);
