#pragma once
// Compiling an event script of the script archives by name, for the game's
// campaign script and the story places' scripts alike: a new compiled tree
// and the script's own dialogue texts when their file exists.
class DialogTextRes;
class ScriptStatementCompile;

// The tree is made even for a script the archives lack (an empty one, so
// its message shows once); false when the text did not compile, after the
// compiler showed its message.
bool compile_event_script(const char* name, ScriptStatementCompile** root, DialogTextRes** dialog_texts);
