// Script functions of game flow, panels, cinematics, sound and movies.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable func_flow_table = {nullptr, 0};
