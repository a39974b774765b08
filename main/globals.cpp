// Every global object of the program, in its fixed construction order.
// C++ constructs the globals of one translation unit in the order they are
// defined here, and destroys them in reverse. Later subsystems insert their
// globals at their positions in this order.
#include "engine/base/error.h"
#include "engine/base/mem.h"

Mem mem;                 // 9: before every global that could allocate
Error error;             // 10: no destructor work
MsgBox msg_box;          // 26
