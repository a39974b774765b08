#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"

// The value goes in twice: one placeholder writes it, a second one picks the
// word that agrees with it ("1 chef", "3 chefs").
const char* t_ckcont_ccstep1_1(i16 team_size) {
    i32 value = team_size;
    return text_ckcont.get_text("CCSTEP1", 1, value, value);
}

const char* t_ckcont_ccstep1_2(i16 round_count) {
    i32 value = round_count;
    return text_ckcont.get_text("CCSTEP1", 2, value, value);
}
