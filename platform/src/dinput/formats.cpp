// The standard data formats: one object entry per slot of the state records.
#include <array>

#include "platform/dinput.h"

namespace {

// Builds the object tables behind the predefined data formats at compile time and publishes them
// as DIDATAFORMAT records. A table entry ties a kind of object to its byte offset in the state
// record, and the record's size and axis mode stand next to the table in the format. The tables
// are namespace-scope constants because the formats point into them.
constexpr DWORD any_axis = DIDFT_AXIS | DIDFT_ANYINSTANCE;
constexpr DWORD any_button = DIDFT_BUTTON | DIDFT_ANYINSTANCE;
constexpr DWORD any_pov = DIDFT_POV | DIDFT_ANYINSTANCE;

// Three axes come first, then the buttons, one byte apart. With 8 buttons that gives 11 entries,
// the last at DIMOFS_BUTTON0 + 7. X, Y and the first two buttons are required; the wheel and later
// buttons are optional.
template <int Buttons>
constexpr std::array<DIOBJECTDATAFORMAT, 3 + Buttons> mouse_objects() {
    std::array<DIOBJECTDATAFORMAT, 3 + Buttons> objects{};
    objects[0] = {&GUID_XAxis, DIMOFS_X, any_axis, 0};
    objects[1] = {&GUID_YAxis, DIMOFS_Y, any_axis, 0};
    objects[2] = {&GUID_ZAxis, DIMOFS_Z, any_axis | DIDFT_OPTIONAL, 0};
    for (int i = 0; i < Buttons; ++i)
        objects[3 + i] = {nullptr, DIMOFS_BUTTON0 + DWORD(i), any_button | (i >= 2 ? DIDFT_OPTIONAL : 0), 0};
    return objects;
}

// The index serves as offset and instance number at once, so key code 30 is byte 30 of the state.
constexpr std::array<DIOBJECTDATAFORMAT, 256> keyboard_objects() {
    std::array<DIOBJECTDATAFORMAT, 256> objects{};
    for (DWORD i = 0; i < 256; ++i)
        objects[i] = {&GUID_Key, i, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i) | DIDFT_OPTIONAL, 0};
    return objects;
}

// Position axes and sliders, in state order.
constexpr const GUID* axis_kinds[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                       &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};

// The joystick states: position axes, four hats, the buttons; the extended
// state adds velocity, acceleration and force axes after its 128 buttons.
template <int Buttons, bool Extended>
constexpr std::array<DIOBJECTDATAFORMAT, 12 + Buttons + (Extended ? 24 : 0)> joystick_objects() {
    // The 12 stands for eight axes and four hats. The plain format has 12 + 32 = 44 entries, the
    // extended one 12 + 128 + 24 = 164.
    std::array<DIOBJECTDATAFORMAT, 12 + Buttons + (Extended ? 24 : 0)> objects{};
    int n = 0;
    for (DWORD i = 0; i < 8; ++i)
        objects[n++] = {axis_kinds[i], i * 4, any_axis | DIDFT_OPTIONAL, DIDOI_ASPECTPOSITION};
    for (DWORD i = 0; i < 4; ++i) objects[n++] = {&GUID_POV, DIJOFS_POV(i), any_pov | DIDFT_OPTIONAL, 0};
    for (DWORD i = 0; i < DWORD(Buttons); ++i)
        objects[n++] = {nullptr, DIJOFS_BUTTON(i), any_button | DIDFT_OPTIONAL, 0};
    if (Extended) {
        const DWORD aspects[3] = {DIDOI_ASPECTVELOCITY, DIDOI_ASPECTACCEL, DIDOI_ASPECTFORCE};
        // The offset after the last button is 48 + 128 = 176. Three groups of eight 4-byte axes
        // follow, so the last entry sits at 268.
        DWORD offset = DIJOFS_BUTTON(128);
        for (DWORD aspect : aspects)
            for (DWORD i = 0; i < 8; ++i, offset += 4)
                objects[n++] = {axis_kinds[i], offset, any_axis | DIDFT_OPTIONAL, aspect};
    }
    return objects;
}

constexpr auto mouse_format_objects = mouse_objects<4>();
constexpr auto mouse2_format_objects = mouse_objects<8>();
constexpr auto keyboard_format_objects = keyboard_objects();
constexpr auto joystick_format_objects = joystick_objects<32, false>();
constexpr auto joystick2_format_objects = joystick_objects<128, true>();

// Fails the build when the table and the state structure no longer end at the same byte.
static_assert(joystick2_format_objects.back().dwOfs + 4 == sizeof(DIJOYSTATE2));

}  // namespace

const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT),  DIDF_RELAXIS,
                                  sizeof(DIMOUSESTATE), mouse_format_objects.size(), mouse_format_objects.data()};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT),  sizeof(DIOBJECTDATAFORMAT),   DIDF_RELAXIS,
                                   sizeof(DIMOUSESTATE2), mouse2_format_objects.size(), mouse2_format_objects.data()};
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT),           sizeof(DIOBJECTDATAFORMAT),    DIDF_RELAXIS, 256,
                                     keyboard_format_objects.size(), keyboard_format_objects.data()};
// The joystick device recognises this format and the next by address, so a copy with equal
// contents is not accepted there.
const DIDATAFORMAT c_dfDIJoystick = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT),     DIDF_ABSAXIS,
    sizeof(DIJOYSTATE),   joystick_format_objects.size(), joystick_format_objects.data()};
const DIDATAFORMAT c_dfDIJoystick2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT),      DIDF_ABSAXIS,
    sizeof(DIJOYSTATE2),  joystick2_format_objects.size(), joystick2_format_objects.data()};
