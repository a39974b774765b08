/*
 * Pairs the path of each translated text resource with the global TxtRes it belongs to, so that
 * code can go through all the tables in one loop.
 */
#include "engine/texts/text_tables.h"

// The order is the one in which the tables are opened and closed. A new table needs
// kTextTableCount raised with it: too many entries do not compile, too few leave null pointers at
// the end.
const TextTable text_tables[kTextTableCount] = {
    {"RESOURCE\\T_BASIC.TXR", &text_basic},     {"RESOURCE\\T_CKCONT.TXR", &text_ckcont},
    {"RESOURCE\\T_MESS.TXR", &text_mess},       {"RESOURCE\\T_RG.TXR", &text_rg},
    {"RESOURCE\\T_INTER.TXR", &text_inter},     {"RESOURCE\\T_GAMEOP.TXR", &text_gameop},
    {"RESOURCE\\T_HELP.TXR", &text_help},       {"RESOURCE\\T_HELP2.TXR", &text_help2},
    {"RESOURCE\\T_HELP3.TXR", &text_help3},     {"RESOURCE\\T_IDETAIL.TXR", &text_idetail},
    {"RESOURCE\\T_PDETAIL.TXR", &text_pdetail}, {"RESOURCE\\T_CHEFIN.TXR", &text_chefin},
    {"RESOURCE\\T_BOTBAR.TXR", &text_botbar},   {"RESOURCE\\T_RECIPE.TXR", &text_recipe},
    {"RESOURCE\\T_SANDB.TXR", &text_sandb},     {"RESOURCE\\T_CUSTIN.TXR", &text_custin},
    {"RESOURCE\\T_ADVENT.TXR", &text_advent},   {"RESOURCE\\T_PROGRE.TXR", &text_progre},
    {"RESOURCE\\T_ERROR.TXR", &text_error},     {"RESOURCE\\T_RESTIN.TXR", &text_restin},
    {"RESOURCE\\T_CHEFAS.TXR", &text_chefas},   {"RESOURCE\\T_CUST4.TXR", &text_cust4},
    {"RESOURCE\\T_WINLOS.TXR", &text_winlos},   {"RESOURCE\\T_TIPSIN.TXR", &text_tipsin},
    {"RESOURCE\\T_NEW.TXR", &text_new},         {"RESOURCE\\T_NEW2.TXR", &text_new2},
    {"RESOURCE\\T_TGAME.TXR", &text_tgame},
};
