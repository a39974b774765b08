// The editor's services over the preset answers, and the file dialogs made
// of the chooser and the prompt: the platform has no common dialogs, so a
// dialog lists the files of its folder that match its pattern.
#include "game/editor/editor_host.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file_list.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/editor/editor_question.h"
#include "platform/msgbox.h"
#include "platform/video.h"

namespace {

// Commands reach a host through editor_host(), which settles on a default at the first call and
// keeps it until set_editor_host replaces it. The base class builds open_file and save_file out of
// the virtual choose and prompt, so a host that supplies those two gets both dialogs. The preset
// host walks a pointer through its answer text, so prompts and choosers share one sequence and the
// order of the questions matters. Status text goes from editor_report through the host's status
// into status_text, which editor_status_disp draws.
constexpr char kAnswerSeparator = '|';
// The chooser's last line of a save dialog: a name not listed yet.
constexpr const char* kNewName = "(new file)";
constexpr u32 kStatusBackground = 0xA0000000;
constexpr u32 kStatusColour = 0xFFFFFFFF;
constexpr i32 kStatusHeight = 18;
constexpr i32 kStatusPadding = 4;

PresetEditorHost preset_host;
ScreenEditorHost screen_host;
// Null until first asked: then the screen's host on a display, unless a
// preset is given, and the preset host otherwise.
EditorHost* current_host = nullptr;

// The variable's presence alone decides: set to an empty text it still picks the preset host,
// which then gives no prompt or chooser an answer.
EditorHost& default_host() {
    if (plat::video_backend() == plat::VideoBackend::gl && !std::getenv("VANTRELLO_EDITOR_ANSWERS")) return screen_host;
    return preset_host;
}

// Cuts to size - 1 bytes so that the terminator fits; size must be at least 1. The text need not
// end at length, which lets next copy one answer out of the middle of the preset.
void copy_text(char* out, i32 size, const char* text, i32 length) {
    const i32 n = length < size - 1 ? length : size - 1;
    std::memcpy(out, text, size_t(n));
    out[n] = 0;
}

// The folder's files matching the pattern, sorted by name.
std::vector<std::string> list_files(const FileDialog& dialog) {
    char pattern[File::kMaxPath + 1];
    // Folder and pattern are joined with nothing between them, so the folder must bring its own
    // separator at the end.
    std::snprintf(pattern, sizeof pattern, "%s%s", dialog.folder, dialog.pattern);
    FileList list;
    list.init();
    list.scan(pattern, true);
    std::vector<std::string> names;
    // Entries of the list count from 1, while the vector and the chooser's positions count from 0.
    for (i32 n = 1; n <= list.count; ++n) names.emplace_back(list.entry(n)->name);
    return names;
}

i32 choose_among(EditorHost& host, const char* title, const std::vector<std::string>& names) {
    std::vector<const char*> texts;
    // The pointers lead into the strings of names, which must stay unchanged until choose returns.
    for (const std::string& n : names) texts.push_back(n.c_str());
    return host.choose(title, texts.data(), i32(texts.size()));
}

bool join_path(char* path, const char* folder, const char* name) {
    // snprintf returns the length the whole path would have, so a path that was cut shows as n
    // above kMaxPath and is refused instead of naming another file.
    const i32 n = std::snprintf(path, File::kMaxPath + 1, "%s%s", folder, name);
    return n > 0 && n <= File::kMaxPath;
}

}  // namespace

// PresetEditorHost does not override this, so a yes-or-no question uses up none of the preset
// answers.
bool EditorHost::confirm(const char* question) {
    return plat::message_box(plat::main_window(), question, "Editor", plat::MB_YESNO | plat::MB_ICONQUESTION) ==
           plat::IDYES;
}

void EditorHost::status(const char* text) { copy_text(status_text, kStatusSize, text, i32(std::strlen(text))); }

bool EditorHost::open_file(const FileDialog& dialog, char path[File::kMaxPath + 1]) {
    const std::vector<std::string> names = list_files(dialog);
    const i32 chosen = choose_among(*this, dialog.title, names);
    if (chosen < 0 || chosen >= i32(names.size())) return false;
    return join_path(path, dialog.folder, names[size_t(chosen)].c_str());
}

