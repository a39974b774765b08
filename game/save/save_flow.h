#pragma once
// The long operations around a saved game that the quick keys, the win/lose
// screen and the menus share: loading one into the running program and
// saving the game in play under an entry's name.
//
// A load first reads and checks the file; only a file that passes makes
// the world go. A failure before that shows its text and leaves the game
// as it was; a body that fails afterwards shows text 9 with the part that
// refused it and puts back the game in play (kept as a save in memory
// before the world went), or goes back to the title menu when there was
// none to keep; never ends the program. A save that fails shows its text and
// leaves the old file; a picture that fails leaves the save.
#include "engine/base/types.h"

class GameFile;
class View;

struct SaveLoadOptions {
    // Busy cursor, loading screen with its two steps, music cue and silence.
    bool with_screen = true;
    i32 retry_count = 0;
    // The screen's two "LoadGame" steps: a confirmed load shows them, a
    // load straight from the title does not.
    bool loading_steps = true;
};

bool load_saved_game(GameFile* entry, const SaveLoadOptions& options = {});
// The entry of `name`, made when the list has none.
GameFile* save_entry_named(const char* name);
bool save_game_to(GameFile* entry, const char* description, View* view);

// The application's quick keys: "SAVE\QUICKSAV.SAV" written and read back.
bool quick_save_allowed();
bool quick_load_allowed();
void quick_save();
void quick_load();
