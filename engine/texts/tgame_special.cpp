#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"

const char* t_tgame_tgame_from_6(i32 n) { return text_tgame.get_text("TGAME", n + 5); }

const char* t_tgame_tgame_from_11(i32 n) { return text_tgame.get_text("TGAME", n + 10); }

// Texts 4 and up of "WINLOSE" have accessors of their own.
const char* t_tgame_winlose(i32 n) { return text_tgame.get_text("WINLOSE", n <= 3 ? n : 1); }

const char* t_tgame_tutorial(i32 n) { return text_tgame.get_text("TUTORIAL", n); }
