// Script functions of the ACTION keyword: units' orders and animations.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable action_table = {nullptr, 0};
