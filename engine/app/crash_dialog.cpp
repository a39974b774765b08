/*
 * Keeps the texts of nine controls in memory and plays a dialog's messages over them. The init
 * message fills the labels from the string table, the caller's presets then go into the two input
 * slots, one message box shows the texts joined together, and its answer comes back as an OK or
 * Cancel command. OK copies the input slots into the global crash fields that the upload reads
 * afterwards. The global crash_report_text has to be set before the Show Report command for a
 * report to appear.
 */
#include "engine/app/crash_dialog.h"

#include <cstdio>
#include <cstring>

#include "engine/app/crash_handler.h"
#include "engine/base/error.h"
#include "platform/msgbox.h"

namespace {

// Ids start at 1, so crash_string(4) reads index 3, "Show Report".
const char* const kStrings[] = {
    "Vantrello 2 ran into a problem and has to close.",
    "A report of the problem has been prepared. Sending it helps us find and fix the cause; "
    "a copy is saved beside the game's program file.",
    "Your e-mail address (optional):",
    "Show Report",
    "What were you doing when the problem happened? (optional)",
    "Send Report",
};

// texts[i] belongs to ids[i]. Lookups go by id, so the order is free, but a missing entry would
// leave a slot with id 0.
constexpr i32 kControlIds[CrashDialog::kControls] = {
    kCrashCtlShortField, kCrashCtlLongField,  kCrashCtlIntro, kCrashCtlHeadline, kCrashCtlShortLabel,
    kCrashCtlLongLabel,  kCrashCtlShowReport, kCrashCtlOk,    kCrashCtlCancel,
};

void copy_text(char* out, i32 capacity, const char* text) {
    // A negative capacity would turn into a huge size_t, and a capacity of 0 has no room for the
    // terminator.
    if (capacity <= 0) return;
    std::snprintf(out, static_cast<size_t>(capacity), "%s", text ? text : "");
}

}  // namespace

CrashDialog::CrashDialog() {
    for (i32 i = 0; i < kControls; ++i) ids[i] = kControlIds[i];
    set_text(kCrashCtlCancel, "Close");
}

char* CrashDialog::text_of(i32 id) {
    for (i32 i = 0; i < kControls; ++i)
        if (ids[i] == id) return texts[i];
    return nullptr;
}

void CrashDialog::set_text(i32 id, const char* text) {
    char* slot = text_of(id);
    if (slot) copy_text(slot, 256, text);
}

// An unknown id gives an empty string, since copy_text takes the null slot as empty.
void CrashDialog::get_text(i32 id, char* out, i32 capacity) {
    const char* slot = text_of(id);
    copy_text(out, capacity, slot);
}

const char* crash_string(i32 id) {
    if (id < 1 || id > 6) return nullptr;
    return kStrings[id - 1];
}

void crash_dialog_init(CrashDialog* dialog) {
    static const i32 kBindings[][2] = {
        {kCrashCtlIntro, 2},     {kCrashCtlHeadline, 1},   {kCrashCtlShortLabel, 3},
        {kCrashCtlLongLabel, 5}, {kCrashCtlShowReport, 4}, {kCrashCtlOk, 6},
    };
    for (const auto& binding : kBindings) dialog->set_text(binding[0], crash_string(binding[1]));
    dialog->focus = kCrashCtlOk;
}

bool crash_dialog_proc(CrashDialog* dialog, u32 message, u32 command_id, u32 notification) {
    if (message == kCrashMsgInitDialog) {
        crash_dialog_init(dialog);
        return false;
    }
    if (message != kCrashMsgCommand) return false;
    switch (command_id) {
    case kCrashCtlOk:
        if (notification != 0) return false;
        // The fields keep their limits even when the control held more.
        dialog->get_text(kCrashCtlShortField, crash_short_field, 33);
        crash_short_field[32] = 0;
        // 129 is 128 characters and the terminator, so a 200-character text in the slot loses its
        // last 72.
        dialog->get_text(kCrashCtlLongField, crash_long_field, 129);
        crash_long_field[128] = 0;
        dialog->result = 1;
        return true;
    case kCrashCtlCancel: dialog->result = 0; return true;
    case kCrashCtlShowReport:
        plat::message_box(nullptr, crash_report_text ? crash_report_text : "", "Vantrello 2 Call Stack",
                          plat::MB_OK | plat::MB_ICONERROR);
        ++dialog->report_boxes;
        return true;
    case kCrashDialogTemplate:
    case kCrashCtlShortField: return true;
    default: return false;
    }
}

i32 crash_dialog_run(void* owner, const char* preset_short, const char* preset_long) {
    CrashDialog dialog;
    crash_dialog_proc(&dialog, kCrashMsgInitDialog, 0, 0);
    dialog.set_text(kCrashCtlShortField, preset_short);
    dialog.set_text(kCrashCtlLongField, preset_long);

    // Two presets cut to 255 characters each, together with the labels and separators, stay under
    // 1200 bytes.
    char text[1200];
    std::snprintf(text, sizeof(text), "%s\n\n%s\n\n%s %s\n%s %s\n\nOK: %s    Cancel: %s",
                  dialog.text_of(kCrashCtlHeadline), dialog.text_of(kCrashCtlIntro),
                  dialog.text_of(kCrashCtlShortLabel), dialog.text_of(kCrashCtlShortField),
                  dialog.text_of(kCrashCtlLongLabel), dialog.text_of(kCrashCtlLongField), dialog.text_of(kCrashCtlOk),
                  dialog.text_of(kCrashCtlCancel));
    int answer = plat::message_box(owner, text, game_title, plat::MB_OKCANCEL | plat::MB_ICONERROR);
    // Anything but IDOK counts as Cancel, which leaves the global fields as they were.
    crash_dialog_proc(&dialog, kCrashMsgCommand, answer == plat::IDOK ? kCrashCtlOk : kCrashCtlCancel, 0);
    return dialog.result;
}
