#pragma once
// The texture-control records of RESOURCE\textctrl.res: a period and a phase
// offset in milliseconds that shift and window the timing of a texture
// effect. Materials name a record by its 1-based number; record n is element
// n - 1 of `records`.
#include "engine/base/types.h"

class FileTxt;

struct TexControl {
    static constexpr i32 kNameChars = 32;

    u16 number;
    char name[kNameChars + 1];
    i32 period;  // ms
    i32 offset;  // ms

    // The effect time for a clock time: (t + offset) mod period, unsigned;
    // a record without a period leaves the time as it is.
    u32 effect_time(u32 t) const;
};

class TexControlRes {
public:
    static constexpr const char* kPath = "RESOURCE\\textctrl.res";

    TexControlRes() = default;
    ~TexControlRes() { deinit(); }
    TexControlRes(const TexControlRes&) = delete;
    TexControlRes& operator=(const TexControlRes&) = delete;

    void init();
    void load();
    static void parse(FileTxt& text, TexControl* record);
    // The first record of that name (case ignored), 0 when none.
    i32 find(const char* name) const;
    // Null outside 1..count.
    const TexControl* get(i32 n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }
    void deinit();

    TexControl* records = nullptr;
    u16 count = 0;
    u8 initialised = 0;
};

extern TexControlRes tex_control_res;
