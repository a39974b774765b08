// Script functions of the CAMERA keyword: moving and aiming the view's camera.
// Their rows are added here as the functions are built.
#include "game/script/func_vocabulary.h"

const FuncTable camera_table = {nullptr, 0};
