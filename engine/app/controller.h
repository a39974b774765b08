#pragma once
// Game controllers: up to four DirectInput joysticks, each presented as 14
// on/off controls bound to its buttons. A control turning on or off queues
// an input event (type 3 or 7) with the controller index and the control
// position.
#include "engine/base/types.h"
#include "platform/dinput.h"

class GameController;

#pragma pack(push, 1)
// A snapshot of one controller, carried by input events. The record it
// belongs to is named by its index among the input devices' controllers,
// so the snapshot keeps its 57 bytes with 64-bit pointers.
struct ControllerState {
    static constexpr i32 kAxes = 10;
    static constexpr i32 kButtons = 13;

    i32 controller;  // -1: none
    i32 axis[kAxes];
    u8 button[kButtons];  // 1 down, 0 up; the first 12 are used

    // 1 when the control's map byte names a button that is down, or an axis
    // more than half-way up its range.
    i32 control_on(i32 position) const;
    const GameController* record() const;
};
#pragma pack(pop)
static_assert(sizeof(ControllerState) == 57, "a controller snapshot is 57 bytes");

class GameController {
public:
    static constexpr i32 kMaxAxes = 10;
    static constexpr i32 kMaxButtons = 12;
    static constexpr i32 kAxisSlots = 6;
    static constexpr i32 kControls = 14;
    static constexpr i32 kCount = 4;

    GameController() { clear(); }
    void clear();

    // Stores the device (add-referenced) and files its objects.
    void attach(IDirectInputDevice8* device_in, i32 axes, i32 buttons);
    void release();
    BOOL on_object_found(const DIDEVICEOBJECTINSTANCE* object);

    // The mapped value of axis-map slot 0..5 in `state`: hats give -127,
    // 0 or 127 by direction, buttons their byte.
    i32 axis_value(const ControllerState& state, i32 slot) const;
    void axis_range(i32 slot, i32* minimum, i32* maximum) const;

    IDirectInputDevice8* device;
    i8 axis_count;
    i8 button_count;
    i32 axis_offset[kMaxAxes];
    i32 button_offset[kMaxButtons];
    i32 axis_min[kMaxAxes];
    i32 axis_max[kMaxAxes];
    // n > 0 axis n, n < 0 button -n, 0 nothing (both 1-based).
    i8 axis_map[kAxisSlots];
    i8 control_map[kControls];

    // The four records snapshots refer to (set by ControllerSet::init).
    static const GameController* table;
};

// The four controllers of the input devices with their snapshots; events go
// to the owner's ring through `queue`.
class ControllerSet {
public:
    using QueueFn = void (*)(void* owner, i32 type, u32 time, i32 controller, i32 position,
                             const ControllerState& state);

    ControllerSet();
    ~ControllerSet() { release(); }
    ControllerSet(const ControllerSet&) = delete;
    ControllerSet& operator=(const ControllerSet&) = delete;

    // Attaches the game controllers the DirectInput object finds.
    void init(IDirectInput8* direct_input_in, HWND window_in, QueueFn queue_in, void* owner);
    void release();
    // The enumeration callback: continue, or stop once all four are in use.
    BOOL on_controller_found(const DIDEVICEINSTANCE* instance);
    // Index 0..3 reads that controller, any other value all four; 1 when an
    // event was queued.
    i32 poll_controllers(i32 index);
    // The previous snapshots become the current ones (start of a tick).
    void begin_tick();
    i32 attached() const;

    GameController controller[GameController::kCount];
    ControllerState state[GameController::kCount] = {};
    ControllerState prev_state[GameController::kCount] = {};
    IDirectInput8* direct_input = nullptr;
    HWND window = nullptr;
    QueueFn queue = nullptr;
    void* queue_owner = nullptr;
};
