#pragma once
// The 27 translated text tables (RESOURCE\T_<NAME>.TXR), one global TxtRes
// each. Game code reaches their texts through the accessors generated from
// data/src/text (generated/texts/t_<name>.h) and the few hand-written ones of
// text_special.h; only the performance panels read text_pdetail directly.
#include "engine/base/txt_res.h"

extern TxtRes text_basic;
extern TxtRes text_ckcont;
extern TxtRes text_mess;
extern TxtRes text_rg;
extern TxtRes text_inter;
extern TxtRes text_gameop;
extern TxtRes text_help;
extern TxtRes text_help2;
extern TxtRes text_help3;
extern TxtRes text_idetail;
extern TxtRes text_pdetail;
extern TxtRes text_chefin;
extern TxtRes text_botbar;
extern TxtRes text_recipe;
extern TxtRes text_sandb;
extern TxtRes text_custin;
extern TxtRes text_advent;
extern TxtRes text_progre;
extern TxtRes text_error;
extern TxtRes text_restin;
extern TxtRes text_chefas;
extern TxtRes text_cust4;
extern TxtRes text_winlos;
extern TxtRes text_tipsin;
extern TxtRes text_new;
extern TxtRes text_new2;
extern TxtRes text_tgame;

struct TextTable {
    const char* path;  // "RESOURCE\T_BASIC.TXR"
    TxtRes* res;
};

// All 27 tables in the order the program opens them (and closes them).
constexpr int kTextTableCount = 27;
extern const TextTable text_tables[kTextTableCount];
