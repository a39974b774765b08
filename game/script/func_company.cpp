// Script functions of the company, its recipes, the firms and the places of the city.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable func_company_table = {nullptr, 0};
