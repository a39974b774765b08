#pragma once
// What the editor's commands ask of whoever runs them: a text prompt, a list
// chooser, a yes-or-no question and a status line, and on top of those the
// open and save dialogs (the chooser over the files of a folder that match
// a pattern, the prompt for a new name). A command that asks and gets
// nothing ends without change.
//
// On a display the game's host asks on the screen (editor_question.h).
// Headless, or with a preset given, it answers from the preset, the way
// headless message boxes do: VANTRELLO_EDITOR_ANSWERS holds the answers in
// order, separated by '|'; a chooser takes the answer naming one of its entries
// (without regard to case) or its position from 0; an empty answer, or none
// left, answers nothing. Tests install a host of their own.
#include "engine/base/file.h"
#include "engine/base/types.h"
#include "game/city/game_view_hooks.h"  // FileDialog

class EditorHost {
public:
    static constexpr i32 kAnswerSize = 261;
    static constexpr i32 kStatusSize = 256;

    virtual ~EditorHost() = default;

    // The typed text (cut to `size`), or false for nothing.
    virtual bool prompt(const char* title, const char* default_text, char* out, i32 size) = 0;
    // The chosen position (0-based), or -1 for nothing.
    virtual i32 choose(const char* title, const char* const* names, i32 count) = 0;
    // True for Yes; a message box unless the host answers itself.
    virtual bool confirm(const char* question);
    virtual void status(const char* text);

    // An existing file of the dialog's folder matching its pattern, as
    // folder plus name; false when none was chosen.
    bool open_file(const FileDialog& dialog, char path[File::kMaxPath + 1]);
    // A file of the folder chosen to be written over, or a new name typed
    // (the default extension added when it has none); false for nothing.
    bool save_file(const FileDialog& dialog, char path[File::kMaxPath + 1]);

    // The last status text, which the views draw while the developer switch
    // is on.
    char status_text[kStatusSize] = {};
};

// Answers from the preset text (see the top of the file).
class PresetEditorHost : public EditorHost {
public:
    // Null reads VANTRELLO_EDITOR_ANSWERS when first asked.
    explicit PresetEditorHost(const char* answers = nullptr) : preset(answers) {}
    bool prompt(const char* title, const char* default_text, char* out, i32 size) override;
    i32 choose(const char* title, const char* const* names, i32 count) override;

private:
    // The next answer into `out`; false when none is left or it is empty.
    bool next(char* out, i32 size);
    const char* preset;
    bool looked_up = false;
};

// The host the commands use; `set_editor_host` installs another (null puts
// the preset host back) and answers the one it replaced.
EditorHost& editor_host();
EditorHost* set_editor_host(EditorHost* host);

// Draws the host's status line at the foot of the screen.
void editor_status_disp(i32 pass);

// The status line, formatted.
void editor_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
