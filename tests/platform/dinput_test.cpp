/*
 * Checks a DirectInput 8 interface from the outside: objects are made with DirectInput8Create,
 * input is injected through the plat feed functions or an SDL virtual joystick, and the results
 * are read back as device state or buffered items. The key mapping, record layouts and creation
 * arguments are tested without a device; the rest goes through a fixture that owns the interface
 * and its devices. The fed input state is shared by the whole process, so the fixture resets it
 * before and after each test. A device must get its data format, and its properties must be set,
 * before it is acquired, which is why tests that change a property later unacquire first.
 */
#include "platform/dinput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/input_feed.h"

namespace {

// Only the address matters. It serves as a window handle that is not null, as an outer object that
// must be refused, and as a pointer value that a failed creation must overwrite.
int window_record;
const HWND window = reinterpret_cast<HWND>(&window_record);

// SDL scancodes are the USB HID keyboard usages; the numbers are written out
// here so the table is checked against the published values, not against
// the mapping's own source. The underscore key (0x93) of one Japanese
// keyboard family has no scancode in SDL and cannot be produced.
struct ScancodeCase {
    int scancode;
    int dik;
};

// Two scancodes, 49 and 50, share code 0x2B, so the mapping cannot be inverted. Several codes from
// 0x80 up are the extended twin of a main key: Enter is 0x1C and keypad Enter 0x9C, left Ctrl 0x1D
// and right Ctrl 0x9D.
const ScancodeCase key_cases[] = {
    {41, 0x01},                                                                              // Escape
    {30, 0x02},  {31, 0x03},  {32, 0x04},  {33, 0x05},  {34, 0x06},                          // 1..5
    {35, 0x07},  {36, 0x08},  {37, 0x09},  {38, 0x0A},  {39, 0x0B},                          // 6..0
    {45, 0x0C},  {46, 0x0D},  {42, 0x0E},  {43, 0x0F},                                       // - = Backspace Tab
    {20, 0x10},  {26, 0x11},  {8, 0x12},   {21, 0x13},  {23, 0x14},                          // q w e r t
    {28, 0x15},  {24, 0x16},  {12, 0x17},  {18, 0x18},  {19, 0x19},                          // y u i o p
    {47, 0x1A},  {48, 0x1B},  {40, 0x1C},  {224, 0x1D},                                      // [ ] Enter LCtrl
    {4, 0x1E},   {22, 0x1F},  {7, 0x20},   {9, 0x21},   {10, 0x22},                          // a s d f g
    {11, 0x23},  {13, 0x24},  {14, 0x25},  {15, 0x26},                                       // h j k l
    {51, 0x27},  {52, 0x28},  {53, 0x29},  {225, 0x2A}, {49, 0x2B}, {50, 0x2B},              // ; ' ` LShift \ (ISO #)
    {29, 0x2C},  {27, 0x2D},  {6, 0x2E},   {25, 0x2F},  {5, 0x30},  {17, 0x31}, {16, 0x32},  // z x c v b n m
    {54, 0x33},  {55, 0x34},  {56, 0x35},  {229, 0x36},                                      // , . / RShift
    {85, 0x37},  {226, 0x38}, {44, 0x39},  {57, 0x3A},                                       // keypad * LAlt Space Caps
    {58, 0x3B},  {59, 0x3C},  {60, 0x3D},  {61, 0x3E},  {62, 0x3F},                          // F1..F5
    {63, 0x40},  {64, 0x41},  {65, 0x42},  {66, 0x43},  {67, 0x44},                          // F6..F10
    {83, 0x45},  {71, 0x46},                                                                 // Num Lock, Scroll Lock
    {95, 0x47},  {96, 0x48},  {97, 0x49},  {86, 0x4A},                                       // keypad 7 8 9 -
    {92, 0x4B},  {93, 0x4C},  {94, 0x4D},  {87, 0x4E},                                       // keypad 4 5 6 +
    {89, 0x4F},  {90, 0x50},  {91, 0x51},  {98, 0x52},  {99, 0x53},                          // keypad 1 2 3 0 .
    {100, 0x56}, {68, 0x57},  {69, 0x58},                                                    // ISO <>, F11, F12
    {103, 0x8D}, {206, 0x91}, {203, 0x92},                                                   // keypad = @ :
    {88, 0x9C},  {228, 0x9D}, {133, 0xB3}, {84, 0xB5},               // keypad Enter, RCtrl, keypad , /
    {70, 0xB7},  {230, 0xB8}, {72, 0xC5},                            // Print Screen, RAlt, Pause
    {74, 0xC7},  {82, 0xC8},  {75, 0xC9},  {80, 0xCB},  {79, 0xCD},  // Home Up PgUp Left Right
    {77, 0xCF},  {81, 0xD0},  {78, 0xD1},  {73, 0xD2},  {76, 0xD3},  // End Down PgDn Insert Delete
    {227, 0xDB}, {231, 0xDC}, {101, 0xDD},                           // LWin RWin Apps
};

TEST(DInputKeys, EveryKeyOfTheKeyTableHasItsCode) {
    for (const ScancodeCase& c : key_cases)
        EXPECT_EQ(plat::dik_from_sdl_scancode(c.scancode), c.dik) << "scancode " << c.scancode;
}

// Zero is the answer for no key. The list mixes gaps inside the scancode range with values past
// both ends, so a lookup needs a bound check on each side: -1 must not index a table.
TEST(DInputKeys, UnknownScancodesHaveNoCode) {
    for (int scancode : {0, 1, 3, 107 /* F16 */, 300, 512, -1})
        EXPECT_EQ(plat::dik_from_sdl_scancode(scancode), 0) << scancode;
}

// A code without a name gives a null pointer, not an empty string, so callers have to test the
// result before printing it.
TEST(DInputKeys, NamesOfCodes) {
    EXPECT_STREQ(plat::dik_name(DIK_A), "A");
    EXPECT_STREQ(plat::dik_name(DIK_ESCAPE), "Esc");
    EXPECT_STREQ(plat::dik_name(DIK_BACKSLASH), "\\");
    EXPECT_EQ(plat::dik_name(0), nullptr);
    EXPECT_EQ(plat::dik_name(0xFF), nullptr);
}

TEST(DInputLayout, StateRecordsAndFormats) {
    // The offsets follow from the fields: eight 4-byte axes and sliders take 32 bytes and four
    // 4-byte POVs take 16, giving 48. Then 128 button bytes end at 176, and two further blocks of
    // 32 bytes put the force fields at 240 and the end at 272.
    EXPECT_EQ(offsetof(DIJOYSTATE2, rgbButtons), 48u);
    EXPECT_EQ(offsetof(DIJOYSTATE2, lVX), 176u);
    EXPECT_EQ(offsetof(DIJOYSTATE2, lFX), 240u);
    EXPECT_EQ(c_dfDIJoystick2.dwDataSize, 272u);
    // The shorter joystick record stops after 32 buttons: 48 + 32 = 80. The mouse records are
    // three 4-byte axes plus four or eight button bytes, hence 16 and 20.
    EXPECT_EQ(c_dfDIJoystick.dwDataSize, 80u);
    EXPECT_EQ(c_dfDIMouse.dwDataSize, 16u);
    EXPECT_EQ(c_dfDIMouse2.dwDataSize, 20u);
    EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);
    // Every object of a format lies inside its state.
    for (const DIDATAFORMAT* f : {&c_dfDIMouse, &c_dfDIMouse2, &c_dfDIKeyboard, &c_dfDIJoystick, &c_dfDIJoystick2}) {
        for (DWORD i = 0; i < f->dwNumObjs; ++i) {
            // Buttons and keys take one byte in a state record, axes and POVs four. The last mouse
            // button at offset 15 therefore ends exactly at 16, which the comparison allows.
            DWORD width = (DIDFT_GETTYPE(f->rgodf[i].dwType) & DIDFT_BUTTON) ? 1 : 4;
            EXPECT_LE(f->rgodf[i].dwOfs + width, f->dwDataSize);
        }
    }
    // In the keyboard format the key code is itself the offset, so the same number indexes the
    // state array and identifies a buffered item.
    EXPECT_EQ(c_dfDIKeyboard.rgodf[DIK_A].dwOfs, DWORD(DIK_A));
}

