// Every global object of the program, in its fixed construction order.
// C++ constructs the globals of one translation unit in the order they are
// defined here, and destroys them in reverse. Later subsystems insert their
// globals at their positions in this order (the number is the position).
#include "engine/base/async_file.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

Mem mem;                            // 9: before every global that could allocate
Error error;                        // 10: no destructor work
Misc misc;                          // 11: seeded by the program entry
Misc entry_misc;                    // 12: used by the program entry only
AsyncFileLoader async_file_loader;  // 19
MsgBox msg_box;                     // 26
GameSet game_set;                   // 32
