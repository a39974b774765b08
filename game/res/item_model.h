#pragma once
// Static models of the game's tables (road pieces, street lamps, items):
// a tracked actor definition loaded from a folder and a model file name.
// Tables give the name with or without its ".SMO" extension, while the
// definition's loader adds it, so the extension is cut here once.
#include "engine/base/types.h"

class ActorDef;

// A new definition loaded from "<folder><name>.SMO"; a name that already
// ends in ".SMO" (any case) does not get a second one.
ActorDef* new_item_model(const char* folder, const char* name);
// Destroys and frees the definition; null is allowed. The pointer is cleared.
void delete_item_model(ActorDef*& model);
// `name` without a trailing ".SMO" (any case) into `out` of `size` bytes.
void item_model_base_name(char* out, i32 size, const char* name);
