#pragma once
// Event scripts by name, for the game's campaign script, the story places',
// the scripted customers' and the player's chef's alike: compiling one into
// a new tree with the script's own dialogue texts when their file exists,
// running a step of a tree for its holder, and freeing both (the texts, and
// the tree's root and memory, are kept for the next holder of the same
// script). It stands low so that the
// places and the people, under the script floor, hold their scripts; the
// script floor builds it (game/script/event_script.cpp), and they call it
// through rule_hooks.
#include "engine/base/types.h"

class DialogTextRes;
class ScriptStatementCompile;

// Holder kinds: who runs a script (passed on to every function call).
enum ScriptHolderKind : u8 { SHK_NONE = 0, SHK_PLAYER = 1, SHK_CUSTOMER = 2, SHK_PLACE = 3, SHK_GAME = 4 };

// The tree is made even for a script the archives lack (an empty one, so
// its message shows once); false when the text did not compile, after the
// compiler showed its message.
bool compile_event_script(const char* name, ScriptStatementCompile** root, DialogTextRes** dialog_texts);
// One step of the tree for its holder, resumed where the last step waited;
// the step's result (ScriptResult).
i32 run_event_script(ScriptStatementCompile* root, ScriptHolderKind holder_kind, void* holder);
// Marks the tree's opening one-time blocks done: each INIT at the top of
// the script before its first top-level WAIT, GOTO or EXIT. For a holder
// whose script already ran before a save: the tree compiled anew after the
// load must not give or say again what its first steps gave and said.
void skip_opening_init_blocks(ScriptStatementCompile* root);
// Frees the tree and the texts (either may be null) and clears both: they
// wait for the next holder of the script, who compiles it anew.
void free_event_script(ScriptStatementCompile** root, DialogTextRes** dialog_texts);
