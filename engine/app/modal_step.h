#pragma once
// A question that holds the main loop until the player answers it: while
// `Sys::run_modal` runs one, every tick still draws the current view and
// runs the game, the question is drawn over the finished frame and takes
// the tick's input in place of the application, the views and their panels.
// The code that asked waits inside `run_modal` and goes on with the answer,
// so a command can ask several questions in a row as plain code.
#include "engine/base/types.h"

class ModalStep {
public:
    virtual ~ModalStep() = default;
    // True until the question has its answer or was cancelled.
    virtual bool is_open() const = 0;
    // The tick's input event (the device has read it already).
    virtual void input() = 0;
    // Over the frame the view drew; renders what it put on the canvas.
    virtual void draw() = 0;
};
