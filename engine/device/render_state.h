/*
 * Builds counts and zero-based indices for cached Direct3D 9 states out of two macro lists. Each
 * list applies its argument X to every entry, so the counts and both enums expand from the same
 * text and stay in step. An enumerator's value is its entry's position, not the Direct3D number of
 * the state. The helper macros are undefined after use; the two lists stay defined for code that
 * includes the header.
 */
#pragma once
// The states that Sys3d caches, in cache order. X(setter name, state).
#include "platform/d3d9types.h"

// Position is meaning here: inserting or moving an entry renumbers each entry after it. Appending
// at the end leaves the existing indices as they are.
#define SYS3D_RENDER_STATES(X)                                  \
    X(cullmode, D3DRS_CULLMODE)                                 \
    X(depthbias, D3DRS_DEPTHBIAS)                               \
    X(alpharef, D3DRS_ALPHAREF)                                 \
    X(alphablendenable, D3DRS_ALPHABLENDENABLE)                 \
    X(alphatestenable, D3DRS_ALPHATESTENABLE)                   \
    X(alphafunc, D3DRS_ALPHAFUNC)                               \
    X(lighting, D3DRS_LIGHTING)                                 \
    X(zenable, D3DRS_ZENABLE)                                   \
    X(zwriteenable, D3DRS_ZWRITEENABLE)                         \
    X(stencilenable, D3DRS_STENCILENABLE)                       \
    X(localviewer, D3DRS_LOCALVIEWER)                           \
    X(specularenable, D3DRS_SPECULARENABLE)                     \
    X(srcblend, D3DRS_SRCBLEND)                                 \
    X(destblend, D3DRS_DESTBLEND)                               \
    X(ambientmaterialsource, D3DRS_AMBIENTMATERIALSOURCE)       \
    X(fogenable, D3DRS_FOGENABLE)                               \
    X(fogcolor, D3DRS_FOGCOLOR)                                 \
    X(fogvertexmode, D3DRS_FOGVERTEXMODE)                       \
    X(fogtablemode, D3DRS_FOGTABLEMODE)                         \
    X(rangefogenable, D3DRS_RANGEFOGENABLE)                     \
    X(fogstart, D3DRS_FOGSTART)                                 \
    X(fogend, D3DRS_FOGEND)                                     \
    X(clipplaneenable, D3DRS_CLIPPLANEENABLE)                   \
    X(separatealphablendenable, D3DRS_SEPARATEALPHABLENDENABLE) \
    X(srcblendalpha, D3DRS_SRCBLENDALPHA)                       \
    X(destblendalpha, D3DRS_DESTBLENDALPHA)                     \
    X(texturefactor, D3DRS_TEXTUREFACTOR)                       \
    X(colorwriteenable, D3DRS_COLORWRITEENABLE)                 \
    X(blendop, D3DRS_BLENDOP)                                   \
    X(blendopalpha, D3DRS_BLENDOPALPHA)                         \
    X(normalizenormals, D3DRS_NORMALIZENORMALS)

// X(setter name, 0 texture-stage state / 1 sampler state, state)
#define SYS3D_STAGE_STATES(X)                                 \
    X(texcoordindex, 0, D3DTSS_TEXCOORDINDEX)                 \
    X(texturetransformflags, 0, D3DTSS_TEXTURETRANSFORMFLAGS) \
    X(colorop, 0, D3DTSS_COLOROP)                             \
    X(colorarg1, 0, D3DTSS_COLORARG1)                         \
    X(colorarg2, 0, D3DTSS_COLORARG2)                         \
    X(colorarg0, 0, D3DTSS_COLORARG0)                         \
    X(alphaop, 0, D3DTSS_ALPHAOP)                             \
    X(alphaarg1, 0, D3DTSS_ALPHAARG1)                         \
    X(alphaarg2, 0, D3DTSS_ALPHAARG2)                         \
    X(alphaarg0, 0, D3DTSS_ALPHAARG0)                         \
    X(addressu, 1, D3DSAMP_ADDRESSU)                          \
    X(addressv, 1, D3DSAMP_ADDRESSV)                          \
    X(addressw, 1, D3DSAMP_ADDRESSW)                          \
    X(resultarg, 0, D3DTSS_RESULTARG)                         \
    X(bumpenvmat00, 0, D3DTSS_BUMPENVMAT00)                   \
    X(bumpenvmat01, 0, D3DTSS_BUMPENVMAT01)                   \
    X(bumpenvmat10, 0, D3DTSS_BUMPENVMAT10)                   \
    X(bumpenvmat11, 0, D3DTSS_BUMPENVMAT11)                   \
    X(bumpenvlscale, 0, D3DTSS_BUMPENVLSCALE)                 \
    X(bumpenvloffset, 0, D3DTSS_BUMPENVLOFFSET)               \
    X(magfilter, 1, D3DSAMP_MAGFILTER)                        \
    X(minfilter, 1, D3DSAMP_MINFILTER)                        \
    X(mipfilter, 1, D3DSAMP_MIPFILTER)                        \
    X(maxanisotropy, 1, D3DSAMP_MAXANISOTROPY)

// Ignores its arguments and yields +1, so a list expands to 0 +1 +1 and so on, a compile-time
// constant. It is variadic because render entries pass two arguments and stage entries three.
#define SYS3D_COUNT_ONE(...) +1
constexpr int kRenderStateCount = 0 SYS3D_RENDER_STATES(SYS3D_COUNT_ONE);
constexpr int kStageStateCount = 0 SYS3D_STAGE_STATES(SYS3D_COUNT_ONE);
#undef SYS3D_COUNT_ONE
// Stops the build when a list grows or shrinks, until the number here is changed on purpose as
// well.
static_assert(kRenderStateCount == 31 && kStageStateCount == 24);

#define SYS3D_RS_INDEX(name, state) RS_##name,
// The kind is dropped, so texture-stage and sampler states share one numbering: SS_addressw, a
// sampler state, is 12 and SS_resultarg, a texture-stage state, is 13.
#define SYS3D_SS_INDEX(name, kind, state) SS_##name,
// Runs from RS_cullmode = 0 to RS_normalizenormals = 30. Being unscoped, the values convert to int
// and can subscript an array of kRenderStateCount entries directly.
enum RenderStateIndex : int { SYS3D_RENDER_STATES(SYS3D_RS_INDEX) };
// Runs from SS_texcoordindex = 0 to SS_maxanisotropy = 23, one set of indices for a single stage.
enum StageStateIndex : int { SYS3D_STAGE_STATES(SYS3D_SS_INDEX) };
#undef SYS3D_RS_INDEX
#undef SYS3D_SS_INDEX

// Raw bits of a float state value (depth bias, fog range, bump matrix).
DWORD float_state_bits(float value);
