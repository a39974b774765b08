// Script functions of the PARA keyword: encounter parameters and campaign variables.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable para_table = {nullptr, 0};
