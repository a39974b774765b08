#pragma once
// The crash dialog: our own template of controls and string table, run by
// its dialog procedure. The platform has no dialog manager, so the dialog is
// shown as one OK/Cancel message box holding its texts; the input fields
// start with the handler's preset answers.
#include "engine/base/types.h"

// Control ids of the template.
enum : i32 {
    kCrashCtlShortField = 1000,
    kCrashCtlLongField = 1010,
    kCrashCtlIntro = 1002,
    kCrashCtlHeadline = 1005,
    kCrashCtlShortLabel = 1012,
    kCrashCtlLongLabel = 1013,
    kCrashCtlShowReport = 1007,
    kCrashCtlOk = 1,
    kCrashCtlCancel = 2,
    kCrashDialogTemplate = 102,
};
// Messages the procedure handles.
enum : u32 { kCrashMsgInitDialog = 0x0110, kCrashMsgCommand = 0x0111 };

struct CrashDialog {
    static constexpr i32 kControls = 9;
    i32 ids[kControls];
    char texts[kControls][256] = {};
    i32 focus = 0;
    i32 result = -1;       // -1 while open
    i32 report_boxes = 0;  // report message boxes shown (1007)

    CrashDialog();
    char* text_of(i32 id);
    void set_text(i32 id, const char* text);
    // Copies at most capacity - 1 characters.
    void get_text(i32 id, char* out, i32 capacity);
};

// The program's string table, ids 1 to 6; null for any other id.
const char* crash_string(i32 id);

// True when the message was handled.
bool crash_dialog_proc(CrashDialog* dialog, u32 message, u32 command_id, u32 notification);
void crash_dialog_init(CrashDialog* dialog);
// Runs the dialog; 1 for OK, 0 for Cancel, -1 when it cannot be shown.
i32 crash_dialog_run(void* owner, const char* preset_short, const char* preset_long);