TEST(DInputCreate, VersionAndArguments) {
    // Starts as a non-null value so the next check proves that a failed creation writes null
    // instead of leaving the pointer alone.
    IDirectInput8* di = reinterpret_cast<IDirectInput8*>(&window_record);
    // The requested version is compared in both directions: 0x0700 is too old and 0x0900 too new,
    // each with its own error.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(di, nullptr);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, &di, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, &di, &window_record), DIERR_NOAGGREGATION);
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
    ASSERT_NE(di, nullptr);

    IDirectInputDevice8* device = nullptr;
    // An axis GUID is well formed but names no device, so it tests the lookup and not the argument
    // check.
    EXPECT_EQ(di->CreateDevice(GUID_XAxis, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(di->CreateDevice(GUID_SysMouse, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(di->CreateDevice(GUID_SysMouse, &device, &window_record), DIERR_NOAGGREGATION);
    EXPECT_EQ(di->GetDeviceStatus(GUID_SysKeyboard), DI_OK);
    EXPECT_EQ(di->GetDeviceStatus(GUID_XAxis), DIERR_DEVICENOTREG);

    // Creation hands out one reference, so AddRef returns 2 and the two releases return 1 and 0.
    // The pointer must not be used after the last one.
    EXPECT_EQ(di->AddRef(), 2u);
    EXPECT_EQ(di->Release(), 1u);
    EXPECT_EQ(di->Release(), 0u);
}

// Builds a property whose header passes the size checks. The object must be 0 when the whole
// device is addressed; otherwise it is an offset or an object id, depending on the second field.
// The value can be left out when the property is only to be read.
DIPROPDWORD dword_property(DWORD how, DWORD object, DWORD value = 0) {
    DIPROPDWORD p;
    p.diph.dwSize = sizeof(DIPROPDWORD);
    p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    p.diph.dwObj = object;
    p.diph.dwHow = how;
    p.dwData = value;
    return p;
}

// Same header rules as dword_property, with the size of the range record. Limits left at 0 are
// placeholders for GetProperty to fill.
DIPROPRANGE range_property(DWORD how, DWORD object, LONG lo = 0, LONG hi = 0) {
    DIPROPRANGE p;
    p.diph.dwSize = sizeof(DIPROPRANGE);
    p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    p.diph.dwObj = object;
    p.diph.dwHow = how;
    p.lMin = lo;
    p.lMax = hi;
    return p;
}

// Owns the interface and each device put in the list. A test that calls CreateDevice itself has to
// add the device to the list, or nothing releases it.
class DInputDevices : public ::testing::Test {
protected:
    void SetUp() override {
        plat::reset_input();
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
    }

    void TearDown() override {
        // Devices go before the interface that made them. The result of Unacquire is ignored
        // because a test may leave a device lost or already unacquired.
        for (IDirectInputDevice8* d : devices) {
            d->Unacquire();
            d->Release();
        }
        di->Release();
        plat::reset_input();
    }

    // A device set up the way the game sets up its mouse and keyboard.
    IDirectInputDevice8* make(REFGUID guid, const DIDATAFORMAT* format, DWORD buffer,
                              DWORD level = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) {
        IDirectInputDevice8* d = nullptr;
        EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
        // A function that returns a value cannot use the ASSERT macros, so a failed creation is
        // recorded above and handed to the caller as null.
        if (!d) return nullptr;
        // Listed before it is configured, so TearDown releases it even when one of the later steps
        // fails.
        devices.push_back(d);
        EXPECT_EQ(d->SetDataFormat(format), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(window, level), DI_OK);
        // The buffer size has to be set before Acquire, since an acquired device refuses it. With
        // 0 the property is not touched and the device stays unbuffered, so GetDeviceData answers
        // DIERR_NOTBUFFERED.
        if (buffer) {
            DIPROPDWORD size = dword_property(DIPH_DEVICE, 0, buffer);
            EXPECT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
        }
        EXPECT_EQ(d->Acquire(), DI_OK);
        return d;
    }

    IDirectInputDevice8* mouse(DWORD buffer = 200) { return make(GUID_SysMouse, &c_dfDIMouse, buffer); }
    IDirectInputDevice8* keyboard(DWORD buffer = 16) { return make(GUID_SysKeyboard, &c_dfDIKeyboard, buffer); }

    // Takes buffered items and checks the result code on the way. The default of 256 is more than
    // the largest buffer used in these tests, so a plain call drains the device; with DIGDD_PEEK
    // the items stay.
    static std::vector<DIDEVICEOBJECTDATA> read(IDirectInputDevice8* d, HRESULT expected = DI_OK, DWORD most = 256,
                                                DWORD flags = 0) {
        std::vector<DIDEVICEOBJECTDATA> items(most);
        // The count works both ways: on entry it is the room in the array, on return the number of
        // items delivered.
        DWORD count = most;
        EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), items.data(), &count, flags), expected);
        // An overflow still delivers items, so its count is kept. For other results the count says
        // nothing about delivered items, and the vector comes back empty.
        items.resize(expected == DI_OK || expected == DI_BUFFEROVERFLOW ? count : 0);
        return items;
    }

    IDirectInput8* di = nullptr;
    std::vector<IDirectInputDevice8*> devices;
};

// These are SDL scancodes for feeding, not the codes that devices report: A is fed as 4 and read
// back as 0x1E.
constexpr int SC_A = 4, SC_B = 5, SC_CAPS = 57, SC_LSHIFT = 225;

TEST_F(DInputDevices, KeyItemsCarryCodeDataTimeAndSequence) {
    IDirectInputDevice8* kb = keyboard();
    // Fixing the counter makes the sequence numbers predictable. The press gets 500 and the
    // release 501, which also shows that the ignored repeat at time 1010 used up no number.
    plat::set_next_input_sequence(500);
    plat::feed_key(SC_A, true, 1000);
    plat::feed_key(SC_A, true, 1010);  // a held key does not repeat
    plat::feed_key(SC_A, false, 1030);
    plat::feed_key(3, true, 1040);  // no such key
    std::vector<DIDEVICEOBJECTDATA> items = read(kb);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].dwOfs, DWORD(DIK_A));
    // Bit 0x80 means down and 0 means up, the same encoding as in the state array.
    EXPECT_EQ(items[0].dwData, 0x80u);
    EXPECT_EQ(items[0].dwTimeStamp, 1000u);
    EXPECT_EQ(items[0].dwSequence, 500u);
    EXPECT_EQ(items[1].dwOfs, DWORD(DIK_A));
    EXPECT_EQ(items[1].dwData, 0u);
    EXPECT_EQ(items[1].dwTimeStamp, 1030u);
    EXPECT_EQ(items[1].dwSequence, 501u);
    // The first read removed both items, so a second one succeeds with nothing in it.
    EXPECT_TRUE(read(kb).empty());
}

