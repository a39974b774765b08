#pragma once
// The input pump of long loads: while model files are read or device
// resources are rebuilt, input is polled now and then so the window stays
// responsive. The application shell installs the pump; the layers below it
// call only this hook, and nothing is polled without it.
#include "engine/base/types.h"

using LoadInputPump = void (*)();
extern LoadInputPump load_input_pump;
inline void pump_load_input() {
    if (load_input_pump) load_input_pump();
}
