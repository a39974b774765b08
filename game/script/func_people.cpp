// Script functions of staff, customers, visitors and inventories.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable func_people_table = {nullptr, 0};
