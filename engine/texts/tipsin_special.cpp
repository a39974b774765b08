#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"

// Type 10 is the general tip, shown for every type without one of its own.
const char* t_tipsin_tipsin_by_type(i16 type) {
    return text_tipsin.get_text("TIPSIN", type >= 1 && type <= 9 ? type : 10);
}
