#pragma once
// The ten fixed vertex layouts. Kind 9 steps by 56 bytes although its FVF
// describes only 48; kind 7 exists only with a vertex declaration.
#include "engine/base/types.h"

struct VertexFormatInfo {
    u8 kind;
    u8 texture_sets;
    u8 pretransformed;
    u8 no_normal;
    u32 size;
    u32 normal_offset;
    u32 fvf;
};
static_assert(sizeof(VertexFormatInfo) == 16);

constexpr i32 kVertexKinds = 10;
constexpr u32 kDynamicVertices = 0x3000;
constexpr u32 kDynamicIndices = 16384;

// Kinds outside 0..9 have no descriptor: null.
const VertexFormatInfo* vertex_format_info(i32 kind);