bool EditorHost::save_file(const FileDialog& dialog, char path[File::kMaxPath + 1]) {
    std::vector<std::string> names = list_files(dialog);
    // The extra entry is the last: with three files listed, positions 0 to 2 are files and 3 leads
    // to the prompt. A preset that wants a new name therefore spends two answers.
    names.emplace_back(kNewName);
    const i32 chosen = choose_among(*this, dialog.title, names);
    if (chosen < 0 || chosen >= i32(names.size())) return false;
    if (chosen < i32(names.size()) - 1) return join_path(path, dialog.folder, names[size_t(chosen)].c_str());
    char name[kAnswerSize];
    if (!prompt(dialog.title, "", name, kAnswerSize) || !name[0]) return false;
    // A name is a name: the folder is the dialog's.
    if (std::strpbrk(name, "\\/:")) return false;
    std::string file = name;
    // A dot anywhere in the name counts as an extension: with FLM as the default, hall becomes
    // hall.FLM, while hall.txt stays as typed.
    if (dialog.default_extension && !std::strchr(name, '.')) file += std::string(".") + dialog.default_extension;
    return join_path(path, dialog.folder, file.c_str());
}

bool PresetEditorHost::next(char* out, i32 size) {
    if (!looked_up && !preset) preset = std::getenv("VANTRELLO_EDITOR_ANSWERS");
    // Set even when the variable is missing, so the environment is looked at once at most.
    looked_up = true;
    if (!preset || !*preset) return false;
    const char* end = std::strchr(preset, kAnswerSeparator);
    const i32 length = end ? i32(end - preset) : i32(std::strlen(preset));
    copy_text(out, size, preset, length);
    // Steps past the separator, or onto the ending zero after the last answer. With a||b three
    // calls give a, then false for the empty piece, then b.
    preset = end ? end + 1 : preset + length;
    return out[0] != 0;
}

bool PresetEditorHost::prompt(const char* title, const char* default_text, char* out, i32 size) {
    std::fprintf(stderr, "Editor prompt: %s [%s]\n", title, default_text);
    return next(out, size);
}

i32 PresetEditorHost::choose(const char* title, const char* const* names, i32 count) {
    std::fprintf(stderr, "Editor chooser: %s (%d entries)\n", title, count);
    char answer[kAnswerSize];
    if (!next(answer, kAnswerSize)) return -1;
    // Names are tried before positions, so an entry called 2 is picked by that answer wherever it
    // stands.
    for (i32 i = 0; i < count; ++i)
        if (!strcasecmp(names[i], answer)) return i;
    char* end = nullptr;
    const long n = std::strtol(answer, &end, 10);
    // The whole answer must be a number from 0 to count - 1: 2x and -1 both choose nothing.
    return end != answer && !*end && n >= 0 && n < count ? i32(n) : -1;
}

EditorHost& editor_host() {
    if (!current_host) current_host = &default_host();
    return *current_host;
}

EditorHost* set_editor_host(EditorHost* host) {
    // Going through editor_host settles the default first, so the returned host is not null and
    // can be passed back later. Hosts are held by pointer and not deleted here; an installed one
    // must live until it is replaced.
    EditorHost* old = &editor_host();
    current_host = host ? host : &default_host();
    return old;
}

void editor_report(const char* format, ...) {
    char text[EditorHost::kStatusSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    editor_host().status(text);
}

void editor_status_disp(i32 pass) {
    const char* text = editor_host().status_text;
    if (!text[0]) return;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // On a screen 600 high the strip runs from 582 to 599.
    const i16 top = i16(h - kStatusHeight);
    if (pass & 2) canvas.put_texture(0, top, i16(w - 1), i16(h - 1), nullptr, {.colour = kStatusBackground}, 3);
    if (pass & 4)
        font_verdana_10.put_paragraph(kStatusPadding, top + 2, w - kStatusPadding, h - 1, text, kStatusColour, {});
}
