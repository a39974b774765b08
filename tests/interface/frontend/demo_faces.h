#pragma once
// The demo screen's button faces as the sample bitmap set lays them out:
// 80 x 32 each in "DEMO", Next (up, down, over) on the top row, Quit below.
#include <cstring>

#include "engine/base/mem.h"
#include "engine/ui2d/bitmap_set.h"

inline void fill_demo_faces(BmpRes* set) {
    static const char* names[6] = {"demoNx_u", "demoNx_d", "demoNx_o", "demoCl_u", "demoCl_d", "demoCl_o"};
    set->free();
    set->entries = static_cast<BmpEntry*>(MEM_ALLOC_ZERO(6 * sizeof(BmpEntry)));
    for (int i = 0; i < 6; ++i) {
        BmpEntry& e = set->entries[i];
        std::strcpy(e.name, names[i]);
        std::strcpy(e.texture, "DEMO");
        e.left = i16((i % 3) * 80);
        e.top = i16((i / 3) * 32);
        e.right = i16(e.left + 79);
        e.bottom = i16(e.top + 31);
        e.width = 80;
        e.height = 32;
    }
    set->count = 6;
    set->loaded = 1;
}