TEST_F(DInputDevices, KeyboardStateHas256Bytes) {
    IDirectInputDevice8* kb = keyboard();
    plat::feed_key(SC_LSHIFT, true, 1);
    plat::feed_key(SC_B, true, 2);
    BYTE keys[256];
    ASSERT_EQ(kb->GetDeviceState(sizeof(keys), keys), DI_OK);
    // The whole array is checked, not just the two keys, so a press that marks a second code would
    // show up.
    for (int i = 0; i < 256; ++i) {
        BYTE expected = (i == DIK_LSHIFT || i == DIK_B) ? 0x80 : 0;
        EXPECT_EQ(keys[i], expected) << i;
    }
    // The size must match the data format exactly; one byte short is refused, not filled in part.
    EXPECT_EQ(kb->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(kb->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
}

// One movement gives an item for each axis that changed: (5, -3) gives two, (0, 7) one and (0, 0)
// none. Wheel steps are scaled by 120, so 2 becomes 240 and -1 becomes -120. Negative values
// travel as unsigned DWORDs and have to be cast back to LONG.
TEST_F(DInputDevices, MouseItemsForMotionWheelAndButtons) {
    IDirectInputDevice8* m = mouse();
    plat::feed_mouse_motion(5, -3, 10);
    plat::feed_mouse_motion(0, 7, 11);
    plat::feed_mouse_motion(0, 0, 12);  // no movement, no item
    plat::feed_mouse_wheel(2, 13);
    plat::feed_mouse_wheel(-1, 14);
    plat::feed_mouse_button(0, true, 15);
    plat::feed_mouse_button(3, true, 16);
    plat::feed_mouse_button(3, false, 17);
    plat::feed_mouse_button(4, true, 18);  // the mouse has four buttons
    std::vector<DIDEVICEOBJECTDATA> items = read(m);
    struct Expected {
        DWORD offset;
        DWORD data;
        DWORD time;
    } expected[] = {
        {DIMOFS_X, 5, 10},           {DIMOFS_Y, DWORD(-3), 10},  {DIMOFS_Y, 7, 11},          {DIMOFS_Z, 240, 13},
        {DIMOFS_Z, DWORD(-120), 14}, {DIMOFS_BUTTON0, 0x80, 15}, {DIMOFS_BUTTON3, 0x80, 16}, {DIMOFS_BUTTON3, 0, 17},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].dwOfs, expected[i].offset) << i;
        EXPECT_EQ(items[i].dwData, expected[i].data) << i;
        EXPECT_EQ(items[i].dwTimeStamp, expected[i].time) << i;
    }
    // The two axes of one movement happened together; later items come later.
    EXPECT_EQ(items[0].dwSequence, items[1].dwSequence);
    // Starts at 2 because items 0 and 1 share a number. The macro compares by signed difference,
    // so the order holds even if the counter wraps.
    for (std::size_t i = 2; i < items.size(); ++i)
        EXPECT_TRUE(DISEQUENCE_COMPARE(items[i].dwSequence, >, items[i - 1].dwSequence)) << i;
}

