#pragma once
// A text a panel shows every frame, formatted again only when the values it
// is made from change or a text table is read anew (another language). The
// bars' date, clock, cash and satisfaction lines each cost a walk through a
// table text and its placeholders; most frames show them unchanged.
#include <array>
#include <cstddef>

#include "engine/base/txt_res.h"
#include "engine/base/types.h"

template <size_t N, size_t Size = 64>
class KeptText {
public:
    // The text made from `values` by `make(out, size)`, made again only when
    // they or the tables differ from the last call's.
    template <class Make>
    const char* get(const std::array<i32, N>& values, Make&& make) {
        if (!made || tables != TxtRes::generation() || values != from) {
            text[0] = 0;
            make(text, Size);
            from = values;
            tables = TxtRes::generation();
            made = true;
        }
        return text;
    }

private:
    std::array<i32, N> from{};
    u32 tables = 0;
    bool made = false;
    char text[Size] = {};
};
