// Script functions of places, their contents and the views.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable func_place_table = {nullptr, 0};
