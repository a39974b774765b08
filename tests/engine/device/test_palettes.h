#pragma once
// Palettes whose entry i is easy to recognise in a drawn pixel: 0x100 + i for
// 16-bit destinations, 0xC0DE00 + i (with a top byte the 24-bit members drop).
#include "engine/base/types.h"

struct Palettes {
    u16 p16[256];
    u32 p32[256];
    Palettes() {
        for (int i = 0; i < 256; i++) {
            p16[i] = u16(0x100 + i);
            p32[i] = 0x77C0DE00u + u32(i);
        }
    }
    u32 entry(int bytes, int i) const { return bytes == 2 ? p16[i] : bytes == 3 ? p32[i] & 0xFFFFFF : p32[i]; }
};