TEST_F(DInputDevices, MouseStateIsRelativeUnlessAbsoluteModeIsSet) {
    // No buffer, so that the missing-buffer error can be checked further down; state reads work
    // without one.
    IDirectInputDevice8* m = mouse(0);
    plat::feed_mouse_motion(4, 6, 1);
    plat::feed_mouse_motion(-1, 1, 2);
    plat::feed_mouse_wheel(1, 3);
    plat::feed_mouse_button(1, true, 4);
    DIMOUSESTATE state;
    ASSERT_EQ(m->GetDeviceState(sizeof(state), &state), DI_OK);
    // Motion adds up between reads: 4 - 1 = 3 across, 6 + 1 = 7 down, and one wheel step gives
    // 120.
    EXPECT_EQ(state.lX, 3);
    EXPECT_EQ(state.lY, 7);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Movement is reported once.
    ASSERT_EQ(m->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    // Only the axes are cleared by a read. A button is a level, so it stays down until its release
    // is fed.
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // The format selected is the 16-byte one, so the 20-byte size of the larger record does not
    // match and is refused.
    EXPECT_EQ(m->GetDeviceState(sizeof(DIMOUSESTATE2), &state), DIERR_INVALIDPARAM);
    EXPECT_EQ(m->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    DWORD count = 1;
    // The count is valid here, so the error comes from the missing buffer and not from the
    // arguments.
    EXPECT_EQ(m->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DIERR_NOTBUFFERED);

    // Absolute mode: positions accumulate and items carry them.
    ASSERT_EQ(m->Unacquire(), DI_OK);
    DIPROPDWORD mode = dword_property(DIPH_DEVICE, 0, DIPROPAXISMODE_ABS);
    ASSERT_EQ(m->SetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
    DIPROPDWORD size = dword_property(DIPH_DEVICE, 0, 8);
    ASSERT_EQ(m->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    ASSERT_EQ(m->Acquire(), DI_OK);
    plat::feed_mouse_motion(10, 0, 5);
    plat::feed_mouse_motion(10, 0, 6);
    std::vector<DIDEVICEOBJECTDATA> items = read(m);
    ASSERT_EQ(items.size(), 2u);
    // Only the difference between the two positions is checked, which leaves the starting position
    // open.
    EXPECT_EQ(LONG(items[1].dwData) - LONG(items[0].dwData), 10);
    DIMOUSESTATE2 state2;
    // The size passed is that of the smaller record, matching the format; the larger variable
    // merely has room to spare. Reading twice gives the same position because absolute axes are
    // not cleared.
    ASSERT_EQ(m->GetDeviceState(sizeof(state), &state2), DI_OK);
    EXPECT_EQ(state2.lX, LONG(items[1].dwData));
    ASSERT_EQ(m->GetDeviceState(sizeof(state), &state2), DI_OK);
    EXPECT_EQ(state2.lX, LONG(items[1].dwData));
    DIPROPDWORD got = dword_property(DIPH_DEVICE, 0);
    ASSERT_EQ(m->GetProperty(DIPROP_AXISMODE, &got.diph), DI_OK);
    EXPECT_EQ(got.dwData, DIPROPAXISMODE_ABS);
}

// One counter serves both devices, which lets a program merge two separate buffers into one
// timeline. Starting at 0xFFFFFFFE, the four events get 0xFFFFFFFE, 0xFFFFFFFF, 0 and 1.
TEST_F(DInputDevices, SequenceIsSharedAcrossDevicesAndWraps) {
    IDirectInputDevice8* m = mouse();
    IDirectInputDevice8* kb = keyboard();
    plat::set_next_input_sequence(0xFFFFFFFEu);
    plat::feed_mouse_button(0, true, 1);
    plat::feed_key(SC_A, true, 2);
    plat::feed_mouse_button(0, false, 3);
    plat::feed_key(SC_A, false, 4);
    std::vector<DIDEVICEOBJECTDATA> mice = read(m), keys = read(kb);
    ASSERT_EQ(mice.size(), 2u);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(mice[0].dwSequence, 0xFFFFFFFEu);
    EXPECT_EQ(keys[0].dwSequence, 0xFFFFFFFFu);
    EXPECT_EQ(mice[1].dwSequence, 0u);
    EXPECT_EQ(keys[1].dwSequence, 1u);
    // Merged by signed difference the items come back in the order fed.
    EXPECT_TRUE(DISEQUENCE_COMPARE(mice[0].dwSequence, <, keys[0].dwSequence));
    // This pair spans the wrap. As a signed difference 0xFFFFFFFF - 0 is -1, so the key counts as
    // earlier, while a plain unsigned comparison would put it last.
    EXPECT_TRUE(DISEQUENCE_COMPARE(keys[0].dwSequence, <, mice[1].dwSequence));
    EXPECT_TRUE(DISEQUENCE_COMPARE(mice[1].dwSequence, <, keys[1].dwSequence));
}

TEST_F(DInputDevices, FullBufferKeepsTheLatestItemsAndReportsOverflow) {
    // Six presses go into room for four, so A and B, the oldest, are dropped and C to F remain
    // with times 102 to 105.
    IDirectInputDevice8* kb = keyboard(4);
    const int scancodes[] = {4, 5, 6, 7, 8, 9};  // a b c d e f
    for (int i = 0; i < 6; ++i) plat::feed_key(scancodes[i], true, DWORD(100 + i));
    // A peek sees the overflow without clearing it or taking items.
    std::vector<DIDEVICEOBJECTDATA> peeked = read(kb, DI_BUFFEROVERFLOW, 256, DIGDD_PEEK);
    ASSERT_EQ(peeked.size(), 4u);
    // Taking the items also clears the overflow mark, which is why the read after the next event
    // reports DI_OK.
    std::vector<DIDEVICEOBJECTDATA> items = read(kb, DI_BUFFEROVERFLOW);
    ASSERT_EQ(items.size(), 4u);
    const DWORD kept[] = {DIK_C, DIK_D, DIK_E, DIK_F};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].dwOfs, kept[i]);
        EXPECT_EQ(items[i].dwTimeStamp, DWORD(102 + i));
        EXPECT_EQ(peeked[i].dwOfs, kept[i]);
    }
    plat::feed_key(4, false, 200);
    EXPECT_EQ(read(kb).size(), 1u);  // DI_OK again
}

TEST_F(DInputDevices, PartialReadsFlushAndOldItemSize) {
    IDirectInputDevice8* kb = keyboard();
    // Scancodes 4 to 8 are the keys A to E. The steps below use them up in order: A alone, then B
    // and C together, then D and E dropped.
    for (int sc = 4; sc < 9; ++sc) plat::feed_key(sc, true, DWORD(sc));
    std::vector<DIDEVICEOBJECTDATA> one = read(kb, DI_OK, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].dwOfs, DWORD(DIK_A));

    // The older 16-byte record: items packed at that stride.
    BYTE packed[2 * DIDEVICEOBJECTDATA_DX3_SIZE + 4];
    std::memset(packed, 0xEE, sizeof(packed));
    DWORD count = 2;
    ASSERT_EQ(kb->GetDeviceData(DIDEVICEOBJECTDATA_DX3_SIZE, reinterpret_cast<DIDEVICEOBJECTDATA*>(packed), &count, 0),
              DI_OK);
    ASSERT_EQ(count, 2u);
    DWORD second_offset;
    // The offset is the first field of a record, so the second one starts 16 bytes in. The bytes
    // are copied out because the array has no DWORD type or alignment to rely on.
    std::memcpy(&second_offset, packed + DIDEVICEOBJECTDATA_DX3_SIZE, 4);
    EXPECT_EQ(second_offset, DWORD(DIK_C));
    EXPECT_EQ(packed[2 * DIDEVICEOBJECTDATA_DX3_SIZE], 0xEE);  // nothing written past the two

    count = 1;
    // This size is neither the old record nor the full one, so the call is refused. The count of 2
    // further down shows that it removed no item.
    EXPECT_EQ(kb->GetDeviceData(20, reinterpret_cast<DIDEVICEOBJECTDATA*>(packed), &count, 0), DIERR_INVALIDPARAM);

    // No item array: items are dropped; INFINITE drops them all.
    count = 0xFFFFFFFF;
    ASSERT_EQ(kb->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
    // With no array to fill, the count reports how many items were dropped: D and E.
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(read(kb).empty());
}

TEST_F(DInputDevices, AcquireAndUnacquire) {
    IDirectInputDevice8* d = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &d, nullptr), DI_OK);
    devices.push_back(d);
    EXPECT_EQ(d->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    EXPECT_EQ(d->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    DIDATAFORMAT copy = c_dfDIKeyboard;
    // The copy has the same contents as the keyboard format and is still refused, so callers must
    // pass the standard object itself.
    EXPECT_EQ(d->SetDataFormat(&copy), DIERR_INVALIDPARAM);  // only the standard formats
    ASSERT_EQ(d->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    DIPROPDWORD size = dword_property(DIPH_DEVICE, 0, 16);
    ASSERT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    // Setting the value it already has is a success code of its own, not an error; code that
    // compares with DI_OK alone would take it for a failure.
    EXPECT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_PROPNOEFFECT);

    DWORD count = 4;
    DIDEVICEOBJECTDATA items[4];
    BYTE keys[256];
    EXPECT_EQ(d->GetDeviceData(sizeof(items[0]), items, &count, 0), DIERR_NOTACQUIRED);
    EXPECT_EQ(d->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(d->Unacquire(), DI_NOEFFECT);

    ASSERT_EQ(d->Acquire(), DI_OK);
    EXPECT_EQ(d->Acquire(), S_FALSE);   // already acquired
    EXPECT_EQ(d->Poll(), DI_NOEFFECT);  // fed devices need no polling
    // While acquired, the format, the buffer size and the cooperative level are all locked, even
    // when the new value equals the old.
    EXPECT_EQ(d->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DIERR_ACQUIRED);
    EXPECT_EQ(d->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_ACQUIRED);

    plat::feed_key(SC_A, true, 1);
    ASSERT_EQ(d->Unacquire(), DI_OK);
    plat::feed_key(SC_A, false, 2);  // not seen: the device is not acquired
    plat::feed_key(SC_B, true, 3);
    ASSERT_EQ(d->Acquire(), DI_OK);
    // A new acquisition starts with an empty buffer and the keys as they are now.
    EXPECT_TRUE(read(d).empty());
    ASSERT_EQ(d->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_A], 0);
    EXPECT_EQ(keys[DIK_B], 0x80);

    DIPROPDWORD got = dword_property(DIPH_DEVICE, 0);
    ASSERT_EQ(d->GetProperty(DIPROP_BUFFERSIZE, &got.diph), DI_OK);
    // The buffer size is a setting of the device and outlasts the unacquire, unlike the items in
    // it.
    EXPECT_EQ(got.dwData, 16u);
}

TEST_F(DInputDevices, FocusLossLosesForegroundDevices) {
    IDirectInputDevice8* kb = keyboard();
    IDirectInputDevice8* m = mouse();
    // A second device on the same mouse, differing in its cooperative level, shows that focus loss
    // is decided per device and not per kind of input.
    IDirectInputDevice8* bg = make(GUID_SysMouse, &c_dfDIMouse, 8, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    plat::feed_key(SC_A, true, 1);
    plat::feed_focus(false);
    EXPECT_FALSE(plat::input_focus());

    BYTE keys[256];
    DIMOUSESTATE state;
    // The loss is reported once. The first call after it returns DIERR_INPUTLOST and later ones
    // DIERR_NOTACQUIRED, so a caller has to treat both as a reason to acquire again.
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    read(m, DIERR_INPUTLOST);
    read(m, DIERR_NOTACQUIRED);
    // A foreground device cannot be acquired while the window is out of focus, so a program has to
    // keep trying until focus returns.
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    // A background device keeps reading.
    EXPECT_EQ(bg->GetDeviceState(sizeof(state), &state), DI_OK);

    plat::feed_focus(true);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    ASSERT_EQ(m->Acquire(), DI_OK);
    // The key held when the focus went is not stuck down.
    ASSERT_EQ(kb->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_A], 0);
    // No release of A was fed. A key still counted as held would swallow this press as a repeat,
    // so the one item proves that the focus loss cleared it.
    plat::feed_key(SC_A, true, 5);
    EXPECT_EQ(read(kb).size(), 1u);

    // A lost device polled gives the same answers.
    plat::feed_focus(false);
    EXPECT_EQ(kb->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(kb->Poll(), DIERR_NOTACQUIRED);
}

TEST_F(DInputDevices, CooperativeLevels) {
    IDirectInputDevice8* kb = nullptr;
    IDirectInputDevice8* m = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    devices.push_back(kb);
    ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &m, nullptr), DI_OK);
    devices.push_back(m);
    // Exactly one of the exclusive pair and one of the foreground pair must be given, and unknown
    // bits are refused. A null window is accepted only in the non-exclusive background case.
    // Exclusive background is open to the mouse but not to the keyboard. Neither device is
    // acquired, so the level can be set again and again.
    struct Case {
        IDirectInputDevice8* device;
        HWND window;
        DWORD flags;
        HRESULT result;
    } cases[] = {
        {kb, window, 0, DIERR_INVALIDPARAM},
        {kb, window, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {kb, window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {kb, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {kb, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100, DIERR_INVALIDPARAM},
        {kb, nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {kb, window, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {kb, nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
        {kb, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, DI_OK},
        {m, window, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DI_OK},
        {m, window, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.device->SetCooperativeLevel(c.window, c.flags), c.result) << std::hex << c.flags;
}

TEST_F(DInputDevices, MouseProperties) {
    IDirectInputDevice8* m = mouse();
    DIPROPDWORD g = dword_property(DIPH_BYOFFSET, DIMOFS_Z);
    ASSERT_EQ(m->GetProperty(DIPROP_GRANULARITY, &g.diph), DI_OK);
    EXPECT_EQ(g.dwData, 120u);
    // The same axis addressed by id: instances 0, 1 and 2 are X, Y and Z, so this must agree with
    // the lookup by offset above.
    g = dword_property(DIPH_BYID, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(2));
    ASSERT_EQ(m->GetProperty(DIPROP_GRANULARITY, &g.diph), DI_OK);
    EXPECT_EQ(g.dwData, 120u);
    g = dword_property(DIPH_BYOFFSET, DIMOFS_X);
    ASSERT_EQ(m->GetProperty(DIPROP_GRANULARITY, &g.diph), DI_OK);
    EXPECT_EQ(g.dwData, 1u);
    g = dword_property(DIPH_BYOFFSET, DIMOFS_BUTTON0);
    EXPECT_EQ(m->GetProperty(DIPROP_GRANULARITY, &g.diph), DIERR_UNSUPPORTED);
    g = dword_property(DIPH_BYOFFSET, 99);
    EXPECT_EQ(m->GetProperty(DIPROP_GRANULARITY, &g.diph), DIERR_OBJECTNOTFOUND);
    g = dword_property(DIPH_BYOFFSET, DIMOFS_Z, 60);
    // The mouse is acquired at this point, yet the answer is read-only and not DIERR_ACQUIRED, so
    // the read-only check takes precedence.
    EXPECT_EQ(m->SetProperty(DIPROP_GRANULARITY, &g.diph), DIERR_READONLY);
    g = dword_property(DIPH_DEVICE, 0);
    // Granularity differs between the axes, so there is no single value for the whole device.
    EXPECT_EQ(m->GetProperty(DIPROP_GRANULARITY, &g.diph), DIERR_UNSUPPORTED);

    DIPROPRANGE r = range_property(DIPH_BYOFFSET, DIMOFS_X);
    ASSERT_EQ(m->GetProperty(DIPROP_RANGE, &r.diph), DI_OK);
    // A relative axis has no end stops, which is expressed by the two special limit values and not
    // by real numbers.
    EXPECT_EQ(r.lMin, DIPROPRANGE_NOMIN);
    EXPECT_EQ(r.lMax, DIPROPRANGE_NOMAX);

    // Badly formed headers.
    DIPROPDWORD bad = dword_property(DIPH_DEVICE, 0);
    // Each case below spoils one thing in an otherwise valid request: the header size, then the
    // total size, then an object number where the whole device is meant.
    bad.diph.dwHeaderSize = 12;
    EXPECT_EQ(m->GetProperty(DIPROP_BUFFERSIZE, &bad.diph), DIERR_INVALIDPARAM);
    bad = dword_property(DIPH_DEVICE, 0);
    bad.diph.dwSize = sizeof(DIPROPRANGE);
    EXPECT_EQ(m->GetProperty(DIPROP_BUFFERSIZE, &bad.diph), DIERR_INVALIDPARAM);
    bad = dword_property(DIPH_DEVICE, 4);
    EXPECT_EQ(m->GetProperty(DIPROP_BUFFERSIZE, &bad.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(m->GetProperty(DIPROP_BUFFERSIZE, nullptr), DIERR_INVALIDPARAM);

    // Without this the two calls below would fail because the device is acquired, and the value
    // checks would not be reached.
    ASSERT_EQ(m->Unacquire(), DI_OK);
    DIPROPDWORD huge = dword_property(DIPH_DEVICE, 0, 0x7FFFFFFF);
    EXPECT_EQ(m->SetProperty(DIPROP_BUFFERSIZE, &huge.diph), DIERR_INVALIDPARAM);
    DIPROPDWORD mode = dword_property(DIPH_DEVICE, 0, 7);
    EXPECT_EQ(m->SetProperty(DIPROP_AXISMODE, &mode.diph), DIERR_INVALIDPARAM);
}

TEST_F(DInputDevices, CapabilitiesAndObjects) {
    IDirectInputDevice8* m = mouse();
    IDirectInputDevice8* kb = keyboard();
    DIDEVCAPS caps;
    // A caller states the record size before the call, and one that matches no known record is
    // refused before anything is filled in.
    caps.dwSize = 40;
    EXPECT_EQ(m->GetCapabilities(&caps), DIERR_INVALIDPARAM);
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(m->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_MOUSE);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 4u);
    EXPECT_TRUE(caps.dwFlags & DIDC_ATTACHED);
    // The record is reused with its size still set. From here on it holds the keyboard's numbers,
    // which the key count below is compared with.
    ASSERT_EQ(kb->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_KEYBOARD);

    struct Seen {
        std::vector<DIDEVICEOBJECTINSTANCE> objects;
        std::size_t stop_after = 1000;
    };
    // A lambda without captures converts to the plain function pointer the interface takes, so the
    // results have to travel through the reference pointer.
    auto collect = [](const DIDEVICEOBJECTINSTANCE* o, void* ref) -> BOOL {
        Seen* seen = static_cast<Seen*>(ref);
        seen->objects.push_back(*o);
        return seen->objects.size() < seen->stop_after ? DIENUM_CONTINUE : DIENUM_STOP;
    };
    Seen axes;
    ASSERT_EQ(m->EnumObjects(collect, &axes, DIDFT_AXIS), DI_OK);
    ASSERT_EQ(axes.objects.size(), 3u);
    EXPECT_EQ(axes.objects[2].dwOfs, DIMOFS_Z);
    EXPECT_TRUE(axes.objects[2].guidType == GUID_ZAxis);
    Seen buttons;
    ASSERT_EQ(m->EnumObjects(collect, &buttons, DIDFT_BUTTON), DI_OK);
    ASSERT_EQ(buttons.objects.size(), 4u);
    EXPECT_EQ(buttons.objects[3].dwOfs, DIMOFS_BUTTON3);

    Seen keys;
    ASSERT_EQ(kb->EnumObjects(collect, &keys, DIDFT_ALL), DI_OK);
    EXPECT_EQ(keys.objects.size(), caps.dwButtons);
    bool found_a = false;
    for (const DIDEVICEOBJECTINSTANCE& o : keys.objects)
        if (o.dwOfs == DWORD(DIK_A)) {
            found_a = true;
            EXPECT_STREQ(o.tszName, "A");
            // The instance number of a key is its code too, so offset, id and code agree for the
            // keyboard.
            EXPECT_EQ(DIDFT_GETINSTANCE(o.dwType), DWORD(DIK_A));
        }
    EXPECT_TRUE(found_a);
    Seen first_two;
    first_two.stop_after = 2;
    ASSERT_EQ(kb->EnumObjects(collect, &first_two, DIDFT_ALL), DI_OK);
    // Ending the enumeration early is not an error: the call returns DI_OK and the callback is not
    // run a third time.
    EXPECT_EQ(first_two.objects.size(), 2u);
    EXPECT_EQ(kb->EnumObjects(nullptr, nullptr, DIDFT_ALL), DIERR_INVALIDPARAM);
}

TEST_F(DInputDevices, EnumerationOfSystemDevices) {
    struct Seen {
        std::vector<std::string> names;
        bool stop = false;
    };
    auto collect = [](const DIDEVICEINSTANCE* d, void* ref) -> BOOL {
        Seen* seen = static_cast<Seen*>(ref);
        seen->names.push_back(d->tszProductName);
        return seen->stop ? DIENUM_STOP : DIENUM_CONTINUE;
    };
    Seen pointers, keyboards, stopped, by_type;
    ASSERT_EQ(di->EnumDevices(DI8DEVCLASS_POINTER, collect, &pointers, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(pointers.names, std::vector<std::string>{"Mouse"});
    ASSERT_EQ(di->EnumDevices(DI8DEVCLASS_KEYBOARD, collect, &keyboards, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(keyboards.names, std::vector<std::string>{"Keyboard"});
    // The filter accepts a device class or a device type, so both ways of asking for keyboards
    // must find the same device.
    ASSERT_EQ(di->EnumDevices(DI8DEVTYPE_KEYBOARD, collect, &by_type, 0), DI_OK);
    EXPECT_EQ(by_type.names, std::vector<std::string>{"Keyboard"});
    stopped.stop = true;
    ASSERT_EQ(di->EnumDevices(DI8DEVCLASS_ALL, collect, &stopped, 0), DI_OK);
    // The unfiltered search would find at least the mouse and the keyboard, so a single name shows
    // that the stop request was obeyed.
    EXPECT_EQ(stopped.names.size(), 1u);
    EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
}

TEST_F(DInputDevices, LockKeysToggleOnPress) {
    EXPECT_FALSE(plat::key_lock_state(DIK_CAPITAL));
    plat::feed_key(SC_CAPS, true, 1);
    // The lock flips on the press and ignores the release: off, on after the first press, still on
    // after the release, off after the second press.
    EXPECT_TRUE(plat::key_lock_state(DIK_CAPITAL));
    plat::feed_key(SC_CAPS, false, 2);
    EXPECT_TRUE(plat::key_lock_state(DIK_CAPITAL));
    plat::feed_key(SC_CAPS, true, 3);
    EXPECT_FALSE(plat::key_lock_state(DIK_CAPITAL));
    plat::set_key_lock_state(DIK_NUMLOCK, true);
    EXPECT_TRUE(plat::key_lock_state(DIK_NUMLOCK));
    EXPECT_FALSE(plat::key_lock_state(DIK_SCROLL));
    // An ordinary key has no lock, so it answers false and not an error.
    EXPECT_FALSE(plat::key_lock_state(DIK_A));
}

// Game controllers through SDL's virtual joysticks.
class DInputJoystick : public DInputDevices {
protected:
    void SetUp() override {
        DInputDevices::SetUp();
        // Four axes, fourteen buttons and one hat; the object counts and offsets expected below
        // depend on these numbers.
        pad = plat::attach_virtual_joystick(4, 14, 1);
        // Skipping here leaves out the test body, but TearDown still runs, so the index has to
        // stay negative to show that nothing was attached.
        if (pad < 0) GTEST_SKIP() << "SDL offers no virtual joysticks here";
    }

    void TearDown() override {
        // The devices are released first, while the joystick they read from still exists.
        DInputDevices::TearDown();
        if (pad >= 0) plat::detach_virtual_joystick(pad);
    }

    IDirectInputDevice8* open_pad() {
        std::vector<DIDEVICEINSTANCE> found;
        auto collect = [](const DIDEVICEINSTANCE* d, void* ref) -> BOOL {
            static_cast<std::vector<DIDEVICEINSTANCE>*>(ref)->push_back(*d);
            return DIENUM_CONTINUE;
        };
        EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, collect, &found, DIEDFL_ATTACHEDONLY), DI_OK);
        EXPECT_FALSE(found.empty());
        if (found.empty()) return nullptr;
        // The last controller found is taken to be the virtual one, because real controllers may
        // be plugged in and listed before it.
        instance = found.back().guidInstance;
        return make(instance, &c_dfDIJoystick2, 32, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    }

    // Negative means nothing to detach. The unplug test sets it back to -1 so that TearDown does
    // not detach the same joystick twice.
    int pad = -1;
    // Kept outside open_pad so a test can ask about the controller by its id after it is gone.
    GUID instance{};
};

TEST_F(DInputJoystick, ObjectsAtTheOffsetsOfTheirInstanceNumbers) {
    IDirectInputDevice8* js = open_pad();
    ASSERT_NE(js, nullptr);
    DIDEVCAPS caps;
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(js->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 4u);
    EXPECT_EQ(caps.dwButtons, 14u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_GAMEPAD);

    std::vector<DIDEVICEOBJECTINSTANCE> objects;
    auto collect = [](const DIDEVICEOBJECTINSTANCE* o, void* ref) -> BOOL {
        static_cast<std::vector<DIDEVICEOBJECTINSTANCE>*>(ref)->push_back(*o);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(js->EnumObjects(collect, &objects, DIDFT_ALL), DI_OK);
    ASSERT_EQ(objects.size(), 4u + 1u + 14u);
    int axes = 0, povs = 0, buttons = 0;
    for (const DIDEVICEOBJECTINSTANCE& o : objects) {
        // The instance number alone fixes the place in the state record: axis 3 is at 12, POV 0 at
        // 32 and button 13 at 61. The kinds are numbered separately, each from 0.
        DWORD n = DIDFT_GETINSTANCE(o.dwType);
        if (DIDFT_GETTYPE(o.dwType) & DIDFT_AXIS) {
            EXPECT_EQ(o.dwOfs, 4 * n);
            ++axes;
        } else if (DIDFT_GETTYPE(o.dwType) & DIDFT_POV) {
            EXPECT_EQ(o.dwOfs, 32 + 4 * n);
            ++povs;
        } else {
            EXPECT_EQ(o.dwOfs, 48 + n);
            ++buttons;
        }
    }
    EXPECT_EQ(axes, 4);
    EXPECT_EQ(povs, 1);
    EXPECT_EQ(buttons, 14);
    EXPECT_TRUE(objects[0].guidType == GUID_XAxis);
    // The fourth axis sits at offset 12, the place of the X rotation, and so is reported as that
    // type.
    EXPECT_TRUE(objects[3].guidType == GUID_RxAxis);
}

TEST_F(DInputJoystick, StateScaledToTheRange) {
    IDirectInputDevice8* js = open_pad();
    ASSERT_NE(js, nullptr);
    DIPROPRANGE r = range_property(DIPH_BYID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1));
    ASSERT_EQ(js->GetProperty(DIPROP_RANGE, &r.diph), DI_OK);
    // The range before a program sets its own is 0 to 65535, so the centre of a stick is not 0.
    EXPECT_EQ(r.lMin, 0);
    EXPECT_EQ(r.lMax, 65535);
    r = range_property(DIPH_DEVICE, 0, -1000, 1000);
    EXPECT_EQ(js->SetProperty(DIPROP_RANGE, &r.diph), DIERR_ACQUIRED);
    ASSERT_EQ(js->Unacquire(), DI_OK);
    ASSERT_EQ(js->SetProperty(DIPROP_RANGE, &r.diph), DI_OK);
    // A range needs a lower limit below the upper one. The refused call changes nothing, as the
    // read of the Y axis that follows still gives -1000 to 1000.
    r = range_property(DIPH_DEVICE, 0, 5, 5);
    EXPECT_EQ(js->SetProperty(DIPROP_RANGE, &r.diph), DIERR_INVALIDPARAM);
    r = range_property(DIPH_BYOFFSET, DIJOFS_Y);
    ASSERT_EQ(js->GetProperty(DIPROP_RANGE, &r.diph), DI_OK);
    EXPECT_EQ(r.lMin, -1000);
    EXPECT_EQ(r.lMax, 1000);
    ASSERT_EQ(js->Acquire(), DI_OK);

    // Raw axis values run from -32768 to 32767, and both ends must land exactly on the ends of the
    // chosen range, -1000 and 1000.
    ASSERT_TRUE(plat::set_virtual_joystick_axis(pad, 0, -32768));
    ASSERT_TRUE(plat::set_virtual_joystick_axis(pad, 1, 32767));
    ASSERT_TRUE(plat::set_virtual_joystick_button(pad, 6, true));
    ASSERT_TRUE(plat::set_virtual_joystick_hat(pad, 0, 1 | 2));  // up and right
    // Unlike the mouse and keyboard, a joystick has work to do here: the poll picks up the changes
    // and turns them into state and items, and returns DI_OK instead of DI_NOEFFECT.
    ASSERT_EQ(js->Poll(), DI_OK);
    DIJOYSTATE2 state;
    EXPECT_EQ(js->GetDeviceState(sizeof(DIJOYSTATE), &state), DIERR_INVALIDPARAM);
    ASSERT_EQ(js->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, -1000);
    EXPECT_EQ(state.lY, 1000);
    EXPECT_EQ(state.rgbButtons[6], 0x80);
    EXPECT_EQ(state.rgbButtons[5], 0);
    // POV directions are hundredths of a degree clockwise from up, so up and right together, 45
    // degrees, read 4500.
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    // All bits set means centred, and a POV the controller does not have reads the same way; 0
    // would mean up.
    EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);

    // What changed at the poll came as items, in state offsets.
    std::vector<DIDEVICEOBJECTDATA> items = read(js);
    bool saw_button = false, saw_pov = false;
    for (const DIDEVICEOBJECTDATA& item : items) {
        if (item.dwOfs == DIJOFS_BUTTON(6)) saw_button = item.dwData == 0x80;
        if (item.dwOfs == DIJOFS_POV(0)) saw_pov = item.dwData == 4500;
    }
    EXPECT_TRUE(saw_button);
    EXPECT_TRUE(saw_pov);

    ASSERT_TRUE(plat::set_virtual_joystick_hat(pad, 0, 0));
    ASSERT_EQ(js->Poll(), DI_OK);
    ASSERT_EQ(js->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
}

TEST_F(DInputJoystick, UnpluggedControllerIsLost) {
    IDirectInputDevice8* js = open_pad();
    ASSERT_NE(js, nullptr);
    EXPECT_EQ(di->GetDeviceStatus(instance), DI_OK);
    plat::detach_virtual_joystick(pad);
    pad = -1;
    // Unplugging follows the same pattern as losing focus, reported once as lost and then as not
    // acquired, but acquiring again fails with its own error until the controller is back.
    EXPECT_EQ(js->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(js->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(js->Acquire(), DIERR_UNPLUGGED);
    // The interface still knows the id and reports it as not attached, whereas creating a device
    // from it fails as if it were not registered.
    EXPECT_EQ(di->GetDeviceStatus(instance), DI_NOTATTACHED);
    IDirectInputDevice8* again = nullptr;
    EXPECT_EQ(di->CreateDevice(instance, &again, nullptr), DIERR_DEVICENOTREG);
}

}  // namespace
