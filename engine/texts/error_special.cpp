/*
 * Fetches sound error texts from text_error; only the OPENAL ones take a value.
 */
#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"

const char* t_error_openal(i32 n, i32 value) { return text_error.get_text("OPENAL", n, value); }

const char* t_error_dmusic(i32 n) { return text_error.get_text("DMUSIC", n); }
