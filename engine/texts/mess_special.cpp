#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"

// The message table keeps these pointers for as long as the table is open,
// so the stored text itself is handed out, placeholders and all.
const char* t_mess_message(i16 n) {
    if (n < 1 || n > text_mess.count) return nullptr;
    return text_mess.get_raw("MESS", n);
}
