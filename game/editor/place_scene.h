#pragma once
// The furnished place written as an event script that makes it again: its
// item sets, items (those standing on others after them), player units,
// lights, decors, curves and areas, one FUNC line each, in sections
// separated by empty lines inside the script's init block.
#include <string>

#include "engine/base/types.h"

class Place;
class Scene;

// The whole script into `out`; false with `unknown` naming what the script
// cannot say (a unit, light or curve of a type without a line form).
bool place_scene_script(Place& place, Scene* scene, std::string* out, std::string* unknown);
