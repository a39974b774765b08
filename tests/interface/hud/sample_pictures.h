#pragma once
// A picture set of the sample data set, read straight from its readable
// source (data/src/sets/INTERFAC/<set>.csv), so that the panels' buttons get
// their sizes in tests that open no game set. The set is the one the game
// loads; its texture is not loaded, so nothing is drawn.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/ui2d/bitmap_set.h"
#include "tests/support/sample_source.h"

inline bool load_sample_pictures(BmpRes& set, const char* name) {
    std::ifstream in(sample_source_dir() + "/sets/INTERFAC/" + name + ".csv");
    std::string line;
    if (!std::getline(in, line)) return false;  // the column line
    std::vector<BmpEntry> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) f.push_back(cell);
        if (f.size() != 9) continue;
        BmpEntry e{};
        std::snprintf(e.name, sizeof e.name, "%s", f[0].c_str());
        std::snprintf(e.texture, sizeof e.texture, "%s", f[1].c_str());
        i16* numbers[] = {&e.left, &e.top, &e.right, &e.bottom, &e.rotate, &e.width, &e.height};
        for (size_t k = 0; k < 7; ++k) *numbers[k] = i16(std::atoi(f[k + 2].c_str()));
        rows.push_back(e);
    }
    set.free();
    set.entries = static_cast<BmpEntry*>(MEM_ALLOC_ZERO(i32(rows.size() * sizeof(BmpEntry))));
    for (size_t k = 0; k < rows.size(); ++k) set.entries[k] = rows[k];
    set.count = i32(rows.size());
    set.loaded = 1;
    return set.count > 0;
}
