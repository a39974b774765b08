#pragma once
// Units search their routes with the place's own cells opened for the
// search, which needs the scratch cells the path finder gets while the game
// loads. A fixture whose units walk holds one of these, so its searches run
// as the game's do and the scratch cells go again with the fixture.
#include "game/interior/path_finder.h"

struct PathFinderReady {
    PathFinderReady() { path_finder.init(); }
    ~PathFinderReady() { path_finder.deinit(); }
    PathFinderReady(const PathFinderReady&) = delete;
    PathFinderReady& operator=(const PathFinderReady&) = delete;
};
