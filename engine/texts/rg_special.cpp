/*
 * Maps a flag to one of two group texts in text_rg.
 */
#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"

const char* t_rg_group_p(u8 flag) { return text_rg.get_text("GROUP_P", flag ? 1 : 2); }

const char* t_rg_group_ai(u8 flag) { return text_rg.get_text("GROUP_AI", flag ? 1 : 2); }
