#pragma once
// The DIALOG vocabulary of the event scripts: lines and choices put into the
// dialogue window (or the customer conversation panel), lines translated
// through the dialogue-text table, lines removed, and the player's choice
// read back. A WAIT block polls a line until the player has pressed on or
// its time-out has passed.
#include "game/script/script_statement.h"

class DialogFunctions : public ScriptVocabulary {
public:
    static constexpr i32 kDefaultTimeout = 60000;

    void call(ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) override;
    bool poll(ScriptStatementFunctionCode& code, void* holder) override;

    // The text a line shows: its translation when the global table holds
    // it (at most 400 characters), runs of spaces collapsed when asked.
    static void localize(const char* text, bool collapse, String& out);
};

extern DialogFunctions dialog_functions;
